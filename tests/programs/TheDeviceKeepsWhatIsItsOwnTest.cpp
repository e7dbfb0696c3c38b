// A project read from one device and taken to another: its ADC time
// constants are the first device's, so the second keeps its own, and the
// connect and the download name each value of the device's own the project
// took from it; the connect says whether the dataset fits the device; the
// download still gives the device the project's tag and says so.
#include "tests/programs/StagedPrograms.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using namespace staged;

// A device memory with its own ADC time constants, tag, message and parameters.
QByteArray Memory(double pressureAdc, double temperatureAdc, const QString& tag, const QString& message = QString(),
                  const QJsonObject& parameters = QJsonObject())
{
    QJsonObject device{{QStringLiteral("pressureAdcTimeConstant"), pressureAdc},
                       {QStringLiteral("temperatureAdcTimeConstant"), temperatureAdc},
                       {QStringLiteral("tag"), tag}};
    if (!message.isEmpty())
        device.insert(QStringLiteral("message"), message);
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("trivex-sim memory 1")},
                                     {QStringLiteral("parameters"), parameters},
                                     {QStringLiteral("device"), device}})
        .toJson();
}

QJsonObject Kept(const QString& memory, const char* part = "device")
{
    return QJsonDocument::fromJson(Bytes(memory)).object().value(QLatin1String(part)).toObject();
}

// The stored file without the variable of that item.
QByteArray Without(QByteArray bag, const QString& name)
{
    const QByteArray start = "&lt;fdt:DtmVariable name=\"" + name.toUtf8() + "\"&gt;";
    const QByteArray end = "&lt;/fdt:DtmVariable&gt;";
    const qsizetype at = bag.indexOf(start);
    if (at >= 0)
        bag.remove(at, bag.indexOf(end, at) + end.size() - at);
    return bag;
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
    Write(memoryA, Memory(0.4, 2.5, QStringLiteral("DEVA"), QString(),
                          {{QStringLiteral("ptrbTemperatureTrimValue"), QStringLiteral("0.4")}}));
    Write(memoryB, Memory(0.7, 3.5, QStringLiteral("DEVB"), QStringLiteral("MESSAGE OF B"),
                          {{QStringLiteral("ptrbTemperatureTrimValue"), QStringLiteral("0.7")},
                           {QStringLiteral("ptrbLowFlowCutOff"), QStringLiteral("12")}}));

    {
        Simulator a(flowOff + QStringList{QStringLiteral("--memory"), memoryA});
        ASSERT_TRUE(a.Listening());
        ASSERT_EQ(Frame({QStringLiteral("new"), project}).exitCode, 0);
        const ProgramRun upload = Frame(QStringList{QStringLiteral("upload"), project, QStringLiteral("--device"), a.Address()} + timeout);
        ASSERT_EQ(upload.exitCode, 0) << upload.err.toStdString();
    }
    // A minimum span edited in the stored file is another cell's.
    const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
    Write(instance, Edited(Bytes(instance), QStringLiteral("ptrbMinSpan"), QStringLiteral("0.5")));
    // Items the file lacks: a value of the project's and the message, whose
    // twin holds an edit of the file's.
    Write(instance, Edited(Without(Without(Bytes(instance), QStringLiteral("ptrbLowFlowCutOff")), QStringLiteral("pbMessage")),
                           QStringLiteral("pbDeviceMessage"), QStringLiteral("FROM THE TWIN")));
    const ProgramRun show = Frame({QStringLiteral("show"), project});
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    EXPECT_TRUE(show.err.contains(QStringLiteral("pbMessage is missing from the stored project: it takes the value of pbDeviceMessage")))
        << show.err.toStdString();
    EXPECT_TRUE(show.out.contains(QRegularExpression(QStringLiteral("name=\"pbMessage\">\\s*<fdt:Value>\\s*<fdt:Display string=\"FROM THE TWIN\"")))) << show.out.toStdString();
    const QByteArray fromA = Bytes(instance);
    ASSERT_EQ(Stored(fromA, QStringLiteral("timeConstPADC")), QStringLiteral("0.4"));

    Simulator b(flowOff + QStringList{QStringLiteral("--memory"), memoryB});
    ASSERT_TRUE(b.Listening());
    // The connect reads the device's identification and checks the dataset.
    const ProgramRun connect = Frame(QStringList{QStringLiteral("connect"), project, QStringLiteral("--device"), b.Address()} + timeout);
    ASSERT_EQ(connect.exitCode, 0) << connect.err.toStdString();
    EXPECT_TRUE(connect.out.contains(QStringLiteral("dataset:    fits the device"))) << connect.out.toStdString();
    for (const char* line : {"connect: timeConstPADC is the device's own: 0.7, not 0.4 as stored",
                             "connect: timeConstTADC is the device's own: 3.5, not 2.5 as stored",
                             "connect: ptrbMinSpan is the device's own: 5, not 0.5 as stored"})
        EXPECT_TRUE(connect.err.contains(QLatin1String(line))) << line << "\n" << connect.err.toStdString();
    EXPECT_EQ(Bytes(instance), fromA) << "a connect changed the stored project";

    const ProgramRun download = Frame(QStringList{QStringLiteral("download"), project, QStringLiteral("--device"), b.Address()} + timeout);
    ASSERT_EQ(download.exitCode, 0) << download.err.toStdString();
    for (const char* line : {"download: timeConstPADC is the device's own: 0.7, not 0.4 as stored",
                             "download: the device's tag DEVB becomes DEVA",
                             "\"ptrbTemperatureTrimValue\" is the device's own: the device keeps 0.7, not 0.4 as stored",
                             "\"ptrbLowFlowCutOff\" is missing from the project: the device keeps its value 12"})
        EXPECT_TRUE(download.err.contains(QLatin1String(line))) << line << "\n" << download.err.toStdString();
    b.StopAndLog();
    const QJsonObject kept = Kept(memoryB);
    EXPECT_FLOAT_EQ(static_cast<float>(kept.value(QStringLiteral("pressureAdcTimeConstant")).toDouble()), 0.7f);
    EXPECT_FLOAT_EQ(static_cast<float>(kept.value(QStringLiteral("temperatureAdcTimeConstant")).toDouble()), 3.5f);
    EXPECT_EQ(kept.value(QStringLiteral("tag")).toString(), QStringLiteral("DEVA")) << "the download sends the project's tag";
    EXPECT_EQ(kept.value(QStringLiteral("message")).toString().trimmed(), QStringLiteral("FROM THE TWIN"));
    const QJsonObject parameters = Kept(memoryB, "parameters");
    EXPECT_FLOAT_EQ(parameters.value(QStringLiteral("ptrbTemperatureTrimValue")).toString().toFloat(), 0.7f);
    EXPECT_FLOAT_EQ(parameters.value(QStringLiteral("ptrbLowFlowCutOff")).toString().toFloat(), 12.0f);

    // A device the dataset does not fit: the connect says why in words.
    Simulator flowOn({QStringLiteral("--mv"), QStringLiteral("on")});
    ASSERT_TRUE(flowOn.Listening());
    const ProgramRun other = Frame(QStringList{QStringLiteral("connect"), project, QStringLiteral("--device"), flowOn.Address()} + timeout);
    ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
    EXPECT_TRUE(other.out.contains(QStringLiteral(
        "dataset:    does not fit the device: The multivariable function of the dataset differs from that of the device.")))
        << other.out.toStdString();
}

// A stored project written with another version of the description, or by
// hand: a value for an item the description does not know is named once and
// kept out of what the project shows and exports; an item the file lacks is
// named; an item stored twice refuses the project by its name.
TEST(TheDeviceKeepsWhatIsItsOwn, AStoredItemTheDescriptionDoesNotKnowIsIgnoredByNameAndOneStoredTwiceIsRefused)
{
    const ProgramRun registration = staged::Register();
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("project"));
    {
        Simulator device({QStringLiteral("--mv"), QStringLiteral("off")});
        ASSERT_TRUE(device.Listening());
        ASSERT_EQ(Frame({QStringLiteral("new"), project}).exitCode, 0);
        const ProgramRun upload = Frame({QStringLiteral("upload"), project, QStringLiteral("--device"), device.Address(),
                                         QStringLiteral("--timeout"), QStringLiteral("120")});
        ASSERT_EQ(upload.exitCode, 0) << upload.err.toStdString();
    }
    const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
    const QByteArray stored = Bytes(instance);

    // The variable of ptrbDamping, as the stored file holds it.
    const QByteArray start = "&lt;fdt:DtmVariable name=\"ptrbDamping\"&gt;";
    const QByteArray end = "&lt;/fdt:DtmVariable&gt;";
    const qsizetype from = stored.indexOf(start);
    ASSERT_GE(from, 0);
    const qsizetype to = stored.indexOf(end, from) + end.size();
    const QByteArray damping = stored.mid(from, to - from);

    // Renamed: an item of another version of the description; pbMessage gone.
    QByteArray edited = stored;
    edited.replace(from, damping.size(), QByteArray(damping).replace("ptrbDamping", "pbMessageOld"));
    const QByteArray message = "&lt;fdt:DtmVariable name=\"pbMessage\"&gt;";
    const qsizetype at = edited.indexOf(message);
    ASSERT_GE(at, 0);
    edited.remove(at, edited.indexOf(end, at) + end.size() - at);
    Write(instance, edited);
    const ProgramRun show = Frame({QStringLiteral("show"), project});
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    EXPECT_EQ(show.err.count(QStringLiteral("pbMessageOld is no item of this device's description: ignored")), 1)
        << show.err.toStdString();
    EXPECT_TRUE(show.err.contains(QStringLiteral("show: pbMessage is missing from the stored project"))) << show.err.toStdString();
    EXPECT_FALSE(show.out.contains(QStringLiteral("pbMessageOld"))) << "show prints an item the description does not know";
    const QString exported = dir.filePath(QStringLiteral("export.xml"));
    const ProgramRun exporting = Frame({QStringLiteral("export"), project, exported});
    ASSERT_EQ(exporting.exitCode, 0) << exporting.err.toStdString();
    EXPECT_FALSE(Bytes(exported).contains("pbMessageOld")) << "the export carries an item the description does not know";

    // Stored twice, with two values: refused by the item's name.
    QByteArray twice = stored;
    twice.insert(to, QByteArray(damping).replace("string=\"0\"", "string=\"3\""));
    Write(instance, twice);
    const ProgramRun refused = Frame({QStringLiteral("show"), project});
    EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("the item 'ptrbDamping' is stored twice"))) << refused.err.toStdString();
    EXPECT_EQ(Bytes(instance), twice) << "a refused project was written";
}

} // namespace
