#pragma once
// What a project held otherwise than its stored file as it opened, one fact
// each, as data: the window names each in the user's words, as the command
// line does in its own.
#include <QString>

namespace applet {

struct OpenNote {
    enum class Kind {
        Dropped,    // the stored item is none of the description's: the project opened without it
        Missing,    // the stored file lacks the item: it takes `held` from the stored item that carries the
                    // same device value, else (`held` empty) a download leaves the device's value
        SetOnEntry, // the rules hold the item as `held`, the stored file gives `stored`
    };
    Kind kind = Kind::Missing;
    QString item;
    QString stored;
    QString held;
    bool operator==(const OpenNote&) const = default;
};

} // namespace applet
