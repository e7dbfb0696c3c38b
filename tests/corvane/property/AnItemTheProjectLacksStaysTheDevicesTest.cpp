// Every item of the description, removed alone from a project read from a
// device whose values are not its factory's: the download leaves the device
// holding what it held (read back from its memory, on its own answers), and
// the item is named (a value it keeps, or, where this download does not
// carry it, as missing from the stored project); or the download is refused
// by the item's name before its first write and nothing changes.
//
// And every setting of the device's own that a download meets (its records
// carry or read it), stored otherwise than the device holds: the device
// keeps it, no value of the project's changes because of it, and the
// download names it.
//
// The items are split into slices, a test each, so that the long walk runs
// in shards side by side.
#include "tests/corvane/property/DrawnValues.h"
#include "tests/corvane/property/OwnershipSupport.h"
#include <optional>
#include <tuple>

namespace {

using transfertest::Variant;

const Variant kVariants[] = {
    {"rev22_137_flow_on", 137, 22, true, false, {}},
    {"rev21_138_flow_off", 138, 21, false, false, {}},
    {"rev19_139_flow_on", 139, 19, true, false, {}},
};
constexpr int kSlices = 8;

// A device holding values other than its factory's (drawn with the seed),
// a project read from it and stored (path, stored), then written back whole:
// what the rules made of the drawn values as they entered is what the device
// holds from then on. What the project showed before, and the sequences the
// download ran, are kept.
class ADrawnDevice : public drawntest::PropertyRoad {
protected:
    void ReadAndWriteBack(const Variant& variant, uint32_t seed)
    {
        Start(variant);
        if (HasFatalFailure())
            return;
        // The walk downloads once an item: the device's data save, which the
        // transfer tests meet busy, does not keep it waiting here.
        transfertest::HoldTheProcessWithAShortSave(device);
        device.transmitter().setDataSaveDuration(0);
        const auto description = manager->GetDescription();
        sim::DeviceParameters& memory = device.transmitter().parameters();
        QStringList projects;
        for (const QString& name : memory.names())
            if (const applet::DescObject* object = description->FindObject(name);
                object && object->scope == applet::ObjectScope::Device && ownershiptest::IsProjectsOwn(*description, name))
                projects << name;
        drawer.emplace(seed);
        DrawIntoMemory(device.device(), memory, *drawer, projects, 1.0);
        ASSERT_TRUE(Upload(QStringLiteral("U"))) << Chain()->FailureReason().toStdString();
        ASSERT_TRUE(Unlocked());
        ASSERT_TRUE(frame->SaveInstance(dtmtest::kTag)) << frame->LastError().toStdString();
        path = frame->Project().InstanceFile(dtmtest::kTag);
        stored = QString::fromUtf8(StoredInstance());
        CloseProject();
        QString why;
        ASSERT_TRUE(ReopenOn(device.port(), why)) << why.toStdString();
        shownBefore = Shown();
        bool success = false;
        ASSERT_TRUE(DownloadEnded(QStringLiteral("D0"), success));
        ASSERT_TRUE(success) << Chain()->FailureReason().toStdString();
        ran = Ran();
        CloseProject();
    }

    std::optional<drawntest::Drawer> drawer;
    QString path;
    QString stored;
    drawntest::Values shownBefore;
    QStringList ran;
};

class AnItemTheProjectLacks : public ADrawnDevice,
                              public ::testing::WithParamInterface<std::tuple<Variant, int>> {
protected:
    const Variant& TheVariant() const { return std::get<0>(GetParam()); }
    int TheSlice() const { return std::get<1>(GetParam()); }
};

// The stored file without the variable of that item; the file itself when it holds none.
QString Without(QString text, const QString& name)
{
    const QString start = QStringLiteral("&lt;fdt:DtmVariable name=\"%1\"&gt;").arg(name);
    const QString end = QStringLiteral("&lt;/fdt:DtmVariable&gt;");
    const qsizetype at = text.indexOf(start);
    if (at >= 0)
        text.remove(at, text.indexOf(end, at) + end.size() - at);
    return text;
}

TEST_P(AnItemTheProjectLacks, StaysTheDevicesAndIsNamedOrTheDownloadIsRefusedByItsName)
{
    ReadAndWriteBack(TheVariant(), TheVariant().deviceType * 100 + TheVariant().revision);
    if (HasFatalFailure())
        return;
    const auto description = manager->GetDescription();
    sim::DeviceParameters& memory = device.transmitter().parameters();

    // Every item of the description the stored project holds, in this slice.
    QStringList items;
    for (const applet::DescObject& object : description->objects)
        if (object.persistent && !object.name.startsWith(QLatin1String("&&"))
            && stored.contains(QStringLiteral("&lt;fdt:DtmVariable name=\"%1\"&gt;").arg(object.name)))
            items << object.name;
    ASSERT_GT(items.size(), 300);
    int index = 0;
    for (const QString& item : items) {
        if (index++ % kSlices != TheSlice())
            continue;
        SCOPED_TRACE(item.toStdString());
        WriteFile(path, Without(stored, item));
        const drawntest::Memory before = Snapshot(memory, memory.names());
        QString why;
        ASSERT_TRUE(ReopenOn(device.port(), why)) << why.toStdString();
        const int32_t handle = manager->HandleOf(item);
        const applet::AppletItem* held = manager->Item(handle);
        ASSERT_TRUE(held);
        // Named by show as missing: it holds a value nobody gave, or its twin's.
        const applet::ValueSource source = held->Source().kind;
        EXPECT_TRUE(source == applet::ValueSource::Default || source == applet::ValueSource::Twin)
            << "source " << applet::SourceName(source).toStdString();
        bool success = false;
        ASSERT_TRUE(DownloadEnded(QStringLiteral("D"), success));
        const QString notice = Notice();
        const QString reason = Chain()->FailureReason();
        const QStringList changed = Changed(before, Snapshot(memory, memory.names()));
        if (!success) {
            EXPECT_TRUE(reason.contains(QLatin1String("nothing was written")) && reason.contains(item))
                << "refused without the item's name, or after a write: " << reason.toStdString();
            EXPECT_TRUE(changed.isEmpty()) << "a refused download changed the device: "
                                           << changed.join(QStringLiteral(", ")).toStdString();
        } else {
            EXPECT_TRUE(changed.isEmpty()) << "the device does not hold what it held: "
                                           << changed.join(QStringLiteral(", ")).toStdString() << "\nnotice:\n"
                                           << notice.toStdString();
            const bool carried = std::any_of(description->sequences.cbegin(), description->sequences.cend(),
                                             [&](const applet::DescSequence& sequence) {
                                                 return Ran().contains(sequence.name)
                                                        && ownershiptest::CarriedBy(*description, sequence, item);
                                             });
            if (carried && source == applet::ValueSource::Default) {
                EXPECT_TRUE(notice.contains(QLatin1Char('"') + item + QLatin1Char('"'), Qt::CaseInsensitive))
                    << "the device keeps its value unnamed:\n" << notice.toStdString();
            }
        }
        CloseProject();
    }
}

class ADevicesOwnValueStoredOtherwise : public ADrawnDevice,
                                       public ::testing::WithParamInterface<Variant> {};

// The device's own settings a download of this chain meets (its
// construction, simulation, calibration, converter constants, limits; not
// what it reports of its state): a write record carries them, or a read
// record reads them before the writes.
QStringList DevicesOwnMet(const applet::Description& description, const QStringList& ran)
{
    QStringList items;
    for (const applet::DescSequence& sequence : description.sequences) {
        if (!ran.contains(sequence.name) || !ownershiptest::IsDownloadSequence(sequence))
            continue;
        for (const QString& recordName : sequence.records) {
            const applet::DescRecord* record = description.FindRecord(recordName);
            const bool read = record && record->kind == applet::RecordKind::Read;
            for (const applet::FieldLayout& field : !record ? QList<applet::FieldLayout>()
                                                   : read   ? record->response
                                                            : record->request)
                if (const applet::DescObject* object = description.FindObject(field.item);
                    object && object->persistent && description.IsDevicesSetting(object->name)
                    && !items.contains(object->name))
                    items << object->name;
        }
    }
    return items;
}

TEST_P(ADevicesOwnValueStoredOtherwise, StaysTheDevicesChangesNoValueOfTheProjectsAndIsNamed)
{
    ReadAndWriteBack(GetParam(), GetParam().deviceType * 100 + GetParam().revision + 7);
    if (HasFatalFailure())
        return;
    const auto description = manager->GetDescription();
    sim::DeviceParameters& memory = device.transmitter().parameters();
    const QStringList met = DevicesOwnMet(*description, ran);

    // Each of them stored as another device of the family would hold it (a
    // unit converts what is given in it, and is left).
    QString edited = stored;
    QStringList changed;
    for (const QString& name : met) {
        const applet::DescObject* object = description->FindObject(name);
        const QString now = StoredValue(stored, name);
        if (!object || now.isEmpty())
            continue;
        const QString other = drawer->Value(*description, *object, now, drawntest::Draw{});
        if (other.isEmpty() || drawntest::Same(other, now))
            continue;
        edited = Edited(edited, kProjectValue, name, other);
        changed << name;
    }
    ASSERT_GE(changed.size(), 6) << changed.join(QLatin1Char(' ')).toStdString();
    WriteFile(path, edited);
    const drawntest::Memory before = Snapshot(memory, memory.names());
    QString why;
    ASSERT_TRUE(ReopenOn(device.port(), why)) << why.toStdString();
    bool success = false;
    ASSERT_TRUE(DownloadEnded(QStringLiteral("D"), success));
    ASSERT_TRUE(success) << Chain()->FailureReason().toStdString();
    EXPECT_EQ(Changed(before, Snapshot(memory, memory.names())), QStringList()) << "the device does not hold what it held";
    // Named as the device's own, by the outcome's data; the identification
    // and converter constants the connect took from the device are named as
    // it took them.
    QStringList named;
    for (const comm::TransferOutcome::Difference& difference : Chain()->Outcome().differences)
        if (difference.kind == comm::TransferOutcome::Difference::Kind::DevicesOwn)
            named << difference.items;
    QStringList connectNamed;
    for (const comm::TransferOutcome::Value& value : manager->DeviceOwnTaken())
        connectNamed << value.item;
    for (const QString& name : changed) {
        EXPECT_TRUE(named.contains(name, Qt::CaseInsensitive) || connectNamed.contains(name))
            << name.toStdString() << " is not named\n" << Notice().toStdString() << "\n"
            << connectNamed.join(QLatin1Char(' ')).toStdString();
    }
    // No value of the project's is other than before because of them.
    const drawntest::Values shownAfter = Shown();
    for (auto it = shownBefore.cbegin(); it != shownBefore.cend(); ++it)
        if (description->OwnerOf(it.key()) == applet::ItemOwner::Project) {
            EXPECT_TRUE(drawntest::Same(shownAfter.value(it.key()), it.value()))
                << it.key().toStdString() << " is " << shownAfter.value(it.key()).toStdString() << ", was "
                << it.value().toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(Variants, ADevicesOwnValueStoredOtherwise, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Variants, AnItemTheProjectLacks,
                         ::testing::Combine(::testing::ValuesIn(kVariants), ::testing::Range(0, kSlices)),
                         [](const ::testing::TestParamInfo<std::tuple<Variant, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_slice"
                                    + std::to_string(std::get<1>(info.param));
                         });

} // namespace
