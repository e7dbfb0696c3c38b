#include "corvane/frame/DownloadPlan.h"
#include "mvtrivexhelper/IChangeUnitValue.h"
#include "mvtrivexhelper/NumberText.h"
#include "platform/applet/AppletItem.h"
#include "platform/applet/Description.h"
#include "platform/applet/ItemValue.h"
#include "platform/applet/clsAppletItemManager.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A measuring range as the device judges the span it is written with: its
// ends in their unit against the device's minimum span in the unit of its
// sensor limits. (The dataset check refuses an end beyond the limits, and a
// differential-pressure span below the minimum.)
struct RangeRow {
    const char* low;
    const char* high;
    const char* unit;
    const char* minSpan;
    const char* limitUnit;
};
constexpr RangeRow kRanges[] = {
    {"ptrbStaticPressureScaleIn0", "ptrbStaticPressureScaleIn100", "ptrbStaticPressureScaleInUnit",
     "ptrbStaticPressureMinSpan", "ptrbSensorLimitUnit"},
    {"ttrbPrimaryValueRange0", "ttrbPrimaryValueRange100", "ttrbPrimaryValueUnit", "ttrbCalMinSpan",
     "ttrbSensorLimitUnit"},
};

// The device's values the rules judge every other value by.
constexpr const char* kIdentity[] = {
    "pbSoftwareRevisionHART", "pbSoftwareRevisionPROFI", "pbDevRevFF", "pbSoftwareSpecHOLLEN",
    "pbMultivariableFunction", "ptrbModulType", "_mfrDeviceTypeHART",
};

const applet::AppletItem* ItemOf(const applet::clsAppletItemManager& manager, const char* name)
{
    return manager.Item(manager.HandleOf(QLatin1String(name)));
}

// The project's value (or, for the device's own, the device's as answered
// in this connection) as a number; false when it is none or not known.
bool Number(const applet::clsAppletItemManager& manager, const char* name, bool devices, double& value)
{
    const applet::AppletItem* item = ItemOf(manager, name);
    if (!item || (devices && !item->IsShadowValid()))
        return false;
    const QString text = applet::ItemValue::ToText(item->Type(), devices ? item->Shadow() : item->Value());
    return NumberText::ToNumber(text, value);
}

// A unit's value in words: its enumeration entry's text, else its code.
QString UnitWords(const applet::clsAppletItemManager& manager, const char* name, double code)
{
    const auto description = manager.GetDescription();
    const applet::DescObject* object = description ? description->FindObject(QLatin1String(name)) : nullptr;
    const applet::DescEnumeration* list =
        object && !object->enumeration.isEmpty() ? description->FindEnumeration(object->enumeration) : nullptr;
    for (const applet::DescEnumEntry& entry : list ? list->entries : QList<applet::DescEnumEntry>())
        if (entry.value == code)
            return entry.text;
    return NumberText::Plain(code);
}

// Whether a write record of the chain carries the item.
bool Carried(const applet::clsAppletItemManager& manager, const QStringList& chain, const char* name)
{
    const auto description = manager.GetDescription();
    for (const QString& sequenceName : chain) {
        const applet::DescSequence* sequence = description ? description->FindSequence(sequenceName) : nullptr;
        for (const QString& recordName : sequence ? sequence->records : QStringList()) {
            const applet::DescRecord* record = description->FindRecord(recordName);
            if (!record || record->kind == applet::RecordKind::Read)
                continue;
            for (const applet::FieldLayout& field : record->request)
                if (field.item.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return true;
        }
    }
    return false;
}

} // namespace

DownloadPlan::Refusal DownloadPlan::NobodysProject(const applet::clsAppletItemManager& manager)
{
    // Every value it would send would be a default over the device's.
    Refusal refusal;
    if (manager.HoldsOnlyDefaults())
        refusal.kind = Refusal::Kind::OnlyDefaults;
    return refusal;
}

DownloadPlan::Refusal DownloadPlan::LackedIdentity(const applet::clsAppletItemManager& manager)
{
    for (const char* name : kIdentity) {
        const applet::AppletItem* item = ItemOf(manager, name);
        if (!item || item->Source().kind != applet::ValueSource::Default || !item->IsShadowValid()
            || applet::ItemValue::Equal(item->Type(), item->Value(), item->Shadow()))
            continue;
        Refusal refusal;
        refusal.kind = Refusal::Kind::IdentityLacked;
        refusal.items = QStringList{item->Name()};
        refusal.value = applet::ItemValue::ToText(item->Type(), item->Value(), item->Style());
        refusal.device = applet::ItemValue::ToText(item->Type(), item->Shadow(), item->Style());
        return refusal;
    }
    return Refusal{};
}

DownloadPlan::Refusal DownloadPlan::SpanTheDeviceChanges(const applet::clsAppletItemManager& manager, const QStringList& chain,
                                            IChangeUnitValue& converter)
{
    for (const RangeRow& range : kRanges) {
        double low = 0, high = 0, unit = 0, minSpan = 0, limitUnit = 0;
        if (!Carried(manager, chain, range.low) || !Number(manager, range.low, false, low)
            || !Number(manager, range.high, false, high) || !Number(manager, range.unit, false, unit)
            || !Number(manager, range.minSpan, true, minSpan) || !Number(manager, range.limitUnit, true, limitUnit))
            continue;
        // A span converts as a difference: a temperature unit's offset drops out.
        const auto inRangeUnit = [&](double value) {
            return converter.ChangeUnitValue(value, static_cast<int32_t>(limitUnit), static_cast<int32_t>(unit));
        };
        const double span = std::fabs(inRangeUnit(minSpan) - inRangeUnit(0));
        // A range travels as single-precision numbers: a few float steps of its ends are no difference.
        const double slack =
            4 * std::numeric_limits<float>::epsilon() * std::max({1.0, std::fabs(low), std::fabs(high), std::fabs(span)});
        if (std::fabs(high - low) + slack >= span)
            continue;
        Refusal refusal;
        refusal.kind = Refusal::Kind::SpanTooNarrow;
        refusal.items = QStringList{QLatin1String(range.low), QLatin1String(range.high)};
        refusal.value = NumberText::Plain(low);
        refusal.upper = NumberText::Plain(high);
        refusal.unit = UnitWords(manager, range.unit, unit);
        refusal.device = NumberText::Plain(span);
        return refusal;
    }
    return Refusal{};
}
