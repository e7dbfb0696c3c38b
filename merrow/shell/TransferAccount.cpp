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
constexpr int16_t kAnswerLostText = 3924;        // "Command %1 of the step "%2" was sent, but its answer was lost: ..."
constexpr int16_t kAnswerRefusedText = 4241;     // "Command %1 of the step "%2" was sent, but what came back was no answer ..."
constexpr int16_t kNotEncodedText = 4242;        // "The value %2 of "%1" cannot be sent to the device: ..."
constexpr int16_t kNotWrittenText = 3925;        // "The data were not written to the device: %1"
constexpr int16_t kReadOtherwiseText = 3934;     // "Data read from the device. Please note:\n%1"
constexpr int16_t kWriteFailedNothingText = 3937; // "Writing the data to the device failed."
constexpr int16_t kCodeMeaningText = 3939;       // "%1 (response code %2)"
constexpr int16_t kLockAsProjectText = 3938;
constexpr int16_t kMoreValuesText = 3988;        // "%1 and %2 more values"     // "The write protection was written as the project holds it: off."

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
    {Difference::Kind::RuledNotRead, 3948},     // "%1 is %2 in the project, not %3 as stored: set by the rules on a change of %5, ..."
    {Difference::Kind::RuledInUpload, 3945},    // "%1 is %2 in the project, %3 before reading from the device: set by the rules on a change of %5, ..."
    {Difference::Kind::ChangedInProject, 3913}, // "%1 is %2 in the project after writing (%3 was sent)."
};

// The values a rule set, named without the item that gave them where it is not known.
constexpr DifferenceRow kUncausedTexts[] = {
    {Difference::Kind::SentByRules, 3944},   // "%1 is written as %3: set by the rules."
    {Difference::Kind::RuledNotRead, 3949},  // "%1 is %2 in the project, not %3 as stored: set by the rules, ..."
    {Difference::Kind::RuledInUpload, 3946}, // "%1 is %2 in the project, %3 before reading from the device: set by the rules, ..."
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
// items, %2 the value, %3 the kind's own account of what it names.
struct RefusalRow {
    Refusal::Kind kind;
    int16_t textId;
};
constexpr RefusalRow kRefusalTexts[] = {
    {Refusal::Kind::DeviceChanged, 3926},    // "The connected device is not the one ... (%3); ..."
    {Refusal::Kind::TwinsDisagree, 3927},    // "Two values that the device holds as one ...: %1 does not take %2."
    {Refusal::Kind::DatasetMismatch, 3928},  // "The dataset does not fit the device: %3"
    {Refusal::Kind::ValueUnknown, 3929},     // "This device's value of %1 is not known and the project holds none: ..."
    {Refusal::Kind::ValueDoesNotFit, 3930},  // "%1 cannot be written as %2 (%3)."
    {Refusal::Kind::ItemUnknown, 3931},      // "The values could not be checked before writing."
    {Refusal::Kind::RangeWithoutSpan, 3936}, // "A value of the project does not fit the device: %3"
    {Refusal::Kind::CurveFallsBack, 3936},
    {Refusal::Kind::RuleRefused, 3984},      // "A rule refused the value of %1 as the project's values entered."
    {Refusal::Kind::OnlyDefaults, 3957},     // "The project holds only the description's defaults: ..."
    {Refusal::Kind::DatasetLacks, 3959},     // "The dataset does not fit the device: %3; the project lacks %1."
    {Refusal::Kind::SpanTooNarrow, 3942},    // "%3: the device would not hold the range as written."
    {Refusal::Kind::Internal, 3931},
};

// Which check of the dataset failed: the values it compared, then the captions of the range's ends.
struct MismatchRow {
    Refusal::Mismatch mismatch;
    int16_t textId;
};
constexpr MismatchRow kMismatchTexts[] = {
    {Refusal::Mismatch::ModuleType, 3970},         // "the dataset is made for the module type %1, the device ... %2"
    {Refusal::Mismatch::MvFunction, 3971},         // "the dataset's flow function is %1, the device's %2"
    {Refusal::Mismatch::RangeOutsideLimits, 3972}, // "%5 %1 and %6 %2 lie outside the device's sensor limits %3 to %4"
    {Refusal::Mismatch::SpanBelowMinimum, 3973},   // "%4 %1 and %5 %2 lie closer together than the ... minimum span %3"
    {Refusal::Mismatch::BeyondSensorLimits, 3974}, // "%1 is %2, beyond the device's sensor limits %3 to %4"
    {Refusal::Mismatch::NotCheckable, 3975},       // "the dataset cannot be checked against the device"
};

// Why a value does not fit: %1 and %2 the bounds of its range.
struct UnfitRow {
    Refusal::Unfit unfit;
    int16_t textId;
};
constexpr UnfitRow kUnfitTexts[] = {
    {Refusal::Unfit::NotFinite, 3976},  // "it is no finite number"
    {Refusal::Unfit::NotADate, 3977},   // "it is no day of the calendar"
    {Refusal::Unfit::OutOfRange, 3978}, // "it lies outside its range %1 to %2"
    {Refusal::Unfit::NotInList, 3979},  // "it is no entry of its list"
    {Refusal::Unfit::NotCarried, 3981}, // "the device cannot take it"
};

constexpr int16_t kIdentityText = 3969;   // "%1: the device %2, the project %3"
constexpr int16_t kSpanlessText = 3982;   // "the range %1 to %2 is %3 to %4: a range needs a span"
constexpr int16_t kFallingText = 3983;    // "the X value of point %1 of the user curve (%2) is not above ..."
constexpr int16_t kJudgedByText = 3987;   // "%1: this device %2, not %3"

// Why a transfer that ran ended where it did: %1 the step (a sequence) by its
// name in the user's language; `cutsOff` a download's step that ended it
// there, with the later steps not written. An abort says so in its own line.
struct CauseRow {
    Outcome::Cause cause;
    int16_t textId;
    bool cutsOff;
};
constexpr CauseRow kCauseTexts[] = {
    {Outcome::Cause::StoppedIn, 4060, false},       // "The transfer was stopped while the step "%1" ran."
    {Outcome::Cause::StoppedAfter, 4062, false},    // "The transfer was stopped after the step "%1"."
    {Outcome::Cause::StepStopped, 4063, true},      // "The step "%1" was stopped or failed."
    {Outcome::Cause::NotCarriedOut, 4064, true},    // "The device did not carry out every command of the step "%1"."
    {Outcome::Cause::ErrorPassedOver, 4065, true},  // "A command of the step "%1" failed and its error was passed over."
    {Outcome::Cause::NotTakenOver, 4067, false},    // "The values the step "%1" read were not taken over."
    {Outcome::Cause::ChainUnknown, 4068, false},    // "The next step of the transfer is not known."
    {Outcome::Cause::NotStarted, 4069, false},      // "The step "%1" did not start."
    {Outcome::Cause::StateUnreadable, 4070, true},  // "The state of the step "%1" could not be read."
};
constexpr int16_t kStoppedWhileBusyText = 4061;    // "... stopped while the device answered busy to a command of the step "%1"."
constexpr int16_t kPassedOverUnnamedText = 4066;   // "A command failed and its error was passed over."
constexpr int16_t kCutOffText = 4071;              // "The transfer ended there."
constexpr int16_t kLockNotWrittenText = 4072;      // "The write protection was not written again:"
// What may have reached the device before the end, by the steps of its records.
constexpr int16_t kCarriedOutStepText = 4073;      // "Before the end, the device carried out commands of the step "%1"."
constexpr int16_t kCarriedOutStepsText = 4074;     // "... commands of the steps %1."
constexpr int16_t kStepAnswerLostText = 4075;      // "A command of the step "%1" was sent, but its answer was lost: ..."

// The device's tag and descriptor: %1 the caption, %2 the device's, %3 the project's.
constexpr int16_t kTagChangeText = 3922;         // "The device's %1 %2 becomes %3."
constexpr int16_t kTagMayHaveChangedText = 3923; // "The device's %1 %2 may have become %3: ..."

// A value with its unit, the unit by the symbol the reader knows it by.
QString WithUnit(const QString& value, const QString& unit, const transferaccount::ValueOf& valueOf)
{
    if (unit.isEmpty())
        return value;
    const QString symbol = valueOf ? valueOf(QString(), unit) : QString();
    return value + QLatin1Char(' ') + (symbol.isEmpty() ? unit : symbol);
}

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
// label the reader knows the first item by in the user's language, else
// the fallback (the description's label the outcome carries).
QString Captions(const QStringList& items, const QString& fallback, const transferaccount::LabelOf& labelOf)
{
    if (const QString captions = PageCaptions(items, labelOf); !captions.isEmpty())
        return captions;
    if (const QString label = items.isEmpty() ? QString() : labelOf(items.first(), false); !label.isEmpty())
        return label;
    return fallback;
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
    if (ofRecord && caption.isEmpty()) {
        // The first few by their labels in the user's language, the rest counted.
        QStringList labels;
        for (const QString& item : difference.items)
            if (const QString label = labelOf(item, false); !label.isEmpty() && !labels.contains(label))
                labels << label;
        caption = labels.mid(0, kFewValues).join(QStringLiteral(", "));
        if (labels.size() > kFewValues)
            caption = global::FillPlaceholders(global::LoadLocalizedText(kMoreValuesText),
                                               {caption, labels.size() - kFewValues});
    }
    if (caption.isEmpty() && ofRecord)
        caption = difference.caption.isEmpty() ? labelOf(difference.record, false) : difference.caption;
    if (caption.isEmpty())
        caption = difference.items.isEmpty() ? difference.record : difference.items.first();
    return caption;
}

QString Reason(const Difference& difference, const transferaccount::LabelOf& labelOf,
               const transferaccount::ValueOf& valueOf)
{
    // A range given back: the values of the device's own this device holds otherwise.
    if (difference.kind == Difference::Kind::RangeGivenBack) {
        QStringList judged;
        for (const Outcome::Value& value : difference.judgedBy) {
            const QString caption = labelOf(value.item, false);
            judged << global::FillPlaceholders(global::LoadLocalizedText(kJudgedByText),
                                               {caption.isEmpty() ? value.item : caption,
                                                WithUnit(Shown(value.device), value.unit, valueOf), Shown(value.project)});
        }
        return judged.join(QStringLiteral("; "));
    }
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

QStringList DifferenceLines(const Outcome& outcome, const transferaccount::LabelOf& labelOf,
                            const transferaccount::ValueOf& valueOf)
{
    QStringList lines;
    for (const Difference& difference : outcome.differences)
        for (const DifferenceRow& row : kDifferenceTexts) {
            if (row.kind != difference.kind)
                continue;
            const DifferenceRow* uncaused = std::find_if(std::begin(kUncausedTexts), std::end(kUncausedTexts),
                                                         [&](const DifferenceRow& r) { return r.kind == difference.kind; });
            const bool ruled = uncaused != std::end(kUncausedTexts);
            const QString text =
                global::LoadLocalizedText(ruled && difference.cause.isEmpty() ? uncaused->textId : row.textId);
            const QString caption = DifferenceCaption(difference, labelOf);
            lines << (difference.kind == Difference::Kind::Refused
                          ? global::FillPlaceholders(text, {caption, difference.command, Reason(difference, labelOf, valueOf)})
                          : global::FillPlaceholders(text, {caption, Shown(difference.taken), Shown(difference.sent),
                                                            Reason(difference, labelOf, valueOf),
                                                            ruled
                                                                ? (difference.cause.isEmpty()
                                                                       ? QString()
                                                                       : Captions({difference.cause}, difference.cause, labelOf))
                                                                : WithUnit(QString(), difference.unit, valueOf).trimmed()}));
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

// What a refusal names, in the user's words: each item by its caption,
// each value as the user reads it.
class RefusalWords {
public:
    RefusalWords(const transferaccount::LabelOf& labelOf, const transferaccount::ValueOf& valueOf)
        : m_labelOf(labelOf), m_valueOf(valueOf)
    {
    }
    QString Label(const QString& item) const
    {
        const QString caption = m_labelOf(item, false);
        return caption.isEmpty() ? item : caption;
    }
    QString Value(const QString& item, const QString& value) const
    {
        const QString text = m_valueOf ? m_valueOf(item, value) : QString();
        return text.isEmpty() ? Shown(value) : text;
    }
    // One side of a value, with its unit.
    QString Side(const Outcome::Value& value, bool device) const
    {
        return WithUnit(Value(value.item, device ? value.device : value.project), value.unit, m_valueOf);
    }
    QString Account(const Refusal& refusal) const;

private:
    QString Mismatch(const Refusal& refusal) const;
    const transferaccount::LabelOf& m_labelOf;
    const transferaccount::ValueOf& m_valueOf;
};

QString RefusalWords::Mismatch(const Refusal& refusal) const
{
    const auto at = [&refusal](qsizetype index) { return refusal.values.value(index); };
    QVariantList values;
    switch (refusal.mismatch) {
    case Refusal::Mismatch::ModuleType:
    case Refusal::Mismatch::MvFunction:
        values = {Side(at(0), false), Side(at(0), true)};
        break;
    case Refusal::Mismatch::RangeOutsideLimits:
        values = {Value(at(0).item, at(0).project), Side(at(1), false), Value(at(2).item, at(2).device), Side(at(3), true),
                  Label(at(0).item), Label(at(1).item)};
        break;
    case Refusal::Mismatch::SpanBelowMinimum:
        values = {Value(at(0).item, at(0).project), Side(at(1), false), Side(at(2), true), Label(at(0).item),
                  Label(at(1).item)};
        break;
    case Refusal::Mismatch::BeyondSensorLimits:
        values = {Label(at(0).item), Side(at(0), false), Value(at(1).item, at(1).device), Side(at(2), true)};
        break;
    case Refusal::Mismatch::NotCheckable:
    case Refusal::Mismatch::None:
        break;
    }
    for (const MismatchRow& row : kMismatchTexts)
        if (row.mismatch == refusal.mismatch)
            return global::FillPlaceholders(global::LoadLocalizedText(row.textId), values);
    return QString();
}

QString RefusalWords::Account(const Refusal& refusal) const
{
    const auto at = [&refusal](qsizetype index) { return refusal.values.value(index); };
    switch (refusal.kind) {
    case Refusal::Kind::DeviceChanged: {
        QStringList differ;
        for (const Outcome::Value& value : refusal.values)
            differ << global::FillPlaceholders(global::LoadLocalizedText(kIdentityText),
                                               {Label(value.item), Side(value, true), Side(value, false)});
        return differ.join(QStringLiteral("; "));
    }
    case Refusal::Kind::DatasetMismatch:
    case Refusal::Kind::DatasetLacks:
        return Mismatch(refusal);
    case Refusal::Kind::SpanTooNarrow: {
        // The same comparison as the dataset's check of a span.
        Refusal span = refusal;
        span.mismatch = Refusal::Mismatch::SpanBelowMinimum;
        return Mismatch(span);
    }
    case Refusal::Kind::ValueDoesNotFit:
        for (const UnfitRow& row : kUnfitTexts)
            if (row.unfit == refusal.unfit)
                return global::FillPlaceholders(
                    global::LoadLocalizedText(row.textId),
                    {refusal.minimum.isEmpty() ? QStringLiteral("-") : Shown(refusal.minimum),
                     refusal.maximum.isEmpty() ? QStringLiteral("-") : Shown(refusal.maximum)});
        return QString();
    case Refusal::Kind::RangeWithoutSpan:
        return global::FillPlaceholders(global::LoadLocalizedText(kSpanlessText),
                                        {Label(at(0).item), Label(at(1).item), Value(at(0).item, at(0).project),
                                         Side(at(1), false)});
    case Refusal::Kind::CurveFallsBack:
        return global::FillPlaceholders(global::LoadLocalizedText(kFallingText),
                                        {refusal.point, Shown(at(0).project), refusal.point - 1, Shown(at(1).project)});
    default:
        return QString();
    }
}

QString RefusalLine(const Refusal& refusal, const transferaccount::LabelOf& labelOf, const transferaccount::ValueOf& valueOf)
{
    const RefusalWords words(labelOf, valueOf);
    QStringList captions;
    for (const QString& item : refusal.items)
        if (const QString caption = words.Label(item); !captions.contains(caption))
            captions << caption;
    for (const RefusalRow& row : kRefusalTexts)
        if (row.kind == refusal.kind)
            return global::FillPlaceholders(global::LoadLocalizedText(row.textId),
                                            {captions.join(QStringLiteral(", ")),
                                             words.Value(refusal.items.value(0), refusal.value), words.Account(refusal)});
    return QString();
}

// A record by the step it ran in, in the user's language; the record's own
// name only where no step is known.
QString StepOfRecord(const QString& record, const transferaccount::LabelOf& labelOf)
{
    const QString step = labelOf(record, false);
    return step.isEmpty() ? record : step;
}

// Why the transfer ended where it did (cutOff: and that a download ended
// there), in one sentence; empty for an abort, which its own line tells.
QString CauseSentence(const Outcome& outcome, Outcome::Cause cause, const QString& sequence, bool cutOff,
                      const transferaccount::LabelOf& labelOf)
{
    for (const CauseRow& row : kCauseTexts) {
        if (row.cause != cause)
            continue;
        int16_t textId = row.textId;
        if (cause == Outcome::Cause::ErrorPassedOver && sequence.isEmpty())
            textId = kPassedOverUnnamedText;
        else if (cause == Outcome::Cause::StoppedIn && !outcome.busyRecord.isEmpty())
            textId = kStoppedWhileBusyText;
        // The device answered busy to a command of its own step, which the user knows it by.
        const QString step = textId == kStoppedWhileBusyText ? StepOfRecord(outcome.busyRecord, labelOf)
                             : sequence.isEmpty()            ? QString()
                                                             : labelOf(sequence, false);
        QString sentence = global::FillPlaceholders(global::LoadLocalizedText(textId), {step.isEmpty() ? sequence : step});
        if (cutOff && row.cutsOff && outcome.download && !sequence.isEmpty())
            sentence += QLatin1Char(' ') + global::LoadLocalizedText(kCutOffText);
        return sentence;
    }
    return QString();
}

// The steps the records the device carried out ran in, each once, in the
// order written: the user learns what reached the device without a list
// of its commands.
QString CarriedOutLine(const Outcome& outcome, const transferaccount::LabelOf& labelOf)
{
    QStringList steps;
    for (const QString& record : outcome.written)
        if (const QString step = StepOfRecord(record, labelOf); !steps.contains(step))
            steps << step;
    if (steps.size() == 1)
        return global::FillPlaceholders(global::LoadLocalizedText(kCarriedOutStepText), {steps.first()});
    for (QString& step : steps)
        step = QLatin1Char('"') + step + QLatin1Char('"');
    return steps.isEmpty() ? QString()
                           : global::FillPlaceholders(global::LoadLocalizedText(kCarriedOutStepsText),
                                                      {steps.join(QStringLiteral(", "))});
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

QStringList NoticeLines(const comm::TransferOutcome& outcome, const LabelOf& labelOf, const ValueOf& valueOf)
{
    return DifferenceLines(outcome, labelOf, valueOf) + TagChangeLines(outcome, labelOf);
}

QString Lines(const comm::TransferOutcome& outcome, const LabelOf& labelOf, const ValueOf& valueOf)
{
    QStringList lines;
    if (outcome.end == End::Refused && outcome.refusal.kind != Refusal::Kind::None)
        return RefusalLine(outcome.refusal, labelOf, valueOf);
    const bool commandKnown = !outcome.failedRecord.isEmpty() && outcome.command >= 0;
    const bool answered = outcome.responseCode != Outcome::kNoResponseCode;
    // The failed record is the one whose answer was lost: its command and step, once.
    const bool lostAnswerTold = commandKnown && !answered && !outcome.unanswered.isEmpty()
                                && outcome.failedRecord.compare(outcome.unanswered, Qt::CaseInsensitive) == 0;
    const bool notSent = outcome.noAnswer == Outcome::NoAnswer::NotSent && !outcome.failedRecord.isEmpty();
    if (notSent) {
        const RefusalWords words(labelOf, valueOf);
        const QString& item = outcome.notEncoded.item;
        lines << global::FillPlaceholders(global::LoadLocalizedText(kNotEncodedText),
                                          {item.isEmpty() ? StepOfRecord(outcome.failedRecord, labelOf) : words.Label(item),
                                           item.isEmpty() ? QString() : words.Value(item, outcome.notEncoded.project)});
    } else if (commandKnown && answered && !RefusalNoted(outcome))
        lines << global::FillPlaceholders(global::LoadLocalizedText(kCommandRefusedText),
                                          {outcome.command, sequenceoutcome::ResponseCodeReason(outcome.responseCode, outcome.command)});
    else if (commandKnown && !answered)
        lines << global::FillPlaceholders(
            global::LoadLocalizedText(!lostAnswerTold                                   ? kCommandUnansweredText
                                      : outcome.noAnswer == Outcome::NoAnswer::Invalid ? kAnswerRefusedText
                                                                                       : kAnswerLostText),
            {outcome.command, StepOfRecord(outcome.unanswered, labelOf)});
    else if (outcome.end == End::ConnectionLost)
        lines << global::LoadLocalizedText(kConnectionLostText);
    // Why it ended there; a stop the frame made names the step it stopped in
    // instead of a bare abort.
    const QString why = CauseSentence(outcome, outcome.cause, outcome.sequence, true, labelOf);
    if (!why.isEmpty())
        lines << why;
    const bool stopNamed = outcome.cause == Outcome::Cause::StoppedIn || outcome.cause == Outcome::Cause::StoppedAfter;
    if ((outcome.end == End::Stopped || outcome.end == End::TimedOut) && !stopNamed)
        lines << global::LoadLocalizedText(kAbortedText);
    if (const QString lock = CauseSentence(outcome, outcome.lockCause, outcome.lockSequence, false, labelOf); !lock.isEmpty())
        lines << global::LoadLocalizedText(kLockNotWrittenText) + QLatin1Char(' ') + lock;
    if (!outcome.download)
        return lines.join(QLatin1Char('\n'));
    // What the device holds: nothing, or what became of its write protection
    // where it had one or the project gives it one.
    if (outcome.MayHaveWritten().isEmpty()) {
        lines << global::LoadLocalizedText(kNothingWrittenText);
        return lines.join(QLatin1Char('\n'));
    }
    // What may have reached it: the steps carried out, and one whose answer was lost.
    if (const QString carriedOut = CarriedOutLine(outcome, labelOf); !carriedOut.isEmpty())
        lines << carriedOut;
    if (!outcome.unanswered.isEmpty() && !lostAnswerTold)
        lines << global::FillPlaceholders(global::LoadLocalizedText(kStepAnswerLostText),
                                          {StepOfRecord(outcome.unanswered, labelOf)});
    if (outcome.LockMatters() && outcome.lock == Lock::MayBeUnlocked)
        lines << global::LoadLocalizedText(kLockMayBeOffText);
    else if (outcome.LockMatters() && outcome.lock == Lock::WrittenAgain)
        lines << global::LoadLocalizedText(outcome.datasetLocks ? kLockOnAgainText : kLockAsProjectText);
    return lines.join(QLatin1Char('\n'));
}

QString EndMessage(const comm::TransferOutcome& outcome, const LabelOf& labelOf, const ValueOf& valueOf)
{
    const QString notes = NoticeLines(outcome, labelOf, valueOf).join(QLatin1Char('\n'));
    if (outcome.Succeeded()) {
        if (notes.isEmpty())
            return QString();
        return global::FillPlaceholders(global::LoadLocalizedText(outcome.download ? kWrittenOtherwiseText : kReadOtherwiseText),
                                        {notes});
    }
    const QString account = Lines(outcome, labelOf, valueOf);
    QString head;
    if (!outcome.download)
        head = global::LoadLocalizedText(kReadFailedText);
    else if (outcome.end == End::Refused)
        // Refused before the first write: the reason, once; the device holds what it held.
        return global::FillPlaceholders(global::LoadLocalizedText(kNotWrittenText), {account});
    else if (!DifferenceLines(outcome, labelOf, valueOf).isEmpty())
        // What the device left otherwise, why the download ended and what the
        // device holds, then what the user may do about it.
        return global::FillPlaceholders(global::LoadLocalizedText(kWriteRefusedText),
                                        {account.isEmpty() ? notes : notes + QLatin1Char('\n') + account});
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
