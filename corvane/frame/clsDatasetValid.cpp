#include "corvane/frame/clsDatasetValid.h"
#include "corvane/rules/Module1.h"
#include "mvtrivexhelper/NumberText.h"
#include "mvtrivexhelper/clsChangeUnitValue.h"
#include "mvtrivexhelper/clsDeviceInfo.h"
#include "pioextensions/IViewEx.h"
#include "pioextensions/enmRegMask.h"
#include "platform/applet/AppletHost.h"
#include "platform/applet/AppletItem.h"
#include "platform/applet/AppletStates.h"
#include "platform/applet/AppletTrace.h"
#include "platform/applet/Description.h"
#include "platform/applet/clsAppletItemManager.h"
#include "platform/automation/ComError.h"
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

const QString kSource = QStringLiteral("clsDatasetValid");
constexpr int32_t kTypeMismatch = 13;
constexpr int32_t kStyleExclamation = 48;
// Revisions from 65536 on carry a third octet this system does not know.
constexpr double kFirstUnsupportedRevision = 65536;

// The revision item of each bus kind; a bus without a row binds neither alias.
struct RevisionItem {
    enmCommType bus;
    const char* name;
};
const RevisionItem kRevisionItems[] = {
    {enmCommType::HART, "pbSoftwareRevisionHART"},
    {enmCommType::PROFIBUS, "pbSoftwareRevisionPROFI"},
    {enmCommType::ff, "pbDevRevFF"},
};
constexpr const char* kRevisionItem = nullptr; // stands for the bus kind's revision item

// The items of the component. Shadow items carry the device's value; the key
// is the alias where one is given, else the item name.
enum class Bus { Any, HartOnly };
struct ItemRow {
    const char* name;
    bool shadow;
    const char* alias;
    Bus bus;
    const char* callback;
};
const ItemRow kItems[] = {
    {"&&ObjectLimit&&mvBlendeDuese", false, "LimitMvBlendeDuese", Bus::Any, nullptr},
    {"&&ObjectLimit&&mvMediumType", false, "LimitMvMediumType", Bus::Any, nullptr},
    {kRevisionItem, false, "SoftwareRevision", Bus::Any, "SoftwareRevision_ValueChanged"},
    {kRevisionItem, true, "SoftwareRevisionShadow", Bus::Any, nullptr},
    {"timeConstTADC", false, nullptr, Bus::HartOnly, nullptr},
    {"timeConstTADC", true, "timeConstTADCShadow", Bus::HartOnly, nullptr},
    {"timeConstPADC", false, nullptr, Bus::HartOnly, nullptr},
    {"timeConstPADC", true, "timeConstPADCShadow", Bus::HartOnly, nullptr},
    {"pbSoftwareSpecHOLLEN", false, nullptr, Bus::Any, nullptr},
    {"pbSoftwareSpecHOLLEN", true, "pbSoftwareSpecHOLLENShadow", Bus::Any, nullptr},
    {"mvh0", false, "PrimaryElementMaterial", Bus::Any, nullptr},
    {"mvMolCO2", false, "Tubematerial", Bus::Any, nullptr},
    // "ActiveForms" and "EngineeringContext" come from Module1::AddMessageBoxItems.
    {"InCompatibleDataset", false, nullptr, Bus::Any, nullptr},
    {"ptrbModulType", false, nullptr, Bus::Any, nullptr},
    {"ptrbModulType", true, "ptrbModulTypeShadow", Bus::Any, nullptr},
    {"pbMultivariableFunction", false, nullptr, Bus::Any, nullptr},
    {"pbMultivariableFunction", true, "pbMultivariableFunctionShadow", Bus::Any, nullptr},
    {"ptrbScaleIn0", false, nullptr, Bus::Any, nullptr},
    {"ptrbScaleIn100", false, nullptr, Bus::Any, nullptr},
    {"ptrbStaticPressureScaleIn0", false, nullptr, Bus::Any, nullptr},
    {"ptrbStaticPressureScaleIn100", false, nullptr, Bus::Any, nullptr},
    {"ptrbStaticPressureScaleInUnit", false, nullptr, Bus::Any, nullptr},
    {"ptrbScaleInUnit", false, nullptr, Bus::Any, nullptr},
    {"ptrbLowerSensorLimit", true, nullptr, Bus::Any, nullptr},
    {"ptrbUpperSensorLimit", true, nullptr, Bus::Any, nullptr},
    {"ptrbStaticPressureLoLim", true, nullptr, Bus::Any, nullptr},
    {"ptrbStaticPressureHiLim", true, nullptr, Bus::Any, nullptr},
    {"ptrbMinSpan", true, nullptr, Bus::Any, nullptr},
    {"ptrbSensorLimitUnit", true, nullptr, Bus::Any, nullptr},
    {"ptrbStaticPressureMinSpan", true, nullptr, Bus::Any, nullptr},
    {"ptrbCalUnit", true, nullptr, Bus::Any, nullptr},
};

// The device's identification, copied from the device's value (shadow key)
// into the dataset (plain key) when the dataset fits. The ADC time constants
// are the device's own as much as its revision: a project read from another
// device, or edited in its file, never carries its values over this device's.
struct CopyRow {
    const char* from;
    const char* to;
    Bus bus;
};
const CopyRow kIdentification[] = {
    {"pbSoftwareSpecHOLLENShadow", "pbSoftwareSpecHOLLEN", Bus::Any},
    {"SoftwareRevisionShadow", "SoftwareRevision", Bus::Any},
    {"timeConstPADCShadow", "timeConstPADC", Bus::HartOnly},
    {"timeConstTADCShadow", "timeConstTADC", Bus::HartOnly},
};

// The allowed entries of the primary element (26) and the medium type (7)
// by software revision; older revisions also set both materials to "not used".
struct RevisionMasks {
    bool from22;
    const char* primaryElements;
    const char* mediumTypes;
    bool materialsNotUsed;
};
const RevisionMasks kRevisionMasks[] = {
    {true, "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1", "1, 0, 0, 1, 1, 1, 1", false},
    {false, "1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0", "1, 1, 1, 0, 0, 1, 1", true},
};
constexpr double kMaskRevisionFrom = 22;
constexpr double kMaterialNotUsed = 250;

// The rules of the compatibility check in their order: the first that
// applies decides the verdict.
struct CheckRule {
    clsDatasetValid::Verdict verdict;
    bool (clsDatasetValid::*applies)();
    const char* what;
};

bool IsHart(IDeviceInfo& deviceInfo)
{
    return deviceInfo.CommType() == enmCommType::HART;
}

// A tenth of the limit's magnitude beyond the limit, so the allowed range
// only ever widens: below a lower limit, above an upper one.
double LowerWithTolerance(double limit)
{
    return limit - std::fabs(limit) / 10;
}
double UpperWithTolerance(double limit)
{
    return limit + std::fabs(limit) / 10;
}

// Whether the span between the ends low and high falls short of minSpan.
// The ends travel and are held as single-precision numbers: a span the
// rules set to the minimum in another unit is the minimum still, a few
// steps of that precision off it.
bool ShortOfMinimum(double low, double high, double minSpan)
{
    const double slack = 4 * std::numeric_limits<float>::epsilon() * std::max({1.0, std::fabs(low), std::fabs(high)});
    return std::fabs(high - low) + slack < minSpan;
}

// A number as a refusal shows it: as a single-precision value reads.
QString Figure(double value)
{
    return QString::number(value, 'g', 7);
}

QString Reason(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const automation::ComError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

} // namespace

clsDatasetValid::clsDatasetValid() = default;

clsDatasetValid::~clsDatasetValid()
{
    if (m_SeqGetDeviceInfo)
        disconnect(m_SeqGetDeviceInfo.get(), nullptr, this, nullptr);
}

void clsDatasetValid::Register(const std::shared_ptr<IViewEx>& myView)
{
    if (m_registered)
        return;
    m_manager = myView ? myView->appletItemManagerRef() : nullptr;
    if (!m_manager) {
        const QString description = QStringLiteral("The view has no applet item manager");
        applet::AppletTrace::Error(QStringLiteral("%1.Register: %2").arg(kSource, description));
        throw automation::ComError(automation::E_FAIL_, description, kSource + QStringLiteral(".Register"));
    }
    auto deviceInfo = std::make_shared<clsDeviceInfo>();
    deviceInfo->Register(m_manager);
    m_deviceInfo = deviceInfo;
    auto converter = std::make_shared<clsChangeUnitValue>();
    converter->Register(m_manager);
    m_converter = converter;
    BindItems();
    m_SeqGetDeviceInfo = m_sequences.Add(kGetDeviceInfo, false, 0, REGISTER_STATE | REGISTER_CONTROL);
    connect(m_SeqGetDeviceInfo.get(), &clsSequenceItem::StatusChanged, this,
            &clsDatasetValid::m_SeqGetDeviceInfo_StatusChanged, Qt::UniqueConnection);
    m_items.Register(m_manager);
    m_sequences.Register(m_manager);
    m_registered = true;
}

void clsDatasetValid::BindItems()
{
    const enmCommType bus = m_deviceInfo->CommType();
    QString revisionItem;
    for (const RevisionItem& row : kRevisionItems)
        if (row.bus == bus)
            revisionItem = QLatin1String(row.name);
    for (const ItemRow& row : kItems) {
        if (row.bus == Bus::HartOnly && bus != enmCommType::HART)
            continue;
        const QString name = row.name ? QString::fromLatin1(row.name) : revisionItem;
        if (name.isEmpty())
            continue;
        m_items.Add(name, row.shadow, 0, row.callback ? this : nullptr, QLatin1String(row.callback),
                    QLatin1String(row.alias));
        if (row.name && QLatin1String(row.name) == QLatin1String("InCompatibleDataset"))
            Module1::AddMessageBoxItems(m_items);
    }
}

void clsDatasetValid::UnRegister()
{
    if (!m_registered)
        return;
    m_items.UnRegister();
    m_sequences.UnRegister();
    m_registered = false;
}

void clsDatasetValid::Abort()
{
    CompatibilityCheck();
}

void clsDatasetValid::HandleUploadCompleted()
{
    CompatibilityCheck();
}

void clsDatasetValid::m_SeqGetDeviceInfo_StatusChanged(int32_t sequenceStatus)
{
    switch (sequenceStatus) {
    case applet::SequenceState::ReadRequest:
        m_SeqGetDeviceInfo->DoAction(applet::SequenceAction::Run);
        break;
    case applet::SequenceState::ReadActive:
        m_getDeviceInfoActive = true;
        break;
    case applet::SequenceState::Ready:
        if (!m_getDeviceInfoActive)
            return;
        m_getDeviceInfoActive = false;
        TellDeviceOwn({});
        if (!RevisionCheck())
            return;
        if (CompatibilityCheck() == kFits)
            TellDeviceOwn(CopyIdentification());
        break;
    default:
        break;
    }
}

bool clsDatasetValid::RevisionCheck()
{
    double revision = 0;
    QString revisionText;
    try {
        revisionText = m_deviceInfo->ExtractSoftwareRevision(Text(QStringLiteral("SoftwareRevisionShadow")),
                                                             m_items.Item(QStringLiteral("pbSoftwareSpecHOLLENShadow"))->OctetValue());
    } catch (...) {
        // A revision that cannot be told cannot be supported.
        RejectDevice(QStringLiteral("its revision cannot be read: %1").arg(Reason(std::current_exception())));
        return false;
    }
    if (!NumberText::ToNumber(revisionText, revision)) {
        RejectDevice(QStringLiteral("its revision '%1' is not a number").arg(revisionText));
        return false;
    }
    if (revision < kFirstUnsupportedRevision)
        return true;
    RejectDevice(QStringLiteral("its revision %1 is not supported").arg(revisionText));
    return false;
}

void clsDatasetValid::RejectDevice(const QString& why)
{
    applet::AppletTrace::Error(QStringLiteral("%1: the device is disconnected: %2").arg(kSource, why));
    Publish(kRevisionUnsupportedOrLost);
    try {
        std::shared_ptr<applet::AppletHost> host;
        m_manager->GetApplet(host);
        if (!host)
            throw automation::ComError(automation::E_FAIL_, QStringLiteral("no applet to disconnect"), kSource);
        int32_t result = 0;
        host->Disconnect(0, result);
        if (result != 0)
            throw automation::ComError(result, QStringLiteral("the applet refused the disconnect"), kSource);
    } catch (...) {
        applet::AppletTrace::Error(
            QStringLiteral("%1: the disconnect failed: %2").arg(kSource, Reason(std::current_exception())));
        return;
    }
    if (Module1::MessageBoxAllowed(m_items))
        Module1::ShowMessageOnTop(Module1::LoadLocalizedText(m_deviceInfo->CountryCode(), kUnsupportedRevisionText),
                                  kStyleExclamation, QString());
}

QList<comm::TransferOutcome::Value> clsDatasetValid::CopyIdentification()
{
    const bool hart = IsHart(*m_deviceInfo);
    QList<comm::TransferOutcome::Value> changed;
    for (const CopyRow& row : kIdentification) {
        if (row.bus != Bus::Any && !hart)
            continue;
        const auto& item = m_items.Item(QLatin1String(row.to));
        const QString held = item->StringValue();
        const QString device = Text(QLatin1String(row.from));
        item->SetStringValue(device);
        const QString now = item->StringValue();
        if (now != held)
            changed.append({item->Name(), now, held, QString()});
    }
    // Every other value of the device's own that the identification read
    // (the sensor limits and minimum spans, the software specifics): the
    // project shows it as the device holds it.
    const auto description = m_manager->GetDescription();
    const applet::DescSequence* sequence = description ? description->FindSequence(kGetDeviceInfo) : nullptr;
    QStringList copied;
    for (const CopyRow& row : kIdentification)
        copied << QLatin1String(row.to);
    for (const QString& record : sequence ? sequence->records : QStringList()) {
        const applet::DescRecord* layout = description->FindRecord(record);
        for (const applet::FieldLayout& field : layout ? layout->response : QList<applet::FieldLayout>()) {
            const applet::DescObject* object = field.item.isEmpty() ? nullptr : description->FindObject(field.item);
            if (!object || object->owner != applet::ItemOwner::Device || !object->persistent
                || copied.contains(object->name, Qt::CaseInsensitive))
                continue;
            copied << object->name;
            const int32_t handle = m_manager->HandleOf(object->name);
            const applet::AppletItem* item = handle > 0 ? m_manager->Item(handle) : nullptr;
            if (!item || !item->IsShadowValid())
                continue;
            const QString held = ItemText(handle, false);
            if (held == ItemText(handle, true))
                continue;
            QVariant result;
            m_manager->AdjustItem(object->name, result);
            if (const QString now = ItemText(handle, false); now != held)
                changed.append({object->name, now, held, QString()});
        }
    }
    return changed;
}

QString clsDatasetValid::ItemText(int32_t handle, bool shadow) const
{
    QString text;
    int32_t failed = 0;
    m_manager->GetValueAsText(handle, text, shadow, failed);
    return failed == 0 ? text.trimmed() : QString();
}

void clsDatasetValid::TellDeviceOwn(const QList<comm::TransferOutcome::Value>& changed)
{
    for (const comm::TransferOutcome::Value& value : changed)
        applet::AppletTrace::Info(QStringLiteral("%1: %2 is the device's own: %3, not %4 as stored")
                                      .arg(kSource, value.item, value.device, value.project));
    m_manager->SetDeviceOwnTaken(changed);
}

int clsDatasetValid::CompatibilityCheck()
{
    if (!m_registered)
        return -1;
    const int verdict = Evaluate();
    Publish(verdict);
    return verdict;
}

QString clsDatasetValid::Refusal()
{
    m_mismatch = comm::TransferOutcome::Refusal::Mismatch::None;
    m_compared.clear();
    if (!m_registered) {
        m_mismatch = comm::TransferOutcome::Refusal::Mismatch::NotCheckable;
        return QStringLiteral("the dataset cannot be checked against the device");
    }
    const int verdict = Evaluate();
    if (verdict == kFits)
        return QString();
    QString text = QString::number(verdict);
    const auto description = m_manager->GetDescription();
    const applet::DescObject* object = description ? description->FindObject(kInCompatibleDataset) : nullptr;
    if (const applet::DescEnumeration* list = object ? description->FindEnumeration(object->enumeration) : nullptr)
        for (const applet::DescEnumEntry& entry : list->entries)
            if (entry.value == verdict)
                text = entry.text;
    return m_why.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, m_why);
}

QString clsDatasetValid::BeyondDeviceLimits()
{
    struct RangeRow {
        const char* low;
        const char* high;
        const char* unit;
        const char* lowerLimit;
        const char* upperLimit;
        bool differentialOnly;
    };
    static const RangeRow kRows[] = {
        {"ptrbScaleIn0", "ptrbScaleIn100", "ptrbScaleInUnit", "ptrbLowerSensorLimit", "ptrbUpperSensorLimit", false},
        {"ptrbStaticPressureScaleIn0", "ptrbStaticPressureScaleIn100", "ptrbStaticPressureScaleInUnit",
         "ptrbStaticPressureLoLim", "ptrbStaticPressureHiLim", true},
    };
    m_mismatch = comm::TransferOutcome::Refusal::Mismatch::None;
    m_compared.clear();
    if (!m_registered)
        return QString();
    const QString sensorUnit = QStringLiteral("ptrbSensorLimitUnit");
    for (const RangeRow& row : kRows) {
        if (row.differentialOnly && m_deviceInfo->ModuleType() != enmModuleType::DIFFERENTIAL_PRESSURE)
            continue;
        double lower = 0;
        double upper = 0;
        int32_t rangeUnit = 0;
        int32_t limitUnit = 0;
        try {
            lower = Number(QLatin1String(row.lowerLimit));
            upper = Number(QLatin1String(row.upperLimit));
            rangeUnit = UnitCode(QLatin1String(row.unit));
            limitUnit = UnitCode(sensorUnit);
        } catch (...) {
            continue; // the device's limits are not known: nothing to judge by
        }
        for (const char* end : {row.low, row.high}) {
            const double value = static_cast<float>(Number(QLatin1String(end)));
            const double there = m_converter->ChangeUnitValue(value, rangeUnit, limitUnit);
            const double slack = 4 * std::numeric_limits<float>::epsilon() * std::max({1.0, std::fabs(lower), std::fabs(upper)});
            if (there - upper <= slack && lower - there <= slack)
                continue;
            m_mismatch = comm::TransferOutcome::Refusal::Mismatch::BeyondSensorLimits;
            m_compared = {{QLatin1String(end), QString(), Figure(value), Words(QLatin1String(row.unit))},
                          {QLatin1String(row.lowerLimit), Figure(lower), QString(), Words(sensorUnit)},
                          {QLatin1String(row.upperLimit), Figure(upper), QString(), Words(sensorUnit)}};
            return QStringLiteral("%1 is %2 %3, beyond the device's sensor limits %4 to %5 %6")
                .arg(QLatin1String(end), Figure(value), Words(QLatin1String(row.unit)), Figure(lower), Figure(upper),
                     Words(sensorUnit));
        }
    }
    return QString();
}

comm::TransferOutcome::Refusal clsDatasetValid::DownloadRefusal()
{
    comm::TransferOutcome::Refusal refusal;
    refusal.trace = Refusal();
    if (refusal.trace.isEmpty())
        refusal.trace = BeyondDeviceLimits();
    if (refusal.trace.isEmpty())
        return comm::TransferOutcome::Refusal{};
    refusal.kind = comm::TransferOutcome::Refusal::Kind::DatasetMismatch;
    refusal.mismatch = m_mismatch == comm::TransferOutcome::Refusal::Mismatch::None ? comm::TransferOutcome::Refusal::Mismatch::NotCheckable : m_mismatch;
    refusal.values = m_compared;
    return refusal;
}

int clsDatasetValid::Evaluate()
{
    static const CheckRule kRules[] = {
        {kModuleTypeDiffers, &clsDatasetValid::ModuleTypeDiffers, "the module type"},
        {kMvFunctionDiffers, &clsDatasetValid::MvFunctionDiffers, "the multivariable function"},
        {kRangeOutsideLimits, &clsDatasetValid::RangeOutsideLimits, "the ranges against the sensor limits"},
        {kSpanBelowMinimum, &clsDatasetValid::SpanBelowMinimum, "the spans against the minimum spans"},
    };
    m_why.clear();
    m_mismatch = comm::TransferOutcome::Refusal::Mismatch::None;
    m_compared.clear();
    for (const CheckRule& rule : kRules) {
        bool applies = true;
        try {
            applies = (this->*rule.applies)();
        } catch (...) {
            m_why = QStringLiteral("%1 cannot be checked: %2").arg(QLatin1String(rule.what), Reason(std::current_exception()));
            m_mismatch = comm::TransferOutcome::Refusal::Mismatch::NotCheckable;
            m_compared.clear();
            applet::AppletTrace::Error(
                QStringLiteral("%1: %2; the dataset is taken as not fitting the device").arg(kSource, m_why));
        }
        if (applies)
            return rule.verdict;
    }
    return kFits;
}

bool clsDatasetValid::ModuleTypeDiffers()
{
    if (Text(QStringLiteral("ptrbModulType")) == Text(QStringLiteral("ptrbModulTypeShadow")))
        return false;
    m_mismatch = comm::TransferOutcome::Refusal::Mismatch::ModuleType;
    m_compared = {{QStringLiteral("ptrbModulType"), Text(QStringLiteral("ptrbModulTypeShadow")),
                   Text(QStringLiteral("ptrbModulType")), QString()}};
    m_why = QStringLiteral("the dataset's module type is %1, the device's %2")
                .arg(Words(QStringLiteral("ptrbModulType")), Words(QStringLiteral("ptrbModulTypeShadow")));
    return true;
}

bool clsDatasetValid::MvFunctionDiffers()
{
    if (Text(QStringLiteral("pbMultivariableFunction")) == Text(QStringLiteral("pbMultivariableFunctionShadow")))
        return false;
    m_mismatch = comm::TransferOutcome::Refusal::Mismatch::MvFunction;
    m_compared = {{QStringLiteral("pbMultivariableFunction"), Text(QStringLiteral("pbMultivariableFunctionShadow")),
                   Text(QStringLiteral("pbMultivariableFunction")), QString()}};
    m_why = QStringLiteral("the dataset's multivariable function is %1, the device's %2")
                .arg(Words(QStringLiteral("pbMultivariableFunction")),
                     Words(QStringLiteral("pbMultivariableFunctionShadow")));
    return true;
}

bool clsDatasetValid::RangeOutsideLimits()
{
    const QString sensorUnit = QStringLiteral("ptrbSensorLimitUnit");
    const QString rangeUnit = QStringLiteral("ptrbScaleInUnit");
    const QString staticUnit = QStringLiteral("ptrbStaticPressureScaleInUnit");
    const double lowerLimit = Converted(QStringLiteral("ptrbLowerSensorLimit"), sensorUnit, rangeUnit);
    const double upperLimit = Converted(QStringLiteral("ptrbUpperSensorLimit"), sensorUnit, rangeUnit);
    const double staticLowerLimit = Converted(QStringLiteral("ptrbStaticPressureLoLim"), sensorUnit, staticUnit);
    const double staticUpperLimit = Converted(QStringLiteral("ptrbStaticPressureHiLim"), sensorUnit, staticUnit);

    // An inverted range is checked like the upright one.
    const QString scale0 = QStringLiteral("ptrbScaleIn0");
    const QString scale100 = QStringLiteral("ptrbScaleIn100");
    double lo = Number(scale0);
    double hi = Number(scale100);
    if (!(static_cast<float>(hi) > static_cast<float>(lo)))
        std::swap(lo, hi);
    if (LowerWithTolerance(lowerLimit) > lo || UpperWithTolerance(upperLimit) < hi) {
        const QString unit = Words(rangeUnit);
        m_mismatch = comm::TransferOutcome::Refusal::Mismatch::RangeOutsideLimits;
        m_compared = {{scale0, QString(), Figure(Number(scale0)), unit},
                      {scale100, QString(), Figure(Number(scale100)), unit},
                      {QStringLiteral("ptrbLowerSensorLimit"), Figure(lowerLimit), QString(), unit},
                      {QStringLiteral("ptrbUpperSensorLimit"), Figure(upperLimit), QString(), unit}};
        m_why = QStringLiteral("the range %1 to %2 %3, the sensor limits %4 to %5 %3")
                    .arg(Figure(Number(scale0)), Figure(Number(scale100)), Words(rangeUnit), Figure(lowerLimit),
                         Figure(upperLimit));
        return true;
    }

    // The static pressure range counts only on a differential pressure module.
    if (m_deviceInfo->ModuleType() != enmModuleType::DIFFERENTIAL_PRESSURE)
        return false;
    const float static0 = static_cast<float>(Number(QStringLiteral("ptrbStaticPressureScaleIn0")));
    const float static100 = static_cast<float>(Number(QStringLiteral("ptrbStaticPressureScaleIn100")));
    if (static_cast<float>(LowerWithTolerance(staticLowerLimit)) <= static0
        && static_cast<float>(UpperWithTolerance(staticUpperLimit)) >= static100)
        return false;
    m_mismatch = comm::TransferOutcome::Refusal::Mismatch::RangeOutsideLimits;
    m_compared = {{QStringLiteral("ptrbStaticPressureScaleIn0"), QString(), Figure(static0), Words(staticUnit)},
                  {QStringLiteral("ptrbStaticPressureScaleIn100"), QString(), Figure(static100), Words(staticUnit)},
                  {QStringLiteral("ptrbStaticPressureLoLim"), Figure(staticLowerLimit), QString(), Words(staticUnit)},
                  {QStringLiteral("ptrbStaticPressureHiLim"), Figure(staticUpperLimit), QString(), Words(staticUnit)}};
    m_why = QStringLiteral("the static pressure range %1 to %2 %3, the sensor limits %4 to %5 %3")
                .arg(Figure(static0), Figure(static100), Words(staticUnit), Figure(staticLowerLimit),
                     Figure(staticUpperLimit));
    return true;
}

bool clsDatasetValid::SpanBelowMinimum()
{
    const QString sensorUnit = QStringLiteral("ptrbSensorLimitUnit");
    const double minSpan = Converted(QStringLiteral("ptrbMinSpan"), sensorUnit, QStringLiteral("ptrbScaleInUnit"));
    const double staticMinSpan = Converted(QStringLiteral("ptrbStaticPressureMinSpan"), sensorUnit,
                                           QStringLiteral("ptrbStaticPressureScaleInUnit"));
    const double low = Number(QStringLiteral("ptrbScaleIn0"));
    const double high = Number(QStringLiteral("ptrbScaleIn100"));
    const double span = std::fabs(high - low);
    if (ShortOfMinimum(low, high, minSpan)) {
        const QString unit = Words(QStringLiteral("ptrbScaleInUnit"));
        m_mismatch = comm::TransferOutcome::Refusal::Mismatch::SpanBelowMinimum;
        m_compared = {{QStringLiteral("ptrbScaleIn0"), QString(), Figure(low), unit},
                      {QStringLiteral("ptrbScaleIn100"), QString(), Figure(high), unit},
                      {QStringLiteral("ptrbMinSpan"), Figure(minSpan), QString(), unit}};
        m_why = QStringLiteral("the span %1 %2, the minimum span %3 %2")
                    .arg(Figure(span), Words(QStringLiteral("ptrbScaleInUnit")), Figure(minSpan));
        return true;
    }
    // The static pressure span counts only off HART.
    if (IsHart(*m_deviceInfo))
        return false;
    const double staticLow = Number(QStringLiteral("ptrbStaticPressureScaleIn0"));
    const double staticHigh = Number(QStringLiteral("ptrbStaticPressureScaleIn100"));
    const double staticSpan = std::fabs(staticHigh - staticLow);
    if (!ShortOfMinimum(staticLow, staticHigh, staticMinSpan))
        return false;
    const QString staticUnit = Words(QStringLiteral("ptrbStaticPressureScaleInUnit"));
    m_mismatch = comm::TransferOutcome::Refusal::Mismatch::SpanBelowMinimum;
    m_compared = {{QStringLiteral("ptrbStaticPressureScaleIn0"), QString(), Figure(staticLow), staticUnit},
                  {QStringLiteral("ptrbStaticPressureScaleIn100"), QString(), Figure(staticHigh), staticUnit},
                  {QStringLiteral("ptrbStaticPressureMinSpan"), Figure(staticMinSpan), QString(), staticUnit}};
    m_why = QStringLiteral("the static pressure span %1 %2, the minimum span %3 %2")
                .arg(Figure(staticSpan), Words(QStringLiteral("ptrbStaticPressureScaleInUnit")), Figure(staticMinSpan));
    return true;
}

void clsDatasetValid::Publish(int verdict)
{
    m_items.Item(kInCompatibleDataset)->SetStringValue(QString::number(verdict));
}

void clsDatasetValid::SoftwareRevision_ValueChanged(short /*index*/, const QString& /*Value*/, bool /*suppressRule*/)
{
    if (!m_registered || !m_deviceInfo->MvFunctionEnabled())
        return;
    const QString revisionText = m_deviceInfo->softwareRevision();
    double revision = 0;
    if (!NumberText::ToNumber(revisionText, revision)) {
        const QString description = QStringLiteral("the software revision '%1' is not a number").arg(revisionText);
        applet::AppletTrace::Error(QStringLiteral("%1.SoftwareRevision_ValueChanged: %2").arg(kSource, description));
        throw automation::ComError(kTypeMismatch, description, kSource + QStringLiteral(".SoftwareRevision_ValueChanged"));
    }
    for (const RevisionMasks& masks : kRevisionMasks) {
        if (masks.from22 != (revision >= kMaskRevisionFrom))
            continue;
        m_items.Item(QStringLiteral("LimitMvBlendeDuese"))->SetStringValue(QLatin1String(masks.primaryElements));
        m_items.Item(QStringLiteral("LimitMvMediumType"))->SetStringValue(QLatin1String(masks.mediumTypes));
        if (masks.materialsNotUsed) {
            m_items.Item(QStringLiteral("PrimaryElementMaterial"))->SetUIntValue(kMaterialNotUsed);
            m_items.Item(QStringLiteral("Tubematerial"))->SetUIntValue(kMaterialNotUsed);
        }
    }
}

QString clsDatasetValid::Words(const QString& key) const
{
    const QString text = Text(key);
    const auto item = m_items.Item(key);
    const auto description = m_manager->GetDescription();
    const applet::DescObject* object = description ? description->FindObject(item->Name()) : nullptr;
    const applet::DescEnumeration* list =
        object && !object->enumeration.isEmpty() ? description->FindEnumeration(object->enumeration) : nullptr;
    double code = 0;
    if (list && NumberText::ToNumber(text, code))
        for (const applet::DescEnumEntry& entry : list->entries)
            if (entry.value == code)
                return entry.text;
    return text;
}

QString clsDatasetValid::Text(const QString& key) const
{
    return m_items.Item(key)->StringValue();
}

double clsDatasetValid::Number(const QString& key) const
{
    const QString text = Text(key);
    double value = 0;
    if (NumberText::ToNumber(text, value))
        return value;
    const QString description = QStringLiteral("%1 is '%2', not a number").arg(key, text);
    applet::AppletTrace::Error(QStringLiteral("%1: %2").arg(kSource, description));
    throw automation::ComError(kTypeMismatch, description, kSource);
}

int32_t clsDatasetValid::UnitCode(const QString& key) const
{
    int32_t code = 0;
    if (!NumberText::RoundToInt32(Number(key), code)) {
        const QString description = QStringLiteral("%1 is no unit code").arg(key);
        applet::AppletTrace::Error(QStringLiteral("%1: %2").arg(kSource, description));
        throw automation::ComError(kTypeMismatch, description, kSource);
    }
    return code;
}

double clsDatasetValid::Converted(const QString& valueKey, const QString& fromUnitKey, const QString& toUnitKey) const
{
    return m_converter->ChangeUnitValue(Number(valueKey), UnitCode(fromUnitKey), UnitCode(toUnitKey));
}
