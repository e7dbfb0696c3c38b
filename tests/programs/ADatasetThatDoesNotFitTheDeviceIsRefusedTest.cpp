// A project downloaded from the command line onto a device it does not fit
// (another multivariable function, another revision, ranges beyond the
// device's sensor limits or below its minimum span) is refused before the
// first write, as the window refuses it at connect: the device keeps what it
// held, and standard error says why in words without --trace.
#include "tests/programs/StagedPrograms.h"
#include <QTemporaryDir>

namespace {

using namespace staged;

TEST(ADatasetThatDoesNotFitTheDevice, IsRefusedBeforeTheFirstWriteWithItsReason)
{
    const ProgramRun registration = staged::Register();
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("project"));
    const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
    const QStringList timeout = {QStringLiteral("--timeout"), QStringLiteral("120")};

    // The project is read from a differential pressure transmitter, flow off.
    {
        staged::Simulator source({QStringLiteral("--mv"), QStringLiteral("off")});
        ASSERT_TRUE(source.Listening());
        ASSERT_EQ(Frame({QStringLiteral("new"), project}).exitCode, 0);
        const ProgramRun run =
            Frame(QStringList{QStringLiteral("upload"), project, QStringLiteral("--device"), source.Address()} + timeout);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    const QByteArray uploaded = Bytes(instance);
    const QString upper = Stored(uploaded, QStringLiteral("ptrbScaleIn100"));

    struct Case {
        const char* what;
        QStringList device;
        QList<QPair<QString, QString>> edits;
        QString reason;
    };
    const QStringList flowOff = {QStringLiteral("--mv"), QStringLiteral("off")};
    const QList<Case> cases = {
        // Made as a new project is: not marked as read from the device.
        {"a flow-off dataset onto a device with the flow function on",
         {QStringLiteral("--mv"), QStringLiteral("on")},
         {{QStringLiteral("&amp;amp;&amp;amp;private&amp;amp;&amp;amp;CurrentSource"), QStringLiteral("0")}},
         QStringLiteral("the dataset does not fit the device: the dataset's multivariable function "
                        "(pbMultivariableFunction) is 0, the device's 1")},
        {"a device of another revision",
         flowOff + QStringList{QStringLiteral("--revision"), QStringLiteral("19")},
         {},
         QStringLiteral("the device's pbSoftwareRevisionHART is 19")},
        // A dataset of a 30 bar cell: its own limits let its range stand
        // until the device's limits are read at the start of the download.
        {"a dataset of another cell", flowOff,
         {{QStringLiteral("ptrbLowerSensorLimit"), QStringLiteral("-30000")},
          {QStringLiteral("ptrbUpperSensorLimit"), QStringLiteral("30000")},
          {QStringLiteral("ptrbScaleIn100"), QStringLiteral("30000")}},
         QStringLiteral("the range ptrbScaleIn0 to ptrbScaleIn100 is 0 to 30000 mbar, outside the sensor limits -250 "
                        "to 250 mbar")},
        // A span of 1 mbar that the dataset's own minimum lets stand (a
        // range without any span is refused as the project opens).
        {"a span below the device's minimum", flowOff,
         {{QStringLiteral("ptrbMinSpan"), QStringLiteral("0")},
          {QStringLiteral("ptrbScaleIn0"), QString::number(upper.toDouble() - 1)}},
         QStringLiteral("mbar, short of the minimum span 5 mbar")},
    };
    for (const Case& c : cases) {
        const QString memory = dir.filePath(QStringLiteral("memory-%1.json").arg(&c - cases.data()));
        staged::Simulator device(c.device + QStringList{QStringLiteral("--memory"), memory});
        ASSERT_TRUE(device.Listening());
        QByteArray edited = uploaded;
        for (const auto& [name, text] : c.edits)
            edited = Edited(edited, name, text);
        Write(instance, edited);
        const QByteArray held = Bytes(memory);
        const ProgramRun run =
            Frame(QStringList{QStringLiteral("download"), project, QStringLiteral("--device"), device.Address()} + timeout);
        EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("download failed: ")) && run.err.contains(c.reason))
            << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String("nothing was written"))) << c.what << ": " << run.err.toStdString();
        EXPECT_EQ(Bytes(memory), held) << c.what << ": the device was written";
    }
}

} // namespace
