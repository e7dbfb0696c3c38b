// A stored project edited by hand goes to the device as `show` prints it: a
// user curve the project selects reaches the device although no page marked
// it edited, a packed text is printed in the upper case the device keeps, a
// number as the value held rather than as it was typed. What this variant's
// download does not carry (the flow function's blocks on a device whose
// function is off) is named, item by item, and the device keeps its own; an
// unchanged round trip names nothing.
#include "tests/programs/StagedPrograms.h"
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace {

using staged::Bytes;
using staged::Frame;
using staged::ProgramRun;

// The value `show` prints for an item.
QString Shown(const QString& document, const QString& item)
{
    const QRegularExpression at(QStringLiteral("name=\"%1\">\\s*<fdt:Value>\\s*<fdt:Display string=\"([^\"]*)\"")
                                    .arg(QRegularExpression::escape(item)));
    return at.match(document).captured(1);
}

TEST(ADownloadOfAnEditedProject, SendsWhatShowPrintsAndNamesEachItemThisDeviceDoesNotGet)
{
    const ProgramRun registration = staged::Register();
    ASSERT_EQ(registration.exitCode, 0) << registration.err.toStdString();
    staged::Simulator device({QStringLiteral("--device-type"), QStringLiteral("137"), QStringLiteral("--revision"),
                              QStringLiteral("22"), QStringLiteral("--mv"), QStringLiteral("off")});
    ASSERT_TRUE(device.Listening());
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("edited"));
    const QString instance = project + QStringLiteral("/DTM_1.dtmbag");
    ProgramRun run = Frame({QStringLiteral("new"), project, QStringLiteral("--device-type"), QStringLiteral("137")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = Frame({QStringLiteral("upload"), project, QStringLiteral("--device"), device.Address()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const std::vector<std::pair<QString, QString>> edits = {
        // A user curve of five points, selected as the transfer function.
        {"ptrbLinType", "4"}, {"ptrbTabActualNumber", "5"},
        {"ptrbTabXValue_01", "10"}, {"ptrbTabYValue_01", "12"}, {"ptrbTabXValue_02", "20"}, {"ptrbTabYValue_02", "26"},
        {"ptrbTabXValue_03", "30"}, {"ptrbTabYValue_03", "37"}, {"ptrbTabXValue_04", "40"}, {"ptrbTabYValue_04", "45"},
        {"ptrbTabXValue_05", "050.0"}, {"ptrbTabYValue_05", "55"}, {"ptrbTabXValue_06", "1e-320"},
        // Packed ASCII holds upper case only.
        {"pbDescriptor", "low desc"},
        // The flow function's blocks, which a device whose function is off does not get.
        {"ttrbPrimaryValueRange100", "77"}, {"ttrbTagDesc", "temp tag"}, {"mvRho", "3.5"}, {"mvTagDesc", "flow tag"},
    };
    QByteArray bag = Bytes(instance);
    for (const auto& [item, text] : edits)
        bag = staged::Edited(bag, item, text);
    staged::Write(instance, bag);

    run = Frame({QStringLiteral("show"), project});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString shown = run.out;
    EXPECT_EQ(Shown(shown, QStringLiteral("pbDescriptor")), QStringLiteral("LOW DESC"));
    EXPECT_EQ(Shown(shown, QStringLiteral("ptrbTabXValue_05")), QStringLiteral("50"));
    EXPECT_EQ(Shown(shown, QStringLiteral("ptrbTabXValue_06")), QStringLiteral("0"));
    EXPECT_EQ(Shown(shown, QStringLiteral("ptrbTabActualNumber")), QStringLiteral("5"));
    EXPECT_EQ(Shown(shown, QStringLiteral("ptrbLinType")), QStringLiteral("4"));

    run = Frame({QStringLiteral("download"), project, QStringLiteral("--device"), device.Address()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("download finished: success"))) << run.err.toStdString();
    for (const QString& item : {QStringLiteral("ttrbPrimaryValueRange100"), QStringLiteral("ttrbTagDesc"),
                                QStringLiteral("mvRho"), QStringLiteral("mvTagDesc")})
        EXPECT_TRUE(run.err.contains(QStringLiteral("\"%1\" is not sent to this device (%2 in the project): the flow "
                                                    "function is off")
                                         .arg(item, Shown(shown, item))))
            << item.toStdString() << " is not named:\n"
            << run.err.toStdString();
    // Nothing else is named: the rest went as printed.
    EXPECT_EQ(run.err.count(QStringLiteral("is not sent to this device")), 4) << run.err.toStdString();

    // The device answers what was printed; its flow blocks kept their own.
    const QString check = dir.filePath(QStringLiteral("check"));
    run = Frame({QStringLiteral("new"), check, QStringLiteral("--device-type"), QStringLiteral("137")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = Frame({QStringLiteral("upload"), check, QStringLiteral("--device"), device.Address()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = Frame({QStringLiteral("show"), check});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const char* item : {"ptrbLinType", "ptrbTabActualNumber", "ptrbTabXValue_01", "ptrbTabYValue_01", "ptrbTabXValue_03",
                             "ptrbTabYValue_04", "ptrbTabXValue_05", "ptrbTabYValue_05", "pbDescriptor"})
        EXPECT_EQ(Shown(run.out, QLatin1String(item)), Shown(shown, QLatin1String(item))) << item;
    EXPECT_NE(Shown(run.out, QStringLiteral("mvRho")), QStringLiteral("3.5"));

    // Read back and written again unchanged: nothing to name.
    run = Frame({QStringLiteral("download"), check, QStringLiteral("--device"), device.Address()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("is not sent"))) << run.err.toStdString();
    const QList<int> commands = device.StopAndListCommands();
    EXPECT_TRUE(commands.contains(148)) << "the user curve was never written";
}

} // namespace
