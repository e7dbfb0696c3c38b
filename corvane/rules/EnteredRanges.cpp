#include "corvane/rules/EnteredRanges.h"
#include "mvtrivexhelper/IChangeUnitValue.h"
#include "mvtrivexhelper/NumberText.h"
#include "platform/applet/AppletItem.h"
#include "platform/applet/Description.h"
#include "platform/applet/ValueAdmission.h"
#include "platform/applet/clsAppletItemManager.h"
#include <array>
#include <cmath>
#include <utility>

namespace EnteredRanges {

namespace {

struct RangeRow {
    const char* low;
    const char* high;
    const char* unit;
    // The values of the device's own the range rule judges the range by.
    std::array<const char*, 5> bounds;
    // A range of the device's measurement, which the device refuses without
    // a span; the flow block's input limits are only held by the same bounds.
    bool measuring;
};

constexpr RangeRow kRanges[] = {
    {"ptrbScaleIn0", "ptrbScaleIn100", "ptrbScaleInUnit",
     {"ptrbLowerSensorLimit", "ptrbUpperSensorLimit", "ptrbMinSpan", "ptrbSensorLimitUnit", "ptrbCalUnit"}, true},
    {"ptrbStaticPressureScaleIn0", "ptrbStaticPressureScaleIn100", "ptrbStaticPressureScaleInUnit",
     {"ptrbStaticPressureHiLim", "ptrbStaticPressureMinSpan", "ptrbSensorLimitUnit", "ptrbCalUnit", nullptr}, true},
    {"ttrbPrimaryValueRange0", "ttrbPrimaryValueRange100", "ttrbPrimaryValueUnit",
     {"ttrbLowerSensorLimit", "ttrbUpperSensorLimit", "ttrbCalMinSpan", "ttrbCalUnit", "ttrbSensorLimitUnit"}, true},
    {"mvInDpLoLim", "mvInDpHiLim", "mvInDPUnit",
     {"ptrbLowerSensorLimit", "ptrbUpperSensorLimit", "ptrbMinSpan", "ptrbSensorLimitUnit", nullptr}, false},
    {"mvInPLoLim", "mvInPHiLim", "mvInPUnit",
     {"ptrbStaticPressureLoLim", "ptrbStaticPressureHiLim", "ptrbStaticPressureMinSpan", "ptrbSensorLimitUnit",
      "ptrbCalUnit"}, false},
    {"mvInTLoLim", "mvInTHiLim", "mvInTUnit",
     {"ttrbLowerSensorLimit", "ttrbUpperSensorLimit", "ttrbCalMinSpan", "ttrbCalUnit", "ttrbSensorLimitUnit"}, false},
};

// The other values a range's unit gives the number of, which a change of the unit converts with the range.
constexpr std::pair<const char*, const char*> kAlsoGivenInUnit[] = {
    {"mvInPDefault", "mvInPUnit"},
    {"mvDpr", "mvInDPUnit"},
};

// The item's text as the device answered it in this connection, else as the dataset holds it.
QString DevicesText(applet::clsAppletItemManager& manager, const char* name)
{
    const int32_t handle = manager.HandleOf(QLatin1String(name));
    const applet::AppletItem* item = handle > 0 ? manager.Item(handle) : nullptr;
    if (!item)
        return QString();
    QString text;
    int32_t failed = 0;
    manager.GetValueAsText(handle, text, item->IsShadowValid(), failed);
    return failed == 0 ? text.trimmed() : QString();
}

// The bounds of the range, one text.
QString Bounds(applet::clsAppletItemManager& manager, const RangeRow& range, QStringList* names = nullptr)
{
    QStringList texts;
    for (const char* bound : range.bounds)
        if (bound) {
            texts << DevicesText(manager, bound);
            if (names)
                *names << QLatin1String(bound);
        }
    return texts.join(QLatin1Char('|'));
}

// The item's value as the dataset shows it (a unit by its name); "" when
// the description lacks the item.
QString Shown(applet::clsAppletItemManager& manager, const char* name)
{
    const int32_t handle = manager.HandleOf(QLatin1String(name));
    if (handle <= 0)
        return QString();
    QString text;
    int32_t failed = 0;
    manager.GetValueAsText(handle, text, false, failed);
    return failed == 0 ? text.trimmed() : QString();
}

// A unit item's value in words: its enumeration entry's text, else as shown.
QString UnitWords(applet::clsAppletItemManager& manager, const char* name)
{
    return UnitText(manager, QLatin1String(name), Shown(manager, name));
}

// Whether two texts give one value: as numbers where both are.
bool SameNumber(const QString& a, const QString& b)
{
    double x = 0;
    double y = 0;
    return a == b || (NumberText::ToNumber(a, x) && NumberText::ToNumber(b, y) && x == y);
}

// The ends low and high, given in unit from, expressed in unit to (unit
// codes as texts); false when they cannot be: a code or an end that is no
// number, or a conversion that gives none.
bool InUnit(IChangeUnitValue& converter, const QString& from, const QString& to, QString& low, QString& high)
{
    if (from == to)
        return true;
    double fromCode = 0;
    double toCode = 0;
    int16_t fromUnit = 0;
    int16_t toUnit = 0;
    if (!NumberText::ToNumber(from, fromCode) || !NumberText::RoundToInt16(fromCode, fromUnit)
        || !NumberText::ToNumber(to, toCode) || !NumberText::RoundToInt16(toCode, toUnit))
        return false;
    for (QString* end : {&low, &high}) {
        double value = 0;
        if (!NumberText::ToNumber(*end, value))
            return false;
        const double converted = converter.ChangeUnitValue(value, fromUnit, toUnit);
        if (!std::isfinite(converted))
            return false;
        *end = NumberText::Plain(converted);
    }
    return true;
}

// The range's ends as numbers; false when an item is missing or no number.
bool Ends(applet::clsAppletItemManager& manager, const RangeRow& range, float& low, float& high)
{
    const applet::AppletItem* lowItem = manager.Item(manager.HandleOf(QLatin1String(range.low)));
    const applet::AppletItem* highItem = manager.Item(manager.HandleOf(QLatin1String(range.high)));
    if (!lowItem || !highItem)
        return false;
    bool lowIsNumber = false;
    bool highIsNumber = false;
    // As the device receives them: single-precision numbers.
    low = lowItem->Value().toFloat(&lowIsNumber);
    high = highItem->Value().toFloat(&highIsNumber);
    return lowIsNumber && highIsNumber;
}

} // namespace

QString UnitItemOf(const QString& end)
{
    for (const RangeRow& range : kRanges)
        if (end == QLatin1String(range.low) || end == QLatin1String(range.high))
            return QLatin1String(range.unit);
    for (const auto& [item, unit] : kAlsoGivenInUnit)
        if (end == QLatin1String(item))
            return QLatin1String(unit);
    return QString();
}

QString UnitText(const applet::clsAppletItemManager& manager, const QString& unitItem, const QString& code)
{
    const auto description = manager.GetDescription();
    const applet::DescObject* object = description ? description->FindObject(unitItem) : nullptr;
    const applet::DescEnumeration* list =
        object && !object->enumeration.isEmpty() ? description->FindEnumeration(object->enumeration) : nullptr;
    bool isNumber = false;
    const double value = code.toDouble(&isNumber);
    if (list && isNumber)
        for (const applet::DescEnumEntry& entry : list->entries)
            if (entry.value == value)
                return entry.text;
    return code;
}

Snapshot Take(applet::clsAppletItemManager& manager)
{
    Snapshot snapshot;
    for (const RangeRow& range : kRanges) {
        snapshot.low << Shown(manager, range.low);
        snapshot.high << Shown(manager, range.high);
        snapshot.units << Shown(manager, range.unit);
        snapshot.bounds << Bounds(manager, range);
    }
    return snapshot;
}

QList<GivenBack> GiveBack(applet::clsAppletItemManager& manager, const Snapshot& entered, const Snapshot& ruled,
                          IChangeUnitValue& converter)
{
    QList<GivenBack> lines;
    int index = 0;
    for (const RangeRow& range : kRanges) {
        const int at = index++;
        QStringList names;
        const QString bounds = Bounds(manager, range, &names);
        const QString low = Shown(manager, range.low);
        const QString high = Shown(manager, range.high);
        QString enteredLow = entered.low.value(at);
        QString enteredHigh = entered.high.value(at);
        if (!InUnit(converter, entered.units.value(at), Shown(manager, range.unit), enteredLow, enteredHigh))
            continue;
        // Judged by the bounds it entered with, left as the rules set it
        // then, and set otherwise than it entered: the rules' doing.
        if (bounds == ruled.bounds.value(at) || low != ruled.low.value(at) || high != ruled.high.value(at)
            || (SameNumber(low, enteredLow) && SameNumber(high, enteredHigh)))
            continue;
        const QStringList before = ruled.bounds.value(at).split(QLatin1Char('|'));
        const QStringList now = bounds.split(QLatin1Char('|'));
        QStringList differ;
        QList<GivenBack::Judged> judged;
        for (qsizetype i = 0; i < names.size(); ++i)
            if (before.value(i) != now.value(i)) {
                differ << QStringLiteral("%1 %2, not %3").arg(names.at(i), now.value(i), before.value(i));
                judged.append({names.at(i), now.value(i), before.value(i)});
            }
        const auto description = manager.GetDescription();
        bool taken = true;
        for (const auto& [name, text] : {std::pair{range.low, enteredLow}, std::pair{range.high, enteredHigh}}) {
            const int32_t handle = manager.HandleOf(QLatin1String(name));
            const applet::AppletItem* item = manager.Item(handle);
            QVariant value;
            QString why;
            taken = taken && item && applet::ValueAdmission::FromText(description.get(), *item, text, value, why)
                    && manager.Write(handle, value, applet::WriteOrigin::Client);
        }
        if (!taken)
            continue;
        GivenBack given{QLatin1String(range.low), QLatin1String(range.high), Shown(manager, range.low),
                        Shown(manager, range.high), UnitWords(manager, range.unit), QString(), judged};
        given.line = QStringLiteral("the range %1 to %2 is %3 to %4 %5 again, as stored: the rules had set %6 to %7 "
                                    "by values of the device's own this device holds otherwise (%8)")
                         .arg(given.low, given.high, given.lowText, given.highText, given.unit, low, high,
                              differ.join(QStringLiteral("; ")));
        lines << given;
    }
    return lines;
}

QString TurnedRound(applet::clsAppletItemManager& manager, const Snapshot& entered)
{
    int index = 0;
    for (const RangeRow& range : kRanges) {
        const int at = index++;
        float low = 0;
        float high = 0;
        bool lowIsNumber = false;
        bool highIsNumber = false;
        const double enteredLow = entered.low.value(at).toDouble(&lowIsNumber);
        const double enteredHigh = entered.high.value(at).toDouble(&highIsNumber);
        if (!range.measuring || !Ends(manager, range, low, high) || !lowIsNumber || !highIsNumber
            || enteredLow == enteredHigh)
            continue;
        if ((enteredLow < enteredHigh) == (low < high))
            continue;
        return QStringLiteral("the range %1 to %2 entered as %3 to %4 %5 does not fit the sensor limits: kept "
                              "within them it would be %6 to %7, turned round or without a span")
            .arg(QLatin1String(range.low), QLatin1String(range.high), entered.low.value(at), entered.high.value(at),
                 UnitWords(manager, range.unit), Shown(manager, range.low), Shown(manager, range.high));
    }
    return QString();
}

std::optional<Spanless> FindSpanless(applet::clsAppletItemManager& manager)
{
    for (const RangeRow& range : kRanges) {
        float low = 0;
        float high = 0;
        if (!range.measuring || !Ends(manager, range, low, high) || low != high)
            continue;
        return Spanless{QLatin1String(range.low), QLatin1String(range.high), Shown(manager, range.low),
                        Shown(manager, range.high), UnitWords(manager, range.unit)};
    }
    return std::nullopt;
}

QString Text(const Spanless& range)
{
    return QStringLiteral("the range %1 to %2 is %3 to %4 %5: a range needs a span")
        .arg(range.low, range.high, range.lowText, range.highText, range.unit);
}

QString Refusal(applet::clsAppletItemManager& manager)
{
    const std::optional<Spanless> spanless = FindSpanless(manager);
    return spanless ? Text(*spanless) : QString();
}

} // namespace EnteredRanges
