// A project as it travels between users and tools: values the DTM does not
// own survive its saves, reading commands leave the file as it was, a second
// writer is refused while the first holds the project, and a stored instance
// or a command line the frame cannot use is refused with its cause in words;
// a project an earlier version stored downloads as its values say, or is
// refused by name before anything is written.
#include "tests/programs/StagedPrograms.h"
#include "sim/SimUnits.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <random>

namespace {

using staged::Bytes;
using staged::Frame;
using staged::ProgramRun;

void Replace(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QByteArray bytes = Bytes(path);
    ASSERT_TRUE(bytes.contains(from)) << from.toStdString();
    bytes.replace(from, to);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Each item's value as `show --sources` prints it.
QMap<QString, QString> ValuesShown(const QString& sources)
{
    QMap<QString, QString> shown;
    for (const QString& line : sources.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 3)
            shown.insert(fields.at(0), fields.at(2));
    }
    return shown;
}

class AProject : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registration = staged::Register(); }
    void SetUp() override
    {
        ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
        const ProgramRun run = Frame({QStringLiteral("new"), Project()});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    QString Project() const { return dir.filePath(QStringLiteral("project")); }
    QString Instance() const { return Project() + QStringLiteral("/DTM_1.dtmbag"); }

    static inline ProgramRun registration;
    QTemporaryDir dir;
};

TEST_F(AProject, ReadingCommandsWriteNothingAndForeignValuesSurviveASave)
{
    // A frame's note and a bag of another tool beside the DTM's values.
    const QByteArray foreign = "  <Text name=\"FrameNote\">checked by the night shift</Text>\n"
                               "  <Bag name=\"Planning\">\n    <Integer name=\"Loop\">4711</Integer>\n  </Bag>\n";
    Replace(Instance(), "</PropertyBag>", foreign + "</PropertyBag>");
    const QByteArray stored = Bytes(Instance());
    const QDateTime modified = QFileInfo(Instance()).lastModified();

    for (const QString& command : {QStringLiteral("show"), QStringLiteral("info"), QStringLiteral("functions")}) {
        const ProgramRun run = Frame({command, Project()});
        EXPECT_EQ(run.exitCode, 0) << command.toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(Bytes(Instance()), stored) << command.toStdString();
        EXPECT_EQ(QFileInfo(Instance()).lastModified(), modified) << command.toStdString();
    }

    staged::Simulator device({});
    ASSERT_TRUE(device.Listening());
    const ProgramRun run = Frame({QStringLiteral("upload"), Project(), QStringLiteral("--device"), device.Address()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray uploaded = Bytes(Instance());
    EXPECT_NE(uploaded, stored);
    EXPECT_TRUE(uploaded.contains("<Text name=\"FrameNote\">checked by the night shift</Text>")) << uploaded.toStdString();
    EXPECT_TRUE(uploaded.contains("<Integer name=\"Loop\">4711</Integer>")) << uploaded.toStdString();
}

TEST_F(AProject, ASecondWriterIsRefusedWhileTheFirstHoldsTheProject)
{
    staged::Simulator device({});
    ASSERT_TRUE(device.Listening());
    // The device window holds the project until it is closed.
    QProcess holder;
    holder.start(staged::Program(QStringLiteral("trivex-frame")),
                 {QStringLiteral("invoke"), Project(), QStringLiteral("5"), QStringLiteral("--device"), device.Address()});
    const QString waiting = QStringLiteral("opened a window: waiting until it is closed");
    QString err;
    const QDeadlineTimer hang(staged::kRunMs);
    while (!err.contains(waiting) && holder.state() != QProcess::NotRunning && !hang.hasExpired()) {
        holder.waitForReadyRead(1000);
        err += QString::fromUtf8(holder.readAllStandardError());
    }
    ASSERT_TRUE(err.contains(waiting)) << err.toStdString();

    const QByteArray stored = Bytes(Instance());
    ProgramRun run = Frame({QStringLiteral("upload"), Project(), QStringLiteral("--device"), device.Address()});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("is in use: another frame process that may store its instances holds it"))
        << run.err.toStdString();
    EXPECT_EQ(Bytes(Instance()), stored);
    // Reading goes on meanwhile.
    EXPECT_EQ(Frame({QStringLiteral("show"), Project()}).exitCode, 0);

    // A holder that died holds nothing.
    holder.kill();
    holder.waitForFinished();
    run = Frame({QStringLiteral("upload"), Project(), QStringLiteral("--device"), device.Address()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

TEST_F(AProject, WhatTheFrameCannotUseIsRefusedWithItsCause)
{
    // The hint names what a new instance of this tag needs.
    ProgramRun run = Frame({QStringLiteral("show"), Project(), QStringLiteral("--tag"), QStringLiteral("FT_7")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("create it with: trivex-frame new " + Project() + " --tag FT_7 [--device-type ID]"))
        << run.err.toStdString();

    run = Frame({QStringLiteral("connect"), Project(), QStringLiteral("--device"), QString()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("Invalid device address '': no address given, hart-ip://HOST[:PORT] is expected"))
        << run.err.toStdString();

    run = Frame({QStringLiteral("export"), Project(), dir.filePath(QStringLiteral("missing/export.xml"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Cannot create a new file beside " + dir.filePath(QStringLiteral("missing/export.xml"))
                                 + ": No such file or directory"))
        << run.err.toStdString();

    // A stored dataset that is cut short or gone: the frame says which.
    const QByteArray stored = Bytes(Instance());
    const qsizetype end = stored.indexOf("</Text>");
    ASSERT_GT(end, 0);
    // Cut after an element's end, never inside an escape of the bag's own
    // XML: the bag stays readable, the dataset in it is cut short.
    const qsizetype half = stored.lastIndexOf("&gt;", end / 2) + 4;
    ASSERT_GT(half, 4);
    QFile cut(Instance());
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cut.write(stored.left(half) + stored.mid(end));
    cut.close();
    run = Frame({QStringLiteral("show"), Project()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("The DTM DTM_1 refused its environment: the stored instance's DTM_PARAMETERS is not "
                                 "a whole XML document"))
        << run.err.toStdString();

    // The device description the instance names is too large to be one: the
    // frame says which file and why, without --trace.
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cut.write(stored);
    cut.close();
    const QString description = staged::TrivexHartDescription() + QStringLiteral("Trivex.tdx");
    const QString oversize = dir.filePath(QStringLiteral("Trivex.tdx"));
    ASSERT_TRUE(QFile::copy(description, oversize));
    QFile grown(oversize);
    ASSERT_TRUE(grown.resize(17 * 1024 * 1024));
    Replace(Instance(), description.toUtf8(), oversize.toUtf8());
    run = Frame({QStringLiteral("show"), Project()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("The DTM DTM_1 refused its environment: The device description could not be loaded: "
                                 + oversize + ": the file has 17825792 bytes, more than the 16777216 a description "
                                              "may have"))
        << run.err.toStdString();
    Replace(Instance(), oversize.toUtf8(), description.toUtf8());

    // What only the DTM can tell is told without --trace as well; a
    // document type in the stored dataset is refused, its entity unread.
    const struct {
        QByteArray from;
        QByteArray to;
        QString cause;
    } broken[] = {
        {"fdt:storageState=\"persistent\"", "fdt:storageState=\"sometimes\"",
         "refused its environment: Element '{x-schema:DTMParameterSchema.xml}FDT', attribute "
         "'{x-schema:FDTDataTypesSchema.xml}storageState': [facet 'enumeration'] The value 'sometimes'"},
        {"<Integer name=\"DTM_SIZE\">0</Integer>", "<Integer name=\"DTM_SIZE\">-1</Integer>",
         "refused its environment: Class_ReadProperties: DTM_SIZE -1 is no channel count"},
        {"TDXfile", "TDXfileX", "refused its environment: Bag (Set): Device type not identified!"},
        {"&lt;FDT xmlns=", "&lt;!DOCTYPE FDT [&lt;!ENTITY e \"XYZ\"&gt;]&gt;&lt;FDT xmlns=",
         "refused its environment: the stored instance's DTM_PARAMETERS declares a document type"},
    };
    for (const auto& b : broken) {
        Replace(Instance(), b.from, b.to);
        run = Frame({QStringLiteral("show"), Project()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(b.cause)) << run.err.toStdString();
        Replace(Instance(), b.to, b.from);
    }

    // A folder that holds only what a killed new left is no project.
    const QString left = dir.filePath(QStringLiteral("left"));
    ASSERT_TRUE(QDir().mkpath(left));
    QFile unfinished(left + QStringLiteral("/.DTM_1.dtmbag.999999999.aBcDeF"));
    ASSERT_TRUE(unfinished.open(QIODevice::WriteOnly));
    unfinished.write(stored.left(100));
    unfinished.close();
    run = Frame({QStringLiteral("show"), left});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(left + " is not a project: it holds no instance DTM_1: .DTM_1.dtmbag.999999999.aBcDeF "
                                        "is the unfinished file of a store of DTM_1 that was ended midway"))
        << run.err.toStdString();

    Replace(Instance(), "name=\"DTM_PARAMETERS\"", "name=\"OLD_PARAMETERS\"");
    run = Frame({QStringLiteral("info"), Project()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("the stored instance holds no DTM_PARAMETERS")) << run.err.toStdString();
}

} // namespace

// The default dataset "25 mbar / 40 bar" as an earlier version stored it,
// opened where the flow block forces the static range's unit to mbar: the
// unit converts the range and the flow block's copies (40 bar is 40000 mbar),
// each named with its unit. The static limits the file stores (40 in the
// unit of the cell's limits, mbar) are no device's answer: they hold no
// range before a device answers, so the project shows before any connect
// what its download sends, the table's high pressure point following the
// converted upper limit. A device whose limit is 160 bar gets the range as
// stored, 0 to 40 bar, and the file's tag. The file stores the installation
// date nobody gave as the placeholder 1900-01-01 (its text twin blank): the
// device keeps its own date, and the download names it; a download the
// device's flow function refuses leaves the file as it was.
TEST_F(AProject, ADefaultDatasetOfAnEarlierVersionDownloadsItsStaticRangeAsStored)
{
    const QString stage = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../.."));
    QByteArray stored = Bytes(QStringLiteral(TRIVEX_SOURCE_DIR "/tests/programs/projects/old-default-dataset-25mbar-40bar.dtmbag"));
    ASSERT_FALSE(stored.isEmpty());
    stored.replace("@STAGE@", stage.toUtf8());
    staged::Write(Instance(), stored);

    const ProgramRun show = Frame({QStringLiteral("show"), Project(), QStringLiteral("--sources")});
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    for (const char* line : {"ptrbStaticPressureScaleInUnit is '8' in the project, not '7' as stored (set as the project opened)",
                             "ptrbStaticPressureScaleIn100 is '40000' mbar in the project, not '40' bar as stored (set as the project opened)",
                             "mvInPHiLim is '40000' mbar in the project, not '40' bar as stored (set as the project opened)",
                             "mvPkb3 is '40' in the project, not '160' as stored (set as the project opened)"})
        EXPECT_TRUE(show.err.contains(QLatin1String(line))) << line << "\n" << show.err.toStdString();
    // An end that is the same pressure in both units is no change.
    EXPECT_FALSE(show.err.contains(QStringLiteral("ptrbStaticPressureScaleIn0 is"))) << show.err.toStdString();
    // What the project holds before any device answered, item by item.
    const QMap<QString, QString> shown = ValuesShown(show.out);
    EXPECT_EQ(shown.value(QStringLiteral("_tagHart")).trimmed(), QStringLiteral("FT-DD"));
    EXPECT_EQ(shown.value(QStringLiteral("ptrbStaticPressureScaleIn0")), QStringLiteral("0"));
    EXPECT_EQ(shown.value(QStringLiteral("ptrbStaticPressureScaleIn100")), QStringLiteral("40000"));
    // The export holds what show prints.
    const QString exported = dir.filePath(QStringLiteral("exported.xml"));
    const ProgramRun exportRun = Frame({QStringLiteral("export"), Project(), exported});
    ASSERT_EQ(exportRun.exitCode, 0) << exportRun.err.toStdString();
    for (const char* item : {"ptrbStaticPressureScaleIn100", "mvInPHiLim", "mvPkb3"})
        EXPECT_EQ(staged::Stored(Bytes(exported), QLatin1String(item)), shown.value(QLatin1String(item))) << item;

    for (const char* date : {"pbDate\tdefault\t1900-01-01\n", "pbDeviceInstalDate\tdefault\t1900-01-01\n"})
        EXPECT_TRUE(show.out.contains(QLatin1String(date))) << date;

    // A device installed on 2019-06-15.
    const QByteArray dated = "{\"format\": \"trivex-sim memory 1\", \"device\": "
                             "{\"dateYear\": 119, \"dateMonth\": 6, \"dateDay\": 15}}";
    const auto deviceDate = [](const QString& file) {
        const QJsonObject kept = QJsonDocument::fromJson(Bytes(file)).object().value(QStringLiteral("device")).toObject();
        return QStringLiteral("%1-%2-%3").arg(kept.value(QStringLiteral("dateYear")).toInt() + 1900)
            .arg(kept.value(QStringLiteral("dateMonth")).toInt()).arg(kept.value(QStringLiteral("dateDay")).toInt());
    };
    const QString flowOffMemory = dir.filePath(QStringLiteral("flow-off.json"));
    staged::Write(flowOffMemory, dated);
    {
        staged::Simulator flowOff({QStringLiteral("--mv"), QStringLiteral("off"), QStringLiteral("--memory"), flowOffMemory});
        ASSERT_TRUE(flowOff.Listening());
        const ProgramRun refused = Frame({QStringLiteral("download"), Project(), QStringLiteral("--device"),
                                          flowOff.Address(), QStringLiteral("--timeout"), QStringLiteral("120")});
        flowOff.StopAndLog();
        EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("nothing was written to the device"))) << refused.err.toStdString();
        EXPECT_EQ(Bytes(Instance()), stored) << "a refused download rewrote the project file";
        EXPECT_EQ(deviceDate(flowOffMemory), QStringLiteral("2019-6-15"));
    }

    const QString memory = dir.filePath(QStringLiteral("memory.json"));
    staged::Write(memory, dated);
    staged::Simulator device({QStringLiteral("--mv"), QStringLiteral("on"), QStringLiteral("--revision"),
                              QStringLiteral("19"), QStringLiteral("--memory"), memory});
    ASSERT_TRUE(device.Listening());
    const ProgramRun download = Frame({QStringLiteral("download"), Project(), QStringLiteral("--device"),
                                       device.Address(), QStringLiteral("--timeout"), QStringLiteral("120")});
    device.StopAndLog();
    ASSERT_EQ(download.exitCode, 0) << download.err.toStdString();
    EXPECT_EQ(deviceDate(memory), QStringLiteral("2019-6-15"));
    EXPECT_EQ(download.err.count(QStringLiteral("the device keeps its value 2019-06-15")), 1) << download.err.toStdString();
    // The project holds the device's date now.
    EXPECT_EQ(staged::Stored(Bytes(Instance()), QStringLiteral("pbDate")), QStringLiteral("2019-06-15"));
    // Nothing the project showed is given back or set otherwise on the way:
    // each value the rules set that the download names is the one show printed.
    EXPECT_FALSE(download.err.contains(QStringLiteral("again, as stored"))) << download.err.toStdString();
    static const QRegularExpression kSent(QStringLiteral("\"(\\w+)\" is sent as ([^:]+): set by the rules"));
    int sent = 0;
    for (auto match = kSent.globalMatch(download.err); match.hasNext(); ++sent) {
        const QRegularExpressionMatch next = match.next();
        EXPECT_EQ(next.captured(2), shown.value(next.captured(1))) << next.captured(0).toStdString();
    }
    EXPECT_GT(sent, 0) << download.err.toStdString();
    EXPECT_TRUE(download.err.contains(QStringLiteral("\"mvPkb3\" is sent as 40: set by the rules")))
        << download.err.toStdString();
    const QJsonObject memoryFile = QJsonDocument::fromJson(Bytes(memory)).object();
    const QJsonObject kept = memoryFile.value(QStringLiteral("device")).toObject();
    // 0 to 40 bar, as the device keeps it in its base unit (kPa), and the stored tag.
    EXPECT_NEAR(kept.value(QStringLiteral("spLowerRange")).toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(kept.value(QStringLiteral("spUpperRange")).toDouble(), 4000.0, 1e-2);
    EXPECT_EQ(kept.value(QStringLiteral("tag")).toString().trimmed(), QStringLiteral("FT-DD"));
    // Below revision 21 the device keeps the table's points in bar.
    const QJsonObject parameters = memoryFile.value(QStringLiteral("parameters")).toObject();
    EXPECT_NEAR(parameters.value(QStringLiteral("mvPkb3")).toVariant().toDouble(), 40.0, 1e-3);
    EXPECT_FALSE(download.err.contains(QStringLiteral("span too small"))) << download.err.toStdString();
}

namespace {

// Pascals per unit of the HART pressure codes the loop below stores.
double PascalPer(int unit)
{
    switch (unit) {
    case 7: return 1e5;
    case 8: return 1e2;
    case 11: return 1;
    case 12: return 1e3;
    case 237: return 1e6;
    default: return std::nan("");
    }
}

} // namespace

// A unit the rules set as a project opens (the range units forced to mbar
// below revisions 20 and 21 while the flow block is coupled, the flow
// block's copies of them, the twins) converts every value it gives: each
// range, the flow block's limits, substitute and reference pressures keep
// the pressures stored, in show and on the device after the download. The variants' revisions and the stored
// units and pressures are drawn from a fixed seed.
TEST_F(AProject, AUnitTheRulesSetAsTheProjectOpensConvertsEveryValueItGives)
{
    // Device types other than the staged catalogue's one: an installation of its own.
    const staged::OwnInstallation installation;
    ASSERT_TRUE(installation.Ready());
    for (const int type : {137, 138, 139})
        ASSERT_EQ(installation.Register(type).exitCode, 0) << type;
    constexpr uint32_t kSeed = 69069;
    std::mt19937 draw(kSeed);
    const auto pick = [&draw](std::initializer_list<int> from) {
        return *(from.begin() + std::uniform_int_distribution<size_t>(0, from.size() - 1)(draw));
    };
    struct Group {
        const char* unit;
        QStringList items; // given in unit
    };
    const Group groups[] = {
        {"ptrbStaticPressureScaleInUnit", {QStringLiteral("ptrbStaticPressureScaleIn0"), QStringLiteral("ptrbStaticPressureScaleIn100")}},
        {"mvInPUnit", {QStringLiteral("mvInPLoLim"), QStringLiteral("mvInPHiLim"), QStringLiteral("mvInPDefault")}},
        {"ptrbScaleInUnit", {QStringLiteral("ptrbScaleIn0"), QStringLiteral("ptrbScaleIn100")}},
        {"mvInDPUnit", {QStringLiteral("mvInDpLoLim"), QStringLiteral("mvInDpHiLim"), QStringLiteral("mvDpr")}},
    };
    for (const char* type : {"137", "138", "139"})
        for (const bool flow : {true, false}) {
            // With the flow block coupled, a revision that forces one unit or both.
            const int revision = flow ? pick({18, 19, 20}) : pick({18, 19, 20, 21, 22, 23, 24, 25});
            const int staticUnit = pick({7, 12, 237});
            const int rangeUnit = pick({7, 11, 12});
            const double staticPa = 1e5 * std::uniform_int_distribution<int>(10, 150)(draw);
            const double rangePa = 1e2 * std::uniform_int_distribution<int>(50, 250)(draw);
            const QString variant = QStringLiteral("seed %1: device type %2, revision %3, flow %4, static unit %5, "
                                                   "range unit %6")
                                        .arg(kSeed).arg(QLatin1String(type)).arg(revision)
                                        .arg(flow ? QStringLiteral("on") : QStringLiteral("off"))
                                        .arg(staticUnit).arg(rangeUnit);
            SCOPED_TRACE(variant.toStdString());
            const QString memory = dir.filePath(QStringLiteral("memory-%1-%2.json").arg(QLatin1String(type)).arg(flow));
            staged::Simulator device({QStringLiteral("--device-type"), QLatin1String(type), QStringLiteral("--revision"),
                                      QString::number(revision), QStringLiteral("--mv"),
                                      flow ? QStringLiteral("on") : QStringLiteral("off"), QStringLiteral("--memory"),
                                      memory});
            ASSERT_TRUE(device.Listening());
            const QString project = dir.filePath(QStringLiteral("units-%1-%2").arg(QLatin1String(type)).arg(flow));
            const QStringList transfer{QStringLiteral("--device"), device.Address(), QStringLiteral("--timeout"),
                                       QStringLiteral("120")};
            ASSERT_EQ(installation.Frame({QStringLiteral("new"), project, QStringLiteral("--device-type"), QLatin1String(type)}).exitCode, 0);
            ProgramRun run = installation.Frame(QStringList{QStringLiteral("upload"), project} + transfer);
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

            // Stored as a user or an earlier version writes them: each pressure
            // in its unit, the flow block's copies in the unit of their block.
            const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
            QByteArray edited = Bytes(instance);
            const QMap<QString, QString> stored{
                {QStringLiteral("ptrbStaticPressureScaleInUnit"), QString::number(staticUnit)},
                {QStringLiteral("ptrbStaticPressureScaleInUnit_21"), QString::number(staticUnit)},
                {QStringLiteral("mvInPUnit"), QString::number(staticUnit)},
                {QStringLiteral("ptrbStaticPressureScaleIn0"), QStringLiteral("0")},
                {QStringLiteral("ptrbStaticPressureScaleIn100"), QString::number(staticPa / PascalPer(staticUnit))},
                {QStringLiteral("mvInPLoLim"), QStringLiteral("0")},
                {QStringLiteral("mvInPHiLim"), QString::number(staticPa / PascalPer(staticUnit))},
                {QStringLiteral("ptrbScaleInUnit"), QString::number(rangeUnit)},
                {QStringLiteral("ptrbScaleInUnit_21"), QString::number(rangeUnit)},
                {QStringLiteral("mvInDPUnit"), QString::number(rangeUnit)},
                {QStringLiteral("ptrbScaleIn0"), QStringLiteral("0")},
                {QStringLiteral("ptrbScaleIn100"), QString::number(rangePa / PascalPer(rangeUnit))},
                {QStringLiteral("mvInDpLoLim"), QStringLiteral("0")},
                {QStringLiteral("mvInDpHiLim"), QString::number(rangePa / PascalPer(rangeUnit))},
            };
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                if (!staged::Stored(edited, it.key()).isEmpty())
                    edited = staged::Edited(edited, it.key(), it.value());
            staged::Write(instance, edited);

            run = installation.Frame({QStringLiteral("show"), project, QStringLiteral("--sources")});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const QMap<QString, QString> shown = ValuesShown(run.out);
            if (flow && revision < 20) {
                EXPECT_EQ(shown.value(QStringLiteral("ptrbStaticPressureScaleInUnit")), QStringLiteral("8")) << "forced";
            }
            if (flow && revision < 21) {
                EXPECT_EQ(shown.value(QStringLiteral("ptrbScaleInUnit")), QStringLiteral("8")) << "forced";
            }
            for (const Group& group : groups) {
                const QString unit = QLatin1String(group.unit);
                if (!shown.contains(unit) || staged::Stored(edited, unit).isEmpty())
                    continue;
                for (const QString& item : group.items) {
                    if (staged::Stored(edited, item).isEmpty())
                        continue;
                    const double before =
                        staged::Stored(edited, item).toDouble() * PascalPer(staged::Stored(edited, unit).toInt());
                    const double now = shown.value(item).toDouble() * PascalPer(shown.value(unit).toInt());
                    EXPECT_NEAR(now, before, 1e-5 * std::max(1.0, before))
                        << item.toStdString() << " is " << shown.value(item).toStdString() << " in unit "
                        << shown.value(unit).toStdString() << ", stored " << staged::Stored(edited, item).toStdString()
                        << " in unit " << staged::Stored(edited, unit).toStdString() << "\n" << run.err.toStdString();
                }
            }

            run = installation.Frame(QStringList{QStringLiteral("download"), project} + transfer);
            device.StopAndLog();
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_FALSE(run.err.contains(QLatin1String("again, as stored"))) << run.err.toStdString();
            const QJsonObject kept = QJsonDocument::fromJson(Bytes(memory)).object().value(QStringLiteral("device")).toObject();
            // The device keeps its ranges in kPa.
            EXPECT_NEAR(kept.value(QStringLiteral("spUpperRange")).toDouble(), staticPa / 1e3, 1e-4 * staticPa / 1e3);
            EXPECT_NEAR(kept.value(QStringLiteral("pvUpperRange")).toDouble(), rangePa / 1e3, 1e-4 * rangePa / 1e3);
        }
}

namespace {

// The pressure units of the staged description, by code.
QList<int> PressureUnits()
{
    QFile file(staged::TrivexHartDescription() + QStringLiteral("Trivex.tdx"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QList<int> codes;
    QXmlStreamReader reader(&file);
    bool inList = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Enumeration"))
            inList = reader.attributes().value(QLatin1String("name")) == QLatin1String("PressureUnit");
        else if (reader.isEndElement() && reader.name() == QLatin1String("Enumeration"))
            inList = false;
        else if (inList && reader.isStartElement() && reader.name() == QLatin1String("Entry"))
            codes << reader.attributes().value(QLatin1String("value")).toInt();
    }
    return codes;
}

} // namespace

// The range unit of a flow transmitter's project edited by hand in the
// stored file: the flow block's unit follows it as the project opens, and
// its differential-pressure limits and reference pressure, stored in the
// flow block's unit, keep the pressures stored in show, on the device after
// the download and in a project that reads the device again; each is named
// with both units. Every pressure unit of the description is stored once,
// on a variant drawn from a fixed seed, as are the pressures.
TEST_F(AProject, ARangeUnitEditedInTheFileConvertsTheFlowBlocksPressures)
{
    const staged::OwnInstallation installation;
    ASSERT_TRUE(installation.Ready());
    const char* const types[] = {"137", "138", "139"};
    for (const char* type : types)
        ASSERT_EQ(installation.Register(QByteArray(type).toInt()).exitCode, 0) << type;
    constexpr uint32_t kSeed = 1103515245;
    std::mt19937 draw(kSeed);
    // The device starts in mbar: every other unit is stored once.
    QList<int> units = PressureUnits();
    ASSERT_TRUE(units.removeAll(8) == 1) << "mbar";
    ASSERT_GT(units.size(), 2);
    std::shuffle(units.begin(), units.end(), draw);
    const QStringList pressures{QStringLiteral("mvInDpLoLim"), QStringLiteral("mvInDpHiLim"), QStringLiteral("mvDpr")};
    // Shares of the upper sensor limit each pressure is drawn from.
    const std::pair<double, double> shares[] = {{0.0, 0.2}, {0.5, 0.95}, {0.3, 0.95}};
    for (size_t t = 0; t < std::size(types); ++t) {
        const QLatin1String type(types[t]);
        staged::Simulator device({QStringLiteral("--device-type"), type, QStringLiteral("--revision"),
                                  QStringLiteral("22"), QStringLiteral("--mv"), QStringLiteral("on")});
        ASSERT_TRUE(device.Listening());
        const QStringList transfer{QStringLiteral("--device"), device.Address(), QStringLiteral("--timeout"),
                                   QStringLiteral("120")};
        const QString project = dir.filePath(QStringLiteral("edited-%1").arg(type));
        const QString again = dir.filePath(QStringLiteral("again-%1").arg(type));
        for (const QString& folder : {project, again})
            ASSERT_EQ(installation.Frame({QStringLiteral("new"), folder, QStringLiteral("--device-type"), type}).exitCode, 0);
        for (qsizetype u = static_cast<qsizetype>(t); u < units.size(); u += static_cast<qsizetype>(std::size(types))) {
            const int unit = units.at(u);
            ProgramRun run = installation.Frame(QStringList{QStringLiteral("upload"), project} + transfer);
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
            QByteArray edited = Bytes(instance);
            const int storedUnit = staged::Stored(edited, QStringLiteral("mvInDPUnit")).toInt();
            ASSERT_EQ(staged::Stored(edited, QStringLiteral("ptrbScaleInUnit")).toInt(), storedUnit);
            ASSERT_NE(storedUnit, unit);
            SCOPED_TRACE(QStringLiteral("seed %1: device type %2, range unit %3 edited to %4")
                             .arg(kSeed).arg(type).arg(storedUnit).arg(unit).toStdString());
            const double upperPa =
                sim::toBase(staged::Stored(edited, QStringLiteral("ptrbUpperSensorLimit")).toDouble(),
                            static_cast<uint8_t>(staged::Stored(edited, QStringLiteral("ptrbSensorLimitUnit")).toInt()));
            QMap<QString, double> storedPa;
            for (qsizetype i = 0; i < pressures.size(); ++i) {
                const double share = std::uniform_real_distribution<double>(shares[i].first, shares[i].second)(draw);
                const QString text = QString::number(sim::fromBase(share * upperPa, static_cast<uint8_t>(storedUnit)), 'g', 4);
                storedPa[pressures[i]] = sim::toBase(text.toDouble(), static_cast<uint8_t>(storedUnit));
                edited = staged::Edited(edited, pressures[i], text);
            }
            for (const QString& item : {QStringLiteral("ptrbScaleInUnit"), QStringLiteral("ptrbScaleInUnit_21")})
                edited = staged::Edited(edited, item, QString::number(unit));
            staged::Write(instance, edited);

            // Each pressure in pascals, as a project holds it (the device
            // converts with constants of its own).
            const auto expectPressures = [&](const QString& sources, const char* where) {
                const QMap<QString, QString> shown = ValuesShown(sources);
                const QString shownUnit = shown.value(QStringLiteral("mvInDPUnit"));
                EXPECT_EQ(shownUnit, QString::number(unit)) << where;
                for (const QString& item : pressures)
                    EXPECT_NEAR(sim::toBase(shown.value(item).toDouble(), static_cast<uint8_t>(shownUnit.toInt())),
                                storedPa[item], 1e-4 * std::max(1.0, storedPa[item]))
                        << where << ": " << item.toStdString() << " is " << shown.value(item).toStdString();
            };
            run = installation.Frame({QStringLiteral("show"), project, QStringLiteral("--sources")});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            expectPressures(run.out, "show");
            const QRegularExpression named(
                QStringLiteral("mvInDpHiLim is '[^']+' \\S+ in the project, not '%1' \\S+ as stored")
                    .arg(QRegularExpression::escape(staged::Stored(edited, QStringLiteral("mvInDpHiLim")))));
            EXPECT_TRUE(named.match(run.err).hasMatch()) << run.err.toStdString();

            run = installation.Frame(QStringList{QStringLiteral("download"), project} + transfer);
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            run = installation.Frame(QStringList{QStringLiteral("upload"), again} + transfer);
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            run = installation.Frame({QStringLiteral("show"), again, QStringLiteral("--sources")});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            expectPressures(run.out, "read back from the device");
        }
    }
}

// A 138 with the flow function off: an upload reads no value of the
// temperature block, so the project keeps its stored temperature range, and
// a range without a span (20 to 20 degC) the rules widen to the minimum span
// as the project opens. Every value the rules set is named with the value
// stored, wherever the project's values are shown, read or sent: show as the
// project opens, the upload that stores the widened range, the download that
// does not send it.
TEST_F(AProject, ARangeTheRulesWidenWithoutAReadIsNamedWhereverItGoes)
{
    const staged::OwnInstallation installation;
    ASSERT_TRUE(installation.Ready());
    ASSERT_EQ(installation.Register(138).exitCode, 0);
    const QString memory = dir.filePath(QStringLiteral("memory-138.json"));
    staged::Simulator device({QStringLiteral("--device-type"), QStringLiteral("138"), QStringLiteral("--mv"),
                              QStringLiteral("off"), QStringLiteral("--memory"), memory});
    ASSERT_TRUE(device.Listening());
    const QString project = dir.filePath(QStringLiteral("flow-off-138"));
    const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
    const QStringList transfer{QStringLiteral("--device"), device.Address(), QStringLiteral("--timeout"),
                               QStringLiteral("120")};
    ASSERT_EQ(installation.Frame({QStringLiteral("new"), project, QStringLiteral("--device-type"), QStringLiteral("138")}).exitCode, 0);
    ProgramRun run = installation.Frame(QStringList{QStringLiteral("upload"), project} + transfer);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QByteArray edited = Bytes(instance);
    for (const char* end : {"ttrbPrimaryValueRange0", "ttrbPrimaryValueRange100"})
        edited = staged::Edited(edited, QLatin1String(end), QStringLiteral("20"));
    staged::Write(instance, edited);

    static const QRegularExpression kOpened(
        QStringLiteral("(ttrbPrimaryValueRange(0|100)) is '([^']+)' in the project, not '20' as stored \\(set as the project opened\\)"));
    run = installation.Frame({QStringLiteral("show"), project});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QRegularExpressionMatch opened = kOpened.match(run.err);
    ASSERT_TRUE(opened.hasMatch()) << run.err.toStdString();
    const QString widened = opened.captured(1);
    const QString held = opened.captured(3);

    run = installation.Frame(QStringList{QStringLiteral("upload"), project} + transfer);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("\"%1\" is %2 in the project, not 20 as stored: set by the rules")
                                     .arg(widened, held)))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("the upload does not read it"))) << run.err.toStdString();
    EXPECT_EQ(staged::Stored(Bytes(instance), widened), held);

    // Stored as the upload named it: the download names it as not sent.
    run = installation.Frame(QStringList{QStringLiteral("download"), project} + transfer);
    device.StopAndLog();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("\"%1\" is not sent to this device (%2 in the project): the flow function is off")
                                     .arg(widened, held)))
        << run.err.toStdString();
    // The device keeps its own range.
    const QJsonObject parameters = QJsonDocument::fromJson(Bytes(memory)).object().value(QStringLiteral("parameters")).toObject();
    EXPECT_NE(parameters.value(widened).toVariant().toString(), held);
}

// A device with the flow function off and a differential-pressure cell
// smaller than the flow block's upper limit the project holds (20 mbar): the
// upload reads no value of the flow block, and the rules hold that limit
// within the cell's sensor limit as the device's values arrive. The upload
// names it with what the project held before, in a project made by `new` and
// in one an earlier version stored, and the project stores what it named;
// copies that follow a value read are not named.
TEST_F(AProject, AValueTheRulesMoveWhileTheUploadReadsIsNamed)
{
    const staged::OwnInstallation installation;
    ASSERT_TRUE(installation.Ready());
    for (const int type : {137, 138})
        ASSERT_EQ(installation.Register(type).exitCode, 0) << type;
    const QString stage = QDir::cleanPath(installation.Description(137) + QStringLiteral("/../../../.."));
    QByteArray earlier = Bytes(QStringLiteral(TRIVEX_SOURCE_DIR "/tests/programs/projects/old-default-dataset-25mbar-40bar.dtmbag"));
    ASSERT_FALSE(earlier.isEmpty());
    earlier.replace("@STAGE@", stage.toUtf8());
    struct Case {
        const char* type;
        const char* revision;
        bool earlierVersion;
    };
    static const QRegularExpression kMoved(
        QStringLiteral("\"(\\w+)\" is (\\S+) in the project, (\\S+) before the upload: set by the rules"));
    for (const Case& variant : {Case{"138", "22", false}, Case{"137", "18", false}, Case{"137", "18", true}}) {
        SCOPED_TRACE(QStringLiteral("device type %1, revision %2, %3")
                         .arg(QLatin1String(variant.type), QLatin1String(variant.revision),
                              variant.earlierVersion ? QStringLiteral("stored by an earlier version") : QStringLiteral("new"))
                         .toStdString());
        const QString name = QStringLiteral("%1-%2").arg(QLatin1String(variant.type)).arg(variant.earlierVersion);
        // A cell of 20 mbar (the device keeps its limits and range in kPa).
        const QString memory = dir.filePath(QStringLiteral("memory-%1.json").arg(name));
        staged::Write(memory, R"({"format": "trivex-sim memory 1", "device": {"dpLowerLimit": -2, "dpUpperLimit": 2,
                                 "pvLowerRange": 0, "pvUpperRange": 2}})");
        staged::Simulator device({QStringLiteral("--device-type"), QLatin1String(variant.type), QStringLiteral("--revision"),
                                  QLatin1String(variant.revision), QStringLiteral("--mv"), QStringLiteral("off"),
                                  QStringLiteral("--memory"), memory});
        ASSERT_TRUE(device.Listening());
        const QString project = dir.filePath(QStringLiteral("moved-%1").arg(name));
        const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
        ASSERT_EQ(installation.Frame({QStringLiteral("new"), project, QStringLiteral("--device-type"), QLatin1String(variant.type)}).exitCode, 0);
        if (variant.earlierVersion)
            staged::Write(instance, earlier);
        ProgramRun run = installation.Frame({QStringLiteral("show"), project, QStringLiteral("--sources")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString before = ValuesShown(run.out).value(QStringLiteral("mvInDpHiLim"));
        ASSERT_GT(before.toDouble(), 20.0);

        run = installation.Frame({QStringLiteral("upload"), project, QStringLiteral("--device"), device.Address(),
                                  QStringLiteral("--timeout"), QStringLiteral("120")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QMap<QString, QPair<QString, QString>> moved;
        for (auto match = kMoved.globalMatch(run.err); match.hasNext();) {
            const QRegularExpressionMatch one = match.next();
            moved.insert(one.captured(1), {one.captured(3), one.captured(2)});
        }
        EXPECT_EQ(moved.keys(), QStringList{QStringLiteral("mvInDpHiLim")}) << run.err.toStdString();
        const QString held = staged::Stored(Bytes(instance), QStringLiteral("mvInDpHiLim"));
        EXPECT_EQ(moved.value(QStringLiteral("mvInDpHiLim")), qMakePair(before, held)) << run.err.toStdString();
        EXPECT_LE(held.toDouble(), 20.0 * (1 + 1e-6)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String("the upload does not read it"))) << run.err.toStdString();
    }
}
