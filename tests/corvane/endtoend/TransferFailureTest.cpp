// A transfer that is aborted, loses its device or meets a record error ends
// as failed through the whole road: the transfer item reads 2, the frame hears
// failure with a reason, the write lock is released, the stored instance stays
// byte for byte as it was and no end of an upload is fanned out.
#include <algorithm>
#include "tests/corvane/TransferSupport.h"
#include "corvane/frame/AbortRequest.h"
#include "fennick/fdt/clsFunctionConnect.h"
#include "platform/comm/hart/HartStatus.h"
#include "platform/loop/EventLoop.h"

namespace {

using transfertest::TransferRoad;
using transfertest::Variant;

const Variant kDefault{"rev21_mv_on_linear_137", 137, 21, true, false, {}};

class TransferFailure : public TransferRoad {
protected:
    void SetUp() override { Start(kDefault); }

    void GoOnline()
    {
        ASSERT_EQ(Dtm()->ConnectObject()->Connect(), 0);
        ASSERT_TRUE(WaitUntil([&] { return Status() == DtmStatus::Online; }));
        // The identification that the connection starts has run.
        ASSERT_TRUE(WaitUntil([&] { return Ran().contains(QStringLiteral("GetDeviceInfo")) && Text(QStringLiteral("currentSequence")).isEmpty(); }));
    }
    int RecordsOf(const QString& sequence) const
    {
        return static_cast<int>(manager->GetDescription()->FindSequence(sequence)->records.size());
    }
    // The failed transfer left everything as a failure must.
    void ExpectCleanFailure(const QByteArray& stored)
    {
        EXPECT_TRUE(Unlocked());
        EXPECT_EQ(Text(QStringLiteral("XXXTransferCompletedXXX")), QStringLiteral("2"));
        EXPECT_EQ(StoredInstance(), stored);
        EXPECT_FALSE(Ran().contains(QStringLiteral("UploadCompleted")));
        EXPECT_FALSE(Chain()->FailureReason().isEmpty());
    }
};

TEST_F(TransferFailure, AnAbortRequestMidUploadEndsTheChainAsFailed)
{
    if (HasFatalFailure())
        return;
    GoOnline();
    const QByteArray stored = StoredInstance();
    device.setResponseDelay(20);
    log->changes.clear();
    ASSERT_TRUE(Dtm()->UploadRequest(QStringLiteral("U1"), QString()));
    ASSERT_TRUE(WaitUntil([&] { return Ran().contains(QStringLiteral("upload_Revision21")); }));
    corvane::RequestAbort(manager);
    ASSERT_TRUE(WaitForEvent(QStringLiteral("OnUploadFinished(U1, False)")));
    ExpectCleanFailure(stored);
    QTest::qWait(200);
    EXPECT_FALSE(Ran().contains(QStringLiteral("uploadMv_Revision21"))) << Ran().join(' ').toStdString();
    EXPECT_EQ(frame->Events().Count(QStringLiteral("OnUploadFinished")), 1);

    // The next upload is a whole one again.
    device.setResponseDelay(0);
    log->changes.clear();
    ASSERT_TRUE(Upload(QStringLiteral("U2")));
    EXPECT_EQ(Ran().count(QStringLiteral("UploadCompleted")), 1);
    EXPECT_EQ(Text(QStringLiteral("XXXTransferCompletedXXX")), QStringLiteral("1"));
}

TEST_F(TransferFailure, AnAbortRequestMidDownloadIsReportedAsACutOffDownload)
{
    if (HasFatalFailure())
        return;
    GoOnline();
    // A new dataset does not fit the device; the device's own does.
    ASSERT_TRUE(Upload(QStringLiteral("U")));
    ASSERT_TRUE(Unlocked());
    const QVariant before = device.transmitter().parameters().value(QStringLiteral("highAlarmCurr"));
    device.setResponseDelay(20);
    Put(QStringLiteral("highAlarmCurr"), QStringLiteral("22.5"));
    const QByteArray stored = StoredInstance();
    log->changes.clear();
    ASSERT_TRUE(Dtm()->DownloadRequest(QStringLiteral("D1"), QString()));
    // Mid-download: the identification the download first waits for has ended.
    ASSERT_TRUE(WaitUntil([&] { return Ran().contains(QStringLiteral("download")); }));
    const int handled = device.requestsHandled();
    ASSERT_TRUE(WaitUntil([&] { return device.requestsHandled() >= handled + 4; }));
    corvane::RequestAbort(manager);
    ASSERT_TRUE(WaitForEvent(QStringLiteral("OnDownloadFinished(D1, False)")));
    EXPECT_TRUE(Unlocked());
    EXPECT_EQ(Text(QStringLiteral("XXXTransferCompletedXXX")), QStringLiteral("2"));
    EXPECT_EQ(StoredInstance(), stored);
    // The alarm current comes after the universal commands: the device keeps its own.
    EXPECT_EQ(device.transmitter().parameters().value(QStringLiteral("highAlarmCurr")), before);
    EXPECT_LT(device.requestsHandled(), handled + RecordsOf(QStringLiteral("download")));

    // Asked while the identification runs, the download waits for its end;
    // an abort meanwhile stops it before its first write, once the
    // identification has ended as well.
    if (Status() != DtmStatus::Online)
        GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return !global::AppletHost()->SequenceBusy(); }));
    int32_t started = -1;
    global::AppletHost()->StartSequence(QStringLiteral("GetDeviceInfo"), started);
    ASSERT_EQ(started, 0);
    log->changes.clear();
    QList<int> commands;
    const QMetaObject::Connection counting =
        QObject::connect(&device, &sim::SimServer::requestHandled, [&](int command, int) { commands.append(command); });
    loop::PostToLoop([&] { corvane::RequestAbort(manager); });
    ASSERT_TRUE(Dtm()->DownloadRequest(QStringLiteral("D2"), QString()));
    ASSERT_TRUE(WaitForEvent(QStringLiteral("OnDownloadFinished(D2, False)")));
    QObject::disconnect(counting);
    EXPECT_FALSE(Ran().contains(QStringLiteral("download"))) << Ran().join(' ').toStdString();
    // The frame hears a stop by the user, before anything was written.
    comm::TransferOutcome heard;
    ASSERT_TRUE(frame->Container(dtmtest::kTag)->TransferOutcome(QStringLiteral("D2"), heard));
    EXPECT_EQ(heard.end, comm::TransferOutcome::End::Stopped);
    EXPECT_TRUE(heard.written.isEmpty());
    EXPECT_EQ(heard.lock, comm::TransferOutcome::Lock::Untouched);
    EXPECT_TRUE(Unlocked());
    EXPECT_EQ(StoredInstance(), stored);
    EXPECT_EQ(device.transmitter().parameters().value(QStringLiteral("highAlarmCurr")), before);
    // Only the identification's reads reached the device.
    for (const int command : commands)
        EXPECT_TRUE(command == 0 || command == 13 || command < 3 || command == 48) << command;
}

TEST_F(TransferFailure, AConnectionDroppedMidChainFailsTheUploadAndChangesNothingStored)
{
    if (HasFatalFailure())
        return;
    GoOnline();
    const QByteArray stored = StoredInstance();
    // Into the second sequence of the chain.
    device.dropConnectionAfter(RecordsOf(QStringLiteral("upload")) + 2);
    log->changes.clear();
    ASSERT_TRUE(Upload(QStringLiteral("U1"), false))
        << Ran().join(' ').toStdString() << "\n" << frame->Events().Texts().join('\n').toStdString()
        << "\ntransfer " << Text(QStringLiteral("XXXTransferCompletedXXX")).toStdString();
    ExpectCleanFailure(stored);
    EXPECT_TRUE(Ran().contains(QStringLiteral("upload_Revision21")));
    EXPECT_FALSE(Ran().contains(QStringLiteral("uploadMv")));
    EXPECT_EQ(Status(), DtmStatus::CommunicationSet);
}

TEST_F(TransferFailure, ARecordErrorPassedOverFailsTheDownloadWithItsReason)
{
    if (HasFatalFailure())
        return;
    GoOnline();
    // A new dataset does not fit the device; the device's own does.
    ASSERT_TRUE(Upload(QStringLiteral("U")));
    ASSERT_TRUE(Unlocked());
    device.setAccessRestricted(true);
    ASSERT_TRUE(Download(QStringLiteral("D1"), false));
    EXPECT_TRUE(Unlocked());
    EXPECT_EQ(Text(QStringLiteral("XXXTransferCompletedXXX")), QStringLiteral("2"));
    EXPECT_TRUE(Chain()->FailureReason().contains(QStringLiteral("passed over")))
        << Chain()->FailureReason().toStdString();

    // The device takes writes again: the next download is a good one.
    device.setAccessRestricted(false);
    ASSERT_TRUE(Download(QStringLiteral("D2")));
    EXPECT_EQ(Text(QStringLiteral("XXXTransferCompletedXXX")), QStringLiteral("1"));
    EXPECT_TRUE(Chain()->FailureReason().isEmpty());
}

// A write the device does not carry out fails the download whatever the
// record rules would let pass, names the record and why, and leaves the
// project with what the user asked for and the device as it was; a write it
// carries out otherwise than sent is named item by item, and the project
// takes what the device holds.
TEST_F(TransferFailure, AWriteTheDeviceRefusesOrTakesOtherwiseIsNamedAndTheProjectFollowsTheDevice)
{
    if (HasFatalFailure())
        return;
    // The project of the device's variant, the flow block with it.
    ASSERT_TRUE(Upload(QStringLiteral("U1")));
    ASSERT_TRUE(Unlocked());
    const auto held = [&](const char* item) {
        return device.transmitter().parameters().value(QLatin1String(item)).toString();
    };
    ASSERT_EQ(Text(QStringLiteral("mvInTUnit")), QStringLiteral("32")); // degrees Celsius
    const QString before = held("mvInTDefault");
    Put(QStringLiteral("mvInTDefault"), QStringLiteral("33.5"));
    for (const uint8_t command : {153, 35}) {
        device.transmitter().injectResponseCode(comm::ResponseCode::CommandNotImplemented, 1, command);
        ASSERT_TRUE(Download(QStringLiteral("D%1").arg(command), false))
            << frame->Events().Texts().join('\n').toStdString() << "\n" << Ran().join(' ').toStdString();
        EXPECT_TRUE(Unlocked());
        const QString record = QStringLiteral("Write_%1").arg(command, 3, 10, QLatin1Char('0'));
        const QString refusal = QStringLiteral("The device did not carry out record %1 (command %2): Command Not Implemented")
                                    .arg(record)
                                    .arg(command);
        const auto& differences = Chain()->Outcome().differences;
        EXPECT_TRUE(std::any_of(differences.cbegin(), differences.cend(), [&](const auto& difference) {
            return difference.kind == comm::TransferOutcome::Difference::Kind::Refused && difference.record == record
                   && difference.command == command && difference.responseCode == comm::ResponseCode::CommandNotImplemented;
        })) << Chain()->FailureReason().toStdString();
        EXPECT_EQ(Chain()->Outcome().failedRecord, record);
        EXPECT_EQ(Chain()->Outcome().responseCode, comm::ResponseCode::CommandNotImplemented);
        EXPECT_TRUE(Notice().contains(refusal));
        EXPECT_EQ(Text(QStringLiteral("mvInTDefault")), QStringLiteral("33.5"));
    }
    // The multivariable block's record was refused first: the device keeps its own.
    device.transmitter().injectResponseCode(comm::ResponseCode::CommandNotImplemented, 1, 153);
    ASSERT_TRUE(Download(QStringLiteral("D3"), false));
    ASSERT_TRUE(Unlocked());
    EXPECT_EQ(held("mvInTDefault"), before);

    // Between the steps of the device's damping filter: it keeps the nearest
    // one, the project takes it for both items that carry it, and it is told
    // once, nothing else.
    Put(QStringLiteral("ptrbDamping"), QStringLiteral("0.74"));
    ASSERT_TRUE(Download(QStringLiteral("D4")));
    EXPECT_EQ(held("mvInTDefault").toDouble(), 33.5);
    EXPECT_EQ(Text(QStringLiteral("ptrbDamping")).toDouble(), 0.7);
    EXPECT_EQ(Notice().toStdString(),
              "the device took \"ptrbDamping\" as 0.7 (0.74 was sent: set to nearest possible value)");
    EXPECT_EQ(Text(QStringLiteral("aiDPPvFtime")).toDouble(), 0.7);
}

// A description whose extended software revision the device information
// cannot bind: the chain cannot tell its next step after the first one.
class TransferWithoutNextStep : public TransferFailure {
protected:
    void SetUp() override
    {
        QFile original(dtmtest::TrivexDescriptionDir() + QStringLiteral("Trivex.tdx"));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        QByteArray text = original.readAll();
        ASSERT_TRUE(text.contains("\"pbSoftwareSpecHOLLEN\""));
        text.replace("\"pbSoftwareSpecHOLLEN\"", "\"pbSoftwareSpecHOLLEN_\"");
        tdxPath = dir.filePath(QStringLiteral("Trivex.tdx"));
        QFile copy(tdxPath);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(text) == text.size());
        copy.close();
        TransferFailure::SetUp();
    }
};

TEST_F(TransferWithoutNextStep, APartialUploadEndsAsFailedAndIsNotTakenOver)
{
    if (HasFatalFailure())
        return;
    GoOnline();
    const QByteArray stored = StoredInstance();
    log->changes.clear();
    ASSERT_TRUE(Upload(QStringLiteral("U1"), false))
        << Ran().join(' ').toStdString() << "\ntransfer " << Text(QStringLiteral("XXXTransferCompletedXXX")).toStdString();
    ExpectCleanFailure(stored);
    EXPECT_TRUE(Chain()->FailureReason().contains(QStringLiteral("next upload sequence")))
        << Chain()->FailureReason().toStdString();
    EXPECT_EQ(Chain()->Outcome().cause, comm::TransferOutcome::Cause::ChainUnknown);
}

} // namespace

TEST_F(TransferFailure, AConnectionLostWhileADownloadWaitsForTheIdentificationIsNoStopByTheUser)
{
    if (HasFatalFailure())
        return;
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return !global::AppletHost()->SequenceBusy(); }));
    const QByteArray stored = StoredInstance();
    // The connection ends under the identification the download waits for;
    // its end asks for an abort of whatever runs.
    device.dropConnectionAfter(1);
    int32_t started = -1;
    global::AppletHost()->StartSequence(QStringLiteral("GetDeviceInfo"), started);
    ASSERT_EQ(started, 0);
    log->changes.clear();
    // Refused at once, or ended: either way not told as the user's stop.
    if (Dtm()->DownloadRequest(QStringLiteral("D"), QString())) {
        ASSERT_TRUE(WaitUntil([&] { return frame->Events().Texts().join(' ').contains(QStringLiteral("OnDownloadFinished(D, ")); }));
        comm::TransferOutcome heard;
        ASSERT_TRUE(frame->Container(dtmtest::kTag)->TransferOutcome(QStringLiteral("D"), heard));
        EXPECT_NE(heard.end, comm::TransferOutcome::End::Stopped);
        EXPECT_NE(heard.end, comm::TransferOutcome::End::Success);
    }
    EXPECT_FALSE(Ran().contains(QStringLiteral("download"))) << Ran().join(' ').toStdString();
    EXPECT_TRUE(Unlocked());
    EXPECT_EQ(StoredInstance(), stored);
}
