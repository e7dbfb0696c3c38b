#include "corvane/frame/clsStartAlwaysView.h"
#include "corvane/frame/ComponentTable.h"
#include "corvane/frame/frmRecordItemHandler.h"
#include "corvane/frame/ComponentSupport.h"
#include "corvane/rules/EnteredCurve.h"
#include "corvane/rules/EnteredRanges.h"
#include "corvane/rules/Module1.h"
#include "mvtrivexhelper/clsChangeUnitValue.h"
#include "platform/applet/AppletResults.h"
#include "platform/applet/AppletItem.h"
#include "platform/applet/AppletTrace.h"
#include "platform/applet/Description.h"
#include "platform/applet/ItemValue.h"
#include "platform/applet/StateInfo.h"
#include "platform/applet/clsAppletItemManager.h"
#include "platform/automation/ComError.h"
#include <QList>

namespace {
// The manufacturer id each bus's device reports as it is read; a dataset
// nobody read from a device holds 0 (the description's default) in each.
constexpr const char* kManufacturerIds[] = {"_mfrManufacturerIdHART", "pbDeviceManIdPROFI", "pbManufacIdFF"};

// Whether the dataset holds no device's manufacturer id: it was never read from a device.
bool ReadFromNoDevice(const applet::clsAppletItemManager& manager)
{
    for (const char* name : kManufacturerIds) {
        const applet::AppletItem* item = manager.Item(manager.HandleOf(QLatin1String(name)));
        bool isNumber = false;
        if (item && (item->Value().toDouble(&isNumber) != 0 || !isNumber))
            return false;
    }
    return true;
}

} // namespace

clsStartAlwaysView::clsStartAlwaysView() = default;

clsStartAlwaysView::~clsStartAlwaysView() = default;

clsCompCol& clsStartAlwaysView::Components()
{
    if (!m_components)
        m_components = std::make_unique<clsCompCol>();
    return *m_components;
}

frmRecordItemHandler* clsStartAlwaysView::HostForm() const
{
    return m_form.get();
}

void clsStartAlwaysView::SetAppletItemManagRef(int32_t lViewHandle,
                                               const std::shared_ptr<applet::clsAppletItemManager>& manager,
                                               int32_t& result)
{
    m_manager = manager;
    m_viewHandle = lViewHandle;
    // What the components set as they start is the rules' doing, no one's value.
    const applet::clsAppletItemManager::RuleRun rules(*m_manager);
    // A range that no device takes is found as the project stands, before a
    // rule bound below could move one of its ends: the project opens and
    // says so, and no download sends it; an upload replaces it.
    m_entryFault = EnteredRanges::FindSpanless(*m_manager);
    m_manager->SetReadFromNoDevice(ReadFromNoDevice(*m_manager));
    m_openedWith.clear();
    for (int32_t handle = 1; handle <= m_manager->ItemCount(); ++handle) {
        const applet::AppletItem* item = m_manager->Item(handle);
        m_openedWith.append({item->Value(), item->Source().kind == applet::ValueSource::Stored});
    }
    const EnteredRanges::Snapshot entered = EnteredRanges::Take(*m_manager);
    m_enteredRanges = entered;
    {
        // The rules bound now run on values nobody edited.
        const applet::clsAppletItemManager::StoredBoundsHoldNothing asEntered(m_manager);
        m_form = std::make_unique<frmRecordItemHandler>();
        m_form->setViewRef(shared_from_this());
        m_form->Load();
        CreateComponents();
        Components().Register(shared_from_this());
    }
    m_started = true;
    // The values the project held when the applet started entered before
    // any rule was bound.
    ValuesEntered(QStringLiteral("the project was opened"), nullptr, &m_entryFault);
    const auto description = m_manager->GetDescription();
    for (int32_t handle = 1; handle <= m_manager->ItemCount() && handle <= m_openedWith.size(); ++handle) {
        EnteredValue& opened = m_openedWith[handle - 1];
        const applet::AppletItem* item = m_manager->Item(handle);
        opened.ruled = opened.stored && item->Value() != opened.value
                       && !(description && description->IsDevicesOwn(item->Name()));
    }
    if (Refused(EnteredRanges::TurnedRound(*m_manager, entered), result))
        return;
    TellEntryFaults();
    NoteEntryFaults(true);
    if (m_reload.Count() == 0) {
        const auto watch = m_reload.Add(QStringLiteral("currentSequence"), false, 0);
        connect(watch.get(), &clsAppItem::ValueChanged3, this,
                [this](const QString&, int32_t itemState) { OnReload(itemState); });
    }
    m_reload.Register(m_manager);
    result = 0;
}

bool clsStartAlwaysView::Refused(const QString& refusal, int32_t& result)
{
    m_refusal = refusal;
    if (refusal.isEmpty())
        return false;
    applet::AppletTrace::Error(QStringLiteral("clsStartAlwaysView: the project is refused: %1").arg(refusal));
    result = applet::kResultValueRefused;
    return true;
}

void clsStartAlwaysView::OnReload(int32_t itemState)
{
    using namespace applet::StateInfo;
    // A dataset file's view tells its load itself, with the values before it
    // ("currentSequence" holds its marker meanwhile).
    if ((itemState & kRefresh) == 0 || (itemState & kRegistration) != 0 || m_reload.Count() == 0
        || !m_reload.Item(QStringLiteral("currentSequence"))->StringValue().isEmpty())
        return;
    m_openedWith.clear();
    ValuesEntered(QStringLiteral("the stored values were loaded again"));
    NoteEntryFaults(true);
}

namespace {

// The device values that decide which rules the dataset's values went through.
struct IdentityItem {
    const char* item;
};
constexpr IdentityItem kIdentity[] = {
    {"pbSoftwareRevisionHART"},
    {"pbSoftwareRevisionPROFI"},
    {"pbMultivariableFunction"},
};
// "&&private&&CurrentSource" once the dataset holds what was read from the device.
const QString kSourceDevice = QStringLiteral("2");

QString TextOf(applet::clsAppletItemManager& manager, const QString& name, bool shadow)
{
    const int32_t handle = manager.HandleOf(name);
    const applet::AppletItem* item = handle > 0 ? manager.Item(handle) : nullptr;
    if (!item || (shadow && !item->IsShadowValid()))
        return QString();
    QString text;
    int32_t failed = 0;
    manager.GetValueAsText(handle, text, shadow, failed);
    return failed == 0 ? text.trimmed() : QString();
}

// The value of every item, by handle from 1.
QList<QVariant> AllValues(const applet::clsAppletItemManager& manager)
{
    QList<QVariant> values;
    for (int32_t handle = 1; handle <= manager.ItemCount(); ++handle)
        values << manager.Item(handle)->Value();
    return values;
}

} // namespace

QString clsStartAlwaysView::EnterAgain(const QString& how)
{
    if (m_started && m_manager)
        for (int32_t handle = 1; handle <= m_manager->ItemCount() && handle <= m_openedWith.size(); ++handle) {
            const EnteredValue& opened = m_openedWith.at(handle - 1);
            const applet::AppletItem* item = m_manager->Item(handle);
            // Only what the rules set as the project opened and still hold:
            // a value taken from the device since is the device's.
            if (opened.ruled && item->Source().kind == applet::ValueSource::Rule && item->Value() != opened.value)
                m_manager->Load(handle, opened.value, applet::ValueSource::Stored);
        }
    return ValuesEntered(how);
}

QString clsStartAlwaysView::ValuesEntered(const QString& how, const twins::PairTexts* before,
                                          const std::optional<EnteredRanges::Spanless>* spanless)
{
    // A dataset file's values replaced those the project opened with.
    if (before)
        m_openedWith.clear();
    // Whether a range entered without a span is judged on the values as
    // they entered, before a rule gave it one.
    const std::optional<EnteredRanges::Spanless> entered =
        spanless ? *spanless : m_manager ? EnteredRanges::FindSpanless(*m_manager) : std::nullopt;
    const EnteredRanges::Snapshot ends = m_manager ? EnteredRanges::Take(*m_manager) : EnteredRanges::Snapshot{};
    QString failure = Derive(how, before, true);
    RememberIdentity();
    if (!m_started || !m_manager)
        return failure;
    m_entryFault = entered;
    // The project's own ranges as they entered, unless the view was started
    // with them (then they were taken before any rule was bound).
    if (!spanless)
        m_enteredRanges = ends;
    m_ruledRanges = EnteredRanges::Take(*m_manager);
    for (const QString& fault : {entered ? EnteredRanges::Text(*entered) : QString(), EnteredCurve::Refusal(*m_manager)})
        if (!fault.isEmpty())
            failure = failure.isEmpty() ? fault : failure + QStringLiteral("; ") + fault;
    if (!spanless)
        TellEntryFaults();
    return failure;
}

std::optional<EnteredRanges::Spanless> clsStartAlwaysView::EntryFault() const
{
    return m_entryFault;
}

QList<EnteredRanges::GivenBack> clsStartAlwaysView::GiveBackRuledRanges()
{
    if (!m_started || !m_manager || m_enteredRanges.low.isEmpty())
        return {};
    if (!m_converter) {
        m_converter = std::make_shared<clsChangeUnitValue>();
        m_converter->Register(m_manager);
    }
    const QList<EnteredRanges::GivenBack> given =
        EnteredRanges::GiveBack(*m_manager, m_enteredRanges, m_ruledRanges, *m_converter);
    if (!given.isEmpty())
        m_ruledRanges = EnteredRanges::Take(*m_manager);
    for (const EnteredRanges::GivenBack& range : given)
        applet::AppletTrace::Info(QStringLiteral("clsStartAlwaysView: %1").arg(range.line));
    return given;
}

void clsStartAlwaysView::TellEntryFaults()
{
    if (!m_manager)
        return;
    for (const QString& fault :
         {m_entryFault ? EnteredRanges::Text(*m_entryFault) : QString(), EnteredCurve::Refusal(*m_manager)})
        if (!fault.isEmpty())
            applet::AppletTrace::Info(QStringLiteral("clsStartAlwaysView: %1").arg(fault));
    // Values that entered otherwise (a dataset file, the device's) are no
    // longer those the project opened with.
    NoteEntryFaults(false);
}

void clsStartAlwaysView::NoteEntryFaults(bool opened)
{
    if (!m_manager)
        return;
    QList<applet::OpenNote> notes;
    if (opened && m_entryFault) {
        applet::OpenNote note{applet::OpenNote::Kind::RangeWithoutSpan, m_entryFault->low};
        note.held = m_entryFault->lowText;
        note.otherItem = m_entryFault->high;
        note.otherHeld = m_entryFault->highText;
        note.unit = m_entryFault->unit;
        notes.append(note);
    }
    if (const auto falling = opened ? EnteredCurve::FindFallingPoint(*m_manager) : std::nullopt) {
        applet::OpenNote note{applet::OpenNote::Kind::CurveFallsBack, falling->item};
        note.held = QString::number(static_cast<double>(falling->x));
        note.otherItem = falling->previousItem;
        note.otherHeld = QString::number(static_cast<double>(falling->previous));
        note.point = falling->point;
        note.points = falling->points;
        notes.append(note);
    }
    // Replaced, not added to: a project loaded again is told each fault once.
    m_manager->ReplaceOpenNotes({applet::OpenNote::Kind::RangeWithoutSpan, applet::OpenNote::Kind::CurveFallsBack},
                                std::move(notes));
}

QString clsStartAlwaysView::AlignTwins(const QString& how, twins::Refused* refused)
{
    return Derive(how, nullptr, false, refused);
}

QString clsStartAlwaysView::Derive(const QString& how, const twins::PairTexts* before, bool tell, twins::Refused* refused)
{
    if (!m_started || !m_manager)
        return QString();
    const QString source = QStringLiteral("clsStartAlwaysView (%1)").arg(how);
    const applet::clsAppletItemManager::RuleRun rules(*m_manager);
    const QList<QVariant> was = AllValues(*m_manager);
    const QString failure = twins::AlignAtEntry(*m_manager, source, before, refused);
    // Values that enter are no one's edit: limits that are no device's
    // answer (a dataset never read from a device) move no range end; the
    // device's own values judge the range before a download writes it.
    const applet::clsAppletItemManager::StoredBoundsHoldNothing asEntered(m_manager);
    if (tell)
        TellReceivers(
            corvane::ValuesEnteredReceivers(), QStringLiteral("values that entered"),
            [](frmRecordItemHandler& form) { form.HandleValuesEntered(); },
            [](IStartAlwaysComp& component) { component.HandleValuesEntered(); });
    QStringList changed;
    bool persistentChanged = false;
    for (int32_t handle = 1; handle <= m_manager->ItemCount() && handle <= was.size(); ++handle) {
        const applet::AppletItem* item = m_manager->Item(handle);
        const QVariant& old = was.at(handle - 1);
        if (item->Value() == old)
            continue;
        persistentChanged = persistentChanged || item->IsPersistent();
        changed << QStringLiteral("%1 %2 -> %3")
                       .arg(item->Name(), applet::ItemValue::ToText(item->Type(), old, item->Style()),
                            applet::ItemValue::ToText(item->Type(), item->Value(), item->Style()));
    }
    if (!changed.isEmpty())
        applet::AppletTrace::Info(
            QStringLiteral("%1: the rules set what they derive: %2").arg(source, changed.join(QStringLiteral(", "))));
    if (persistentChanged) {
        // The project holds what its rules make of the values: stored by the
        // command that loaded it, as any change is. The host marked the
        // changes while the values entered, before the dataset's owner began
        // to listen at the end of the load: the mark is set anew once the
        // load has ended, so that the owner hears it.
        QMetaObject::invokeMethod(
            this,
            [this, source] {
                if (!m_manager)
                    return;
                const int32_t dirty = m_manager->HandleOf(QStringLiteral("&&private&&Dirty"));
                int32_t failed = 0;
                m_manager->PutValueAsText(dirty, QStringLiteral("0"), failed);
                if (failed == 0)
                    m_manager->PutValueAsText(dirty, QStringLiteral("1"), failed);
                if (failed != 0)
                    applet::AppletTrace::Error(
                        QStringLiteral("%1: the dataset could not be marked changed (%2)").arg(source).arg(failed));
            },
            Qt::QueuedConnection);
    }
    return failure;
}

void clsStartAlwaysView::CreateComponents()
{
    for (const corvane::ComponentEntry& entry : corvane::ComponentTable()) {
        const std::shared_ptr<IStartAlwaysComp> added = Components().Add(entry.create(), entry.key);
        if (entry.key == corvane::kUploadDownloadMgrKey) {
            m_UploadDownloadMgr = added;
            if (auto* source = dynamic_cast<QObject*>(added.get()))
                connect(source, SIGNAL(UploadCompleted()), this, SLOT(m_UploadDownloadMgr_UploadCompleted()));
        }
    }
}

template <class FormCall, class ComponentCall>
void clsStartAlwaysView::TellReceivers(const std::vector<QString>& receivers, const QString& what, FormCall formCall,
                                       ComponentCall componentCall)
{
    for (const QString& receiver : receivers) {
        if (receiver == corvane::kHostFormReceiver) {
            if (m_form)
                formCall(*m_form);
        } else if (Components().Contains(receiver)) {
            componentCall(*Components().Item(receiver));
        } else {
            // A component this frame does not carry is not told; the others still are.
            applet::AppletTrace::Info(QStringLiteral("clsStartAlwaysView: no component %1 to tell of %2").arg(receiver, what));
        }
    }
}

void clsStartAlwaysView::RememberIdentity()
{
    m_enteredIdentity.clear();
    for (const IdentityItem& identity : kIdentity)
        m_enteredIdentity.insert(QLatin1String(identity.item), TextOf(*m_manager, QLatin1String(identity.item), false));
}

QList<comm::TransferOutcome::Value> clsStartAlwaysView::DeviceIdentityChanged() const
{
    if (!m_manager || TextOf(*m_manager, QStringLiteral("&&private&&CurrentSource"), false) != kSourceDevice)
        return {};
    QList<comm::TransferOutcome::Value> differ;
    for (const IdentityItem& identity : kIdentity) {
        const QString entered = m_enteredIdentity.value(QLatin1String(identity.item));
        const QString device = TextOf(*m_manager, QLatin1String(identity.item), true);
        if (!entered.isEmpty() && !device.isEmpty() && entered != device)
            differ.append({QLatin1String(identity.item), device, entered, QString()});
    }
    return differ;
}

void clsStartAlwaysView::m_UploadDownloadMgr_UploadCompleted()
{
    if (!m_started)
        return;
    if (m_manager)
        m_manager->SetReadFromNoDevice(false);
    RememberIdentity();
    m_openedWith.clear();
    // The device's values replaced what the project held.
    m_entryFault = m_manager ? EnteredRanges::FindSpanless(*m_manager) : std::nullopt;
    m_enteredRanges = m_manager ? EnteredRanges::Take(*m_manager) : EnteredRanges::Snapshot{};
    m_ruledRanges = m_enteredRanges;
    TellEntryFaults();
    TellReceivers(
        corvane::UploadCompletedReceivers(), QStringLiteral("the upload's end"),
        [](frmRecordItemHandler& form) { form.HandleUploadCompleted(); },
        [](IStartAlwaysComp& component) { component.HandleUploadCompleted(); });
}

void clsStartAlwaysView::Show(int32_t& result)
{
    result = 0;
}

void clsStartAlwaysView::Hide(int32_t& result)
{
    result = 0;
}

void clsStartAlwaysView::NotifyChanged(int32_t, bool, int32_t, int32_t, int32_t& result)
{
    result = 0;
}

// Every step runs even when an earlier one failed, so one component that
// cannot let go of its items leaves neither the others, the host form nor
// the view registered; each failure is traced and the call reports failure.
void clsStartAlwaysView::Destroy(int32_t& result)
{
    m_reload.UnRegister();
    int failures = Components().UnRegister();
    if (m_form) {
        try {
            m_form->Unload();
        } catch (const std::exception& error) {
            ++failures;
            applet::AppletTrace::Error(QStringLiteral("clsStartAlwaysView.Destroy: unloading the host form failed: %1")
                                           .arg(QString::fromLocal8Bit(error.what())));
        }
        m_form.reset();
    }
    if (m_manager) {
        const std::shared_ptr<applet::clsAppletItemManager> manager = std::move(m_manager);
        int32_t unregistered = 0;
        manager->UnregisterView(this, unregistered);
        if (unregistered != 0) {
            ++failures;
            applet::AppletTrace::Error(
                QStringLiteral("clsStartAlwaysView.Destroy: the view was not unregistered (%1)").arg(unregistered));
        }
    }
    m_started = false;
    result = failures == 0 ? 0 : automation::E_FAIL_;
}
