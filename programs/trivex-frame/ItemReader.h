#pragma once
// A view that only reads items of the process's applet host by name, for a
// command that tells what the DTM published there once.
#include "AttachedView.h"

class ItemReader : public AttachedView {
public:
    // The item's text; "" when there is no host or no such item.
    QString Read(const QString& name);

    void NotifyChanged(int32_t, bool, int32_t, int32_t, int32_t& result) override { result = 0; }

private:
    void RegisterItems(int32_t) override {}
};
