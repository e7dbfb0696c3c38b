// The command line's account of a transfer's outcome, rendered from the data
// alone: the failed record and its reason, what the device holds of the
// records and its lock, a record whose answer was lost as one the device may
// have carried out, and each difference in the language asked for.
#include "platform/comm/TransferOutcomeLines.h"
#include <gtest/gtest.h>

namespace {

using Outcome = comm::TransferOutcome;
using Difference = Outcome::Difference;

Outcome Download(Outcome::End end, const QStringList& written)
{
    Outcome outcome;
    outcome.download = true;
    outcome.end = end;
    outcome.written = written;
    return outcome;
}

} // namespace

TEST(TheCommandLineTellsATransfersEnd, EachEndWithWhatTheDeviceHolds)
{
    namespace lines = comm::transferoutcome;
    // Aborted at a refusal after writes: the record, the code's meaning, the lock written again.
    Outcome aborted = Download(Outcome::End::Stopped, {"Write_Unlock", "Write_018"});
    aborted.failedRecord = QStringLiteral("Write_035");
    aborted.command = 35;
    aborted.responseCode = 16;
    aborted.lock = Outcome::Lock::WrittenAgain;
    const QString abort = lines::FailureText(aborted);
    EXPECT_TRUE(abort.startsWith(QLatin1String("record Write_035: response code 16 (Access Restricted); "))) << abort.toStdString();
    EXPECT_TRUE(abort.endsWith(QLatin1String("; written before: Write_Unlock, Write_018; the write lock was written again")))
        << abort.toStdString();

    // An answer lost after the tag's record: that record may have been
    // carried out, the lock may be open, and the tag is named as changed.
    Outcome lost = Download(Outcome::End::ConnectionLost, {"Write_Unlock", "Write_018"});
    lost.failedRecord = lost.unanswered = QStringLiteral("Write_017");
    lost.command = 17;
    lost.lock = Outcome::Lock::MayBeUnlocked;
    lost.tagChanges = {{Outcome::TagChange::Field::Tag, QStringLiteral("_tagHart"), QStringLiteral("DEVB"),
                        QStringLiteral("DEVA"), QStringLiteral("Write_018")}};
    const QString failure = lines::FailureText(lost);
    EXPECT_TRUE(failure.contains(QLatin1String("the device may be left unlocked; written before: Write_Unlock, Write_018")))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains(QLatin1String("Write_017 was sent and its answer lost"))) << failure.toStdString();
    EXPECT_EQ(lines::TagChangeLines(lost), QStringList{QStringLiteral("the device's tag DEVB becomes DEVA")});

    // Refused before the first write: the reason, and nothing written.
    Outcome refused = Download(Outcome::End::Refused, {});
    refused.refusal.kind = Outcome::Refusal::Kind::ValueUnknown;
    refused.refusal.items = {QStringLiteral("ptrbLowFlowCutOff")};
    EXPECT_TRUE(lines::FailureText(refused).contains(QLatin1String("ptrbLowFlowCutOff"))) << lines::FailureText(refused).toStdString();
    EXPECT_TRUE(lines::DeviceText(refused).contains(QLatin1String("nothing was written to the device")));
    // An upload writes nothing and says nothing of the device's records.
    Outcome upload;
    upload.end = Outcome::End::Failed;
    EXPECT_TRUE(lines::DeviceText(upload).isEmpty());
}

TEST(TheCommandLineTellsATransfersEnd, AnAnswerRefusedAsInvalidOrARequestNeverBuiltAndJoinedPartsInSentenceCase)
{
    namespace lines = comm::transferoutcome;
    // An answer refused as no answer: the connection stood, the lock was
    // written again, and the record may have been carried out.
    Outcome invalid = Download(Outcome::End::Failed, {"Write_Unlock", "Write_018"});
    invalid.failedRecord = invalid.unanswered = QStringLiteral("Write_017");
    invalid.command = 17;
    invalid.noAnswer = Outcome::NoAnswer::Invalid;
    invalid.lock = Outcome::Lock::WrittenAgain;
    const QString refused = lines::FailureText(invalid);
    EXPECT_TRUE(refused.startsWith(QLatin1String("record Write_017: the answer was no answer to the request and was refused; ")))
        << refused.toStdString();
    EXPECT_TRUE(refused.endsWith(QLatin1String("written before: Write_Unlock, Write_018; the write lock was written again; "
                                               "Write_017 was sent and its answer refused as invalid: the device may have "
                                               "carried it out")))
        << refused.toStdString();

    // A request never built never went out: the record and the value, nothing possibly written.
    Outcome unbuilt = Download(Outcome::End::Failed, {"Write_Unlock", "Write_018"});
    unbuilt.failedRecord = QStringLiteral("Write_017");
    unbuilt.noAnswer = Outcome::NoAnswer::NotSent;
    unbuilt.notEncoded = {QStringLiteral("pbMessage"), QString(), QStringLiteral("PRICE 5 \u20AC"), QString()};
    unbuilt.lock = Outcome::Lock::WrittenAgain;
    const QString notSent = lines::FailureText(unbuilt);
    EXPECT_TRUE(notSent.startsWith(QStringLiteral("record Write_017 was not sent: the value 'PRICE 5 \u20AC' of pbMessage "
                                                  "cannot be encoded in its field; ")))
        << notSent.toStdString();
    EXPECT_FALSE(notSent.contains(QLatin1String("Write_017 was sent"))) << notSent.toStdString();
    EXPECT_EQ(unbuilt.MayHaveWritten(), (QStringList{"Write_Unlock", "Write_018"}));

    // A part that opens as a sentence goes on in lower case after "; ",
    // an acronym and a German noun keep their capital.
    EXPECT_EQ(lines::JoinParts({QStringLiteral("the write lock was not written again within 3 s"),
                                QStringLiteral("The device's answer is no valid HART response"),
                                QStringLiteral("HART-IP status 2"), QString(), QStringLiteral("record Write_017")}),
              QStringLiteral("the write lock was not written again within 3 s; the device's answer is no valid HART "
                             "response; HART-IP status 2; record Write_017"));
    EXPECT_EQ(lines::JoinParts({QStringLiteral("Schreibschutz nicht erneut geschrieben"),
                                QStringLiteral("Das Gerät hat nicht geantwortet"), QStringLiteral("Befehl 17 abgewiesen")},
                               comm::TextLanguage::German),
              QStringLiteral("Schreibschutz nicht erneut geschrieben; das Gerät hat nicht geantwortet; Befehl 17 abgewiesen"));
}

TEST(TheCommandLineTellsATransfersEnd, WhyItEndedFromTheDataAloneNeverFromTheTrace)
{
    namespace lines = comm::transferoutcome;
    using Cause = Outcome::Cause;
    struct Case {
        Outcome::End end;
        bool download;
        Cause cause;
        QString sequence;
        QString busyRecord;
        Cause lockCause;
        const char* said;
    };
    const Case cases[] = {
        {Outcome::End::Stopped, true, Cause::StoppedIn, "downloadMv", "Write_035", Cause::None,
         "the download was stopped in sequence downloadMv while the device answered record Write_035 busy"},
        {Outcome::End::Stopped, true, Cause::StoppedIn, "downloadMv", "", Cause::None,
         "the download was stopped in sequence downloadMv"},
        {Outcome::End::Stopped, true, Cause::StoppedAfter, "downloadAi", "", Cause::None,
         "the download was stopped after sequence downloadAi"},
        {Outcome::End::Failed, true, Cause::StepStopped, "downloadAi", "", Cause::None,
         "sequence downloadAi was stopped or failed; the download was cut off there"},
        {Outcome::End::Failed, false, Cause::NotCarriedOut, "uploadAi", "", Cause::None,
         "the device did not carry out every record of uploadAi"},
        {Outcome::End::Failed, true, Cause::ErrorPassedOver, "", "", Cause::None,
         "a record failed and its error was passed over"},
        {Outcome::End::Failed, false, Cause::ChainUnknown, "", "", Cause::None,
         "the next upload sequence is not known; the chain ends"},
        {Outcome::End::Failed, false, Cause::NotTakenOver, "uploadMv", "", Cause::None,
         "the values of uploadMv were not taken over"},
        {Outcome::End::Stopped, true, Cause::Aborted, "", "", Cause::StepStopped,
         "the transfer was aborted; the write lock was not written again: sequence downloadWriteLock was stopped or failed"},
        {Outcome::End::Failed, true, Cause::NotCarriedOut, "downloadAi", "", Cause::NotStarted,
         "the device did not carry out every record of downloadAi; the download was cut off there; the write lock was "
         "not written again: sequence downloadWriteLock did not start"},
    };
    for (const Case& c : cases) {
        Outcome outcome = Download(c.end, {"Write_Unlock"});
        outcome.download = c.download;
        outcome.cause = c.cause;
        outcome.sequence = c.sequence;
        outcome.busyRecord = c.busyRecord;
        outcome.lockCause = c.lockCause;
        outcome.lockSequence = QStringLiteral("downloadWriteLock");
        outcome.reason = QStringLiteral("trace words");
        const QString failure = lines::FailureText(outcome);
        EXPECT_EQ(lines::CauseText(outcome), QString::fromUtf8(c.said));
        EXPECT_TRUE(failure.contains(QString::fromUtf8(c.said))) << failure.toStdString();
        EXPECT_FALSE(failure.contains(QLatin1String("trace words"))) << failure.toStdString();
    }
    // A refusal is told by its own data, the trace not at all.
    Outcome refused = Download(Outcome::End::Refused, {});
    refused.reason = refused.refusal.trace = QStringLiteral("trace words");
    EXPECT_FALSE(lines::FailureText(refused).contains(QLatin1String("trace words")));
}

TEST(TheCommandLineTellsATransfersEnd, EachDifferenceInTheLanguageAsked)
{
    Outcome outcome = Download(Outcome::End::Success, {"Write_Unlock", "Write_034"});
    Difference taken;
    taken.kind = Difference::Kind::Taken;
    taken.items = {QStringLiteral("ptrbDamping")};
    taken.sent = QStringLiteral("0.74");
    taken.taken = QStringLiteral("0.7");
    taken.command = 34;
    taken.responseCode = 8;
    Difference unsent;
    unsent.kind = Difference::Kind::NotSent;
    unsent.items = {QStringLiteral("pidTagDesc")};
    unsent.sent = QStringLiteral("PID1");
    unsent.notSent = Difference::NotSentReason::NoPid;
    outcome.differences = {taken, unsent};
    EXPECT_EQ(comm::transferoutcome::DifferenceLines(outcome),
              QStringList({QStringLiteral("the device took \"ptrbDamping\" as 0.7 (0.74 was sent: set to nearest possible value)"),
                           QStringLiteral("\"pidTagDesc\" is not sent to this device (PID1 in the project): the device has no PID block")}));
    EXPECT_EQ(comm::transferoutcome::DifferenceLines(outcome, comm::TextLanguage::German),
              QStringList({QString::fromUtf8("das Gerät hat \"ptrbDamping\" als 0.7 übernommen (0.74 wurde gesendet: auf "
                                             "nächstmöglichen Wert gesetzt)"),
                           QString::fromUtf8("\"pidTagDesc\" wird nicht in das Gerät geschrieben (im Projekt PID1): das Gerät "
                                             "hat keinen PID-Block")}));
}

// A German user reads every end in German: each refusal, each cause, each
// state of the lock and records, the failed record's code and the tag
// change, none in English words.
TEST(TheCommandLineTellsATransfersEnd, EveryEndInGerman)
{
    namespace lines = comm::transferoutcome;
    using Refusal = Outcome::Refusal;
    const auto german = comm::TextLanguage::German;
    QStringList told;
    const Outcome::Value low{QStringLiteral("ptrbScaleIn0"), QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("mbar")};
    const Outcome::Value high{QStringLiteral("ptrbScaleIn100"), QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("mbar")};
    for (int kind = static_cast<int>(Refusal::Kind::DeviceChanged); kind <= static_cast<int>(Refusal::Kind::Internal); ++kind)
        for (int mismatch = static_cast<int>(Refusal::Mismatch::ModuleType);
             mismatch <= static_cast<int>(Refusal::Mismatch::NotCheckable); ++mismatch) {
            Outcome refused = Download(Outcome::End::Refused, {});
            refused.refusal.kind = static_cast<Refusal::Kind>(kind);
            refused.refusal.mismatch = static_cast<Refusal::Mismatch>(mismatch);
            refused.refusal.unfit = static_cast<Refusal::Unfit>(1 + mismatch % 5);
            refused.refusal.items = {low.item, high.item};
            refused.refusal.values = {low, high};
            if (refused.refusal.kind == Refusal::Kind::SpanTooNarrow || mismatch % 2 == 0)
                refused.refusal.values << low;
            told << lines::FailureText(refused, german);
        }
    for (int cause = static_cast<int>(Outcome::Cause::Aborted); cause <= static_cast<int>(Outcome::Cause::StateUnreadable); ++cause)
        for (const Outcome::Lock lock : {Outcome::Lock::Untouched, Outcome::Lock::WrittenAgain, Outcome::Lock::MayBeUnlocked}) {
            Outcome ended = Download(Outcome::End::Failed, lock == Outcome::Lock::Untouched ? QStringList() : QStringList{"Write_Unlock"});
            ended.cause = static_cast<Outcome::Cause>(cause);
            ended.sequence = QStringLiteral("downloadAi");
            ended.busyRecord = cause % 2 == 0 ? QStringLiteral("Write_035") : QString();
            ended.lockCause = Outcome::Cause::NotStarted;
            ended.lockSequence = QStringLiteral("downloadWriteLock");
            ended.lock = lock;
            ended.failedRecord = ended.unanswered = QStringLiteral("Write_018");
            ended.noAnswer = static_cast<Outcome::NoAnswer>(cause % 3);
            ended.command = 18;
            ended.responseCode = cause % 2 == 0 ? 16 : Outcome::kNoResponseCode;
            ended.tagChanges = {{Outcome::TagChange::Field::Tag, QStringLiteral("_tagHart"), QStringLiteral("DEVB"),
                                 QStringLiteral("DEVA"), QStringLiteral("Write_018")}};
            told << lines::FailureText(ended, german) << lines::TagChangeLines(ended, german);
        }
    for (const QString& line : told) {
        EXPECT_FALSE(line.isEmpty());
        for (const char* english : {"the ", " is ", " was ", "device", "record ", "written", " not "})
            EXPECT_FALSE(line.contains(QLatin1String(english))) << english << ": " << line.toStdString();
    }
    EXPECT_TRUE(told.join('\n').contains(QString::fromUtf8("Befehl Write_018: Antwortcode 16 (Zugriff eingeschränkt)")))
        << told.join('\n').toStdString();
    EXPECT_TRUE(told.join('\n').contains(QString::fromUtf8("vorher geschrieben: Write_Unlock; der Schreibschutz wurde wieder geschrieben")))
        << told.join('\n').toStdString();
}
