// A registration or unregistration that is ended on the way: killed between
// its two writes it leaves entries without marks (which no one finds a DTM
// by), never a mark without its entry, and the next run completes it; a stop
// signal before the first write changes nothing, one after it lets the run
// finish; a category store it cannot read, or one cut short, is refused and
// kept.
#include "tests/fennick/services/RegistrationTestSupport.h"
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace registration_test;

namespace {

constexpr int kKilled = 137;

class ARegistrationEndedMidway : public RegistrationTest {
protected:
    void TearDown() override
    {
        Deployment::SetWriteStepHook({});
        RegistrationTest::TearDown();
    }

    // Runs the command line in a child process that ends at once, as a kill
    // -9 ends it, at the step; the child's exit code.
    static int KilledAt(Deployment::WriteStep step, const QString& commandLine)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            Deployment::SetWriteStepHook([step](Deployment::WriteStep at) {
                if (at == step)
                    ::_exit(kKilled);
            });
            Deployment::ProcessCommandLine(commandLine);
            ::_exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The command line run with the signal raised at the step.
    static bool SignalledAt(Deployment::WriteStep step, int signal, const QString& commandLine)
    {
        Deployment::SetWriteStepHook([step, signal](Deployment::WriteStep at) {
            if (at == step)
                ::raise(signal);
        });
        const bool done = Deployment::ProcessCommandLine(commandLine);
        Deployment::SetWriteStepHook({});
        return done;
    }

    QString Failures() const { return Deployment::Failures().join('\n'); }
};

} // namespace

TEST_F(ARegistrationEndedMidway, KilledBetweenItsWritesLeavesNoMarkWithoutItsEntryAndTheNextRunCompletesIt)
{
    const QString second = DescribeSecondHart();
    ASSERT_EQ(KilledAt(Deployment::WriteStep::BetweenWrites, RegisterLine(m_hartDir, "Trivex")), kKilled);
    ASSERT_EQ(Entries().size(), 1);
    EXPECT_TRUE(Categories().isEmpty());
    ASSERT_TRUE(Deployment::ProcessCommandLine(RegisterLine(m_hartDir, "Trivex")));
    EXPECT_EQ(Categories(), Sorted({kCatDtm, kCatDevice, kCatHart}));

    // The unregistration of the last entry withdraws the marks first.
    ASSERT_EQ(KilledAt(Deployment::WriteStep::BetweenWrites, UnregisterLine(m_hartDir, "Trivex")), kKilled);
    EXPECT_EQ(Entries().size(), 1);
    EXPECT_TRUE(Categories().isEmpty());
    ASSERT_TRUE(Deployment::ProcessCommandLine(UnregisterLine(m_hartDir, "Trivex")));
    EXPECT_FALSE(QFile::exists(CataloguePath()));

    // Killed before its first write, a run leaves everything as it was.
    ASSERT_TRUE(Deployment::ProcessCommandLine(RegisterLine(m_hartDir, "Trivex")));
    const QString catalogue = ReadText(CataloguePath());
    const QString store = ReadText(m_store);
    ASSERT_EQ(KilledAt(Deployment::WriteStep::BeforeWriting, RegisterLine(second, "Other")), kKilled);
    EXPECT_EQ(ReadText(CataloguePath()), catalogue);
    EXPECT_EQ(ReadText(m_store), store);
}

TEST_F(ARegistrationEndedMidway, StoppedBySignalChangesNothingBeforeItsFirstWriteAndFinishesAfterIt)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        EXPECT_FALSE(SignalledAt(Deployment::WriteStep::BeforeWriting, signal, RegisterLine(m_hartDir, "Trivex")));
        EXPECT_TRUE(Failures().contains("before anything was written")) << Failures().toStdString();
        EXPECT_FALSE(QFile::exists(CataloguePath()));
        EXPECT_TRUE(Categories().isEmpty());
    }
    ASSERT_TRUE(SignalledAt(Deployment::WriteStep::BetweenWrites, SIGTERM, RegisterLine(m_hartDir, "Trivex")));
    ASSERT_EQ(Entries().size(), 1);
    EXPECT_EQ(Categories(), Sorted({kCatDtm, kCatDevice, kCatHart}));

    EXPECT_FALSE(SignalledAt(Deployment::WriteStep::BeforeWriting, SIGHUP, UnregisterLine(m_hartDir, "Trivex")));
    EXPECT_EQ(Entries().size(), 1);
    EXPECT_EQ(Categories(), Sorted({kCatDtm, kCatDevice, kCatHart}));
    ASSERT_TRUE(SignalledAt(Deployment::WriteStep::BetweenWrites, SIGINT, UnregisterLine(m_hartDir, "Trivex")));
    EXPECT_FALSE(QFile::exists(CataloguePath()));
    EXPECT_TRUE(Categories().isEmpty());
}

TEST_F(ARegistrationEndedMidway, RefusesACategoryStoreItCannotReadAndKeepsIt)
{
    ASSERT_TRUE(Deployment::ProcessCommandLine(RegisterLine(m_hartDir, "Trivex")));
    const QString catalogue = ReadText(CataloguePath());
    QByteArray garbage;
    for (int i = 0; i < 512; ++i)
        garbage.append(static_cast<char>((i * 131 + 7) % 256));
    // The store as the registration wrote it, cut short at its last line:
    // inside the quoted value (also just after an escaping backslash), right
    // after its '=', before it, and after a comma of its list.
    QFile written(m_store);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray whole = written.readAll().trimmed();
    written.close();
    const qsizetype lastLine = whole.lastIndexOf('\n') + 1;
    const qsizetype equals = whole.indexOf('=', lastLine);
    const qsizetype quote = whole.indexOf('"', equals);
    ASSERT_GT(equals, lastLine);
    ASSERT_EQ(quote, equals + 1) << whole.toStdString();
    const QList<QByteArray> cut{whole.left(quote + 5), whole.left(quote + 5) + "\\\"", whole.left(equals + 1),
                                whole.left(equals - 3), whole + ", "};
    for (const QByteArray& unreadable : QList<QByteArray>{garbage, QByteArray("[Implemented]\nnot a value\n")} + cut) {
        {
            QFile file(m_store);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(unreadable);
        }
        EXPECT_FALSE(Deployment::ProcessCommandLine(RegisterLine(m_hartDir, "Trivex")));
        EXPECT_TRUE(Failures().contains(m_store + " is no settings file")) << Failures().toStdString();
        EXPECT_FALSE(Deployment::ProcessCommandLine(UnregisterLine(m_hartDir, "Trivex")));
        EXPECT_TRUE(Failures().contains(m_store + " is no settings file")) << Failures().toStdString();
        QFile file(m_store);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), unreadable);
        EXPECT_EQ(ReadText(CataloguePath()), catalogue);
    }
}
