#include "merrow/shell/SequenceOutcome.h"
#include "merrow/shell/global.h"
#include "platform/applet/AppletStates.h"
#include "platform/applet/AppletTrace.h"
#include "platform/applet/SubItemName.h"
#include "platform/applet/TdxFileParser.h"
#include "platform/applet/clsAppletItemManager.h"
#include "platform/comm/hart/HartStatus.h"
#include <QStringList>
#include <memory>

namespace {

// The octets of a record's response that hold the command it answers and
// the device's response code.
constexpr int kCommandOctet = 0;
constexpr int kResponseCodeOctet = 1;

// "The device refused the command: %1 (response code %2)." The reason is the
// response code's meaning for the refused command, in the user's language,
// from the table the command line names codes by.
constexpr int16_t kRefusalText = 3995;
constexpr int16_t kNothingDoneText = 3996; // "The function was not carried out."

QStringList RecordsOf(applet::clsAppletItemManager& manager, const QString& sequence)
{
    std::shared_ptr<applet::TdxFileParser> dictionary;
    manager.GetDataDictionary(dictionary);
    QStringList records;
    if (!dictionary)
        return records;
    int32_t handle = 0;
    int32_t error = 0;
    dictionary->fncGetEntryHandle(QStringLiteral("Sequence"), sequence, handle, error);
    if (error != 0)
        return records;
    QString text;
    int32_t count = 0;
    dictionary->fncGetSequenceRecords(handle, text, error, records, count);
    if (error != 0)
        records.clear();
    return records;
}

} // namespace

namespace sequenceoutcome {

SequenceOutcome Judge(applet::clsAppletItemManager* manager, const QString& sequence)
{
    SequenceOutcome outcome;
    if (!manager) {
        applet::AppletTrace::Error(QStringLiteral("no item manager to read the end of %1").arg(sequence));
        outcome.end = SequenceOutcome::End::Stopped;
        return outcome;
    }
    double control = 0;
    int32_t failed = 0;
    manager->fncGetUIntValue(
        manager->HandleOf(applet::SubItemName::Compose(applet::SubItemKind::SequenceControl, sequence)), control, failed);
    const bool stopped = failed != 0 || static_cast<int32_t>(control) == applet::SequenceAction::Stop;
    if (stopped)
        outcome.end = SequenceOutcome::End::Stopped;
    // A sequence the user aborted at the record rules' question stopped at
    // the refusing record: its answer still names the reason. The records
    // before it answered well this time, those after it did not run, so the
    // first refusal in their order is this run's.
    for (const QString& record : RecordsOf(*manager, sequence)) {
        QByteArray response;
        int32_t unread = 0;
        manager->fncGetOctetsValue(
            manager->HandleOf(applet::SubItemName::Compose(applet::SubItemKind::RecordResponse, record)), response,
            unread);
        if (unread != 0 || response.size() <= kResponseCodeOctet)
            continue;
        const auto code = static_cast<uint8_t>(response[kResponseCodeOctet]);
        if (comm::responseCodeClass(code) != comm::ResponseCodeClass::Error)
            continue;
        if (!stopped)
            outcome.end = SequenceOutcome::End::Refused;
        outcome.responseCode = code;
        outcome.command = static_cast<uint8_t>(response[kCommandOctet]);
        outcome.record = record;
        applet::AppletTrace::Error(
            QStringLiteral("%1: the device refused record %2 with response code %3").arg(sequence, record).arg(code));
        return outcome;
    }
    return outcome;
}

QString ResponseCodeReason(int responseCode, int command)
{
    const QString meaning =
        comm::responseCodeName(static_cast<uint8_t>(responseCode), command,
                               global::GermanTexts() ? comm::TextLanguage::German : comm::TextLanguage::English);
    return global::FillPlaceholders(global::LoadLocalizedText(kRefusalText), {meaning, responseCode});
}

QString RefusalReason(const SequenceOutcome& outcome)
{
    if (!outcome.Failed() || outcome.responseCode == 0)
        return QString();
    return QStringLiteral("%1 %2").arg(ResponseCodeReason(outcome.responseCode, outcome.command),
                                       global::LoadLocalizedText(kNothingDoneText));
}

QString FailureText(const QString& notDone, const SequenceOutcome& outcome)
{
    if (RefusalReason(outcome).isEmpty())
        return notDone;
    return QStringLiteral("%1\n%2").arg(notDone, RefusalReason(outcome));
}

} // namespace sequenceoutcome
