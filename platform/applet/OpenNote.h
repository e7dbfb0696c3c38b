#pragma once
// What a project held otherwise than its stored file as it opened, one fact
// each, as data: the window names each in the user's words, as the command
// line does in its own.
#include <QString>
#include <utility>

namespace applet {

struct OpenNote {
    enum class Kind {
        Dropped,    // the stored item is none of the description's: the project opened without it
        Missing,    // the stored file lacks the item: it takes `held` from the stored item that carries the
                    // same device value, else (`held` empty) a download leaves the device's value
        SetOnEntry, // the rules hold the item as `held`, the stored file gives `stored`
        // Found by the views as the values entered; no device takes them, so
        // no download sends them:
        RangeWithoutSpan, // the range from `item` to `otherItem` holds `held` at both ends, in `unit`
        CurveFallsBack,   // X `held` of curve point `point` of `points` in use (`item`) is not above
                          // `otherHeld` of the one before (`otherItem`)
    };
    OpenNote() = default;
    OpenNote(Kind kind_, QString item_, QString stored_ = QString(), QString held_ = QString())
        : kind(kind_), item(std::move(item_)), stored(std::move(stored_)), held(std::move(held_))
    {
    }
    Kind kind = Kind::Missing;
    QString item;
    QString stored;
    QString held;
    QString otherItem;
    QString otherHeld;
    QString unit;
    int point = 0;
    int points = 0;
    bool operator==(const OpenNote&) const = default;
};

} // namespace applet
