// A download the device cuts off after the first writes: the device is not
// left unlocked, and the outcome the frame gets with the download's end says
// how it ended, what was written before and what became of the lock.
#include "tests/corvane/TransferSupport.h"
#include "fennick/fdt/clsFunctionConnect.h"
#include "platform/comm/hart/HartStatus.h"
#include "platform/frame/FrameContainer.h"
#include "platform/loop/EventLoop.h"

namespace {

using transfertest::TransferRoad;
using transfertest::Variant;
using End = comm::TransferOutcome::End;
using Lock = comm::TransferOutcome::Lock;

const Variant kDefault{"rev21_mv_on_linear_137", 137, 21, true, false, {}};

class ACutOffDownload : public TransferRoad {
protected:
    void SetUp() override { Start(kDefault); }
    QVariant DeviceLock() { return device.transmitter().parameters().value(QStringLiteral("pbWriteLock")); }
    // What the frame was told with the end of the transfer of that invoke id.
    comm::TransferOutcome Told(const QString& invokeId)
    {
        comm::TransferOutcome outcome;
        EXPECT_TRUE(frame->Container(dtmtest::kTag)->TransferOutcome(invokeId, outcome)) << invokeId.toStdString();
        return outcome;
    }
    static QStringList Head(const QStringList& records, qsizetype count) { return records.mid(0, count); }
    // Online, and a download has locked the device.
    void LockTheDevice()
    {
        ASSERT_EQ(Dtm()->ConnectObject()->Connect(), 0);
        ASSERT_TRUE(WaitUntil([&] { return Status() == DtmStatus::Online; }));
        ASSERT_TRUE(WaitUntil([&] { return Ran().contains(QStringLiteral("GetDeviceInfo")) && Text(QStringLiteral("currentSequence")).isEmpty(); }));
        // A new dataset does not fit the device; the device's own does.
        ASSERT_TRUE(Upload(QStringLiteral("U")));
        ASSERT_TRUE(Unlocked());
        Put(QStringLiteral("pbWriteLock"), QStringLiteral("1"));
        ASSERT_TRUE(Download(QStringLiteral("D1"))) << Text(QStringLiteral("XXXTransferFailureXXX")).toStdString();
        ASSERT_EQ(DeviceLock().toUInt(), 1u);
        ASSERT_TRUE(Unlocked());
    }
};

TEST_F(ACutOffDownload, WritesTheLockAgainAndNamesTheRecordsItWrote)
{
    if (HasFatalFailure())
        return;
    LockTheDevice();
    if (HasFatalFailure())
        return;

    // The download that locked this revision-21 device ran its revision's
    // steps only, and names a record one of them shares with another
    // revision's by its own.
    const comm::TransferOutcome locked = Told(QStringLiteral("D1"));
    EXPECT_TRUE(locked.steps.contains(QStringLiteral("downloadMV_Revision21"))) << locked.steps.join(' ').toStdString();
    EXPECT_FALSE(locked.steps.contains(QStringLiteral("downloadMV_Revision20"))) << locked.steps.join(' ').toStdString();
    const applet::DescSequence* step =
        manager->GetDescription()->StepOf(QStringLiteral("Write_156"), QString(), {QStringLiteral("Write_156")}, locked.steps);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->name, QStringLiteral("downloadMV_Revision21"));

    // The physical block's record is refused once, after the universal commands were written.
    device.transmitter().injectResponseCode(comm::ResponseCode::ParameterTooLarge, 1, 137);
    ASSERT_TRUE(Download(QStringLiteral("D2"), false)) << frame->Events().Texts().join('\n').toStdString();
    EXPECT_TRUE(Unlocked());
    EXPECT_EQ(Text(QStringLiteral("XXXTransferCompletedXXX")), QStringLiteral("2"));
    EXPECT_EQ(DeviceLock().toUInt(), 1u);
    const QString reason = Text(QStringLiteral("XXXTransferFailureXXX"));
    const comm::TransferOutcome outcome = Told(QStringLiteral("D2"));
    EXPECT_EQ(outcome.end, End::Failed) << reason.toStdString();
    EXPECT_TRUE(outcome.download);
    EXPECT_EQ(outcome.lock, Lock::WrittenAgain) << reason.toStdString();
    EXPECT_EQ(Head(outcome.written, 3), (QStringList{"Write_Unlock", "Write_018", "Write_017"})) << reason.toStdString();
    EXPECT_FALSE(outcome.written.contains(outcome.failedRecord)) << reason.toStdString();
    EXPECT_EQ(outcome.responseCode, comm::ResponseCode::ParameterTooLarge) << reason.toStdString();
    EXPECT_FALSE(outcome.failedRecord.isEmpty());
    // Why it ended is data: the step that failed, by its sequence.
    EXPECT_NE(outcome.cause, comm::TransferOutcome::Cause::None) << reason.toStdString();
    EXPECT_FALSE(outcome.sequence.isEmpty()) << reason.toStdString();
    // The words of the same outcome, as the frame shows them.
    EXPECT_TRUE(reason.contains(QStringLiteral("written before: Write_Unlock, Write_018, Write_017"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("the write lock was written again"))) << reason.toStdString();
}

// A write whose request cannot be built from the dataset (its value, set
// after the check before the first write, does not fit its field) never goes
// out: it is neither written nor possibly written, the download fails there
// and names the record and the value, and the lock is written again.
TEST_F(ACutOffDownload, AWriteWhoseRequestCannotBeBuiltIsNeverSentNorCountedAsWritten)
{
    if (HasFatalFailure())
        return;
    LockTheDevice();
    if (HasFatalFailure())
        return;
    const QVariant descriptor = device.transmitter().parameters().value(QStringLiteral("pbTagDesc"));
    const QString unfit = QStringLiteral("PRICE 5 \u20AC");
    bool set = false;
    QObject::connect(&device, &sim::SimServer::requestHandled, &device, [&](int command, int) {
        if (command == 18 && !set)
            set = manager->Write(manager->HandleOf(QStringLiteral("pbTagDesc")), unfit, applet::WriteOrigin::Host);
    });
    ASSERT_TRUE(Download(QStringLiteral("D2"), false)) << frame->Events().Texts().join('\n').toStdString();
    ASSERT_TRUE(set);
    const QString reason = Text(QStringLiteral("XXXTransferFailureXXX"));
    const comm::TransferOutcome outcome = Told(QStringLiteral("D2"));
    EXPECT_EQ(outcome.end, End::Failed) << reason.toStdString();
    EXPECT_EQ(outcome.failedRecord, QStringLiteral("Write_137")) << reason.toStdString();
    EXPECT_EQ(outcome.noAnswer, comm::TransferOutcome::NoAnswer::NotSent) << reason.toStdString();
    EXPECT_EQ(outcome.notEncoded.item, QStringLiteral("pbTagDesc")) << reason.toStdString();
    EXPECT_EQ(outcome.notEncoded.project, unfit) << reason.toStdString();
    EXPECT_EQ(Head(outcome.written, 3), (QStringList{"Write_Unlock", "Write_018", "Write_017"})) << reason.toStdString();
    EXPECT_FALSE(outcome.written.contains(QStringLiteral("Write_137"))) << reason.toStdString();
    EXPECT_TRUE(outcome.unanswered.isEmpty()) << reason.toStdString();
    EXPECT_EQ(outcome.lock, Lock::WrittenAgain) << reason.toStdString();
    EXPECT_EQ(DeviceLock().toUInt(), 1u) << reason.toStdString();
    EXPECT_EQ(device.transmitter().parameters().value(QStringLiteral("pbTagDesc")), descriptor);
    EXPECT_TRUE(reason.contains(QStringLiteral("record Write_137 was not sent: the value 'PRICE 5 \u20AC' of pbTagDesc")))
        << reason.toStdString();
}

// The frame cancels a download at a stop signal or its time-out: with the
// connection standing the device is locked again before the chain ends;
// where the connection goes mid-way, the failure says the device may be left
// unlocked and what was written.
TEST_F(ACutOffDownload, CancelledTheDeviceIsLockedAgainAndCutOffByTheDeviceTheFailureSaysItMayNotBe)
{
    if (HasFatalFailure())
        return;
    LockTheDevice();
    if (HasFatalFailure())
        return;
    const auto chainEnded = [&] { return Text(QStringLiteral("XXXTransferCompletedXXX")) != QStringLiteral("0"); };

    // Cancelled right after the device took its tag, with the lock open.
    bool cut = false;
    QObject::connect(&device, &sim::SimServer::requestHandled, &device, [&](int command, int) {
        if (command == 18 && !cut) {
            cut = true;
            loop::PostToLoop([&] { EXPECT_TRUE(Dtm()->CancelAction(QStringLiteral("D2"))); });
        }
    });
    ASSERT_TRUE(Dtm()->DownloadRequest(QStringLiteral("D2"), QString()));
    ASSERT_TRUE(WaitUntil([&] { return cut && chainEnded(); }));
    QString reason = Text(QStringLiteral("XXXTransferFailureXXX"));
    EXPECT_EQ(Text(QStringLiteral("XXXTransferCompletedXXX")), QStringLiteral("2")) << reason.toStdString();
    EXPECT_EQ(DeviceLock().toUInt(), 1u) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("written before: Write_Unlock, Write_018"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("the write lock was written again"))) << reason.toStdString();
    EXPECT_TRUE(Unlocked());
    ASSERT_TRUE(WaitForEvent(QStringLiteral("OnDownloadFinished(D2, False)")));
    comm::TransferOutcome outcome = Told(QStringLiteral("D2"));
    EXPECT_EQ(outcome.end, End::Stopped) << reason.toStdString();
    EXPECT_EQ(outcome.lock, Lock::WrittenAgain) << reason.toStdString();
    EXPECT_TRUE(outcome.cause == comm::TransferOutcome::Cause::StoppedIn
                || outcome.cause == comm::TransferOutcome::Cause::StoppedAfter)
        << reason.toStdString();
    EXPECT_FALSE(outcome.sequence.isEmpty()) << reason.toStdString();
    EXPECT_EQ(Head(outcome.written, 2), (QStringList{"Write_Unlock", "Write_018"})) << reason.toStdString();
    // Written again after the records of the dataset, not among them.
    EXPECT_FALSE(outcome.written.contains(QStringLiteral("Write_WriteLock"))) << reason.toStdString();

    // The device drops the connection after a few writes (the connect's
    // identification reads the device, its limits and the pressure and
    // temperature blocks; the download first reads the message, the physical
    // and pressure blocks and the analog inputs).
    device.dropConnectionAfter(11);
    ASSERT_TRUE(Download(QStringLiteral("D3"), false));
    ASSERT_TRUE(WaitUntil([&] { return chainEnded(); }));
    reason = Text(QStringLiteral("XXXTransferFailureXXX"));
    EXPECT_EQ(DeviceLock().toUInt(), 0u) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("may be left unlocked"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("written before: Write_Unlock"))) << reason.toStdString();
    ASSERT_TRUE(WaitForEvent(QStringLiteral("OnDownloadFinished(D3, False)")));
    outcome = Told(QStringLiteral("D3"));
    EXPECT_EQ(outcome.end, End::ConnectionLost) << reason.toStdString();
    EXPECT_EQ(outcome.lock, Lock::MayBeUnlocked) << reason.toStdString();
    EXPECT_EQ(outcome.written.value(0), QStringLiteral("Write_Unlock")) << reason.toStdString();
    EXPECT_EQ(outcome.responseCode, comm::TransferOutcome::kNoResponseCode) << reason.toStdString();
    EXPECT_FALSE(outcome.failedRecord.isEmpty()) << reason.toStdString();
}

} // namespace
