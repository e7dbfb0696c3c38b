#pragma once
// The upload and download chains. Only the first sequence of a transfer is
// started from outside ("upload" to read the device, "downloadAi" to write
// it); each time a sequence of the chain ends, the next one is picked from
// the device's bus kind, its enabled functions, its software revision and its
// linearisation type, and started. "XXXTransferCompletedXXX" reads "0" while
// a chain runs, "1" when it ended well and "2" when it failed (a sequence the
// host stopped, a record whose error was passed over, an abort), so the FDT
// side never takes a broken transfer for a good one; "XXXTransferFailureXXX"
// then says why in words for a trace; how the chain ended, with everything
// the device or the rules left otherwise, is the outcome (Outcome()), which
// the item manager keeps for the frame and the window. The end of a good upload
// raises UploadCompleted. On a device that can be busy, once a record was
// written, every upload step is followed by "SetEnableBurnDelay". The
// sequence "download" that the FDT side forces writes what "downloadAi" writes
// and goes on with the same chain. Only those two begin a download chain: a
// block's sequence that a page runs itself is followed by nothing. Before
// either writes, a device whose revision or flow function is not the one the
// project was read with is refused, each twin pair is given one value, and a
// dataset that does not fit the device (the window's compatibility check) or
// a value that does not fit its item is refused: the download sends what the
// project holds and shows, or nothing.
#include "corvane/frame/IStartAlwaysComp.h"
#include "corvane/rules/EnteredRanges.h"
#include "pioextensions/clsAppItemCollection.h"
#include "pioextensions/clsSeqItemCollection.h"
#include "platform/comm/TransferOutcome.h"
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QVariant>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

class IChangeUnitValue;
class IDeviceInfo;
class clsRecordMgr;
class clsStartAlwaysView;
namespace applet {
class AppletItem;
struct DescRecord;
class Description;
class clsAppletItemManager;
}

class clsUpDownloadMgr : public QObject, public IStartAlwaysComp {
    Q_OBJECT
public:
    // Values of "XXXTransferCompletedXXX".
    static inline const QString kTransferRunning = QStringLiteral("0");
    static inline const QString kTransferDone = QStringLiteral("1");
    static inline const QString kTransferFailed = QStringLiteral("2");

    clsUpDownloadMgr();
    ~clsUpDownloadMgr() override;
    clsUpDownloadMgr(const clsUpDownloadMgr&) = delete;
    clsUpDownloadMgr& operator=(const clsUpDownloadMgr&) = delete;

    void Register(const std::shared_ptr<IViewEx>& myView) override;
    void UnRegister() override;
    // Stops the next chain step; a running chain ends as failed.
    void Abort() override;
    void HandleUploadCompleted() override {}

    // Advance the chain and return the next sequence, or "" at its end (which
    // writes the transfer's result). "" at once while not registered.
    QString GetNextUploadSequenceName();
    QString GetNextDownloadSequenceName();

    bool Registered() const { return m_registered; }
    bool BurnDelayPending() const { return m_burnDelayPending; }
    bool AbortPending() const { return m_abortPending; }
    bool UploadRunning() const { return m_uploadRunning; }
    bool DownloadRunning() const { return m_downloadRunning; }
    int16_t UploadIndex() const { return m_uploadIndex; }
    int16_t DownloadIndex() const { return m_downloadIndex; }
    // The reason the last transfer failed; empty after a good one.
    const QString& FailureReason() const { return m_failureReason; }
    // How the last transfer ended; also told to the item manager
    // (SetTransferOutcome) before "XXXTransferCompletedXXX" says it ended.
    const comm::TransferOutcome& Outcome() const { return m_outcome; }

signals:
    void UploadCompleted();

public slots:
    // Called by name by the sequence items: (sequence name, sequence state).
    void seqUpload_StatusChanged(const QString& name, int status);
    void seqInitialDownload_StatusChanged(const QString& name, int status);
    void seqDownload_StatusChanged(const QString& name, int status);
    void seqSetEnableBurnDelay_StatusChanged(const QString& name, int status);
    void seqDisableBurnDelay_StatusChanged(const QString& name, int status);
    void m_CurrentRecordState_ValueChanged(const QString& appItemValue);

private:
    // Why a chain ends where it does: the cause and the sequence the outcome
    // carries, and the words the trace gives it.
    struct Halt {
        comm::TransferOutcome::Cause cause = comm::TransferOutcome::Cause::None;
        QString sequence;
        QString trace;
        bool Ended() const { return cause != comm::TransferOutcome::Cause::None; }
    };
    QStringList UploadList();
    QStringList DownloadList();
    // Advances index along list; "" past its end.
    static QString NextEntry(const QStringList& list, int16_t& index);
    bool LinearisedByCurve();
    // Whether the download writes the user curve: it is selected and edited,
    // or the device is not known to hold the project's curve (a project
    // opened from a file, a curve read from another device).
    bool CurveToWrite();

    // A transfer begins: its failure marks and outcome of earlier transfers are dropped.
    void BeginTransfer(bool download);
    // Why the step of sequence name that just ended failed (the host left
    // the sequence stopped, or a record error was passed over); no cause when it did not.
    Halt StepFailure(const QString& name);
    // The device checked against the project's identity and the twin pairs
    // given one value before the first sequence name of a download writes;
    // false: it does not run, stopped, and the download failed with the reason.
    bool DeriveBeforeDownload(const QString& name);
    // Every value the download chain that begins with sequence first will
    // send, checked against its item and encoded as its record sends it;
    // "" when all fit, else which item of which record does not and why.
    comm::TransferOutcome::Refusal CheckBeforeWriting(const applet::clsAppletItemManager& manager, const QString& first);
    // Whether a value the project lacks is still to be read before the first write.
    bool AwaitsLackedValue(const applet::clsAppletItemManager& manager) const;
    // Everything the chain that begins with first will send, judged before
    // its first write (as it derives unless a value the project lacks is
    // still to be read, and once the device's values read first are taken):
    // the dataset against the device, the ranges against its minimum spans,
    // each value (CheckBeforeWriting), the user curve.
    comm::TransferOutcome::Refusal ChainRefusal(const applet::clsAppletItemManager& manager, const QString& first);
    // Keeps in the outcome whether the device and the dataset hold the
    // write lock, and what the chain beginning with first gives the device
    // of its tag and descriptor (as the device last answered them).
    // The values the rules set otherwise as the ranges were given back
    // (before: each item's value, by handle from 1, before they were): not
    // the ends themselves, nor a copy of one.
    static QList<int32_t> DerivedFromRanges(const applet::clsAppletItemManager& manager, const QList<QVariant>& before,
                                            const QList<EnteredRanges::GivenBack>& givenBack);
    void KeepLockAndTag(const applet::clsAppletItemManager& manager, const QString& first);
    // The download is refused before its first write (refusal): the chain's
    // sequence name, stopped, ends it; how says where it stood.
    void RefuseBeforeFirstWrite(const QString& name, const comm::TransferOutcome::Refusal& refusal, const QString& how);
    // The values read ahead of the chain (readFirst, run first by sequence
    // first) are taken when the read record before the first write record
    // ends: that record, and how many of its ends come before it.
    void SetGate(const applet::Description& description, const QString& first, const QStringList& readFirst);
    // A record ended: at the gate, the device's values read first are taken
    // and what goes out is checked again while the sequence has not yet
    // started its next record; a refusal stops it, so nothing is written.
    void RecordEnded(const QString& record);
    // The sequences of the download chain that begins with first, in order.
    QStringList ChainFrom(const QString& first);
    // The values every write record of that chain sends, as they stand before its first write.
    void KeepSentValues(const applet::clsAppletItemManager& manager, const QString& first);
    // The items the chain beginning with first writes that are not the
    // project's to give: the device's own, and those the stored project
    // lacks. Each is sent as the device holds it (read in this connection,
    // or by a read record of the chain before the write); "" or which one's
    // value this device never answered.
    comm::TransferOutcome::Refusal KeepDevicesValues(const applet::clsAppletItemManager& manager, const QString& first);
    // Has the sequence first, waiting in its request state, read the items
    // first by the read records of this device's upload; the items no such
    // record reads (all of them when the host refuses).
    QStringList ReadFirst(const applet::clsAppletItemManager& manager, const QString& first, const QStringList& items);
    // The read records of this device's upload that read any of the items;
    // the items they read are taken out of the list.
    QStringList UploadReaders(const applet::clsAppletItemManager& manager, QStringList& items);
    // The project takes the device's value of such an item before a record
    // sends it; a value that differed, or a missing one, is named once.
    void TakeDevicesValue(applet::clsAppletItemManager& manager, int32_t handle);
    // The project takes every such value the device answered so far; where
    // one the project lacked is among them, the rules derive again what
    // they derived from it as the values entered.
    void TakeKnownDevicesValues();
    // The rules derive again (how, for the trace) from what the project now
    // holds, the user's values kept as they are; false without a view.
    bool DeriveAgain(applet::clsAppletItemManager& owner, const QString& how);
    // The project takes the device's values the rules judge every other
    // value by that it lacked (identity, by handle) and the rules derive
    // again from them; each one named as the device's value kept.
    QList<comm::TransferOutcome::Difference> TakeLackedIdentity(applet::clsAppletItemManager& manager,
                                                                const QList<int32_t>& identity);
    // The ranges the rules set by another device's values, judged by this
    // device's as read so far, given back and named; what goes out of them
    // follows (of the record sending, or of every record when null).
    void GiveBackRanges(applet::clsAppletItemManager& manager, const applet::DescRecord* sending);
    // A write record is about to be sent: the device's values it carries.
    void BeforeRecordWrite(const QString& record);
    // The items of the project's that hold a value of their own (other than
    // the device last answered, or than the default where it never did) and
    // that no record of the chain beginning with first carries, each with
    // why this device does not get it.
    void KeepUnsentValues(const applet::clsAppletItemManager& manager, const QString& first);
    // The values of the device's own that the read records of the download
    // answered (the temperature block's limits, the hardware revision ...)
    // and that the project held otherwise: taken as the device holds them,
    // each named.
    void TakeDevicesSettingsRead();
    // Each item kept by KeepUnsentValues, with why it is not sent.
    QList<comm::TransferOutcome::Difference> UnsentDifferences() const;
    // A difference of one item, named by the item and its description's label.
    comm::TransferOutcome::Difference ItemDifference(comm::TransferOutcome::Difference::Kind kind,
                                                     const applet::AppletItem& item, const QString& sent,
                                                     const QString& taken) const;
    // What the end of a transfer tells, into the outcome's differences: the
    // records the device refused, the values it took otherwise than sent,
    // what the upload's end told, the device's values the download kept,
    // what it did not send, and every other item the project now holds
    // otherwise than it was sent. A twin pair is told once.
    void TellDifferences();
    // What the end of an upload tells: every value a read record of the
    // chain brought that the project holds otherwise once the rules ran on
    // the device's answers, with what the device holds.
    void TellUploadDifferences();
    // The project's device values as it holds them now: what an upload
    // compares the values it does not read with. Taken as the connection
    // is made, before the device's first answer, and again as each
    // transfer ends.
    void TakeHeldBeforeReads();
    // Why the dataset does not fit the connected device (module, cell,
    // multivariable function), as the window's check finds, naming a value
    // the check compares that the project lacks; no refusal when it fits.
    comm::TransferOutcome::Refusal DatasetRefusal() const;
    // A download step failed after records were written (why): the lock the
    // download was to leave is written before the chain ends as failed (end).
    void RestoreLockAfter(const QString& failedSequence, const Halt& why,
                          comm::TransferOutcome::End end = comm::TransferOutcome::End::Failed);
    // The control value of sequence name; "" or why it is not readable.
    QString ReadControl(const QString& name, double& control);
    // The sequence that began the running download was stopped from outside.
    // Why the download ended where the frame stopped it, with the record the
    // device was answering busy then.
    Halt StoppedIn(const QString& sequence);
    // The chain's own end (m_restoreReason) with why the write lock was not
    // written again after it (failure), told to the outcome.
    Halt LockNotWritten(const Halt& failure);
    // A download step's failure that cut the download off where it was.
    static Halt CutOff(Halt failure);
    // Whether the frame cancelled the chain, rather than a record failing its step.
    bool StoppedByFrame();
    bool HeadCancelled();
    // Ends the running chain as failed (end; the lock as it was left):
    // the outcome told, traced, "2" written, no further step.
    void FailTransfer(const Halt& why, comm::TransferOutcome::End end = comm::TransferOutcome::End::Failed,
                      comm::TransferOutcome::Lock lock = comm::TransferOutcome::Lock::Untouched);
    // "1" for a good end, "2" when a record error was passed over meanwhile.
    void EndTransfer();
    // Completes the outcome with the records written and the failed one and
    // tells it to the item manager.
    void Publish();
    // Starts (or forces) the next sequence; a refusal fails the transfer
    // (false), or only says why in notStarted when that is given.
    bool Run(const QString& name, bool force, Halt* notStarted = nullptr);
    void UploadStep();
    // Starts the next sequence of the download chain; at its end, nothing.
    void DownloadStep();

    void SetTransferCompleted(const QString& value);
    // "XXXTransferFailureXXX": why the last transfer failed, for the frame to tell.
    void SetTransferFailure(const QString& why);
    // Writes a text item by its key; a failure is traced.
    void SetText(const QString& key, const QString& text);
    QString Read(const QString& key);
    std::shared_ptr<clsRecordMgr> RecordManager() const;
    bool RecordErrorPassedOver() const;
    // A step of the transfer's chain begins: the outcome names its records by it.
    void NoteStep(const QString& name);
    void ClearRecordErrors();

    bool m_registered = false;
    std::weak_ptr<clsStartAlwaysView> m_view;
    clsAppItemCollection m_items;
    clsSeqItemCollection m_sequences;
    std::shared_ptr<IDeviceInfo> m_deviceInfo;
    std::shared_ptr<IChangeUnitValue> m_converter;
    std::shared_ptr<clsAppItem> m_CurrentRecordState;
    bool m_burnDelayPending = false;
    bool m_abortPending = false;
    // An upload chain runs: from a request of one of its sequences to its end.
    bool m_uploadRunning = false;
    // A download chain runs: from a request of one of its sequences to its end.
    bool m_downloadRunning = false;
    // The single-sequence download runs.
    bool m_initialDownloadRunning = false;
    int16_t m_uploadIndex = 0;
    int16_t m_downloadIndex = 0;
    int32_t m_uploadPhase = 0;
    int32_t m_burnDelayPhase = 0;
    QString m_failureReason;
    // Item handle and value of what the running download sends, in the order sent.
    QList<QPair<int32_t, QVariant>> m_sent;
    // What the running download sends as the device holds it, and whether the stored project lacked it.
    QHash<int32_t, bool> m_devicesValues;
    // Each of them named, the device's own that differed and every one the project lacked.
    QList<comm::TransferOutcome::Difference> m_devicesValueDifferences;
    // The values read before the first write were taken (at the first write).
    bool m_devicesValuesTaken = false;
    // The read record whose end is the last before the first write, its
    // sequence, and how many of its ends are still to come until then.
    QString m_gateRecord;
    QString m_gateSequence;
    int m_gateEnds = 0;
    // Item handle and why the running download does not send it.
    QList<QPair<int32_t, comm::TransferOutcome::Difference::NotSentReason>> m_unsent;
    // What the end of the last upload told (TellUploadDifferences).
    QList<comm::TransferOutcome::Difference> m_uploadDifferences;
    // Each device value of the project's as TakeHeldBeforeReads found it, by item handle.
    QHash<int32_t, QString> m_heldBeforeReads;
    bool m_connected = false;
    // The lock is written again after a failed step; why that step failed.
    bool m_lockRestoring = false;
    // An abort after the first write: the lock is written again once the
    // step it stopped has ended.
    bool m_abortRestoring = false;
    Halt m_restoreReason;
    comm::TransferOutcome::End m_restoreEnd = comm::TransferOutcome::End::Failed;
    // What was written before the lock is written again, and the write
    // stopped then while its answer was on its way: written once the device
    // answers the lock's write.
    std::optional<QStringList> m_restoreWritten;
    QString m_restoreInFlight;
    comm::TransferOutcome m_outcome;
    // The sequence that began the running download ("downloadAi", "download").
    QString m_chainHead;
};
