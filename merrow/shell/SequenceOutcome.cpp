#include "merrow/shell/SequenceOutcome.h"
#include "merrow/shell/global.h"
#include "platform/comm/hart/HartStatus.h"

namespace {

// "The device refused the command: %1 (response code %2)." The reason is the
// response code's meaning for the refused command, in the user's language,
// from the table the command line names codes by.
constexpr int16_t kRefusalText = 3995;
constexpr int16_t kNothingDoneText = 3996; // "The function was not carried out."

} // namespace

namespace sequenceoutcome {

SequenceOutcome Judge(applet::clsAppletItemManager* manager, const QString& sequence)
{
    return applet::JudgeSequenceEnd(manager, sequence);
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
