#pragma once
// How a sequence that a function of the window asked for ended, once it is
// ready again: done; stopped or failed (the applet leaves its control sub-item
// at Stop); or refused by the device in one of its records although the
// record rules let the sequence go on (a command the device does not
// implement is accepted silently, an error the user chose to ignore is passed
// over). Inside a transfer chain that is right for optional commands; a
// function the user started tells every refusal, whatever its code, and
// reports nothing as done that the device did not do.
#include "platform/applet/SequenceEnd.h"
#include <QString>
#include <cstdint>

namespace applet {
class clsAppletItemManager;
}

using SequenceOutcome = applet::SequenceEnd;

namespace sequenceoutcome {

// Judges the sequence's end (applet::JudgeSequenceEnd).
SequenceOutcome Judge(applet::clsAppletItemManager* manager, const QString& sequence);

// The message of a function that did not end well: what was not done
// (notDone, in the user's language) and, for a refusal, why in words.
QString FailureText(const QString& notDone, const SequenceOutcome& outcome);
// Why the device refused, in words of the user's language, by its response
// code and what that code means for the refused command.
QString ResponseCodeReason(int responseCode, int command);
// The reason of a refusal in words, and that the function was not carried
// out; empty for an end that is none or names no response code.
QString RefusalReason(const SequenceOutcome& outcome);

} // namespace sequenceoutcome
