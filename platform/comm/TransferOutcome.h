#pragma once
// How an upload or a download of a device's dataset ended, as one value: the
// device application fills it at the end of its transfer chain, the DTM hands
// it to the frame with the transfer's end, and the command line and the
// device window each render it in their own words. Nobody learns how a
// transfer ended from a text.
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

    // One thing the device (or the rules) left otherwise than the user set
    // it, as data, so that each reader names it in its own words: the
    // window by the label the page shows, the command line by item name.
    struct Difference {
        enum class Kind {
            Taken,            // the device took the item as `taken`, `sent` was sent
            TakenWithWarning, // the device carried out the record with a warning, as sent
            Refused,          // the device did not carry out the record
            ChangedInProject, // the project holds `taken` after the download, `sent` was sent
            SetByRules,       // the rules set `taken` as the upload ended; the device holds `sent`
        };
        Kind kind = Kind::Taken;
        // The item (Taken, ChangedInProject, SetByRules) or the items the
        // record carries (TakenWithWarning, Refused); a pair of items that
        // carries one device value is named by one of them.
        QStringList items;
        QString sent;
        QString taken;
        QString record;
        int command = kNoResponseCode;
        int responseCode = kNoResponseCode;
        // The device's reason (response code or warning) in the user's language.
        QString reason;
        bool operator==(const Difference&) const = default;
    };

    End end = End::Success;
    // A download writes to the device; an upload only reads it.
    bool download = false;
    // The write records the device carried out, in the order written.
    QStringList written;
    // The first record that failed; empty when none did.
    QString failedRecord;
    // The failed record's command and the device's response code to it
    // (kNoResponseCode: no valid answer came).
    int command = kNoResponseCode;
    int responseCode = kNoResponseCode;
    Lock lock = Lock::Untouched;
    // The values the device took otherwise than they were sent, and the
    // records it did not carry out, one line each in the user's language.
    QStringList differences;
    // The same differences as data, in the same order.
    QList<Difference> deviceDifferences;
    // Why the transfer did not succeed, in words; empty after a success.
    QString reason;

    bool Succeeded() const { return end == End::Success; }
    bool operator==(const TransferOutcome&) const = default;
};

namespace transferoutcome {

// "success", "failed", "refused before the first write", "stopped",
// "timed out", "connection lost".
QString EndName(TransferOutcome::End end);
// The failed record in words: "record NAME: response code N (words)",
// "record NAME: no valid response from the device"; empty when none failed.
QString FailedRecordText(const TransferOutcome& outcome);
// What the device holds of the write lock and the records, in words:
// "written before: ...; the write lock was written again", "the device may be
// left unlocked; written before: ...", "nothing was written to the device";
// empty for an upload's outcome, which writes nothing.
QString DeviceText(const TransferOutcome& outcome);
// The whole account of a failed transfer on one line: the reason, the
// failed record, what the device holds.
QString FailureText(const TransferOutcome& outcome);

} // namespace transferoutcome

} // namespace comm
