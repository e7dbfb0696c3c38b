// A request that was sent may have been carried out: a download whose write
// reached the device while its answer was lost (the connection went silent
// behind a proxy) counts that write as possibly carried out and the device's
// write lock as possibly open, and its end says so, also when the frame's
// time-out ran out before the silent device's response time did, or a stop
// came while that answer was on its way. An answer that is no answer to its
// request mid-download is refused, the connection stands, and the download
// ends as any other cut after the unlock: the lock written again, and said.
#include "tests/programs/LostAnswerProxy.h"
#include "tests/programs/StagedPrograms.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <utility>

namespace {

using namespace staged;

// The frame's run to its end, while this process's event loop serves the
// proxy; stopped by SIGINT once the proxy swallowed the answer, when asked.
ProgramRun FrameBehindProxy(const QStringList& arguments, const LostAnswerProxy& proxy, bool stopOnceSwallowed)
{
    QProcess process;
    process.start(Program(QStringLiteral("trivex-frame")), arguments);
    const QDeadlineTimer patience(kRunMs);
    bool stopped = false;
    while (process.state() != QProcess::NotRunning && !patience.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        if (stopOnceSwallowed && proxy.Swallowed() && !std::exchange(stopped, true)
            && process.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    }
    ProgramRun run;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "trivex-frame did not end: " << arguments.join(' ').toStdString();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The last line the frame says of its own (progress and frame events are indented).
QString LastWord(const QString& err)
{
    QStringList told = err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    told.removeIf([](const QString& line) { return line.startsWith(QLatin1Char(' ')); });
    return told.isEmpty() ? QString() : told.last();
}

quint16 PortOf(const Simulator& device)
{
    return device.Address().section(QLatin1Char(':'), -1).toUShort();
}

// A project of a simulated device's values, uploaded into `project`.
void UploadProject(const QString& project)
{
    const ProgramRun registration = staged::Register();
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
    Simulator source({});
    ASSERT_TRUE(source.Listening());
    ASSERT_EQ(Frame({QStringLiteral("new"), project}).exitCode, 0);
    const ProgramRun run = Frame({QStringLiteral("upload"), project, QStringLiteral("--device"), source.Address()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
}

TEST(ALostAnswer, CountsItsWriteAsPossiblyCarriedOutAndTheLockAsPossiblyOpen)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("project"));
    UploadProject(project);
    if (HasFatalFailure())
        return;

    struct Case {
        const char* what;
        int command;
        int occurrence;
        QStringList device;
        QStringList options;
        int exitCode;
        QRegularExpression told;
        bool stopOnceSwallowed = false;
    };
    const Case cases[] = {
        // The unlock reaches the device; its answer does not come back.
        {"the unlock's answer lost", 188, 1, {}, {}, 1,
         QRegularExpression(QStringLiteral("^download failed: .*the device may be left unlocked.*Write_Unlock"))},
        // A write in the middle: the records before it were carried out, it may have been.
        {"a write's answer lost", 144, 1, {}, {}, 1,
         QRegularExpression(QStringLiteral(
             "^download failed: .*the device may be left unlocked.*Write_Unlock, Write_018, .*Write_140.*Write_144"))},
        // The frame's time runs out first and cancels; the write that locks
        // the device again reaches it, and its answer is lost. The device's
        // response time (5 s) ends the chain later than the frame's time
        // does twice: the end still names what was written. Slow answers
        // (0.2 s each, over 5 s for the whole download) keep it running
        // past its time however fast the machine; how far it got in 4 s
        // depends on the load: the unlock has been written by then (after
        // six answers), further records only on an idle machine.
        {"the time-out, then the lock's answer lost", 188, 2,
         {QStringLiteral("--delay"), QStringLiteral("200")},
         {QStringLiteral("--timeout"), QStringLiteral("4")}, 3,
         QRegularExpression(QStringLiteral("^download timed out: the write lock was not written again within 4 s; "
                                           ".*the device may be left unlocked.*written before: Write_Unlock.*; "
                                           "Write_WriteLock was sent and its answer lost"))},
        // Stopped while a write's answer is on its way, and the device stays
        // silent: that write may have been carried out; the lock's write
        // waited behind it and never went out.
        {"stopped while a write's answer is on its way", 17, 1, {}, {}, 1,
         QRegularExpression(QStringLiteral("^download: .*the device may be left unlocked; written before: Write_Unlock, "
                                           "Write_018; Write_017 was sent and its answer lost")),
         true},
    };
    for (const Case& c : cases) {
        Simulator device(c.device);
        ASSERT_TRUE(device.Listening()) << c.what;
        LostAnswerProxy proxy(PortOf(device), c.command, c.occurrence);
        const ProgramRun run =
            FrameBehindProxy(QStringList{QStringLiteral("download"), project, QStringLiteral("--device"), proxy.Address()}
                                 + c.options,
                             proxy, c.stopOnceSwallowed);
        const std::string said = std::string(c.what) + ":\n" + run.err.toStdString();
        ASSERT_TRUE(proxy.Swallowed()) << said;
        EXPECT_EQ(run.exitCode, c.exitCode) << said;
        const QString last = LastWord(run.err);
        EXPECT_TRUE(last.contains(c.told)) << said;
        EXPECT_FALSE(last.contains(QStringLiteral("nothing was written"))) << said;
        if (c.stopOnceSwallowed) {
            EXPECT_FALSE(last.contains(QStringLiteral("Write_WriteLock was sent"))) << said;
        }
        // The device carried the request out: it answered it.
        const QString log = device.StopAndLog();
        EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("command %1 \\([^)]*\\): Success").arg(c.command))))
            << c.what;
    }
}

TEST(AnInvalidAnswer, MidDownloadIsRefusedAndTheLockIsWrittenAgainOverTheStandingConnection)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("project"));
    UploadProject(project);
    if (HasFatalFailure())
        return;
    // The dataset locks the device: the download unlocks it first and locks it last.
    const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
    staged::Write(instance, staged::Edited(staged::Bytes(instance), QStringLiteral("pbWriteLock"), QStringLiteral("1")));

    // Each way an answer is no answer, to a write amid the download.
    struct Case {
        const char* fault;
        const char* record;
    };
    const Case cases[] = {
        {"message-id:17", "Write_017"},
        {"status:35", "Write_035"},
        {"sequence:137", "Write_137"},
        {"message-type:144", "Write_144"},
    };
    for (const Case& c : cases) {
        Simulator device({QStringLiteral("--bad-answer"), QLatin1String(c.fault)});
        ASSERT_TRUE(device.Listening()) << c.fault;
        const ProgramRun run = Frame({QStringLiteral("download"), project, QStringLiteral("--device"), device.Address(),
                                      QStringLiteral("--timeout"), QStringLiteral("60")});
        const std::string said = std::string(c.fault) + ":\n" + run.err.toStdString();
        EXPECT_EQ(run.exitCode, 1) << said;
        const QString last = LastWord(run.err);
        const QString record = QLatin1String(c.record);
        EXPECT_TRUE(last.startsWith(QStringLiteral("download failed: "))) << said;
        EXPECT_TRUE(last.contains(QStringLiteral("record %1: the answer was no answer to the request and was refused").arg(record)))
            << said;
        EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral("written before: Write_Unlock, Write_018(, .*)?; the write lock "
                                                                    "was written again; %1 was sent and its answer refused as "
                                                                    "invalid: the device may have carried it out")
                                                         .arg(record))))
            << said;
        EXPECT_FALSE(last.contains(QStringLiteral("unlocked"))) << said;
        EXPECT_FALSE(last.contains(QStringLiteral("connection"))) << said;
        // The lock went out after the refused answer, over the same session, which then closed in order.
        const QString log = device.StopAndLog();
        const qsizetype fault = log.indexOf(QStringLiteral("fault injected"));
        ASSERT_GE(fault, 0) << log.toStdString();
        EXPECT_GE(log.indexOf(QRegularExpression(QStringLiteral("command 188 \\([^)]*\\): Success")), fault), 0)
            << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("session opened by")), 1) << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("session close from")), 1) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("without Session Close"))) << log.toStdString();
    }
}

} // namespace
