// A value nobody set (the description's default) never goes over a value the
// device holds: a project just made by new names its defaults once and its
// download is refused before the first write, leaving the project file as it
// was; a range item the stored project lacks is the device's, or the download
// is refused by its name before anything is written. `show --sources` tells
// where each value came from. A new project given a few values of the user's
// sends those, judged by the device's identity, and nothing else.
#include "tests/programs/StagedPrograms.h"
#include "sim/DeviceParameters.h"
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <random>

namespace {

using namespace staged;

const QString kOnlyDefaults =
    QStringLiteral("the project holds the description's defaults: read the device, or choose a default dataset");

// A device ranged 12.5 to 211 mbar and -33 to 133 °C, tagged DEVN.
QByteArray RangedMemory()
{
    const QJsonObject device{{QStringLiteral("pvLowerRange"), 12.5},
                             {QStringLiteral("pvUpperRange"), 211.0},
                             {QStringLiteral("differentialPressureUnits"), 8},
                             {QStringLiteral("tag"), QStringLiteral("DEVN")}};
    const QJsonObject parameters{{QStringLiteral("ttrbPrimaryValueRange0"), QStringLiteral("-33")},
                                 {QStringLiteral("ttrbPrimaryValueRange100"), QStringLiteral("133")}};
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("trivex-sim memory 1")},
                                     {QStringLiteral("parameters"), parameters},
                                     {QStringLiteral("device"), device}})
        .toJson();
}

QJsonObject Kept(const QString& memory, const char* part)
{
    return QJsonDocument::fromJson(Bytes(memory)).object().value(QLatin1String(part)).toObject();
}

// The stored file without the variable of that item.
QByteArray Without(QByteArray bag, const QString& name)
{
    const QByteArray start = "&lt;fdt:DtmVariable name=\"" + name.toUtf8() + "\"&gt;";
    const QByteArray end = "&lt;/fdt:DtmVariable&gt;";
    const qsizetype at = bag.indexOf(start);
    EXPECT_GE(at, 0) << name.toStdString();
    if (at >= 0)
        bag.remove(at, bag.indexOf(end, at) + end.size() - at);
    return bag;
}

class AValueNobodySet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registration = staged::Register(); }
    void SetUp() override { ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString(); }

    static inline ProgramRun registration;
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("project"));
    const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
    const QString memory = dir.filePath(QStringLiteral("memory.json"));
    const QStringList timeout = {QStringLiteral("--timeout"), QStringLiteral("120")};
};

TEST_F(AValueNobodySet, ANewProjectNamesItsDefaultsOnceAndItsDownloadWritesNothingAnywhere)
{
    Write(memory, RangedMemory());
    ASSERT_EQ(Frame({QStringLiteral("new"), project}).exitCode, 0);
    const QByteArray created = Bytes(instance);

    for (const QString& command : {QStringLiteral("show"), QStringLiteral("export")}) {
        QStringList arguments{command, project};
        if (command == QLatin1String("export"))
            arguments << dir.filePath(QStringLiteral("export.xml"));
        const ProgramRun run = Frame(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.err.count(kOnlyDefaults), 1) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("is missing from the stored project"))) << run.err.toStdString();
    }
    // Where each value came from: nobody gave any of the project's.
    const ProgramRun sources = Frame({QStringLiteral("show"), project, QStringLiteral("--sources")});
    ASSERT_EQ(sources.exitCode, 0) << sources.err.toStdString();
    EXPECT_TRUE(sources.out.contains(QStringLiteral("ptrbScaleIn0\tdefault\t0\n"))) << sources.out.toStdString();
    EXPECT_TRUE(sources.out.contains(QStringLiteral("pbMessage\tdefault\t"))) << sources.out.toStdString();
    EXPECT_FALSE(sources.out.contains(QStringLiteral("\tstored\t"))) << sources.out.toStdString();

    Simulator device({QStringLiteral("--memory"), memory});
    ASSERT_TRUE(device.Listening());
    const ProgramRun download = Frame(QStringList{QStringLiteral("download"), project, QStringLiteral("--device"), device.Address()} + timeout);
    EXPECT_EQ(download.exitCode, 1) << download.err.toStdString();
    EXPECT_TRUE(download.err.contains(QStringLiteral("download failed: refused before the first write: ") + kOnlyDefaults))
        << download.err.toStdString();
    EXPECT_TRUE(download.err.contains(QStringLiteral("nothing was written to the device"))) << download.err.toStdString();
    EXPECT_EQ(download.err.count(kOnlyDefaults), 2) << "named as the project opened and as the reason\n"
                                                    << download.err.toStdString();
    EXPECT_EQ(Bytes(instance), created) << "a refused download rewrote the project file";

    // The user gives one value: the many the file still lacks are named in one line.
    QByteArray oneValue = created;
    const QByteArray variables = "&lt;/fdt:DtmVariables&gt;";
    ASSERT_GE(oneValue.indexOf(variables), 0);
    oneValue.insert(oneValue.indexOf(variables), "&lt;fdt:DtmVariable name=\"pbMessage\"&gt;&lt;fdt:Value&gt;&lt;fdt:Display "
                                                 "string=\"SET BY THE USER\"/&gt;&lt;/fdt:Value&gt;&lt;/fdt:DtmVariable&gt;");
    Write(instance, oneValue);
    for (const QStringList& command : {QStringList{QStringLiteral("show"), project},
                                       QStringList{QStringLiteral("download"), project, QStringLiteral("--device"), device.Address()} + timeout}) {
        const ProgramRun run = Frame(command);
        EXPECT_EQ(run.err.count(QStringLiteral("missing from the stored project")), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("\\d+ items are missing from the stored project \\(.*pbDate"))))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(kOnlyDefaults)) << run.err.toStdString();
        if (command.first() == QLatin1String("download") && run.exitCode != 0) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("nothing was written to the device"))) << run.err.toStdString();
        }
    }
    device.StopAndLog();
    const QJsonObject kept = Kept(memory, "device");
    EXPECT_EQ(kept.value(QStringLiteral("tag")).toString().trimmed(), QStringLiteral("DEVN"));
    EXPECT_DOUBLE_EQ(kept.value(QStringLiteral("pvLowerRange")).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(kept.value(QStringLiteral("pvUpperRange")).toDouble(), 211.0);
}

// Each end of the pressure and the temperature range, missing alone from a
// project read from the device: the device keeps its value, named, or the
// download is refused by the item's name and changes nothing.
TEST_F(AValueNobodySet, ARangeEndTheStoredProjectLacksIsTheDevicesOrTheDownloadIsRefusedByItsName)
{
    Simulator device({QStringLiteral("--mv"), QStringLiteral("on")});
    ASSERT_TRUE(device.Listening());
    ASSERT_EQ(Frame({QStringLiteral("new"), project}).exitCode, 0);
    const QStringList download = {QStringLiteral("download"), project, QStringLiteral("--device"), device.Address()};
    const QStringList upload = {QStringLiteral("upload"), project, QStringLiteral("--device"), device.Address()};
    ProgramRun run = Frame(upload + timeout);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The device ranged otherwise than its factory, and read back.
    const char* const ends[] = {"ptrbScaleIn0", "ptrbScaleIn100", "ttrbPrimaryValueRange0", "ttrbPrimaryValueRange100"};
    const QStringList held = {QStringLiteral("12.5"), QStringLiteral("211"), QStringLiteral("-33"), QStringLiteral("133")};
    QByteArray ranged = Bytes(instance);
    for (int i = 0; i < held.size(); ++i)
        ranged = Edited(ranged, QLatin1String(ends[i]), held[i]);
    Write(instance, ranged);
    run = Frame(download + timeout);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = Frame(upload + timeout);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray uploaded = Bytes(instance);
    for (int i = 0; i < held.size(); ++i)
        ASSERT_EQ(Stored(uploaded, QLatin1String(ends[i])), held[i]) << ends[i];

    for (const char* name : ends) {
        SCOPED_TRACE(name);
        const QString item = QLatin1String(name);
        const QByteArray lacking = Without(uploaded, item);
        Write(instance, lacking);
        const ProgramRun sources = Frame({QStringLiteral("show"), project, QStringLiteral("--sources")});
        ASSERT_EQ(sources.exitCode, 0) << sources.err.toStdString();
        EXPECT_TRUE(sources.err.contains(item + QStringLiteral(" is missing from the stored project"))) << sources.err.toStdString();
        EXPECT_TRUE(sources.out.contains(QLatin1Char('\n') + item + QStringLiteral("\tdefault\t"))) << sources.out.toStdString();

        const ProgramRun refusedOrKept = Frame(download + timeout);
        if (refusedOrKept.exitCode == 0) {
            EXPECT_TRUE(refusedOrKept.err.contains(QStringLiteral("\"%1\" is missing from the project: the device keeps its value").arg(item)))
                << refusedOrKept.err.toStdString();
        } else {
            EXPECT_EQ(refusedOrKept.exitCode, 1) << refusedOrKept.err.toStdString();
            EXPECT_TRUE(refusedOrKept.err.contains(QStringLiteral("nothing was written to the device"))) << refusedOrKept.err.toStdString();
            EXPECT_TRUE(refusedOrKept.err.contains(QRegularExpression(QStringLiteral("download failed: .*%1").arg(item))))
                << refusedOrKept.err.toStdString();
            EXPECT_EQ(Bytes(instance), lacking) << "a refused download rewrote the project file";
        }
    }
    // What the device holds, read back.
    Write(instance, uploaded);
    run = Frame(upload + timeout);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray read = Bytes(instance);
    for (int i = 0; i < held.size(); ++i)
        EXPECT_EQ(Stored(read, QLatin1String(ends[i])), held[i]) << ends[i];
}

// A device that holds its range beyond its own sensor limits, and a project
// that lacks the range's upper end: the device's value is read before the
// first write and enters the rules; what they make of it is checked before
// anything goes out, so nothing is written, not even the write lock, and the
// project file stays as it was.
TEST_F(AValueNobodySet, ADevicesValueReadBeforeTheFirstWriteIsCheckedBeforeAnythingIsWritten)
{
    const QJsonObject held{{QStringLiteral("pvLowerRange"), 125.0},
                           {QStringLiteral("pvUpperRange"), 2110.0},
                           {QStringLiteral("differentialPressureUnits"), 8},
                           {QStringLiteral("message"), QStringLiteral("HELD BY THE DEVICE")},
                           {QStringLiteral("configChangeCounter"), 7},
                           {QStringLiteral("tag"), QStringLiteral("DEVN")}};
    Write(memory, QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("trivex-sim memory 1")},
                                            {QStringLiteral("device"), held}})
                      .toJson());
    Simulator device({QStringLiteral("--memory"), memory});
    ASSERT_TRUE(device.Listening());
    ASSERT_EQ(Frame({QStringLiteral("new"), project}).exitCode, 0);
    ProgramRun run = Frame(QStringList{QStringLiteral("upload"), project, QStringLiteral("--device"), device.Address()} + timeout);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The user's message would show any write; the range's upper end is nobody's.
    const QByteArray uploaded = Bytes(instance);
    const QByteArray lacking =
        Without(Edited(uploaded, QStringLiteral("pbMessage"), QStringLiteral("SET BY THE USER")), QStringLiteral("ptrbScaleIn100"));
    Write(instance, lacking);

    run = Frame(QStringList{QStringLiteral("download"), project, QStringLiteral("--device"), device.Address()} + timeout);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("download failed: refused before the first write: .*ptrbScaleIn100"))))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("nothing was written to the device"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("Write_"))) << run.err.toStdString();
    EXPECT_EQ(Bytes(instance), lacking) << "a refused download rewrote the project file";

    // Read back, the device holds its range as before.
    run = Frame(QStringList{QStringLiteral("upload"), project, QStringLiteral("--device"), device.Address()} + timeout);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const QString& end : {QStringLiteral("ptrbScaleIn0"), QStringLiteral("ptrbScaleIn100")})
        EXPECT_EQ(Stored(Bytes(instance), end), Stored(uploaded, end)) << end.toStdString();
    device.StopAndLog();
    const QJsonObject kept = Kept(memory, "device");
    for (const QString& key : {QStringLiteral("pvLowerRange"), QStringLiteral("pvUpperRange"), QStringLiteral("configChangeCounter")})
        EXPECT_DOUBLE_EQ(kept.value(key).toDouble(), held.value(key).toDouble()) << key.toStdString();
    EXPECT_EQ(kept.value(QStringLiteral("message")).toString().trimmed(), QStringLiteral("HELD BY THE DEVICE"));
}

// What `show --sources` prints, item by item: its value.
QHash<QString, QString> SourcedValues(const QString& out)
{
    QHash<QString, QString> values;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (const QStringList columns = line.split(QLatin1Char('\t')); columns.size() >= 3)
            values.insert(columns[0], columns.mid(2).join(QLatin1Char('\t')).trimmed());
    return values;
}

// The stored project with a value of the user's for each item, as a user
// adds them to the file of a project just made.
QByteArray WithValues(QByteArray bag, const QList<QPair<QString, QString>>& values)
{
    const QByteArray variables = "&lt;/fdt:DtmVariables&gt;";
    const qsizetype at = bag.indexOf(variables);
    EXPECT_GE(at, 0);
    QByteArray added;
    for (const auto& [item, text] : values)
        added += "&lt;fdt:DtmVariable name=\"" + item.toUtf8() + "\"&gt;&lt;fdt:Value&gt;&lt;fdt:Display string=\""
               + text.toUtf8() + "\"/&gt;&lt;/fdt:Value&gt;&lt;/fdt:DtmVariable&gt;";
    return at < 0 ? bag : bag.insert(at, added);
}

// A project just made by new, given only range ends, on a device whose
// sensor limits are wider than the description's and whose units the project
// lacks: each end is judged by the device's limits in the device's unit,
// never by the defaults nobody gave. Ends within them are sent; one beyond
// them is refused by its name before the first write, the device and the
// project file as they were.
TEST_F(AValueNobodySet, ANewProjectsRangeEndIsJudgedByTheDevicesSensorLimitsNotByDefaults)
{
    using Values = QList<QPair<QString, QString>>;
    const QString upper = QStringLiteral("ptrbScaleIn100");
    const QString staticUpper = QStringLiteral("ptrbStaticPressureScaleIn100");
    struct Case {
        int unit;
        Values fits;
        Values beyond;
    };
    // A cell of -100 to 100 kPa where the description says -250 to 250 mbar,
    // kept in mbar or in Pa; the static pressure (0 to 16000 kPa) in kPa
    // where the description says bar.
    for (const Case& cell : {Case{8, {{upper, QStringLiteral("600")}}, {{upper, QStringLiteral("1500")}, {upper, QStringLiteral("-1200")}}},
                             Case{11, {{upper, QStringLiteral("50000")}, {staticUpper, QStringLiteral("15000")}},
                                  {{upper, QStringLiteral("150000")}, {staticUpper, QStringLiteral("20000")}}}}) {
        SCOPED_TRACE(cell.unit);
        const QString at = dir.filePath(QStringLiteral("unit-%1").arg(cell.unit));
        ASSERT_TRUE(QDir().mkpath(at));
        const QString kept = at + QStringLiteral("/memory.json");
        Write(kept, QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("trivex-sim memory 1")},
                                              {QStringLiteral("device"),
                                               QJsonObject{{QStringLiteral("dpLowerLimit"), -100.0},
                                                           {QStringLiteral("dpUpperLimit"), 100.0},
                                                           {QStringLiteral("differentialPressureUnits"), cell.unit},
                                                           {QStringLiteral("staticPressureUnits"), 12}}}})
                        .toJson());
        Simulator device({QStringLiteral("--mv"), QStringLiteral("on"), QStringLiteral("--memory"), kept});
        ASSERT_TRUE(device.Listening());
        const QStringList transfer = QStringList{QStringLiteral("--device"), device.Address()} + timeout;
        int reads = 0;
        const auto devicesEnds = [&] {
            const QString read = at + QStringLiteral("/read-%1").arg(++reads);
            EXPECT_EQ(Frame({QStringLiteral("new"), read}).exitCode, 0);
            const ProgramRun run = Frame(QStringList{QStringLiteral("upload"), read} + transfer);
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            const QByteArray bag = Bytes(read + QStringLiteral("/DTM_1.dtmbag"));
            return QStringList{Stored(bag, upper), Stored(bag, staticUpper)};
        };
        const QStringList factory = devicesEnds();
        ASSERT_FALSE(factory.contains(QString()));
        const QString given = at + QStringLiteral("/project");
        const QString givenFile = given + QStringLiteral("/DTM_1.dtmbag");
        ASSERT_EQ(Frame({QStringLiteral("new"), given}).exitCode, 0);
        const QByteArray created = Bytes(givenFile);

        for (const auto& [item, beyond] : cell.beyond) {
            SCOPED_TRACE((item + QLatin1Char(' ') + beyond).toStdString());
            const QByteArray unfit = WithValues(created, {{item, beyond}});
            Write(givenFile, unfit);
            const ProgramRun run = Frame(QStringList{QStringLiteral("download"), given} + transfer);
            EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("download failed: refused before the first write: .*%1").arg(item))))
                << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("nothing was written to the device"))) << run.err.toStdString();
            EXPECT_EQ(Bytes(givenFile), unfit) << "a refused download rewrote the project file";
            EXPECT_EQ(devicesEnds(), factory) << "a refused download changed the device";
        }

        Write(givenFile, WithValues(created, cell.fits));
        const ProgramRun run = Frame(QStringList{QStringLiteral("download"), given} + transfer);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList sent = devicesEnds();
        for (const auto& [item, fits] : cell.fits)
            EXPECT_EQ(sent.at(item == upper ? 0 : 1), fits) << item.toStdString();
    }
}

// A project just made by new that the user gave a few values (texts of the
// project's drawn from the description, the damping and the range's upper
// end), on devices ranged and tagged otherwise than their factory: the
// download takes the device's identity and what the project lacks from the
// device, sends the user's values and what the rules make of them, and read
// back the device holds those and its own for everything else. A value of
// the user's the device cannot hold (a range end beyond its sensor limits)
// is refused by its name before the first write, device and file unchanged.
TEST(ANewProjectWithValuesOfTheUsers, SendsThoseAndTheDeviceKeepsItsOwnForEverythingElse)
{
    const staged::OwnInstallation installation;
    const QString unprepared = installation.Prepare({137, 138});
    ASSERT_TRUE(unprepared.isEmpty()) << unprepared.toStdString();
    struct Variant {
        int type;
        const char* revision;
        const char* flow;
    };
    std::mt19937 random(4711);
    QTemporaryDir dir;
    for (const Variant& variant : {Variant{137, "22", "on"}, Variant{138, "21", "off"}, Variant{137, "18", "off"}}) {
        const QString type = QString::number(variant.type);
        SCOPED_TRACE(QStringLiteral("device type %1, revision %2, flow %3")
                         .arg(type, QLatin1String(variant.revision), QLatin1String(variant.flow))
                         .toStdString());
        sim::DeviceParameters parameters;
        QString error;
        ASSERT_TRUE(parameters.load(installation.Description(variant.type) + QStringLiteral("Trivex.tdx"), error))
            << error.toStdString();
        // The texts the user may give a project: a few of them, drawn; every
        // value of the project's is compared.
        QStringList texts;
        QStringList compared;
        for (const applet::DescObject& object : parameters.description().objects) {
            if (object.owner != applet::ItemOwner::Project || !object.persistent
                || object.scope != applet::ObjectScope::Device)
                continue;
            compared << object.name;
            if ((object.type == applet::ItemType::Text || object.type == applet::ItemType::PackedAscii)
                && !object.dateText && object.kind == QLatin1String("configuration"))
                texts << object.name;
        }
        ASSERT_GE(texts.size(), 3);
        std::shuffle(texts.begin(), texts.end(), random);
        QList<QPair<QString, QString>> users;
        for (const QString& item : texts.mid(0, 3))
            users.append({item, QStringLiteral("U%1").arg(random() % 1000)});
        users.append({QStringLiteral("ptrbDamping"), QStringLiteral("2.5")});
        users.append({QStringLiteral("ptrbScaleIn100"), QStringLiteral("150")});

        const QString memory = dir.filePath(QStringLiteral("memory-%1-%2.json").arg(type, QLatin1String(variant.revision)));
        // Tagged, with a message and a temperature range of its own.
        const QJsonObject own{{QStringLiteral("tag"), QStringLiteral("DEVN")},
                              {QStringLiteral("message"), QStringLiteral("HELD BY THE DEVICE")}};
        const QJsonObject range{{QStringLiteral("ttrbPrimaryValueRange0"), QStringLiteral("-33")},
                                {QStringLiteral("ttrbPrimaryValueRange100"), QStringLiteral("133")}};
        Write(memory, QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("trivex-sim memory 1")},
                                                {QStringLiteral("parameters"), range},
                                                {QStringLiteral("device"), own}})
                          .toJson());
        Simulator device({QStringLiteral("--device-type"), type, QStringLiteral("--revision"), QLatin1String(variant.revision),
                          QStringLiteral("--mv"), QLatin1String(variant.flow), QStringLiteral("--memory"), memory});
        ASSERT_TRUE(device.Listening());
        const QStringList transfer = {QStringLiteral("--device"), device.Address(), QStringLiteral("--timeout"),
                                      QStringLiteral("120")};
        // What the device holds, read into a project of its own.
        const auto readBack = [&](const QString& name) {
            const QString project = dir.filePath(name);
            EXPECT_EQ(installation.Frame({QStringLiteral("new"), project, QStringLiteral("--device-type"), type}).exitCode, 0);
            const ProgramRun read = installation.Frame(QStringList{QStringLiteral("upload"), project} + transfer);
            EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
            return SourcedValues(installation.Frame({QStringLiteral("show"), project, QStringLiteral("--sources")}).out);
        };
        const QString tag = type + QLatin1Char('-') + QLatin1String(variant.revision);
        const QHash<QString, QString> held = readBack(QStringLiteral("held-") + tag);
        ASSERT_EQ(held.value(QStringLiteral("_tagHart")), QStringLiteral("DEVN"));

        const QString project = dir.filePath(QStringLiteral("new-") + tag);
        const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
        ASSERT_EQ(installation.Frame({QStringLiteral("new"), project, QStringLiteral("--device-type"), type}).exitCode, 0);
        const QByteArray created = Bytes(instance);

        // Beyond the device's sensor limits: refused by name, nothing written.
        QList<QPair<QString, QString>> beyond = users;
        beyond.last().second = QStringLiteral("1000000");
        const QByteArray unfit = WithValues(created, beyond);
        Write(instance, unfit);
        ProgramRun run = installation.Frame(QStringList{QStringLiteral("download"), project} + transfer);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("download failed: refused before the first write: .*ptrbScaleIn100"))))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("nothing was written to the device"))) << run.err.toStdString();
        EXPECT_EQ(Bytes(instance), unfit) << "a refused download rewrote the project file";
        const QHash<QString, QString> unchanged = readBack(QStringLiteral("refused-") + tag);
        for (const QString& item : compared)
            EXPECT_EQ(unchanged.value(item), held.value(item)) << item.toStdString() << ": a refused download changed the device";

        const QByteArray given = WithValues(created, users);
        Write(instance, given);
        run = installation.Frame(QStringList{QStringLiteral("download"), project} + transfer);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("download finished: success"))) << run.err.toStdString();
        // The rules judged the user's values by the device's revision.
        EXPECT_TRUE(run.err.contains(QStringLiteral("\"pbSoftwareRevisionHART\" is missing from the project: the device keeps its value ")
                                     + QLatin1String(variant.revision)))
            << run.err.toStdString();
        // What the rules sent they made of the user's values, never of a default.
        static const QRegularExpression kRuled(QStringLiteral("\"([^\"]+)\" is sent as [^\n]*: set by the rules( on a change of \"([^\"]+)\")?"));
        QStringList ruled;
        for (auto match = kRuled.globalMatch(run.err); match.hasNext();) {
            const QRegularExpressionMatch line = match.next();
            ruled << line.captured(1);
            EXPECT_TRUE(std::any_of(users.cbegin(), users.cend(), [&](const auto& user) { return user.first == line.captured(3); }))
                << line.captured(0).toStdString();
        }

        const QHash<QString, QString> after = readBack(QStringLiteral("after-") + tag);
        QStringList userTexts;
        for (const auto& [item, text] : users) {
            userTexts << text.toUpper();
            if (run.err.contains(QStringLiteral("\"%1\" is not sent to this device").arg(item)))
                EXPECT_EQ(after.value(item), held.value(item)) << item.toStdString();
            else
                EXPECT_EQ(after.value(item).toUpper(), text.toUpper()) << item.toStdString();
        }
        int kept = 0;
        for (const QString& item : compared) {
            if (std::any_of(users.cbegin(), users.cend(), [&](const auto& user) { return user.first == item; })
                || ruled.contains(item) || !held.contains(item) || userTexts.contains(after.value(item).toUpper()))
                continue;
            EXPECT_EQ(after.value(item), held.value(item)) << item.toStdString() << " is no longer the device's own";
            ++kept;
        }
        EXPECT_GT(kept, 100);
    }
}

} // namespace


// A German user reads the command line's own words in German: the refused
// download's end, the notes as the project opens, the steps of the
// connection; what standard output carries and the exit codes stay those of
// an English user.
TEST_F(AValueNobodySet, AGermanUserReadsTheRefusedDownloadsEndInGermanAndGetsTheSameProducts)
{
    ASSERT_EQ(Frame({QStringLiteral("new"), project}).exitCode, 0);
    const QByteArray created = Bytes(instance);
    Simulator device({});
    ASSERT_TRUE(device.Listening());
    const QStringList connect{QStringLiteral("connect"), project, QStringLiteral("--device"), device.Address()};
    const QStringList download = QStringList{QStringLiteral("download"), project, QStringLiteral("--device"), device.Address()} + timeout;
    const auto products = [](const ProgramRun& run) {
        // The device's status reports a cold start once only: its line is no product of the language.
        return run.out.split('\n').filter(QRegularExpression(QStringLiteral("^(tag|descriptor|dataset):")));
    };
    const ProgramRun englishConnect = FrameInLocale(QStringLiteral("C.UTF-8"), connect);
    const ProgramRun germanConnect = FrameInLocale(QStringLiteral("de_DE.UTF-8"), connect);
    ASSERT_EQ(englishConnect.exitCode, 0) << englishConnect.err.toStdString();
    EXPECT_EQ(germanConnect.exitCode, 0) << germanConnect.err.toStdString();
    EXPECT_EQ(products(germanConnect), products(englishConnect));
    EXPECT_EQ(products(germanConnect).size(), 3) << germanConnect.out.toStdString();
    EXPECT_TRUE(germanConnect.err.contains(QStringLiteral("verbunden mit ") + device.Address())) << germanConnect.err.toStdString();
    EXPECT_TRUE(germanConnect.err.contains(QStringLiteral("\ngetrennt\n"))) << germanConnect.err.toStdString();

    const ProgramRun english = FrameInLocale(QStringLiteral("C.UTF-8"), download);
    const ProgramRun german = FrameInLocale(QStringLiteral("de_DE.UTF-8"), download);
    EXPECT_EQ(english.exitCode, 1) << english.err.toStdString();
    EXPECT_EQ(german.exitCode, 1) << german.err.toStdString();
    EXPECT_EQ(german.out, english.out);
    const QString onlyDefaults = QString::fromUtf8("das Projekt hält die Vorgabewerte der Beschreibung: lesen Sie das Gerät, "
                                                   "oder wählen Sie einen Vorgabedatensatz");
    EXPECT_TRUE(german.err.contains(QString::fromUtf8("\ndownload fehlgeschlagen: vor dem ersten Schreiben abgelehnt: ") + onlyDefaults
                                    + QString::fromUtf8("; nichts wurde in das Gerät geschrieben\n")))
        << german.err.toStdString();
    EXPECT_EQ(german.err.count(onlyDefaults), 2) << "named as the project opened and as the reason\n" << german.err.toStdString();
    // The command's own lines, the end among them, hold none of the English ones.
    const QStringList own = german.err.split('\n').filter(QRegularExpression(QStringLiteral("^\\s*(download|trivex-frame)")));
    EXPECT_GE(own.size(), 3) << german.err.toStdString();
    for (const QString& line : own)
        for (const char* english : {"the ", " was ", "failed", "requested", "sequence", "nothing"})
            EXPECT_FALSE(line.contains(QLatin1String(english))) << english << ": " << line.toStdString();
    EXPECT_EQ(Bytes(instance), created) << "a refused download rewrote the project file";
}
