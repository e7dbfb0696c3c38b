// Functions the user starts from a page or the Device menu, refused by the
// device while the component library's record rules run beside the window:
// "command not implemented" (64), which the rules take silently, and "write
// protected" (7), where the user answers the rules' question with Ignore or
// Abort. Each function says once that it was not carried out and why, takes
// an earlier success off the status line, and gives the window back; a page
// shows what the device does after the refusal; and a reset of the device's
// extreme values leaves the dataset as it was.
#include "merrow/pages/frmCalibrateCurrent.h"
#include "merrow/pages/frmCalibratePressure.h"
#include "merrow/pages/frmCalibrateStaticPressure.h"
#include "merrow/pages/frmCalibrateTemperature.h"
#include "merrow/pages/frmConfigPressure.h"
#include "merrow/pages/frmEventCounter.h"
#include "merrow/pages/frmFlowBuffer.h"
#include "merrow/pages/frmMaxValues.h"
#include "merrow/pages/frmSimulateCurrent.h"
#include "merrow/pages/frmStatus.h"
#include "corvane/frame/clsHandleDataBurn.h"
#include "corvane/frame/clsStartAlwaysView.h"
#include "mvtrivexbusywindow/ctlBusyWindow.h"
#include "mvtrivexbusywindow/frmBusyWindow.h"
#include "platform/applet/AppletItem.h"
#include "platform/applet/Description.h"
#include "platform/comm/hart/HartStatus.h"
#include "platform/controls/PioLabelTextUnit.h"
#include "sim/SimOptions.h"
#include "sim/Totaliser.h"
#include "tests/merrow/endtoend/CorvaneDeviceApplet.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <vector>

using namespace merrowtest;

namespace {

using dialogs::DialogResult;

constexpr uint8_t kNotImplemented = 64;
constexpr uint8_t kWriteProtected = 7;

class RefusedFunctions : public ::testing::Test {
protected:
    // The window on the flow computer, which offers the totaliser and the
    // operation mode, or on the transmitter, which has the current output.
    void Start(bool flowComputer)
    {
        ASSERT_TRUE(applet.Ready()) << "no staged Trivex description";
        QString error;
        if (flowComputer) {
            ASSERT_TRUE(MakeFlowComputer(device(), error)) << error.toStdString();
        }
        device().device().totaliser.select(sim::Totaliser::Volume);
        window = applet.StartConnectedWithTheDevicesDataset(flowComputer ? 139 : 137);
        ASSERT_NE(window, nullptr);
    }

    sim::SimTransmitter& device() { return applet.device.transmitter(); }

    // The command of the sequence's first record, the one that acts.
    uint8_t CommandOf(const char* sequence) const
    {
        const auto description = applet.manager->GetDescription();
        const applet::DescSequence* found = description->FindSequence(QLatin1String(sequence));
        const applet::DescRecord* record = found && !found->records.isEmpty() ? description->FindRecord(found->records.front()) : nullptr;
        return record ? static_cast<uint8_t>(record->command) : 0;
    }

    // Lets the device refuse the sequence's command with code (times over,
    // for a command the device is also asked cyclically), presses, and checks
    // that the window told once what was not done and why, and nothing else;
    // the user answers the record rules' question about code 7 with rulesAnswer.
    void ExpectRefusalTold(uint8_t code, const char* sequence, int16_t notDone, const std::function<void()>& press,
                           std::vector<DialogResult> confirmations = {}, DialogResult rulesAnswer = DialogResult::Ignore,
                           int times = 1)
    {
        SCOPED_TRACE(std::string(sequence) + " refused with " + std::to_string(code));
        const uint8_t command = CommandOf(sequence);
        ASSERT_NE(command, 0);
        ASSERT_TRUE(piotest::RunUntil([&] { return window->isEnabled() && applet.Text(QStringLiteral("currentSequence")).isEmpty(); }));
        global::ShowStatus(QStringLiteral("An earlier function ended well."));
        for (const DialogResult answer : confirmations)
            applet.dialogs.AnswerMessage(answer);
        if (code != kNotImplemented)
            applet.dialogs.AnswerMessage(rulesAnswer); // the record rules ask
        device().injectResponseCode(code, times, command);
        const size_t before = applet.dialogs.Requests().size();
        applet.commands.clear();
        press();
        // The reason in words, as the command line names the code.
        const QString reason =
            global::FillPlaceholders(global::LoadLocalizedText(3995), {comm::responseCodeName(code, command), code});
        ASSERT_TRUE(piotest::RunUntil([&] {
            return applet.dialogs.Requests().size() > before && LastMessage(applet.dialogs).contains(reason)
                && window->isEnabled() && applet.SequenceState(sequence) == 0;
        })) << LastMessage(applet.dialogs).toStdString() << "; window enabled " << window->isEnabled() << ", running \""
            << applet.Text(QStringLiteral("currentSequence")).toStdString() << "\", state " << applet.SequenceState(sequence);
        piotest::Settle();
        device().injectResponseCode(0, 0);
        EXPECT_TRUE(applet.commands.contains(command));
        int toldTimes = 0;
        for (size_t i = before; i < applet.dialogs.Requests().size(); ++i)
            toldTimes += applet.dialogs.Requests()[i].text.contains(reason) ? 1 : 0;
        EXPECT_EQ(toldTimes, 1);
        EXPECT_EQ(applet.dialogs.PendingAnswers(), 0);
        const QString told = LastMessage(applet.dialogs);
        EXPECT_TRUE(told.contains(global::LoadLocalizedText(notDone).section(QStringLiteral("%1"), 0, 0)))
            << told.toStdString();
        EXPECT_TRUE(told.contains(global::LoadLocalizedText(3996))) << told.toStdString();
        EXPECT_TRUE(window->PanelText(4).isEmpty()) << "success shown: " << window->PanelText(4).toStdString();
        // A page that reads the device again after the refusal gives the window back after it.
        EXPECT_TRUE(piotest::RunUntil([&] { return window->isEnabled(); }));
    }

    CorvaneDeviceApplet applet;
    frmMain* window = nullptr;
};

} // namespace

TEST_F(RefusedFunctions, EveryFunctionRefusedWith64OrWith7AndIgnoreSaysWhyAndShowsNoSuccess)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    for (const uint8_t code : {kNotImplemented, kWriteProtected}) {
        auto* maxValues = OpenPage<frmMaxValues>(applet, *window, "mnuDiagnosticsMaxValues");
        ASSERT_NE(maxValues, nullptr);
        ASSERT_TRUE(piotest::RunUntil([&] { return maxValues->Command1(0)->isEnabled(); }));
        ExpectRefusalTold(code, "ResetMaxValues0", 3879, [&] { maxValues->Command1(0)->click(); });
        auto* counters = OpenPage<frmEventCounter>(applet, *window, "mnuDiagnosticsEventCounter");
        ASSERT_NE(counters, nullptr);
        ASSERT_TRUE(piotest::RunUntil([&] { return counters->Command1(0)->isEnabled(); }));
        ExpectRefusalTold(code, "ResetEventCounter0", 3879, [&] { counters->Command1(0)->click(); });

        // Every balance point of every calibration page.
        const auto calibrate = [&](CalibrationPage* page, std::initializer_list<const char*> sequences) {
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(piotest::RunUntil([&] { return page->cmdAbgleichpunkt(0)->isEnabled() && window->isEnabled(); }));
            int row = 0;
            for (const char* sequence : sequences) {
                // The refused entry gives way to the point the device holds.
                const QString typed = QStringLiteral("0.125");
                page->txtAbgleichpunkt(row)->setText(typed);
                ExpectRefusalTold(code, sequence, 3872, [&] { page->cmdAbgleichpunkt(row)->click(); });
                EXPECT_TRUE(piotest::RunUntil([&] { return page->txtAbgleichpunkt(row)->text() != typed; }));
                EXPECT_TRUE(global::ParseNumber(page->txtAbgleichpunkt(row)->text()).has_value());
                ++row;
            }
            page->parentWidget()->close();
        };
        calibrate(OpenPage<frmCalibratePressure>(applet, *window, "mnuCalibratePressure"),
                  {"SetPtrbCalPointLo", "SetPtrbCalPointHi", "SetPtrbTemperatureTrimValue"});
        calibrate(OpenPage<frmCalibrateStaticPressure>(applet, *window, "mnuCalibrateStaticPressure"),
                  {"SetPtrbStaticPressureCalPointLo", "SetPtrbStaticPressureCalPointHi"});
        calibrate(OpenPage<frmCalibrateTemperature>(applet, *window, "mnuCalibrateTemperature"),
                  {"SetTemperatureCalPointLo", "SetTemperatureCalPointHi"});

        auto* flow = OpenFlowSimulation(applet, *window);
        ASSERT_NE(flow, nullptr);
        ExpectRefusalTold(code, "SetMvSimulation", 3902, [&] {
            flow->chkSimulate(0)->setChecked(true);
            flow->cmdSetSimulation()->click();
        });
        EXPECT_FALSE(flow->chkSimulate(0)->isChecked());
        flow->parentWidget()->close();

        // The totaliser, integrating, is not stopped; nor deleted.
        auto* totaliser = OpenPage<frmFlowBuffer>(applet, *window, "mnuFlowBuffer");
        ASSERT_NE(totaliser, nullptr);
        if (!device().device().totaliser.running()) {
            ASSERT_TRUE(piotest::RunUntil([&] { return totaliser->cmdAction(frmFlowBuffer::Start)->isEnabled(); }));
            totaliser->cmdAction(frmFlowBuffer::Start)->click();
            ASSERT_TRUE(piotest::RunUntil([&] { return device().device().totaliser.running() && window->isEnabled(); }));
        }
        ASSERT_TRUE(piotest::RunUntil([&] { return totaliser->cmdAction(frmFlowBuffer::Stop)->isEnabled(); }));
        ExpectRefusalTold(code, "SetPidModeBlk", 3997, [&] { totaliser->cmdAction(frmFlowBuffer::Stop)->click(); });
        EXPECT_TRUE(device().device().totaliser.running());
        EXPECT_EQ(applet.Number(QStringLiteral("pidModeBlkNormal")), frmFlowBuffer::Start);
        ExpectRefusalTold(code, "SetPidModeBlk", 3997, [&] { totaliser->cmdAction(frmFlowBuffer::DeleteAll)->click(); },
                          {DialogResult::Ok});
        totaliser->parentWidget()->close();

        // The operation mode is not switched on, and the connection stays.
        ExpectRefusalTold(code, "SetPidFfScale", 3991, [&] { applet.Trigger(*window, "mnuDeviceModbusOn"); },
                          {DialogResult::Ok});
        EXPECT_EQ(applet.Number(loopbacktest::kConnectItem), 2);
        const QString message = device().device().message;
        ExpectRefusalTold(code, "InitiateFactoryReset", 3812, [&] { applet.Trigger(*window, "mnuDeviceFactoryReset"); },
                          {DialogResult::Ok});
        EXPECT_EQ(device().device().message, message);
        EXPECT_EQ(window->PendingFunction(), frmMain::Pending::None);
        ExpectRefusalTold(code, "SetDisableBurnDelay", 3818, [&] { applet.Trigger(*window, "mnuDeviceBurnData"); });
        EXPECT_EQ(window->PendingFunction(), frmMain::Pending::None);
    }
}

TEST_F(RefusedFunctions, TheOutputCurrentRefusedWith64OrWith7AndIgnoreSaysWhyAndStaysAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    for (const uint8_t code : {kNotImplemented, kWriteProtected}) {
        // The output current: its fixed level, and the trim at a level the device took.
        auto* current = OpenPage<frmCalibrateCurrent>(applet, *window, "mnuCalibrateCurrent");
        ASSERT_NE(current, nullptr);
        ASSERT_TRUE(piotest::RunUntil([&] { return current->optAbgleich(4)->isEnabled(); }));
        ExpectRefusalTold(code, "SetLevelCurr", 3862, [&] { current->optAbgleich(4)->click(); });
        EXPECT_FALSE(device().device().fixedCurrent.has_value());
        current->optAbgleich(4)->click();
        ASSERT_TRUE(piotest::RunUntil([&] { return window->isEnabled() && device().device().fixedCurrent == 4.0f; }));
        current->txtMeasPvCurrLevel(4)->ValueField()->setText(QStringLiteral("4"));
        ExpectRefusalTold(code, "SetMeasPvCurrLevelZero", 3862, [&] { current->cmdAbgleichen()->click(); });
        current->optAbgleich(0)->click();
        ASSERT_TRUE(piotest::RunUntil([&] { return window->isEnabled() && !device().device().fixedCurrent; }));
        current->parentWidget()->close();

        // The simulation, with the calibration page open beside it: each
        // refusal is told once, and the box shows what the device does.
        applet.dialogs.AnswerMessage(DialogResult::Yes); // the simulation influences the process
        auto* simulation = OpenPage<frmSimulateCurrent>(applet, *window, "mnuDiagnosticsSimulateCurrent");
        ASSERT_NE(simulation, nullptr);
        ASSERT_NE(OpenPage<frmCalibrateCurrent>(applet, *window, "mnuCalibrateCurrent"), nullptr);
        ASSERT_TRUE(piotest::RunUntil([&] { return simulation->chkSimulate()->isEnabled() && window->isEnabled(); }));
        simulation->txtStromwert()->setText(QStringLiteral("12"));
        ExpectRefusalTold(code, "SetLevelCurr", 3862, [&] { simulation->chkSimulate()->click(); });
        EXPECT_TRUE(LastMessage(applet.dialogs).endsWith(global::LoadLocalizedText(3864)))
            << LastMessage(applet.dialogs).toStdString();
        EXPECT_FALSE(device().device().fixedCurrent.has_value());
        EXPECT_FALSE(simulation->chkSimulate()->isChecked());
        EXPECT_TRUE(simulation->txtStromwert()->isEnabled());
        simulation->chkSimulate()->click();
        ASSERT_TRUE(piotest::RunUntil([&] {
            return window->isEnabled() && device().device().fixedCurrent == 12.0f && !simulation->SequenceRunning();
        }));
        ExpectRefusalTold(code, "SetLevelCurr", 3862, [&] { simulation->chkSimulate()->click(); });
        // The message ends with what the device does: the page already shows it.
        EXPECT_TRUE(LastMessage(applet.dialogs).endsWith(
            global::FillPlaceholders(global::LoadLocalizedText(3863), {simulation->txtStromwert()->text()})))
            << LastMessage(applet.dialogs).toStdString();
        EXPECT_EQ(device().device().fixedCurrent, 12.0f);
        EXPECT_TRUE(simulation->chkSimulate()->isChecked());
        FindPage<frmCalibrateCurrent>(*window)->parentWidget()->close();
        ASSERT_TRUE(piotest::RunUntil([&] { return !FindPage<frmCalibrateCurrent>(*window); }));

        // Closing, the user ends the simulation and the device refuses: the
        // page goes and says that the output stays fixed.
        applet.dialogs.AnswerMessage(DialogResult::Yes); // end the simulation
        if (code == kWriteProtected)
            applet.dialogs.AnswerMessage(DialogResult::Ignore);
        applet.dialogs.AnswerMessage(DialogResult::Ok);
        device().injectResponseCode(code, 1, CommandOf("SetLevelCurr"));
        const QString level = simulation->txtStromwert()->text();
        simulation->parentWidget()->close();
        ASSERT_TRUE(piotest::RunUntil([&] { return !FindPage<frmSimulateCurrent>(*window) && window->isEnabled(); }));
        // What was not done, why, and what the device does now.
        const QStringList told = LastMessage(applet.dialogs).split(QLatin1Char('\n'));
        ASSERT_EQ(told.size(), 3) << LastMessage(applet.dialogs).toStdString();
        EXPECT_EQ(told[0], global::LoadLocalizedText(2122));
        EXPECT_EQ(told[1], global::FillPlaceholders(global::LoadLocalizedText(3995),
                                                    {comm::responseCodeName(code, CommandOf("SetLevelCurr")), code})
                               + QLatin1Char(' ') + global::LoadLocalizedText(3996));
        EXPECT_EQ(told[2], global::FillPlaceholders(global::LoadLocalizedText(3863), {level}));
        EXPECT_EQ(device().device().fixedCurrent, 12.0f);
        EXPECT_EQ(applet.dialogs.PendingAnswers(), 0);
        device().device().fixedCurrent.reset();

    }
}

TEST_F(RefusedFunctions, AResetOfTheExtremeValuesLeavesTheDatasetAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    auto* maxValues = OpenPage<frmMaxValues>(applet, *window, "mnuDiagnosticsMaxValues");
    ASSERT_NE(maxValues, nullptr);
    ASSERT_TRUE(piotest::RunUntil([&] { return maxValues->Command1(0)->isEnabled(); }));
    const auto held = [&](const char* item) {
        return applet.manager->Item(applet.manager->HandleOf(QLatin1String(item)))->Value();
    };
    device().setAppliedValue(sim::Measured::DifferentialPressure, 10.0);
    // A change mark left by writes that gave the values back, and none.
    for (const double mark : {1.0, 0.0}) {
        SCOPED_TRACE(mark);
        applet.PutNumber(QStringLiteral("&&private&&Dirty"), mark);
        const QVariant minimum = held("ptrbMinSensorValue");
        const QVariant maximum = held("ptrbMaxSensorValue");
        applet.commands.clear();
        maxValues->Command1(0)->click();
        ASSERT_TRUE(piotest::RunUntil([&] {
            return applet.commands.contains(164) && window->isEnabled() && applet.SequenceState("ResetMaxValues0") == 0;
        }));
        piotest::Settle();
        EXPECT_EQ(window->PanelText(4), global::LoadLocalizedText(3878));
        // The device starts over from the pressure now; the dataset holds what it held.
        EXPECT_NEAR(device().device().extremes.extremes(0).lowest, 10.0, 1e-6);
        EXPECT_EQ(held("ptrbMinSensorValue"), minimum);
        EXPECT_EQ(held("ptrbMaxSensorValue"), maximum);
        EXPECT_EQ(applet.Number(QStringLiteral("&&private&&Dirty")), mark);
    }
    // Nothing changed, nothing asked.
    const size_t before = applet.dialogs.Requests().size();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(applet.dialogs.Requests().size(), before);
}

TEST_F(RefusedFunctions, ThePressurePageAndTheSelfTestNameTheReasonAlsoAfterAbort)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    auto* pressure = OpenPage<frmConfigPressure>(applet, *window, "mnuConfigurePressure");
    ASSERT_NE(pressure, nullptr);
    ASSERT_TRUE(piotest::RunUntil([&] { return pressure->cmdMesswerkschieflageAbgleichen()->isEnabled(); }));
    pressure->optProzessdruckuebernahme()->click();
    for (const uint8_t code : {kNotImplemented, kWriteProtected}) {
        ExpectRefusalTold(code, "SetSecondaryVariable1Zero", 2704,
                          [&] { pressure->cmdMesswerkschieflageAbgleichen()->click(); }, {DialogResult::Ok});
        ExpectRefusalTold(code, "SetPtrbLowerRangeValue", 2704, [&] { pressure->cmdSetLowerRangeValue()->click(); });
        ExpectRefusalTold(code, "SetPtrbUpperRangeValue", 2704, [&] { pressure->cmdSetUpperRangeValue()->click(); });
    }
    // Aborted at the record rules' question, the function still names the device's reason.
    ExpectRefusalTold(kWriteProtected, "SetPtrbUpperRangeValue", 2704,
                      [&] { pressure->cmdSetUpperRangeValue()->click(); }, {}, DialogResult::Abort);
    // The zero adjustment's code 9 is the applied pressure's, not the range's:
    // the question and the end say so.
    constexpr uint8_t kAppliedTooHigh = 9;
    const size_t asked = applet.dialogs.Requests().size();
    ExpectRefusalTold(kAppliedTooHigh, "SetSecondaryVariable1Zero", 2704,
                      [&] { pressure->cmdMesswerkschieflageAbgleichen()->click(); }, {DialogResult::Ok},
                      DialogResult::Abort);
    const QString meaning = comm::responseCodeName(kAppliedTooHigh, CommandOf("SetSecondaryVariable1Zero"));
    EXPECT_EQ(meaning, "Applied Process Too High");
    ASSERT_GT(applet.dialogs.Requests().size(), asked + 1);
    // The question names what was being done and the command.
    const QString question = applet.dialogs.Requests()[asked + 1].text;
    EXPECT_TRUE(question.endsWith(QStringLiteral(" (command %1):\n%2").arg(int(CommandOf("SetSecondaryVariable1Zero"))).arg(meaning)))
        << question.toStdString();
    // The end names the function by its title.
    EXPECT_TRUE(LastMessage(applet.dialogs).startsWith(global::LoadLocalizedText(2126) + QStringLiteral(": ")))
        << LastMessage(applet.dialogs).toStdString();
    pressure->parentWidget()->close();

    // A factory reset the device refuses with "access restricted", aborted at the question.
    constexpr uint8_t kAccessRestricted = 16;
    ExpectRefusalTold(kAccessRestricted, "InitiateFactoryReset", 3812,
                      [&] { applet.Trigger(*window, "mnuDeviceFactoryReset"); }, {DialogResult::Ok}, DialogResult::Abort);

    // The self-test the device answers "command not supported" (its status is
    // also read cyclically, so every read of it is refused meanwhile).
    auto* status = OpenPage<frmStatus>(applet, *window, "mnuDiagnosticsStatus");
    ASSERT_NE(status, nullptr);
    auto* selftest = status->findChild<QPushButton*>(QStringLiteral("cmdSelftest"));
    ASSERT_NE(selftest, nullptr);
    ASSERT_TRUE(piotest::RunUntil([&] { return selftest->isEnabled() && window->isEnabled(); }));
    ExpectRefusalTold(kNotImplemented, "GetDiagnosis", 3999, [&] { selftest->click(); }, {}, DialogResult::Ignore,
                      1000);
}

// The device refuses the immediate data save ("Straight EEPROM data save")
// and the user aborts at the record rules' question, or passes it over: the
// save is over, so nothing waits for the device to save (no check of its
// diagnosis runs, the busy window holds nothing), and the next function, the
// output current's fixed level, shows a busy window of its own, without the
// save's text, that goes when the level is set.
TEST_F(RefusedFunctions, ARefusedDataSaveIsOverAndTheNextFunctionShowsNothingOfIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    constexpr uint8_t kDeviceSpecificError = 6;
    frmBusyWindow* busy = window->ctlBusyWindow1()->BusyWindow();
    ASSERT_NE(busy, nullptr);
    std::shared_ptr<clsHandleDataBurn> watch;
    for (const auto& view : applet.manager->RegisteredViews())
        if (const auto frame = std::dynamic_pointer_cast<clsStartAlwaysView>(view))
            watch = std::dynamic_pointer_cast<clsHandleDataBurn>(frame->Components().Item(QStringLiteral("clsHandleDataBurn")));
    ASSERT_TRUE(watch);
    QStringList shownTexts;
    QObject::connect(window->ctlBusyWindow1(), &ctlBusyWindow::DisableWindow, window,
                     [&] { shownTexts << busy->lblDeviceStatus()->text(); });
    const QString saveText = QStringLiteral("Burning EEPROM data ...");
    for (const auto& [answer, notDone] : {std::pair{DialogResult::Abort, int16_t(3824)}, std::pair{DialogResult::Ignore, int16_t(3818)}}) {
        SCOPED_TRACE(static_cast<int>(answer));
        ExpectRefusalTold(kDeviceSpecificError, "SetDisableBurnDelay", notDone,
                          [&] { applet.Trigger(*window, "mnuDeviceBurnData"); }, {}, answer);
        EXPECT_FALSE(watch->Watching());
        EXPECT_EQ(applet.SequenceState("CheckDataBurn"), 0);
        EXPECT_FALSE(busy->Held());
        EXPECT_FALSE(busy->isVisible());
        EXPECT_EQ(window->PendingFunction(), frmMain::Pending::None);

        auto* current = OpenPage<frmCalibrateCurrent>(applet, *window, "mnuCalibrateCurrent");
        ASSERT_NE(current, nullptr);
        ASSERT_TRUE(piotest::RunUntil([&] { return current->optAbgleich(4)->isEnabled() && window->isEnabled(); }));
        shownTexts.clear();
        current->optAbgleich(4)->click();
        ASSERT_TRUE(piotest::RunUntil([&] {
            return device().device().fixedCurrent == 4.0f && window->isEnabled() && !busy->isVisible()
                && applet.Text(QStringLiteral("currentSequence")).isEmpty();
        })) << "busy window shown " << busy->isVisible() << ", held " << busy->Held() << ": "
            << busy->lblDeviceStatus()->text().toStdString();
        EXPECT_FALSE(shownTexts.contains(saveText)) << shownTexts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(watch->Watching());
        current->optAbgleich(0)->click();
        ASSERT_TRUE(piotest::RunUntil([&] { return window->isEnabled() && !device().device().fixedCurrent; }));
        current->parentWidget()->close();
        ASSERT_TRUE(piotest::RunUntil([&] { return !FindPage<frmCalibrateCurrent>(*window) && window->isEnabled(); }));
    }
}
