#pragma once
// How an upload or a download of a device's dataset ended, as one value: the
// device application fills it at the end of its transfer chain, the DTM hands
// it to the frame with the transfer's end, and the command line and the
// device window each render it in their own words. Every fact is data: no
// reader learns how a transfer ended from a text.
#include <QString>
#include <QList>
#include <QStringList>
#include <cstdint>

namespace comm {

struct TransferOutcome {
    enum class End {
        Success,        // every step ran and the device carried out every record
        Failed,         // a step or a record failed
        Refused,        // refused before the first write: nothing reached the device
        Stopped,        // cancelled or aborted by the user or the frame
        TimedOut,       // cancelled because the frame's time ran out
        ConnectionLost, // the device stopped answering
    };
    // What the device's write lock was left as.
    enum class Lock {
        Untouched,    // nothing was written: the lock is as it was
        WrittenAgain, // the write lock was written again as the dataset holds it
        MayBeUnlocked // the first write unlocked the device and the lock was not written again
    };
    static constexpr int kNoResponseCode = -1;

    // One value as two sides hold it: `device` what the device holds (or
    // the connected device answered), `project` what the project holds or
    // held; `unit` the unit both are in, where the project names one.
    struct Value {
        QString item;
        QString device;
        QString project;
        QString unit;
        bool operator==(const Value&) const = default;
    };

    // One thing the device (or the rules, or the download itself) left
    // otherwise than the project holds it, so that each reader names it in
    // its own words: the window by the caption the page shows, the command
    // line by item name.
    struct Difference {
        enum class Kind {
            Taken,            // the device took the item as `taken`, `sent` was sent
            TakenWithWarning, // the device carried out the record with a warning, as sent
            Refused,          // the device did not carry out the record
            ChangedInProject, // the project holds `taken` after the download, `sent` was sent
            SetByRules,       // the rules set `taken` as the upload ended; the device holds `sent`
            DevicesOwn,       // the device's own value: the device keeps `taken`, the project stored `sent`
            MissingKept,      // missing from the stored project: the device keeps its value `taken`
            NotSent,          // the project's value `sent` is not sent to this device, for `notSent`
            RangeGivenBack,   // a range the rules had set by another device's values takes its
                              // stored ends again before it is sent: `items` its two ends, `sent` and
                              // `taken` the low and the high end it takes, in `unit`; `judgedBy`
                              // the values of the device's own this device holds otherwise
            SentByRules,      // the rules set the project's `sent` (on a change of `cause`), and it is
                              // sent over the device's `taken` (empty: not read in this connection)
            RuledNotRead,     // an upload read no value of the item: the rules set the project's
                              // `taken` (on a change of `cause`) where the project held `sent`
            RuledInUpload,    // an upload read no value of the item: the rules set the project's
                              // `taken` while the connection read the device (on a change of
                              // `cause`), where the project held `sent` before it
        };
        // Where the project's value of the item came from, as the download found it.
        enum class Source {
            Unknown, // no item's value, or not told
            Stored,  // the user's: a stored file, a page, a chosen default dataset
            Twin,    // the other item of a pair that carries one device value (`cause`)
            Device,  // read from the device in this connection
            Rule,    // set by the rules on a change of `cause`
            Default, // the description's: nobody gave it
        };
        // Why a value of the project's is not sent (NotSent).
        enum class NotSentReason {
            None,
            FlowOff,        // the flow function is off
            NoPid,          // the device has no PID block
            CurveNotChosen, // the user curve is not chosen as the transfer function
            NotTaken,       // the device does not take it from a download
            Revision21,     // only a device of revision 21 or later takes it
        };
        Kind kind = Kind::Taken;
        // The item (every kind but the record's), the items the record
        // carries (TakenWithWarning), or those of them the user set, that the
        // device did not hold yet (Refused; all it carries when it held
        // each); a pair of items that carries one device value is named by
        // one of them.
        QStringList items;
        // The description's label of the first item, or of the record when
        // it carries none: what a reader without a page caption names it by.
        QString caption;
        QString sent;
        QString taken;
        // The unit the values are in, where the project names one.
        QString unit;
        QString record;
        int command = kNoResponseCode;
        int responseCode = kNoResponseCode;
        // The device's reason in the user's language where no response code
        // of the shared table names it (a fieldbus error's text).
        QString reason;
        NotSentReason notSent = NotSentReason::None;
        // RangeGivenBack: each value of the device's own this device holds
        // otherwise than the one the rules had judged the range by.
        QList<Value> judgedBy;
        Source source = Source::Unknown;
        // The item whose change (a rule's) or value (a twin's) gave the value; empty when none is known.
        QString cause;
        bool operator==(const Difference&) const = default;
    };

    // What the download gives the device of its tag or descriptor.
    struct TagChange {
        enum class Field { Tag, Descriptor };
        Field field = Field::Tag;
        QString item;
        QString device;  // as the device held it when the download began
        QString project; // what the download sends
        QString record;  // the write record that carries it
        bool operator==(const TagChange&) const = default;
    };

    // Why a download was refused before its first write: each cause a kind
    // and what it names as data (every value by its item, as the device
    // and the project hold it), so that each reader words it in its own
    // language and names the items as it names them.
    struct Refusal {
        enum class Kind {
            None,
            DeviceChanged,    // another device answers than the one the project met: `values`
                              // each identity value that differs
            TwinsDisagree,    // `items` {the item, its twin}: the item refused `value`, its twin's
            DatasetMismatch,  // the dataset does not fit the device: `mismatch` says which check
            ValueUnknown,     // this device's value of `items` is not known, and the project holds none
            ValueDoesNotFit,  // `items` of `record` cannot be sent as `value`: `unfit` says why
            ItemUnknown,      // `record` carries `items`, which the description does not know
            RangeWithoutSpan, // `values` {low end, high end} of a range are one value: no span
            CurveFallsBack,   // the user curve's X value of point `point` of `points` is not above
                              // the one before it: `values` {the point's X, the one before}
            RuleRefused,      // a rule refused a value of `items` as the values entered
            OnlyDefaults,     // the project holds nothing but the description's defaults
            DatasetLacks,     // as DatasetMismatch (`mismatch`, `values`), and the project lacks
                              // `items`, which the check compares
            SpanTooNarrow,    // the range `items` is narrower than the device's minimum span:
                              // `values` {low end, high end (project's), minimum span (device's)}
            Internal,         // the check itself could not run (no view, no description, a fault)
        };
        // Which check of the dataset against the device failed (DatasetMismatch).
        enum class Mismatch {
            None,
            ModuleType,         // `values` {the module type: the device's code, the dataset's}
            MvFunction,         // `values` {the flow function: likewise}
            RangeOutsideLimits, // `values` {low end, high end (project's), lower and upper sensor
                                // limit (device's)}, all in the range's unit
            SpanBelowMinimum,   // `values` {low end, high end (project's), minimum span (device's)}
            BeyondSensorLimits, // `values` {the end (project's), lower and upper sensor limit (device's)}
            NotCheckable,       // the check could not run
        };
        // Why a value does not fit (ValueDoesNotFit).
        enum class Unfit {
            None,
            NotFinite,  // no finite number
            NotADate,   // no day of the calendar
            OutOfRange, // outside its range `minimum` to `maximum` (empty: no bound)
            NotInList,  // no entry of the item's list
            NotCarried, // the record's field cannot carry it
        };
        Kind kind = Kind::None;
        QString record;
        QStringList items;
        QString value;
        QList<Value> values;
        Mismatch mismatch = Mismatch::None;
        Unfit unfit = Unfit::None;
        QString minimum;
        QString maximum;
        int point = 0;
        int points = 0;
        // What the refusing part said, for the trace alone: no reader renders it.
        QString trace;
        bool operator==(const Refusal&) const = default;
    };

    End end = End::Success;
    // A download writes to the device; an upload only reads it.
    bool download = false;
    // The steps (sequences) the transfer's chain ran, in the order begun:
    // the device's revision's own, by which a record is named.
    QStringList steps;
    // The write records the device carried out, in the order written.
    QStringList written;
    // A write record that was sent and whose answer was lost: the device may
    // have carried it out. Empty when every record sent was answered.
    QString unanswered;
    // The first record that failed; empty when none did.
    QString failedRecord;
    // The failed record's command and the device's response code to it
    // (kNoResponseCode: no valid answer came).
    int command = kNoResponseCode;
    int responseCode = kNoResponseCode;
    // How the failed record went without a valid answer (kNoResponseCode).
    enum class NoAnswer {
        Lost,    // none came: the response time ran out, or the connection ended
        Invalid, // an answer came that was no answer to the request: it was refused,
                 // the connection stands; the device may have carried the request out
        NotSent, // the request could not be built from the dataset: it never went out
    };
    NoAnswer noAnswer = NoAnswer::Lost;
    // NotSent: the value the failed record's field cannot carry (`item`, the
    // project's `project`); empty when it could not be told.
    Value notEncoded;
    Lock lock = Lock::Untouched;
    // Whether the device's write lock was on when the download began, and
    // whether the dataset's lock, which a download writes last, is on.
    bool lockedBefore = false;
    bool datasetLocks = false;
    // Everything left otherwise than the project holds it, in the order told.
    QList<Difference> differences;
    // What the download changes (or may have changed) of the device's tag and descriptor.
    QList<TagChange> tagChanges;
    // Why the download was refused before its first write (End::Refused).
    Refusal refusal;
    // Why a transfer that ran ended where it did, each reader wording it in
    // its own language; the sequence it names is `sequence`.
    enum class Cause {
        None,             // a success, or a refusal (`refusal` says why)
        Aborted,          // the user or the frame aborted the transfer
        StoppedIn,        // the frame stopped the download while `sequence` ran; `busyRecord`
                          // the record the device was answering busy then (empty: none)
        StoppedAfter,     // the frame stopped the download as `sequence` ended
        StepStopped,      // `sequence` was stopped or failed
        NotCarriedOut,    // the device did not carry out every record of `sequence`
        ErrorPassedOver,  // a record (of `sequence`, where named) failed and its error was passed over
        NotTakenOver,     // the values `sequence` read were not taken over
        ChainUnknown,     // the next sequence of the chain is not known: the chain ends
        NotStarted,       // `sequence` did not start
        StateUnreadable,  // the state of `sequence` could not be read
    };
    Cause cause = Cause::None;
    QString sequence;
    QString busyRecord;
    // Why the write lock was not written again after the transfer ended
    // (None: it was, or it was not tried); the sequence is the lock's own.
    Cause lockCause = Cause::None;
    QString lockSequence;
    // What the ending part said, for the trace alone: no reader renders it.
    QString reason;

    bool Succeeded() const { return end == End::Success; }
    // Every record that may have reached the device: those carried out, and
    // the one whose answer was lost.
    QStringList MayHaveWritten() const
    {
        return unanswered.isEmpty() ? written : written + QStringList{unanswered};
    }
    // Whether the write lock concerns the user at all: a device that was not
    // locked and that the dataset does not lock has no write protection to lose.
    bool LockMatters() const { return lockedBefore || datasetLocks; }
    bool operator==(const TransferOutcome&) const = default;
};

namespace transferoutcome {

// "success", "failed", "refused before the first write", "stopped",
// "timed out", "connection lost".
QString EndName(TransferOutcome::End end);

} // namespace transferoutcome

} // namespace comm
