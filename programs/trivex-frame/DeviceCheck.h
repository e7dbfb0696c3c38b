#pragma once
// What the DTM made of the device it met: the device application reads the
// device's identification at every connect ("GetDeviceInfo"), checks the
// project's dataset against it and takes the device's own values into the
// project. This view watches that run to its end and reads its outcome from
// the items the device application publishes: the verdict
// ("InCompatibleDataset", worded by its enumeration) and the device's own
// values it set in the project, which the item manager holds as data.
#include "AttachedView.h"
#include "platform/comm/TransferOutcome.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class DeviceCheck : public AttachedView {
public:
    // The identification ran and ended since the attach.
    bool Ended() const { return m_ended; }
    // "" when the dataset fits the device, else why not, in words.
    QString Refusal() const;
    // The device's own values the identification set in the project, each
    // as the device holds it and as the project held it.
    QList<comm::TransferOutcome::Value> DeviceOwnValues() const;

    void NotifyChanged(int32_t lAppletItemHandle, bool bShadowValue, int32_t lStateInfo, int32_t lUserLong,
                       int32_t& result) override;

private:
    void RegisterItems(int32_t viewHandle) override;

    int32_t m_stateHandle = 0;
    bool m_active = false;
    bool m_ended = false;
};
