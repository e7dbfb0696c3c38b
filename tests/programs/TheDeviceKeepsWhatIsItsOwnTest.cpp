// A project read from one device and taken to another: its ADC time
// constants are the first device's, so the second keeps its own, and the
// connect and the download name each value of the device's own the project
// took from it; the connect says whether the dataset fits the device; the
// download still gives the device the project's tag and says so.
#include "tests/programs/StagedPrograms.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using namespace staged;

// A device memory with its own ADC time constants and tag.
QByteArray Memory(double pressureAdc, double temperatureAdc, const QString& tag)
{
    const QJsonObject device{{QStringLiteral("pressureAdcTimeConstant"), pressureAdc},
                             {QStringLiteral("temperatureAdcTimeConstant"), temperatureAdc},
                             {QStringLiteral("tag"), tag}};
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("trivex-sim memory 1")},
                                     {QStringLiteral("parameters"), QJsonObject()},
                                     {QStringLiteral("device"), device}})
        .toJson();
}

QJsonObject Kept(const QString& memory)
{
    return QJsonDocument::fromJson(Bytes(memory)).object().value(QStringLiteral("device")).toObject();
}

TEST(TheDeviceKeepsWhatIsItsOwn, AProjectOfAnotherDeviceNeverWritesItsAdcTimeConstantsAndNamesWhatItChanges)
{
    const ProgramRun registration = staged::Register();
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("project"));
    const QStringList timeout = {QStringLiteral("--timeout"), QStringLiteral("120")};
    const QStringList flowOff = {QStringLiteral("--mv"), QStringLiteral("off")};
    const QString memoryA = dir.filePath(QStringLiteral("a.json"));
    const QString memoryB = dir.filePath(QStringLiteral("b.json"));
    Write(memoryA, Memory(0.4, 2.5, QStringLiteral("DEVA")));
    Write(memoryB, Memory(0.7, 3.5, QStringLiteral("DEVB")));

    {
        Simulator a(flowOff + QStringList{QStringLiteral("--memory"), memoryA});
        ASSERT_TRUE(a.Listening());
        ASSERT_EQ(Frame({QStringLiteral("new"), project}).exitCode, 0);
        const ProgramRun upload = Frame(QStringList{QStringLiteral("upload"), project, QStringLiteral("--device"), a.Address()} + timeout);
        ASSERT_EQ(upload.exitCode, 0) << upload.err.toStdString();
    }
    const QByteArray fromA = Bytes(project + QStringLiteral("/DTM_1.dtmbag"));
    ASSERT_EQ(Stored(fromA, QStringLiteral("timeConstPADC")), QStringLiteral("0.4"));

    Simulator b(flowOff + QStringList{QStringLiteral("--memory"), memoryB});
    ASSERT_TRUE(b.Listening());
    // The connect reads the device's identification and checks the dataset.
    const ProgramRun connect = Frame(QStringList{QStringLiteral("connect"), project, QStringLiteral("--device"), b.Address()} + timeout);
    ASSERT_EQ(connect.exitCode, 0) << connect.err.toStdString();
    EXPECT_TRUE(connect.out.contains(QStringLiteral("dataset:    fits the device"))) << connect.out.toStdString();
    for (const char* line : {"connect: timeConstPADC is the device's own: 0.7, not 0.4 as stored",
                             "connect: timeConstTADC is the device's own: 3.5, not 2.5 as stored"})
        EXPECT_TRUE(connect.err.contains(QLatin1String(line))) << line << "\n" << connect.err.toStdString();
    EXPECT_EQ(Bytes(project + QStringLiteral("/DTM_1.dtmbag")), fromA) << "a connect changed the stored project";

    const ProgramRun download = Frame(QStringList{QStringLiteral("download"), project, QStringLiteral("--device"), b.Address()} + timeout);
    ASSERT_EQ(download.exitCode, 0) << download.err.toStdString();
    for (const char* line : {"download: timeConstPADC is the device's own: 0.7, not 0.4 as stored",
                             "download: the device's tag DEVB becomes DEVA"})
        EXPECT_TRUE(download.err.contains(QLatin1String(line))) << line << "\n" << download.err.toStdString();
    b.StopAndLog();
    const QJsonObject kept = Kept(memoryB);
    EXPECT_FLOAT_EQ(static_cast<float>(kept.value(QStringLiteral("pressureAdcTimeConstant")).toDouble()), 0.7f);
    EXPECT_FLOAT_EQ(static_cast<float>(kept.value(QStringLiteral("temperatureAdcTimeConstant")).toDouble()), 3.5f);
    EXPECT_EQ(kept.value(QStringLiteral("tag")).toString(), QStringLiteral("DEVA")) << "the download sends the project's tag";

    // A device the dataset does not fit: the connect says why in words.
    Simulator flowOn({QStringLiteral("--mv"), QStringLiteral("on")});
    ASSERT_TRUE(flowOn.Listening());
    const ProgramRun other = Frame(QStringList{QStringLiteral("connect"), project, QStringLiteral("--device"), flowOn.Address()} + timeout);
    ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
    EXPECT_TRUE(other.out.contains(QStringLiteral(
        "dataset:    does not fit the device: The multivariable function of the dataset differs from that of the device.")))
        << other.out.toStdString();
}

} // namespace
