#include "platform/comm/TransferOutcome.h"
#include "platform/comm/hart/HartStatus.h"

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

QString WrittenList(const TransferOutcome& outcome)
{
    return outcome.written.isEmpty() ? QStringLiteral("nothing") : outcome.written.join(QStringLiteral(", "));
}

} // namespace

QString EndName(TransferOutcome::End end)
{
    for (const EndRow& row : kEndNames)
        if (row.end == end)
            return QLatin1String(row.name);
    return QStringLiteral("unknown");
}

QString FailedRecordText(const TransferOutcome& outcome)
{
    if (outcome.failedRecord.isEmpty())
        return QString();
    if (outcome.responseCode < 0 || outcome.responseCode > 0xFF)
        return QStringLiteral("record %1: no valid response from the device").arg(outcome.failedRecord);
    const auto code = static_cast<uint8_t>(outcome.responseCode);
    return QStringLiteral("record %1: response code %2 (%3)")
        .arg(outcome.failedRecord)
        .arg(code)
        .arg(responseCodeName(code, outcome.command));
}

QString DeviceText(const TransferOutcome& outcome)
{
    if (!outcome.download)
        return QString();
    switch (outcome.lock) {
    case TransferOutcome::Lock::Untouched:
        return outcome.written.isEmpty() ? QStringLiteral("nothing was written to the device")
                                         : QStringLiteral("written: %1").arg(WrittenList(outcome));
    case TransferOutcome::Lock::WrittenAgain:
        return outcome.Succeeded()
                   ? QStringLiteral("the write lock was written as the dataset holds it")
                   : QStringLiteral("written before: %1; the write lock was written again").arg(WrittenList(outcome));
    case TransferOutcome::Lock::MayBeUnlocked:
        return QStringLiteral("the device may be left unlocked; written before: %1").arg(WrittenList(outcome));
    }
    return QString();
}

QString FailureText(const TransferOutcome& outcome)
{
    QStringList parts;
    for (const QString& part : {FailedRecordText(outcome), outcome.reason, DeviceText(outcome)})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral("; "));
}

} // namespace comm::transferoutcome
