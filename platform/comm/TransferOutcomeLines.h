#pragma once
// The command line's words for a transfer's outcome, in English or German:
// items by their names, values as the project writes them, one fact a line.
// Pure functions of the outcome and the language; the device window has its
// own rendering.
#include "platform/comm/TransferOutcome.h"
#include "platform/comm/hart/HartStatus.h"
#include <QString>
#include <QStringList>

namespace comm::transferoutcome {

// The failed record in words: "record NAME: response code N (words)",
// "record NAME: no valid response from the device"; empty when none failed.
QString FailedRecordText(const TransferOutcome& outcome, TextLanguage language = TextLanguage::English);
// What the device holds of the write lock and the records, in words:
// "written before: ...; the write lock was written again", "the device may be
// left unlocked; written before: ...", "nothing was written to the device",
// with a record whose answer was lost named as one the device may have
// carried out; empty for an upload's outcome, which writes nothing.
QString DeviceText(const TransferOutcome& outcome, TextLanguage language = TextLanguage::English);
// Why a download was refused before its first write; empty when it was not.
QString RefusalText(const TransferOutcome::Refusal& refusal, TextLanguage language = TextLanguage::English);
// Why a transfer that ran ended where it did, and why the write lock was
// not written again after it: "the download was stopped in sequence
// downloadMv while the device answered record Write_035 busy"; empty for a
// success or a refusal.
QString CauseText(const TransferOutcome& outcome, TextLanguage language = TextLanguage::English);
// The whole account of a failed transfer on one line: the failed record,
// why it ended (a refusal's own reason), what the device holds.
QString FailureText(const TransferOutcome& outcome, TextLanguage language = TextLanguage::English);
// Each difference, one line each: "the device took "ptrbDamping" as 0.7
// (0.74 was sent: set to nearest possible value)".
QStringList DifferenceLines(const TransferOutcome& outcome, TextLanguage language = TextLanguage::English);
// What the download gave (or may have given) the device of its tag and
// descriptor: "the device's tag DEVB becomes DEVA"; nothing for a change
// whose record did not reach the device.
QStringList TagChangeLines(const TransferOutcome& outcome, TextLanguage language = TextLanguage::English);
// Parts of one sentence joined by "; ", each after the first in sentence
// case: a part that opens as a sentence of its own ("The device ...", "Das
// Gerät ...") goes on in lower case; a name or an acronym stays as it is.
QString JoinParts(const QStringList& parts, TextLanguage language = TextLanguage::English);
// Every line the command line prints of an outcome before its last line:
// the differences, then the tag changes.
QStringList NoticeLines(const TransferOutcome& outcome, TextLanguage language = TextLanguage::English);

} // namespace comm::transferoutcome
