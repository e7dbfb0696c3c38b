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

} // namespace

namespace transferaccount {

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
