// Every default dataset the new-dataset dialog offers on a HART device, made
// with File New on the device built with its cell, saved in the project and
// opened again, written to the device and read back: the project holds each
// value in the unit the dataset names for it (the static pressure's limits
// in the unit of the cell's, as the device reports them), both items of the
// damping hold the one value, the device takes exactly that, and what the
// dataset does not set stays as the device had it.
#include "sim/DeviceState.h"
#include "sim/SimOptions.h"
#include "sim/SimTransmitter.h"
#include "sim/SimUnits.h"
#include "tests/merrow/DefaultDatasetSupport.h"
#include "tests/merrow/endtoend/CorvaneDeviceApplet.h"
#include "mvtrivexhelper/UnitTable.h"
#include "platform/applet/UnitTable.h"
#include "tests/platform/applet/AppletTestSupport.h"
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace merrowtest;
using namespace defaultstest;

namespace {

struct Choice {
    QString deviceType, pRange, pstatRange;
};

// The values a dataset sets, each item with the last value the queries give it.
QMap<QString, QString> DatasetOf(const QString& file, const Choice& choice)
{
    QMap<QString, QString> values;
    const QString connection = QStringLiteral("defaultstest-dataset");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(StagedDatabase(file));
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(database.open());
        const std::pair<const char*, QStringList> queries[] = {
            {"SELECT ObjectName, ObjectValue FROM ViewGeneralDevicedata", {}},
            {"SELECT ObjectName, ObjectValue FROM ViewSpecificDevicedata WHERE DeviceType = ?", {choice.deviceType}},
            {"SELECT ObjectName, ObjectValue FROM ViewPRangeData WHERE DeviceType = ? AND PRange = ?",
             {choice.deviceType, choice.pRange}},
            {"SELECT ObjectName, ObjectValue FROM ViewPstatRangeData WHERE PstatRange = ?", {choice.pstatRange}},
            {"SELECT ObjectName, ObjectValue FROM ViewPRangePstatRangeData WHERE DeviceType = ? AND PRange = ? AND "
             "PstatRange = ?",
             {choice.deviceType, choice.pRange, choice.pstatRange}},
        };
        for (const auto& [statement, arguments] : queries) {
            QSqlQuery query(database);
            EXPECT_TRUE(query.prepare(QLatin1String(statement))) << query.lastError().text().toStdString();
            for (const QString& argument : arguments)
                query.addBindValue(argument);
            EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
            while (query.next())
                values[query.value(0).toString().trimmed()] = query.value(1).toString().trimmed();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return values;
}

// The item's text against the dataset's: numbers at single precision.
bool Holds(const QString& held, const QString& expected)
{
    bool heldIsNumber = false, expectedIsNumber = false;
    const double a = held.trimmed().toDouble(&heldIsNumber);
    const double b = expected.toDouble(&expectedIsNumber);
    if (heldIsNumber && expectedIsNumber)
        return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b));
    return held.trimmed() == expected;
}

// The values of the device's own that the project holds as read from the
// device, but for what a dataset is made for and every connect reads again
// (the module, the flow function, the limits, the revision and software,
// the converter time constants): File New keeps them, by item.
QMap<QString, QString> DevicesOwnRead(CorvaneDeviceApplet& applet)
{
    QMap<QString, QString> read;
    const auto description = applet.manager->GetDescription();
    static const QStringList kMadeFor = {QStringLiteral("limits"), QStringLiteral("revision"),
                                         QStringLiteral("software"), QStringLiteral("adc")};
    QStringList identification;
    for (const QString& record : description->FindSequence(QStringLiteral("GetDeviceInfo"))->records)
        for (const applet::FieldLayout& field : description->FindRecord(record)->response)
            if (const applet::DescObject* object = description->FindObject(field.item);
                object && (kMadeFor.contains(object->kind) || object->name == QLatin1String("ptrbModulType")
                           || object->name == QLatin1String("pbMultivariableFunction")))
                identification << field.item;
    for (int32_t handle = 1; handle <= applet.manager->ItemCount(); ++handle) {
        const applet::AppletItem* item = applet.manager->Item(handle);
        if (description->IsDevicesOwn(item->Name()) && !identification.contains(item->Name(), Qt::CaseInsensitive)
            && item->IsShadowValid() && applet::ItemValue::Equal(item->Type(), item->Value(), item->Shadow()))
            read[item->Name()] = applet.Text(item->Name());
    }
    return read;
}

// The items of the dataset whose value the project does not hold, with both;
// once read from the device, its revision is the device's; a value of the
// device's own read from it before is that device's (kept).
QStringList Differing(CorvaneDeviceApplet& applet, const QMap<QString, QString>& dataset, bool read = false,
                      const QMap<QString, QString>& kept = {})
{
    static const QStringList kRevision = {QStringLiteral("pbSoftwareRevisionHART"),
                                          QStringLiteral("pbSoftwareSpecHOLLEN")};
    QStringList differing;
    const auto description = applet.manager->GetDescription();
    for (auto it = dataset.begin(); it != dataset.end(); ++it) {
        // Read back, the device's own values (its calibration points) are
        // the device's: a dataset's never overwrites them.
        if (read && (kRevision.contains(it.key()) || description->IsDevicesOwn(it.key())))
            continue;
        const QString held = applet.Text(it.key());
        if (kept.contains(it.key())) {
            if (held != kept.value(it.key()))
                differing << QStringLiteral("%1 = %2, not the device's %3").arg(it.key(), held, kept.value(it.key()));
            continue;
        }
        if (!Holds(held, it.value()))
            differing << QStringLiteral("%1 = %2, not %3").arg(it.key(), held, it.value());
    }
    const QString damping = applet.Text(QStringLiteral("ptrbDamping"));
    if (!Holds(applet.Text(QStringLiteral("aiDPPvFtime")), damping))
        differing << QStringLiteral("aiDPPvFtime = %1, ptrbDamping = %2")
                         .arg(applet.Text(QStringLiteral("aiDPPvFtime")), damping);
    return differing;
}

// Items no default dataset sets: File New leaves them as they were.
const QStringList kNotInADataset = {QStringLiteral("pbMessage"), QStringLiteral("pbDescriptor"),
                                    QStringLiteral("_tagHart"), QStringLiteral("pbFinalAssemblyNumber")};

QStringList Texts(CorvaneDeviceApplet& applet, const QStringList& items)
{
    QStringList texts;
    for (const QString& item : items)
        texts << applet.Text(item);
    return texts;
}

double Number(const QMap<QString, QString>& dataset, const char* item)
{
    return dataset.value(QLatin1String(item)).toDouble();
}

uint8_t Unit(const QMap<QString, QString>& dataset, const char* item)
{
    return static_cast<uint8_t>(dataset.value(QLatin1String(item)).toInt());
}

// The simulated device as it is built for the dataset: the cell's sensor
// limits and minimum spans, the rated pressure of its static range, and the
// flow function and meter option of the device type.
void BuildDeviceFor(sim::SimTransmitter& transmitter, const QMap<QString, QString>& dataset)
{
    sim::DeviceState& device = transmitter.device();
    for (const char* build : {"ptrbRatedPressure", "pbMeterOption"})
        ASSERT_EQ(transmitter.parameters().set(QLatin1String(build), dataset.value(QLatin1String(build)).toDouble()), 0)
            << build;
    const uint8_t limitUnit = Unit(dataset, "ptrbSensorLimitUnit");
    sim::DeviceVariable& dp = device.variables[sim::Variable::DifferentialPressure];
    dp.lowerLimit = sim::toBase(Number(dataset, "ptrbLowerSensorLimit"), limitUnit);
    dp.upperLimit = sim::toBase(Number(dataset, "ptrbUpperSensorLimit"), limitUnit);
    dp.minimumSpan = sim::toBase(Number(dataset, "ptrbMinSpan"), limitUnit);
    sim::DeviceVariable& sp = device.variables[sim::Variable::StaticPressure];
    sp.lowerLimit = sim::toBase(Number(dataset, "ptrbStaticPressureLoLim"), limitUnit);
    sp.upperLimit = sim::toBase(Number(dataset, "ptrbStaticPressureHiLim"), limitUnit);
    sp.minimumSpan = sim::toBase(Number(dataset, "ptrbStaticPressureMinSpan"), limitUnit);
    const bool flow = Number(dataset, "pbMultivariableFunction") != 0;
    if (device.multivariableFunction != flow)
        device.setFlowFunction(flow);
}

// What the device holds of the dataset: its ranges in their units and its damping.
QStringList DeviceDiffers(const sim::DeviceState& device, const QMap<QString, QString>& dataset)
{
    QStringList differing;
    const auto expect = [&](const char* what, double held, double wanted) {
        if (std::fabs(held - wanted) > 1e-5 * std::max(1.0, std::fabs(wanted)))
            differing << QStringLiteral("%1 = %2, not %3").arg(QLatin1String(what)).arg(held).arg(wanted);
    };
    const uint8_t rangeUnit = Unit(dataset, "ptrbScaleInUnit");
    const sim::DeviceVariable& dp = device.variables[sim::Variable::DifferentialPressure];
    expect("range unit", dp.units, rangeUnit);
    expect("upper range value", sim::fromBase(device.pvUpperRange, rangeUnit), Number(dataset, "ptrbScaleIn100"));
    expect("lower range value", sim::fromBase(device.pvLowerRange, rangeUnit), Number(dataset, "ptrbScaleIn0"));
    expect("damping", dp.damping, Number(dataset, "ptrbDamping"));
    const uint8_t staticUnit = Unit(dataset, "ptrbStaticPressureScaleInUnit");
    expect("static range unit", device.staticPressure().units, staticUnit);
    expect("static upper range value", sim::fromBase(device.spUpperRange, staticUnit),
           Number(dataset, "ptrbStaticPressureScaleIn100"));
    expect("static lower range value", sim::fromBase(device.spLowerRange, staticUnit),
           Number(dataset, "ptrbStaticPressureScaleIn0"));
    expect("transfer function", device.transferFunction, Number(dataset, "ptrbLinType"));
    return differing;
}

// What a default dataset leaves alone, in the device.
struct Untouched {
    QString tag, descriptor, message;
    uint32_t finalAssembly = 0;
    explicit Untouched(const sim::DeviceState& d)
        : tag(d.tag), descriptor(d.descriptor), message(d.message), finalAssembly(d.finalAssemblyNumber)
    {
    }
    bool operator==(const Untouched&) const = default;
};

// The choices the dialog offers, each device type with each of its pressure
// ranges and each of their static pressure ranges.
QList<Choice> Offered(CorvaneDeviceApplet& applet, frmMain& window)
{
    QList<Choice> offered;
    EXPECT_TRUE(RunDialog(applet, window, [&](frmSelectDefaultDataset& page, QDialog&) {
        for (const QString& type : Labels(page, "lstDeviceID")) {
            Choose(page, "lstDeviceID", type);
            for (const QString& range : Labels(page, "lstPRanges")) {
                Choose(page, "lstPRanges", range);
                for (const QString& pstat : Labels(page, "lstPStatRanges"))
                    offered.append({type, range, pstat});
            }
        }
        Press(page, "cmdCancel");
    }));
    return offered;
}

class EveryDefaultDataset : public ::testing::TestWithParam<int> {};

constexpr int kSavedToDevice = 3808;
constexpr int kLoadedFromDevice = 3807;

// The window's function ended with its confirmation, the window the user's again.
bool Ended(CorvaneDeviceApplet& applet, frmMain& window, int confirmation)
{
    return piotest::RunUntil([&] {
        return window.PendingFunction() == frmMain::Pending::None && window.isEnabled()
            && window.PanelText(4) == global::LoadLocalizedText(confirmation)
            && applet.Text(QStringLiteral("currentSequence")).isEmpty();
    });
}

// No sequence of the description runs.
bool Idle(CorvaneDeviceApplet& applet)
{
    for (const applet::DescSequence& sequence : applet.manager->GetDescription()->sequences)
        if (applet.Number(applet::SubItemName::Compose(applet::SubItemKind::SequenceState, sequence.name)) != 0)
            return false;
    return applet.Text(QStringLiteral("currentSequence")).isEmpty();
}

// Connects or disconnects through the Device menu; true once it has and
// what the connection started has ended. The identification a connect
// starts begins only after the connection stands: on a loaded machine the
// connection is seen idle before it, so a connect waits for it to have run.
bool Connected(CorvaneDeviceApplet& applet, frmMain& window, bool on)
{
    clsAppItem identification;
    identification.Register(applet.manager,
                            applet::SubItemName::Compose(applet::SubItemKind::SequenceState, QStringLiteral("GetDeviceInfo")));
    bool identified = !on;
    QObject::connect(&identification, &clsAppItem::ValueChanged, [&identified](const QString& state) {
        identified = identified || state.toInt() != applet::SequenceState::Ready;
    });
    applet.Trigger(window, on ? "mnuDeviceConnect" : "mnuDeviceDisconnect");
    return piotest::RunUntil([&] {
        return applet.Number(loopbacktest::kConnectItem) == (on ? 2 : 0) && identified && window.isEnabled()
            && window.PendingFunction() == frmMain::Pending::None && Idle(applet);
    });
}

// Save to device from the menu, right after the connect: the device's
// identification that every connect starts may not have begun yet, and the
// download waits for its end rather than being refused.
void TriggerSaveToDevice(CorvaneDeviceApplet& applet, frmMain& window)
{
    applet.Trigger(window, "mnuDeviceSaveToDevice");
}

// File New with the choice, OK pressed.
bool MadeNew(CorvaneDeviceApplet& applet, frmMain& window, const Choice& choice)
{
    return RunDialog(applet, window, [&](frmSelectDefaultDataset& page, QDialog&) {
        ASSERT_TRUE(Choose(page, "lstDeviceID", choice.deviceType));
        ASSERT_TRUE(Choose(page, "lstPRanges", choice.pRange));
        ASSERT_TRUE(Choose(page, "lstPStatRanges", choice.pstatRange));
        Press(page, "cmdOK");
    });
}

// The dataset saved in the project's store and loaded from it again, as the
// project is when it is opened again.
void SavedAndOpenedAgain(CorvaneDeviceApplet& applet, frmMain& window)
{
    applet.Trigger(window, "mnuFileSave");
    piotest::Settle();
    int32_t result = -1;
    applet.host->LoadFromDatabase(0, result);
    ASSERT_EQ(result, 0);
    piotest::Settle();
}

// The main window on the device, not connected, a store for its project.
frmMain* StartOn(CorvaneDeviceApplet& applet, const std::shared_ptr<applettest::StoreDouble>& store, int hartType)
{
    applet.Variant("4607215", 0, true, 8, hartType);
    frmMain* window = applet.StartWithConnectAllowed();
    int32_t code = -1;
    applet.host->fncSetDBInstance(store, code);
    if (!window || code != 0 || !applet.AttachDevice())
        return nullptr;
    return window;
}

TEST_P(EveryDefaultDataset, ReachesTheDeviceAndComesBackInItsUnits)
{
    const int hartType = GetParam();
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    sim::VariantOptions variant;
    variant.deviceType = static_cast<uint32_t>(hartType);
    QString error;
    ASSERT_TRUE(sim::applyVariant(applet.device.transmitter(), variant, error)) << error.toStdString();
    sim::DeviceState& device = applet.device.device();
    device.message = QStringLiteral("NOT SET BY A DEFAULT DATASET");
    auto store = std::make_shared<applettest::StoreDouble>();
    frmMain* window = StartOn(applet, store, hartType);
    ASSERT_NE(window, nullptr);
    const QString file = frmSelectDefaultDataset::DatabaseFile(0, QString::number(hartType));
    const QList<Choice> offered = Offered(applet, *window);
    ASSERT_GE(offered.size(), 8);
    bool factory = true;
    for (const Choice& choice : offered) {
        SCOPED_TRACE((choice.deviceType + " / " + choice.pRange + " / " + choice.pstatRange).toStdString());
        auto dataset = DatasetOf(file, choice);
        // The PID controller's meter option only the device type 139 has: on
        // another, the rules take the dataset's back to the plain one, and
        // that is what the device is then built with.
        if (hartType != 139 && dataset.value(QStringLiteral("pbMeterOption")) == QStringLiteral("6"))
            dataset[QStringLiteral("pbMeterOption")] = QStringLiteral("2");
        BuildDeviceFor(applet.device.transmitter(), dataset);
        const QStringList kept = Texts(applet, kNotInADataset);
        const QMap<QString, QString> devicesOwn = DevicesOwnRead(applet);
        EXPECT_EQ(devicesOwn.isEmpty(), factory);
        ASSERT_TRUE(MadeNew(applet, *window, choice));
        EXPECT_EQ(Differing(applet, dataset, false, devicesOwn).join('\n').toStdString(), "") << "made";
        EXPECT_EQ(Texts(applet, kNotInADataset), kept);
        SavedAndOpenedAgain(applet, *window);
        EXPECT_EQ(Differing(applet, dataset, false, devicesOwn).join('\n').toStdString(), "") << "opened again";

        ASSERT_TRUE(Connected(applet, *window, true));
        const Untouched before(device);
        const comm::HartDate date = device.date;
        TriggerSaveToDevice(applet, *window);
        ASSERT_TRUE(Ended(applet, *window, kSavedToDevice)) << window->PanelText(4).toStdString();
        // No dataset sets the installation date: the device keeps its own, factory or not.
        EXPECT_TRUE(device.date == date) << "the device's date became " << device.date.year + 1900 << '-'
                                         << int(device.date.month) << '-' << int(device.date.day);
        EXPECT_EQ(DeviceDiffers(device, dataset).join('\n').toStdString(), "")
            << (factory ? "factory device" : "device of other values");
        // A project read from the device before gives it back what the dataset does not set.
        EXPECT_TRUE(factory || Untouched(device) == before);
        factory = false;

        // What the device holds is read back; the question about the unsaved project is not this test's.
        applet.PutNumber(QStringLiteral("&&private&&Dirty"), 0);
        applet.Trigger(*window, "mnuDeviceLoadFromDevice");
        ASSERT_TRUE(Ended(applet, *window, kLoadedFromDevice));
        EXPECT_EQ(Differing(applet, dataset, true).join('\n').toStdString(), "") << "read back";
        ASSERT_TRUE(Connected(applet, *window, false));
    }
    // Nothing else was shown than the flow calculation's warnings on the
    // small cells, and, where the flow function is off, the flow block's
    // values of the dataset that the download names as not sent, the
    // dataset's calibration values the device keeps as its own, and the
    // dataset's tag and descriptor the device takes, the date no dataset sets,
    // which the device keeps, and, on File New, the
    // values of the device's own read from it that the project keeps.
    QStringList unexpected = applet.dialogs.Errors();
    unexpected.removeIf([](const QString& error) {
        if (error.contains(QLatin1String("Reynolds number")))
            return true;
        static const QRegularExpression kNotSent(
            QStringLiteral("^.+ (is not written to this device \\(.*\\): the flow function is off"
                           "|is the device's own value: the device keeps [^ ]+ \\([^ ]+ was stored\\)"
                           "|is missing from the project: the device keeps its value [^ ]+)\\.(\"\\))?$"
                           "|^The device's (Communication Tag|Description) .* becomes .*\\.(\"\\))?$"
                           "|^.+: .+ \\(the default dataset gives .+\\)(\"\\))?$"));
        const QStringList lines = error.split(QLatin1Char('\n')).mid(1);
        return !lines.isEmpty() && std::all_of(lines.cbegin(), lines.cend(), [](const QString& line) {
            return kNotSent.match(line).hasMatch();
        });
    });
    EXPECT_EQ(unexpected.join('\n').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(HartDeviceTypes, EveryDefaultDataset, ::testing::Values(137, 138, 139));

// A device built with a 160 bar cell, read into the project; then File New
// with a dataset of the same differential pressure cell for a 40 bar static
// range, in English and in German: the rated pressure stays the device's, as
// every value of the device's own read from it does (its calibration points),
// except what the identification reads again at every connect, which is the
// dataset's until the device is connected; the rest is the dataset's.
TEST(EveryDefaultDatasetOnADeviceReadBefore, KeepsTheDevicesRatedPressureAndCalibration)
{
    for (const int country : {1, 49}) {
        SCOPED_TRACE(country);
        CorvaneDeviceApplet applet;
        PIO_REQUIRE_APPLET(applet);
        auto store = std::make_shared<applettest::StoreDouble>();
        frmMain* window = StartOn(applet, store, 137);
        ASSERT_NE(window, nullptr);
        applet.PutNumber(QStringLiteral("&&private&&countrycode"), country);
        const Choice choice{QStringLiteral("Trivex HART MV"), QStringLiteral("250 mbar"), QStringLiteral("40 bar")};
        const auto dataset = DatasetOf(QStringLiteral("mvtrivexhart.mdb"), choice);
        ASSERT_EQ(dataset.value(QStringLiteral("ptrbRatedPressure")), QStringLiteral("40"));
        sim::DeviceParameters& parameters = applet.device.transmitter().parameters();
        ASSERT_EQ(parameters.set(QStringLiteral("ptrbRatedPressure"), 160), 0);
        applet.dialogs.AnswerMessage(dialogs::DialogResult::Yes); // the new project is read from the device
        ASSERT_TRUE(Connected(applet, *window, true));
        ASSERT_TRUE(Connected(applet, *window, false));
        ASSERT_EQ(applet.Text(QStringLiteral("ptrbRatedPressure")).toDouble(), 160);
        const QMap<QString, QString> devicesOwn = DevicesOwnRead(applet);
        ASSERT_TRUE(devicesOwn.contains(QStringLiteral("ptrbRatedPressure")));

        const size_t told = applet.dialogs.Requests().size();
        ASSERT_TRUE(MadeNew(applet, *window, choice));
        EXPECT_EQ(applet.Text(QStringLiteral("ptrbRatedPressure")).toDouble(), 160);
        EXPECT_EQ(Differing(applet, dataset, false, devicesOwn).join('\n').toStdString(), "");
        // The user learns which of the dataset's values the device's own replaced, by caption.
        QString kept;
        for (size_t i = told; i < applet.dialogs.Requests().size(); ++i)
            if (applet.dialogs.Requests().at(i).text.startsWith(global::LoadLocalizedText(4215).section('\n', 0, 0)))
                kept = applet.dialogs.Requests().at(i).text;
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_TRUE(kept.contains(global::FillPlaceholders(global::LoadLocalizedText(4216),
                                                           {global::LoadLocalizedText(2575), QStringLiteral("160 bar"),
                                                            QStringLiteral("40 bar")})))
            << kept.toStdString();
        for (const char* internal : {"ptrb", "CalPoint"})
            EXPECT_FALSE(kept.contains(QLatin1String(internal))) << kept.toStdString();
        // A calibration point by its name in the user's language, with its unit.
        const QString point = global::LoadLocalizedText(2135); // the page's "Upper Balance Point"
        const QString unit = applet::ItemUnit(*applet.manager, QStringLiteral("ptrbCalPointHi"));
        ASSERT_FALSE(unit.isEmpty());
        EXPECT_TRUE(kept.contains(QRegularExpression(QRegularExpression::escape(point) + QStringLiteral(": \\S+ ")
                                                     + QRegularExpression::escape(unit) + QStringLiteral(" \\(.+ ")
                                                     + QRegularExpression::escape(unit) + QStringLiteral("\\b"))))
            << kept.toStdString();
    }
}

// A project made by File New and never read from a device: the connect
// reads the device's rated pressure and the sensor's construction, the
// project shows them as the device holds them, and File New made again keeps
// them; the rest is the dataset's.
TEST(EveryDefaultDatasetOnADeviceConnected, ShowsTheDevicesRatedPressureAndConstructionAsReadAtConnect)
{
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    auto store = std::make_shared<applettest::StoreDouble>();
    frmMain* window = StartOn(applet, store, 137);
    ASSERT_NE(window, nullptr);
    const Choice choice{QStringLiteral("Trivex HART MV"), QStringLiteral("250 mbar"), QStringLiteral("40 bar")};
    const auto dataset = DatasetOf(QStringLiteral("mvtrivexhart.mdb"), choice);
    ASSERT_EQ(dataset.value(QStringLiteral("ptrbRatedPressure")), QStringLiteral("40"));
    BuildDeviceFor(applet.device.transmitter(), dataset);
    sim::DeviceParameters& parameters = applet.device.transmitter().parameters();
    ASSERT_EQ(parameters.set(QStringLiteral("ptrbRatedPressure"), 160), 0);
    const double fillFluid = applet.Number(QStringLiteral("ptrbSensorFillFluid")) == 2 ? 4 : 2;
    ASSERT_EQ(parameters.set(QStringLiteral("ptrbSensorFillFluid"), fillFluid), 0);
    ASSERT_TRUE(MadeNew(applet, *window, choice));
    ASSERT_EQ(applet.Text(QStringLiteral("ptrbRatedPressure")).toDouble(), 40);

    ASSERT_TRUE(Connected(applet, *window, true));
    EXPECT_EQ(applet.Number(QStringLiteral("InCompatibleDataset")), 0) << "the dataset was made for this device";
    EXPECT_EQ(applet.Text(QStringLiteral("ptrbRatedPressure")).toDouble(), 160);
    EXPECT_EQ(applet.Number(QStringLiteral("ptrbSensorFillFluid")), fillFluid);
    ASSERT_TRUE(Connected(applet, *window, false));
    ASSERT_TRUE(MadeNew(applet, *window, choice));
    EXPECT_EQ(applet.Text(QStringLiteral("ptrbRatedPressure")).toDouble(), 160);
    EXPECT_EQ(applet.Number(QStringLiteral("ptrbSensorFillFluid")), fillFluid);
    EXPECT_EQ(Differing(applet, dataset, false, DevicesOwnRead(applet)).join('\n').toStdString(), "");
}

// Every value the project stores, by item name, as its text.
QMap<QString, QString> EveryItem(CorvaneDeviceApplet& applet)
{
    QMap<QString, QString> items;
    for (int32_t handle = 1; handle <= applet.manager->ItemCount(); ++handle) {
        const applet::AppletItem* item = applet.manager->Item(handle);
        if (item->IsPersistent() && !item->Name().startsWith(QLatin1String("&&")))
            items[item->Name()] = applet.Text(item->Name());
    }
    return items;
}

// The flow block's table points, given in its units as well, which the unit table does not name.
const std::pair<const char*, const char*> kTablePointUnits[] = {
    {"mvT1", "mvInTUnit"},      {"mvT2", "mvInTUnit"},      {"mvT3", "mvInTUnit"},      {"mvT4", "mvInTUnit"},
    {"mvT5", "mvInTUnit"},      {"mvT6", "mvInTUnit"},      {"mvTkb1", "mvInTUnit"},    {"mvTkb2", "mvInTUnit"},
    {"mvTkb3", "mvInTUnit"},    {"mvTkb1GUI", "mvInTUnit"}, {"mvTkb2GUI", "mvInTUnit"}, {"mvTkb3GUI", "mvInTUnit"},
    {"mvPkb1", "mvInPUnit"},    {"mvPkb2", "mvInPUnit"},    {"mvPkb3", "mvInPUnit"},    {"mvRho1", "mvDensityUnit"},
    {"mvRho2", "mvDensityUnit"}, {"mvRho3", "mvDensityUnit"}, {"mvRho4", "mvDensityUnit"},
    {"mvRho5", "mvDensityUnit"}, {"mvRho6", "mvDensityUnit"},
};

// The copies the rules derive from a range and its unit while the flow block
// runs in automatic mode: each holds its source's value.
const std::pair<const char*, const char*> kDerivedCopies[] = {
    {"aidpXdScale0", "ptrbScaleIn0"},
    {"aidpXdScale100", "ptrbScaleIn100"},
    {"aiDPXdScaleUnitFF", "ptrbScaleInUnit"},
    {"aipXdScale0", "ptrbStaticPressureScaleIn0"},
    {"aipXdScale100", "ptrbStaticPressureScaleIn100"},
    {"aiPXdScaleUnitFF", "ptrbStaticPressureScaleInUnit"},
};

// The items given in the unit of a unit item, from the unit table beside the description.
QMap<QString, QString> ItemsInUnitItems()
{
    QFile file(DescriptionFolder() + applet::kUnitTableName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const applet::UnitTable table = applet::ParseUnitTable(QString::fromUtf8(file.readAll()));
    QMap<QString, QString> items;
    for (auto it = table.units.begin(); it != table.units.end(); ++it)
        if (it.value().startsWith(QLatin1Char('@')))
            items[it.key()] = it.value().mid(1);
    for (const auto& [item, unit] : kTablePointUnits)
        items[QLatin1String(item)] = QLatin1String(unit);
    return items;
}

QString Of(const QMap<QString, QString>& items, const QString& name)
{
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QString();
}

// The flow transmitter's dataset of the tests below.
const Choice kFlowTransmitter{QStringLiteral("Trivex HART MV"), QStringLiteral("250 mbar"), QStringLiteral("160 bar")};

// A flow-block unit stored otherwise than its coupled block's (edited by
// hand, or the device's own unit set apart): the rule that copies the
// block's unit sets it as the project opens, and the flow block's values,
// given in their own unit as stored, are converted into it; none keeps its
// number under the other unit. The file cannot tell which of the two units
// was edited, so each value is taken in the unit stored with it.
TEST(EveryDefaultDatasetStoredBefore, AFlowBlockUnitStoredApartConvertsItsValues)
{
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    auto store = std::make_shared<applettest::StoreDouble>();
    frmMain* window = StartOn(applet, store, 137);
    ASSERT_NE(window, nullptr);
    const Choice& choice = kFlowTransmitter;
    ASSERT_TRUE(MadeNew(applet, *window, choice));
    applet.Trigger(*window, "mnuFileSave");
    piotest::Settle();
    // Each value with its unit item; the units stored apart stay within
    // the sensor limits, so that no clamp moves a converted value.
    const std::pair<const char*, const char*> values[] = {
        {"mvInTLoLim", "mvInTUnit"}, {"mvInTHiLim", "mvInTUnit"},   {"mvInPLoLim", "mvInPUnit"},
        {"mvInPHiLim", "mvInPUnit"}, {"mvInPDefault", "mvInPUnit"}, {"mvInDpHiLim", "mvInDPUnit"},
        {"mvDpr", "mvInDPUnit"}};
    const std::pair<const char*, const char*> edits[] = {
        {"mvInTUnit", "33"}, {"mvInPUnit", "8"}, {"mvInDPUnit", "9"}};
    for (const auto& [item, unit] : edits) {
        ASSERT_TRUE(store->values.contains(QLatin1String(item))) << item;
        ASSERT_NE(store->values.value(QLatin1String(item)), QLatin1String(unit)) << item;
        store->values[QLatin1String(item)] = QLatin1String(unit);
    }
    QMap<QString, double> stored;
    for (const auto& [item, unit] : values)
        stored[QLatin1String(item)] = store->values.value(QLatin1String(item)).toDouble();
    int32_t result = -1;
    applet.host->LoadFromDatabase(0, result);
    ASSERT_EQ(result, 0);
    piotest::Settle();
    EXPECT_EQ(Texts(applet, {QStringLiteral("mvInTUnit"), QStringLiteral("mvInPUnit"), QStringLiteral("mvInDPUnit")}),
              Texts(applet, {QStringLiteral("ttrbPrimaryValueUnit"), QStringLiteral("ptrbStaticPressureScaleInUnit"),
                             QStringLiteral("ptrbScaleInUnit")}));
    for (const auto& value : values) {
        const auto* item = value.first;
        const auto* unit = value.second;
        const auto edited = std::find_if(std::begin(edits), std::end(edits),
                                         [unit](const auto& edit) { return qstrcmp(edit.first, unit) == 0; });
        const auto from = static_cast<uint8_t>(QByteArray(edited->second).toInt());
        const auto to = static_cast<uint8_t>(applet.Text(QLatin1String(unit)).toInt());
        const double expected = sim::fromBase(sim::toBase(stored.value(QLatin1String(item)), from), to);
        EXPECT_NEAR(applet.Text(QLatin1String(item)).toDouble(), expected, 1e-5 * std::max(1.0, std::abs(expected)))
            << item << " stored as " << stored.value(QLatin1String(item)) << " in unit " << int(from);
    }
}

// What File New changed that it should not have: an item the dataset does not
// set that is given in a unit the dataset changed holds the quantity it held
// before, converted (a number is never relabelled); every other item the
// dataset does not set holds what it held.
QStringList UnexpectedChanges(const QMap<QString, QString>& before, const QMap<QString, QString>& after,
                              const QMap<QString, QString>& dataset)
{
    static const QMap<QString, QString> inUnits = ItemsInUnitItems();
    QStringList unexpected;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const QString& item = it.key();
        if (!Of(dataset, item).isNull())
            continue;
        const auto copy = std::find_if(std::begin(kDerivedCopies), std::end(kDerivedCopies),
                                       [&](const auto& row) { return item.compare(QLatin1String(row.first), Qt::CaseInsensitive) == 0; });
        if (copy != std::end(kDerivedCopies)) {
            if (it.value() != Of(after, QLatin1String(copy->second)))
                unexpected << QStringLiteral("%1 = %2, its source %3 = %4")
                                  .arg(item, it.value(), QLatin1String(copy->second), Of(after, QLatin1String(copy->second)));
            continue;
        }
        const QString unitItem = Of(inUnits, item);
        const auto from = static_cast<int16_t>(Of(before, unitItem).toInt());
        const auto to = static_cast<int16_t>(Of(after, unitItem).toInt());
        if (unitItem.isEmpty() || from == to) {
            if (it.value() != before.value(item))
                unexpected << QStringLiteral("%1 = %2, was %3").arg(item, it.value(), before.value(item));
            continue;
        }
        double expected = 0;
        if (!UnitTable::Convert(enmCommType::HART, from, to, before.value(item).toDouble(), expected))
            unexpected << QStringLiteral("%1: unit %2 to %3 does not convert").arg(item).arg(from).arg(to);
        else if (std::fabs(it.value().toDouble() - expected) > 1e-5 * std::max(1.0, std::fabs(expected)))
            unexpected << QStringLiteral("%1 = %2 (unit %3), was %4 (unit %5)")
                              .arg(item, it.value())
                              .arg(to)
                              .arg(before.value(item))
                              .arg(from);
    }
    return unexpected;
}

// A flow transmitter that holds values of its own in other units than a
// dataset's (its ranges and the flow block's pressures in kPa and psi, its
// temperatures in °F, the static pressure default 14.503768 psi), read into
// the project; then File New with the dataset of the device's cell. Every
// item the dataset sets holds the dataset's value, every other one what
// UnexpectedChanges allows, and the device gets the project's values. Then
// File New with the differential pressure transmitter's dataset of the cell:
// it sets its own output scaling and transfer function, and changes nothing
// else the dataset before set.
TEST(EveryDefaultDatasetFromOtherUnits, ConvertsWhatTheDatasetDoesNotSetAndSetsItsOutputScaling)
{
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    sim::DeviceState& device = applet.device.device();
    auto store = std::make_shared<applettest::StoreDouble>();
    frmMain* window = StartOn(applet, store, 137);
    ASSERT_NE(window, nullptr);
    const Choice& flow = kFlowTransmitter;
    const auto dataset = DatasetOf(QStringLiteral("mvtrivexhart.mdb"), flow);
    BuildDeviceFor(applet.device.transmitter(), dataset);
    constexpr uint8_t kPsi = 6, kKpa = 12, kFahrenheit = 33;
    device.variables[sim::Variable::DifferentialPressure].units = kKpa;
    device.variables[sim::Variable::StaticPressure].units = kPsi;
    device.variables[sim::Variable::Temperature].units = kFahrenheit;
    const std::pair<const char*, double> own[] = {
        {"mvInDPUnit", kKpa},         {"mvInDpLoLim", 0},          {"mvInDpHiLim", 25},        {"mvDpr", 25},
        {"mvInPUnit", kPsi},          {"mvInPDefault", 14.503768}, {"mvInPLoLim", 0},          {"mvInPHiLim", 2320.6},
        {"ttrbPrimaryValueUnit", kFahrenheit}, {"ttrbPrimaryValueRange0", -58}, {"ttrbPrimaryValueRange100", 302},
        {"mvInTUnit", kFahrenheit},   {"mvInTDefault", 68},        {"mvInTLoLim", -58},        {"mvInTHiLim", 302},
        {"aiDPOutScaleUnit", kKpa},   {"aiDPOutScale0", 0},        {"aiDPOutScale100", 25},
        {"aiPOutScaleUnit", kPsi},    {"aiPOutScale0", 0},         {"aiPOutScale100", 2320.6},
        {"aiTOutScaleUnit", kFahrenheit}, {"aiTOutScale0", -58},   {"aiTOutScale100", 302},
    };
    for (const auto& [item, value] : own)
        ASSERT_EQ(applet.device.transmitter().parameters().set(QLatin1String(item), value), 0) << item;
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Yes); // the new project is read from the device
    ASSERT_TRUE(Connected(applet, *window, true));
    // Read again: what the connect read is not to be kept in the project first.
    applet.dialogs.AnswerMessage(dialogs::DialogResult::No);
    applet.Trigger(*window, "mnuDeviceLoadFromDevice");
    ASSERT_TRUE(Ended(applet, *window, kLoadedFromDevice));
    ASSERT_TRUE(Connected(applet, *window, false));
    ASSERT_EQ(Texts(applet, {QStringLiteral("mvInPUnit"), QStringLiteral("mvInPDefault"), QStringLiteral("mvInTUnit")}),
              QStringList({QStringLiteral("6"), QStringLiteral("14.503768"), QStringLiteral("33")}));

    QMap<QString, QString> before = EveryItem(applet);
    QMap<QString, QString> devicesOwn = DevicesOwnRead(applet);
    ASSERT_TRUE(MadeNew(applet, *window, flow));
    EXPECT_EQ(Differing(applet, dataset, false, devicesOwn).join('\n').toStdString(), "");
    EXPECT_EQ(UnexpectedChanges(before, EveryItem(applet), dataset).join('\n').toStdString(), "");

    ASSERT_TRUE(Connected(applet, *window, true));
    TriggerSaveToDevice(applet, *window);
    ASSERT_TRUE(Ended(applet, *window, kSavedToDevice)) << window->PanelText(4).toStdString();
    EXPECT_EQ(DeviceDiffers(device, dataset).join('\n').toStdString(), "");
    const auto held = [&](const char* item) {
        return applet.device.transmitter().parameters().value(QLatin1String(item)).toDouble();
    };
    EXPECT_NEAR(held("mvInPDefault"), 1.0, 1e-5);
    EXPECT_NEAR(held("mvInTLoLim"), -50, 1e-4);
    EXPECT_NEAR(held("mvInTHiLim"), 150, 1e-4);
    ASSERT_TRUE(Connected(applet, *window, false));

    const Choice differential{QStringLiteral("Trivex HART DP"), QStringLiteral("250 mbar"), QStringLiteral("160 bar")};
    const auto second = DatasetOf(QStringLiteral("mvtrivexhart.mdb"), differential);
    before = EveryItem(applet);
    devicesOwn = DevicesOwnRead(applet);
    ASSERT_TRUE(MadeNew(applet, *window, differential));
    EXPECT_EQ(Differing(applet, second, false, devicesOwn).join('\n').toStdString(), "");
    EXPECT_EQ(UnexpectedChanges(before, EveryItem(applet), second).join('\n').toStdString(), "");
}

// A project made with File New before the static pressure's limits were held
// in the cell's unit, and before both items of the damping got its value: the
// device gets the cell's static range and damping, or nothing at all.
TEST(EveryDefaultDatasetStoredBefore, GivesTheDeviceTheCellsStaticRangeAndDampingOrNothing)
{
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    sim::DeviceState& device = applet.device.device();
    auto store = std::make_shared<applettest::StoreDouble>();
    frmMain* window = StartOn(applet, store, 137);
    ASSERT_NE(window, nullptr);
    const Choice choice{QStringLiteral("Trivex HART MV"), QStringLiteral("25 mbar"), QStringLiteral("40 bar")};
    const auto dataset = DatasetOf(QStringLiteral("mvtrivexhart.mdb"), choice);
    BuildDeviceFor(applet.device.transmitter(), dataset);
    ASSERT_EQ(sim::setDamping(device.variables[sim::Variable::DifferentialPressure], 2.5), 0);
    ASSERT_TRUE(MadeNew(applet, *window, choice));
    applet.Trigger(*window, "mnuFileSave");
    piotest::Settle();
    // As the project was stored then: the static range's bar numbers under the cell's mbar.
    ASSERT_EQ(store->values.value(QStringLiteral("ptrbSensorLimitUnit")), QStringLiteral("8"));
    store->values[QStringLiteral("ptrbStaticPressureHiLim")] = QStringLiteral("40");
    store->values[QStringLiteral("ptrbStaticPressureMinSpan")] = QStringLiteral("0.5");
    store->values[QStringLiteral("aiDPPvFtime")] = QStringLiteral("0");
    // and without a software revision, which no dataset carried then.
    store->values.remove(QStringLiteral("pbSoftwareRevisionHART"));
    store->values.remove(QStringLiteral("pbSoftwareSpecHOLLEN"));
    int32_t result = -1;
    applet.host->LoadFromDatabase(0, result);
    ASSERT_EQ(result, 0);
    piotest::Settle();
    // The unit the missing revision forces converts the static range: it stays 0 to 40 bar.
    double upper = 0;
    ASSERT_TRUE(UnitTable::Convert(enmCommType::HART,
                                   static_cast<int16_t>(applet.Text(QStringLiteral("ptrbStaticPressureScaleInUnit")).toInt()),
                                   7, applet.Text(QStringLiteral("ptrbStaticPressureScaleIn100")).toDouble(), upper));
    EXPECT_NEAR(upper, 40, 1e-4);
    ASSERT_TRUE(Connected(applet, *window, true));

    const sim::DeviceState before = device;
    const auto told = applet.dialogs.Requests().size();
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Ok);
    TriggerSaveToDevice(applet, *window);
    // Ended with its confirmation, or with a message that says why not.
    ASSERT_TRUE(piotest::RunUntil([&] {
        return window->PendingFunction() == frmMain::Pending::None && window->isEnabled()
            && applet.Text(QStringLiteral("currentSequence")).isEmpty()
            && (window->PanelText(4) == global::LoadLocalizedText(kSavedToDevice)
                || applet.dialogs.Requests().size() > told);
    }));
    piotest::Settle();
    if (applet.dialogs.Requests().size() == told) {
        EXPECT_EQ(DeviceDiffers(device, dataset), QStringList());
    } else {
        EXPECT_NE(window->PanelText(4), global::LoadLocalizedText(kSavedToDevice)) << LastMessage(applet.dialogs).toStdString();
        EXPECT_EQ(DeviceDiffers(device, dataset), DeviceDiffers(before, dataset)) << "refused, yet the device changed";
        // A refusal says which values do not fit together, not only that the calculation failed.
        const QString message = LastMessage(applet.dialogs);
        const QString header = QStringLiteral("MV calculation error.");
        if (message.startsWith(header)) {
            EXPECT_FALSE(message.mid(header.size()).trimmed().isEmpty()) << message.toStdString();
            EXPECT_TRUE(message.contains(QLatin1String("ratio of differential to static pressure is 0.625 (25 mbar "
                                                       "to 0.04 bar)")))
                << message.toStdString();
        }
    }
}

// A flow transmitter in automatic mode whose temperatures are given in °F,
// the temperature block's and the flow block's ranges -50 to 150 °F, read
// into the project; File New with a flow dataset, whose flow temperatures are
// in °C, and Save to device. The flow block takes its temperature unit from
// the temperature block: both hold one unit, and the ranges and the
// substitute value each keep the quantity they stood for, the ranges the
// device's, the substitute value the dataset's 20 °C; no number is relabelled.
TEST(EveryDefaultDatasetFromOtherUnits, GivesTheFlowTemperaturesInOneUnitEachConvertedOnce)
{
    const Choice& flow = kFlowTransmitter;
    const auto dataset = DatasetOf(QStringLiteral("mvtrivexhart.mdb"), flow);
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    auto store = std::make_shared<applettest::StoreDouble>();
    frmMain* window = StartOn(applet, store, 137);
    ASSERT_NE(window, nullptr);
    BuildDeviceFor(applet.device.transmitter(), dataset);
    constexpr int kCelsius = 32, kFahrenheit = 33;
    sim::DeviceParameters& parameters = applet.device.transmitter().parameters();
    applet.device.device().variables[sim::Variable::Temperature].units = kFahrenheit;
    for (const auto& [item, value] :
         {std::pair<const char*, double>{"ttrbPrimaryValueUnit", kFahrenheit}, {"ttrbPrimaryValueUnit_21", kFahrenheit},
          {"ttrbPrimaryValueRange0", -50}, {"ttrbPrimaryValueRange100", 150}, {"mvInTUnit", kFahrenheit},
          {"mvInTLoLim", -50}, {"mvInTHiLim", 150}, {"mvInTDefault", 68}})
        ASSERT_EQ(parameters.set(QLatin1String(item), value), 0) << item;
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Yes); // the new project is read from the device
    ASSERT_TRUE(Connected(applet, *window, true));
    ASSERT_TRUE(Connected(applet, *window, false));
    ASSERT_EQ(applet.Text(QStringLiteral("mvInTUnit")), QString::number(kFahrenheit));
    ASSERT_TRUE(MadeNew(applet, *window, flow));

    // The temperature in °C of an item given in the unit of unitItem, as the
    // project holds it and as the device holds it.
    const auto celsius = [&](double value, double unit) {
        double converted = 0;
        EXPECT_TRUE(UnitTable::Convert(enmCommType::HART, static_cast<int16_t>(unit), kCelsius, value, converted));
        return converted;
    };
    const auto inProject = [&](const char* item, const char* unitItem = "mvInTUnit") {
        return celsius(applet.Text(QLatin1String(item)).toDouble(), applet.Text(QLatin1String(unitItem)).toDouble());
    };
    const auto onDevice = [&](const char* item, const char* unitItem = "mvInTUnit") {
        return celsius(parameters.value(QLatin1String(item)).toDouble(),
                       parameters.value(QLatin1String(unitItem)).toDouble());
    };
    EXPECT_EQ(applet.Text(QStringLiteral("mvInTUnit")), applet.Text(QStringLiteral("ttrbPrimaryValueUnit")));
    const double low = (-50 - 32) / 1.8, high = (150 - 32) / 1.8;
    EXPECT_NEAR(inProject("mvInTLoLim"), low, 1e-3);
    EXPECT_NEAR(inProject("mvInTHiLim"), high, 1e-3);
    EXPECT_NEAR(inProject("mvInTDefault"), 20, 1e-3);
    EXPECT_NEAR(inProject("ttrbPrimaryValueRange0", "ttrbPrimaryValueUnit"), low, 1e-3);
    EXPECT_NEAR(inProject("ttrbPrimaryValueRange100", "ttrbPrimaryValueUnit"), high, 1e-3);

    ASSERT_TRUE(Connected(applet, *window, true));
    TriggerSaveToDevice(applet, *window);
    ASSERT_TRUE(Ended(applet, *window, kSavedToDevice)) << window->PanelText(4).toStdString();
    EXPECT_EQ(parameters.value(QStringLiteral("mvInTUnit")).toDouble(),
              parameters.value(QStringLiteral("ttrbPrimaryValueUnit")).toDouble());
    EXPECT_NEAR(onDevice("mvInTLoLim"), low, 1e-3);
    EXPECT_NEAR(onDevice("mvInTHiLim"), high, 1e-3);
    EXPECT_NEAR(onDevice("mvInTDefault"), 20, 1e-3);
    EXPECT_NEAR(onDevice("ttrbPrimaryValueRange0", "ttrbPrimaryValueUnit"), low, 1e-3);
    EXPECT_NEAR(onDevice("ttrbPrimaryValueRange100", "ttrbPrimaryValueUnit"), high, 1e-3);
}

} // namespace
