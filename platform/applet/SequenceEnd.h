#pragma once
// How a sequence ended, once it is ready again: done; stopped or failed (the
// runner leaves its control sub-item at Stop); or refused by the device in
// one of its records although the record rules let the sequence go on (a
// command the device does not implement is accepted silently, an error the
// user chose to ignore is passed over). A function that waits for what the
// device does after its sequence (a data save, a reset) has nothing to wait
// for unless the sequence ended done.
#include <QString>

namespace applet {

class clsAppletItemManager;

struct SequenceEnd {
    enum class End { Done, Stopped, Refused };
    End end = End::Done;
    int responseCode = 0; // of the refusing record; also of a sequence stopped at a refusal
    int command = -1;     // the command the refusing record sent
    QString record;       // the refusing record

    bool Failed() const { return end != End::Done; }
};

// Judges the sequence's end from its control sub-item and from the last
// response of each of its records (a sequence that ends ready ran every one
// of them); a warning counts as done. Without a manager: stopped.
SequenceEnd JudgeSequenceEnd(clsAppletItemManager* manager, const QString& sequence);

} // namespace applet
