// A project read from one device and taken to another: its ADC time
// constants are the first device's, so the second keeps its own, and the
// connect and the download name each value of the device's own the project
// took from it; the connect says whether the dataset fits the device; the
// download still gives the device the project's tag and says so.
#include "tests/programs/StagedPrograms.h"
#include "sim/DeviceParameters.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <random>

namespace {

using namespace staged;

// A device memory with its own ADC time constants, tag, message and parameters.
QByteArray Memory(double pressureAdc, double temperatureAdc, const QString& tag, const QString& message = QString(),
                  const QJsonObject& parameters = QJsonObject())
{
    QJsonObject device{{QStringLiteral("pressureAdcTimeConstant"), pressureAdc},
                       {QStringLiteral("temperatureAdcTimeConstant"), temperatureAdc},
                       {QStringLiteral("tag"), tag}};
    if (!message.isEmpty())
        device.insert(QStringLiteral("message"), message);
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("trivex-sim memory 1")},
                                     {QStringLiteral("parameters"), parameters},
                                     {QStringLiteral("device"), device}})
        .toJson();
}

QJsonObject Kept(const QString& memory, const char* part = "device")
{
    return QJsonDocument::fromJson(Bytes(memory)).object().value(QLatin1String(part)).toObject();
}

// The stored file without the variable of that item.
QByteArray Without(QByteArray bag, const QString& name)
{
    const QByteArray start = "&lt;fdt:DtmVariable name=\"" + name.toUtf8() + "\"&gt;";
    const QByteArray end = "&lt;/fdt:DtmVariable&gt;";
    const qsizetype at = bag.indexOf(start);
    if (at >= 0)
        bag.remove(at, bag.indexOf(end, at) + end.size() - at);
    return bag;
}

TEST(TheDeviceKeepsWhatIsItsOwn, AProjectOfAnotherDeviceNeverWritesItsAdcTimeConstantsAndNamesWhatItChanges)
{
    const ProgramRun registration = staged::Register();
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("project"));
    const QStringList timeout = {QStringLiteral("--timeout"), QStringLiteral("120")};
    const QStringList flowOff = {QStringLiteral("--mv"), QStringLiteral("off")};
    const QString memoryA = dir.filePath(QStringLiteral("a.json"));
    const QString memoryB = dir.filePath(QStringLiteral("b.json"));
    Write(memoryA, Memory(0.4, 2.5, QStringLiteral("DEVA"), QString(),
                          {{QStringLiteral("ptrbTemperatureTrimValue"), QStringLiteral("0.4")}}));
    Write(memoryB, Memory(0.7, 3.5, QStringLiteral("DEVB"), QStringLiteral("MESSAGE OF B"),
                          {{QStringLiteral("ptrbTemperatureTrimValue"), QStringLiteral("0.7")},
                           {QStringLiteral("ptrbLowFlowCutOff"), QStringLiteral("12")}}));

    {
        Simulator a(flowOff + QStringList{QStringLiteral("--memory"), memoryA});
        ASSERT_TRUE(a.Listening());
        ASSERT_EQ(Frame({QStringLiteral("new"), project}).exitCode, 0);
        const ProgramRun upload = Frame(QStringList{QStringLiteral("upload"), project, QStringLiteral("--device"), a.Address()} + timeout);
        ASSERT_EQ(upload.exitCode, 0) << upload.err.toStdString();
    }
    // A minimum span edited in the stored file is another cell's.
    const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
    Write(instance, Edited(Bytes(instance), QStringLiteral("ptrbMinSpan"), QStringLiteral("0.5")));
    // Items the file lacks: a value of the project's and the message, whose
    // twin holds an edit of the file's.
    Write(instance, Edited(Without(Without(Bytes(instance), QStringLiteral("ptrbLowFlowCutOff")), QStringLiteral("pbMessage")),
                           QStringLiteral("pbDeviceMessage"), QStringLiteral("FROM THE TWIN")));
    const ProgramRun show = Frame({QStringLiteral("show"), project});
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    EXPECT_TRUE(show.err.contains(QStringLiteral("pbMessage is missing from the stored project: it takes the value of pbDeviceMessage")))
        << show.err.toStdString();
    EXPECT_TRUE(show.out.contains(QRegularExpression(QStringLiteral("name=\"pbMessage\">\\s*<fdt:Value>\\s*<fdt:Display string=\"FROM THE TWIN\"")))) << show.out.toStdString();
    const QByteArray fromA = Bytes(instance);
    ASSERT_EQ(Stored(fromA, QStringLiteral("timeConstPADC")), QStringLiteral("0.4"));

    Simulator b(flowOff + QStringList{QStringLiteral("--memory"), memoryB});
    ASSERT_TRUE(b.Listening());
    // The connect reads the device's identification and checks the dataset.
    const ProgramRun connect = Frame(QStringList{QStringLiteral("connect"), project, QStringLiteral("--device"), b.Address()} + timeout);
    ASSERT_EQ(connect.exitCode, 0) << connect.err.toStdString();
    EXPECT_TRUE(connect.out.contains(QStringLiteral("dataset:    fits the device"))) << connect.out.toStdString();
    for (const char* line : {"connect: timeConstPADC is the device's own: 0.7, not 0.4 as stored",
                             "connect: timeConstTADC is the device's own: 3.5, not 2.5 as stored",
                             "connect: ptrbMinSpan is the device's own: 5, not 0.5 as stored"})
        EXPECT_TRUE(connect.err.contains(QLatin1String(line))) << line << "\n" << connect.err.toStdString();
    // A German user reads them in German, with the same values.
    const ProgramRun german =
        FrameInLocale(QStringLiteral("de_DE.UTF-8"), QStringList{QStringLiteral("connect"), project, QStringLiteral("--device"), b.Address()} + timeout);
    ASSERT_EQ(german.exitCode, 0) << german.err.toStdString();
    // The device's status reports a cold start once only: its lines are no product of the language.
    const QRegularExpression products(QStringLiteral("^(tag|descriptor|dataset):"));
    EXPECT_EQ(german.out.split('\n').filter(products), connect.out.split('\n').filter(products));
    for (const char* line : {"connect: timeConstPADC ist ein Wert des Geräts: 0.7, nicht 0.4 wie gespeichert",
                             "connect: ptrbMinSpan ist ein Wert des Geräts: 5, nicht 0.5 wie gespeichert"})
        EXPECT_TRUE(german.err.contains(QString::fromUtf8(line))) << line << "\n" << german.err.toStdString();
    EXPECT_FALSE(german.err.contains(QLatin1String("the device's own"))) << german.err.toStdString();
    EXPECT_EQ(Bytes(instance), fromA) << "a connect changed the stored project";

    const ProgramRun download = Frame(QStringList{QStringLiteral("download"), project, QStringLiteral("--device"), b.Address()} + timeout);
    ASSERT_EQ(download.exitCode, 0) << download.err.toStdString();
    for (const char* line : {"download: timeConstPADC is the device's own: 0.7, not 0.4 as stored",
                             "download: the device's tag DEVB becomes DEVA",
                             "\"ptrbTemperatureTrimValue\" is the device's own: the device keeps 0.7, not 0.4 as stored",
                             "\"ptrbLowFlowCutOff\" is missing from the project: the device keeps its value 12"})
        EXPECT_TRUE(download.err.contains(QLatin1String(line))) << line << "\n" << download.err.toStdString();
    b.StopAndLog();
    const QJsonObject kept = Kept(memoryB);
    EXPECT_FLOAT_EQ(static_cast<float>(kept.value(QStringLiteral("pressureAdcTimeConstant")).toDouble()), 0.7f);
    EXPECT_FLOAT_EQ(static_cast<float>(kept.value(QStringLiteral("temperatureAdcTimeConstant")).toDouble()), 3.5f);
    EXPECT_EQ(kept.value(QStringLiteral("tag")).toString(), QStringLiteral("DEVA")) << "the download sends the project's tag";
    EXPECT_EQ(kept.value(QStringLiteral("message")).toString().trimmed(), QStringLiteral("FROM THE TWIN"));
    const QJsonObject parameters = Kept(memoryB, "parameters");
    EXPECT_FLOAT_EQ(parameters.value(QStringLiteral("ptrbTemperatureTrimValue")).toString().toFloat(), 0.7f);
    EXPECT_FLOAT_EQ(parameters.value(QStringLiteral("ptrbLowFlowCutOff")).toString().toFloat(), 12.0f);

    // A device the dataset does not fit: the connect says why in words.
    Simulator flowOn({QStringLiteral("--mv"), QStringLiteral("on")});
    ASSERT_TRUE(flowOn.Listening());
    const ProgramRun other = Frame(QStringList{QStringLiteral("connect"), project, QStringLiteral("--device"), flowOn.Address()} + timeout);
    ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
    EXPECT_TRUE(other.out.contains(QStringLiteral(
        "dataset:    does not fit the device: The multivariable function of the dataset differs from that of the device.")))
        << other.out.toStdString();
}

// A stored project written with another version of the description, or by
// hand: a value for an item the description does not know is named once and
// kept out of what the project shows and exports; an item the file lacks is
// named; an item stored twice refuses the project by its name.
TEST(TheDeviceKeepsWhatIsItsOwn, AStoredItemTheDescriptionDoesNotKnowIsIgnoredByNameAndOneStoredTwiceIsRefused)
{
    const ProgramRun registration = staged::Register();
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("project"));
    {
        Simulator device({QStringLiteral("--mv"), QStringLiteral("off")});
        ASSERT_TRUE(device.Listening());
        ASSERT_EQ(Frame({QStringLiteral("new"), project}).exitCode, 0);
        const ProgramRun upload = Frame({QStringLiteral("upload"), project, QStringLiteral("--device"), device.Address(),
                                         QStringLiteral("--timeout"), QStringLiteral("120")});
        ASSERT_EQ(upload.exitCode, 0) << upload.err.toStdString();
    }
    const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
    const QByteArray stored = Bytes(instance);

    // The variable of ptrbDamping, as the stored file holds it.
    const QByteArray start = "&lt;fdt:DtmVariable name=\"ptrbDamping\"&gt;";
    const QByteArray end = "&lt;/fdt:DtmVariable&gt;";
    const qsizetype from = stored.indexOf(start);
    ASSERT_GE(from, 0);
    const qsizetype to = stored.indexOf(end, from) + end.size();
    const QByteArray damping = stored.mid(from, to - from);

    // Renamed: an item of another version of the description; pbMessage gone.
    QByteArray edited = stored;
    edited.replace(from, damping.size(), QByteArray(damping).replace("ptrbDamping", "pbMessageOld"));
    const QByteArray message = "&lt;fdt:DtmVariable name=\"pbMessage\"&gt;";
    const qsizetype at = edited.indexOf(message);
    ASSERT_GE(at, 0);
    edited.remove(at, edited.indexOf(end, at) + end.size() - at);
    Write(instance, edited);
    const ProgramRun show = Frame({QStringLiteral("show"), project});
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    EXPECT_EQ(show.err.count(QStringLiteral("pbMessageOld is no item of this device's description: ignored")), 1)
        << show.err.toStdString();
    EXPECT_TRUE(show.err.contains(QStringLiteral("show: pbMessage is missing from the stored project"))) << show.err.toStdString();
    EXPECT_FALSE(show.out.contains(QStringLiteral("pbMessageOld"))) << "show prints an item the description does not know";
    const QString exported = dir.filePath(QStringLiteral("export.xml"));
    const ProgramRun exporting = Frame({QStringLiteral("export"), project, exported});
    ASSERT_EQ(exporting.exitCode, 0) << exporting.err.toStdString();
    EXPECT_FALSE(Bytes(exported).contains("pbMessageOld")) << "the export carries an item the description does not know";

    // Stored twice, with two values: refused by the item's name.
    QByteArray twice = stored;
    twice.insert(to, QByteArray(damping).replace("string=\"0\"", "string=\"3\""));
    Write(instance, twice);
    const ProgramRun refused = Frame({QStringLiteral("show"), project});
    EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("the item 'ptrbDamping' is stored twice"))) << refused.err.toStdString();
    EXPECT_EQ(Bytes(instance), twice) << "a refused project was written";
}

} // namespace

namespace {

// The values of the device's own that a download's records carry or read
// before they write, and that the device keeps as they were set: the
// sensor's construction, the simulation, calibration and trim values, the
// converter's time constants, the sensor limits and minimum spans (not the
// units they are given in, which convert them) and the hardware revision,
// as the description says.
QStringList DevicesSettingsADownloadMeets(const applet::Description& description)
{
    static const QStringList kKinds{QStringLiteral("construction"), QStringLiteral("simulation"),
                                    QStringLiteral("calibration"), QStringLiteral("adc"), QStringLiteral("limits")};
    QStringList items;
    for (const applet::DescSequence& sequence : description.sequences) {
        if (sequence.kind != applet::SequenceKind::Write || !sequence.name.startsWith(QLatin1String("download")))
            continue;
        for (const QString& recordName : sequence.records) {
            const applet::DescRecord* record = description.FindRecord(recordName);
            if (!record)
                continue;
            const bool read = record->kind == applet::RecordKind::Read;
            for (const applet::FieldLayout& field : read ? record->response : record->request) {
                const applet::DescObject* object = description.FindObject(field.item);
                if (!object || !object->persistent || object->owner != applet::ItemOwner::Device
                    || items.contains(object->name))
                    continue;
                const bool unitOfLimits = object->kind == QLatin1String("limits") && !object->enumeration.isEmpty();
                const bool hardware = object->kind == QLatin1String("revision") && object->name.contains(QLatin1String("Hardware"));
                if ((kKinds.contains(object->kind) && !unitOfLimits) || hardware)
                    items << object->name;
            }
        }
    }
    return items;
}

// Another value than text that the item takes: the next entry of its
// enumeration, or a number one step off within its range; "" for none.
QString OtherValue(const applet::Description& description, const applet::DescObject& object, const QString& text)
{
    bool isNumber = false;
    const double now = text.toDouble(&isNumber);
    if (!isNumber)
        return QString();
    if (!object.enumeration.isEmpty()) {
        const applet::DescEnumeration* list = description.FindEnumeration(object.enumeration);
        for (qsizetype i = 0; list && i < list->entries.size(); ++i)
            if (list->entries.at(i).value == now)
                return QString::number(list->entries.at((i + 1) % list->entries.size()).value);
        return QString();
    }
    if (object.type != applet::ItemType::Float && object.type != applet::ItemType::Int
        && object.type != applet::ItemType::Unsigned)
        return QString();
    for (const double step : {1.0, -1.0})
        if (object.InRange(now + step) && (object.type == applet::ItemType::Float || now + step >= 0))
            return QString::number(now + step);
    return QString();
}

} // namespace

// A project read from one device carries that device's own values (the
// diaphragm and fill fluid of its sensor and remote seals, whether it
// simulated an input, its calibration, trims and converter time constants,
// the limits and minimum spans of its sensors, its hardware revision) into
// another device: every such value stored otherwise than the device
// holds stays the device's, on every variant, and the download names each;
// what the project gives the device is unchanged by them.
TEST(TheDeviceKeepsWhatIsItsOwn, EveryValueTheDeviceKeepsAsSetStaysTheDevicesAndIsNamed)
{
    const ProgramRun registration = staged::Register();
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
    sim::DeviceParameters parameters;
    QString error;
    ASSERT_TRUE(parameters.load(TrivexHartDescription() + QStringLiteral("Trivex.tdx"), error)) << error.toStdString();
    const applet::Description& description = parameters.description();
    const QStringList own = DevicesSettingsADownloadMeets(description);
    for (const char* item : {"ptrbSensorIsolatorMtl", "ptrbSensorFillFluid", "ptrbNumberRemoteSeal", "ptrbRemoteSealType",
                             "ptrbRemoteSealIsolatorMtl", "ptrbRemoteSealFillFluid", "mvInDPSimulateEnabled",
                             "aiDPSimulateEnabled", "timeConstPADC", "ttrbCalMinSpan", "ttrbLowerSensorLimit",
                             "pbHardwareRev"})
        ASSERT_TRUE(own.contains(QLatin1String(item))) << item << " is not among the device's own a download meets";

    struct Variant {
        const char* deviceType;
        const char* revision;
        const char* flow;
    };
    for (const Variant& variant : {Variant{"137", "22", "on"}, Variant{"137", "21", "off"}, Variant{"137", "19", "on"}}) {
        SCOPED_TRACE(QStringLiteral("device type %1, revision %2, flow %3")
                         .arg(QLatin1String(variant.deviceType), QLatin1String(variant.revision), QLatin1String(variant.flow))
                         .toStdString());
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("project"));
        const QString again = dir.filePath(QStringLiteral("again"));
        const QStringList timeout = {QStringLiteral("--timeout"), QStringLiteral("120")};
        Simulator device({QStringLiteral("--device-type"), QLatin1String(variant.deviceType), QStringLiteral("--revision"),
                          QLatin1String(variant.revision), QStringLiteral("--mv"), QLatin1String(variant.flow)});
        ASSERT_TRUE(device.Listening());
        ASSERT_EQ(Frame({QStringLiteral("new"), project, QStringLiteral("--device-type"), QLatin1String(variant.deviceType)})
                      .exitCode,
                  0);
        const ProgramRun upload = Frame(QStringList{QStringLiteral("upload"), project, QStringLiteral("--device"), device.Address()} + timeout);
        ASSERT_EQ(upload.exitCode, 0) << upload.err.toStdString();
        const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
        const QByteArray read = Bytes(instance);

        // As another device of the family would have left them.
        QByteArray edited = read;
        QStringList changed;
        for (const QString& name : own) {
            // A device without the flow function gets no temperature and multivariable block.
            if (QLatin1String(variant.flow) == QLatin1String("off")
                && (name.startsWith(QLatin1String("mv")) || name.startsWith(QLatin1String("ttrb"))))
                continue;
            const QString stored = Stored(read, name);
            const QString other = OtherValue(description, *description.FindObject(name), stored);
            if (stored.isEmpty() || other.isEmpty())
                continue;
            edited = Edited(edited, name, other);
            changed << name;
        }
        ASSERT_GE(changed.size(), 6) << changed.join(' ').toStdString();
        Write(instance, edited);

        const ProgramRun download = Frame(QStringList{QStringLiteral("download"), project, QStringLiteral("--device"), device.Address()} + timeout);
        ASSERT_EQ(download.exitCode, 0) << download.err.toStdString();
        for (const QString& name : changed)
            EXPECT_TRUE(download.err.contains(QRegularExpression(QStringLiteral("\"?%1\"? is the device's own").arg(name))))
                << name.toStdString() << " is not named\n" << download.err.toStdString();

        ASSERT_EQ(Frame({QStringLiteral("new"), again, QStringLiteral("--device-type"), QLatin1String(variant.deviceType)})
                      .exitCode,
                  0);
        const ProgramRun reread = Frame(QStringList{QStringLiteral("upload"), again, QStringLiteral("--device"), device.Address()} + timeout);
        ASSERT_EQ(reread.exitCode, 0) << reread.err.toStdString();
        const QByteArray now = Bytes(again + QStringLiteral("/DTM_1.dtmbag"));
        for (const QString& name : changed)
            EXPECT_EQ(Stored(now, name), Stored(read, name)) << name.toStdString() << " was written over";
        // What the project gives the device is what it gave before.
        for (const applet::DescObject& object : description.objects) {
            if (object.owner == applet::ItemOwner::Project && object.persistent && !Stored(read, object.name).isEmpty()) {
                EXPECT_EQ(Stored(now, object.name), Stored(read, object.name)) << object.name.toStdString();
            }
        }
    }
}

namespace {

// Values of the device's own bound the rules that keep a range within the
// sensor limits and apart by the minimum span. Stored otherwise than the
// connected device holds them (another device's, or edited), they judge the
// range only until the device answers: the download gives the range back as
// it was stored, judged by this device's values, names it, and the device
// holds the stored range and every copy of it; on old and new revisions,
// with and without the flow function.
TEST(TheDeviceKeepsWhatIsItsOwn, ARangeTheRulesSetByAnotherDevicesLimitsIsJudgedByThisDevices)
{
    const ProgramRun registration = staged::Register();
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
    struct Variant {
        const char* deviceType;
        const char* revision;
        const char* flow;
    };
    for (const Variant& variant : {Variant{"137", "22", "on"}, Variant{"137", "18", "on"}, Variant{"137", "25", "off"}}) {
        SCOPED_TRACE(QStringLiteral("device type %1, revision %2, flow %3")
                         .arg(QLatin1String(variant.deviceType), QLatin1String(variant.revision), QLatin1String(variant.flow))
                         .toStdString());
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("project"));
        const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
        const QStringList timeout = {QStringLiteral("--timeout"), QStringLiteral("120")};
        const QStringList type = {QStringLiteral("--device-type"), QLatin1String(variant.deviceType)};
        Simulator device(type + QStringList{QStringLiteral("--revision"), QLatin1String(variant.revision),
                                            QStringLiteral("--mv"), QLatin1String(variant.flow)});
        ASSERT_TRUE(device.Listening());
        ASSERT_EQ(Frame(QStringList{QStringLiteral("new"), project} + type).exitCode, 0);
        ProgramRun run = Frame(QStringList{QStringLiteral("upload"), project, QStringLiteral("--device"), device.Address()} + timeout);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QByteArray read = Bytes(instance);

        struct Bound {
            const char* item;
            const char* stored;   // another device's value
            const char* end;      // the range end the rules set by it
        };
        for (const Bound& bound : {Bound{"ttrbCalMinSpan", "205", "ttrbPrimaryValueRange0"},
                                   Bound{"ptrbUpperSensorLimit", "150", "ptrbScaleIn100"}}) {
            SCOPED_TRACE(bound.item);
            Write(instance, Edited(read, QLatin1String(bound.item), QLatin1String(bound.stored)));
            run = Frame({QStringLiteral("show"), project});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("show: %1 is '").arg(QLatin1String(bound.end))))
                << "the rules did not judge by the stored value\n" << run.err.toStdString();
            run = Frame(QStringList{QStringLiteral("download"), project, QStringLiteral("--device"), device.Address()} + timeout);
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("again, as stored"))) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QLatin1String(bound.item))) << run.err.toStdString();
            // The range and every copy the rules made of it (the analog inputs',
            // the flow block's, some written before the block that bounds it).
            QStringList ruled;
            static const QRegularExpression kRuled(
                QStringLiteral("(\\w+) is '[^']*' in the project, not '[^']*' as stored \\(set as the project opened\\)"));
            for (auto match = kRuled.globalMatch(run.err); match.hasNext();)
                ruled << match.next().captured(1);
            EXPECT_TRUE(ruled.contains(QLatin1String(bound.end))) << run.err.toStdString();

            const QString again = dir.filePath(QStringLiteral("again-%1").arg(QLatin1String(bound.item)));
            ASSERT_EQ(Frame(QStringList{QStringLiteral("new"), again} + type).exitCode, 0);
            run = Frame(QStringList{QStringLiteral("upload"), again, QStringLiteral("--device"), device.Address()} + timeout);
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const QByteArray reread = Bytes(again + QStringLiteral("/DTM_1.dtmbag"));
            for (const QString& item : ruled)
                EXPECT_EQ(Stored(reread, item), Stored(read, item))
                    << item.toStdString() << ": the device holds the range another device's value set";
        }
    }
}

// A project read from a device of the family and taken to one whose own
// temperature sensor limits are narrower: the temperature range the project
// gives is beyond them. Everything the chain will judge is read before its
// first write, so the download is refused by the range's name before
// anything reaches the device (not even the unlock), the project file and
// the device as they were; the same device's own project still goes round
// clean. Without the flow function the temperature block is not written,
// so its range is not the download's to judge.
TEST(TheDeviceKeepsWhatIsItsOwn, ATemperatureRangeBeyondTheDevicesOwnLimitsIsRefusedBeforeTheFirstWrite)
{
    const staged::OwnInstallation installation;
    const QString unprepared = installation.Prepare({137, 138, 139});
    ASSERT_TRUE(unprepared.isEmpty()) << unprepared.toStdString();
    struct Variant {
        int type;
        const char* revision;
        const char* flow;
    };
    QTemporaryDir dir;
    const QStringList timeout = {QStringLiteral("--timeout"), QStringLiteral("120")};
    for (const Variant& variant : {Variant{137, "22", "on"}, Variant{138, "21", "off"}, Variant{139, "19", "on"}}) {
        const QString type = QString::number(variant.type);
        const QString tag = type + QLatin1Char('-') + QLatin1String(variant.revision);
        SCOPED_TRACE(QStringLiteral("device type %1, revision %2, flow %3")
                         .arg(type, QLatin1String(variant.revision), QLatin1String(variant.flow))
                         .toStdString());
        const bool flowOn = QLatin1String(variant.flow) == QLatin1String("on");
        const QStringList options = {QStringLiteral("--device-type"), type, QStringLiteral("--revision"),
                                     QLatin1String(variant.revision), QStringLiteral("--mv"), QLatin1String(variant.flow)};
        const auto readInto = [&](const QString& project, const Simulator& device) {
            EXPECT_EQ(installation.Frame({QStringLiteral("new"), project, QStringLiteral("--device-type"), type}).exitCode, 0);
            const ProgramRun run = installation.Frame(QStringList{QStringLiteral("upload"), project, QStringLiteral("--device"),
                                                                  device.Address()} + timeout);
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            return Bytes(project + QStringLiteral("/DTM_1.dtmbag"));
        };

        // The project of a device as it left the factory: -50 to 150 degC.
        const QString project = dir.filePath(QStringLiteral("factory-") + tag);
        const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
        {
            Simulator factory(options);
            ASSERT_TRUE(factory.Listening());
            readInto(project, factory);
        }
        const QByteArray stored = Edited(Bytes(instance), QStringLiteral("pbMessage"), QStringLiteral("SET BY THE USER"));
        Write(instance, stored);

        // A device that measures -40 to 100 degC, ranged within.
        const QString memory = dir.filePath(QStringLiteral("narrow-%1.json").arg(tag));
        const QJsonObject parameters{{QStringLiteral("ttrbLowerSensorLimit"), QStringLiteral("-40")},
                                     {QStringLiteral("ttrbUpperSensorLimit"), QStringLiteral("100")},
                                     {QStringLiteral("ttrbPrimaryValueRange0"), QStringLiteral("-30")},
                                     {QStringLiteral("ttrbPrimaryValueRange100"), QStringLiteral("90")}};
        Write(memory, QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("trivex-sim memory 1")},
                                                {QStringLiteral("parameters"), parameters},
                                                {QStringLiteral("device"),
                                                 QJsonObject{{QStringLiteral("message"), QStringLiteral("HELD BY THE DEVICE")},
                                                             {QStringLiteral("configChangeCounter"), 7}}}})
                          .toJson());
        {
            Simulator narrow(options + QStringList{QStringLiteral("--memory"), memory});
            ASSERT_TRUE(narrow.Listening());
            const ProgramRun run = installation.Frame(
                QStringList{QStringLiteral("download"), project, QStringLiteral("--device"), narrow.Address()} + timeout);
            if (flowOn) {
                EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
                EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral(
                    "download failed: refused before the first write: .*ttrbPrimaryValueRange(0|100) is .* beyond the "
                    "device's sensor limits -40 to 100"))))
                    << run.err.toStdString();
                EXPECT_TRUE(run.err.contains(QStringLiteral("nothing was written to the device"))) << run.err.toStdString();
                EXPECT_FALSE(run.err.contains(QStringLiteral("Write_"))) << run.err.toStdString();
                EXPECT_EQ(Bytes(instance), stored) << "a refused download rewrote the project file";
                // Command 188 unlocks the device: the first write of a download.
                EXPECT_FALSE(narrow.StopAndListCommands().contains(188)) << "the device was written";
            } else {
                EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
                EXPECT_FALSE(run.err.contains(QStringLiteral("beyond the device's sensor limits"))) << run.err.toStdString();
            }
        }
        // The device as it was: its range, and its message where the download could have written it.
        const auto keptRange = [&] {
            const QJsonObject kept = Kept(memory, "parameters");
            return QStringList{kept.value(QStringLiteral("ttrbPrimaryValueRange0")).toString(),
                               kept.value(QStringLiteral("ttrbPrimaryValueRange100")).toString()};
        };
        EXPECT_EQ(keptRange(), (QStringList{QStringLiteral("-30"), QStringLiteral("90")}));
        EXPECT_EQ(Kept(memory).value(QStringLiteral("message")).toString().trimmed(),
                  flowOn ? QStringLiteral("HELD BY THE DEVICE") : QStringLiteral("SET BY THE USER"));

        // The device's own project goes round as it came.
        Simulator narrow(options + QStringList{QStringLiteral("--memory"), memory});
        ASSERT_TRUE(narrow.Listening());
        const QString held = dir.filePath(QStringLiteral("narrow-") + tag);
        readInto(held, narrow);
        const ProgramRun round = installation.Frame(
            QStringList{QStringLiteral("download"), held, QStringLiteral("--device"), narrow.Address()} + timeout);
        EXPECT_EQ(round.exitCode, 0) << round.err.toStdString();
        EXPECT_TRUE(round.err.contains(QStringLiteral("download finished: success"))) << round.err.toStdString();
        EXPECT_FALSE(round.err.contains(QStringLiteral("beyond the device's sensor limits"))) << round.err.toStdString();
        narrow.StopAndLog();
        EXPECT_EQ(keptRange(), (QStringList{QStringLiteral("-30"), QStringLiteral("90")}));
    }
}

// The flow block's temperature input holds its limits and default within
// what its thermometer measures, bounds the description gives in degrees
// Celsius while the block holds them in its own temperature unit. A stored
// project beyond them (its temperature sensor limits widened, so the rules
// leave them) is refused by the item's name before the first write, the
// bounds converted into the block's unit, the device and the file as they
// were; at the bounds it goes through. Each item the description bounds so,
// by an amount (the default: and on a side) drawn from a fixed seed.
TEST(TheDeviceKeepsWhatIsItsOwn, AFlowBlockTemperatureBeyondItsThermometerIsRefusedBeforeTheFirstWrite)
{
    const ProgramRun registration = staged::Register();
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
    sim::DeviceParameters parameters;
    QString error;
    ASSERT_TRUE(parameters.load(TrivexHartDescription() + QStringLiteral("Trivex.tdx"), error)) << error.toStdString();
    QStringList bounded;
    for (const applet::DescObject& object : parameters.description().objects)
        if (object.unitBounds && object.unitBounds->unitItem == QLatin1String("mvInTUnit"))
            bounded << object.name;
    for (const char* item : {"mvInTLoLim", "mvInTHiLim", "mvInTDefault"})
        ASSERT_TRUE(bounded.contains(QLatin1String(item))) << item << " is not bounded by the description";

    QTemporaryDir dir;
    const QString memory = dir.filePath(QStringLiteral("memory.json"));
    Simulator device({QStringLiteral("--device-type"), QStringLiteral("137"), QStringLiteral("--revision"),
                      QStringLiteral("22"), QStringLiteral("--mv"), QStringLiteral("on"), QStringLiteral("--memory"), memory});
    ASSERT_TRUE(device.Listening());
    const QStringList transfer = {QStringLiteral("--device"), device.Address(), QStringLiteral("--timeout"),
                                  QStringLiteral("120")};
    const QString project = dir.filePath(QStringLiteral("project"));
    const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
    ASSERT_EQ(Frame({QStringLiteral("new"), project}).exitCode, 0);
    ProgramRun run = Frame(QStringList{QStringLiteral("upload"), project} + transfer);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // Degrees Fahrenheit: the bounds -200 and 850 degC are -328 and 1562 there.
    QByteArray fahrenheit = Bytes(instance);
    for (const auto& [item, text] : {std::pair{"mvInTUnit", "33"}, std::pair{"ttrbPrimaryValueUnit", "33"},
                                     std::pair{"ttrbPrimaryValueUnit_21", "33"}, std::pair{"ttrbLowerSensorLimit", "-270"},
                                     std::pair{"ttrbUpperSensorLimit", "1000"}, std::pair{"mvInTLoLim", "-58"},
                                     std::pair{"mvInTHiLim", "302"}, std::pair{"mvInTDefault", "68"}})
        fahrenheit = Edited(fahrenheit, QLatin1String(item), QLatin1String(text));

    constexpr uint32_t kSeed = 4711;
    std::mt19937 draw(kSeed);
    for (const QString& item : bounded) {
        // A limit beyond its own side (beyond the other, the rules move the other limit first).
        const bool above = item == QLatin1String("mvInTHiLim")
                        || (item != QLatin1String("mvInTLoLim") && std::uniform_int_distribution<int>(0, 1)(draw) == 1);
        const int beyond = std::uniform_int_distribution<int>(1, 100)(draw);
        const QString value = QString::number(above ? 1562 + beyond : -328 - beyond);
        SCOPED_TRACE(QStringLiteral("seed %1: %2 = %3 degF").arg(kSeed).arg(item, value).toStdString());
        QByteArray edited = Edited(fahrenheit, item, value);
        // The default is held between the input limits: they go beyond with it,
        // after it in the record that carries them.
        if (item == QLatin1String("mvInTDefault"))
            edited = Edited(Edited(edited, QStringLiteral("mvInTLoLim"), above ? QStringLiteral("-58") : value),
                            QStringLiteral("mvInTHiLim"), above ? value : QStringLiteral("302"));
        Write(instance, edited);
        const QByteArray held = Bytes(memory);
        run = Frame(QStringList{QStringLiteral("download"), project} + transfer);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("refused before the first write: record Write_153: the value '%1' of "
                                                    "%2 does not fit the item: it lies outside its range -328 to 1562")
                                         .arg(value, item)))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("nothing was written to the device"))) << run.err.toStdString();
        EXPECT_EQ(Bytes(memory), held) << "the device was written";
        EXPECT_EQ(Bytes(instance), edited) << "a refused download rewrote the project file";
    }

    // At the bounds: sent as they are, and the device keeps them.
    Write(instance, Edited(Edited(fahrenheit, QStringLiteral("mvInTLoLim"), QStringLiteral("-328")),
                           QStringLiteral("mvInTHiLim"), QStringLiteral("1562")));
    run = Frame(QStringList{QStringLiteral("download"), project} + transfer);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("set to nearest"))) << run.err.toStdString();
    device.StopAndLog();
    const QJsonObject kept = Kept(memory, "parameters");
    EXPECT_FLOAT_EQ(kept.value(QStringLiteral("mvInTLoLim")).toString().toFloat(), -328.0f);
    EXPECT_FLOAT_EQ(kept.value(QStringLiteral("mvInTHiLim")).toString().toFloat(), 1562.0f);
}

} // namespace
