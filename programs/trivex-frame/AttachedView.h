#pragma once
// A view of the program's own on the item manager of the process's applet
// host: it registers when the host is there and reads items by name. What it
// watches a derived view registers once the manager hands itself over.
#include "platform/applet/View.h"
#include <QString>
#include <cstdint>
#include <memory>

class AttachedView : public applet::View, public std::enable_shared_from_this<AttachedView> {
public:
    // Registers with the item manager of the process's applet host; false
    // while there is none yet (try again later).
    bool Attach();
    void Detach();
    bool Attached() const { return m_manager != nullptr; }

    void SetAppletItemManagRef(int32_t lViewHandle, const std::shared_ptr<applet::clsAppletItemManager>& manager,
                               int32_t& result) override;
    void Show(int32_t& result) override { result = 0; }
    void Hide(int32_t& result) override { result = 0; }
    void Destroy(int32_t& result) override;

protected:
    // The manager handed itself over: register the items watched.
    virtual void RegisterItems(int32_t viewHandle) = 0;
    // Called before the view leaves the manager, while items can be read.
    virtual void Detaching() {}
    // The item's dataset value as text; "" when it cannot be read.
    QString Text(const QString& name) const;

    std::shared_ptr<applet::clsAppletItemManager> m_manager;
};
