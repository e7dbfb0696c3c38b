#pragma once
// The window's words for a transfer's outcome, in the user's language: each
// value by the caption its page shows, numbers as the user reads them, the
// device's reasons from the shared table of response codes. Pure functions
// of the outcome, the captions and the window's language; the command line
// has its own rendering.
#include "platform/comm/TransferOutcome.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace transferaccount {

// A value as the user reads it: a number in the user's format, any other text as it is.
QString Shown(const QString& value);

// The caption the user knows an item by, a record by the step it ran in:
// only a page's caption when pageOnly; empty when there is none.
using LabelOf = std::function<QString(const QString& item, bool pageOnly)>;
// A value of an item as the user reads it (a code by its text in the
// user's language), a unit text (item empty) by its symbol; empty where the
// reader knows it no better than Shown.
using ValueOf = std::function<QString(const QString& item, const QString& value)>;

// What the device, the rules or the download left otherwise than the
// project holds it, one line each: each value and each refused setting
// named by its caption (a record by the captions of the values it carries),
// then what the download gave the device of its tag and descriptor.
QStringList NoticeLines(const comm::TransferOutcome& outcome, const LabelOf& labelOf, const ValueOf& valueOf = {});

// The lines of a transfer that did not end well, one per fact, "\n" between
// them: why it ended (the refused command unless a notice names it, an
// answer lost, a lost connection, an abort, a refusal before the first
// write) and what the device holds (nothing written, else the steps whose
// commands it carried out, one whose answer was lost, and its write
// protection where it has one to lose).
QString Lines(const comm::TransferOutcome& outcome, const LabelOf& labelOf, const ValueOf& valueOf = {});

// The whole message at the end of a transfer: empty for a success with
// nothing to note, which the status line tells.
QString EndMessage(const comm::TransferOutcome& outcome, const LabelOf& labelOf, const ValueOf& valueOf = {});

} // namespace transferaccount
