// A stored project edited by hand goes to the device as `show` prints it: a
// user curve the project selects reaches the device although no page marked
// it edited, a packed text is printed in the upper case the device keeps, a
// number as the value held rather than as it was typed. What this variant's
// download does not carry (the flow function's blocks on a device whose
// function is off) is named, item by item, and the device keeps its own; an
// unchanged round trip names nothing. The same on the other device types of
// the family, registered in an installation of their own.
#include "tests/programs/StagedPrograms.h"
#include "sim/DeviceParameters.h"
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace {

using staged::Bytes;
using staged::Frame;
using staged::ProgramRun;

// The value `show` prints for an item.
QString Shown(const QString& document, const QString& item)
{
    const QRegularExpression at(QStringLiteral("name=\"%1\">\\s*<fdt:Value>\\s*<fdt:Display string=\"([^\"]*)\"")
                                    .arg(QRegularExpression::escape(item)));
    return at.match(document).captured(1);
}

TEST(ADownloadOfAnEditedProject, SendsWhatShowPrintsAndNamesEachItemThisDeviceDoesNotGet)
{
    const ProgramRun registration = staged::Register();
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
    staged::Simulator device({QStringLiteral("--device-type"), QStringLiteral("137"), QStringLiteral("--revision"),
                              QStringLiteral("22"), QStringLiteral("--mv"), QStringLiteral("off")});
    ASSERT_TRUE(device.Listening());
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("edited"));
    const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
    ProgramRun run = Frame({QStringLiteral("new"), project, QStringLiteral("--device-type"), QStringLiteral("137")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = Frame({QStringLiteral("upload"), project, QStringLiteral("--device"), device.Address()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const std::vector<std::pair<QString, QString>> edits = {
        // A user curve of five points, selected as the transfer function.
        {"ptrbLinType", "4"}, {"ptrbTabActualNumber", "5"},
        {"ptrbTabXValue_01", "10"}, {"ptrbTabYValue_01", "12"}, {"ptrbTabXValue_02", "20"}, {"ptrbTabYValue_02", "26"},
        {"ptrbTabXValue_03", "30"}, {"ptrbTabYValue_03", "37"}, {"ptrbTabXValue_04", "40"}, {"ptrbTabYValue_04", "45"},
        {"ptrbTabXValue_05", "050.0"}, {"ptrbTabYValue_05", "55"}, {"ptrbTabXValue_06", "1e-320"},
        // Packed ASCII holds upper case only.
        {"pbDescriptor", "low desc"},
        // The flow function's blocks, which a device whose function is off does not get.
        {"ttrbPrimaryValueRange100", "77"}, {"ttrbTagDesc", "temp tag"}, {"mvRho", "3.5"}, {"mvTagDesc", "flow tag"},
    };
    QByteArray bag = Bytes(instance);
    for (const auto& [item, text] : edits)
        bag = staged::Edited(bag, item, text);
    staged::Write(instance, bag);

    run = Frame({QStringLiteral("show"), project});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString shown = run.out;
    EXPECT_EQ(Shown(shown, QStringLiteral("pbDescriptor")), QStringLiteral("LOW DESC"));
    EXPECT_EQ(Shown(shown, QStringLiteral("ptrbTabXValue_05")), QStringLiteral("50"));
    EXPECT_EQ(Shown(shown, QStringLiteral("ptrbTabXValue_06")), QStringLiteral("0"));
    EXPECT_EQ(Shown(shown, QStringLiteral("ptrbTabActualNumber")), QStringLiteral("5"));
    EXPECT_EQ(Shown(shown, QStringLiteral("ptrbLinType")), QStringLiteral("4"));

    run = Frame({QStringLiteral("download"), project, QStringLiteral("--device"), device.Address()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("download finished: success"))) << run.err.toStdString();
    for (const QString& item : {QStringLiteral("ttrbPrimaryValueRange100"), QStringLiteral("ttrbTagDesc"),
                                QStringLiteral("mvRho"), QStringLiteral("mvTagDesc")})
        EXPECT_TRUE(run.err.contains(QStringLiteral("\"%1\" is not sent to this device (%2 in the project): the flow "
                                                    "function is off")
                                         .arg(item, Shown(shown, item))))
            << item.toStdString() << " is not named:\n"
            << run.err.toStdString();
    // Nothing else is named: the rest went as printed.
    EXPECT_EQ(run.err.count(QStringLiteral("is not sent to this device")), 4) << run.err.toStdString();

    // The device answers what was printed; its flow blocks kept their own.
    const QString check = dir.filePath(QStringLiteral("check"));
    run = Frame({QStringLiteral("new"), check, QStringLiteral("--device-type"), QStringLiteral("137")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = Frame({QStringLiteral("upload"), check, QStringLiteral("--device"), device.Address()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = Frame({QStringLiteral("show"), check});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const char* item : {"ptrbLinType", "ptrbTabActualNumber", "ptrbTabXValue_01", "ptrbTabYValue_01", "ptrbTabXValue_03",
                             "ptrbTabYValue_04", "ptrbTabXValue_05", "ptrbTabYValue_05", "pbDescriptor"})
        EXPECT_EQ(Shown(run.out, QLatin1String(item)), Shown(shown, QLatin1String(item))) << item;
    EXPECT_NE(Shown(run.out, QStringLiteral("mvRho")), QStringLiteral("3.5"));

    // Read back and written again unchanged: nothing to name.
    run = Frame({QStringLiteral("download"), check, QStringLiteral("--device"), device.Address()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("is not sent"))) << run.err.toStdString();

    // A curve whose points fall back is no curve the device takes: named as
    // the project opens, and its download refused before the first write.
    const QString fallingBack = dir.filePath(QStringLiteral("falling"));
    const QString fallingInstance = fallingBack + QStringLiteral("/DTM_1.dtmbag");
    QDir().mkpath(fallingBack);
    staged::Write(fallingInstance, staged::Edited(Bytes(instance), QStringLiteral("ptrbTabXValue_03"), QStringLiteral("15")));
    const char* fault = "the user curve falls back: ptrbTabXValue_03 (point 3 of 5) is 15, not above ptrbTabXValue_02 of 20";
    run = Frame({QStringLiteral("show"), fallingBack});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("show: ") + QLatin1String(fault))) << run.err.toStdString();
    const QList<int> before = device.StopAndListCommands();
    EXPECT_TRUE(before.contains(148)) << "the user curve was never written";
    staged::Simulator again({QStringLiteral("--device-type"), QStringLiteral("137"), QStringLiteral("--revision"),
                             QStringLiteral("22"), QStringLiteral("--mv"), QStringLiteral("off")});
    ASSERT_TRUE(again.Listening());
    run = Frame({QStringLiteral("download"), fallingBack, QStringLiteral("--device"), again.Address()});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String(fault))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("nothing was written"))) << run.err.toStdString();
    const QList<int> commands = again.StopAndListCommands();
    for (int written : {35, 144, 148, 185})
        EXPECT_FALSE(commands.contains(written)) << "command " << written << " was sent";
}

} // namespace

namespace {

// A device older than revision 21 takes neither the tube diameter nor the
// transducer scales: a value of the project's there is named as not sent,
// while a copy of a value another item carries (a transducer scale the flow
// block copies from the range) is not; an unchanged round trip names nothing.
TEST(ADownloadOfAnEditedProject, ToARevisionBefore21NamesTheValuesOnlyLaterRevisionsTake)
{
    const ProgramRun registration = staged::Register();
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
    for (const char* revision : {"19", "20"}) {
        SCOPED_TRACE(revision);
        staged::Simulator device({QStringLiteral("--device-type"), QStringLiteral("137"), QStringLiteral("--revision"),
                                  QLatin1String(revision), QStringLiteral("--mv"), QStringLiteral("on")});
        ASSERT_TRUE(device.Listening());
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("older"));
        const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
        const QStringList transfer = {QStringLiteral("--device"), device.Address(), QStringLiteral("--timeout"),
                                      QStringLiteral("120")};
        ProgramRun run = Frame({QStringLiteral("new"), project, QStringLiteral("--device-type"), QStringLiteral("137")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        run = Frame(QStringList{QStringLiteral("upload"), project} + transfer);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        run = Frame(QStringList{QStringLiteral("download"), project} + transfer);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("is not sent"))) << run.err.toStdString();

        staged::Write(instance, staged::Edited(Bytes(instance), QStringLiteral("mvReserved5"), QStringLiteral("150")));
        run = Frame(QStringList{QStringLiteral("download"), project} + transfer);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral(
            "\"mvReserved5\" is not sent to this device (150 in the project): only a device of revision 21 or later takes it")))
            << run.err.toStdString();
        EXPECT_EQ(run.err.count(QStringLiteral("is not sent to this device")), 1) << run.err.toStdString();
    }
}

} // namespace

namespace {

// The other device types of the family, each registered beside the first:
// `new` without a device type names the choice; a project made for the
// type, read from its device and sent back unchanged, names nothing; edited,
// it reaches the device as `show` prints it, every value of the project's
// read back as printed.
TEST(ADownloadOfAnEditedProject, ReachesEveryDeviceTypeOfTheFamilyAsShowPrintsIt)
{
    const staged::OwnInstallation installation;
    ASSERT_TRUE(installation.Ready());
    for (int type : {137, 138, 139}) {
        const ProgramRun registration = installation.Register(type);
        ASSERT_EQ(registration.exitCode, 0) << type << registration.err.toStdString();
    }
    QTemporaryDir dir;
    ProgramRun run = installation.Frame({QStringLiteral("new"), dir.filePath(QStringLiteral("unchosen"))});
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QRegularExpression(
        QStringLiteral("several device types.*137 \\([^)]+\\), 138 \\([^)]+\\), 139 \\([^)]+\\)"))))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("choose one with --device-type"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("unchosen"))));

    struct Variant {
        int type;
        const char* revision;
        const char* flow;
    };
    for (const Variant& variant : {Variant{138, "21", "off"}, Variant{139, "19", "on"}}) {
        const QString type = QString::number(variant.type);
        SCOPED_TRACE(QStringLiteral("device type %1, revision %2, flow %3")
                         .arg(type, QLatin1String(variant.revision), QLatin1String(variant.flow))
                         .toStdString());
        sim::DeviceParameters parameters;
        QString error;
        ASSERT_TRUE(parameters.load(installation.Description(variant.type) + QStringLiteral("Trivex.tdx"), error))
            << error.toStdString();
        staged::Simulator device({QStringLiteral("--device-type"), type, QStringLiteral("--revision"),
                                  QLatin1String(variant.revision), QStringLiteral("--mv"), QLatin1String(variant.flow)});
        ASSERT_TRUE(device.Listening());
        const QStringList transfer = {QStringLiteral("--device"), device.Address(), QStringLiteral("--timeout"),
                                      QStringLiteral("120")};
        const QString project = dir.filePath(QStringLiteral("project-") + type);
        const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
        run = installation.Frame({QStringLiteral("new"), project, QStringLiteral("--device-type"), type});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("device type ") + type + QLatin1Char(')'))) << run.err.toStdString();
        run = installation.Frame(QStringList{QStringLiteral("upload"), project} + transfer);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

        run = installation.Frame(QStringList{QStringLiteral("download"), project} + transfer);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("download finished: success"))) << run.err.toStdString();
        for (const char* named : {"is not sent", "is the device's own", "in the project, not"})
            EXPECT_FALSE(run.err.contains(QLatin1String(named))) << "the unchanged round trip names something\n"
                                                                 << run.err.toStdString();

        QByteArray bag = Bytes(instance);
        for (const auto& [item, text] : std::vector<std::pair<QString, QString>>{
                 {"pbMessage", "round trip of " + type}, {"pbDescriptor", "type " + type},
                 {"pbFinalAssemblyNumber", "4711"}, {"ptrbDamping", "2.5"}})
            bag = staged::Edited(bag, item, text);
        staged::Write(instance, bag);
        run = installation.Frame({QStringLiteral("show"), project});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString shown = run.out;
        EXPECT_EQ(Shown(shown, QStringLiteral("pbMessage")), QStringLiteral("ROUND TRIP OF ") + type);
        run = installation.Frame(QStringList{QStringLiteral("download"), project} + transfer);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("download finished: success"))) << run.err.toStdString();

        const QString check = dir.filePath(QStringLiteral("check-") + type);
        run = installation.Frame({QStringLiteral("new"), check, QStringLiteral("--device-type"), type});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        run = installation.Frame(QStringList{QStringLiteral("upload"), check} + transfer);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        run = installation.Frame({QStringLiteral("show"), check});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        int compared = 0;
        for (const applet::DescObject& object : parameters.description().objects) {
            if (object.owner != applet::ItemOwner::Project || !object.persistent || Shown(shown, object.name).isEmpty())
                continue;
            EXPECT_EQ(Shown(run.out, object.name), Shown(shown, object.name)) << object.name.toStdString();
            ++compared;
        }
        EXPECT_GT(compared, 100);
    }
}

} // namespace
