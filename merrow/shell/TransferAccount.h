#pragma once
// What the window says of an upload or a download that did not end well,
// made from the transfer's outcome in the user's language: the command the
// device refused and why, a lost connection, an abort, and what became of
// the device's write protection.
#include "platform/comm/TransferOutcome.h"
#include <QString>

namespace transferaccount {

// The lines of the account, one per fact, "\n" between them; the refused
// command only withCommand (where no other line names it already).
QString Lines(const comm::TransferOutcome& outcome, bool withCommand);

} // namespace transferaccount
