// The File menu and save to device hand their work to the component
// library's views by ProgID (here stand-ins that do what those views
// promise): a loaded file is always taken as fitting until the next
// connection, a calculation that refuses the dataset or a view that cannot be
// started gives the main window back, and a missing view is reported.
#include "DeviceFunctionSupport.h"
#include "platform/applet/AppletResults.h"
#include <QTemporaryDir>

using namespace merrowtest;

namespace {

// Save to device as the component library does it: only a fitting dataset,
// the flow calculation (refusing when told to), then the download.
TransferViewDouble::Work SaveToDevice(applet::AppletHost& host, bool calculationRefuses)
{
    return [&host, calculationRefuses](applet::clsAppletItemManager& manager) {
        const QString fit = itemaccess::Text(manager, QStringLiteral("InCompatibleDataset"));
        if (fit != QLatin1String("0") && fit != QLatin1String("5"))
            return;
        itemaccess::PutNumber(manager, QStringLiteral("abortSequences"), 0);
        itemaccess::PutNumber(manager, QStringLiteral("abortSequences"), calculationRefuses ? 1 : 0);
        if (itemaccess::Number(manager, QStringLiteral("abortSequences")) == 0) {
            int32_t result = 0;
            host.StartSequence(QStringLiteral("downloadAi"), result);
        }
    };
}

// The file views: the host reads or writes a dataset file under "currentSequence".
TransferViewDouble::Work FileTransfer(applet::AppletHost& host, const char* sequence, bool load)
{
    return [&host, sequence, load](applet::clsAppletItemManager& manager) {
        itemaccess::PutText(manager, QStringLiteral("currentSequence"), QLatin1String(sequence));
        int32_t result = 0;
        if (load)
            host.LoadDataset(result);
        else
            host.SaveDatasetAs(result);
        itemaccess::PutText(manager, QStringLiteral("currentSequence"), QString());
    };
}

} // namespace

TEST(FileAndTransferViews, SaveToDeviceStartsTheDownloadThroughItsView)
{
    DeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    TransferViewDoubles views;
    views.Add(QStringLiteral("clsSaveToDevice"), SaveToDevice(*applet.host, false));
    frmMain* window = applet.StartConnected();
    ASSERT_NE(window, nullptr);
    applet.PutText(QStringLiteral("InCompatibleDataset"), QStringLiteral("0"));
    applet.Trigger(*window, "mnuDeviceSaveToDevice");
    ASSERT_TRUE(TransferRan(applet, *window, frmMain::Pending::Download, "downloadAi"));
    EXPECT_EQ(TransferViewDouble::Started(), QStringList{"Corvane.clsSaveToDevice"});
    EXPECT_TRUE(applet.dialogs.Requests().empty());

    // Asked for while a sequence is started but has not yet begun (the
    // identification every connect starts): the download waits for its end,
    // the window disabled, instead of being refused and waited for for good.
    TransferViewDouble::Started().clear();
    int32_t result = -1;
    applet.host->StartSequence(QStringLiteral("GetDeviceInfo"), result);
    ASSERT_EQ(result, 0);
    applet.Trigger(*window, "mnuDeviceSaveToDevice");
    EXPECT_TRUE(TransferViewDouble::Started().isEmpty());
    EXPECT_FALSE(window->isEnabled());
    ASSERT_TRUE(piotest::RunUntil([&] {
        return TransferViewDouble::Started() == QStringList{"Corvane.clsSaveToDevice"}
            && window->PendingFunction() == frmMain::Pending::Download;
    }));
    ASSERT_TRUE(TransferRan(applet, *window, frmMain::Pending::Download, "downloadAi"));
    EXPECT_TRUE(applet.dialogs.Requests().empty());
    window->MDIForm_Activate();

    // An abort while it waits (the busy window's Cancel writes the request)
    // stops it: once the sequence has ended, no download starts, and the user
    // reads that the transfer was aborted, in the window's language.
    const auto abortWhileWaiting = [](DeviceApplet& device, frmMain& main, const char* entry) {
        TransferViewDouble::Started().clear();
        int32_t started = -1;
        device.host->StartSequence(QStringLiteral("GetDeviceInfo"), started);
        ASSERT_EQ(started, 0);
        device.Trigger(main, entry);
        ASSERT_FALSE(main.isEnabled());
        device.dialogs.AnswerMessage(dialogs::DialogResult::Ok);
        device.PutText(QStringLiteral("abortSequences"), QStringLiteral("0"));
        device.PutText(QStringLiteral("abortSequences"), QStringLiteral("1"));
        device.commands.clear();
        ASSERT_TRUE(piotest::RunUntil([&] { return !device.host->SequenceBusy(); }));
        piotest::Settle();
        EXPECT_TRUE(TransferViewDouble::Started().isEmpty());
        EXPECT_NE(device.SequenceState("downloadAi"), 1);
        EXPECT_TRUE(main.isEnabled());
    };
    abortWhileWaiting(applet, *window, "mnuDeviceSaveToDevice");
    EXPECT_EQ(LastMessage(applet.dialogs), "The transfer was aborted.");

    DeviceApplet german;
    german.PutNumber(QStringLiteral("&&private&&countrycode"), 49);
    frmMain* deutsch = german.StartConnected();
    ASSERT_NE(deutsch, nullptr);
    german.PutText(QStringLiteral("InCompatibleDataset"), QStringLiteral("0"));
    // Load from device waits the same way; the changes it would replace are not saved.
    german.dialogs.AnswerMessage(dialogs::DialogResult::No);
    abortWhileWaiting(german, *deutsch, "mnuDeviceLoadFromDevice");
    EXPECT_EQ(LastMessage(german.dialogs), "Die Übertragung wurde abgebrochen.");
}

TEST(FileAndTransferViews, SaveToDeviceRefusedByTheCalculationGivesTheWindowBackAndWritesNothing)
{
    DeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    TransferViewDoubles views;
    views.Add(QStringLiteral("clsSaveToDevice"), SaveToDevice(*applet.host, true));
    frmMain* window = applet.StartConnected();
    ASSERT_NE(window, nullptr);
    applet.PutText(QStringLiteral("InCompatibleDataset"), QStringLiteral("0"));
    window->setEnabled(false); // as a page that waits for the device leaves it
    window->Menu(QStringLiteral("mnuDeviceSaveToDevice"))->trigger();
    EXPECT_TRUE(window->isEnabled());
    piotest::Settle();
    EXPECT_TRUE(applet.commands.isEmpty());
}

TEST(FileAndTransferViews, ViewThatCannotBeStartedIsReportedAndGivesTheWindowBack)
{
    DeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    if (automation::ClassRegistry::instance().IsRegistered(kComponentPrefix + QStringLiteral("clsSaveToDevice")))
        GTEST_SKIP() << "the real save-to-device view is registered";
    frmMain* window = applet.StartWithConnectAllowed();
    ASSERT_NE(window, nullptr);
    applet.PutNumber(QStringLiteral("&&private&&Connect"), 2);
    window->MDIForm_Activate();
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Ok);
    window->setEnabled(false);
    window->Menu(QStringLiteral("mnuDeviceSaveToDevice"))->trigger();
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(LastMessage(applet.dialogs).toStdString(),
              "The function could not be started: the request was not accepted; try again.");
}

TEST(FileAndTransferViews, SaveAsThenOpenRestoresTheDatasetAndAlwaysTakesItAsFitting)
{
    DeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    TransferViewDoubles views;
    views.Add(QStringLiteral("clsSaveAsToFile"), FileTransfer(*applet.host, "WriteFile", false));
    views.Add(QStringLiteral("clsLoadFromFile"), FileTransfer(*applet.host, "ReadFile", true));
    frmMain* window = applet.StartWithConnectAllowed();
    ASSERT_NE(window, nullptr);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("dataset.xml"));
    applet.PutText(QStringLiteral("&&private_PM&&Descriptor"), QStringLiteral("SAVED"));
    applet.dialogs.AnswerSaveFile(file);
    applet.Trigger(*window, "mnuFileSaveAs");
    ASSERT_TRUE(QFileInfo::exists(file));

    applet.PutText(QStringLiteral("&&private_PM&&Descriptor"), QStringLiteral("CHANGED"));
    applet.PutText(QStringLiteral("InCompatibleDataset"), QStringLiteral("3"));
    applet.dialogs.AnswerOpenFile(file);
    applet.Trigger(*window, "mnuFileOpen");
    EXPECT_EQ(TransferViewDouble::Started(),
              (QStringList{"Corvane.clsSaveAsToFile", "Corvane.clsLoadFromFile"}));
    EXPECT_EQ(applet.Text(QStringLiteral("InCompatibleDataset")), "0");
    EXPECT_EQ(applet.Text(QStringLiteral("currentSequence")), "");
    EXPECT_TRUE(applet.dialogs.Errors().isEmpty()) << applet.dialogs.Errors().join('\n').toStdString();

    // A file that cannot be read changes nothing but still counts as fitting.
    applet.PutText(QStringLiteral("InCompatibleDataset"), QStringLiteral("4"));
    applet.dialogs.AnswerOpenFile(folder.filePath(QStringLiteral("missing.xml")));
    applet.Trigger(*window, "mnuFileOpen");
    EXPECT_EQ(applet.Text(QStringLiteral("InCompatibleDataset")), "0");
}

TEST(FileAndTransferViews, SaveAndPrintStartTheirViewsByProgId)
{
    DeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    TransferViewDoubles views;
    views.Add(QStringLiteral("clsSaveToFile"), FileTransfer(*applet.host, "WriteFile", false));
    views.Add(QStringLiteral("clsHTMLPrintOut"), [](applet::clsAppletItemManager& manager) {
        itemaccess::PutNumber(manager, QStringLiteral("generateHTMLPrintOut"), 1);
    });
    frmMain* window = applet.Start();
    ASSERT_NE(window, nullptr);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("saved.xml"));
    applet.dialogs.AnswerSaveFile(file);
    applet.dialogs.AnswerSaveFile(file);
    applet.Trigger(*window, "mnuFileSave");
    window->Button(QStringLiteral("tbSave"))->trigger(); // the toolbar button runs the same function
    applet.Trigger(*window, "mnuFilePrintPreview");
    EXPECT_EQ(TransferViewDouble::Started(),
              (QStringList{"Corvane.clsSaveToFile", "Corvane.clsSaveToFile", "Corvane.clsHTMLPrintOut"}));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(applet.Number(QStringLiteral("generateHTMLPrintOut")), 1);
    EXPECT_TRUE(window->isEnabled());
}
