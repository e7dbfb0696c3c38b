// A transfer's outcome is rendered twice, by the command line and by the
// window, each from the data alone: every fact the outcome holds is named in
// both, and each rendering tells no more than the outcome holds.
#include "MerrowTestSupport.h"
#include "merrow/shell/TransferAccount.h"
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
    givenBack.reason = QStringLiteral("the range ttrbPrimaryValueRange0 to ttrbPrimaryValueRange100 is -50 to 150 degC again");
    Difference ruled = Item(Kind::SentByRules, "aidpXdScale100", "250", "");
    ruled.source = Difference::Source::Rule;
    ruled.cause = QStringLiteral("ptrbScaleIn100");
    outcome.differences = {refused,
                           taken,
                           warned,
                           Item(Kind::SetByRules, "ptrbScaleInUnit", "7", "8"),
                           Item(Kind::DevicesOwn, "timeConstPADC", "0.4", "0.1"),
                           Item(Kind::MissingKept, "ptrbLowFlowCutOff", "", "12"),
                           unsent,
                           ruled,
                           Item(Kind::ChangedInProject, "aiDPPvFtime", "0.74", "0.7"),
                           givenBack};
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
    for (const QString& text : {QStringLiteral("In Write Protect Mode"), QStringLiteral("DEVB"), QStringLiteral("DEVA"),
                                QStringLiteral("0.1"), QStringLiteral("12"), QStringLiteral("-50 to 150 degC")}) {
        EXPECT_TRUE(line.contains(text)) << text.toStdString() << "\n" << line.toStdString();
        EXPECT_TRUE(window.contains(text)) << text.toStdString() << "\n" << window.toStdString();
    }
    // A value the rules set is named with the item whose change set it.
    EXPECT_TRUE(line.contains(QStringLiteral("on a change of \"ptrbScaleIn100\""))) << line.toStdString();
    EXPECT_TRUE(window.contains(QStringLiteral("on a change of ptrbScaleIn100 caption"))) << window.toStdString();
    // The record whose answer was lost may have been carried out; the lock may be open.
    EXPECT_TRUE(line.contains(QStringLiteral("Write_017 was sent and its answer lost"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("the device may be left unlocked; written before: Write_Unlock, Write_018")));
    EXPECT_TRUE(window.contains(QStringLiteral("Command 17 was sent, but its answer was lost"))) << window.toStdString();
    EXPECT_TRUE(window.contains(QStringLiteral("may be left without its write protection"))) << window.toStdString();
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

// Every reason a download is refused for before its first write that comes
// of the values' sources (a project of nothing but defaults, one lacking a
// value the rules judge by, a range the device would not hold, a dataset
// check failing on a value the project lacks): both renderings name its
// items and values, the window in either language.
TEST_F(ATransferEnd, NamesEveryRefusalOfTheValuesSourcesInBothRenderingsAndLanguages)
{
    using Refusal = Outcome::Refusal;
    Refusal defaults;
    defaults.kind = Refusal::Kind::OnlyDefaults;
    Refusal identity;
    identity.kind = Refusal::Kind::IdentityLacked;
    identity.items = {QStringLiteral("ptrbModulType")};
    identity.value = QStringLiteral("11");
    identity.device = QStringLiteral("13");
    Refusal span;
    span.kind = Refusal::Kind::SpanTooNarrow;
    span.items = {QStringLiteral("ptrbStaticPressureScaleIn0"), QStringLiteral("ptrbStaticPressureScaleIn100")};
    span.value = QStringLiteral("2");
    span.upper = QStringLiteral("3");
    span.unit = QStringLiteral("bar");
    span.device = QStringLiteral("4");
    Refusal lacks;
    lacks.kind = Refusal::Kind::DatasetLacks;
    lacks.items = {QStringLiteral("pbMultivariableFunction")};
    lacks.detail = QStringLiteral("the flow function is off in the device");
    for (const Refusal& refusal : {defaults, identity, span, lacks}) {
        Outcome refused;
        refused.download = true;
        refused.end = Outcome::End::Refused;
        refused.refusal = refusal;
        const QString line = CommandLine(refused);
        Speak(1);
        const QString english = Window(refused);
        Speak(49);
        const QString german = Window(refused);
        Speak(1);
        EXPECT_FALSE(english.isEmpty());
        EXPECT_NE(german, english) << german.toStdString();
        for (const QString& item : refusal.items) {
            EXPECT_TRUE(line.contains(item)) << item.toStdString() << "\n" << line.toStdString();
            for (const QString& window : {english, german})
                EXPECT_EQ(window.count(item + QStringLiteral(" caption")), 1) << window.toStdString();
        }
        for (const QString& value : {refusal.value, refusal.upper, refusal.unit, refusal.device, refusal.detail})
            for (const QString& text : {line, english, german})
                EXPECT_TRUE(value.isEmpty() || text.contains(value)) << value.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_TRUE(applet.dialogs.Requests().empty());
}

} // namespace
