// A project whose stored values were edited by hand, downloaded to a locked
// device: a value its item cannot hold is refused when the project loads,
// with the item's name and why, and nothing reaches the device, as is a value
// for an item the description does not know; a range without a span is
// named and never downloaded; a value a rule sets otherwise as the project opens is named; a value the
// device rounds is no failure, and the project then holds what the device
// does.
#include "tests/programs/StagedPrograms.h"
#include <QTemporaryDir>

namespace {

using staged::Bytes;
using staged::Edited;
using staged::Frame;
using staged::FrameInLocale;
using staged::ProgramRun;
using staged::Stored;
using staged::Write;

class AValueThatDoesNotFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registration = staged::Register(); }
    void SetUp() override { ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString(); }
    QString Project(const char* name = "project") const { return dir.filePath(QLatin1String(name)); }
    QString Instance(const char* name = "project") const { return Project(name) + QStringLiteral("/DTM_1.dtmbag"); }

    static inline ProgramRun registration;
    QTemporaryDir dir;
};

TEST_F(AValueThatDoesNotFit, IsRefusedBeforeTheFirstWriteAndARoundedOneIsTakenFromTheDevice)
{
    const QString memory = dir.filePath(QStringLiteral("memory.json"));
    staged::Simulator device({QStringLiteral("--memory"), memory});
    ASSERT_TRUE(device.Listening());
    const QStringList transfer = {QStringLiteral("--device"), device.Address(), QStringLiteral("--timeout"),
                                  QStringLiteral("120")};
    ASSERT_EQ(Frame({QStringLiteral("new"), Project()}).exitCode, 0);
    ProgramRun run = Frame(QStringList{QStringLiteral("upload"), Project()} + transfer);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // The device is locked by a download of the project with the lock set.
    Write(Instance(), Edited(Bytes(Instance()), QStringLiteral("pbWriteLock"), QStringLiteral("1")));
    run = Frame(QStringList{QStringLiteral("download"), Project()} + transfer);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QByteArray held = Bytes(memory);
    ASSERT_FALSE(held.isEmpty());
    const QByteArray stored = Bytes(Instance());

    struct Kind {
        const char* item;
        QString text;
        const char* why;
    };
    const QString tooLong = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ 123456");
    const Kind kinds[] = {
        {"pbFinalAssemblyNumber", QStringLiteral("16777216"), "out of range"},
        {"pbFinalAssemblyNumber", QStringLiteral("-1"), "out of range"},
        {"pbMessage", tooLong, "has 33 characters; the field holds 32"},
        {"pbDeviceMessage", tooLong, "longer than 32 characters"},
        {"pbTagDesc", tooLong, "longer than 32 characters"},
        {"pbTagDesc", QStringLiteral("PRICE 5 \u20AC"), "no Latin-1 character"},
        {"ptrbScaleIn100", QStringLiteral("nan"), "no finite number"},
        {"ptrbScaleIn100", QStringLiteral("1e39"), "out of range"},
        {"ptrbScaleIn100", QStringLiteral("1,5"), "is not a number"},
        {"aiDPChannel", QStringLiteral("70000"), "out of range"},
        {"pbDate", QStringLiteral("2023-02-30"), "no date of the calendar"},
        {"pbDate", QStringLiteral("2023-13-45"), "no date of the calendar"},
        {"pbDeviceInstalDate", QStringLiteral("06.05.2022"), "no date of the calendar"},
        {"highAlarmCurr", QStringLiteral("25"), "outside its range 21 to 23"},
        {"pbFinalAssemblyNumber", QStringLiteral("1.5"), "whole numbers only"},
        {"pbFinalAssemblyNumber", QStringLiteral("12.5"), "whole numbers only"},
        {"pbFinalAssemblyNumber", QStringLiteral("0x10"), "only a decimal number"},
        {"ptrbScaleIn100", QStringLiteral(" 1.5 "), "blanks around a number"},
        {"timeConstPADC", QStringLiteral("-1"), "outside its range 0 to 10"},
        {"timeConstPADC", QStringLiteral("1e38"), "outside its range 0 to 10"},
        {"ptrbDamping", QStringLiteral("-5"), "outside its range 0 to 32"},
    };
    for (const Kind& kind : kinds) {
        const std::string what = std::string(kind.item) + " = " + kind.text.toStdString();
        const QByteArray edited = Edited(stored, QLatin1String(kind.item), kind.text);
        Write(Instance(), edited);
        run = Frame(QStringList{QStringLiteral("download"), Project()} + transfer);
        EXPECT_EQ(run.exitCode, 1) << what << ": " << run.err.toStdString();
        const QString refusal = QStringLiteral("The stored dataset was not loaded: the value '%1' of %2 does not fit "
                                               "the item: ")
                                    .arg(kind.text, QLatin1String(kind.item));
        EXPECT_TRUE(run.err.contains(refusal)) << what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(kind.why))) << what << ": " << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QLatin1String("finished: success"))) << what;
        EXPECT_EQ(Bytes(memory), held) << what << ": the device was written";
        EXPECT_EQ(Bytes(Instance()), edited) << what << ": the project was written";
    }

    // A value for an item the description does not know (a project of
    // another version of the description) is named once and reaches nothing;
    // so is one stored under a known item's name with a blank behind it or
    // other capitals: it neither stands in for the item nor leaves it missing.
    QByteArray unknown = stored;
    for (const char* name : {"pbMessage", "alarmSelectCodeCurr"}) {
        const QByteArray variable = "&lt;fdt:DtmVariable name=\"" + QByteArray(name) + "\"&gt;";
        ASSERT_TRUE(unknown.contains(variable)) << name;
        const QByteArray other = name == QByteArrayView("pbMessage") ? QByteArray("pbMesage\"&gt;&lt;fdt:Value&gt;&lt;fdt:Display string=\"X\"/&gt;&lt;/fdt:Value&gt;&lt;/fdt:DtmVariable&gt;&lt;fdt:DtmVariable name=\"pbMessage ")
                                                                     : QByteArray("AlarmSelectCodeCurr");
        unknown.replace(variable, "&lt;fdt:DtmVariable name=\"" + other + "\"&gt;&lt;fdt:Value&gt;&lt;fdt:Display "
                                  "string=\"2\"/&gt;&lt;/fdt:Value&gt;&lt;/fdt:DtmVariable&gt;" + variable);
    }
    Write(Instance(), unknown);
    run = Frame(QStringList{QStringLiteral("download"), Project()} + transfer);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const char* line : {"pbMesage is no item of this device's description: ignored",
                             "'pbMessage ' is no item of this device's description: ignored",
                             "AlarmSelectCodeCurr is no item of this device's description: ignored"})
        EXPECT_EQ(run.err.count(QLatin1String(line)), 1) << line << "\n" << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QLatin1String("missing from the stored project"))) << run.err.toStdString();
    EXPECT_FALSE(Bytes(memory).contains("\"X\"")) << "the value of an item the description does not know reached the device";
    EXPECT_EQ(Stored(Bytes(Instance()), QStringLiteral("alarmSelectCodeCurr")), Stored(stored, QStringLiteral("alarmSelectCodeCurr")));
    EXPECT_EQ(Stored(Bytes(Instance()), QStringLiteral("pbMessage")), Stored(stored, QStringLiteral("pbMessage")));
    held = Bytes(memory);

    // A range whose two ends are one value has no span: no device takes it.
    // The project opens and names it, its download is refused before the
    // first write, and an upload replaces it.
    const QByteArray spanless = Edited(Edited(stored, QStringLiteral("ptrbScaleIn0"), QStringLiteral("100")),
                                       QStringLiteral("ptrbScaleIn100"), QStringLiteral("100"));
    const char* fault = "the range ptrbScaleIn0 to ptrbScaleIn100 is 100 to 100 mbar: a range needs a span";
    Write(Instance(), spanless);
    run = Frame(QStringList{QStringLiteral("show"), Project()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("show: ") + QLatin1String(fault))) << run.err.toStdString();
    const ProgramRun german = FrameInLocale(QStringLiteral("de_DE.UTF-8"), QStringList{QStringLiteral("show"), Project()});
    EXPECT_EQ(german.out, run.out);
    EXPECT_TRUE(german.err.contains(QString::fromUtf8(
        "show: der Messbereich ptrbScaleIn0 bis ptrbScaleIn100 ist 100 bis 100 mbar: ein Messbereich braucht eine Messspanne")))
        << german.err.toStdString();
    run = Frame(QStringList{QStringLiteral("download"), Project()} + transfer);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String(fault))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("nothing was written"))) << run.err.toStdString();
    EXPECT_EQ(Bytes(memory), held);
    Write(Instance(), spanless);
    run = Frame(QStringList{QStringLiteral("upload"), Project()} + transfer);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Stored(Bytes(Instance()), QStringLiteral("ptrbScaleIn0")), Stored(stored, QStringLiteral("ptrbScaleIn0")));
    run = Frame(QStringList{QStringLiteral("show"), Project()});
    EXPECT_FALSE(run.err.contains(QLatin1String("needs a span"))) << run.err.toStdString();
    EXPECT_EQ(Bytes(memory), held);

    // A value the item holds but a rule sets otherwise as the project opens
    // (an upper range value beyond the sensor limit) is named with both
    // values before anything is written, and the device gets what is named.
    Write(Instance(), Edited(stored, QStringLiteral("ptrbScaleIn100"), QStringLiteral("1e30")));
    run = Frame(QStringList{QStringLiteral("show"), Project()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("show: ptrbScaleIn100 is '250' in the project, not '1e30' as stored"))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("<fdt:DtmVariable name=\"ptrbScaleIn100\">\n          <fdt:Value>\n            "
                                 "<fdt:Display string=\"250\"/>")) << run.out.toStdString();

    // The temperature range in K below the sensor's lower limit (-200 °C):
    // set to the limit as the project opens, where show prints and names it,
    // as the device would. A unit edited without its twin converts the range
    // stored in the twin's unit (-40 °C), never relabels it.
    struct Temperature {
        QList<QPair<QString, QString>> edits;
        const char* named;
    };
    const QString kelvin = QStringLiteral("35");
    const Temperature temperatures[] = {
        {{{QStringLiteral("ttrbPrimaryValueUnit"), kelvin},
          {QStringLiteral("ttrbPrimaryValueUnit_21"), kelvin},
          {QStringLiteral("ttrbPrimaryValueRange0"), QStringLiteral("55.99")}},
         "show: ttrbPrimaryValueRange0 is '73.15' in the project, not '55.99' as stored"},
        {{{QStringLiteral("ttrbPrimaryValueUnit"), kelvin},
          {QStringLiteral("ttrbPrimaryValueRange0"), QStringLiteral("-40")}},
         "show: ttrbPrimaryValueRange0 is '233.15' in the project, not '-40' as stored"},
    };
    for (const Temperature& temperature : temperatures) {
        QByteArray edited = stored;
        for (const auto& [name, text] : temperature.edits)
            edited = Edited(edited, name, text);
        Write(Instance(), edited);
        run = Frame(QStringList{QStringLiteral("show"), Project()});
        EXPECT_EQ(run.exitCode, 0) << temperature.named << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(temperature.named))) << run.err.toStdString();
        const QString shown = QString::fromLatin1(temperature.named).section(QLatin1Char('\''), 1, 1);
        for (const char* item : {"ttrbPrimaryValueRange0", "aiTOutScale0", "aitXdScale0"})
            EXPECT_TRUE(run.out.contains(QStringLiteral("<fdt:DtmVariable name=\"%1\">\n          <fdt:Value>\n"
                                                        "            <fdt:Display string=\"%2\"/>")
                                             .arg(QLatin1String(item), shown)))
                << item << " " << temperature.named;
    }

    // A huge text is quoted by its first 40 characters, once.
    const QString huge(100000, QLatin1Char('7'));
    Write(Instance(), Edited(stored, QStringLiteral("ptrbScaleIn100"), huge + QStringLiteral("x")));
    run = Frame(QStringList{QStringLiteral("download"), Project()} + transfer);
    EXPECT_EQ(run.exitCode, 1) << run.err.left(1000).toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("the value '%1\u2026' (100001 characters) of ptrbScaleIn100")
                                     .arg(huge.left(40))))
        << run.err.left(1000).toStdString();
    EXPECT_LT(run.err.size(), 1000);
    EXPECT_EQ(Bytes(memory), held);

    // A packed text is held as the device holds it, in upper case.
    QByteArray edited = Edited(stored, QStringLiteral("pbMessage"), QStringLiteral("Line 4, tank b"));
    // A damping without a step of the device's: it takes the nearest one it can.
    for (const QString& twin : {QStringLiteral("ptrbDamping"), QStringLiteral("aiDPPvFtime")})
        edited = Edited(edited, twin, QStringLiteral("0.35"));
    Write(Instance(), edited);
    run = Frame(QStringList{QStringLiteral("download"), Project()} + transfer);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("download finished: success"))) << run.err.toStdString();
    const QString download = run.err;
    ASSERT_EQ(Frame({QStringLiteral("new"), Project("again")}).exitCode, 0);
    run = Frame(QStringList{QStringLiteral("upload"), Project("again")} + transfer);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray project = Bytes(Instance());
    const QByteArray uploaded = Bytes(Instance("again"));
    for (const QString& name : {QStringLiteral("pbMessage"), QStringLiteral("ptrbDamping"), QStringLiteral("aiDPPvFtime"),
                                QStringLiteral("pbWriteLock")})
        EXPECT_EQ(Stored(project, name), Stored(uploaded, name)) << name.toStdString();
    EXPECT_EQ(Stored(uploaded, QStringLiteral("pbMessage")), QStringLiteral("LINE 4, TANK B"));
    EXPECT_EQ(Stored(uploaded, QStringLiteral("pbWriteLock")), QStringLiteral("1"));
    EXPECT_NE(Stored(uploaded, QStringLiteral("ptrbDamping")), QStringLiteral("0.35"));
    // The user is told what the device took, before the end of the download.
    const QString notice = QStringLiteral("download: the device took \"ptrbDamping\" as %1 (0.35 was sent: set to "
                                          "nearest possible value)\n")
                               .arg(Stored(uploaded, QStringLiteral("ptrbDamping")));
    EXPECT_TRUE(download.contains(notice)) << download.toStdString();
    EXPECT_LT(download.indexOf(notice), download.indexOf(QLatin1String("download finished: success")));
    // The item that carries the same damping by the block command is the same value: not told again.
    EXPECT_FALSE(download.contains(QLatin1String("\"aiDPPvFtime\""))) << download.toStdString();

    // A range beyond the sensor limit in its unit (5 to 80 psi on a 250 mbar
    // cell) is held within the limits as the project opens, upright and the
    // minimum span wide, and named: in psi a ten-thousandth inside the limit,
    // which the device converts with constants of its own; that span, set in
    // psi, passes the check before writing although its single-precision
    // ends lie a rounding step short of the minimum.
    edited = Edited(Edited(stored, QStringLiteral("ptrbScaleIn0"), QStringLiteral("5")),
                    QStringLiteral("ptrbScaleIn100"), QStringLiteral("80"));
    for (const QString& unit : {QStringLiteral("ptrbScaleInUnit"), QStringLiteral("ptrbScaleInUnit_21")})
        edited = Edited(edited, unit, QStringLiteral("6"));
    Write(Instance(), edited);
    run = Frame(QStringList{QStringLiteral("download"), Project()} + transfer);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("download: ptrbScaleIn0 is '3.5530605' in the project, not '5' as stored"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("download: ptrbScaleIn100 is '3.6255794' in the project, not '80' as stored"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("download finished: success"))) << run.err.toStdString();

    // The device ranged 5 to 80 inH2O, so that it gives its sensor limits in
    // inH2O, and the range's unit edited to kPa in the stored file: the range
    // is held within the limits as the project opens, far enough inside
    // that the device, converting with constants of its own, takes it.
    edited = Edited(Edited(stored, QStringLiteral("ptrbScaleIn0"), QStringLiteral("5")),
                    QStringLiteral("ptrbScaleIn100"), QStringLiteral("80"));
    for (const QString& unit : {QStringLiteral("ptrbScaleInUnit"), QStringLiteral("ptrbScaleInUnit_21")})
        edited = Edited(edited, unit, QStringLiteral("1"));
    Write(Instance(), edited);
    run = Frame(QStringList{QStringLiteral("download"), Project()} + transfer);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = Frame(QStringList{QStringLiteral("upload"), Project()} + transfer);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray inWater = Bytes(Instance());
    ASSERT_EQ(Stored(inWater, QStringLiteral("ptrbSensorLimitUnit")), QStringLiteral("1"));
    const QString upperLimit = Stored(inWater, QStringLiteral("ptrbUpperSensorLimit"));
    edited = inWater;
    for (const QString& unit : {QStringLiteral("ptrbScaleInUnit"), QStringLiteral("ptrbScaleInUnit_21")})
        edited = Edited(edited, unit, QStringLiteral("12"));
    Write(Instance(), edited);
    run = Frame(QStringList{QStringLiteral("download"), Project()} + transfer);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("download: ptrbScaleIn100 is '"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QLatin1String("Too High"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("download finished: success"))) << run.err.toStdString();

    // A range beyond the device's limits that the project's stored limits
    // let through (wider than this device's) is refused before the first
    // write, although it lies within the tenth the dataset check allows.
    edited = Edited(Edited(inWater, QStringLiteral("ptrbUpperSensorLimit"), QStringLiteral("110")),
                    QStringLiteral("ptrbScaleIn100"), QString::number(upperLimit.toDouble() * 1.05));
    Write(Instance(), edited);
    held = Bytes(memory);
    run = Frame(QStringList{QStringLiteral("download"), Project()} + transfer);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("beyond the device's sensor limits"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("nothing was written"))) << run.err.toStdString();
    EXPECT_EQ(Bytes(memory), held);
}

} // namespace
