#include "platform/applet/SequenceEnd.h"
#include "platform/applet/AppletStates.h"
#include "platform/applet/AppletTrace.h"
#include "platform/applet/Description.h"
#include "platform/applet/SubItemName.h"
#include "platform/applet/clsAppletItemManager.h"
#include "platform/comm/hart/HartStatus.h"

namespace applet {

namespace {

// The octets of a record's response that hold the command it answers and
// the device's response code.
constexpr int kCommandOctet = 0;
constexpr int kResponseCodeOctet = 1;

} // namespace

SequenceEnd JudgeSequenceEnd(clsAppletItemManager* manager, const QString& sequence)
{
    SequenceEnd outcome;
    if (!manager) {
        AppletTrace::Error(QStringLiteral("no item manager to read the end of %1").arg(sequence));
        outcome.end = SequenceEnd::End::Stopped;
        return outcome;
    }
    double control = 0;
    int32_t failed = 0;
    manager->fncGetUIntValue(manager->HandleOf(SubItemName::Compose(SubItemKind::SequenceControl, sequence)), control,
                             failed);
    const bool stopped = failed != 0 || static_cast<int32_t>(control) == SequenceAction::Stop;
    if (stopped)
        outcome.end = SequenceEnd::End::Stopped;
    // A sequence the user aborted at the record rules' question stopped at
    // the refusing record: its answer still names the reason. The records
    // before it answered well this time, those after it did not run, so the
    // first refusal in their order is this run's.
    const auto description = manager->GetDescription();
    const DescSequence* described = description ? description->FindSequence(sequence) : nullptr;
    for (const QString& record : described ? described->records : QStringList()) {
        QByteArray response;
        int32_t unread = 0;
        manager->fncGetOctetsValue(manager->HandleOf(SubItemName::Compose(SubItemKind::RecordResponse, record)),
                                   response, unread);
        if (unread != 0 || response.size() <= kResponseCodeOctet)
            continue;
        const auto code = static_cast<uint8_t>(response[kResponseCodeOctet]);
        if (comm::responseCodeClass(code) != comm::ResponseCodeClass::Error)
            continue;
        if (!stopped)
            outcome.end = SequenceEnd::End::Refused;
        outcome.responseCode = code;
        outcome.command = static_cast<uint8_t>(response[kCommandOctet]);
        outcome.record = record;
        AppletTrace::Error(
            QStringLiteral("%1: the device refused record %2 with response code %3").arg(sequence, record).arg(code));
        return outcome;
    }
    return outcome;
}

} // namespace applet
