#include "corvane/frame/DownloadPlan.h"
#include "mvtrivexhelper/IChangeUnitValue.h"
#include "mvtrivexhelper/NumberText.h"
#include "platform/applet/AppletItem.h"
#include "platform/applet/Description.h"
#include "platform/applet/ItemValue.h"
#include "platform/applet/clsAppletItemManager.h"
#include <QSet>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

// A measuring range as the device judges it: its ends in their unit against
// the device's sensor limits and minimum span in the unit of its limits.
// The dataset check judges the pressure range and the static pressure
// range's ends by the limits (and the pressure range's span); the rest is
// judged here. Every bound is the device's own: a download reads each one
// it does not know yet before its first write.
struct RangeRow {
    const char* low;
    const char* high;
    const char* unit;
    const char* lowerLimit;
    const char* upperLimit;
    const char* minSpan;
    const char* limitUnit;
    bool spanJudgedHere;
    bool endsJudgedHere;
};
constexpr RangeRow kRanges[] = {
    {"ptrbScaleIn0", "ptrbScaleIn100", "ptrbScaleInUnit", "ptrbLowerSensorLimit", "ptrbUpperSensorLimit", "ptrbMinSpan",
     "ptrbSensorLimitUnit", false, false},
    {"ptrbStaticPressureScaleIn0", "ptrbStaticPressureScaleIn100", "ptrbStaticPressureScaleInUnit",
     "ptrbStaticPressureLoLim", "ptrbStaticPressureHiLim", "ptrbStaticPressureMinSpan", "ptrbSensorLimitUnit", true, false},
    {"ttrbPrimaryValueRange0", "ttrbPrimaryValueRange100", "ttrbPrimaryValueUnit", "ttrbLowerSensorLimit",
     "ttrbUpperSensorLimit", "ttrbCalMinSpan", "ttrbSensorLimitUnit", true, true},
};

// A range travels as single-precision numbers: a few float steps of its ends are no difference.
double FloatSlack(std::initializer_list<double> magnitudes)
{
    double largest = 1.0;
    for (const double magnitude : magnitudes)
        largest = std::max(largest, std::fabs(magnitude));
    return 4 * std::numeric_limits<float>::epsilon() * largest;
}

// Why a download does not carry an item of the project's: the first row
// whose sequence carries it gives the reason. A block of the flow function
// names the function while it is off. An item that only the records of
// revision 21 and later carry (a transducer scale, the tube diameter, a unit
// of the extended set) is named on an older device, but for a copy of a
// value that goes out in another item. An item of the
// reference values that only the older records carry is carried by the
// newer ones as well (reason None).
// An item of the project's that no download of this bus carries at all the
// device does not take from a download.
using NotSentReason = comm::TransferOutcome::Difference::NotSentReason;
struct UnsentReason {
    const char* sequence;
    bool flowBlock;
    NotSentReason reason;
};
const UnsentReason kUnsentReasons[] = {
    {"downloadTtrb", true, NotSentReason::FlowOff},
    {"downloadMv", true, NotSentReason::FlowOff},
    {"downloadMV_Revision20", true, NotSentReason::None},
    {"downloadMV_Revision21", true, NotSentReason::Revision21},
    {"downloadPid", false, NotSentReason::NoPid},
    {"SetUserCurve", false, NotSentReason::CurveNotChosen},
    {"downloadAi_Revision21", false, NotSentReason::Revision21},
};
// Items only revision 21 and later carry that hold a value every revision
// carries in another item (a unit's twin of the extended unit set, a
// transducer scale the rules copy from the range end): while they agree,
// the older device gets that value all the same, and nothing is named.
struct Revision21Copy {
    const char* item;
    const char* carried;
};
const Revision21Copy kRevision21Copies[] = {
    {"ptrbScaleInUnit_21", "ptrbScaleInUnit"},
    {"ptrbStaticPressureScaleInUnit_21", "ptrbStaticPressureScaleInUnit"},
    {"ptrbTemperatureValueUnit_21", "ptrbTemperatureValueUnit"},
    {"aidpXdScale0", "ptrbScaleIn0"},
    {"aidpXdScale100", "ptrbScaleIn100"},
    {"aipXdScale0", "ptrbStaticPressureScaleIn0"},
    {"aipXdScale100", "ptrbStaticPressureScaleIn100"},
    {"aitXdScale0", "ttrbPrimaryValueRange0"},
    {"aitXdScale100", "ttrbPrimaryValueRange100"},
};

// Where a value came from, in the outcome's words.
struct SourceRow {
    applet::ValueSource source;
    comm::TransferOutcome::Difference::Source told;
};
constexpr SourceRow kSources[] = {
    {applet::ValueSource::Default, comm::TransferOutcome::Difference::Source::Default},
    {applet::ValueSource::Stored, comm::TransferOutcome::Difference::Source::Stored},
    {applet::ValueSource::Twin, comm::TransferOutcome::Difference::Source::Twin},
    {applet::ValueSource::Device, comm::TransferOutcome::Difference::Source::Device},
    {applet::ValueSource::Rule, comm::TransferOutcome::Difference::Source::Rule},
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

const QStringList DownloadPlan::kIdentity = {
    QStringLiteral("pbSoftwareRevisionHART"), QStringLiteral("pbSoftwareRevisionPROFI"), QStringLiteral("pbDevRevFF"),
    QStringLiteral("pbSoftwareSpecHOLLEN"),   QStringLiteral("pbMultivariableFunction"), QStringLiteral("ptrbModulType"),
};

DownloadPlan::Refusal DownloadPlan::NobodysProject(const applet::clsAppletItemManager& manager)
{
    // Every value it would send would be a default over the device's.
    Refusal refusal;
    if (manager.HoldsOnlyDefaults())
        refusal.kind = Refusal::Kind::OnlyDefaults;
    return refusal;
}

DownloadPlan::Refusal DownloadPlan::LackedIdentity(const applet::clsAppletItemManager& manager,
                                                   const QStringList& unanswered, QList<int32_t>& taken)
{
    for (const QString& name : kIdentity) {
        const int32_t handle = manager.HandleOf(name);
        const applet::AppletItem* item = manager.Item(handle);
        // Lacked as the stored project opened: the rules worked from its
        // default, whatever the device gave it since. (A project that holds
        // nothing but defaults is refused as such.)
        if (!item || !manager.LoadLacked(handle))
            continue;
        // What the rules made of a value nobody gave may be another device's.
        if (!item->IsShadowValid()) {
            if (unanswered.contains(name, Qt::CaseInsensitive))
                continue;
            Refusal refusal;
            refusal.kind = Refusal::Kind::ValueUnknown;
            refusal.items = QStringList{item->Name()};
            return refusal;
        }
        // The rules ran on the default even where the project holds the device's value since.
        if (!applet::ItemValue::Equal(item->Type(), item->Value(), item->Shadow())
            || !applet::ItemValue::Equal(item->Type(), item->Initial(), item->Shadow()))
            taken << handle;
    }
    return Refusal{};
}

DownloadPlan::Refusal DownloadPlan::SpanTheDeviceChanges(const applet::clsAppletItemManager& manager, const QStringList& chain,
                                            IChangeUnitValue& converter)
{
    for (const RangeRow& range : kRanges) {
        double low = 0, high = 0, unit = 0, minSpan = 0, limitUnit = 0;
        if (!range.spanJudgedHere || !Carried(manager, chain, range.low) || !Number(manager, range.low, false, low)
            || !Number(manager, range.high, false, high) || !Number(manager, range.unit, false, unit)
            || !Number(manager, range.minSpan, true, minSpan) || !Number(manager, range.limitUnit, true, limitUnit))
            continue;
        // A span converts as a difference: a temperature unit's offset drops out.
        const auto inRangeUnit = [&](double value) {
            return converter.ChangeUnitValue(value, static_cast<int32_t>(limitUnit), static_cast<int32_t>(unit));
        };
        const double span = std::fabs(inRangeUnit(minSpan) - inRangeUnit(0));
        if (std::fabs(high - low) + FloatSlack({low, high, span}) >= span)
            continue;
        Refusal refusal;
        refusal.kind = Refusal::Kind::SpanTooNarrow;
        refusal.items = QStringList{QLatin1String(range.low), QLatin1String(range.high)};
        const QString words = UnitWords(manager, range.unit, unit);
        refusal.values = {{QLatin1String(range.low), QString(), NumberText::Plain(low), words},
                          {QLatin1String(range.high), QString(), NumberText::Plain(high), words},
                          {QLatin1String(range.minSpan), NumberText::Plain(span), QString(), words}};
        return refusal;
    }
    return Refusal{};
}

DownloadPlan::Refusal DownloadPlan::EndBeyondTheDevicesLimits(const applet::clsAppletItemManager& manager,
                                                              const QStringList& chain, IChangeUnitValue& converter)
{
    for (const RangeRow& range : kRanges) {
        double unit = 0, lower = 0, upper = 0, limitUnit = 0;
        if (!range.endsJudgedHere || !Carried(manager, chain, range.low) || !Number(manager, range.unit, false, unit)
            || !Number(manager, range.lowerLimit, true, lower) || !Number(manager, range.upperLimit, true, upper)
            || !Number(manager, range.limitUnit, true, limitUnit))
            continue;
        for (const char* end : {range.low, range.high}) {
            double value = 0;
            if (!Number(manager, end, false, value))
                continue;
            // Judged as the device takes it: a single-precision number in the unit of its limits.
            value = static_cast<float>(value);
            const double there =
                converter.ChangeUnitValue(value, static_cast<int32_t>(unit), static_cast<int32_t>(limitUnit));
            const double slack = FloatSlack({lower, upper});
            if (there - upper <= slack && lower - there <= slack)
                continue;
            Refusal refusal;
            refusal.kind = Refusal::Kind::DatasetMismatch;
            refusal.mismatch = Refusal::Mismatch::BeyondSensorLimits;
            refusal.items = QStringList{QLatin1String(end)};
            const QString limitWords = UnitWords(manager, range.limitUnit, limitUnit);
            refusal.values = {{QLatin1String(end), QString(), NumberText::Plain(value), UnitWords(manager, range.unit, unit)},
                              {QLatin1String(range.lowerLimit), NumberText::Plain(lower), QString(), limitWords},
                              {QLatin1String(range.upperLimit), NumberText::Plain(upper), QString(), limitWords}};
            return refusal;
        }
    }
    return Refusal{};
}

bool DownloadPlan::BeyondUnitBounds(const applet::clsAppletItemManager& manager, const applet::DescObject& object,
                                    double value, IChangeUnitValue& converter, QString& minimum, QString& maximum)
{
    if (!object.unitBounds)
        return false;
    const applet::DescObject::UnitBounds& bounds = *object.unitBounds;
    double unit = 0;
    if (!Number(manager, bounds.unitItem.toLatin1().constData(), false, unit))
        return false;
    const auto held = static_cast<int32_t>(unit);
    // Judged as the device takes it: a single-precision number in the unit of its bounds.
    const double there = converter.ChangeUnitValue(static_cast<float>(value), held, bounds.unit);
    const double slack = FloatSlack({bounds.lower, bounds.upper});
    if (there - bounds.upper <= slack && bounds.lower - there <= slack)
        return false;
    minimum = NumberText::Plain(converter.ChangeUnitValue(bounds.lower, bounds.unit, held));
    maximum = NumberText::Plain(converter.ChangeUnitValue(bounds.upper, bounds.unit, held));
    return true;
}

QSet<int32_t> DownloadPlan::ReadAhead(const applet::clsAppletItemManager& manager, const QStringList& chain)
{
    QSet<int32_t> ahead;
    const auto description = manager.GetDescription();
    for (const QString& sequenceName : chain) {
        const applet::DescSequence* sequence = description ? description->FindSequence(sequenceName) : nullptr;
        for (const QString& recordName : sequence ? sequence->records : QStringList()) {
            const applet::DescRecord* record = description->FindRecord(recordName);
            if (record && record->kind != applet::RecordKind::Read)
                return ahead;
            for (const applet::FieldLayout& field : record ? record->response : QList<applet::FieldLayout>())
                if (!field.item.isEmpty())
                    ahead.insert(manager.HandleOf(field.item));
        }
    }
    return ahead;
}

QStringList DownloadPlan::UnknownBounds(const applet::clsAppletItemManager& manager, const QStringList& chain)
{
    const QSet<int32_t> ahead = ReadAhead(manager, chain);
    QStringList unknown;
    for (const RangeRow& range : kRanges) {
        if (!Carried(manager, chain, range.low) && !Carried(manager, chain, range.high))
            continue;
        for (const char* bound : {range.lowerLimit, range.upperLimit, range.minSpan, range.limitUnit}) {
            const applet::AppletItem* item = ItemOf(manager, bound);
            if (item && !item->IsShadowValid() && !ahead.contains(item->Handle())
                && !unknown.contains(item->Name(), Qt::CaseInsensitive))
                unknown << item->Name();
        }
    }
    return unknown;
}

QHash<int32_t, bool> DownloadPlan::DevicesValues(const applet::clsAppletItemManager& manager, const QStringList& chain,
                                                 QStringList& unknown)
{
    QHash<int32_t, bool> devices;
    const auto description = manager.GetDescription();
    if (!description)
        return devices;
    const QSet<int32_t> ahead = ReadAhead(manager, chain);
    for (const QString& sequenceName : chain) {
        const applet::DescSequence* sequence = description->FindSequence(sequenceName);
        for (const QString& recordName : sequence ? sequence->records : QStringList()) {
            const applet::DescRecord* record = description->FindRecord(recordName);
            if (!record || record->kind == applet::RecordKind::Read)
                continue;
            for (const applet::FieldLayout& field : record->request) {
                const int32_t handle = field.item.isEmpty() ? 0 : manager.HandleOf(field.item);
                const applet::AppletItem* item = manager.Item(handle);
                if (!item || devices.contains(handle))
                    continue;
                // A value nobody gave never goes over the device's; the device's own is the device's.
                const bool missing = manager.SourceOf(handle).kind == applet::ValueSource::Default;
                if (!missing && !description->IsDevicesOwn(item->Name()))
                    continue;
                devices.insert(handle, missing);
                // Read before the first write even where a read record of
                // the chain reads it later (the temperature and flow blocks
                // read theirs just before writing them): everything is
                // checked on the device's value before any record is
                // written. The chain's own reads ahead of its first write
                // give the device's own in time; a value the project lacks
                // is read first all the same, so that the rules derive
                // again from it before those reads end.
                if (!item->IsShadowValid() && (missing || !ahead.contains(handle)))
                    unknown << item->Name();
            }
        }
    }
    return devices;
}

QList<QPair<int32_t, DownloadPlan::NotSentReason>> DownloadPlan::Unsent(const applet::clsAppletItemManager& manager,
                                                                          const QStringList& chain, bool flowOn)
{
    QList<QPair<int32_t, NotSentReason>> unsent;
    const auto description = manager.GetDescription();
    if (!description)
        return unsent;
    // Which sequences carry each item in a write record.
    auto carriers = [&](const QString& sequenceName) {
        QSet<int32_t> handles;
        const applet::DescSequence* sequence = description->FindSequence(sequenceName);
        for (const QString& recordName : sequence ? sequence->records : QStringList()) {
            const applet::DescRecord* record = description->FindRecord(recordName);
            if (!record || record->kind == applet::RecordKind::Read)
                continue;
            for (const applet::FieldLayout& field : record->request)
                if (!field.item.isEmpty())
                    handles.insert(manager.HandleOf(field.item));
        }
        return handles;
    };
    QSet<int32_t> sent;
    for (const QString& sequenceName : chain)
        sent.unite(carriers(sequenceName));
    QList<QPair<QSet<int32_t>, NotSentReason>> reasons;
    for (const UnsentReason& row : kUnsentReasons)
        reasons.append({carriers(QLatin1String(row.sequence)),
                        row.flowBlock && !flowOn ? NotSentReason::FlowOff : row.reason});
    for (int32_t handle = 1; handle <= manager.ItemCount(); ++handle) {
        const applet::AppletItem* item = manager.Item(handle);
        // The device's own is never the project's to give: what it keeps of it is told apart.
        if (!item || !item->IsPersistent() || sent.contains(handle) || description->IsDevicesOwn(item->Name()))
            continue;
        const auto row = std::find_if(reasons.cbegin(), reasons.cend(),
                                      [&](const auto& reason) { return reason.first.contains(handle); });
        const bool projects = description->OwnerOf(item->Name()) == applet::ItemOwner::Project;
        const NotSentReason reason = row != reasons.cend() ? row->second
                                     : projects          ? NotSentReason::NotTaken
                                                         : NotSentReason::None;
        if (reason == NotSentReason::None)
            continue;
        if (reason == NotSentReason::Revision21) {
            const auto copy = std::find_if(std::cbegin(kRevision21Copies), std::cend(kRevision21Copies), [&](const auto& row) {
                return item->Name().compare(QLatin1String(row.item), Qt::CaseInsensitive) == 0;
            });
            const int32_t every = copy != std::cend(kRevision21Copies) ? manager.HandleOf(QLatin1String(copy->carried)) : 0;
            const applet::AppletItem* carried = manager.Item(every);
            if (carried && sent.contains(every) && applet::ItemValue::Equal(item->Type(), item->Value(), carried->Value()))
                continue;
        }
        const QVariant& known = item->IsShadowValid() ? item->Shadow() : item->Initial();
        if (!applet::ItemValue::Equal(item->Type(), item->Value(), known))
            unsent.append({handle, reason});
    }
    return unsent;
}

QList<comm::TransferOutcome::Difference> DownloadPlan::RulesValues(const applet::clsAppletItemManager& manager,
                                                                   const QList<int32_t>& sent,
                                                                   const QList<int32_t>& devices)
{
    using Difference = comm::TransferOutcome::Difference;
    QList<Difference> named;
    const auto description = manager.GetDescription();
    for (const int32_t handle : sent) {
        const applet::AppletItem* item = manager.Item(handle);
        // What the rules derived as the project entered (no change caused it)
        // is the project as it opened and as its pages show it, named then
        // where it differed from what was stored; only a value a change set
        // since is news to whoever downloads.
        if (!item || devices.contains(handle) || manager.SourceOf(handle).kind != applet::ValueSource::Rule
            || manager.SourceOf(handle).cause == 0
            || (item->IsShadowValid() && applet::ItemValue::Equal(item->Type(), item->Value(), item->Shadow())))
            continue;
        // A copy of its cause's value goes out as the value the user gave, named as that is.
        if (const applet::AppletItem* cause = manager.Item(item->Source().cause);
            cause && applet::ItemValue::ToText(cause->Type(), cause->Value()) == applet::ItemValue::ToText(item->Type(), item->Value()))
            continue;
        Difference difference;
        difference.kind = Difference::Kind::SentByRules;
        difference.items = QStringList{item->Name()};
        difference.sent = applet::ItemValue::ToText(item->Type(), item->Value(), item->Style());
        if (item->IsShadowValid())
            difference.taken = applet::ItemValue::ToText(item->Type(), item->Shadow(), item->Style());
        if (const applet::DescObject* object = description ? description->FindObject(item->Name()) : nullptr)
            difference.caption = object->text;
        TellSource(manager, *item, difference);
        named << difference;
    }
    return named;
}

void DownloadPlan::TellSource(const applet::clsAppletItemManager& manager, const applet::AppletItem& item,
                              comm::TransferOutcome::Difference& difference)
{
    const applet::ItemSource& source = item.Source();
    for (const SourceRow& row : kSources)
        if (row.source == source.kind)
            difference.source = row.told;
    if (const applet::AppletItem* cause = manager.Item(source.cause))
        difference.cause = cause->Name();
}
