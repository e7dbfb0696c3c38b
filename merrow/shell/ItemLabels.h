#pragma once
// The caption a page shows for a device item, by the item's name, so that a
// message names a value as the user set it rather than by its internal name.
#include <QString>
#include <cstdint>

namespace itemlabels {

// The text id of the page caption of the item; 0 when no page captions it.
// The two items that carry one device value share their caption.
int16_t TextId(const QString& item);

} // namespace itemlabels
