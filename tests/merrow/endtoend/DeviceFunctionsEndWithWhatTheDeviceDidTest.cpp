// Device functions with the component library's record rules beside the main
// window: a refusal the rules take still stops the operation-mode switch
// before anything is written, and a factory reset ends with the dataset read
// from the device again, so the pages show what the device now holds.
#include "merrow/pages/frmCalibratePressure.h"
#include "merrow/shell/SequenceOutcome.h"
#include "mvtrivexbusywindow/ctlBusyWindow.h"
#include "mvtrivexbusywindow/frmBusyWindow.h"
#include "platform/comm/hart/HartStatus.h"
#include "sim/DeviceState.h"
#include "sim/SimOptions.h"
#include "tests/merrow/endtoend/CorvaneDeviceApplet.h"
#include "platform/applet/UnitTable.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace merrowtest;

namespace {

constexpr uint8_t kReadPidFfScale = 182;
constexpr int kWritePidFfScale = 183;
constexpr int kFactoryReset = 162;
// The step a Save to device writes the identity and the pressure block in, by its name in English.
constexpr const char* kIdentityStep = "Write identity, physical block, analog inputs and pressure block";

// The line that names the step whose commands the device carried out before the end.
QString CarriedOut(const char* step)
{
    return global::FillPlaceholders(global::LoadLocalizedText(4073), {QLatin1String(step)});
}

// Save to device from the menu, until it ended with a message.
bool SavedToDevice(CorvaneDeviceApplet& applet, frmMain& window)
{
    const size_t messages = applet.dialogs.Requests().size();
    applet.Trigger(window, "mnuDeviceSaveToDevice");
    return piotest::RunUntil([&] {
        return window.PendingFunction() == frmMain::Pending::None && window.isEnabled()
            && applet.Text(QStringLiteral("currentSequence")).isEmpty() && applet.dialogs.Requests().size() > messages;
    });
}

} // namespace

TEST(DeviceFunctionsEndWithWhatTheDeviceDid, ARefusedScaleReadTakenByTheRecordRulesWritesNothing)
{
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    // The switch is offered by a flow computer only: the device is one, so
    // that the dataset read from it at connect keeps the entry.
    sim::VariantOptions flowComputer;
    flowComputer.deviceType = 139;
    QString error;
    ASSERT_TRUE(sim::applyVariant(applet.device.transmitter(), flowComputer, error)) << error.toStdString();
    frmMain* window = applet.StartConnectedWithTheDevicesDataset(139);
    ASSERT_NE(window, nullptr);
    applet.PutNumber(QStringLiteral("pidFfScaleDecimal"), 4);
    // "Command not implemented": the rules take the answer, the sequence ends ready.
    applet.device.transmitter().injectResponseCode(64, 1, kReadPidFfScale);
    applet.commands.clear();
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Ok);
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Ok);
    applet.Trigger(*window, "mnuDeviceModbusOn");
    ASSERT_TRUE(applet.AnsweredCommand(kReadPidFfScale));
    ASSERT_TRUE(piotest::RunUntil([&] { return applet.SequenceState("GetPidFfScale") == 0 && window->OperationModeStep() == 0; }));
    piotest::Settle();
    EXPECT_FALSE(applet.commands.contains(kWritePidFfScale));
    EXPECT_EQ(applet.Number(QStringLiteral("pidFfScaleDecimal")), 4);
    EXPECT_EQ(applet.Number(loopbacktest::kConnectItem), 2);
    EXPECT_TRUE(LastMessage(applet.dialogs).startsWith("The operation mode was not activated"))
        << LastMessage(applet.dialogs).toStdString();
}

TEST(DeviceFunctionsEndWithWhatTheDeviceDid, AFactoryResetEndsWithTheDeviceReadAgain)
{
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    applet.device.transmitter().device().message = QStringLiteral("BEFORE THE RESET");
    frmMain* window = applet.StartConnectedWithTheDevicesDataset();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(applet.Text(QStringLiteral("pbMessage")).trimmed(), QStringLiteral("BEFORE THE RESET"));
    applet.commands.clear();
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Ok);
    applet.Trigger(*window, "mnuDeviceFactoryReset");
    ASSERT_TRUE(applet.AnsweredCommand(kFactoryReset));
    const QString factory = sim::DeviceState{}.message.trimmed();
    ASSERT_NE(factory, QStringLiteral("BEFORE THE RESET"));
    ASSERT_TRUE(piotest::RunUntil([&] {
        return window->isEnabled() && window->PendingFunction() == frmMain::Pending::None
            && applet.Text(QStringLiteral("currentSequence")).isEmpty()
            && applet.Text(QStringLiteral("pbMessage")).trimmed() == factory;
    })) << applet.Text(QStringLiteral("pbMessage")).toStdString();
    EXPECT_EQ(window->PanelText(4), global::LoadLocalizedText(3807));
}

// Save to device tells, item by item, what the device took otherwise than it
// was sent, and a write the device did not carry out (passed over with
// Ignore) fails the function with the record and the reason; the project
// keeps what the user asked for. A refusal the user aborts names the command,
// the reason and what the device holds, for Save to device and Load from device.
TEST(DeviceFunctionsEndWithWhatTheDeviceDid, SaveToDeviceNamesWhatTheDeviceRoundedOrDidNotCarryOut)
{
    constexpr uint8_t kWriteDamping = 34;
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    frmMain* window = applet.StartConnectedWithTheDevicesDataset();
    ASSERT_NE(window, nullptr);
    const auto saved = [&] { return SavedToDevice(applet, *window); };
    const auto damping = [&] { return applet.device.transmitter().device().variables[sim::Variable::DifferentialPressure].damping; };

    // The device's filter works in steps of 0.1 s: the damping, which two
    // items carry, is named once, by the caption of its page.
    applet.PutText(QStringLiteral("ptrbDamping"), QStringLiteral("0.74"));
    ASSERT_TRUE(saved()) << LastMessage(applet.dialogs).toStdString();
    EXPECT_EQ(window->PanelText(4), global::LoadLocalizedText(3808));
    EXPECT_EQ(LastMessage(applet.dialogs),
              global::FillPlaceholders(global::LoadLocalizedText(3826),
                                       {QStringLiteral("The device took Damping as 0.7 (0.74 was sent: set to "
                                                       "nearest possible value).")}));
    EXPECT_EQ(applet.Text(QStringLiteral("ptrbDamping")).toDouble(), 0.7);
    EXPECT_FLOAT_EQ(damping(), 0.7f);

    // Write protected, passed over by the user: not written, and told so.
    applet.PutText(QStringLiteral("ptrbDamping"), QStringLiteral("1.5"));
    applet.device.transmitter().injectResponseCode(7, 1, kWriteDamping);
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Ignore);
    ASSERT_TRUE(saved()) << LastMessage(applet.dialogs).toStdString();
    // The write the device did not carry out ended its step, and the download there.
    EXPECT_EQ(LastMessage(applet.dialogs),
              global::FillPlaceholders(global::LoadLocalizedText(3827),
                                       {QStringLiteral("The device did not carry out the setting of Damping (command 34): "
                                                       "In Write Protect Mode (response code 7).\nThe device did not carry "
                                                       "out every command of the step \"Write identity, physical block, "
                                                       "analog inputs and pressure block\". The transfer ended there.\n")
                                        + CarriedOut(kIdentityStep)}));
    EXPECT_NE(window->PanelText(4), global::LoadLocalizedText(3808));
    EXPECT_EQ(applet.Text(QStringLiteral("ptrbDamping")).toDouble(), 1.5);

    // Refused, and the user aborts at the question: the device holds the
    // records written before; the message names the command and the reason,
    // and nothing of a write protection this device never had.
    constexpr uint8_t kWriteRange = 35;
    applet.device.transmitter().injectResponseCode(comm::ResponseCode::AccessRestricted, 1, kWriteRange);
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Abort);
    ASSERT_TRUE(saved()) << LastMessage(applet.dialogs).toStdString();
    // The question named the function and the command it refused.
    const auto& asked = applet.dialogs.Requests().at(applet.dialogs.Requests().size() - 2);
    EXPECT_TRUE(asked.text.startsWith(QStringLiteral("Save to device (command 35):\n"))) << asked.text.toStdString();
    EXPECT_EQ(LastMessage(applet.dialogs).toStdString(),
              QStringList({global::LoadLocalizedText(3810),
                           global::FillPlaceholders(global::LoadLocalizedText(3903),
                                                    {kWriteRange, sequenceoutcome::ResponseCodeReason(comm::ResponseCode::AccessRestricted, kWriteRange)}),
                           global::LoadLocalizedText(3909), CarriedOut(kIdentityStep)})
                  .join('\n')
                  .toStdString());
    EXPECT_EQ(applet.device.transmitter().parameters().value(QStringLiteral("pbWriteLock")).toUInt(), 0u);

    // A locked device that the project keeps locked: the abort writes the
    // lock again before the function ends, and says so.
    applet.device.transmitter().parameters().set(QStringLiteral("pbWriteLock"), 1);
    applet.device.transmitter().device().writeLock = true;
    applet.PutText(QStringLiteral("pbWriteLock"), QStringLiteral("1"));
    applet.device.transmitter().injectResponseCode(comm::ResponseCode::AccessRestricted, 1, kWriteRange);
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Abort);
    ASSERT_TRUE(saved()) << LastMessage(applet.dialogs).toStdString();
    EXPECT_TRUE(LastMessage(applet.dialogs)
                    .endsWith(QStringList({global::LoadLocalizedText(3909), CarriedOut(kIdentityStep), global::LoadLocalizedText(3906)})
                                  .join('\n')))
        << LastMessage(applet.dialogs).toStdString();
    EXPECT_TRUE(applet.device.transmitter().device().writeLock);

    // Load from device refused and aborted the same way: the command and the reason.
    constexpr uint8_t kReadPressureBlock = 143;
    applet.device.transmitter().injectResponseCode(comm::ResponseCode::AccessRestricted, 1, kReadPressureBlock);
    // The project's changes are not saved first.
    applet.dialogs.AnswerMessage(dialogs::DialogResult::No);
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Abort);
    const size_t messages = applet.dialogs.Requests().size();
    applet.Trigger(*window, "mnuDeviceLoadFromDevice");
    ASSERT_TRUE(piotest::RunUntil([&] {
        return window->PendingFunction() == frmMain::Pending::None && window->isEnabled()
            && applet.Text(QStringLiteral("currentSequence")).isEmpty() && applet.dialogs.Requests().size() > messages + 2;
    })) << LastMessage(applet.dialogs).toStdString();
    EXPECT_EQ(LastMessage(applet.dialogs).toStdString(),
              QStringList({global::LoadLocalizedText(3809),
                           global::FillPlaceholders(global::LoadLocalizedText(3903),
                                                    {kReadPressureBlock, sequenceoutcome::ResponseCodeReason(comm::ResponseCode::AccessRestricted, kReadPressureBlock)}),
                           global::LoadLocalizedText(3909)})
                  .join('\n')
                  .toStdString());

    // A read the device does not implement: the rules take the answer
    // without a question, but the data were not read, and the end says so.
    constexpr uint8_t kReadPhysicalBlock = 136;
    applet.device.transmitter().injectResponseCode(comm::ResponseCode::CommandNotImplemented, 1, kReadPhysicalBlock);
    applet.dialogs.AnswerMessage(dialogs::DialogResult::No);
    const size_t before = applet.dialogs.Requests().size();
    applet.Trigger(*window, "mnuDeviceLoadFromDevice");
    ASSERT_TRUE(piotest::RunUntil([&] {
        return window->PendingFunction() == frmMain::Pending::None && window->isEnabled()
            && applet.Text(QStringLiteral("currentSequence")).isEmpty() && applet.dialogs.Requests().size() > before + 1;
    })) << LastMessage(applet.dialogs).toStdString();
    EXPECT_NE(window->PanelText(4), global::LoadLocalizedText(3807));
    EXPECT_EQ(LastMessage(applet.dialogs).toStdString(),
              QStringList({global::LoadLocalizedText(3809),
                           global::FillPlaceholders(global::LoadLocalizedText(3903),
                                                    {kReadPhysicalBlock, sequenceoutcome::ResponseCodeReason(
                                                                             comm::ResponseCode::CommandNotImplemented,
                                                                             kReadPhysicalBlock)}),
                           QStringLiteral("A command of the step \"Read the device: identity, physical block, analog "
                                          "inputs\" failed and its error was passed over.")})
                  .join('\n')
                  .toStdString());
}

// A Save to device refused before its first write (the device is not the
// one the project's values were read from) says why, once, and that the
// device holds what it held; the device got nothing.
TEST(DeviceFunctionsEndWithWhatTheDeviceDid, ASaveRefusedBeforeItsFirstWriteSaysWhyOnce)
{
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    frmMain* window = applet.StartConnectedWithTheDevicesDataset();
    ASSERT_NE(window, nullptr);
    const QString project = applet.Text(QStringLiteral("pbMultivariableFunction"));
    const QString device = project == QStringLiteral("1") ? QStringLiteral("0") : QStringLiteral("1");
    applet.PutShadow(QStringLiteral("pbMultivariableFunction"), device.toInt());
    applet.commands.clear();
    applet.PutNumber(QStringLiteral("&&private&&countrycode"), 49);
    ASSERT_TRUE(SavedToDevice(applet, *window)) << LastMessage(applet.dialogs).toStdString();
    // The value that differs by its name and its values in the user's language.
    const QString identity = global::FillPlaceholders(
        global::LoadLocalizedText(3969), {applet::KnownName(*applet.manager, QStringLiteral("pbMultivariableFunction"), 49),
                                          applet::CodeText(*applet.manager, QStringLiteral("pbMultivariableFunction"), device, 49),
                                          applet::CodeText(*applet.manager, QStringLiteral("pbMultivariableFunction"), project, 49)});
    const QString why = global::FillPlaceholders(global::LoadLocalizedText(3926), {QString(), QString(), identity});
    EXPECT_EQ(LastMessage(applet.dialogs).toStdString(),
              global::FillPlaceholders(global::LoadLocalizedText(3925), {why}).toStdString());
    EXPECT_FALSE(LastMessage(applet.dialogs).contains(QStringLiteral("pbMultivariableFunction")));
    EXPECT_NE(window->PanelText(4), global::LoadLocalizedText(3808));
    for (const int command : {188, 18, 35})
        EXPECT_FALSE(applet.commands.contains(command)) << "command " << command << " was sent";
}

// A German user reads what the device left otherwise in German, each value by
// the caption its page shows: the damping, which two items carry, once; a
// range the device did not set by the captions of its ends and the command,
// never by the record's internal name.
TEST(DeviceFunctionsEndWithWhatTheDeviceDid, AGermanUserReadsWhatTheDeviceLeftOtherwiseByItsCaptions)
{
    constexpr uint8_t kWriteRange = 35;
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    applet.PutText(QStringLiteral("&&private&&countrycode"), QStringLiteral("49"));
    frmMain* window = applet.StartConnectedWithTheDevicesDataset();
    ASSERT_NE(window, nullptr);
    const auto saved = [&] { return SavedToDevice(applet, *window); };

    applet.PutText(QStringLiteral("ptrbDamping"), QStringLiteral("0.74"));
    ASSERT_TRUE(saved()) << LastMessage(applet.dialogs).toStdString();
    EXPECT_EQ(LastMessage(applet.dialogs).toStdString(),
              QStringLiteral("Daten in das Gerät geschrieben. Bitte beachten:\nDas Gerät hat Dämpfung als 0,7 "
                             "übernommen (0,74 wurde gesendet: auf nächstmöglichen Wert gesetzt).")
                  .toStdString());

    applet.device.transmitter().injectResponseCode(7, 1, kWriteRange);
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Ignore);
    ASSERT_TRUE(saved()) << LastMessage(applet.dialogs).toStdString();
    const QString refused = LastMessage(applet.dialogs);
    const auto& asked = applet.dialogs.Requests().at(applet.dialogs.Requests().size() - 2);
    EXPECT_TRUE(asked.text.startsWith(QStringLiteral("In das Gerät schreiben (Befehl 35):\n"))) << asked.text.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("Das Gerät hat die Einstellung von Messende, Messanfang nicht "
                                                "ausgeführt (Befehl 35): Schreibschutz aktiv (Antwortcode 7).")))
        << refused.toStdString();
    // What reached the device before the end, by the step's German name.
    EXPECT_TRUE(refused.contains(QStringLiteral("Vor dem Ende hat das Gerät Befehle des Schritts \"Identität, Geräteblock, "
                                                "Analogeingänge und Druckblock schreiben\" ausgeführt.")))
        << refused.toStdString();
    for (const char* internal : {"Write_035", "Datensatz", "Kommando", "ptrb"})
        EXPECT_FALSE(refused.contains(QLatin1String(internal))) << refused.toStdString();

    // The record rules' question over a page's function names the step in German.
    auto* page = OpenPage<frmCalibratePressure>(applet, *window, "mnuCalibratePressure");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(piotest::RunUntil([&] { return page->cmdAbgleichpunkt(0)->isEnabled() && window->isEnabled(); }));
    page->txtAbgleichpunkt(0)->setText(QStringLiteral("0,125"));
    applet.device.transmitter().injectResponseCode(7, 1);
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Abort);
    const size_t before = applet.dialogs.Requests().size();
    page->cmdAbgleichpunkt(0)->click();
    ASSERT_TRUE(piotest::RunUntil([&] { return applet.dialogs.Requests().size() > before + 1 && window->isEnabled(); }));
    const QString question = applet.dialogs.Requests().at(before).text;
    EXPECT_TRUE(question.startsWith(QStringLiteral("Unteren Abgleichpunkt des Drucks abgleichen (Befehl ")))
        << question.toStdString();
}

// The tag the download gives the device is named on every end of Save to
// device after its record was written: a success, an abort at a later
// refusal, and an answer lost after it, which also says that the command
// whose answer was lost may have been carried out.
TEST(DeviceFunctionsEndWithWhatTheDeviceDid, ANewTagAndALostAnswerAreNamedOnEveryEnd)
{
    constexpr uint8_t kWriteTag = 18;
    constexpr uint8_t kWriteMessage = 17;
    constexpr uint8_t kWriteRange = 35;
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    frmMain* window = applet.StartConnectedWithTheDevicesDataset();
    ASSERT_NE(window, nullptr);
    const QString caption = global::LoadLocalizedText(2079);
    const QString held = applet.Text(QStringLiteral("_tagHart")).trimmed();
    // What the window told since the save began, and whether it renamed the device.
    size_t since = 0;
    const auto told = [&] {
        QStringList texts;
        for (size_t i = since; i < applet.dialogs.Requests().size(); ++i)
            texts << applet.dialogs.Requests().at(i).text;
        return texts.join('\n');
    };
    const auto saved = [&](const char* tag) {
        since = applet.dialogs.Requests().size();
        applet.PutText(QStringLiteral("_tagHart"), QLatin1String(tag));
        return SavedToDevice(applet, *window);
    };
    const auto renamed = [&](const QString& from, const char* to) {
        return global::FillPlaceholders(global::LoadLocalizedText(3922), {caption, from, QLatin1String(to)});
    };

    ASSERT_TRUE(saved("DEVA")) << told().toStdString();
    EXPECT_TRUE(told().contains(renamed(held, "DEVA"))) << told().toStdString();

    applet.device.transmitter().injectResponseCode(comm::ResponseCode::AccessRestricted, 1, kWriteRange);
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Abort);
    ASSERT_TRUE(saved("DEVB")) << told().toStdString();
    // No value was refused: the end does not ask to write again once the device takes them.
    EXPECT_TRUE(LastMessage(applet.dialogs).startsWith(global::LoadLocalizedText(3810) + '\n' + renamed(QStringLiteral("DEVA"), "DEVB")))
        << told().toStdString();
    EXPECT_TRUE(told().contains(global::LoadLocalizedText(3909))) << told().toStdString();

    // The device goes silent after the tag's record: the message's record
    // was sent and no answer came.
    const auto silence = QObject::connect(&applet.device, &sim::SimServer::requestHandled, [&](int command, int) {
        if (command == kWriteTag)
            applet.device.dropConnectionAfter(0);
    });
    ASSERT_TRUE(saved("DEVC")) << told().toStdString();
    QObject::disconnect(silence);
    EXPECT_TRUE(told().contains(renamed(QStringLiteral("DEVB"), "DEVC"))) << told().toStdString();
    EXPECT_TRUE(told().contains(global::FillPlaceholders(global::LoadLocalizedText(3924), {kWriteMessage, QLatin1String(kIdentityStep)})))
        << told().toStdString();
    EXPECT_FALSE(told().contains(global::LoadLocalizedText(3908))) << "nothing written: " << told().toStdString();
}

// Cancel in the busy window while the device answers busy stops Load from
// device at once, whether the user clicks the button or presses Space on it,
// and the end says that the user cancelled, not that the device was busy.
TEST(DeviceFunctionsEndWithWhatTheDeviceDid, CancelWhileTheDeviceAnswersBusyStopsALoadAtOnceAndSaysSo)
{
    constexpr uint8_t kReadPressureBlock = 143;
    constexpr int kBusyAnswers = 1000;
    for (const bool space : {false, true}) {
        SCOPED_TRACE(space ? "Space" : "mouse click");
        CorvaneDeviceApplet applet;
        PIO_REQUIRE_APPLET(applet);
        frmMain* window = applet.StartConnectedWithTheDevicesDataset();
        ASSERT_NE(window, nullptr);
        frmBusyWindow* busy = window->ctlBusyWindow1()->BusyWindow();
        ASSERT_NE(busy, nullptr);
        sim::SimTransmitter& device = applet.device.transmitter();
        device.injectResponseCode(comm::ResponseCode::Busy, kBusyAnswers, kReadPressureBlock);
        applet.dialogs.AnswerMessage(dialogs::DialogResult::No); // the project's changes are not saved first
        applet.Trigger(*window, "mnuDeviceLoadFromDevice");
        ASSERT_TRUE(piotest::RunUntil([&] { return busy->isVisible() && device.injectedResponsesLeft() < kBusyAnswers - 3; }));
        if (space) {
            busy->cmdCancel()->setFocus();
            QTest::keyClick(busy->cmdCancel(), Qt::Key_Space);
        } else {
            QTest::mouseClick(busy->cmdCancel(), Qt::LeftButton);
        }
        const int left = device.injectedResponsesLeft();
        ASSERT_TRUE(piotest::RunUntil([&] {
            return window->PendingFunction() == frmMain::Pending::None && window->isEnabled()
                && applet.Text(QStringLiteral("currentSequence")).isEmpty();
        }));
        piotest::Settle();
        // The repeat on its way when the user pressed may still go out; no more.
        EXPECT_GE(device.injectedResponsesLeft(), left - 1);
        EXPECT_FALSE(busy->isVisible());
        EXPECT_EQ(LastMessage(applet.dialogs), global::LoadLocalizedText(3828)); // "Reading ... was cancelled. ..."
        device.injectResponseCode(0, 0);
    }
}

// A revision-21 device runs the reference values' step of its own revision:
// a locked device's Save to device refused after that step's first record and
// aborted names what reached the device by the revision-21 step, never by the
// step of revision 20 and earlier that holds the same record, and writes the
// lock again, in English and in German.
TEST(DeviceFunctionsEndWithWhatTheDeviceDid, AnAbortedSaveOnARevision21DeviceNamesItsOwnStepAndLocksAgain)
{
    constexpr uint8_t kWriteMaterials = 158; // after the reference values (156) in the revision-21 step
    struct Language {
        const char* countryCode;
        const char* revision21Step;
        const char* revision20Step;
    };
    const Language languages[] = {
        {"1", "Write the reference values and materials (revision 21 and later)",
         "Write the reference values (revision 20 and earlier)"},
        {"49", "Bezugswerte und Werkstoffe schreiben (Revision 21 und neuer)",
         "Bezugswerte schreiben (Revision 20 und älter)"},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.countryCode);
        CorvaneDeviceApplet applet;
        PIO_REQUIRE_APPLET(applet);
        sim::VariantOptions revision21;
        revision21.revision = 21;
        revision21.multivariable = true;
        QString error;
        ASSERT_TRUE(sim::applyVariant(applet.device.transmitter(), revision21, error)) << error.toStdString();
        applet.PutText(QStringLiteral("&&private&&countrycode"), QLatin1String(language.countryCode));
        frmMain* window = applet.StartConnectedWithTheDevicesDataset();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(applet.Number(QStringLiteral("pbSoftwareRevisionHART")), 21);

        sim::SimTransmitter& device = applet.device.transmitter();
        device.parameters().set(QStringLiteral("pbWriteLock"), 1);
        device.device().writeLock = true;
        applet.PutText(QStringLiteral("pbWriteLock"), QStringLiteral("1"));
        device.injectResponseCode(comm::ResponseCode::AccessRestricted, 1, kWriteMaterials);
        applet.dialogs.AnswerMessage(dialogs::DialogResult::Abort);
        applet.commands.clear();
        ASSERT_TRUE(SavedToDevice(applet, *window)) << LastMessage(applet.dialogs).toStdString();
        ASSERT_TRUE(applet.commands.contains(156)) << "the reference values were not written";

        const QString told = LastMessage(applet.dialogs);
        EXPECT_TRUE(told.contains(QLatin1Char('"') + QString::fromUtf8(language.revision21Step) + QLatin1Char('"')))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QString::fromUtf8(language.revision20Step))) << told.toStdString();
        EXPECT_TRUE(told.contains(global::LoadLocalizedText(3909))) << told.toStdString(); // aborted
        EXPECT_TRUE(told.endsWith(global::LoadLocalizedText(3906))) << told.toStdString(); // the lock on again
        EXPECT_TRUE(device.device().writeLock);
    }
}
