#include "platform/comm/TransferOutcomeLines.h"
#include <QRegularExpression>
#include <algorithm>
#include <iterator>

namespace comm::transferoutcome {

namespace {

using Difference = TransferOutcome::Difference;
using Refusal = TransferOutcome::Refusal;

struct Words {
    const char* english;
    const char* german;
};

QString In(const Words& words, TextLanguage language)
{
    return QString::fromUtf8(language == TextLanguage::German ? words.german : words.english);
}

// One line per kind of difference: %1 the item (or record), %2 what the
// device or the project holds now, %3 what was sent or stored, %4 the
// reason, %5 the item that gave the value.
struct DifferenceRow {
    Difference::Kind kind;
    Words words;
};
const DifferenceRow kDifferenceLines[] = {
    {Difference::Kind::Refused,
     {"The device did not carry out record %1 (command %2): %3", "Das Gerät hat den Befehl %2 (%1) nicht ausgeführt: %3"}},
    {Difference::Kind::Taken,
     {"the device took \"%1\" as %2 (%3 was sent: %4)", "das Gerät hat \"%1\" als %2 übernommen (%3 wurde gesendet: %4)"}},
    {Difference::Kind::TakenWithWarning,
     {"the device took record %1 with the warning: %4 (%2)", "das Gerät hat den Befehl %1 mit der Warnung übernommen: %4 (%2)"}},
    {Difference::Kind::SetByRules,
     {"\"%1\" is %2 in the project, the device holds %3: set by the rules as the upload ended",
      "\"%1\" ist im Projekt %2, das Gerät hält %3: von den Regeln am Ende des Lesens gesetzt"}},
    {Difference::Kind::DevicesOwn,
     {"\"%1\" is the device's own: the device keeps %2, not %3 as stored",
      "\"%1\" ist ein Wert des Geräts: das Gerät behält %2, nicht %3 wie gespeichert"}},
    {Difference::Kind::MissingKept,
     {"\"%1\" is missing from the project: the device keeps its value %2",
      "\"%1\" fehlt im Projekt: das Gerät behält seinen Wert %2"}},
    {Difference::Kind::NotSent,
     {"\"%1\" is not sent to this device (%3 in the project): %4",
      "\"%1\" wird nicht in das Gerät geschrieben (im Projekt %3): %4"}},
    {Difference::Kind::RangeGivenBack,
     {"the range %1 is %3 to %2 again, as stored: the rules had set it by values of the device's own this device "
      "holds otherwise (%4)",
      "der Messbereich %1 ist wieder %3 bis %2, wie gespeichert: Die Regeln hatten ihn nach eigenen Werten des "
      "Geräts gesetzt, die dieses Gerät anders hält (%4)"}},
    {Difference::Kind::SentByRules,
     {"\"%1\" is sent as %3: set by the rules on a change of \"%5\"",
      "\"%1\" wird als %3 geschrieben: von den Regeln bei einer Änderung von \"%5\" gesetzt"}},
    {Difference::Kind::RuledNotRead,
     {"\"%1\" is %2 in the project, not %3 as stored: set by the rules on a change of \"%5\", the upload does not "
      "read it",
      "\"%1\" ist im Projekt %2, nicht %3 wie gespeichert: von den Regeln bei einer Änderung von \"%5\" gesetzt, beim "
      "Lesen aus dem Gerät nicht gelesen"}},
    {Difference::Kind::RuledInUpload,
     {"\"%1\" is %2 in the project, %3 before the upload: set by the rules on a change of \"%5\", the upload does "
      "not read it",
      "\"%1\" ist im Projekt %2, vor dem Lesen aus dem Gerät %3: von den Regeln bei einer Änderung von \"%5\" "
      "gesetzt, beim Lesen aus dem Gerät nicht gelesen"}},
    {Difference::Kind::ChangedInProject,
     {"\"%1\" is %2 in the project after the download (%3 was sent)",
      "\"%1\" ist nach dem Schreiben im Projekt %2 (%3 wurde gesendet)"}},
};

// A rule's value whose cause is not known is named without one.
const DifferenceRow kUncausedLines[] = {
    {Difference::Kind::SentByRules,
     {"\"%1\" is sent as %3: set by the rules", "\"%1\" wird als %3 geschrieben: von den Regeln gesetzt"}},
    {Difference::Kind::RuledNotRead,
     {"\"%1\" is %2 in the project, not %3 as stored: set by the rules, the upload does not read it",
      "\"%1\" ist im Projekt %2, nicht %3 wie gespeichert: von den Regeln gesetzt, beim Lesen aus dem Gerät nicht "
      "gelesen"}},
    {Difference::Kind::RuledInUpload,
     {"\"%1\" is %2 in the project, %3 before the upload: set by the rules, the upload does not read it",
      "\"%1\" ist im Projekt %2, vor dem Lesen aus dem Gerät %3: von den Regeln gesetzt, beim Lesen aus dem Gerät "
      "nicht gelesen"}},
};

// Why a value was not sent.
struct NotSentRow {
    Difference::NotSentReason reason;
    Words words;
};
const NotSentRow kNotSentReasons[] = {
    {Difference::NotSentReason::FlowOff, {"the flow function is off", "die Durchflussfunktion ist ausgeschaltet"}},
    {Difference::NotSentReason::NoPid, {"the device has no PID block", "das Gerät hat keinen PID-Block"}},
    {Difference::NotSentReason::CurveNotChosen,
     {"the user curve is not chosen as the transfer function",
      "die Benutzerkennlinie ist nicht als Übertragungsfunktion gewählt"}},
    {Difference::NotSentReason::NotTaken, {"the device does not take it", "das Gerät übernimmt ihn nicht"}},
    {Difference::NotSentReason::Revision21,
     {"only a device of revision 21 or later takes it", "nur ein Gerät ab Revision 21 übernimmt ihn"}},
};

// The warnings of a write the device carried out otherwise than sent.
struct WarningRow {
    int code;
    Words words;
};
const WarningRow kWarnings[] = {
    {8, {"set to nearest possible value", "auf nächstmöglichen Wert gesetzt"}},
    {14, {"span too small", "Messspanne zu klein"}},
};

// Why a download was refused before its first write: %1 the record, %2 the
// items, %3 the value, %4 the kind's own account of what it names.
struct RefusalRow {
    Refusal::Kind kind;
    Words words;
};
const RefusalRow kRefusals[] = {
    {Refusal::Kind::DeviceChanged,
     {"%4: the units and values its rules force differ there; upload the device's values first",
      "%4: die Einheiten und Werte, die seine Regeln erzwingen, weichen dort ab; lesen Sie zuerst die Werte des Geräts"}},
    {Refusal::Kind::TwinsDisagree, {"%4", "%4"}},
    {Refusal::Kind::DatasetMismatch, {"the dataset does not fit the device: %4", "der Datensatz passt nicht zum Gerät: %4"}},
    {Refusal::Kind::ValueUnknown,
     {"this device's value of %2 is not known, and the project holds none of its own: read the device first, or "
      "give the project a value",
      "der Wert von %2 dieses Geräts ist nicht bekannt, und das Projekt hält keinen eigenen: lesen Sie zuerst das "
      "Gerät, oder geben Sie dem Projekt einen Wert"}},
    {Refusal::Kind::ValueDoesNotFit,
     {"record %1: the value '%3' of %2 does not fit the item: %4", "Befehl %1: der Wert '%3' von %2 passt nicht: %4"}},
    {Refusal::Kind::ItemUnknown, {"record %1 carries %2, which is not known", "Befehl %1 trägt %2, das nicht bekannt ist"}},
    {Refusal::Kind::OnlyDefaults,
     {"the project holds the description's defaults: read the device, or choose a default dataset",
      "das Projekt hält die Vorgabewerte der Beschreibung: lesen Sie das Gerät, oder wählen Sie einen "
      "Vorgabedatensatz"}},
    {Refusal::Kind::DatasetLacks,
     {"the dataset does not fit the device: %4; the project lacks %2",
      "der Datensatz passt nicht zum Gerät: %4; dem Projekt fehlt %2"}},
    {Refusal::Kind::SpanTooNarrow,
     {"%4: the device would not hold it as sent", "%4: das Gerät würde ihn nicht wie gesendet halten"}},
    {Refusal::Kind::RangeWithoutSpan, {"%4: a range needs a span", "%4: ein Messbereich braucht eine Messspanne"}},
    {Refusal::Kind::CurveFallsBack,
     {"the user curve falls back: %4; the device takes only a curve whose X values rise",
      "die Benutzerkennlinie fällt zurück: %4; das Gerät nimmt nur eine Kennlinie mit steigenden X-Werten"}},
    {Refusal::Kind::RuleRefused,
     {"a rule refused the value of %2 as the values entered",
      "eine Regel hat den Wert von %2 beim Übernehmen der Werte abgelehnt"}},
    {Refusal::Kind::Internal,
     {"the values could not be checked before writing", "die Werte konnten vor dem Schreiben nicht geprüft werden"}},
};

// Why a value does not fit: %1 the minimum, %2 the maximum.
struct UnfitRow {
    Refusal::Unfit unfit;
    Words words;
};
const UnfitRow kUnfits[] = {
    {Refusal::Unfit::NotFinite, {"it is no finite number", "er ist keine endliche Zahl"}},
    {Refusal::Unfit::NotADate, {"it is no day of the calendar", "er ist kein Tag des Kalenders"}},
    {Refusal::Unfit::OutOfRange, {"it lies outside its range %1 to %2", "er liegt außerhalb seines Bereichs %1 bis %2"}},
    {Refusal::Unfit::NotInList, {"it is no entry of its list", "er ist kein Eintrag seiner Liste"}},
    {Refusal::Unfit::NotCarried, {"the device cannot take it", "das Gerät kann ihn nicht übernehmen"}},
};

// Why a transfer that ran ended: %1 the sequence, %2 what the transfer
// did (it wrote or read), %3 the record the device answered busy;
// `cutsOff` a download's step that ended it where it was, with part of the
// dataset written.
struct CauseRow {
    TransferOutcome::Cause cause;
    Words words;
    bool cutsOff;
};
const CauseRow kCauses[] = {
    {TransferOutcome::Cause::Aborted, {"the transfer was aborted", "die Übertragung wurde abgebrochen"}, false},
    {TransferOutcome::Cause::StoppedIn,
     {"the download was stopped in sequence %1", "das Schreiben wurde im Schritt %1 angehalten"}, false},
    {TransferOutcome::Cause::StoppedAfter,
     {"the download was stopped after sequence %1", "das Schreiben wurde nach dem Schritt %1 angehalten"}, false},
    {TransferOutcome::Cause::StepStopped,
     {"sequence %1 was stopped or failed", "der Schritt %1 wurde angehalten oder ist fehlgeschlagen"}, true},
    {TransferOutcome::Cause::NotCarriedOut,
     {"the device did not carry out every record of %1", "das Gerät hat nicht jeden Befehl von %1 ausgeführt"}, true},
    {TransferOutcome::Cause::ErrorPassedOver,
     {"a record of %1 failed and its error was passed over",
      "ein Befehl von %1 ist fehlgeschlagen und sein Fehler wurde übergangen"},
     true},
    {TransferOutcome::Cause::NotTakenOver,
     {"the values of %1 were not taken over", "die Werte von %1 wurden nicht übernommen"}, false},
    {TransferOutcome::Cause::ChainUnknown,
     {"the next %2 sequence is not known; the chain ends",
      "der nächste Schritt (%2) ist nicht bekannt; die Kette endet"},
     false},
    {TransferOutcome::Cause::NotStarted, {"sequence %1 did not start", "der Schritt %1 hat nicht begonnen"}, false},
    {TransferOutcome::Cause::StateUnreadable,
     {"the state of %1 is not readable", "der Zustand von %1 ist nicht lesbar"}, true},
};
const Words kErrorPassedOverUnnamed = {"a record failed and its error was passed over",
                                       "ein Befehl ist fehlgeschlagen und sein Fehler wurde übergangen"};
const Words kStoppedWhileBusy = {
    "the download was stopped in sequence %1 while the device answered record %3 busy",
    "das Schreiben wurde im Schritt %1 angehalten, während das Gerät auf Befehl %3 mit \"beschäftigt\" antwortete"};
const Words kCutOff = {"; the download was cut off there", "; das Schreiben endete dort"};
const Words kLockNotWritten = {"; the write lock was not written again: ", "; der Schreibschutz wurde nicht wieder geschrieben: "};
const Words kLockNotWrittenAlone = {"the write lock was not written again: ", "der Schreibschutz wurde nicht wieder geschrieben: "};
// What the transfer did, for a chain whose next step is not known.
const Words kDownloadWord = {"download", "Schreiben"};
const Words kUploadWord = {"upload", "Lesen"};

// The text with %1 to %9 replaced in one pass: a value that holds "%2" stays as it is.
QString Fill(const QString& text, const QStringList& args)
{
    QString filled;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int index = i + 1 < text.size() ? text.at(i + 1).digitValue() : -1;
        if (text.at(i) == QLatin1Char('%') && index >= 1 && index <= args.size()) {
            filled += args.at(index - 1);
            ++i;
        } else {
            filled += text.at(i);
        }
    }
    return filled;
}

// A value with its unit, where it has one.
QString WithUnit(const QString& value, const QString& unit)
{
    return unit.isEmpty() ? value : value + QLatin1Char(' ') + unit;
}

// Which check of the dataset failed, and what it compared.
struct MismatchRow {
    Refusal::Mismatch mismatch;
    Words words;
};
const MismatchRow kMismatches[] = {
    {Refusal::Mismatch::ModuleType,
     {"the dataset's module type (%1) is %2, the device's %3", "der Modultyp des Datensatzes (%1) ist %2, der des Geräts %3"}},
    {Refusal::Mismatch::MvFunction,
     {"the dataset's multivariable function (%1) is %2, the device's %3",
      "die Multivariablenfunktion des Datensatzes (%1) ist %2, die des Geräts %3"}},
    {Refusal::Mismatch::RangeOutsideLimits,
     {"the range %1 to %2 is %3 to %4, outside the sensor limits %5 to %6",
      "der Messbereich %1 bis %2 ist %3 bis %4, außerhalb der Sensorgrenzen %5 bis %6"}},
    {Refusal::Mismatch::SpanBelowMinimum,
     {"the range %1 to %2 is %3 to %4, short of the minimum span %5",
      "der Messbereich %1 bis %2 ist %3 bis %4, kleiner als die minimale Messspanne %5"}},
    {Refusal::Mismatch::BeyondSensorLimits,
     {"%1 is %2, beyond the device's sensor limits %3 to %4", "%1 ist %2, jenseits der Sensorgrenzen des Geräts %3 bis %4"}},
    {Refusal::Mismatch::NotCheckable,
     {"the dataset cannot be checked against the device", "der Datensatz kann nicht gegen das Gerät geprüft werden"}},
};

// The account of a refusal's values: %1 and %2 a range's end items, %3 and %4 their values.
const Words kNarrowerThanSpan = {"the range %1 to %2 is %3 to %4, narrower than this device's minimum span %5",
                                 "der Messbereich %1 bis %2 ist %3 bis %4, schmaler als die minimale Messspanne %5 dieses Geräts"};
const Words kRangeIs = {"the range %1 to %2 is %3 to %4", "der Messbereich %1 bis %2 ist %3 bis %4"};
const Words kDeviceDiffers = {"the device's %1 is %2, the project's values were derived from %3",
                              "%1 des Geräts ist %2, die Werte des Projekts wurden aus %3 abgeleitet"};
const Words kTwinRefuses = {"\"%1\" refuses \"%2\" of \"%3\": the device would take two values",
                            "\"%1\" lehnt \"%2\" von \"%3\" ab: das Gerät würde zwei Werte übernehmen"};
const Words kCurvePoint = {"%1 (point %2 of %3) is %4, not above %5 of %6 before it",
                           "%1 (Punkt %2 von %3) ist %4, nicht über %5 von %6 davor"};
const Words kJudgedBy = {"%1 %2, not %3", "%1 %2, nicht %3"};
const Words kRefusedBeforeWriting = {"refused before the first write: ", "vor dem ersten Schreiben abgelehnt: "};

// The failed record: %1 the record, %2 the code or the value, %3 the code's meaning or the item.
const Words kNotBuilt = {"record %1 was not sent: its request could not be built",
                         "Befehl %1 wurde nicht gesendet: seine Anfrage konnte nicht gebildet werden"};
const Words kNotEncoded = {"record %1 was not sent: the value '%2' of %3 cannot be encoded in its field",
                           "Befehl %1 wurde nicht gesendet: der Wert '%2' von %3 passt nicht in sein Feld"};
const Words kNoAnswer = {"record %1: the answer was no answer to the request and was refused",
                         "Befehl %1: die Antwort war keine Antwort auf die Anfrage und wurde abgelehnt"};
const Words kNoValidResponse = {"record %1: no valid response from the device", "Befehl %1: keine gültige Antwort vom Gerät"};
const Words kResponseCode = {"record %1: response code %2 (%3)", "Befehl %1: Antwortcode %2 (%3)"};

// What the device holds of the records and the lock: %1 the records written.
const Words kWritten = {"written: %1", "geschrieben: %1"};
const Words kNothingWritten = {"nothing was written to the device", "nichts wurde in das Gerät geschrieben"};
const Words kNothingCarriedOut = {"nothing was carried out", "nichts wurde ausgeführt"};
const Words kLockAsDataset = {"the write lock was written as the dataset holds it",
                              "der Schreibschutz wurde geschrieben, wie ihn der Datensatz hält"};
const Words kLockWrittenAgain = {"written before: %1; the write lock was written again",
                                 "vorher geschrieben: %1; der Schreibschutz wurde wieder geschrieben"};
const Words kMayBeUnlocked = {"the device may be left unlocked; written before: %1",
                              "das Gerät ist möglicherweise ohne Schreibschutz; vorher geschrieben: %1"};
const Words kNothing = {"nothing", "nichts"};
// A record sent whose answer was lost or refused: %1 the record.
const Words kAnswerRefused = {"; %1 was sent and its answer refused as invalid: the device may have carried it out",
                              "; %1 wurde gesendet und seine Antwort als ungültig abgelehnt: das Gerät hat ihn "
                              "möglicherweise ausgeführt"};
const Words kAnswerLost = {"; %1 was sent and its answer lost: the device may have carried it out",
                           "; %1 wurde gesendet und seine Antwort ging verloren: das Gerät hat ihn möglicherweise "
                           "ausgeführt"};

// The tag and descriptor given to the device: %1 the field, %2 the device's, %3 the project's, %4 the record.
const Words kTagWord = {"tag", "Messstellenbezeichnung"};
const Words kDescriptorWord = {"descriptor", "Beschreibung"};
const Words kBecomes = {"the device's %1 %2 becomes %3", "die %1 %2 des Geräts wird %3"};
const Words kMayHaveBecome = {"the device's %1 %2 may have become %3 (the answer to %4 was lost)",
                              "die %1 %2 des Geräts ist möglicherweise %3 geworden (die Antwort auf %4 ging verloren)"};
const Words kBlank = {"(blank)", "(leer)"};
// A range's two ends joined.
const Words kTo = {"to", "bis"};

QString MismatchText(const Refusal& refusal, TextLanguage language)
{
    const auto at = [&refusal](qsizetype index) { return refusal.values.value(index); };
    QStringList args;
    switch (refusal.mismatch) {
    case Refusal::Mismatch::ModuleType:
    case Refusal::Mismatch::MvFunction:
        args = {at(0).item, at(0).project, at(0).device};
        break;
    case Refusal::Mismatch::RangeOutsideLimits:
        args = {at(0).item, at(1).item, at(0).project, WithUnit(at(1).project, at(1).unit), at(2).device,
                WithUnit(at(3).device, at(3).unit)};
        break;
    case Refusal::Mismatch::SpanBelowMinimum:
        args = {at(0).item, at(1).item, at(0).project, WithUnit(at(1).project, at(1).unit), WithUnit(at(2).device, at(2).unit)};
        break;
    case Refusal::Mismatch::BeyondSensorLimits:
        args = {at(0).item, WithUnit(at(0).project, at(0).unit), at(1).device, WithUnit(at(2).device, at(2).unit)};
        break;
    case Refusal::Mismatch::NotCheckable:
    case Refusal::Mismatch::None:
        break;
    }
    for (const MismatchRow& row : kMismatches)
        if (row.mismatch == refusal.mismatch)
            return Fill(In(row.words, language), args);
    return QString();
}

QString WrittenList(const QStringList& records, TextLanguage language)
{
    return records.isEmpty() ? In(kNothing, language) : records.join(QStringLiteral(", "));
}

// A record sent whose answer was lost, as the device may have carried it out.
QString UnansweredText(const TransferOutcome& outcome, TextLanguage language)
{
    if (outcome.unanswered.isEmpty())
        return QString();
    const bool refused = outcome.noAnswer == TransferOutcome::NoAnswer::Invalid
                         && outcome.unanswered.compare(outcome.failedRecord, Qt::CaseInsensitive) == 0;
    return Fill(In(refused ? kAnswerRefused : kAnswerLost, language), {outcome.unanswered});
}

QString Blank(const QString& text, TextLanguage language)
{
    return text.isEmpty() ? In(kBlank, language) : text;
}

QString Reason(const Difference& difference, TextLanguage language)
{
    if (difference.kind == Difference::Kind::NotSent) {
        for (const NotSentRow& row : kNotSentReasons)
            if (row.reason == difference.notSent)
                return In(row.words, language);
        return QString();
    }
    if (difference.kind == Difference::Kind::Taken || difference.kind == Difference::Kind::TakenWithWarning)
        for (const WarningRow& row : kWarnings)
            if (row.code == difference.responseCode)
                return In(row.words, language);
    if (difference.kind == Difference::Kind::RangeGivenBack) {
        QStringList judged;
        for (const TransferOutcome::Value& value : difference.judgedBy)
            judged << Fill(In(kJudgedBy, language), {value.item, WithUnit(value.device, value.unit), value.project});
        return judged.join(QStringLiteral("; "));
    }
    const bool hartCode = difference.responseCode >= 0 && difference.responseCode <= 0xFF && difference.command >= 0;
    if (hartCode)
        return responseCodeName(static_cast<uint8_t>(difference.responseCode), difference.command, language);
    return difference.reason;
}

} // namespace

QString FailedRecordText(const TransferOutcome& outcome, TextLanguage language)
{
    if (outcome.failedRecord.isEmpty())
        return QString();
    if (outcome.noAnswer == TransferOutcome::NoAnswer::NotSent)
        return outcome.notEncoded.item.isEmpty()
                   ? Fill(In(kNotBuilt, language), {outcome.failedRecord})
                   : Fill(In(kNotEncoded, language),
                          {outcome.failedRecord, outcome.notEncoded.project, outcome.notEncoded.item});
    if (outcome.noAnswer == TransferOutcome::NoAnswer::Invalid)
        return Fill(In(kNoAnswer, language), {outcome.failedRecord});
    if (outcome.responseCode < 0 || outcome.responseCode > 0xFF)
        return Fill(In(kNoValidResponse, language), {outcome.failedRecord});
    const auto code = static_cast<uint8_t>(outcome.responseCode);
    return Fill(In(kResponseCode, language),
                {outcome.failedRecord, QString::number(code), responseCodeName(code, outcome.command, language)});
}

QString DeviceText(const TransferOutcome& outcome, TextLanguage language)
{
    if (!outcome.download)
        return QString();
    const QString written = WrittenList(outcome.written, language);
    const QString unanswered = UnansweredText(outcome, language);
    switch (outcome.lock) {
    case TransferOutcome::Lock::Untouched:
        if (!outcome.written.isEmpty())
            return Fill(In(kWritten, language), {written}) + unanswered;
        return outcome.unanswered.isEmpty() ? In(kNothingWritten, language) : In(kNothingCarriedOut, language) + unanswered;
    case TransferOutcome::Lock::WrittenAgain:
        return outcome.Succeeded() ? In(kLockAsDataset, language) : Fill(In(kLockWrittenAgain, language), {written}) + unanswered;
    case TransferOutcome::Lock::MayBeUnlocked:
        return Fill(In(kMayBeUnlocked, language), {written}) + unanswered;
    }
    return QString();
}

QString RefusalText(const Refusal& refusal, TextLanguage language)
{
    const QString items = refusal.items.join(QStringLiteral(", "));
    const auto value = [&refusal](qsizetype index) { return refusal.values.value(index); };
    QString account;
    switch (refusal.kind) {
    case Refusal::Kind::DeviceChanged: {
        QStringList differ;
        for (const TransferOutcome::Value& changed : refusal.values)
            differ << Fill(In(kDeviceDiffers, language), {changed.item, changed.device, changed.project});
        account = differ.join(QStringLiteral("; "));
        break;
    }
    case Refusal::Kind::TwinsDisagree:
        account = Fill(In(kTwinRefuses, language), {refusal.items.value(0), refusal.value, refusal.items.value(1)});
        break;
    case Refusal::Kind::DatasetMismatch:
    case Refusal::Kind::DatasetLacks:
        account = MismatchText(refusal, language);
        break;
    case Refusal::Kind::SpanTooNarrow:
        if (refusal.values.size() == 3)
            account = Fill(In(kNarrowerThanSpan, language),
                           {value(0).item, value(1).item, value(0).project, WithUnit(value(1).project, value(1).unit),
                            WithUnit(value(2).device, value(2).unit)});
        break;
    case Refusal::Kind::ValueDoesNotFit:
        for (const UnfitRow& row : kUnfits)
            if (row.unfit == refusal.unfit)
                account = Fill(In(row.words, language),
                               {refusal.minimum.isEmpty() ? QStringLiteral("-") : refusal.minimum,
                                refusal.maximum.isEmpty() ? QStringLiteral("-") : refusal.maximum});
        break;
    case Refusal::Kind::RangeWithoutSpan:
        if (refusal.values.size() == 2)
            account = Fill(In(kRangeIs, language), {value(0).item, value(1).item, value(0).project,
                                                    WithUnit(value(1).project, value(1).unit)});
        break;
    case Refusal::Kind::CurveFallsBack:
        if (refusal.values.size() == 2)
            account = Fill(In(kCurvePoint, language),
                           {value(0).item, QString::number(refusal.point), QString::number(refusal.points),
                            value(0).project, value(1).item, value(1).project});
        break;
    default:
        break;
    }
    for (const RefusalRow& row : kRefusals)
        if (row.kind == refusal.kind)
            return Fill(In(row.words, language), {refusal.record, items, refusal.value, account});
    return QString();
}

QString CauseText(const TransferOutcome& outcome, TextLanguage language)
{
    const auto said = [&](TransferOutcome::Cause cause, const QString& sequence, bool tellCutOff) {
        for (const CauseRow& row : kCauses) {
            if (row.cause != cause)
                continue;
            const Words* words = &row.words;
            if (cause == TransferOutcome::Cause::ErrorPassedOver && sequence.isEmpty())
                words = &kErrorPassedOverUnnamed;
            else if (cause == TransferOutcome::Cause::StoppedIn && !outcome.busyRecord.isEmpty())
                words = &kStoppedWhileBusy;
            const QString filled = Fill(In(*words, language), {sequence, In(outcome.download ? kDownloadWord : kUploadWord, language),
                                                               outcome.busyRecord});
            const bool cutOff = tellCutOff && row.cutsOff && outcome.download && !sequence.isEmpty();
            return cutOff ? filled + In(kCutOff, language) : filled;
        }
        return QString();
    };
    const QString why = said(outcome.cause, outcome.sequence, true);
    const QString lock = said(outcome.lockCause, outcome.lockSequence, false);
    if (lock.isEmpty())
        return why;
    return why.isEmpty() ? In(kLockNotWrittenAlone, language) + lock : why + In(kLockNotWritten, language) + lock;
}

QString FailureText(const TransferOutcome& outcome, TextLanguage language)
{
    QStringList parts;
    const QString refusal = RefusalText(outcome.refusal, language);
    const QString why = refusal.isEmpty() ? CauseText(outcome, language) : In(kRefusedBeforeWriting, language) + refusal;
    for (const QString& part : {FailedRecordText(outcome, language), why, DeviceText(outcome, language)})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral("; "));
}

QStringList DifferenceLines(const TransferOutcome& outcome, TextLanguage language)
{
    QStringList lines;
    for (const Difference& difference : outcome.differences)
        for (const DifferenceRow& row : kDifferenceLines) {
            if (row.kind != difference.kind)
                continue;
            const bool ofRecord = difference.kind == Difference::Kind::Refused
                                  || difference.kind == Difference::Kind::TakenWithWarning;
            QString named = ofRecord || difference.items.isEmpty() ? difference.record : difference.items.first();
            if (difference.kind == Difference::Kind::RangeGivenBack)
                named = difference.items.join(QLatin1Char(' ') + In(kTo, language) + QLatin1Char(' '));
            const QString reason = Reason(difference, language);
            QString now = difference.taken;
            if (difference.kind == Difference::Kind::Refused)
                now = QString::number(difference.command);
            else if (difference.kind == Difference::Kind::TakenWithWarning)
                now = difference.items.join(QStringLiteral(", "));
            if (difference.kind == Difference::Kind::RangeGivenBack)
                now = WithUnit(difference.taken, difference.unit);
            const QString before = difference.kind == Difference::Kind::Refused ? reason : difference.sent;
            const Words* words = &row.words;
            if (difference.cause.isEmpty())
                for (const DifferenceRow& uncaused : kUncausedLines)
                    if (uncaused.kind == difference.kind)
                        words = &uncaused.words;
            lines << Fill(In(*words, language), {named, now, before, reason, difference.cause});
        }
    return lines;
}

QStringList TagChangeLines(const TransferOutcome& outcome, TextLanguage language)
{
    QStringList lines;
    for (const TransferOutcome::TagChange& change : outcome.tagChanges) {
        const QString what = In(change.field == TransferOutcome::TagChange::Field::Tag ? kTagWord : kDescriptorWord, language);
        const QStringList args{what, Blank(change.device, language), Blank(change.project, language), change.record};
        if (outcome.Succeeded() || outcome.written.contains(change.record, Qt::CaseInsensitive))
            lines << Fill(In(kBecomes, language), args);
        else if (change.record.compare(outcome.unanswered, Qt::CaseInsensitive) == 0)
            lines << Fill(In(kMayHaveBecome, language), args);
    }
    return lines;
}

namespace {

// The words a German sentence opens with that are no nouns: only they go on
// in lower case, as German nouns keep their capital.
const char* const kGermanOpeners[] = {"Das", "Der", "Die", "Dem", "Den", "Des", "Ein", "Eine", "Einer", "Es",
                                      "Er", "Sie", "Kein", "Keine", "Nichts", "Dieser", "Diese", "Dieses"};

QString InSentence(const QString& part, TextLanguage language)
{
    const qsizetype end = part.indexOf(QRegularExpression(QStringLiteral("[^\\p{L}]")));
    const QString word = part.left(end < 0 ? part.size() : end);
    if (word.size() < 2 || !word.at(0).isUpper())
        return part;
    bool lowerCase = false;
    if (language == TextLanguage::German)
        lowerCase = std::any_of(std::begin(kGermanOpeners), std::end(kGermanOpeners),
                                [&word](const char* opener) { return word == QLatin1String(opener); });
    else // an acronym ("HART", "PID") or a name in capitals stays
        lowerCase = word.mid(1) == word.mid(1).toLower();
    return lowerCase ? part.at(0).toLower() + part.mid(1) : part;
}

} // namespace

QString JoinParts(const QStringList& parts, TextLanguage language)
{
    QStringList joined;
    for (const QString& part : parts)
        if (!part.isEmpty())
            joined << (joined.isEmpty() ? part : InSentence(part, language));
    return joined.join(QStringLiteral("; "));
}

QStringList NoticeLines(const TransferOutcome& outcome, TextLanguage language)
{
    return DifferenceLines(outcome, language) + TagChangeLines(outcome, language);
}

} // namespace comm::transferoutcome
