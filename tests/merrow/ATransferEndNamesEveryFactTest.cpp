// A transfer's outcome is rendered twice, by the command line and by the
// window, each from the data alone: every fact the outcome holds is named in
// both, and each rendering tells no more than the outcome holds.
#include "MerrowTestSupport.h"
#include "merrow/shell/ItemLabels.h"
#include "merrow/shell/TransferAccount.h"
#include "platform/applet/Description.h"
#include "platform/applet/UnitTable.h"
#include "platform/applet/clsAppletItemManager.h"
#include "platform/comm/TransferOutcomeLines.h"

namespace {

using merrowtest::MerrowApplet;
using Outcome = comm::TransferOutcome;
using Difference = Outcome::Difference;
using Kind = Difference::Kind;

Difference Item(Kind kind, const char* item, const char* sent, const char* taken)
{
    Difference difference;
    difference.kind = kind;
    difference.items = {QLatin1String(item)};
    difference.sent = QLatin1String(sent);
    difference.taken = QLatin1String(taken);
    return difference;
}

// A download cut off by a lost answer after the device refused one record,
// took one value otherwise, carried one out with a warning, and kept or was
// not sent others: one fact of every kind.
Outcome EveryKind()
{
    Outcome outcome;
    outcome.download = true;
    outcome.end = Outcome::End::ConnectionLost;
    outcome.written = {QStringLiteral("Write_Unlock"), QStringLiteral("Write_018")};
    outcome.unanswered = QStringLiteral("Write_017");
    outcome.failedRecord = QStringLiteral("Write_017");
    outcome.command = 17;
    outcome.lock = Outcome::Lock::MayBeUnlocked;
    outcome.lockedBefore = true;
    outcome.datasetLocks = true;
    Difference refused;
    refused.kind = Kind::Refused;
    refused.items = {QStringLiteral("mvInTDefault")};
    refused.record = QStringLiteral("Write_153");
    refused.command = 153;
    refused.responseCode = 7;
    Difference taken = Item(Kind::Taken, "ptrbDamping", "0.74", "0.7");
    taken.command = 34;
    taken.responseCode = 8;
    Difference warned;
    warned.kind = Kind::TakenWithWarning;
    warned.items = {QStringLiteral("ptrbScaleIn100")};
    warned.record = QStringLiteral("Write_035");
    warned.command = 35;
    warned.responseCode = 14;
    Difference unsent = Item(Kind::NotSent, "pidTagDesc", "PID1", "");
    unsent.notSent = Difference::NotSentReason::NoPid;
    Difference givenBack = Item(Kind::RangeGivenBack, "ttrbPrimaryValueRange0", "-50", "150");
    givenBack.items << QStringLiteral("ttrbPrimaryValueRange100");
    givenBack.unit = QStringLiteral("degC");
    givenBack.judgedBy = {{QStringLiteral("ttrbLowerSensorLimit"), QStringLiteral("-40"), QStringLiteral("-50"), QString()}};
    Difference ruled = Item(Kind::SentByRules, "aidpXdScale100", "250", "");
    ruled.source = Difference::Source::Rule;
    ruled.cause = QStringLiteral("ptrbScaleIn100");
    Difference notRead = Item(Kind::RuledNotRead, "ttrbPrimaryValueRange0", "20", "10");
    notRead.source = Difference::Source::Rule;
    Difference moved = Item(Kind::RuledInUpload, "mvInDpHiLim", "250", "20");
    moved.source = Difference::Source::Rule;
    moved.cause = QStringLiteral("ptrbUpperSensorLimit");
    outcome.differences = {refused,
                           taken,
                           warned,
                           Item(Kind::SetByRules, "ptrbScaleInUnit", "7", "8"),
                           Item(Kind::DevicesOwn, "timeConstPADC", "0.4", "0.1"),
                           Item(Kind::MissingKept, "ptrbLowFlowCutOff", "", "12"),
                           unsent,
                           ruled,
                           notRead,
                           moved,
                           Item(Kind::ChangedInProject, "aiDPPvFtime", "0.74", "0.7"),
                           givenBack};
    // Why it ended there, and why the lock was not written again.
    outcome.cause = Outcome::Cause::NotCarriedOut;
    outcome.sequence = QStringLiteral("downloadMv");
    outcome.lockCause = Outcome::Cause::NotStarted;
    outcome.lockSequence = QStringLiteral("downloadWriteLock");
    outcome.tagChanges = {{Outcome::TagChange::Field::Tag, QStringLiteral("_tagHart"), QStringLiteral("DEVB"),
                           QStringLiteral("DEVA"), QStringLiteral("Write_018")}};
    return outcome;
}

// Every item is captioned "<item> caption" on a page.
QString Caption(const QString& item, bool)
{
    return item + QStringLiteral(" caption");
}

class ATransferEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        PIO_REQUIRE_APPLET(applet);
        applet.dialogs.SetFailureHandler([](const QString& error) { ADD_FAILURE() << error.toStdString(); });
        ASSERT_NE(applet.Start(), nullptr);
        Speak(1);
    }
    void Speak(int countryCode) { applet.PutNumber(QStringLiteral("&&private&&countrycode"), countryCode); }
    static QString Window(const Outcome& outcome) { return transferaccount::EndMessage(outcome, &Caption); }
    static QString CommandLine(const Outcome& outcome)
    {
        return (comm::transferoutcome::NoticeLines(outcome) + QStringList{comm::transferoutcome::FailureText(outcome)})
            .join(QLatin1Char('\n'));
    }

    MerrowApplet applet;
};

TEST_F(ATransferEnd, NamesEveryFactOfTheOutcomeInBothRenderings)
{
    const Outcome outcome = EveryKind();
    const QString window = Window(outcome);
    const QString line = CommandLine(outcome);
    // Each value: the command line by its name, the window by its caption.
    for (const Difference& difference : outcome.differences) {
        const QString item = difference.items.first();
        EXPECT_TRUE(line.contains(difference.kind == Kind::Refused || difference.kind == Kind::TakenWithWarning
                                      ? difference.record
                                      : item))
            << item.toStdString() << "\n" << line.toStdString();
        EXPECT_TRUE(window.contains(item + QStringLiteral(" caption"))) << item.toStdString() << "\n" << window.toStdString();
    }
    // The value of the device's own a range given back is judged by.
    EXPECT_TRUE(line.contains(QStringLiteral("ttrbLowerSensorLimit -40, not -50"))) << line.toStdString();
    EXPECT_TRUE(window.contains(QStringLiteral("ttrbLowerSensorLimit caption: this device -40, not -50"))) << window.toStdString();
    for (const QString& text : {QStringLiteral("In Write Protect Mode"), QStringLiteral("DEVB"), QStringLiteral("DEVA"),
                                QStringLiteral("0.1"), QStringLiteral("12"), QStringLiteral("-50 to 150 degC")}) {
        EXPECT_TRUE(line.contains(text)) << text.toStdString() << "\n" << line.toStdString();
        EXPECT_TRUE(window.contains(text)) << text.toStdString() << "\n" << window.toStdString();
    }
    // A value the rules set is named with the item whose change set it.
    EXPECT_TRUE(line.contains(QStringLiteral("on a change of \"ptrbScaleIn100\""))) << line.toStdString();
    EXPECT_TRUE(window.contains(QStringLiteral("on a change of ptrbScaleIn100 caption"))) << window.toStdString();
    // One the rules moved while the upload read the device, with what the project held before.
    EXPECT_TRUE(line.contains(QStringLiteral("\"mvInDpHiLim\" is 20 in the project, 250 before the upload: set by the rules "
                                             "on a change of \"ptrbUpperSensorLimit\"")))
        << line.toStdString();
    EXPECT_TRUE(window.contains(QStringLiteral("mvInDpHiLim caption is 20 in the project, 250 before reading from the device: "
                                               "set by the rules on a change of ptrbUpperSensorLimit caption")))
        << window.toStdString();
    Speak(49);
    EXPECT_TRUE(Window(outcome).contains(QStringLiteral("mvInDpHiLim caption ist im Projekt 20, vor dem Lesen aus dem Gerät 250")))
        << Window(outcome).toStdString();
    Speak(1);
    const QString german = comm::transferoutcome::NoticeLines(outcome, comm::TextLanguage::German).join(QLatin1Char('\n'));
    EXPECT_TRUE(german.contains(QStringLiteral("\"mvInDpHiLim\" ist im Projekt 20, vor dem Lesen aus dem Gerät 250")))
        << german.toStdString();
    // The record whose answer was lost may have been carried out; the lock may be open.
    EXPECT_TRUE(line.contains(QStringLiteral("Write_017 was sent and its answer lost"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("the device may be left unlocked; written before: Write_Unlock, Write_018")));
    EXPECT_TRUE(window.contains(QStringLiteral("Command 17 of the step \"Write_017 caption\" was sent, but its answer was lost")))
        << window.toStdString();
    EXPECT_TRUE(window.contains(QStringLiteral("may be left without its write protection"))) << window.toStdString();
    // Every record that may have reached the device: the command line by
    // name, the window by the step it ran in, each step once.
    for (const QString& record : outcome.MayHaveWritten()) {
        EXPECT_TRUE(line.contains(record)) << record.toStdString() << "\n" << line.toStdString();
        EXPECT_TRUE(window.contains(QLatin1Char('"') + record + QStringLiteral(" caption\""))) << record.toStdString() << "\n"
                                                                                              << window.toStdString();
    }
    const auto oneStep = [](const QString& name, bool) {
        return name.startsWith(QLatin1String("Write_")) ? QStringLiteral("Identity step") : name + QStringLiteral(" caption");
    };
    EXPECT_EQ(transferaccount::EndMessage(outcome, oneStep).count(QStringLiteral("Identity step")), 2)
        << transferaccount::EndMessage(outcome, oneStep).toStdString();
    // A stop while a write's answer was on its way: no record failed, and the
    // one whose answer was lost may have been carried out all the same.
    Outcome onItsWay = outcome;
    onItsWay.end = Outcome::End::Stopped;
    onItsWay.failedRecord.clear();
    onItsWay.command = Outcome::kNoResponseCode;
    EXPECT_TRUE(CommandLine(onItsWay).contains(QStringLiteral("Write_017 was sent and its answer lost")))
        << CommandLine(onItsWay).toStdString();
    EXPECT_TRUE(Window(onItsWay).contains(QStringLiteral("A command of the step \"Write_017 caption\" was sent, but its answer was lost")))
        << Window(onItsWay).toStdString();
    // The step it ended in and the lock's step: the command line by name, the window by caption.
    for (const char* step : {"downloadMv", "downloadWriteLock"}) {
        EXPECT_TRUE(line.contains(QLatin1String(step))) << step << "\n" << line.toStdString();
        EXPECT_TRUE(window.contains(QLatin1String(step) + QStringLiteral(" caption"))) << step << "\n" << window.toStdString();
    }
    // Every cause a transfer that ran can end with is told in the window, each
    // in its own words, naming its step where it has one; the busy device too.
    using Cause = Outcome::Cause;
    QStringList told;
    for (const Cause cause : {Cause::StoppedIn, Cause::StoppedAfter, Cause::StepStopped, Cause::NotCarriedOut,
                              Cause::ErrorPassedOver, Cause::NotTakenOver, Cause::ChainUnknown, Cause::NotStarted,
                              Cause::StateUnreadable}) {
        for (const bool busy : {false, true}) {
            Outcome ended = outcome;
            ended.cause = cause;
            ended.lockCause = Cause::None;
            ended.busyRecord = busy ? QStringLiteral("Write_153") : QString();
            const QString words = Window(ended).remove(Window(outcome).section(QLatin1Char('\n'), 0, 0));
            EXPECT_FALSE(told.contains(words)) << static_cast<int>(cause) << "\n" << words.toStdString();
            told << words;
            EXPECT_EQ(words.contains(QStringLiteral("downloadMv caption")), cause != Cause::ChainUnknown && !busy)
                << static_cast<int>(cause) << "\n" << words.toStdString();
            if (cause != Cause::StoppedIn)
                break;
            EXPECT_EQ(words.contains(QStringLiteral("busy")), busy) << words.toStdString();
            // The step of the command the device answered busy, by its name, never the record's.
            EXPECT_EQ(words.contains(QStringLiteral("Write_153 caption")), busy) << words.toStdString();
        }
    }
    // A tag written by the record whose answer was lost may have changed.
    Outcome lost = outcome;
    lost.written = {QStringLiteral("Write_Unlock")};
    lost.unanswered = QStringLiteral("Write_018");
    lost.failedRecord = QStringLiteral("Write_018");
    lost.command = 18;
    EXPECT_TRUE(CommandLine(lost).contains(QStringLiteral("the device's tag DEVB may have become DEVA"))) << CommandLine(lost).toStdString();
    EXPECT_TRUE(Window(lost).contains(QStringLiteral("_tagHart caption DEVB may have become DEVA"))) << Window(lost).toStdString();
    // Not reached at all: not named.
    lost.unanswered.clear();
    EXPECT_FALSE(CommandLine(lost).contains(QStringLiteral("DEVA")));
    EXPECT_FALSE(Window(lost).contains(QStringLiteral("DEVA")));

    // An answer refused as invalid over the standing connection, the lock
    // written again: both say the answer was refused and the lock is on.
    Outcome invalid = outcome;
    invalid.end = Outcome::End::Failed;
    invalid.noAnswer = Outcome::NoAnswer::Invalid;
    invalid.lock = Outcome::Lock::WrittenAgain;
    invalid.lockCause = Cause::None;
    EXPECT_TRUE(CommandLine(invalid).contains(QStringLiteral("Write_017 was sent and its answer refused as invalid")))
        << CommandLine(invalid).toStdString();
    EXPECT_TRUE(CommandLine(invalid).contains(QStringLiteral("the write lock was written again"))) << CommandLine(invalid).toStdString();
    EXPECT_TRUE(Window(invalid).contains(QStringLiteral("Command 17 of the step \"Write_017 caption\" was sent, but what came "
                                                        "back was no answer to it and was refused")))
        << Window(invalid).toStdString();
    EXPECT_TRUE(Window(invalid).contains(QStringLiteral("switched on again"))) << Window(invalid).toStdString();
    EXPECT_FALSE(Window(invalid).contains(QStringLiteral("answer was lost"))) << Window(invalid).toStdString();
    // A request never built never went out: the value by its caption, nothing possibly written by it.
    Outcome unbuilt = invalid;
    unbuilt.noAnswer = Outcome::NoAnswer::NotSent;
    unbuilt.unanswered.clear();
    unbuilt.command = Outcome::kNoResponseCode;
    unbuilt.notEncoded = {QStringLiteral("pbMessage"), QString(), QStringLiteral("PRICE 5"), QString()};
    EXPECT_TRUE(CommandLine(unbuilt).contains(QStringLiteral("record Write_017 was not sent: the value 'PRICE 5' of pbMessage")))
        << CommandLine(unbuilt).toStdString();
    EXPECT_TRUE(Window(unbuilt).contains(QStringLiteral("The value PRICE 5 of \"pbMessage caption\" cannot be sent to the device")))
        << Window(unbuilt).toStdString();
    EXPECT_FALSE(Window(unbuilt).contains(QStringLiteral("Write_017 caption"))) << Window(unbuilt).toStdString();
}

TEST_F(ATransferEnd, TellsTheWindowsUserWhatConcernsThemInTheirLanguage)
{
    // An abort after the device refused a record and rounded a value: the
    // refused command and its reason stay beside the rounded value; on a
    // device never locked nothing is said of write protection.
    Outcome aborted;
    aborted.download = true;
    aborted.end = Outcome::End::Stopped;
    aborted.written = {QStringLiteral("Write_Unlock"), QStringLiteral("Write_034")};
    aborted.failedRecord = QStringLiteral("Write_153");
    aborted.command = 153;
    aborted.responseCode = 65;
    aborted.lock = Outcome::Lock::WrittenAgain;
    Difference rounded = Item(Kind::Taken, "ptrbDamping", "0.74", "0.7");
    rounded.command = 34;
    rounded.responseCode = 8;
    aborted.differences = {rounded};
    Speak(49);
    const QString german = Window(aborted);
    EXPECT_TRUE(german.contains(QStringLiteral("Befehl 153: "))) << german.toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("Befehlsspezifischer Fehler (Antwortcode 65)"))) << german.toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("ptrbDamping caption"))) << german.toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("abgebrochen"))) << german.toStdString();
    EXPECT_FALSE(german.contains(QStringLiteral("Schreibschutz"))) << german.toStdString();
    // A locked device: its lock was written again, and that is said.
    aborted.lockedBefore = true;
    aborted.datasetLocks = true;
    EXPECT_TRUE(Window(aborted).contains(QStringLiteral("Schreibschutz des Geräts wurde wieder eingeschaltet")))
        << Window(aborted).toStdString();
    Speak(1);

    // Refused before the first write: the reason once, and nothing of a
    // device that may hold part of the data.
    Outcome refused;
    refused.download = true;
    refused.end = Outcome::End::Refused;
    refused.lockedBefore = true;
    refused.refusal.kind = Outcome::Refusal::Kind::ValueUnknown;
    refused.refusal.items = {QStringLiteral("ptrbLowFlowCutOff")};
    const QString message = Window(refused);
    EXPECT_EQ(message.count(QStringLiteral("ptrbLowFlowCutOff caption")), 1) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("only part"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("write protection"))) << message.toStdString();
    EXPECT_TRUE(CommandLine(refused).contains(QStringLiteral("this device's value of ptrbLowFlowCutOff is not known")))
        << CommandLine(refused).toStdString();

    // A good end with nothing to note says so in the status line alone.
    Outcome good;
    good.download = true;
    good.lock = Outcome::Lock::WrittenAgain;
    EXPECT_EQ(Window(good), QString());
    EXPECT_TRUE(comm::transferoutcome::NoticeLines(good).isEmpty());
    // The rules' values after an upload are noted as read.
    good.download = false;
    good.differences = {Item(Kind::SetByRules, "ptrbScaleInUnit", "7", "8")};
    EXPECT_TRUE(Window(good).startsWith(QStringLiteral("Data read from the device."))) << Window(good).toStdString();
    // No lookup of a text that does not exist.
    EXPECT_TRUE(applet.dialogs.Requests().empty());
}

// One refusal before the first write of every kind, every check of the
// dataset and every reason a value does not fit: each reaches both renderers
// as data, the command line names each item by its name, the window by its
// caption; the German window names no item by its internal name and reads
// in German.
TEST_F(ATransferEnd, NamesEveryRefusalBeforeTheFirstWriteByItsCaption)
{
    using Refusal = Outcome::Refusal;
    using Value = Outcome::Value;
    const auto make = [](Refusal::Kind kind) {
        Refusal refusal;
        refusal.kind = kind;
        return refusal;
    };
    QList<Refusal> refusals;
    Refusal changed = make(Refusal::Kind::DeviceChanged);
    changed.values = {{QStringLiteral("pbSoftwareRevisionHART"), QStringLiteral("19"), QStringLiteral("22"), QString()}};
    Refusal twins = make(Refusal::Kind::TwinsDisagree);
    twins.items = {QStringLiteral("pbTagDesc"), QStringLiteral("_tagHart")};
    twins.value = QStringLiteral("DEVA");
    Refusal unknown = make(Refusal::Kind::ValueUnknown);
    unknown.items = {QStringLiteral("ptrbLowFlowCutOff")};
    Refusal spanless = make(Refusal::Kind::RangeWithoutSpan);
    spanless.values = {{QStringLiteral("ttrbPrimaryValueRange0"), QString(), QStringLiteral("100"), QStringLiteral("degC")},
                       {QStringLiteral("ttrbPrimaryValueRange100"), QString(), QStringLiteral("100"), QStringLiteral("degC")}};
    Refusal curve = make(Refusal::Kind::CurveFallsBack);
    curve.point = 3;
    curve.points = 5;
    curve.values = {{QStringLiteral("ptrbTabXValue_03"), QString(), QStringLiteral("15"), QString()},
                    {QStringLiteral("ptrbTabXValue_02"), QString(), QStringLiteral("20"), QString()}};
    Refusal rule = make(Refusal::Kind::RuleRefused);
    rule.items = {QStringLiteral("ptrbLinType")};
    // What comes of the values' sources: a project of nothing but defaults,
    // one lacking a value the rules judge by, a range the device would not
    // hold, a dataset check failing on a value the project lacks.
    Refusal narrow = make(Refusal::Kind::SpanTooNarrow);
    narrow.items = {QStringLiteral("ptrbStaticPressureScaleIn0"), QStringLiteral("ptrbStaticPressureScaleIn100")};
    narrow.values = {{QStringLiteral("ptrbStaticPressureScaleIn0"), QString(), QStringLiteral("2"), QStringLiteral("bar")},
                     {QStringLiteral("ptrbStaticPressureScaleIn100"), QString(), QStringLiteral("3"), QStringLiteral("bar")},
                     {QStringLiteral("ptrbStaticPressureMinSpan"), QStringLiteral("4"), QString(), QStringLiteral("bar")}};
    Refusal lacks = make(Refusal::Kind::DatasetLacks);
    lacks.items = {QStringLiteral("pbMultivariableFunction")};
    lacks.mismatch = Refusal::Mismatch::MvFunction;
    lacks.values = {{QStringLiteral("pbMultivariableFunction"), QStringLiteral("0"), QStringLiteral("1"), QString()}};
    refusals << changed << twins << unknown << spanless << curve << rule << make(Refusal::Kind::Internal)
             << make(Refusal::Kind::OnlyDefaults) << narrow << lacks;
    const QList<QPair<Refusal::Mismatch, QList<Value>>> mismatches = {
        {Refusal::Mismatch::ModuleType, {{QStringLiteral("ptrbModulType"), QStringLiteral("2"), QStringLiteral("1"), QString()}}},
        {Refusal::Mismatch::MvFunction,
         {{QStringLiteral("pbMultivariableFunction"), QStringLiteral("1"), QStringLiteral("0"), QString()}}},
        {Refusal::Mismatch::RangeOutsideLimits,
         {{QStringLiteral("ptrbScaleIn0"), QString(), QStringLiteral("0"), QStringLiteral("mbar")},
          {QStringLiteral("ptrbScaleIn100"), QString(), QStringLiteral("30000"), QStringLiteral("mbar")},
          {QStringLiteral("ptrbLowerSensorLimit"), QStringLiteral("-250"), QString(), QStringLiteral("mbar")},
          {QStringLiteral("ptrbUpperSensorLimit"), QStringLiteral("250"), QString(), QStringLiteral("mbar")}}},
        {Refusal::Mismatch::SpanBelowMinimum,
         {{QStringLiteral("ptrbScaleIn0"), QString(), QStringLiteral("99"), QStringLiteral("mbar")},
          {QStringLiteral("ptrbScaleIn100"), QString(), QStringLiteral("100"), QStringLiteral("mbar")},
          {QStringLiteral("ptrbMinSpan"), QStringLiteral("5"), QString(), QStringLiteral("mbar")}}},
        {Refusal::Mismatch::BeyondSensorLimits,
         {{QStringLiteral("ptrbScaleIn100"), QString(), QStringLiteral("262.5"), QStringLiteral("mbar")},
          {QStringLiteral("ptrbLowerSensorLimit"), QStringLiteral("-250"), QString(), QStringLiteral("mbar")},
          {QStringLiteral("ptrbUpperSensorLimit"), QStringLiteral("250"), QString(), QStringLiteral("mbar")}}},
        {Refusal::Mismatch::NotCheckable, {}},
    };
    for (const auto& [mismatch, values] : mismatches) {
        Refusal refusal = make(Refusal::Kind::DatasetMismatch);
        refusal.mismatch = mismatch;
        refusal.values = values;
        refusals << refusal;
    }
    for (const Refusal::Unfit unfit : {Refusal::Unfit::NotFinite, Refusal::Unfit::NotADate, Refusal::Unfit::OutOfRange,
                                       Refusal::Unfit::NotInList, Refusal::Unfit::NotCarried}) {
        Refusal refusal = make(Refusal::Kind::ValueDoesNotFit);
        refusal.record = QStringLiteral("Write_034");
        refusal.items = {QStringLiteral("ptrbDamping")};
        refusal.value = QStringLiteral("120");
        refusal.unfit = unfit;
        refusal.minimum = QStringLiteral("0");
        refusal.maximum = QStringLiteral("100");
        refusals << refusal;
    }
    // Each item a page captions "Wert N" in German; a code reads as its
    // list's text, a unit as its symbol.
    QStringList named;
    const transferaccount::LabelOf german = [&named](const QString& item, bool) {
        if (!named.contains(item))
            named << item;
        return QStringLiteral("Wert %1").arg(named.indexOf(item) + 1);
    };
    const transferaccount::ValueOf listed = [](const QString& item, const QString& value) {
        if (item.isEmpty())
            return value == QLatin1String("degC") ? QStringLiteral("°C") : QString();
        return item == QLatin1String("ptrbModulType") ? QStringLiteral("Modul %1").arg(value) : QString();
    };
    for (const Refusal& refusal : refusals) {
        Outcome outcome;
        outcome.download = true;
        outcome.end = Outcome::End::Refused;
        outcome.refusal = refusal;
        outcome.refusal.trace = QStringLiteral("trace words");
        const QString line = CommandLine(outcome);
        Speak(1);
        const QString english = Window(outcome);
        Speak(49);
        const QString window = transferaccount::EndMessage(outcome, german, listed);
        const std::string at = std::to_string(static_cast<int>(refusal.kind)) + "/"
                               + std::to_string(static_cast<int>(refusal.mismatch)) + "/"
                               + std::to_string(static_cast<int>(refusal.unfit)) + "\n" + line.toStdString() + "\n"
                               + english.toStdString() + "\n" + window.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("refused before the first write: "))) << at;
        EXPECT_FALSE(english.isEmpty() || window.isEmpty()) << at;
        // What the refusing part said is the trace's: no reader renders it.
        for (const QString& text : {line, english, window})
            EXPECT_FALSE(text.contains(QStringLiteral("trace words"))) << at;
        // The items and the project's values it names (the device's limits
        // are named by their values, the module and the function by their words).
        QStringList items = refusal.items;
        for (const Value& value : refusal.values)
            if (!value.project.isEmpty() && !value.device.isEmpty() == (refusal.kind == Refusal::Kind::DeviceChanged))
                items << value.item;
        for (const Value& value : refusal.values)
            EXPECT_FALSE(window.contains(value.item)) << value.item.toStdString() << ": " << at;
        for (const QString& item : items) {
            EXPECT_TRUE(line.contains(item)) << item.toStdString() << ": " << at;
            EXPECT_FALSE(window.contains(item)) << item.toStdString() << ": " << at;
            // The curve's points are named by their numbers.
            if (refusal.kind != Refusal::Kind::CurveFallsBack) {
                EXPECT_TRUE(window.contains(german(item, false))) << item.toStdString() << ": " << at;
            }
        }
        for (const Value& value : refusal.values)
            for (const QString& text : {value.device, value.project})
                if (!text.isEmpty() && value.item != QLatin1String("ptrbModulType")) {
                    EXPECT_TRUE(line.contains(text)) << text.toStdString() << ": " << at;
                    EXPECT_TRUE(window.contains(transferaccount::Shown(text))) << text.toStdString() << ": " << at;
                }
        if (refusal.kind == Refusal::Kind::RangeWithoutSpan) {
            EXPECT_TRUE(line.contains(QStringLiteral("100 to 100 degC"))) << at;
            EXPECT_TRUE(window.contains(QStringLiteral("100 bis 100 °C"))) << at;
        }
        if (refusal.unfit == Refusal::Unfit::OutOfRange) {
            EXPECT_TRUE(line.contains(QStringLiteral("0 to 100"))) << at;
            EXPECT_TRUE(window.contains(QStringLiteral("0 bis 100"))) << at;
        }
        // German throughout, and no English word of ours in it.
        for (const char* english : {" the ", " is ", "device"})
            EXPECT_FALSE(window.contains(QLatin1String(english))) << english << ": " << at;
    }
    Speak(1);
    EXPECT_TRUE(applet.dialogs.Requests().empty());
}

// Every value the window may name has a name in German: a page's caption,
// else the label table's; none is left to the description's English label or
// its internal name. A download names the values it writes (kept, refused,
// not sent or taken otherwise); the notes as a project opens and a refusal
// by another device's identity name any value of the device's own or the
// project's; a question or an end names the step of the device's function.
TEST_F(ATransferEnd, NamesEveryValueAndStepTheWindowMayNameInGerman)
{
    const auto description = applet.manager->GetDescription();
    ASSERT_NE(description, nullptr);
    const auto named = [&](const QString& name) {
        return itemlabels::TextId(name) != 0 || !applet::KnownName(*applet.manager, name, 49).isEmpty();
    };
    QStringList unnamed;
    int written = 0;
    for (const applet::DescRecord& record : description->records)
        for (const applet::FieldLayout& field : record.kind == applet::RecordKind::Read ? QList<applet::FieldLayout>()
                                                                                          : record.request) {
            if (field.item.isEmpty())
                continue;
            ++written;
            if (!named(field.item))
                unnamed << field.item;
        }
    EXPECT_GT(written, 200);
    // The working items (the window's own state, a page's copies) are no values of a dataset.
    for (const applet::DescObject& object : description->objects)
        if (object.kind != QLatin1String("working") && !named(object.name))
            unnamed << object.name;
    for (const applet::DescSequence& sequence : description->sequences)
        if (!named(sequence.name))
            unnamed << sequence.name;
    unnamed.removeDuplicates();
    EXPECT_EQ(unnamed.join(QLatin1Char(' ')).toStdString(), "");
    // The window names a record by the step it ran in: where several steps
    // hold it, the running one, else the one the records written with it
    // show, else the part of the chain rather than the whole.
    const auto stepOf = [&](const char* record, const char* running, const QStringList& alongWith,
                            const QStringList& ran = {}) {
        const applet::DescSequence* step =
            description->StepOf(QLatin1String(record), QLatin1String(running), alongWith, ran);
        return step ? step->name.toStdString() : std::string();
    };
    EXPECT_EQ(stepOf("Write_018", "download", {}), "download");
    EXPECT_EQ(stepOf("Write_018", "downloadMv", {QStringLiteral("Write_Unlock"), QStringLiteral("Write_018")}), "downloadAi");
    EXPECT_EQ(stepOf("Write_156", "", {QStringLiteral("Write_156"), QStringLiteral("Write_158")}), "downloadMV_Revision21");
    EXPECT_EQ(stepOf("Write_156", "", {QStringLiteral("Write_156")}), "downloadMV_Revision20");
    EXPECT_EQ(stepOf("Write_Nothing", "download", {}), "");
    // Only a step of the chain that ran names it: a revision-21 device's
    // download stopped right after the reference values is not named by
    // the step of revision 20 and earlier, nor the reverse.
    const QStringList aborted21 = {QStringLiteral("Write_Unlock"), QStringLiteral("Write_018"), QStringLiteral("Write_156")};
    EXPECT_EQ(stepOf("Write_156", "", aborted21,
                     {QStringLiteral("downloadAi"), QStringLiteral("downloadAi_Revision21"),
                      QStringLiteral("downloadMV_Revision21"), QStringLiteral("downloadWriteLock")}),
              "downloadMV_Revision21");
    EXPECT_EQ(stepOf("Write_156", "", aborted21 + QStringList{QStringLiteral("Write_158")},
                     {QStringLiteral("downloadAi"), QStringLiteral("downloadMV_Revision20")}),
              "downloadMV_Revision20");
}

} // namespace
