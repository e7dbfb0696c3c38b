#pragma once
// Where the value an item holds came from. Every value of a dataset carries
// it, set by the road the value entered by; the download decides by it what
// it may send (a value nobody gave never goes over the device's), and the
// frame and the transfer's outcome tell it.
#include <QString>
#include <cstdint>

namespace applet {

enum class ValueSource : uint8_t {
    Default, // the description's default: nobody gave it
    Stored,  // the user's: a stored project or dataset file, a page, a chosen default dataset
    Twin,    // taken from the other item of a pair that carries one device value
    Device,  // read from the device in this connection
    Rule,    // set by a rule, on a change of the cause item
};

struct ItemSource {
    ValueSource kind = ValueSource::Default;
    // The item whose change (or whose value, for a twin) gave this one; 0 when none is known.
    int32_t cause = 0;
    bool operator==(const ItemSource&) const = default;
};

// "default", "stored", "twin", "device", "rule": the words the frame prints.
QString SourceName(ValueSource source);

} // namespace applet
