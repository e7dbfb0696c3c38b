#pragma once
// The record manager: hooks every record of the device description, publishes
// the last record's name, state and response bytes in "currentRecord",
// "currentRecordState" and "currentResponseCode", and decides per bus kind
// how a record with a failed response goes on: accept, repeat, ignore, or
// abort all running transfers, asking the user where the response calls for
// it.
//
// Beyond answering the record it keeps two things the transfer chain reads:
// TransferFailed() is set whenever an error could not be put before the user
// (no form open, no engineering context) and was passed over, or a record
// never stopped reporting busy; the chain clears it when it starts. A busy
// record is answered "repeat" at once (the applet host waits before it sends
// the record again) until kMaxRepeats, when the shared abort is requested.
#include "corvane/frame/IStartAlwaysComp.h"
#include "pioextensions/clsAppItemCollection.h"
#include "pioextensions/clsRecItemCollection.h"
#include "platform/comm/TransferOutcome.h"
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class IDeviceInfo;
class IViewEx;

class clsRecordMgr : public QObject, public IStartAlwaysComp {
    Q_OBJECT
public:
    static constexpr int kMaxRepeats = 100;

    clsRecordMgr();
    ~clsRecordMgr() override;
    clsRecordMgr(const clsRecordMgr&) = delete;
    clsRecordMgr& operator=(const clsRecordMgr&) = delete;

    // IStartAlwaysComp. Abort has nothing to do: no repeat waits here.
    void Register(const std::shared_ptr<IViewEx>& myView) override;
    void UnRegister() override;
    void Abort() override;
    void HandleUploadCompleted() override {}

    bool Registered() const { return m_registered; }
    bool TransferFailed() const { return m_transferFailed; }
    void ClearTransferFailed() { m_transferFailed = false; }
    // Whether a write record was not carried out (refused, or its error
    // passed over by the user) since ClearNotices; each fails the transfer.
    bool AnyRefused() const;
    // The write records that ended well since the last clear, in order. A
    // write stopped while its answer was on its way counts once the device
    // answered a later request (it answers one at a time, in order).
    const QStringList& WrittenRecords() const { return m_written; }
    void ClearWrittenRecords()
    {
        m_written.clear();
        m_stoppedInFlight.clear();
    }
    // The write record stopped while its answer was on its way, for which no
    // later answer came: the device may have carried it out, and a request
    // sent after it waited behind it. Empty when there is none.
    const QString& StoppedInFlight() const { return m_stoppedInFlight; }
    // The records the device did not carry out, and what it took other than
    // it was sent (a value set to the nearest it can hold) or with a warning
    // (a span too small), as data in the order they came, since the last
    // clear; a pair of items that carries one device value is told once.
    const QList<comm::TransferOutcome::Difference>& Differences() const { return m_differences; }
    // Whether the twin of the item is among the told differences with the same value.
    static bool TwinTold(const QList<comm::TransferOutcome::Difference>& told, const QString& item,
                         const QString& taken);
    // Clears the differences: a transfer begins.
    void ClearNotices() { m_differences.clear(); }
    const clsRecItemCollection& Records() const { return m_records; }
    // The first record that failed since the last clear, with its command
    // and the device's response code (comm::TransferOutcome::kNoResponseCode
    // without a valid answer). A record sent again (a busy device's, the
    // user's Retry) has not failed unless its repeat fails; a response the
    // rules accept is no failure.
    using NoAnswer = comm::TransferOutcome::NoAnswer;
    struct Failure {
        QString record;
        int command = -1;
        int responseCode = -1;
        bool sent = true; // false: its request never went out
        // Without a response code: whether none came, one was refused as
        // invalid, or the request could not be built (then the value its
        // field cannot carry).
        NoAnswer noAnswer = NoAnswer::Lost;
        comm::TransferOutcome::Value notEncoded = {};
    };
    const Failure& FirstFailure() const { return m_failure; }
    // The record the device answered busy last, whose repeat is due; empty
    // once it is sent again or another record runs.
    const QString& BusyRecord() const { return m_busyRecord; }
    // The write record that was sent and got no valid answer: the one stopped
    // while its answer was on its way (a request after it never went out),
    // else the first failure, when it is one. The device may have carried it
    // out. Empty when there is none.
    QString Unanswered() const;
    void ClearFirstFailure() { m_failure = Failure{}; }
    // Whether the device is connected now.
    bool Connected();

signals:
    // A write record is about to build its request from the dataset.
    void WriteStarting(const QString& record);
    // A record ended (ready), before its sequence goes on to the next one.
    void RecordEnded(const QString& record);

public slots:
    // The hook of every record ("RecordItem_StatusChanged", found without
    // regard to case). Each step goes on past its own errors, which are traced.
    void recordItem_StatusChanged(const QString& name, int status);

private:
    void HookRecords(const std::shared_ptr<applet::clsAppletItemManager>& manager);
    // Follows the record under way: a write the device answered is written;
    // one stopped before its answer waits for a later answer.
    void NoteWritten(const QString& name, int status, const QByteArray& response);
    // Keeps the first failed record of a record state; a repeat forgets it.
    void NoteFailure(const QString& name, int status, const QByteArray& response);
    void ForgetFailure(const QString& name);
    // Whether a record state is a failure without a valid answer.
    static bool NoValidAnswer(int status);
    // The item of a write record whose value its field cannot carry, and that value.
    comm::TransferOutcome::Value NotEncoded(const QString& recordName) const;
    void HartRules(clsRecordItem& record, int status, const QByteArray& response);
    void FieldbusRules(clsRecordItem& record, int status, const QByteArray& response);
    // A write record the device carried out with a warning (response code):
    // the project takes the values of the response, and the notice tells
    // them; false when the record is no write record of the description.
    bool TakeDeviceValues(clsRecordItem& record, const QByteArray& response, int code);
    bool IsWriteRecord(const clsRecordItem& record) const;
    // The question's text for codes 9 and 10 of a command.
    QString RangeReason(int command, int code);
    // A write the device did not carry out: the transfer fails, and why is told.
    void Refuse(const clsRecordItem& record, int command, const QString& reason, int responseCode);
    using Difference = comm::TransferOutcome::Difference;
    // The items a record carries to the device, a twin pair once.
    QStringList CarriedItems(const QString& recordName) const;
    // The items a record carries whose value the device does not hold yet:
    // what the user set; all it carries when it holds each.
    QStringList SetItems(const QString& recordName) const;
    // The description's label of an item or a record.
    QString Caption(const QString& name) const;
    void HartMessage(clsRecordItem& record, const QString& text, int responseCode, const QByteArray& response);
    // Shows text (detailed: with the record name and response byte 3 in
    // front) with style and answers the record by the button pressed.
    void ShowAndAnswer(clsRecordItem& record, const QString& text, int32_t style, bool detailed,
                       const QByteArray& response);
    // The message-box rule; when it forbids the box the error is traced, the
    // transfer marked failed and the record answered "ignore".
    bool BoxAllowedElsePassOver(clsRecordItem& record, const QString& what);
    void AnswerByButton(clsRecordItem& record, int32_t button);
    // Answers repeat, or requests the abort once kMaxRepeats are used up; whether it repeats.
    bool RepeatBounded(clsRecordItem& record, const QString& why);
    void Answer(clsRecordItem& record, int32_t action);
    void RequestAbort(const QString& why);
    QString Text(int32_t textId, bool* lookupFailed = nullptr);
    QString CurrentRecord();
    // The function the running sequence belongs to, as the user knows it; empty when none runs.
    QString RunningFunction();
    bool SilentRecord();

    bool m_registered = false;
    bool m_debugMode = false;
    bool m_transferFailed = false;
    std::weak_ptr<IViewEx> m_view;
    std::shared_ptr<applet::clsAppletItemManager> m_manager;
    std::shared_ptr<IDeviceInfo> m_deviceInfo;
    clsAppItemCollection m_items;
    clsRecItemCollection m_records;
    QStringList m_written;
    QList<comm::TransferOutcome::Difference> m_differences;
    QString m_writing; // the write record under way
    QString m_active;  // the record whose request is under way
    QString m_stoppedInFlight;
    Failure m_failure;
    QString m_repeatRecord;
    QString m_busyRecord;
    int m_repeats = 0;
};
