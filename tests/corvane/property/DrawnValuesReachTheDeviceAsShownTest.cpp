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
#include "tests/corvane/property/DrawnValues.h"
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

using drawntest::Draw;
using drawntest::Drawer;
using drawntest::DocumentValues;
using drawntest::Memory;
using drawntest::Same;
using drawntest::Values;

class DrawnValues : public drawntest::PropertyRoad, public ::testing::WithParamInterface<std::tuple<Variant, uint32_t>> {
protected:
    const Variant& TheVariant() const { return std::get<0>(GetParam()); }
    uint32_t TheSeed() const { return std::get<1>(GetParam()); }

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
