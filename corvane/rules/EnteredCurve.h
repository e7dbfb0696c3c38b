#pragma once
// The user linearisation curve as the device judges it when it takes the
// curve in use: the X values of its table must rise from point to point over
// the points in use. A table that falls back is refused by the device only
// after the download wrote the table, so it is found as it enters and before
// a download's first write.
#include <QString>

namespace applet {
class clsAppletItemManager;
}

namespace EnteredCurve {

// Why the device would refuse the table the dataset holds: the first point
// whose X does not lie above the point before it, named with both values;
// "" when the X values rise, or the description has no table.
QString Refusal(const applet::clsAppletItemManager& manager);

} // namespace EnteredCurve
