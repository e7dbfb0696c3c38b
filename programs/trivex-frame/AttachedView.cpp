#include "AttachedView.h"
#include "fennick/fdt/global.h"
#include "platform/applet/AppletHost.h"
#include "platform/applet/clsAppletItemManager.h"

bool AttachedView::Attach()
{
    if (m_manager)
        return true;
    const auto host = global::AppletHost();
    if (!host)
        return false;
    std::shared_ptr<applet::clsAppletItemManager> manager;
    host->GetItemManager(manager);
    if (!manager)
        return false;
    int32_t result = -1;
    manager->RegisterView(shared_from_this(), result);
    return result == 0 && m_manager != nullptr;
}

void AttachedView::Detach()
{
    if (!m_manager)
        return;
    Detaching();
    const auto manager = std::move(m_manager);
    m_manager.reset();
    int32_t result = 0;
    manager->UnregisterView(this, result);
}

void AttachedView::SetAppletItemManagRef(int32_t lViewHandle, const std::shared_ptr<applet::clsAppletItemManager>& manager,
                                         int32_t& result)
{
    m_manager = manager;
    result = 0;
    RegisterItems(lViewHandle);
}

void AttachedView::Destroy(int32_t& result)
{
    m_manager.reset();
    result = 0;
}

QString AttachedView::Text(const QString& name) const
{
    QString value;
    int32_t failed = 0;
    if (m_manager)
        m_manager->fncReadString(m_manager->HandleOf(name), value, false, failed);
    return failed == 0 ? value : QString();
}
