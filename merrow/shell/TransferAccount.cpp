#include "merrow/shell/TransferAccount.h"
#include "merrow/shell/SequenceOutcome.h"
#include "merrow/shell/global.h"
#include <QStringList>

namespace {

using End = comm::TransferOutcome::End;
using Lock = comm::TransferOutcome::Lock;

constexpr int16_t kCommandRefusedText = 3903;  // "Command %1: %2"
constexpr int16_t kCommandUnansweredText = 3904; // "Command %1: the device did not answer; ..."
constexpr int16_t kConnectionLostText = 3905;  // "The connection to the device was lost."
constexpr int16_t kAbortedText = 3909;         // "The transfer was aborted."

// What each state of the write lock tells after a download that did not end well.
struct LockRow {
    Lock lock;
    int16_t textId;
};
constexpr LockRow kLockTexts[] = {
    {Lock::WrittenAgain, 3906},  // "The write protection of the device was switched on again."
    {Lock::MayBeUnlocked, 3907}, // "The device may be left without its write protection."
    {Lock::Untouched, 3908},     // "Nothing was written to the device."
};

using Difference = comm::TransferOutcome::Difference;

// The line each kind of difference reads as: %1 the caption, %2 what the
// project or device holds now, %3 what was sent, %4 the device's reason;
// for a refusal %2 the command and %3 the reason.
struct DifferenceRow {
    Difference::Kind kind;
    int16_t textId;
};
constexpr DifferenceRow kDifferenceTexts[] = {
    {Difference::Kind::Taken, 3910},            // "The device took %1 as %2 (%3 was sent: %4)."
    {Difference::Kind::TakenWithWarning, 3911}, // "The device took %1 with the warning: %4."
    {Difference::Kind::Refused, 3912},          // "The device did not carry out the setting of %1 (command %2): %3."
    {Difference::Kind::ChangedInProject, 3913}, // "%1 is %2 in the project after writing (%3 was sent)."
    {Difference::Kind::SetByRules, 3914},       // "%1 is %2 in the project, the device holds %3: ..."
};

// A value as the user reads it: a number in the user's format, any other text as it is.
QString Shown(const QString& value)
{
    bool number = false;
    const double parsed = value.toDouble(&number);
    return number ? global::FormatNumber(parsed) : value;
}

QString Captions(const Difference& difference, const transferaccount::LabelOf& labelOf)
{
    // A page's captions first: a record's values none of which a page
    // captions are named as the description labels them, and failing that
    // the record is.
    QStringList captions;
    for (const bool pageOnly : {true, false}) {
        for (const QString& item : difference.items) {
            const QString caption = labelOf(item, pageOnly);
            if (!caption.isEmpty() && !captions.contains(caption))
                captions << caption;
        }
        if (!captions.isEmpty())
            return captions.join(QStringLiteral(", "));
    }
    return difference.record.isEmpty() ? QString() : labelOf(difference.record, false);
}

} // namespace

namespace transferaccount {

QStringList DifferenceLines(const comm::TransferOutcome& outcome, const LabelOf& labelOf)
{
    QStringList lines;
    for (const Difference& difference : outcome.deviceDifferences)
        for (const DifferenceRow& row : kDifferenceTexts) {
            if (row.kind != difference.kind)
                continue;
            const QString text = global::LoadLocalizedText(row.textId);
            lines << (difference.kind == Difference::Kind::Refused
                          ? global::FillPlaceholders(text, {Captions(difference, labelOf), difference.command,
                                                            difference.reason})
                          : global::FillPlaceholders(text, {Captions(difference, labelOf), Shown(difference.taken),
                                                            Shown(difference.sent), difference.reason}));
        }
    return lines;
}

QString Lines(const comm::TransferOutcome& outcome, bool withCommand)
{
    QStringList lines;
    const bool commandKnown = !outcome.failedRecord.isEmpty() && outcome.command >= 0;
    const bool answered = outcome.responseCode != comm::TransferOutcome::kNoResponseCode;
    if (withCommand && commandKnown && answered)
        lines << global::FillPlaceholders(global::LoadLocalizedText(kCommandRefusedText),
                                          {outcome.command, sequenceoutcome::ResponseCodeReason(outcome.responseCode, outcome.command)});
    else if (commandKnown && !answered)
        lines << global::FillPlaceholders(global::LoadLocalizedText(kCommandUnansweredText), {outcome.command});
    else if (outcome.end == End::ConnectionLost)
        lines << global::LoadLocalizedText(kConnectionLostText);
    if (outcome.end == End::Stopped || outcome.end == End::TimedOut)
        lines << global::LoadLocalizedText(kAbortedText);
    // A download says what the device holds of its write protection.
    if (outcome.download)
        for (const LockRow& row : kLockTexts)
            if (row.lock == outcome.lock)
                lines << global::LoadLocalizedText(row.textId);
    return lines.join(QLatin1Char('\n'));
}

} // namespace transferaccount
