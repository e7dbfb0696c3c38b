#pragma once
// What the window says of an upload or a download that did not end well,
// made from the transfer's outcome in the user's language: the command the
// device refused and why, a lost connection, an abort, and what became of
// the device's write protection.
#include "platform/comm/TransferOutcome.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace transferaccount {

// The lines of the account, one per fact, "\n" between them; the refused
// command only withCommand (where no other line names it already).
QString Lines(const comm::TransferOutcome& outcome, bool withCommand);

// The caption the user knows an item (or a record) by: only a page's
// caption when pageOnly; empty when there is none.
using LabelOf = std::function<QString(const QString& item, bool pageOnly)>;

// What the device left otherwise than the user set it, one line each in the
// user's language: each value and each refused setting named by its caption
// (a record by the captions of what it carries), numbers as the user reads
// them, a refusal's command as "command N" with the device's reason.
QStringList DifferenceLines(const comm::TransferOutcome& outcome, const LabelOf& labelOf);

} // namespace transferaccount
