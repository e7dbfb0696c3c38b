#pragma once
// What a download sends and why, decided before its first write and beside
// the chain that runs it. The chain (clsUpDownloadMgr) names the sequences;
// the plan judges the values they carry: a project nobody gave a value sends
// nothing, and a range the device would not hold as sent (narrower than its
// minimum span, as this device answered it) is refused by name, before
// anything reaches the device.
#include "platform/comm/TransferOutcome.h"
#include <QString>
#include <QStringList>
#include <memory>

class IChangeUnitValue;
namespace applet {
class clsAppletItemManager;
}

class DownloadPlan {
public:
    using Refusal = comm::TransferOutcome::Refusal;
    // Why a project nobody gave a value (one that holds the description's
    // defaults and what the rules made of them) sends nothing; no refusal
    // when someone gave it one.
    static Refusal NobodysProject(const applet::clsAppletItemManager& manager);
    // Why a project that lacks a value of the device's the rules judge every
    // other value by (its revision, software specifics, module, flow
    // function), where the device holds it otherwise, sends nothing: the
    // rules made the project's values of another device; no refusal when it lacks none.
    static Refusal LackedIdentity(const applet::clsAppletItemManager& manager);
    // The first range the chain of these sequences writes narrower than
    // this device's minimum span, by name; no refusal when none, or where
    // the device's span is not known.
    static Refusal SpanTheDeviceChanges(const applet::clsAppletItemManager& manager, const QStringList& chain,
                                        IChangeUnitValue& converter);
};
