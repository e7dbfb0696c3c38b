// Values drawn at random for the items of the device description, each from
// its own type, range, enumeration and unit, enter by the two roads a user
// has: the device's memory before an upload, and the stored project file.
// Whatever the rules make of them, `show` prints what the project holds, and
// after a download into another device of the same variant that device
// answers, for every item of the project's, what was printed, unless the
// download named the item; that device's own values stay its own. A project
// stored after an upload opens and goes back unchanged: the device is left
// exactly as it was, and nothing is named.
//
// A failure names its seed; TRIVEX_PROPERTY_SEED=N runs seed N on every
// variant instead of the fixed seeds.
#include "tests/corvane/TransferSupport.h"
#include "tests/corvane/property/OwnershipSupport.h"
#include "platform/applet/AppletItem.h"
#include "platform/applet/Description.h"
#include "platform/applet/ItemValue.h"
#include "sim/DeviceParameters.h"
#include "sim/ObeyedItems.h"
#include "sim/SimTransmitter.h"
#include <QDate>
#include <QXmlStreamReader>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>

namespace {

using transfertest::TransferRoad;
using transfertest::Variant;

// Every device type and revision, the flow function on and off.
const Variant kVariants[] = {
    {"rev18_137_flow_off", 137, 18, false, false, {}}, {"rev19_137_flow_on", 137, 19, true, false, {}},
    {"rev21_137_flow_off", 137, 21, false, false, {}}, {"rev22_137_flow_on", 137, 22, true, false, {}},
    {"rev18_138_flow_on", 138, 18, true, false, {}},   {"rev19_138_flow_off", 138, 19, false, false, {}},
    {"rev21_138_flow_on", 138, 21, true, false, {}},   {"rev22_138_flow_off", 138, 22, false, false, {}},
    {"rev18_139_flow_off", 139, 18, false, false, {}}, {"rev19_139_flow_on", 139, 19, true, false, {}},
    {"rev21_139_flow_off", 139, 21, false, false, {}}, {"rev22_139_flow_on", 139, 22, true, false, {}},
};

std::vector<uint32_t> Seeds()
{
    bool given = false;
    const uint32_t seed = qEnvironmentVariable("TRIVEX_PROPERTY_SEED").toUInt(&given);
    return given ? std::vector<uint32_t>{seed} : std::vector<uint32_t>{1, 2};
}

using Values = QMap<QString, QString>;
using Memory = QMap<QString, QVariant>;

// The device keeps IEEE single floats; a value converted on the way may
// come back a few steps of a single float apart.
bool Same(const QString& a, const QString& b)
{
    if (a.trimmed() == b.trimmed())
        return true;
    bool aIsNumber = false;
    bool bIsNumber = false;
    const double x = a.toDouble(&aIsNumber);
    const double y = b.toDouble(&bIsNumber);
    return aIsNumber && bIsNumber
           && std::abs(x - y) <= 4 * std::numeric_limits<float>::epsilon() * std::max(std::abs(x), std::abs(y));
}

// The values of the parameter document `show` prints, by item.
Values DocumentValues(const QString& document)
{
    Values values;
    QXmlStreamReader reader(document);
    QString variable;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("DtmVariable"))
            variable = reader.attributes().value(QLatin1String("name")).toString();
        else if (reader.name() == QLatin1String("Display") && !variable.isEmpty() && !values.contains(variable))
            values.insert(variable, reader.attributes().value(QLatin1String("string")).toString());
    }
    return values;
}

// What is drawn for an item, and from where.
struct Draw {
    bool units = false;    // a unit may be drawn (a stored file may give any)
    bool unranged = false; // a number the description gives no range for
};

class Drawer {
public:
    explicit Drawer(uint32_t seed) : m_random(seed) {}

    bool Coin(double chance) { return std::uniform_real_distribution<double>(0, 1)(m_random) < chance; }

    // A value of the item's own kind, or "" where none is drawn.
    QString Value(const applet::Description& description, const applet::DescObject& object, const QString& now,
                  const Draw& draw)
    {
        using applet::ItemType;
        switch (object.type) {
        case ItemType::Enumerated: {
            const applet::DescEnumeration* enumeration = description.FindEnumeration(object.enumeration);
            const bool unit = object.enumeration.contains(QLatin1String("Unit"), Qt::CaseInsensitive);
            if (!enumeration || enumeration->entries.isEmpty() || (unit && !draw.units))
                return QString();
            return QString::number(enumeration->entries.at(Index(enumeration->entries.size())).value);
        }
        case ItemType::Int:
        case ItemType::Unsigned: {
            const double top = std::pow(2.0, std::min(std::max(object.size, 8), 31)) - 1;
            const auto low = static_cast<qint64>(object.minimum.value_or(0));
            const auto high = static_cast<qint64>(std::min(object.maximum.value_or(top), top));
            return high < low ? QString()
                              : QString::number(std::uniform_int_distribution<qint64>(low, high)(m_random));
        }
        case ItemType::Float: {
            double value = 0;
            if (object.minimum && object.maximum)
                value = std::uniform_real_distribution<double>(*object.minimum, *object.maximum)(m_random);
            else if (!draw.unranged)
                return QString();
            else
                value = now.toDouble() != 0 ? now.toDouble() * std::uniform_real_distribution<double>(0.5, 1.5)(m_random)
                                            : std::uniform_real_distribution<double>(0, 10)(m_random);
            // Four significant digits, as a user types a value.
            const double scale = value == 0 ? 1 : std::pow(10.0, 3 - std::floor(std::log10(std::abs(value))));
            value = std::round(value * scale) / scale;
            if (object.minimum)
                value = std::max(value, *object.minimum);
            if (object.maximum)
                value = std::min(value, *object.maximum);
            return applet::ItemValue::FloatText(static_cast<float>(value));
        }
        case ItemType::Text:
            return object.dateText ? Date() : Text(object.size, QStringLiteral("ABCXYZabcxyz0189 -_.,/"));
        case ItemType::PackedAscii:
            // Lower case too: packed ASCII holds upper case only.
            return Text(object.size * 4 / 3, QStringLiteral("ABCXYZabcxyz0189 -./"));
        case ItemType::HartDate:
            return Date();
        default:
            return QString();
        }
    }

private:
    int Index(qsizetype size) { return std::uniform_int_distribution<int>(0, static_cast<int>(size) - 1)(m_random); }
    QString Text(int size, const QString& alphabet)
    {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, std::max(size, 0))(m_random);
        while (text.size() < length)
            text += alphabet.at(Index(alphabet.size()));
        return text;
    }
    QString Date()
    {
        return QDate(1990, 1, 1).addDays(std::uniform_int_distribution<int>(0, 14600)(m_random)).toString(Qt::ISODate);
    }

    std::mt19937 m_random;
};

class DrawnValues : public TransferRoad, public ::testing::WithParamInterface<std::tuple<Variant, uint32_t>> {
protected:
    const Variant& TheVariant() const { return std::get<0>(GetParam()); }
    uint32_t TheSeed() const { return std::get<1>(GetParam()); }

    // The stored project opened by a new frame and DTM linked to the device
    // at port; false with the frame's reason when the project is refused.
    bool ReopenOn(quint16 port, QString& why)
    {
        frame = std::make_unique<frame::ReferenceFrame>(dir.filePath(QStringLiteral("project")),
                                                        QStringLiteral(TRIVEX_SCHEMA_DIR));
        if (!frame->CreateDtm(dtmtest::kTag) || !frame->LoadInstance(dtmtest::kTag)
            || !frame->Configure(dtmtest::kTag, QStringLiteral("maintenance"))
            || !frame->SetCommunication(dtmtest::kTag, loopbacktest::LocalAddress(port))) {
            why = frame->LastError();
            return false;
        }
        Watch();
        QTest::qWait(0);
        return true;
    }

    Values Shown()
    {
        QString document;
        EXPECT_TRUE(frame->GetParameters(dtmtest::kTag, document)) << frame->LastError().toStdString();
        return DocumentValues(document);
    }

    static Memory Snapshot(const sim::DeviceParameters& memory, const QStringList& names)
    {
        Memory values;
        for (const QString& name : names)
            values.insert(name, memory.value(name));
        return values;
    }

    // The items whose value changed between two snapshots.
    QStringList Changed(const Memory& before, const Memory& after) const
    {
        QStringList changed;
        const auto description = manager->GetDescription();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const applet::DescObject* object = description->FindObject(it.key());
            // A text's trailing blanks are the padding of its field, no part of it.
            const bool text = object && (object->type == applet::ItemType::Text || object->type == applet::ItemType::PackedAscii);
            if (object && !applet::ItemValue::Equal(object->type, it.value(), after.value(it.key()))
                && (!text || it.value().toString().trimmed() != after.value(it.key()).toString().trimmed()))
                changed << QStringLiteral("%1 %2 -> %3")
                               .arg(it.key(), applet::ItemValue::ToText(object->type, it.value()),
                                    applet::ItemValue::ToText(object->type, after.value(it.key())));
        }
        return changed;
    }

    QString DeviceText(const sim::DeviceParameters& memory, const QString& name) const
    {
        const applet::DescObject* object = manager->GetDescription()->FindObject(name);
        return object ? applet::ItemValue::ToText(object->type, memory.value(name)) : QString();
    }

    // A download that ran to its end; its success.
    bool DownloadEnded(const QString& id, bool& success)
    {
        if (!Dtm()->DownloadRequest(id, QString()))
            return false;
        const QString ended = QStringLiteral("OnDownloadFinished(%1, ").arg(id);
        if (!WaitUntil([&] { return !frame->Events().Texts().filter(ended).isEmpty(); }))
            return false;
        success = frame->Events().Texts().filter(ended).first().endsWith(QStringLiteral("True)"));
        return Unlocked();
    }

    // A second device of the variant, in the factory state but for its own
    // values, drawn.
    void StartOther(sim::SimServer& other, Drawer& drawer, const QStringList& own)
    {
        ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0)) << other.errorString().toStdString();
        sim::VariantOptions options;
        options.deviceType = TheVariant().deviceType;
        options.revision = TheVariant().revision;
        options.multivariable = TheVariant().multivariable;
        QString error;
        ASSERT_TRUE(sim::applyVariant(other.transmitter(), options, error)) << error.toStdString();
        other.device().tag = QStringLiteral("OTHER");
        other.transmitter().freezeProcessTime(0);
        transfertest::HoldTheProcessWithAShortSave(other);
        DrawIntoMemory(other.device(), other.transmitter().parameters(), drawer, own, 0.5);
        // The ADC time constants the device keeps outside its described memory.
        other.device().pressureAdcTimeConstant = static_cast<float>(drawer.Value(*manager->GetDescription(),
            *manager->GetDescription()->FindObject(QStringLiteral("timeConstPADC")), QString(), Draw{}).toDouble());
        other.device().temperatureAdcTimeConstant = static_cast<float>(drawer.Value(*manager->GetDescription(),
            *manager->GetDescription()->FindObject(QStringLiteral("timeConstTADC")), QString(), Draw{}).toDouble());
    }

    // Values drawn into a device's memory as the device itself takes them:
    // a value it refuses changes nothing. A unit is not drawn (the device
    // converts what is given in it as its unit changes), nor a number the
    // description gives no range for (the device keeps its ranges apart by
    // its own limits).
    void DrawIntoMemory(const sim::DeviceState& device, sim::DeviceParameters& memory, Drawer& drawer,
                        const QStringList& names, double chance)
    {
        const auto description = manager->GetDescription();
        for (const QString& name : names) {
            const applet::DescObject* object = description->FindObject(name);
            if (!object || !drawer.Coin(chance))
                continue;
            const QString text = drawer.Value(*description, *object, DeviceText(memory, name), Draw{});
            QVariant value;
            if (!text.isEmpty() && applet::ItemValue::FromText(object->type, object->size, text, value))
                memory.set(name, value);
        }
        // What the device shows of its own state (the flow block's mode, the
        // totaliser) it shows as it is, whatever was drawn.
        sim::publishObeyedItems(device, memory);
    }
};

TEST_P(DrawnValues, EnterByTheDeviceAndTheFileAndReachAnotherDeviceAsShownOrNamed)
{
    const uint32_t seed = TheSeed();
    SCOPED_TRACE(QStringLiteral("seed %1 (TRIVEX_PROPERTY_SEED=%1 runs it again)").arg(seed).toStdString());
    Drawer drawer(seed * 1000003u + TheVariant().deviceType * 100 + TheVariant().revision * 2
                  + (TheVariant().multivariable ? 1 : 0));
    Start(TheVariant());
    if (HasFatalFailure())
        return;
    transfertest::HoldTheProcessWithAShortSave(device);
    const auto description = manager->GetDescription();
    sim::DeviceParameters& memory = device.transmitter().parameters();
    QStringList projects;
    QStringList own;
    // The device's own values a write could change (its measured values
    // change by themselves).
    for (const QString& name : memory.names()) {
        const applet::DescObject* object = description->FindObject(name);
        if (!object || object->scope != applet::ObjectScope::Device)
            continue;
        if (ownershiptest::IsProjectsOwn(*description, name))
            projects << name;
        else if (std::any_of(description->sequences.cbegin(), description->sequences.cend(),
                             [&](const applet::DescSequence& sequence) {
                                 return ownershiptest::CarriedBy(*description, sequence, name);
                             }))
            own << name;
    }
    ASSERT_GT(projects.size(), 50);

    // Into the device's memory, then read into the project and stored.
    DrawIntoMemory(device.device(), memory, drawer, projects, 1.0 / 3);
    ASSERT_TRUE(Upload(QStringLiteral("U1"))) << Chain()->FailureReason().toStdString();
    // What the rules set other than the device answered, named as the upload ended.
    const QString uploadNotice = Notice();
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(frame->SaveInstance(dtmtest::kTag)) << frame->LastError().toStdString();
    const QString path = frame->Project().InstanceFile(dtmtest::kTag);
    const QString stored = QString::fromUtf8(StoredInstance());
    const Values uploaded = Shown();

    // Opened again and written back unchanged: the device stays as it was,
    // to the last bit, but for what the upload's end named, and nothing is
    // named now.
    {
        const Memory before = Snapshot(memory, memory.names());
        CloseProject();
        QString why;
        ASSERT_TRUE(ReopenOn(device.port(), why)) << why.toStdString();
        const Values reopened = Shown();
        for (auto it = uploaded.cbegin(); it != uploaded.cend(); ++it)
            EXPECT_EQ(reopened.value(it.key()), it.value()) << it.key().toStdString() << " as the stored project opens again";
        bool success = false;
        ASSERT_TRUE(DownloadEnded(QStringLiteral("D0"), success));
        EXPECT_TRUE(success) << Chain()->FailureReason().toStdString();
        EXPECT_EQ(Notice(), QString()) << "the unchanged project written back";
        QStringList changed = Changed(before, Snapshot(memory, memory.names()));
        changed.removeIf([&](const QString& line) {
            const QString name = line.section(QLatin1Char(' '), 0, 0);
            return uploadNotice.contains(QLatin1Char('"') + name + QLatin1Char('"'), Qt::CaseInsensitive);
        });
        EXPECT_TRUE(changed.isEmpty()) << "the unchanged project written back changed the device: "
                                       << changed.join(QStringLiteral(", ")).toStdString();
        CloseProject();
    }

    // Into the stored file, any item of the project's, units and unbounded
    // numbers too, as a hand edit or another tool writes them.
    QString text = stored;
    QStringList edited;
    for (const QString& name : projects) {
        const applet::DescObject* object = description->FindObject(name);
        if (!uploaded.contains(name) || !drawer.Coin(0.25))
            continue;
        const QString value = drawer.Value(*description, *object, uploaded.value(name), Draw{true, true});
        if (value.isEmpty())
            continue;
        text = Edited(text, kProjectValue, name, value);
        edited << QStringLiteral("%1=%2").arg(name, value);
    }
    WriteFile(path, text);
    SCOPED_TRACE(("stored file edits: " + edited.join(QStringLiteral(", "))).toStdString());

    // Another device of the variant, its own values its own.
    sim::SimServer other;
    StartOther(other, drawer, own);
    if (HasFatalFailure())
        return;
    const sim::DeviceParameters& otherMemory = other.transmitter().parameters();
    const Memory otherBefore = Snapshot(otherMemory, otherMemory.names());
    const std::pair<float, float> timeConstants{other.device().pressureAdcTimeConstant,
                                                other.device().temperatureAdcTimeConstant};
    QString why;
    if (!ReopenOn(other.port(), why)) {
        // Refused as it opens: by the name of an item of the file, and before any write.
        EXPECT_TRUE(std::any_of(edited.cbegin(), edited.cend(),
                                [&](const QString& edit) { return why.contains(edit.section(QLatin1Char('='), 0, 0)); }))
            << "the project was refused without naming an edited item: " << why.toStdString();
        EXPECT_TRUE(Changed(otherBefore, Snapshot(otherMemory, otherMemory.names())).isEmpty());
        return;
    }
    const Values shown = Shown();
    bool success = false;
    ASSERT_TRUE(DownloadEnded(QStringLiteral("D1"), success));
    const QString notice = Notice();
    const QString reason = Chain()->FailureReason();
    const QStringList changed = Changed(otherBefore, Snapshot(otherMemory, otherMemory.names()));
    if (!success) {
        // Refused before the first write, with the reason, and nothing changed.
        EXPECT_TRUE(reason.contains(QLatin1String("nothing was written")) && changed.isEmpty())
            << "the download failed after it wrote: " << reason.toStdString() << "; changed: "
            << changed.join(QStringLiteral(", ")).toStdString();
        return;
    }

    // What ran decides what was sent; a block only another revision carries
    // is not this device's.
    QList<const applet::DescSequence*> ran;
    QStringList ranGroups;
    for (const QString& name : Ran())
        if (const applet::DescSequence* sequence = description->FindSequence(name);
            sequence && ownershiptest::IsDownloadSequence(*sequence) && !ran.contains(sequence)) {
            ran << sequence;
            if (name.contains(QLatin1String("_Revision"), Qt::CaseInsensitive))
                ranGroups << name.section(QLatin1Char('_'), 1).toLower();
        }
    const auto carried = [&](const QString& item) {
        return std::any_of(ran.cbegin(), ran.cend(), [&](const applet::DescSequence* sequence) {
            return ownershiptest::CarriedBy(*description, *sequence, item);
        });
    };
    const auto otherRevisionsOnly = [&](const QString& item) {
        bool revisionBlock = false;
        for (const applet::DescSequence& sequence : description->sequences) {
            if (!ownershiptest::IsDownloadSequence(sequence) || !ownershiptest::CarriedBy(*description, sequence, item))
                continue;
            if (!sequence.name.contains(QLatin1String("_Revision"), Qt::CaseInsensitive))
                return false;
            revisionBlock = revisionBlock || !ranGroups.contains(sequence.name.section(QLatin1Char('_'), 1).toLower());
        }
        return revisionBlock;
    };
    // An item the download does not carry, whose value in the project is
    // still the description's default (never read, never given), is no
    // value of the project's: the device keeps its own, unnamed.
    const auto defaultOnly = [&](const QString& name) {
        const applet::AppletItem* item = manager->Item(manager->HandleOf(name));
        return item && Same(applet::ItemValue::ToText(item->Type(), item->Initial()), shown.value(name));
    };
    QStringList differ;
    for (const QString& name : projects) {
        if (!carried(name) && (otherRevisionsOnly(name) || defaultOnly(name)))
            continue;
        const QString holds = DeviceText(otherMemory, name);
        if (!Same(holds, shown.value(name)) && !notice.contains(QLatin1Char('"') + name + QLatin1Char('"'), Qt::CaseInsensitive))
            differ << QStringLiteral("%1: shown '%2', the device holds '%3' (%4, uploaded '%5')")
                          .arg(name, shown.value(name), holds, carried(name) ? "sent" : "not sent", uploaded.value(name));
    }
    EXPECT_TRUE(differ.isEmpty()) << "after the download the device holds other than show printed, not named:\n  "
                                  << differ.join(QStringLiteral("\n  ")).toStdString();
    QStringList lost;
    for (const QString& name : own)
        lost << Changed({{name, otherBefore.value(name)}}, {{name, otherMemory.value(name)}});
    if (std::make_pair(other.device().pressureAdcTimeConstant, other.device().temperatureAdcTimeConstant) != timeConstants)
        lost << QStringLiteral("ADC time constants %1 / %2 -> %3 / %4")
                    .arg(timeConstants.first)
                    .arg(timeConstants.second)
                    .arg(other.device().pressureAdcTimeConstant)
                    .arg(other.device().temperatureAdcTimeConstant);
    EXPECT_TRUE(lost.isEmpty()) << "the device's own values changed with a project read from another device: "
                                << lost.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Variants, DrawnValues, ::testing::Combine(::testing::ValuesIn(kVariants), ::testing::ValuesIn(Seeds())),
                         [](const ::testing::TestParamInfo<std::tuple<Variant, uint32_t>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_seed"
                                    + std::to_string(std::get<1>(info.param));
                         });

} // namespace
