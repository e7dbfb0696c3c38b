#include "corvane/rules/EnteredCurve.h"
#include "platform/applet/AppletItem.h"
#include "platform/applet/clsAppletItemManager.h"

namespace EnteredCurve {

namespace {

const QString kCount = QStringLiteral("ptrbTabActualNumber");

QString PointName(int point)
{
    return QStringLiteral("ptrbTabXValue_%1").arg(point, 2, 10, QLatin1Char('0'));
}

const applet::AppletItem* Find(const applet::clsAppletItemManager& manager, const QString& name)
{
    return manager.Item(manager.HandleOf(name));
}

} // namespace

std::optional<FallingPoint> FindFallingPoint(const applet::clsAppletItemManager& manager)
{
    const applet::AppletItem* count = Find(manager, kCount);
    if (!count)
        return std::nullopt;
    const int points = count->Value().toInt();
    for (int point = 2; point <= points; ++point) {
        const applet::AppletItem* before = Find(manager, PointName(point - 1));
        const applet::AppletItem* here = Find(manager, PointName(point));
        if (!before || !here)
            return std::nullopt;
        // As the device holds them: single-precision numbers.
        const float low = before->Value().toFloat();
        const float high = here->Value().toFloat();
        if (high > low)
            continue;
        return FallingPoint{point, points, PointName(point), high, PointName(point - 1), low};
    }
    return std::nullopt;
}

QString Refusal(const applet::clsAppletItemManager& manager)
{
    const std::optional<FallingPoint> falling = FindFallingPoint(manager);
    if (!falling)
        return QString();
    return QStringLiteral("the user curve falls back: %1 (point %2 of %3) is %4, not above %5 of %6 before it; "
                          "the device takes only a curve whose X values rise")
        .arg(falling->item)
        .arg(falling->point)
        .arg(falling->points)
        .arg(static_cast<double>(falling->x))
        .arg(falling->previousItem)
        .arg(static_cast<double>(falling->previous));
}

} // namespace EnteredCurve
