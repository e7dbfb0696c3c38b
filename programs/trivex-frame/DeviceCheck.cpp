#include "DeviceCheck.h"
#include "corvane/frame/clsDatasetValid.h"
#include "mvtrivexhelper/NumberText.h"
#include "platform/applet/AppletStates.h"
#include "platform/applet/Description.h"
#include "platform/applet/SubItemName.h"
#include "platform/applet/clsAppletItemManager.h"

namespace {

const QString kFits = QStringLiteral("0");


} // namespace

void DeviceCheck::RegisterItems(int32_t viewHandle)
{
    int32_t failed = 0;
    m_manager->RegisterItem(applet::SubItemName::Compose(applet::SubItemKind::SequenceState, clsDatasetValid::kGetDeviceInfo),
                          false, viewHandle, m_stateHandle, 0, 0, failed);
    if (failed != 0)
        m_stateHandle = 0;
}

void DeviceCheck::NotifyChanged(int32_t lAppletItemHandle, bool, int32_t, int32_t, int32_t& result)
{
    result = 0;
    if (!m_manager || lAppletItemHandle != m_stateHandle || m_stateHandle == 0)
        return;
    double state = 0;
    int32_t failed = 0;
    m_manager->fncGetUIntValue(lAppletItemHandle, state, failed);
    if (failed != 0)
        return;
    if (static_cast<int32_t>(state) == applet::SequenceState::ReadActive)
        m_active = true;
    else if (static_cast<int32_t>(state) == applet::SequenceState::Ready && m_active)
        m_ended = true;
}

QString DeviceCheck::Refusal() const
{
    const QString verdict = Text(clsDatasetValid::kInCompatibleDataset);
    if (verdict == kFits || !m_manager)
        return QString();
    const auto description = m_manager->GetDescription();
    const applet::DescObject* object =
        description ? description->FindObject(clsDatasetValid::kInCompatibleDataset) : nullptr;
    double code = 0;
    if (const applet::DescEnumeration* list = object ? description->FindEnumeration(object->enumeration) : nullptr;
        list && NumberText::ToNumber(verdict, code))
        for (const applet::DescEnumEntry& entry : list->entries)
            if (entry.value == static_cast<int32_t>(code))
                return entry.text;
    return QStringLiteral("the dataset does not fit the device (verdict %1)").arg(verdict);
}

QList<comm::TransferOutcome::Value> DeviceCheck::DeviceOwnValues() const
{
    return m_manager ? m_manager->DeviceOwnTaken() : QList<comm::TransferOutcome::Value>();
}
