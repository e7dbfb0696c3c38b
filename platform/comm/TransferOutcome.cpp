#include "platform/comm/TransferOutcome.h"

namespace comm::transferoutcome {

namespace {

struct EndRow {
    TransferOutcome::End end;
    const char* name;
};
const EndRow kEndNames[] = {
    {TransferOutcome::End::Success, "success"},
    {TransferOutcome::End::Failed, "failed"},
    {TransferOutcome::End::Refused, "refused before the first write"},
    {TransferOutcome::End::Stopped, "stopped"},
    {TransferOutcome::End::TimedOut, "timed out"},
    {TransferOutcome::End::ConnectionLost, "connection lost"},
};

} // namespace

QString EndName(TransferOutcome::End end)
{
    for (const EndRow& row : kEndNames)
        if (row.end == end)
            return QLatin1String(row.name);
    return QStringLiteral("unknown");
}

} // namespace comm::transferoutcome
