#pragma once
// The user linearisation curve as the device judges it when it takes the
// curve in use: the X values of its table must rise from point to point over
// the points in use. A table that falls back is refused by the device only
// after the download wrote the table, so it is found as it enters and before
// a download's first write.
#include <QString>
#include <optional>

namespace applet {
class clsAppletItemManager;
}

namespace EnteredCurve {

// The first point whose X does not lie above the point before it: its
// number of the points in use, its item and X, the item and X before it.
struct FallingPoint {
    int point = 0;
    int points = 0;
    QString item;
    float x = 0;
    QString previousItem;
    float previous = 0;
};
// None when the X values rise, or the description has no table.
std::optional<FallingPoint> FindFallingPoint(const applet::clsAppletItemManager& manager);

// Why the device would refuse the table the dataset holds, in words, both
// values named; "" when it would not.
QString Refusal(const applet::clsAppletItemManager& manager);

} // namespace EnteredCurve
