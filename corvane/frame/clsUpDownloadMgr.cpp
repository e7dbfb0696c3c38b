#include "corvane/frame/clsUpDownloadMgr.h"
#include <QPointer>
#include <QSet>
#include "corvane/frame/clsDatasetValid.h"
#include "corvane/frame/clsRecordMgr.h"
#include "corvane/frame/clsStartAlwaysView.h"
#include "corvane/frame/ComponentSupport.h"
#include "corvane/frame/ConnectionState.h"
#include "corvane/frame/DownloadPlan.h"
#include "corvane/rules/EnteredCurve.h"
#include "corvane/rules/Module1.h"
#include "mvtrivexhelper/IDeviceInfo.h"
#include "mvtrivexhelper/clsChangeUnitValue.h"
#include "pioextensions/IViewEx.h"
#include "pioextensions/enmRegMask.h"
#include "platform/applet/AppletHost.h"
#include "platform/applet/AppletResults.h"
#include "platform/applet/AppletStates.h"
#include "platform/applet/AppletTrace.h"
#include "platform/applet/Description.h"
#include "platform/applet/ItemValue.h"
#include "platform/applet/ValueAdmission.h"
#include "platform/applet/clsAppletItemManager.h"
#include "platform/automation/ComError.h"
#include "platform/comm/TransferOutcome.h"
#include "platform/comm/TransferOutcomeLines.h"
#include <algorithm>
#include <exception>
#include <utility>

namespace {

// A range given back before it is sent, as the outcome tells it: its ends
// by item, the ends it takes again, and the command line's words.
comm::TransferOutcome::Difference RangeGivenBack(const EnteredRanges::GivenBack& range)
{
    comm::TransferOutcome::Difference given;
    given.kind = comm::TransferOutcome::Difference::Kind::RangeGivenBack;
    given.items = {range.low, range.high};
    given.sent = range.lowText;
    given.taken = range.highText;
    given.unit = range.unit;
    for (const EnteredRanges::GivenBack::Judged& judged : range.judgedBy)
        given.judgedBy.append({judged.item, judged.now, judged.before, QString()});
    return given;
}

const QString kSource = QStringLiteral("clsUpDownloadMgr");

// The items: applet item and key.
struct ItemRow {
    const char* name;
    const char* key;
};
const ItemRow kItems[] = {
    {"XXXTransferCompletedXXX", "TransferCompleted"},
    {"XXXTransferFailureXXX", "TransferFailure"},
    {"currentRecordState", "currentRecordState"},
    {"userCurveDirty", "userCurveDirty"},
    {"_mfrDeviceTypeHART", "DeviceTypeHART"},
    {"ptrbLinType", "ptrbLinType"},
    {"&&private&&CurrentSource", "CurrentSource"},
    {"&&private&&Connect", "ConnectionStatus"},
};
// "&&private&&CurrentSource" once the dataset holds what was read from the device.
const QString kSourceDevice = QStringLiteral("2");

// The sequences, in this order, and the method each calls by name.
struct SequenceRow {
    const char* name;
    const char* callback;
};
const char* const kUploadCallback = "seqUpload_StatusChanged";
const char* const kInitialDownloadCallback = "seqInitialDownload_StatusChanged";
const char* const kDownloadCallback = "seqDownload_StatusChanged";
const SequenceRow kSequences[] = {
    {"upload", kUploadCallback},
    {"upload_Revision20", kUploadCallback},
    {"upload_Revision21", kUploadCallback},
    {"uploadTtrb", kUploadCallback},
    {"uploadMv", kUploadCallback},
    {"uploadPid", kUploadCallback},
    {"UploadUserCurve", kUploadCallback},
    {"uploadMv_Revision20", kUploadCallback},
    {"uploadMv_Revision21", kUploadCallback},
    {"ReadBeforeDownload", kUploadCallback},
    {"download", kInitialDownloadCallback},
    {"downloadAi", kDownloadCallback},
    {"downloadTtrb", kDownloadCallback},
    {"downloadMv", kDownloadCallback},
    {"downloadPid", kDownloadCallback},
    {"SetUserCurve", kDownloadCallback},
    {"downloadMV_Revision20", kDownloadCallback},
    {"downloadMV_Revision21", kDownloadCallback},
    {"downloadAi_Revision21", kDownloadCallback},
    {"WriteBeforeDownload", kDownloadCallback},
    {"PostDownload", kDownloadCallback},
    {"downloadWriteLock", kDownloadCallback},
    {"SetEnableBurnDelay", "seqSetEnableBurnDelay_StatusChanged"},
    {"SetDisableBurnDelay", "seqDisableBurnDelay_StatusChanged"},
};

const QString kUpload = QStringLiteral("upload");
const QString kDownloadAi = QStringLiteral("downloadAi");
const QString kSetUserCurve = QStringLiteral("SetUserCurve");
const QString kDownloadWriteLock = QStringLiteral("downloadWriteLock");
const QString kSetEnableBurnDelay = QStringLiteral("SetEnableBurnDelay");
const QString kRecordMgrKey = QStringLiteral("clsRecordMgr");
const QString kDatasetValidKey = QStringLiteral("clsDatasetValidation");

constexpr int kDeviceType139 = 139;
constexpr int kRecordWriteActive = applet::RecordState::WriteActive; // the burn-delay trigger
constexpr int16_t kIndexLimit = 32767;

// The device's write lock, which a download opens first and writes last.
const QString kWriteLockItem = QStringLiteral("pbWriteLock");
// The project's items a download sends as the device's tag and descriptor.
struct TagRow {
    const char* item;
    comm::TransferOutcome::TagChange::Field field;
};
const TagRow kTagItems[] = {
    {"_tagHart", comm::TransferOutcome::TagChange::Field::Tag},
    {"pbDescriptor", comm::TransferOutcome::TagChange::Field::Descriptor},
};

// The project's values the dataset check compares with the device's.
const char* const kDatasetCheckItems[] = {
    "ptrbModulType", "pbMultivariableFunction", "ptrbScaleIn0", "ptrbScaleIn100", "ptrbScaleInUnit",
    "ptrbStaticPressureScaleIn0", "ptrbStaticPressureScaleIn100", "ptrbStaticPressureScaleInUnit",
};

// Upload phases of the sequence now running.
constexpr int32_t kPhaseNone = 0;
constexpr int32_t kPhaseRead = 1;
constexpr int32_t kPhaseWritten = 2;

using End = comm::TransferOutcome::End;
using Lock = comm::TransferOutcome::Lock;
using Cause = comm::TransferOutcome::Cause;

bool IsRequest(int status)
{
    return status == applet::SequenceState::WriteRequest || status == applet::SequenceState::ReadRequest;
}

// Calls visit once for each item that the records of the sequences carry:
// the requests of the write records, or the responses of the read records.
template <class Visit>
void ForEachCarriedItem(const applet::clsAppletItemManager& manager, const QStringList& sequences, bool read,
                        Visit visit)
{
    const auto description = manager.GetDescription();
    if (!description)
        return;
    QList<int32_t> visited;
    for (const QString& sequenceName : sequences) {
        const applet::DescSequence* sequence = description->FindSequence(sequenceName);
        for (const QString& recordName : sequence ? sequence->records : QStringList()) {
            const applet::DescRecord* record = description->FindRecord(recordName);
            if (!record || (record->kind == applet::RecordKind::Read) != read)
                continue;
            for (const applet::FieldLayout& field : read ? record->response : record->request) {
                const int32_t handle = field.item.isEmpty() ? 0 : manager.HandleOf(field.item);
                const applet::AppletItem* item = manager.Item(handle);
                if (!item || visited.contains(handle))
                    continue;
                visited << handle;
                visit(handle, *item);
            }
        }
    }
}

} // namespace

clsUpDownloadMgr::clsUpDownloadMgr() = default;

clsUpDownloadMgr::~clsUpDownloadMgr()
{
    if (m_CurrentRecordState)
        disconnect(m_CurrentRecordState.get(), nullptr, this, nullptr);
}

void clsUpDownloadMgr::Register(const std::shared_ptr<IViewEx>& myView)
{
    if (m_registered)
        return;
    const auto manager = corvane::RequireManager(myView, kSource);
    m_view = std::dynamic_pointer_cast<clsStartAlwaysView>(myView);
    m_deviceInfo = corvane::RegisteredDeviceInfo(manager);
    auto converter = std::make_shared<clsChangeUnitValue>();
    converter->Register(manager);
    m_converter = converter;
    for (const ItemRow& row : kItems)
        m_items.Add(QLatin1String(row.name), false, 0, nullptr, QString(), QLatin1String(row.key));
    m_CurrentRecordState = m_items.Item(QStringLiteral("currentRecordState"));
    connect(m_CurrentRecordState.get(), &clsAppItem::ValueChanged, this,
            &clsUpDownloadMgr::m_CurrentRecordState_ValueChanged, Qt::UniqueConnection);
    const auto connection = m_items.Item(QStringLiteral("ConnectionStatus"));
    connect(connection.get(), &clsAppItem::ValueChanged, this, [this, item = connection.get()](const QString&) {
        const bool connected = item->UIntValue() == corvane::kConnected;
        if (connected && !std::exchange(m_connected, connected))
            TakeHeldBeforeReads();
        m_connected = connected;
    });
    for (const SequenceRow& row : kSequences)
        m_sequences.Add(QLatin1String(row.name), false, 0, REGISTER_STATE | REGISTER_CONTROL, this,
                        QLatin1String(row.callback));
    m_items.Register(manager);
    m_sequences.Register(manager);
    m_registered = true;
}

void clsUpDownloadMgr::UnRegister()
{
    if (!m_registered)
        return;
    m_items.UnRegister();
    m_sequences.UnRegister();
    m_registered = false;
}

void clsUpDownloadMgr::Abort()
{
    m_abortPending = true;
    if (!m_registered)
        return;
    if (Read(QStringLiteral("TransferCompleted")) == kTransferRunning) {
        // An abort ends the chain where it is. After the first write of a
        // download the device is unlocked: while it is connected, the lock
        // is written again once the step the abort stops has ended, as
        // after a step that failed; otherwise it may stay unlocked.
        const auto records = RecordManager();
        const bool downloading = m_downloadRunning || m_initialDownloadRunning;
        const bool reached = downloading && records
                             && (!records->WrittenRecords().isEmpty() || !records->Unanswered().isEmpty());
        if (reached && !m_lockRestoring && records->Connected()) {
            m_abortRestoring = true;
            return;
        }
        FailTransfer({Cause::Aborted, QString(), QStringLiteral("the transfer was aborted")}, End::Stopped,
                     reached ? Lock::MayBeUnlocked : Lock::Untouched);
    }
    m_uploadRunning = false;
    m_downloadRunning = false;
    m_initialDownloadRunning = false;
}

// --- The upload chain ---------------------------------------------------------------------

void clsUpDownloadMgr::seqUpload_StatusChanged(const QString& name, int status)
{
    if (!m_registered)
        return;
    if (IsRequest(status)) {
        if (name.compare(kUpload, Qt::CaseInsensitive) == 0) {
            m_uploadIndex = 0; // a new upload begins
            BeginTransfer(false);
        }
        NoteStep(name);
        m_uploadRunning = true;
        m_uploadPhase = kPhaseNone;
        m_abortPending = false;
        SetTransferCompleted(kTransferRunning);
        m_sequences.Item(name)->DoAction(applet::SequenceAction::Run);
    } else if (status == applet::SequenceState::ReadActive) {
        m_uploadPhase = kPhaseRead;
    } else if (status == applet::SequenceState::WriteActive || status == applet::SequenceState::AdjustActive) {
        m_uploadPhase = kPhaseWritten;
    } else if (status == applet::SequenceState::Ready) {
        if (m_uploadPhase == kPhaseNone || !m_uploadRunning)
            return;
        // A step the host stopped is neither adjusted nor followed: what it
        // read must not reach the dataset as a good upload.
        if (const Halt failure = StepFailure(name); failure.Ended()) {
            m_uploadPhase = kPhaseNone;
            FailTransfer(failure);
            return;
        }
        if (m_uploadPhase == kPhaseRead) {
            try {
                m_sequences.Item(name)->Adjust(); // reports 128 and 0 again
            } catch (const std::exception& error) {
                m_uploadPhase = kPhaseNone;
                FailTransfer({Cause::NotTakenOver, name,
                              QStringLiteral("the values of %1 were not taken over: %2").arg(name, corvane::Describe(error))});
            }
            return;
        }
        m_uploadPhase = kPhaseNone;
        if (m_burnDelayPending)
            Run(kSetEnableBurnDelay, true); // the chain goes on when it is ready
        else if (!m_abortPending)
            UploadStep();
    }
}

void clsUpDownloadMgr::UploadStep()
{
    const QString next = GetNextUploadSequenceName();
    if (!next.isEmpty()) {
        Run(next, false);
        return;
    }
    m_uploadRunning = false;
}

QString clsUpDownloadMgr::GetNextUploadSequenceName()
{
    if (!m_registered)
        return QString();
    QString next;
    try {
        next = NextEntry(UploadList(), m_uploadIndex);
    } catch (const std::exception& error) {
        // The steps still to come are unknown: what was read so far is only
        // part of the dataset and must not count as a good upload.
        FailTransfer({Cause::ChainUnknown, QString(),
                      QStringLiteral("the next upload sequence is not known (%1); the chain ends")
                          .arg(corvane::Describe(error))});
        return QString();
    }
    if (next.isEmpty()) {
        // Told before the end, at which the frame stores the dataset: the
        // project keeps where its dataset came from, and what the rules make
        // of the device's values at the end of an upload (a unit forced with
        // the values it governs converted, a transfer function the flow block
        // allows), so that the project shows what a later download sends.
        if (!RecordErrorPassedOver()) {
            try {
                m_items.Item(QStringLiteral("CurrentSource"))->SetStringValue(kSourceDevice);
            } catch (const std::exception& error) {
                applet::AppletTrace::Error(QStringLiteral("%1: the dataset's source not written: %2")
                                               .arg(kSource, corvane::Describe(error)));
            }
            m_uploadRunning = false;
            const QPointer<clsUpDownloadMgr> self(this);
            emit UploadCompleted();
            if (!self)
                return QString();
            TellUploadDifferences();
        }
        EndTransfer();
    } else {
        SetTransferCompleted(kTransferRunning);
    }
    return next;
}

QStringList clsUpDownloadMgr::UploadList()
{
    const enmCommType bus = m_deviceInfo->CommType();
    const double revision = m_deviceInfo->softwareRevision().toDouble();
    const bool hart = bus == enmCommType::HART;
    QStringList list;
    if (hart)
        list << (revision < 21 ? QStringLiteral("upload_Revision20") : QStringLiteral("upload_Revision21"));
    if (m_deviceInfo->MvFunctionEnabled() && hart)
        list << (revision > 20 ? QStringLiteral("uploadMv_Revision21") : QStringLiteral("uploadMv_Revision20"));
    if (m_deviceInfo->MvFunctionEnabled())
        list << QStringLiteral("uploadTtrb") << QStringLiteral("uploadMv");
    if (m_deviceInfo->PidEnabled() || Read(QStringLiteral("DeviceTypeHART")).toDouble() == kDeviceType139)
        list << QStringLiteral("uploadPid");
    if (LinearisedByCurve())
        list << QStringLiteral("UploadUserCurve");
    if (bus == enmCommType::ff)
        list << QStringLiteral("ReadBeforeDownload");
    return list;
}

// --- The download chain -------------------------------------------------------------------

void clsUpDownloadMgr::seqDownload_StatusChanged(const QString& name, int status)
{
    if (!m_registered)
        return;
    if (status == applet::SequenceState::WriteRequest) {
        if (name.compare(kDownloadAi, Qt::CaseInsensitive) == 0) {
            BeginTransfer(true);
            m_chainHead = name;
            m_downloadRunning = true;
            if (!DeriveBeforeDownload(name))
                return;
        }
        // An abort waits for the lock to be written again: no other step runs.
        if (m_abortRestoring && name.compare(kDownloadWriteLock, Qt::CaseInsensitive) != 0) {
            m_sequences.Item(name)->DoAction(applet::SequenceAction::Stop);
            return;
        }
        if (m_downloadRunning)
            NoteStep(name);
        // Any other sequence begins no chain: a page that writes one block
        // itself (the curve tab's Write) writes that block and nothing else.
        if (m_downloadRunning) {
            m_abortPending = false;
            SetTransferCompleted(kTransferRunning);
        }
        m_sequences.Item(name)->DoAction(applet::SequenceAction::Run);
        return;
    }
    // Only the end of a step that ran counts: the ready state every sequence
    // shows when it is registered starts nothing.
    if (status != applet::SequenceState::Ready || !m_downloadRunning)
        return;
    if (name.compare(kDownloadAi, Qt::CaseInsensitive) == 0)
        m_downloadIndex = 0;
    if (std::exchange(m_abortRestoring, false)) {
        // The step the abort stopped has ended: the lock goes back on.
        m_abortPending = false;
        m_downloadIndex = 0;
        RestoreLockAfter(name, {Cause::Aborted, QString(), QStringLiteral("the transfer was aborted")}, End::Stopped);
        return;
    }
    if (m_abortPending) {
        m_abortPending = false;
        m_downloadRunning = false;
        return;
    }
    if (m_lockRestoring) {
        m_lockRestoring = false;
        const Halt failure = StepFailure(name);
        if (!failure.Ended())
            FailTransfer(m_restoreReason, m_restoreEnd, Lock::WrittenAgain);
        else
            FailTransfer(LockNotWritten(failure), m_restoreEnd, Lock::MayBeUnlocked);
        return;
    }
    if (Halt failure = StepFailure(name); failure.Ended()) {
        // Cut off mid-way: the device holds part of the dataset.
        m_downloadIndex = 0;
        if (StoppedByFrame())
            RestoreLockAfter(name, StoppedIn(name), End::Stopped);
        else
            RestoreLockAfter(name, CutOff(failure), End::Failed);
        return;
    }
    // The FDT side cancelled the download (a stop signal, its time-out) by
    // stopping the sequence it started: the chain goes no further than the
    // step that ran, and the lock goes back on while the connection stands.
    if (name.compare(kDownloadWriteLock, Qt::CaseInsensitive) != 0 && HeadCancelled()) {
        m_downloadIndex = 0;
        RestoreLockAfter(name,
                         {Cause::StoppedAfter, name, QStringLiteral("the download was stopped after sequence %1").arg(name)},
                         End::Stopped);
        return;
    }
    DownloadStep();
}

void clsUpDownloadMgr::DownloadStep()
{
    QString next = GetNextDownloadSequenceName();
    // A curve the device holds is not written again; the entries after it still run.
    while (next.compare(kSetUserCurve, Qt::CaseInsensitive) == 0 && !CurveToWrite())
        next = GetNextDownloadSequenceName();
    if (next.isEmpty())
        return;
    Run(next, next.compare(kSetUserCurve, Qt::CaseInsensitive) == 0);
}

QString clsUpDownloadMgr::GetNextDownloadSequenceName()
{
    if (!m_registered)
        return QString();
    QString next;
    try {
        next = NextEntry(DownloadList(), m_downloadIndex);
    } catch (const std::exception& error) {
        // The device holds part of the dataset: the download failed.
        m_downloadIndex = 0;
        FailTransfer({Cause::ChainUnknown, QString(),
                      QStringLiteral("the next download sequence is not known (%1); the chain ends")
                          .arg(corvane::Describe(error))});
        return QString();
    }
    if (next.isEmpty()) {
        m_downloadIndex = 0;
        m_downloadRunning = false;
        EndTransfer();
    } else {
        SetTransferCompleted(kTransferRunning);
    }
    return next;
}

QStringList clsUpDownloadMgr::DownloadList()
{
    const enmCommType bus = m_deviceInfo->CommType();
    const double revision = m_deviceInfo->softwareRevision().toDouble();
    const bool hart = bus == enmCommType::HART;
    QStringList list;
    if (bus == enmCommType::ff)
        list << QStringLiteral("WriteBeforeDownload");
    if (hart && revision > 20)
        list << QStringLiteral("downloadAi_Revision21");
    if (m_deviceInfo->MvFunctionEnabled() && hart)
        list << (revision > 20 ? QStringLiteral("downloadMV_Revision21") : QStringLiteral("downloadMV_Revision20"));
    if (m_deviceInfo->MvFunctionEnabled())
        list << QStringLiteral("downloadTtrb") << QStringLiteral("downloadMv");
    if (m_deviceInfo->PidEnabled() || Read(QStringLiteral("DeviceTypeHART")).toDouble() == kDeviceType139)
        list << QStringLiteral("downloadPid");
    if (LinearisedByCurve())
        list << kSetUserCurve;
    // The first step unlocked the device; the dataset's lock goes last, when
    // nothing is left that a lock would refuse.
    list << kDownloadWriteLock;
    if (bus == enmCommType::ff)
        list << QStringLiteral("PostDownload");
    return list;
}

QString clsUpDownloadMgr::NextEntry(const QStringList& list, int16_t& index)
{
    if (index < kIndexLimit)
        ++index;
    return index >= 1 && index <= list.size() ? list.at(index - 1) : QString();
}

bool clsUpDownloadMgr::LinearisedByCurve()
{
    const double type = Read(QStringLiteral("ptrbLinType")).toDouble();
    return type == m_deviceInfo->GetPtrbLinTypeCode(enmPtrbLinType::USER_CURVE)
           || type == m_deviceInfo->GetPtrbLinTypeCode(enmPtrbLinType::PRIMARY_ELEMENT_LINEARIZATION);
}

bool clsUpDownloadMgr::CurveToWrite()
{
    if (Read(QStringLiteral("userCurveDirty")).toDouble() != 0)
        return true;
    const auto manager = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr;
    const auto description = manager ? manager->GetDescription() : nullptr;
    const applet::DescSequence* sequence = description ? description->FindSequence(kSetUserCurve) : nullptr;
    if (!sequence)
        return false;
    // The device holds the curve only when every value the curve's records
    // carry was read from it and is still the project's.
    for (const QString& recordName : sequence->records) {
        const applet::DescRecord* record = description->FindRecord(recordName);
        for (const applet::FieldLayout& field : record ? record->request : QList<applet::FieldLayout>()) {
            const applet::AppletItem* item = field.item.isEmpty() ? nullptr : manager->Item(manager->HandleOf(field.item));
            if (item && (!item->IsShadowValid() || !applet::ItemValue::Equal(item->Type(), item->Value(), item->Shadow())))
                return true;
        }
    }
    return false;
}

// --- The single-sequence download ---------------------------------------------------------

void clsUpDownloadMgr::seqInitialDownload_StatusChanged(const QString& name, int status)
{
    if (IsRequest(status)) {
        BeginTransfer(true);
        m_chainHead = name;
        m_abortPending = false;
        SetTransferCompleted(kTransferRunning);
        // Refused, the sequence is stopped at once: its end is no step of a
        // download that ran, and keeps the reason of the refusal.
        if (!DeriveBeforeDownload(name))
            return;
        NoteStep(name);
        m_initialDownloadRunning = true;
        m_sequences.Item(name)->DoAction(applet::SequenceAction::Run);
    } else if (status == applet::SequenceState::Ready && m_initialDownloadRunning) {
        m_initialDownloadRunning = false;
        m_abortRestoring = false;
        if (Halt failure = StepFailure(name); failure.Ended()) {
            // Stopped from outside (the frame's cancel), or failed.
            if (StoppedByFrame())
                RestoreLockAfter(name, StoppedIn(name), End::Stopped);
            else
                RestoreLockAfter(name, CutOff(failure), End::Failed);
        } else if (!m_registered) {
            EndTransfer();
        } else {
            // "download" wrote what every variant's upload reads; the chain
            // goes on with the blocks the dataset's variant read, as after
            // "downloadAi", so a block the dataset never read is not written.
            m_downloadIndex = 0;
            m_downloadRunning = true;
            DownloadStep();
        }
    }
}

// --- Burn delay inside the upload chain ---------------------------------------------------

void clsUpDownloadMgr::m_CurrentRecordState_ValueChanged(const QString& /*appItemValue*/)
{
    if (!m_registered || m_burnDelayPending)
        return;
    if (m_CurrentRecordState->UIntValue() == kRecordWriteActive && m_deviceInfo->DeviceCanBeBusy())
        m_burnDelayPending = true;
}

void clsUpDownloadMgr::seqSetEnableBurnDelay_StatusChanged(const QString& name, int status)
{
    if (IsRequest(status)) {
        m_sequences.Item(name)->DoAction(applet::SequenceAction::Run);
    } else if (status == applet::SequenceState::WriteActive) {
        m_burnDelayPhase = kPhaseWritten;
    } else if (status == applet::SequenceState::Ready) {
        if (m_burnDelayPhase != kPhaseWritten)
            return;
        // Acted on once: a later, unrelated run of the sequence continues nothing.
        m_burnDelayPhase = kPhaseNone;
        if (!m_uploadRunning || m_abortPending)
            return;
        if (const Halt failure = StepFailure(name); failure.Ended())
            FailTransfer(failure);
        else
            UploadStep();
    }
}

void clsUpDownloadMgr::seqDisableBurnDelay_StatusChanged(const QString& /*name*/, int status)
{
    if (m_registered && status == applet::SequenceState::Ready)
        m_burnDelayPending = false;
}

// --- Results ------------------------------------------------------------------------------

void clsUpDownloadMgr::BeginTransfer(bool download)
{
    m_outcome = comm::TransferOutcome{};
    m_outcome.download = download;
    m_restoreWritten.reset();
    if (const auto& manager = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr)
        manager->ClearTransferOutcome();
    m_failureReason.clear();
    m_sent.clear();
    m_unsent.clear();
    m_devicesValues.clear();
    m_devicesValueDifferences.clear();
    m_devicesValuesTaken = false;
    m_gateRecord.clear();
    m_uploadDifferences.clear();
    if (!download && m_heldBeforeReads.isEmpty())
        TakeHeldBeforeReads();
    SetTransferFailure(QString());
    if (const auto records = RecordManager()) {
        records->ClearWrittenRecords();
        records->ClearNotices();
        records->ClearFirstFailure();
    }
    m_lockRestoring = false;
    m_abortRestoring = false;
    ClearRecordErrors();
}

QString clsUpDownloadMgr::ReadControl(const QString& name, double& control)
{
    control = 0;
    try {
        const auto sequence = m_sequences.Item(name);
        int32_t failed = 0;
        if (sequence->Manager())
            sequence->Manager()->fncGetUIntValue(sequence->ControlHandle(), control, failed);
    } catch (const std::exception& error) {
        return QStringLiteral("the state of %1 is not readable: %2").arg(name, corvane::Describe(error));
    }
    return QString();
}

clsUpDownloadMgr::Halt clsUpDownloadMgr::StepFailure(const QString& name)
{
    double control = 0;
    if (const QString unreadable = ReadControl(name, control); !unreadable.isEmpty())
        return {Cause::StateUnreadable, name, unreadable};
    if (control == applet::SequenceAction::Stop)
        return {Cause::StepStopped, name, QStringLiteral("sequence %1 was stopped or failed").arg(name)};
    if (RecordErrorPassedOver()) {
        const auto records = RecordManager();
        // Each record the device did not carry out is named among the outcome's differences.
        if (records && records->AnyRefused())
            return {Cause::NotCarriedOut, name, QStringLiteral("the device did not carry out every record of %1").arg(name)};
        return {Cause::ErrorPassedOver, name, QStringLiteral("a record of %1 failed and its error was passed over").arg(name)};
    }
    return {};
}

namespace {

using Refusal = comm::TransferOutcome::Refusal;

// The check a value failed, as the outcome names it.
struct UnfitRow {
    applet::ValueAdmission::Unfit::Cause cause;
    Refusal::Unfit unfit;
};
constexpr UnfitRow kUnfits[] = {
    {applet::ValueAdmission::Unfit::Cause::NotFinite, Refusal::Unfit::NotFinite},
    {applet::ValueAdmission::Unfit::Cause::NotADate, Refusal::Unfit::NotADate},
    {applet::ValueAdmission::Unfit::Cause::OutOfRange, Refusal::Unfit::OutOfRange},
    {applet::ValueAdmission::Unfit::Cause::NotInList, Refusal::Unfit::NotInList},
    {applet::ValueAdmission::Unfit::Cause::NotCarried, Refusal::Unfit::NotCarried},
};

// A value that passed the item's checks fails only where its record's field cannot carry it.
Refusal::Unfit UnfitOf(applet::ValueAdmission::Unfit::Cause cause)
{
    for (const UnfitRow& row : kUnfits)
        if (row.cause == cause)
            return row.unfit;
    return Refusal::Unfit::NotCarried;
}

// A refusal that names no value: the check itself could not run.
Refusal Internal(const QString& trace)
{
    Refusal refusal;
    refusal.kind = Refusal::Kind::Internal;
    refusal.trace = trace;
    return refusal;
}

// The values a download refuses before its first write, as data, from what
// the parts that check them found.
Refusal IdentityChanged(const QList<comm::TransferOutcome::Value>& differ)
{
    Refusal refusal;
    if (differ.isEmpty())
        return refusal;
    refusal.kind = Refusal::Kind::DeviceChanged;
    refusal.values = differ;
    return refusal;
}

Refusal TwinRefused(const QString& failure, const twins::Refused& refused)
{
    Refusal refusal;
    if (failure.isEmpty())
        return refusal;
    refusal.kind = Refusal::Kind::TwinsDisagree;
    refusal.items = {refused.item, refused.twin};
    refusal.value = refused.value;
    refusal.trace = failure;
    return refusal;
}

Refusal Spanless(const std::optional<EnteredRanges::Spanless>& range)
{
    Refusal refusal;
    if (!range)
        return refusal;
    refusal.kind = Refusal::Kind::RangeWithoutSpan;
    refusal.values = {{range->low, QString(), range->lowText, range->unit},
                      {range->high, QString(), range->highText, range->unit}};
    refusal.trace = EnteredRanges::Text(*range);
    return refusal;
}

Refusal FallingCurve(const applet::clsAppletItemManager& manager)
{
    Refusal refusal;
    const std::optional<EnteredCurve::FallingPoint> falling = EnteredCurve::FindFallingPoint(manager);
    if (!falling)
        return refusal;
    refusal.kind = Refusal::Kind::CurveFallsBack;
    refusal.point = falling->point;
    refusal.points = falling->points;
    refusal.values = {{falling->item, QString(), QString::number(static_cast<double>(falling->x)), QString()},
                      {falling->previousItem, QString(), QString::number(static_cast<double>(falling->previous)), QString()}};
    refusal.trace = EnteredCurve::Refusal(manager);
    return refusal;
}

// A rule that refused a value as the values entered names its item.
Refusal RuleRefusal(const automation::ComError& error)
{
    if (error.item().isEmpty())
        return Internal(corvane::Describe(error));
    Refusal refusal;
    refusal.kind = Refusal::Kind::RuleRefused;
    refusal.items = {error.item()};
    refusal.trace = corvane::Describe(error);
    return refusal;
}

} // namespace

bool clsUpDownloadMgr::DeriveBeforeDownload(const QString& name)
{
    // Whatever road the values took into the dataset (a default dataset
    // writes one item of a pair), the two items that carry one device value
    // agree: the download writes what the project holds.
    Refusal refusal;
    const auto none = [&refusal] { return refusal.kind == Refusal::Kind::None; };
    try {
        const auto view = m_view.lock();
        const auto& manager = m_CurrentRecordState->Manager();
        if (!view) {
            refusal = Internal(QStringLiteral("no frame view"));
        } else if (!manager) {
            refusal = Internal(QStringLiteral("no item manager"));
        } else if (refusal = IdentityChanged(view->DeviceIdentityChanged()); none()) {
            twins::Refused refused;
            const QString failure = view->AlignTwins(QStringLiteral("before %1").arg(name), &refused);
            refusal = TwinRefused(failure, refused);
        }
        // A range that entered without a span is no rule's to give one.
        if (none() && view)
            refusal = Spanless(view->EntryFault());
        // A range the rules set by another device's values (the stored
        // sensor limits, minimum span) is judged by this device's, as it
        // answered at connect: given back before the checks.
        QList<EnteredRanges::GivenBack> givenBack;
        QList<int32_t> derivedAgain;
        if (none() && view) {
            QList<QVariant> before;
            for (int32_t handle = 1; manager && handle <= manager->ItemCount(); ++handle)
                before << manager->Item(handle)->Value();
            givenBack = view->GiveBackRuledRanges();
            derivedAgain = DerivedFromRanges(*manager, before, givenBack);
        }
        // A project nobody gave a value has nothing of its own to send; one
        // that lacks a value the rules judge the others by sends nothing of
        // what they made of another device's.
        if (refusal.kind == Refusal::Kind::None && manager)
            refusal = DownloadPlan::NobodysProject(*manager);
        QList<comm::TransferOutcome::Difference> identityTaken;
        if (refusal.kind == Refusal::Kind::None && manager) {
            // Of those, what this device answers: an item of another
            // fieldbus's is none of its own.
            QStringList unanswered = DownloadPlan::kIdentity;
            UploadReaders(*manager, unanswered);
            QList<int32_t> identity;
            refusal = DownloadPlan::LackedIdentity(*manager, unanswered, identity);
            if (none() && !identity.isEmpty())
                identityTaken = TakeLackedIdentity(*manager, identity);
        }
        // What the device holds of its lock and its tag, before anything is written.
        if (none())
            KeepLockAndTag(*manager, name);
        // The device's own values and those the project lacks are the
        // device's as they stand: taken before anything is checked or kept.
        if (none())
            refusal = KeepDevicesValues(*manager, name);
        for (auto range = givenBack.crbegin(); range != givenBack.crend(); ++range)
            m_devicesValueDifferences.prepend(RangeGivenBack(*range));
        for (auto taken = identityTaken.crbegin(); taken != identityTaken.crend(); ++taken)
            m_devicesValueDifferences.prepend(*taken);
        if (const auto records = RecordManager(); none() && records)
            connect(records.get(), &clsRecordMgr::WriteStarting, this, &clsUpDownloadMgr::BeforeRecordWrite,
                    Qt::UniqueConnection);
        if (const auto records = RecordManager(); none() && records)
            connect(records.get(), &clsRecordMgr::RecordEnded, this, &clsUpDownloadMgr::RecordEnded,
                    Qt::UniqueConnection);
        // What the chain will send, once the pairs agree and the project
        // holds the device's values it lacked. Where one of those is still
        // to be read, the check waits until it is, still before the first
        // write: a value nobody gave never stands in for the device's.
        if (none() && !AwaitsLackedValue(*manager))
            refusal = ChainRefusal(*manager, name);
        if (none()) {
            KeepSentValues(*manager, name);
            KeepUnsentValues(*manager, name);
            // The rules' values it sends over the device's are named with their cause.
            QList<int32_t> sent;
            for (const auto& [handle, value] : m_sent)
                sent << handle;
            m_devicesValueDifferences << DownloadPlan::RulesValues(*manager, sent, m_devicesValues.keys());
            // What the rules derived again from a range given back is not
            // what the project showed as it opened.
            for (const int32_t handle : derivedAgain)
                if (const applet::AppletItem* item = manager->Item(handle); item && sent.contains(handle))
                    m_devicesValueDifferences << ItemDifference(
                        comm::TransferOutcome::Difference::Kind::SentByRules, *item,
                        applet::ItemValue::ToText(item->Type(), item->Value(), item->Style()),
                        item->IsShadowValid() ? applet::ItemValue::ToText(item->Type(), item->Shadow(), item->Style())
                                              : QString());
        }
    } catch (const automation::ComError& error) {
        refusal = RuleRefusal(error);
    } catch (const std::exception& error) {
        refusal = Internal(corvane::Describe(error));
    }
    if (none())
        return true;
    RefuseBeforeFirstWrite(name, refusal, QStringLiteral("was not started"));
    return false;
}

void clsUpDownloadMgr::RefuseBeforeFirstWrite(const QString& name, const Refusal& refusal, const QString& how)
{
    m_outcome.refusal = refusal;
    const QString why = comm::transferoutcome::RefusalText(refusal);
    FailTransfer({Cause::None, name,
                  QStringLiteral("%1 %2, nothing was written: %3")
                      .arg(name, how,
                           refusal.trace.isEmpty() || refusal.trace == why
                               ? why
                               : why + QStringLiteral(" (") + refusal.trace + QLatin1Char(')'))},
                 End::Refused);
    m_initialDownloadRunning = false;
    m_sequences.Item(name)->DoAction(applet::SequenceAction::Stop);
}

void clsUpDownloadMgr::SetGate(const applet::Description& description, const QString& first, const QStringList& readFirst)
{
    m_gateRecord.clear();
    m_gateEnds = 0;
    // The chain's records in the order they run: those read first ahead of the first sequence's own.
    QList<QPair<QString, QString>> plan;
    for (const QString& record : readFirst)
        plan.append({first, record});
    for (const QString& sequenceName : ChainFrom(first))
        if (const applet::DescSequence* sequence = description.FindSequence(sequenceName))
            for (const QString& record : sequence->records)
                plan.append({sequence->name, record});
    for (qsizetype at = 1; at < plan.size(); ++at) {
        const applet::DescRecord* record = description.FindRecord(plan.at(at).second);
        if (!record || record->kind == applet::RecordKind::Read)
            continue;
        // A chain that writes before it reads has no end of a read before its first write.
        if (const applet::DescRecord* read = description.FindRecord(plan.at(at - 1).second);
            !read || read->kind != applet::RecordKind::Read)
            return;
        m_gateSequence = plan.at(at - 1).first;
        m_gateRecord = plan.at(at - 1).second;
        for (qsizetype before = 0; before < at; ++before)
            m_gateEnds += plan.at(before).second.compare(m_gateRecord, Qt::CaseInsensitive) == 0 ? 1 : 0;
        return;
    }
}

void clsUpDownloadMgr::RecordEnded(const QString& record)
{
    if (m_gateRecord.isEmpty() || record.compare(m_gateRecord, Qt::CaseInsensitive) != 0 || --m_gateEnds > 0)
        return;
    m_gateRecord.clear();
    const auto manager = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr;
    if (!manager || !(m_downloadRunning || m_initialDownloadRunning) || std::exchange(m_devicesValuesTaken, true))
        return;
    // The sequence has not gone on yet: it waits for a later turn of the
    // loop, so a refusal here stops it before its first write is sent.
    Refusal refusal;
    try {
        TakeKnownDevicesValues();
        // The device's values read first judge a range the rules set by
        // another device's: given back now, so that the check sees it as sent.
        GiveBackRanges(*manager, nullptr);
        refusal = ChainRefusal(*manager, m_chainHead);
    } catch (const automation::ComError& error) {
        refusal = RuleRefusal(error);
    } catch (const std::exception& error) {
        refusal = Internal(corvane::Describe(error));
    }
    if (refusal.kind == Refusal::Kind::None)
        return;
    applet::AppletTrace::Info(QStringLiteral("%1: what the device gave before the first write does not pass the check")
                                  .arg(kSource));
    RefuseBeforeFirstWrite(m_gateSequence, refusal, QStringLiteral("was stopped before its first write"));
}

QList<int32_t> clsUpDownloadMgr::DerivedFromRanges(const applet::clsAppletItemManager& manager,
                                                  const QList<QVariant>& before,
                                                  const QList<EnteredRanges::GivenBack>& givenBack)
{
    QStringList ends;
    QStringList endTexts;
    for (const EnteredRanges::GivenBack& range : givenBack) {
        ends << range.low << range.high;
        endTexts << range.lowText << range.highText;
    }
    QList<int32_t> derived;
    for (int32_t handle = 1; !givenBack.isEmpty() && handle <= manager.ItemCount() && handle <= before.size(); ++handle) {
        const applet::AppletItem* item = manager.Item(handle);
        if (!item->IsPersistent() || item->Value() == before.at(handle - 1) || ends.contains(item->Name())
            || item->Name().startsWith(QLatin1String("&&")))
            continue;
        // A copy of an end goes out named with the range.
        if (endTexts.contains(applet::ItemValue::ToText(item->Type(), item->Value(), item->Style())))
            continue;
        derived << handle;
    }
    return derived;
}

void clsUpDownloadMgr::KeepLockAndTag(const applet::clsAppletItemManager& manager, const QString& first)
{
    const auto description = manager.GetDescription();
    const auto held = [&](const QString& name, bool shadow) {
        const applet::AppletItem* item = manager.Item(manager.HandleOf(name));
        if (!item || (shadow && !item->IsShadowValid()))
            return std::optional<QVariant>();
        return std::optional<QVariant>(shadow ? item->Shadow() : item->Value());
    };
    // A lock the device was not seen to hold counts as held: its loss is told.
    const auto deviceLock = held(kWriteLockItem, true);
    const auto datasetLock = held(kWriteLockItem, false);
    m_outcome.lockedBefore = !deviceLock || deviceLock->toDouble() != 0;
    m_outcome.datasetLocks = datasetLock && datasetLock->toDouble() != 0;
    m_outcome.tagChanges.clear();
    for (const TagRow& row : kTagItems) {
        const QString name = QLatin1String(row.item);
        const applet::AppletItem* item = manager.Item(manager.HandleOf(name));
        // A tag nobody gave is not sent: the device keeps its own.
        if (!item || !item->IsShadowValid() || !description
            || manager.SourceOf(item->Handle()).kind == applet::ValueSource::Default)
            continue;
        // The device keeps packed ASCII: upper case, blanks at the end.
        const QString device = applet::ItemValue::ToText(item->Type(), item->Shadow(), item->Style()).trimmed();
        const QString project = applet::ItemValue::ToText(item->Type(), item->Value(), item->Style()).trimmed().toUpper();
        if (device.toUpper() == project)
            continue;
        // The first write record of the chain that carries it.
        QString carrier;
        for (const QString& sequenceName : ChainFrom(first)) {
            const applet::DescSequence* sequence = description->FindSequence(sequenceName);
            for (const QString& recordName : sequence && carrier.isEmpty() ? sequence->records : QStringList()) {
                const applet::DescRecord* record = description->FindRecord(recordName);
                if (record && record->kind != applet::RecordKind::Read
                    && std::any_of(record->request.cbegin(), record->request.cend(),
                                   [&](const applet::FieldLayout& field) {
                                       return field.item.compare(name, Qt::CaseInsensitive) == 0;
                                   })) {
                    carrier = recordName;
                    break;
                }
            }
        }
        if (!carrier.isEmpty())
            m_outcome.tagChanges << comm::TransferOutcome::TagChange{row.field, name, device, project, carrier};
    }
}

bool clsUpDownloadMgr::AwaitsLackedValue(const applet::clsAppletItemManager& manager) const
{
    if (m_gateRecord.isEmpty())
        return false;
    for (auto it = m_devicesValues.cbegin(); it != m_devicesValues.cend(); ++it)
        if (const applet::AppletItem* item = manager.Item(it.key()); it.value() && item && !item->IsShadowValid())
            return true;
    return false;
}

comm::TransferOutcome::Refusal clsUpDownloadMgr::ChainRefusal(const applet::clsAppletItemManager& manager,
                                                             const QString& first)
{
    // In the order the device meets it: the dataset as a whole against the
    // device (module, cell, function), each range against this device's
    // sensor limits and minimum span, every value against its item as its
    // record carries it, and the curve, which the device judges only once
    // its table is written.
    const QStringList chain = ChainFrom(first);
    Refusal refusal = DatasetRefusal();
    if (refusal.kind == Refusal::Kind::None)
        refusal = DownloadPlan::EndBeyondTheDevicesLimits(manager, chain, *m_converter);
    if (refusal.kind == Refusal::Kind::None)
        refusal = DownloadPlan::SpanTheDeviceChanges(manager, chain, *m_converter);
    if (refusal.kind == Refusal::Kind::None)
        refusal = CheckBeforeWriting(manager, first);
    if (refusal.kind == Refusal::Kind::None && chain.contains(kSetUserCurve, Qt::CaseInsensitive))
        refusal = FallingCurve(manager);
    return refusal;
}

comm::TransferOutcome::Refusal clsUpDownloadMgr::CheckBeforeWriting(const applet::clsAppletItemManager& manager, const QString& first)
{
    const auto description = manager.GetDescription();
    if (!description)
        return Internal(QStringLiteral("no device description"));
    for (const QString& sequenceName : ChainFrom(first)) {
        const applet::DescSequence* sequence = description->FindSequence(sequenceName);
        if (!sequence)
            continue;
        for (const QString& recordName : sequence->records) {
            const applet::DescRecord* record = description->FindRecord(recordName);
            if (!record || record->kind == applet::RecordKind::Read)
                continue;
            // Each request is built as it will be sent, so that a value the
            // record cannot carry is found now, not after other records wrote.
            QByteArray data(record->requestLength, '\0');
            for (const applet::FieldLayout& field : record->request) {
                if (field.item.isEmpty())
                    continue;
                const applet::AppletItem* item = manager.Item(manager.HandleOf(field.item));
                if (!item) {
                    Refusal unknown;
                    unknown.kind = Refusal::Kind::ItemUnknown;
                    unknown.record = record->name;
                    unknown.items = {field.item};
                    return unknown;
                }
                // The device's value, read by the chain before this record, is sent for it.
                if (m_devicesValues.contains(item->Handle()) && !item->IsShadowValid())
                    continue;
                QString why;
                applet::ValueAdmission::Unfit unfit;
                bool fits = applet::ValueAdmission::Fits(description.get(), *item, item->Value(), why, &unfit)
                         && applet::ValueEncoding::Encode(field, item->Type(), item->Value(), data, &why);
                // A range given in a unit of its own: the value converted from the unit the project holds.
                const applet::DescObject* object = description->FindObject(item->Name());
                if (fits && object && object->unitBounds
                    && DownloadPlan::BeyondUnitBounds(manager, *object,
                                                      applet::ItemValue::ToNumber(item->Type(), item->Value()),
                                                      *m_converter, unfit.minimum, unfit.maximum))
                {
                    fits = false;
                    unfit.cause = applet::ValueAdmission::Unfit::Cause::OutOfRange;
                    why = QStringLiteral("%1 lies outside its range %2 to %3")
                              .arg(applet::ItemValue::ToText(item->Type(), item->Value()), unfit.minimum, unfit.maximum);
                }
                if (!fits) {
                    Refusal unfitting;
                    unfitting.kind = Refusal::Kind::ValueDoesNotFit;
                    unfitting.record = record->name;
                    unfitting.items = {item->Name()};
                    unfitting.value = applet::ItemValue::ToText(item->Type(), item->Value());
                    unfitting.unfit = UnfitOf(unfit.cause);
                    unfitting.minimum = unfit.minimum;
                    unfitting.maximum = unfit.maximum;
                    unfitting.trace = applet::ValueAdmission::Refusal(item->Name(), unfitting.value, why);
                    return unfitting;
                }
            }
        }
    }
    return Refusal{};
}

comm::TransferOutcome::Refusal clsUpDownloadMgr::KeepDevicesValues(const applet::clsAppletItemManager& manager, const QString& first)
{
    m_devicesValueDifferences.clear();
    using Refusal = comm::TransferOutcome::Refusal;
    QStringList unknown;
    const QStringList chain = ChainFrom(first);
    m_devicesValues = DownloadPlan::DevicesValues(manager, chain, unknown);
    // What this connection has not read yet is read before the first write,
    // by the records an upload of this device reads it with: what the chain
    // sends as the device holds it, and what the check judges its ranges by.
    const QStringList bounds = DownloadPlan::UnknownBounds(manager, chain);
    QStringList toRead = unknown;
    for (const QString& bound : bounds)
        if (!toRead.contains(bound, Qt::CaseInsensitive))
            toRead << bound;
    if (!toRead.isEmpty())
        toRead = ReadFirst(manager, first, toRead);
    // A bound no read of this device gives leaves its check undone, as
    // before any device answered it; a value to be sent is refused unread.
    unknown.removeIf([&](const QString& item) { return !toRead.contains(item, Qt::CaseInsensitive); });
    // Whatever the device gives before the first write, the whole check
    // runs again on it once the last read ahead of that write has ended.
    if (const auto description = manager.GetDescription(); description && m_gateRecord.isEmpty())
        SetGate(*description, first, QStringList());
    if (!unknown.isEmpty())
    {
        Refusal refusal;
        refusal.kind = Refusal::Kind::ValueUnknown;
        refusal.items = unknown;
        return refusal;
    }
    // What the device answered in this connection is taken now, so that the
    // check and what is kept as sent see the values the records will carry.
    TakeKnownDevicesValues();
    return Refusal{};
}

void clsUpDownloadMgr::TakeKnownDevicesValues()
{
    const auto owner = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr;
    if (!owner)
        return;
    QList<int32_t> known;
    bool lacked = false;
    for (auto it = m_devicesValues.cbegin(); it != m_devicesValues.cend(); ++it)
        if (const applet::AppletItem* item = owner->Item(it.key()); item && item->IsShadowValid()) {
            known << it.key();
            // What the rules made of a value nobody gave may differ from what
            // they make of the device's even where the two now agree: a unit
            // the rules forced converted the stored values from the default.
            // A date nobody gave bounds no rule: nothing is derived again.
            lacked = lacked || (it.value() && !owner->HoldsNoDate(*item));
        }
    for (const int32_t handle : known)
        TakeDevicesValue(*owner, handle);
    // What the rules derived from a value the project lacked (a range's
    // copies) they derive again from the device's.
    if (!lacked || !DeriveAgain(*owner, QStringLiteral("the device's values of what the project lacks were taken")))
        return;
    // What was taken stays the device's as it holds it: a rule that reads a
    // value in another unit than the device keeps it in does not convert it.
    for (const int32_t handle : known)
        if (const applet::AppletItem* item = owner->Item(handle);
            item && !applet::ItemValue::Equal(item->Type(), item->Value(), item->Shadow())
            && !owner->Write(handle, item->Shadow(), applet::WriteOrigin::Adjust))
            applet::AppletTrace::Error(QStringLiteral("%1: %2 does not take the device's value").arg(kSource, item->Name()));
    for (auto& [handle, value] : m_sent)
        if (const applet::AppletItem* item = owner->Item(handle))
            value = item->Value();
}

bool clsUpDownloadMgr::DeriveAgain(applet::clsAppletItemManager& owner, const QString& how)
{
    const auto view = m_view.lock();
    if (!view)
        return false;
    // The user's values stay as they are: only what the rules derived from
    // the values nobody gave follows the device's.
    QList<QPair<int32_t, QVariant>> users;
    for (int32_t handle = 1; handle <= owner.ItemCount(); ++handle)
        if (const applet::AppletItem* item = owner.Item(handle);
            item && item->IsPersistent() && item->Source().kind == applet::ValueSource::Stored)
            users.append({handle, item->Value()});
    if (const QString failure = view->EnterAgain(how); !failure.isEmpty())
        applet::AppletTrace::Error(QStringLiteral("%1: %2").arg(kSource, failure));
    for (const auto& [handle, value] : users)
        if (const applet::AppletItem* item = owner.Item(handle);
            item && !applet::ItemValue::Equal(item->Type(), item->Value(), value)) {
            applet::AppletTrace::Info(QStringLiteral("%1: %2 stays the project's %3 as the rules derive again")
                                          .arg(kSource, item->Name(), applet::ItemValue::ToText(item->Type(), value)));
            owner.Load(handle, value, applet::ValueSource::Stored);
        }
    return true;
}

QList<comm::TransferOutcome::Difference> clsUpDownloadMgr::TakeLackedIdentity(applet::clsAppletItemManager& manager,
                                                                            const QList<int32_t>& identity)
{
    QList<comm::TransferOutcome::Difference> taken;
    for (const int32_t handle : identity) {
        const applet::AppletItem* item = manager.Item(handle);
        if (!item || !item->IsShadowValid())
            continue;
        const QString device = applet::ItemValue::ToText(item->Type(), item->Shadow(), item->Style());
        if (!manager.Write(handle, item->Shadow(), applet::WriteOrigin::Adjust))
            applet::AppletTrace::Error(QStringLiteral("%1: %2 does not take the device's value %3").arg(kSource, item->Name(), device));
        applet::AppletTrace::Info(QStringLiteral("%1: the project lacks %2, which the rules judge its values by: it takes "
                                                 "the device's %3")
                                      .arg(kSource, item->Name(), device));
        taken << ItemDifference(comm::TransferOutcome::Difference::Kind::MissingKept, *item, QString(), device);
    }
    DeriveAgain(manager, QStringLiteral("the device's values the rules judge the others by were taken"));
    // They stay the device's as it holds them, whatever a rule made of them.
    for (const int32_t handle : identity)
        if (const applet::AppletItem* item = manager.Item(handle);
            item && item->IsShadowValid() && !applet::ItemValue::Equal(item->Type(), item->Value(), item->Shadow())
            && !manager.Write(handle, item->Shadow(), applet::WriteOrigin::Adjust))
            applet::AppletTrace::Error(QStringLiteral("%1: %2 does not take the device's value").arg(kSource, item->Name()));
    return taken;
}

QStringList clsUpDownloadMgr::UploadReaders(const applet::clsAppletItemManager& manager, QStringList& items)
{
    const auto description = manager.GetDescription();
    QStringList records;
    for (const QString& sequenceName : QStringList{kUpload} + UploadList()) {
        const applet::DescSequence* sequence = description ? description->FindSequence(sequenceName) : nullptr;
        for (const QString& recordName : sequence ? sequence->records : QStringList()) {
            const applet::DescRecord* record = description->FindRecord(recordName);
            if (!record || record->kind != applet::RecordKind::Read || records.contains(record->name))
                continue;
            const qsizetype before = items.size();
            for (const applet::FieldLayout& field : record->response)
                items.removeIf([&](const QString& item) { return item.compare(field.item, Qt::CaseInsensitive) == 0; });
            if (items.size() < before)
                records << record->name;
        }
    }
    return records;
}

QStringList clsUpDownloadMgr::ReadFirst(const applet::clsAppletItemManager& manager, const QString& first,
                                        const QStringList& items)
{
    QStringList unread = items;
    const QStringList records = UploadReaders(manager, unread);
    if (records.isEmpty())
        return unread;
    std::shared_ptr<applet::AppletHost> host;
    if (const auto owner = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr)
        owner->GetApplet(host);
    int32_t result = applet::kResultNotInitialised;
    if (host)
        host->ReadFirst(first, records, result);
    if (result != applet::kResultOk)
        return items;
    // The values read first are checked once the last read before the first write has ended.
    if (const auto description = manager.GetDescription())
        SetGate(*description, first, records);
    applet::AppletTrace::Info(QStringLiteral("%1: %2 reads %3 first: this device's value of %4 is read before the first write")
                                  .arg(kSource, first, records.join(QStringLiteral(", ")), items.join(QStringLiteral(", "))));
    return unread;
}

void clsUpDownloadMgr::TakeDevicesValue(applet::clsAppletItemManager& manager, int32_t handle)
{
    const applet::AppletItem* item = manager.Item(handle);
    const auto found = m_devicesValues.constFind(handle);
    if (!item || found == m_devicesValues.cend() || !item->IsShadowValid())
        return;
    const bool missing = found.value();
    const QString stored = applet::ItemValue::ToText(item->Type(), item->Value(), item->Style());
    const QString device = applet::ItemValue::ToText(item->Type(), item->Shadow(), item->Style());
    const bool differs = !applet::ItemValue::Equal(item->Type(), item->Value(), item->Shadow());
    if (differs && !manager.Write(handle, item->Shadow(), applet::WriteOrigin::Adjust))
        applet::AppletTrace::Error(QStringLiteral("%1: %2 does not take the device's value %3").arg(kSource, item->Name(), device));
    // Named once: the first record that carries it.
    m_devicesValues.remove(handle);
    if (!missing && !differs)
        return;
    for (auto& [sentHandle, value] : m_sent)
        if (sentHandle == handle)
            value = item->Value();
    // The other item of a pair that carries one device value named it already.
    if (clsRecordMgr::TwinTold(m_devicesValueDifferences, item->Name(), device))
        return;
    using Kind = comm::TransferOutcome::Difference::Kind;
    const comm::TransferOutcome::Difference kept =
        ItemDifference(missing ? Kind::MissingKept : Kind::DevicesOwn, *item, missing ? QString() : stored, device);
    applet::AppletTrace::Info(QStringLiteral("%1: %2 %3: the device keeps %4%5")
                                  .arg(kSource, missing ? QStringLiteral("the project lacks") : QStringLiteral("the device's own"),
                                       item->Name(), device,
                                       missing ? QString() : QStringLiteral(", not %1 as stored").arg(stored)));
    m_devicesValueDifferences << kept;
}

comm::TransferOutcome::Difference clsUpDownloadMgr::ItemDifference(comm::TransferOutcome::Difference::Kind kind,
                                                                   const applet::AppletItem& item, const QString& sent,
                                                                   const QString& taken) const
{
    comm::TransferOutcome::Difference difference;
    difference.kind = kind;
    difference.items = QStringList{item.Name()};
    difference.sent = sent;
    difference.taken = taken;
    const auto manager = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr;
    const auto description = manager ? manager->GetDescription() : nullptr;
    if (const applet::DescObject* object = description ? description->FindObject(item.Name()) : nullptr)
        difference.caption = object->text;
    if (manager)
        DownloadPlan::TellSource(*manager, item, difference);
    return difference;
}

void clsUpDownloadMgr::BeforeRecordWrite(const QString& record)
{
    // Before the first write: what the records read first brought.
    if (!std::exchange(m_devicesValuesTaken, true))
        TakeKnownDevicesValues();
    const auto manager = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr;
    // The ranges were judged by the device's values before the first write;
    // what a read record of the chain brought since (a device changed
    // meanwhile) still gives back a range the rules set by another device's
    // before its record sends it.
    const auto description = manager ? manager->GetDescription() : nullptr;
    if (manager)
        GiveBackRanges(*manager, description ? description->FindRecord(record) : nullptr);
    const applet::DescRecord* layout = description && !m_devicesValues.isEmpty() ? description->FindRecord(record) : nullptr;
    for (const applet::FieldLayout& field : layout ? layout->request : QList<applet::FieldLayout>())
        if (!field.item.isEmpty())
            TakeDevicesValue(*manager, manager->HandleOf(field.item));
}

void clsUpDownloadMgr::GiveBackRanges(applet::clsAppletItemManager& manager, const applet::DescRecord* sending)
{
    const auto view = m_view.lock();
    const QList<EnteredRanges::GivenBack> givenBack = view ? view->GiveBackRuledRanges() : QList<EnteredRanges::GivenBack>();
    for (const EnteredRanges::GivenBack& range : givenBack)
        m_devicesValueDifferences << RangeGivenBack(range);
    if (givenBack.isEmpty())
        return;
    // What goes out is what the project now holds: every record's values
    // before the first write, else those of the record about to be sent.
    for (auto& [sentHandle, value] : m_sent) {
        const applet::AppletItem* item = manager.Item(sentHandle);
        const bool sent = !sending || std::any_of(sending->request.cbegin(), sending->request.cend(),
                                                  [&](const applet::FieldLayout& field) {
                                                      return field.item.compare(item ? item->Name() : QString(),
                                                                                Qt::CaseInsensitive) == 0;
                                                  });
        if (item && sent)
            value = item->Value();
    }
}

QStringList clsUpDownloadMgr::ChainFrom(const QString& first)
{
    QStringList chain{first};
    for (const QString& next : DownloadList())
        if (next.compare(kSetUserCurve, Qt::CaseInsensitive) != 0 || CurveToWrite())
            chain << next;
    return chain;
}

void clsUpDownloadMgr::KeepSentValues(const applet::clsAppletItemManager& manager, const QString& first)
{
    m_sent.clear();
    ForEachCarriedItem(manager, ChainFrom(first), false, [&](int32_t handle, const applet::AppletItem& item) {
        m_sent.append({handle, item.Value()});
    });
}

void clsUpDownloadMgr::KeepUnsentValues(const applet::clsAppletItemManager& manager, const QString& first)
{
    m_unsent = DownloadPlan::Unsent(manager, ChainFrom(first), m_deviceInfo->MvFunctionEnabled());
}

QList<comm::TransferOutcome::Difference> clsUpDownloadMgr::UnsentDifferences() const
{
    QList<comm::TransferOutcome::Difference> unsent;
    const auto manager = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr;
    for (const auto& [handle, reason] : m_unsent) {
        const applet::AppletItem* item = manager ? manager->Item(handle) : nullptr;
        if (!item)
            continue;
        comm::TransferOutcome::Difference difference =
            ItemDifference(comm::TransferOutcome::Difference::Kind::NotSent, *item,
                           applet::ItemValue::ToText(item->Type(), item->Value(), item->Style()), QString());
        difference.notSent = reason;
        unsent << difference;
    }
    return unsent;
}

void clsUpDownloadMgr::TakeDevicesSettingsRead()
{
    const auto manager = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr;
    const auto description = manager ? manager->GetDescription() : nullptr;
    if (!description || m_chainHead.isEmpty())
        return;
    ForEachCarriedItem(*manager, ChainFrom(m_chainHead), true, [&](int32_t handle, const applet::AppletItem& item) {
        if (!item.IsPersistent() || !item.IsShadowValid() || !description->IsDevicesSetting(item.Name())
            || applet::ItemValue::Equal(item.Type(), item.Value(), item.Shadow()))
            return;
        const QString stored = applet::ItemValue::ToText(item.Type(), item.Value(), item.Style());
        const QString device = applet::ItemValue::ToText(item.Type(), item.Shadow(), item.Style());
        if (!manager->Write(handle, item.Shadow(), applet::WriteOrigin::Adjust))
            applet::AppletTrace::Error(QStringLiteral("%1: %2 does not take the device's value %3").arg(kSource, item.Name(), device));
        applet::AppletTrace::Info(QStringLiteral("%1: the device's own %2: the device keeps %3, not %4 as stored")
                                      .arg(kSource, item.Name(), device, stored));
        m_devicesValueDifferences << ItemDifference(comm::TransferOutcome::Difference::Kind::DevicesOwn, item, stored, device);
    });
}

void clsUpDownloadMgr::TellDifferences()
{
    using Difference = comm::TransferOutcome::Difference;
    if (m_outcome.download)
        TakeDevicesSettingsRead();
    const auto records = RecordManager();
    QList<Difference> data = records ? records->Differences() : QList<Difference>();
    // The refused records first.
    std::stable_partition(data.begin(), data.end(),
                          [](const Difference& difference) { return difference.kind == Difference::Kind::Refused; });
    data << m_uploadDifferences << m_devicesValueDifferences << UnsentDifferences();
    // Whatever else the project holds now other than the download sent is told too.
    const auto manager = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr;
    for (const auto& [handle, sent] : manager && records ? m_sent : QList<QPair<int32_t, QVariant>>()) {
        const applet::AppletItem* item = manager->Item(handle);
        if (!item || applet::ItemValue::Equal(item->Type(), item->Value(), sent))
            continue;
        const QString name = item->Name();
        const QString now = applet::ItemValue::ToText(item->Type(), item->Value());
        const bool named = std::any_of(data.cbegin(), data.cend(), [&](const Difference& difference) {
            return difference.kind != Difference::Kind::Refused && difference.kind != Difference::Kind::NotSent
                   && difference.items.contains(name, Qt::CaseInsensitive);
        });
        if (named || clsRecordMgr::TwinTold(data, name, now))
            continue;
        data << ItemDifference(Difference::Kind::ChangedInProject, *item, applet::ItemValue::ToText(item->Type(), sent), now);
    }
    m_outcome.differences = data;
}

void clsUpDownloadMgr::TellUploadDifferences()
{
    using Difference = comm::TransferOutcome::Difference;
    m_uploadDifferences.clear();
    const auto manager = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr;
    if (!manager)
        return;
    // The device gave every value it holds: nothing the rules hold now comes of a default the load took.
    manager->SetLoadLacked({});
    // The chain's head (identity, physical block, analog inputs) is read too.
    ForEachCarriedItem(*manager, QStringList{kUpload} + UploadList(), true, [&](int32_t, const applet::AppletItem& item) {
        if (!item.IsPersistent() || !item.IsShadowValid()
            || applet::ItemValue::Equal(item.Type(), item.Value(), item.Shadow()))
            return;
        const QString now = applet::ItemValue::ToText(item.Type(), item.Value());
        if (clsRecordMgr::TwinTold(m_uploadDifferences, item.Name(), now))
            return;
        m_uploadDifferences << ItemDifference(Difference::Kind::SetByRules, item,
                                              applet::ItemValue::ToText(item.Type(), item.Shadow()), now);
    });
    // A value the upload did not read stays the project's, and is stored as
    // the project holds it: one the rules set otherwise than the stored file
    // gave it as the project opened (a range widened to its minimum span) is
    // named, with its cause. (What the rules derive from the values read, a
    // copy no record of this device carries, follows them unnamed.)
    for (const applet::OpenNote& note : manager->OpenNotes()) {
        const applet::AppletItem* item = manager->Item(manager->HandleOf(note.item));
        if (note.kind != applet::OpenNote::Kind::SetOnEntry || !item || !item->IsPersistent()
            || !item->IsDeviceParameter() || item->IsShadowValid())
            continue;
        const QString now = applet::ItemValue::ToText(item->Type(), item->Value(), item->Style());
        const QString& before = note.stored;
        if ((item->Source().kind != applet::ValueSource::Rule && now != note.held) || before == now
            || clsRecordMgr::TwinTold(m_uploadDifferences, item->Name(), now))
            continue;
        applet::AppletTrace::Info(QStringLiteral("%1: %2 is %3 in the project, not %4 as stored: set by the rules, not read")
                                      .arg(kSource, item->Name(), now, before));
        m_uploadDifferences << ItemDifference(Difference::Kind::RuledNotRead, *item, before, now);
    }
    // One the rules moved while this connection read the device (a limit
    // of the flow block's, off with the flow function, held within the
    // sensor limits of the cell the device reported) is named too. A copy
    // of a value read, which holds just what its cause holds, follows it
    // unnamed; a value the user gave meanwhile is the user's.
    for (auto it = m_heldBeforeReads.cbegin(); it != m_heldBeforeReads.cend(); ++it) {
        const applet::AppletItem* item = manager->Item(it.key());
        if (!item || item->IsShadowValid())
            continue;
        const QString now = applet::ItemValue::ToText(item->Type(), item->Value(), item->Style());
        const applet::ItemSource& source = item->Source();
        const applet::AppletItem* cause = source.kind == applet::ValueSource::Rule ? manager->Item(source.cause) : nullptr;
        const bool ruled = source.kind == applet::ValueSource::Default
                           || (source.kind == applet::ValueSource::Rule && (!cause || cause->IsShadowValid()));
        if (!ruled || now == it.value()
            || (cause && applet::ItemValue::ToText(cause->Type(), cause->Value(), cause->Style()) == now)
            || clsRecordMgr::TwinTold(m_uploadDifferences, item->Name(), now)
            || std::any_of(m_uploadDifferences.cbegin(), m_uploadDifferences.cend(),
                           [&](const Difference& told) { return told.items.contains(item->Name()); }))
            continue;
        applet::AppletTrace::Info(QStringLiteral("%1: %2 is %3 in the project, %4 before the upload: set by the rules, not read")
                                      .arg(kSource, item->Name(), now, it.value()));
        m_uploadDifferences << ItemDifference(Difference::Kind::RuledInUpload, *item, it.value(), now);
    }
}

void clsUpDownloadMgr::TakeHeldBeforeReads()
{
    m_heldBeforeReads.clear();
    const auto manager = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr;
    for (int32_t handle = 1; manager && handle <= manager->ItemCount(); ++handle)
        if (const applet::AppletItem* item = manager->Item(handle);
            item && item->IsPersistent() && item->IsDeviceParameter())
            m_heldBeforeReads.insert(handle, applet::ItemValue::ToText(item->Type(), item->Value(), item->Style()));
}

comm::TransferOutcome::Refusal clsUpDownloadMgr::DatasetRefusal() const
{
    using Refusal = comm::TransferOutcome::Refusal;
    const auto view = m_view.lock();
    const auto check = view && view->Components().Contains(kDatasetValidKey)
                           ? std::dynamic_pointer_cast<clsDatasetValid>(view->Components().Item(kDatasetValidKey))
                           : nullptr;
    if (!check) {
        Refusal refusal;
        refusal.kind = Refusal::Kind::DatasetMismatch;
        refusal.mismatch = Refusal::Mismatch::NotCheckable;
        return refusal;
    }
    Refusal refusal = check->DownloadRefusal();
    if (refusal.kind != Refusal::Kind::DatasetMismatch)
        return refusal;
    // A value the check compares that the project lacks is named as the cause.
    QStringList lacked;
    if (const auto manager = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr)
        for (const char* name : kDatasetCheckItems)
            if (const int32_t handle = manager->HandleOf(QLatin1String(name));
                handle > 0 && manager->SourceOf(handle).kind == applet::ValueSource::Default)
                lacked << QLatin1String(name);
    if (!lacked.isEmpty()) {
        refusal.kind = Refusal::Kind::DatasetLacks;
        refusal.items = lacked;
    }
    return refusal;
}

void clsUpDownloadMgr::RestoreLockAfter(const QString& failedSequence, const Halt& why, End end)
{
    const auto records = RecordManager();
    const QStringList written = records ? records->WrittenRecords() : QStringList();
    // Nothing written, nor sent without an answer: the device keeps its lock as it was.
    if (written.isEmpty() && (!records || records->Unanswered().isEmpty())) {
        FailTransfer(why, end, Lock::Untouched);
        return;
    }
    // The lock's own write failed: the first step unlocked the device, and
    // nothing locks it again.
    if (failedSequence.compare(kDownloadWriteLock, Qt::CaseInsensitive) == 0) {
        FailTransfer(why, end, Lock::MayBeUnlocked);
        return;
    }
    // The first step unlocked the device; it is not left so. What reached the
    // device is what was written before the lock is written again.
    m_restoreWritten = written;
    m_restoreInFlight = records ? records->StoppedInFlight() : QString();
    m_restoreReason = why;
    m_restoreEnd = end;
    ClearRecordErrors(); // the error that cut the download off is in why
    m_abortPending = false; // an abort ends here, with the lock written again
    m_lockRestoring = true;
    m_downloadRunning = true;
    Halt notStarted;
    if (!Run(kDownloadWriteLock, false, &notStarted)) {
        m_lockRestoring = false;
        FailTransfer(LockNotWritten(notStarted), m_restoreEnd, Lock::MayBeUnlocked);
    }
}

clsUpDownloadMgr::Halt clsUpDownloadMgr::LockNotWritten(const Halt& failure)
{
    m_outcome.lockCause = failure.cause;
    m_outcome.lockSequence = failure.sequence;
    Halt why = m_restoreReason;
    why.trace += QStringLiteral("; the write lock was not written again: ") + failure.trace;
    return why;
}

clsUpDownloadMgr::Halt clsUpDownloadMgr::CutOff(Halt failure)
{
    failure.trace += QStringLiteral("; the download was cut off there");
    return failure;
}

clsUpDownloadMgr::Halt clsUpDownloadMgr::StoppedIn(const QString& sequence)
{
    const auto records = RecordManager();
    m_outcome.busyRecord = records ? records->BusyRecord() : QString();
    return {Cause::StoppedIn, sequence,
            m_outcome.busyRecord.isEmpty()
                ? QStringLiteral("the download was stopped in sequence %1").arg(sequence)
                : QStringLiteral("the download was stopped in sequence %1 while the device answered record %2 busy")
                      .arg(sequence, m_outcome.busyRecord)};
}

bool clsUpDownloadMgr::StoppedByFrame()
{
    // A record ended at once (its answer refused as invalid, its request not
    // built) stops its sequence as a cancel does: that step failed.
    const auto records = RecordManager();
    if (records && !records->FirstFailure().record.isEmpty()
        && records->FirstFailure().noAnswer != comm::TransferOutcome::NoAnswer::Lost)
        return false;
    return HeadCancelled();
}

bool clsUpDownloadMgr::HeadCancelled()
{
    if (m_chainHead.isEmpty())
        return false;
    double control = 0;
    if (const QString unreadable = ReadControl(m_chainHead, control); !unreadable.isEmpty()) {
        applet::AppletTrace::Error(QStringLiteral("%1: %2").arg(kSource, unreadable));
        return false;
    }
    return control == applet::SequenceAction::Stop;
}

void clsUpDownloadMgr::FailTransfer(const Halt& why, End end, Lock lock)
{
    const auto records = RecordManager();
    // A record without a valid answer, or a device no longer connected, is
    // a lost connection, whatever stopped the chain then.
    // An answer refused as invalid, or a request never built, leaves the
    // connection standing.
    if ((end == End::Failed || end == End::Stopped) && records
        && (!records->Connected()
            || (!records->FirstFailure().record.isEmpty()
                && records->FirstFailure().responseCode == comm::TransferOutcome::kNoResponseCode
                && records->FirstFailure().noAnswer == comm::TransferOutcome::NoAnswer::Lost)))
        end = End::ConnectionLost;
    m_outcome.end = end;
    m_outcome.lock = m_outcome.download ? lock : Lock::Untouched;
    m_outcome.cause = why.cause;
    m_outcome.sequence = why.sequence;
    m_outcome.reason = why.trace;
    // What the device refused, and what it took otherwise, is told after a failed download too.
    if (!m_sent.isEmpty())
        TellDifferences();
    m_sent.clear();
    Publish();
    m_unsent.clear();
    m_devicesValues.clear();
    m_failureReason = why.trace;
    m_uploadRunning = false;
    m_downloadRunning = false;
    const QString account = comm::transferoutcome::FailureText(m_outcome);
    applet::AppletTrace::Error(QStringLiteral("%1: the transfer failed (%2): %3")
                                   .arg(kSource, comm::transferoutcome::EndName(m_outcome.end), account));
    SetTransferFailure(account);
    SetTransferCompleted(kTransferFailed);
}

void clsUpDownloadMgr::EndTransfer()
{
    if (RecordErrorPassedOver()) {
        FailTransfer({Cause::ErrorPassedOver, QString(), QStringLiteral("a record failed and its error was passed over")},
                     End::Failed,
                     Lock::WrittenAgain);
        return;
    }
    // Told by the frame before the end: what the device took other than it was sent.
    m_outcome.end = End::Success;
    m_outcome.lock = m_outcome.download ? Lock::WrittenAgain : Lock::Untouched;
    m_outcome.reason.clear();
    TellDifferences();
    m_sent.clear();
    Publish();
    m_unsent.clear();
    m_devicesValues.clear();
    SetTransferCompleted(kTransferDone);
}

void clsUpDownloadMgr::Publish()
{
    // The next upload of this connection names what changes from here.
    TakeHeldBeforeReads();
    const auto records = RecordManager();
    if (records) {
        m_outcome.written = m_restoreWritten.value_or(records->WrittenRecords());
        if (m_restoreWritten && !m_restoreInFlight.isEmpty()
            && records->WrittenRecords().contains(m_restoreInFlight, Qt::CaseInsensitive))
            m_outcome.written << m_restoreInFlight;
        const clsRecordMgr::Failure& failure = records->FirstFailure();
        m_outcome.failedRecord = failure.record;
        m_outcome.command = failure.command;
        m_outcome.responseCode = failure.responseCode;
        m_outcome.noAnswer = failure.noAnswer;
        m_outcome.notEncoded = failure.notEncoded;
        m_outcome.unanswered = records->Unanswered();
    }
    m_restoreWritten.reset();
    m_restoreInFlight.clear();
    const auto& manager = m_CurrentRecordState ? m_CurrentRecordState->Manager() : nullptr;
    if (manager)
        manager->SetTransferOutcome(m_outcome);
    else
        applet::AppletTrace::Error(QStringLiteral("%1: no item manager to tell the transfer's outcome").arg(kSource));
}

bool clsUpDownloadMgr::Run(const QString& name, bool force, Halt* notStarted)
{
    try {
        const auto sequence = m_sequences.Item(name);
        if (force)
            sequence->Force();
        else
            sequence->Start();
        return true;
    } catch (const std::exception& error) {
        const Halt why{Cause::NotStarted, name,
                       QStringLiteral("sequence %1 did not start: %2").arg(name, corvane::Describe(error))};
        if (notStarted)
            *notStarted = why;
        else
            FailTransfer(why);
        return false;
    }
}

void clsUpDownloadMgr::SetTransferCompleted(const QString& value)
{
    try {
        m_items.Item(QStringLiteral("TransferCompleted"))->SetStringValue(value);
    } catch (const std::exception& error) {
        applet::AppletTrace::Error(
            QStringLiteral("%1: XXXTransferCompletedXXX not written (%2): %3").arg(kSource, value, corvane::Describe(error)));
    }
}

void clsUpDownloadMgr::SetTransferFailure(const QString& why)
{
    SetText(QStringLiteral("TransferFailure"), why);
}

void clsUpDownloadMgr::SetText(const QString& key, const QString& text)
{
    try {
        m_items.Item(key)->SetStringValue(text);
    } catch (const std::exception& error) {
        applet::AppletTrace::Error(
            QStringLiteral("%1: item %2 not written: %3").arg(kSource, key, corvane::Describe(error)));
    }
}

QString clsUpDownloadMgr::Read(const QString& key)
{
    return m_items.Item(key)->StringValue().trimmed();
}

std::shared_ptr<clsRecordMgr> clsUpDownloadMgr::RecordManager() const
{
    const auto view = m_view.lock();
    if (!view || !view->Components().Contains(kRecordMgrKey))
        return nullptr;
    return std::dynamic_pointer_cast<clsRecordMgr>(view->Components().Item(kRecordMgrKey));
}

bool clsUpDownloadMgr::RecordErrorPassedOver() const
{
    const auto records = RecordManager();
    return records && records->TransferFailed();
}

void clsUpDownloadMgr::NoteStep(const QString& name)
{
    if (!m_outcome.steps.contains(name, Qt::CaseInsensitive))
        m_outcome.steps << name;
}

void clsUpDownloadMgr::ClearRecordErrors()
{
    if (const auto records = RecordManager())
        records->ClearTransferFailed();
}
