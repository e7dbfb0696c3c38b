#include "merrow/shell/TransferAccount.h"
#include "merrow/shell/SequenceOutcome.h"
#include "merrow/shell/global.h"
#include "platform/comm/hart/HartStatus.h"
#include <algorithm>

namespace {

using transferaccount::Shown;

using Outcome = comm::TransferOutcome;
using End = Outcome::End;
using Lock = Outcome::Lock;
using Difference = Outcome::Difference;
using Refusal = Outcome::Refusal;

constexpr int16_t kReadFailedText = 3809;        // "Reading the data from the device failed. ..."
constexpr int16_t kWriteFailedText = 3810;       // "Writing ... failed. The device may hold only part ..."
constexpr int16_t kWrittenOtherwiseText = 3826;  // "Data written to the device. Please note:\n%1"
constexpr int16_t kWriteRefusedText = 3827;      // "Writing the data to the device failed:\n%1\n..."
constexpr int16_t kCommandRefusedText = 3903;    // "Command %1: %2"
constexpr int16_t kCommandUnansweredText = 3904; // "Command %1: the device did not answer; ..."
constexpr int16_t kConnectionLostText = 3905;    // "The connection to the device was lost."
constexpr int16_t kLockOnAgainText = 3906;       // "The write protection of the device was switched on again."
constexpr int16_t kLockMayBeOffText = 3907;      // "The device may be left without its write protection."
constexpr int16_t kNothingWrittenText = 3908;    // "Nothing was written to the device."
constexpr int16_t kAbortedText = 3909;           // "The transfer was aborted."
constexpr int16_t kAnswerLostText = 3924;        // "Command %1 was sent, but its answer was lost: ..."
constexpr int16_t kNotWrittenText = 3925;        // "The data were not written to the device: %1"
constexpr int16_t kReadOtherwiseText = 3934;     // "Data read from the device. Please note:\n%1"
constexpr int16_t kWriteFailedNothingText = 3937; // "Writing the data to the device failed."
constexpr int16_t kCodeMeaningText = 3939;       // "%1 (response code %2)"
constexpr int16_t kLockAsProjectText = 3938;     // "The write protection was written as the project holds it: off."

// The line each kind of difference reads as: %1 the caption, %2 what the
// device or the project holds now, %3 what was sent or stored, %4 the
// reason, %5 the caption of the item that gave the value; for a refusal %2
// the command and %3 the reason.
struct DifferenceRow {
    Difference::Kind kind;
    int16_t textId;
};
constexpr DifferenceRow kDifferenceTexts[] = {
    {Difference::Kind::Refused, 3912},          // "The device did not carry out the setting of %1 (command %2): %3."
    {Difference::Kind::Taken, 3910},            // "The device took %1 as %2 (%3 was sent: %4)."
    {Difference::Kind::TakenWithWarning, 3911}, // "The device took %1 with the warning: %4."
    {Difference::Kind::SetByRules, 3914},       // "%1 is %2 in the project, the device holds %3: ..."
    {Difference::Kind::DevicesOwn, 3915},       // "%1 is the device's own value: the device keeps %2 (%3 was stored)."
    {Difference::Kind::MissingKept, 3916},      // "%1 is missing from the project: the device keeps its value %2."
    {Difference::Kind::NotSent, 3917},          // "%1 is not written to this device (%3 in the project): %4."
    {Difference::Kind::RangeGivenBack, 3954},   // "%1 is written as stored, %3 to %2 %5: ..."
    {Difference::Kind::SentByRules, 3943},      // "%1 is written as %3: set by the rules on a change of %5."
    {Difference::Kind::ChangedInProject, 3913}, // "%1 is %2 in the project after writing (%3 was sent)."
};

struct NotSentRow {
    Difference::NotSentReason reason;
    int16_t textId;
};
constexpr NotSentRow kNotSentTexts[] = {
    {Difference::NotSentReason::FlowOff, 3918},        // "the flow function is off"
    {Difference::NotSentReason::NoPid, 3919},          // "the device has no PID block"
    {Difference::NotSentReason::CurveNotChosen, 3920}, // "the user curve is not chosen as the transfer function"
    {Difference::NotSentReason::NotTaken, 3921},       // "the device does not take it"
    {Difference::NotSentReason::Revision21, 3935},     // "only a device of revision 21 or later takes it"
};

// The warnings of a write the device carried out otherwise than sent.
struct WarningRow {
    int code;
    int16_t textId;
};
constexpr WarningRow kWarningTexts[] = {
    {8, 3932},  // "set to the nearest possible value"
    {14, 3933}, // "span too small"
};

// Why a download was refused before its first write: %1 the captions of the
// values concerned, %2 the value, %3 the refusing part's own words, %4 the
// device's value, %5 a range's upper end, %6 its unit.
struct RefusalRow {
    Refusal::Kind kind;
    int16_t textId;
};
constexpr RefusalRow kRefusalTexts[] = {
    {Refusal::Kind::DeviceChanged, 3926},   // "the connected device is not the one the project's values were read from (%3)"
    {Refusal::Kind::TwinsDisagree, 3927},   // "two values the device holds as one do not agree (%3)"
    {Refusal::Kind::DatasetMismatch, 3928}, // "the dataset does not fit the device: %3"
    {Refusal::Kind::ValueUnknown, 3929},    // "this device's value of %1 is not known and the project holds none: ..."
    {Refusal::Kind::ValueDoesNotFit, 3930}, // "%1 cannot be written as %2: %3"
    {Refusal::Kind::ItemUnknown, 3931},     // "the values could not be checked before writing (%3)"
    {Refusal::Kind::EnteredUnfit, 3936},    // "A value of the project does not fit the device: %3"
    {Refusal::Kind::OnlyDefaults, 3957},    // "The project holds the description's defaults: ..."
    {Refusal::Kind::IdentityLacked, 3958},  // "The project lacks %1, which ...: they took %2, the device holds %4; ..."
    {Refusal::Kind::DatasetLacks, 3959},    // "The dataset does not fit the device: %3; the project lacks %1."
    {Refusal::Kind::SpanTooNarrow, 3942},   // "The range %2 to %5 %6 (%1) is narrower than ... %4 %6: ..."
    {Refusal::Kind::Other, 3931},
};

// The device's tag and descriptor: %1 the caption, %2 the device's, %3 the project's.
constexpr int16_t kTagChangeText = 3922;         // "The device's %1 %2 becomes %3."
constexpr int16_t kTagMayHaveChangedText = 3923; // "The device's %1 %2 may have become %3: ..."

QString Blank(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("\"\"") : text.trimmed();
}

// The captions a page shows the items by, each once.
QString PageCaptions(const QStringList& items, const transferaccount::LabelOf& labelOf)
{
    QStringList captions;
    for (const QString& item : items) {
        const QString caption = labelOf(item, true);
        if (!caption.isEmpty() && !captions.contains(caption))
            captions << caption;
    }
    return captions.join(QStringLiteral(", "));
}

// The captions of items: a page's captions first; failing those, the
// fallback, else the description's label of the first item.
QString Captions(const QStringList& items, const QString& fallback, const transferaccount::LabelOf& labelOf)
{
    if (const QString captions = PageCaptions(items, labelOf); !captions.isEmpty())
        return captions;
    if (!fallback.isEmpty())
        return fallback;
    return items.isEmpty() ? QString() : labelOf(items.first(), false);
}

QString DifferenceCaption(const Difference& difference, const transferaccount::LabelOf& labelOf)
{
    // A value by the caption its page shows, else its description's label.
    // A record by the values the user set in it: their page captions, else
    // their labels where they are few, else the record's own label.
    const bool ofRecord = difference.kind == Difference::Kind::Refused || difference.kind == Difference::Kind::TakenWithWarning;
    constexpr qsizetype kFewValues = 3;
    QString caption = ofRecord ? PageCaptions(difference.items, labelOf)
                               : Captions(difference.items, difference.caption, labelOf);
    if (ofRecord && caption.isEmpty() && difference.items.size() <= kFewValues) {
        QStringList labels;
        for (const QString& item : difference.items)
            if (const QString label = labelOf(item, false); !label.isEmpty() && !labels.contains(label))
                labels << label;
        caption = labels.join(QStringLiteral(", "));
    }
    if (caption.isEmpty() && ofRecord)
        caption = difference.caption.isEmpty() ? labelOf(difference.record, false) : difference.caption;
    if (caption.isEmpty())
        caption = difference.items.isEmpty() ? difference.record : difference.items.first();
    return caption;
}

QString Reason(const Difference& difference)
{
    if (difference.kind == Difference::Kind::NotSent) {
        for (const NotSentRow& row : kNotSentTexts)
            if (row.reason == difference.notSent)
                return global::LoadLocalizedText(row.textId);
        return QString();
    }
    for (const WarningRow& row : kWarningTexts)
        if (difference.kind != Difference::Kind::Refused && row.code == difference.responseCode)
            return global::LoadLocalizedText(row.textId);
    // A HART refusal in the words of the shared table; a fieldbus error by its own text.
    if (difference.responseCode >= 0 && difference.responseCode <= 0xFF && difference.command >= 0)
        return global::FillPlaceholders(
            global::LoadLocalizedText(kCodeMeaningText),
            {comm::responseCodeName(static_cast<uint8_t>(difference.responseCode), difference.command,
                                    global::GermanTexts() ? comm::TextLanguage::German : comm::TextLanguage::English),
             difference.responseCode});
    return difference.reason;
}

QStringList DifferenceLines(const Outcome& outcome, const transferaccount::LabelOf& labelOf)
{
    QStringList lines;
    for (const Difference& difference : outcome.differences)
        for (const DifferenceRow& row : kDifferenceTexts) {
            if (row.kind != difference.kind)
                continue;
            // A rule's value whose cause is not known is named without one.
            constexpr int16_t kSentByRulesUncausedText = 3944; // "%1 is written as %3: set by the rules."
            const QString text = global::LoadLocalizedText(
                difference.kind == Difference::Kind::SentByRules && difference.cause.isEmpty() ? kSentByRulesUncausedText
                                                                                              : row.textId);
            const QString caption = DifferenceCaption(difference, labelOf);
            lines << (difference.kind == Difference::Kind::Refused
                          ? global::FillPlaceholders(text, {caption, difference.command, Reason(difference)})
                          : global::FillPlaceholders(text, {caption, Shown(difference.taken), Shown(difference.sent),
                                                            Reason(difference),
                                                            difference.kind == Difference::Kind::SentByRules
                                                                ? (difference.cause.isEmpty()
                                                                       ? QString()
                                                                       : Captions({difference.cause}, difference.cause, labelOf))
                                                                : difference.unit}));
        }
    return lines;
}

QStringList TagChangeLines(const Outcome& outcome, const transferaccount::LabelOf& labelOf)
{
    QStringList lines;
    for (const Outcome::TagChange& change : outcome.tagChanges) {
        const QString caption = Captions({change.item}, QString(), labelOf);
        const QVariantList values{caption, Blank(change.device), Blank(change.project)};
        if (outcome.Succeeded() || outcome.written.contains(change.record, Qt::CaseInsensitive))
            lines << global::FillPlaceholders(global::LoadLocalizedText(kTagChangeText), values);
        else if (change.record.compare(outcome.unanswered, Qt::CaseInsensitive) == 0)
            lines << global::FillPlaceholders(global::LoadLocalizedText(kTagMayHaveChangedText), values);
    }
    return lines;
}

QString RefusalLine(const Refusal& refusal, const transferaccount::LabelOf& labelOf)
{
    for (const RefusalRow& row : kRefusalTexts)
        if (row.kind == refusal.kind)
            return global::FillPlaceholders(global::LoadLocalizedText(row.textId),
                                            {Captions(refusal.items, QString(), labelOf), Shown(refusal.value),
                                             refusal.detail, Shown(refusal.device), Shown(refusal.upper),
                                             refusal.unit});
    return QString();
}

// A notice line already names the failed record's refusal.
bool RefusalNoted(const Outcome& outcome)
{
    return std::any_of(outcome.differences.cbegin(), outcome.differences.cend(), [&](const Difference& difference) {
        return difference.kind == Difference::Kind::Refused
               && difference.record.compare(outcome.failedRecord, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

namespace transferaccount {

QString Shown(const QString& value)
{
    bool number = false;
    const double parsed = value.toDouble(&number);
    return number ? global::FormatNumber(parsed) : value;
}

QStringList NoticeLines(const comm::TransferOutcome& outcome, const LabelOf& labelOf)
{
    return DifferenceLines(outcome, labelOf) + TagChangeLines(outcome, labelOf);
}

QString Lines(const comm::TransferOutcome& outcome, const LabelOf& labelOf)
{
    QStringList lines;
    if (outcome.end == End::Refused && outcome.refusal.kind != Refusal::Kind::None)
        return RefusalLine(outcome.refusal, labelOf);
    const bool commandKnown = !outcome.failedRecord.isEmpty() && outcome.command >= 0;
    const bool answered = outcome.responseCode != Outcome::kNoResponseCode;
    if (commandKnown && answered && !RefusalNoted(outcome))
        lines << global::FillPlaceholders(global::LoadLocalizedText(kCommandRefusedText),
                                          {outcome.command, sequenceoutcome::ResponseCodeReason(outcome.responseCode, outcome.command)});
    else if (commandKnown && !answered)
        lines << global::FillPlaceholders(
            global::LoadLocalizedText(outcome.unanswered.isEmpty() ? kCommandUnansweredText : kAnswerLostText),
            {outcome.command});
    else if (outcome.end == End::ConnectionLost)
        lines << global::LoadLocalizedText(kConnectionLostText);
    if (outcome.end == End::Stopped || outcome.end == End::TimedOut)
        lines << global::LoadLocalizedText(kAbortedText);
    if (!outcome.download)
        return lines.join(QLatin1Char('\n'));
    // What the device holds: nothing, or what became of its write protection
    // where it had one or the project gives it one.
    if (outcome.MayHaveWritten().isEmpty())
        lines << global::LoadLocalizedText(kNothingWrittenText);
    else if (outcome.LockMatters() && outcome.lock == Lock::MayBeUnlocked)
        lines << global::LoadLocalizedText(kLockMayBeOffText);
    else if (outcome.LockMatters() && outcome.lock == Lock::WrittenAgain)
        lines << global::LoadLocalizedText(outcome.datasetLocks ? kLockOnAgainText : kLockAsProjectText);
    return lines.join(QLatin1Char('\n'));
}

QString EndMessage(const comm::TransferOutcome& outcome, const LabelOf& labelOf)
{
    const QString notes = NoticeLines(outcome, labelOf).join(QLatin1Char('\n'));
    if (outcome.Succeeded()) {
        if (notes.isEmpty())
            return QString();
        return global::FillPlaceholders(global::LoadLocalizedText(outcome.download ? kWrittenOtherwiseText : kReadOtherwiseText),
                                        {notes});
    }
    const QString account = Lines(outcome, labelOf);
    QString head;
    if (!outcome.download)
        head = global::LoadLocalizedText(kReadFailedText);
    else if (outcome.end == End::Refused)
        // Refused before the first write: the reason, once; the device holds what it held.
        return global::FillPlaceholders(global::LoadLocalizedText(kNotWrittenText), {account});
    else if (!DifferenceLines(outcome, labelOf).isEmpty())
        head = global::FillPlaceholders(global::LoadLocalizedText(kWriteRefusedText), {notes});
    else if (outcome.MayHaveWritten().isEmpty())
        head = global::LoadLocalizedText(kWriteFailedNothingText);
    else
        // Only a new tag or descriptor to name: the device holds part of the data, that among it.
        head = notes.isEmpty() ? global::LoadLocalizedText(kWriteFailedText)
                               : global::LoadLocalizedText(kWriteFailedText) + QLatin1Char('\n') + notes;
    if (!outcome.download && !notes.isEmpty())
        head += QLatin1Char('\n') + notes;
    return account.isEmpty() ? head : head + QLatin1Char('\n') + account;
}

} // namespace transferaccount
