// Every item of the description, removed alone from a project read from a
// device whose values are not its factory's: the download leaves the device
// holding what it held (read back from its memory, on its own answers), and
// the item is named (a value it keeps, or, where this download does not
// carry it, as missing from the stored project); or the download is refused
// by the item's name before its first write and nothing changes.
//
// The items are split into slices, a test each, so that the long walk runs
// in shards side by side.
#include "tests/corvane/property/DrawnValues.h"
#include "tests/corvane/property/OwnershipSupport.h"
#include <tuple>

namespace {

using transfertest::Variant;

const Variant kVariants[] = {
    {"rev22_137_flow_on", 137, 22, true, false, {}},
    {"rev21_138_flow_off", 138, 21, false, false, {}},
    {"rev19_139_flow_on", 139, 19, true, false, {}},
};
constexpr int kSlices = 8;

class AnItemTheProjectLacks : public drawntest::PropertyRoad,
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
    Start(TheVariant());
    if (HasFatalFailure())
        return;
    transfertest::HoldTheProcessWithAShortSave(device);
    const auto description = manager->GetDescription();
    sim::DeviceParameters& memory = device.transmitter().parameters();
    // The device holds other values than its factory's, and the project reads them.
    QStringList projects;
    for (const QString& name : memory.names())
        if (const applet::DescObject* object = description->FindObject(name);
            object && object->scope == applet::ObjectScope::Device && ownershiptest::IsProjectsOwn(*description, name))
            projects << name;
    drawntest::Drawer drawer(TheVariant().deviceType * 100 + TheVariant().revision);
    DrawIntoMemory(device.device(), memory, drawer, projects, 1.0);
    ASSERT_TRUE(Upload(QStringLiteral("U"))) << Chain()->FailureReason().toStdString();
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(frame->SaveInstance(dtmtest::kTag)) << frame->LastError().toStdString();
    const QString path = frame->Project().InstanceFile(dtmtest::kTag);
    const QString stored = QString::fromUtf8(StoredInstance());
    CloseProject();
    // Written back whole first: what the rules made of the drawn values as
    // they entered is what the device holds from now on.
    {
        QString why;
        ASSERT_TRUE(ReopenOn(device.port(), why)) << why.toStdString();
        bool success = false;
        ASSERT_TRUE(DownloadEnded(QStringLiteral("D0"), success));
        ASSERT_TRUE(success) << Chain()->FailureReason().toStdString();
        CloseProject();
    }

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
        const QString notice = Text(QStringLiteral("XXXTransferNoticeXXX"));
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

INSTANTIATE_TEST_SUITE_P(Variants, AnItemTheProjectLacks,
                         ::testing::Combine(::testing::ValuesIn(kVariants), ::testing::Range(0, kSlices)),
                         [](const ::testing::TestParamInfo<std::tuple<Variant, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_slice"
                                    + std::to_string(std::get<1>(info.param));
                         });

} // namespace
