#pragma once
// What a download sends and why, decided before its first write and beside
// the chain that runs it. The chain (clsUpDownloadMgr) names the sequences
// and carries the decisions out; the plan judges the values they carry by
// where each came from: a value nobody gave and the device's own go out as
// the device holds them, a value of the project's the chain does not carry
// is named with why, a project nobody gave a value sends nothing, one that
// lacks a value the rules judge by sends nothing of what they made of
// another device's but takes the device's identity first, and a range the
// device would not hold as sent
// (narrower than its minimum span or beyond its sensor limits, as this
// device answered them) is refused by name, before anything reaches the
// device.
#include "platform/comm/TransferOutcome.h"
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class IChangeUnitValue;
namespace applet {
class AppletItem;
struct DescObject;
class clsAppletItemManager;
}

class DownloadPlan {
public:
    using Refusal = comm::TransferOutcome::Refusal;
    using NotSentReason = comm::TransferOutcome::Difference::NotSentReason;
    // What of the write records of the chain goes out as the device holds
    // it, each item (by handle) with whether the project lacks it (a value
    // nobody gave, which never goes over the device's) or else is the
    // device's own; `unknown` names those this connection has not read and
    // the chain's reads ahead of its first write do not read (the chain
    // may read it again before its own write), and every one the project
    // lacks that this connection has not read.
    static QHash<int32_t, bool> DevicesValues(const applet::clsAppletItemManager& manager, const QStringList& chain,
                                              QStringList& unknown);
    // The values of the rules' among those sent (by handle) that go over
    // another value of the device's (or one not read in this connection),
    // each named with the item whose change set it; `devices` go out as
    // the device holds them and are none of them.
    static QList<comm::TransferOutcome::Difference> RulesValues(const applet::clsAppletItemManager& manager,
                                                                const QList<int32_t>& sent,
                                                                const QList<int32_t>& devices);
    // A difference of the item tells where the project's value came from.
    static void TellSource(const applet::clsAppletItemManager& manager, const applet::AppletItem& item,
                           comm::TransferOutcome::Difference& difference);
    // The project's values the chain does not send although the project
    // holds them otherwise than the device (or the description), with why.
    static QList<QPair<int32_t, NotSentReason>> Unsent(const applet::clsAppletItemManager& manager,
                                                       const QStringList& chain, bool flowOn);
    // Why a project nobody gave a value (one that holds the description's
    // defaults and what the rules made of them) sends nothing; no refusal
    // when someone gave it one.
    static Refusal NobodysProject(const applet::clsAppletItemManager& manager);
    // The values of the device's the rules judge every other value by (its
    // revision, software specifics, module, flow function) that the project
    // lacks and the device holds otherwise (by handle, into `taken`): the
    // project takes them before the rules run again on the user's values.
    // One this device's value of is not known yet is refused as not known,
    // unless the device never answers it (`unanswered`: another fieldbus's);
    // no refusal otherwise.
    static Refusal LackedIdentity(const applet::clsAppletItemManager& manager, const QStringList& unanswered,
                                  QList<int32_t>& taken);
    // The device's values the rules judge every other value by.
    static const QStringList kIdentity;
    // The first range the chain of these sequences writes narrower than
    // this device's minimum span, by name; no refusal when none, or where
    // the device's span is not known.
    static Refusal SpanTheDeviceChanges(const applet::clsAppletItemManager& manager, const QStringList& chain,
                                        IChangeUnitValue& converter);
    // The first end of a range the chain writes (one the dataset check does
    // not judge: the temperature range) beyond this device's sensor limits,
    // in the unit of the limits, by name; no refusal when none, or where the
    // device's limits are not known.
    static Refusal EndBeyondTheDevicesLimits(const applet::clsAppletItemManager& manager, const QStringList& chain,
                                             IChangeUnitValue& converter);
    // Whether the value of an item the description bounds in a unit of
    // their own (the flow block's temperature input: what its thermometer
    // measures) lies beyond them, converted from the unit the project's unit
    // item holds; the bounds in that unit into minimum and maximum. False
    // for any other item, or where the unit is not known.
    static bool BeyondUnitBounds(const applet::clsAppletItemManager& manager, const applet::DescObject& object,
                                 double value, IChangeUnitValue& converter, QString& minimum, QString& maximum);
    // The device's values the checks before the first write judge the
    // ranges the chain writes by (sensor limits, minimum spans, their unit)
    // that this connection has not read yet, nor the chain's own reads
    // ahead of its first write read.
    static QStringList UnknownBounds(const applet::clsAppletItemManager& manager, const QStringList& chain);
    // The items (by handle) the read records of the chain give before its first write record.
    static QSet<int32_t> ReadAhead(const applet::clsAppletItemManager& manager, const QStringList& chain);
};
