// Cancel in the busy window while the device answers busy, on a real X server
// with a window manager, pressed as a hand presses it: the mouse button goes
// down on Cancel and comes up a moment later, or Space on the button, the
// program's own loop running in between. The device answers busy only once
// the upload has read its first blocks, so the window has been through the
// steps of the transfer before: it stayed up through them (a window hidden
// and shown again between two steps drops the click). Either stops the Load
// from device at once, and the end says that the user cancelled it, not that
// the device was busy.
#include "tests/merrow/endtoend/CorvaneDeviceApplet.h"
#include "mvtrivexbusywindow/ctlBusyWindow.h"
#include "mvtrivexbusywindow/frmBusyWindow.h"
#include "platform/comm/hart/HartStatus.h"
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace merrowtest;

namespace {

// "Reading the data from the device was cancelled. ..."
constexpr int16_t kUploadCancelledText = 3828;
// How long a hand holds the button down.
constexpr int kHeldDownMs = 150;
// More busy answers than the record rules repeat a record for.
constexpr int kBusyAnswers = 1000;
// The temperature block's read, a later step of the upload.
constexpr uint8_t kTemperatureBlockRead = 149;

// The program's loop runs, as it runs between a press and a release.
void RunFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(CancelInTheBusyWindow, AClickOrSpaceStopsALoadFromABusyDeviceAtOnceAndSaysItWasCancelled)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on an X server (scripts/with-x-server)";
    for (const bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "a click" : "Space");
        CorvaneDeviceApplet applet;
        PIO_REQUIRE_APPLET(applet);
        frmMain* window = applet.StartConnectedWithTheDevicesDataset(137);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        frmBusyWindow* busy = window->ctlBusyWindow1()->BusyWindow();
        ASSERT_NE(busy, nullptr);
        QPushButton* cancel = busy->cmdCancel();
        QObject counting;
        int shown = 0;
        QObject::connect(window->ctlBusyWindow1(), &ctlBusyWindow::DisableWindow, &counting, [&] { ++shown; });

        sim::SimTransmitter& device = applet.device.transmitter();
        device.injectResponseCode(comm::ResponseCode::Busy, kBusyAnswers, kTemperatureBlockRead);
        const size_t told = applet.dialogs.Requests().size();
        applet.PutNumber(QStringLiteral("&&private&&Dirty"), 0); // no question about the project first
        applet.Trigger(*window, "mnuDeviceLoadFromDevice");
        // Shown, painted and offering Cancel while the device's answers are repeated.
        ASSERT_TRUE(piotest::RunUntil([&] {
            return busy->isVisible() && cancel->isEnabled() && device.injectedResponsesLeft() < kBusyAnswers - 2;
        }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(busy));
        EXPECT_EQ(shown, 1) << "the busy window went and came back between the steps of the transfer";
        EXPECT_FALSE(window->isEnabled());
        if (mouse) {
            QTest::mousePress(cancel, Qt::LeftButton, Qt::NoModifier, cancel->rect().center());
            RunFor(kHeldDownMs);
            QTest::mouseRelease(cancel, Qt::LeftButton, Qt::NoModifier, cancel->rect().center());
        } else {
            busy->activateWindow();
            cancel->setFocus(Qt::OtherFocusReason);
            QTest::keyPress(cancel, Qt::Key_Space);
            RunFor(kHeldDownMs);
            QTest::keyRelease(cancel, Qt::Key_Space);
        }
        const int leftAtRelease = device.injectedResponsesLeft();
        ASSERT_TRUE(piotest::RunUntil([&] {
            return window->PendingFunction() == frmMain::Pending::None && applet.dialogs.Requests().size() > told;
        })) << "busy answers given since the release: " << leftAtRelease - device.injectedResponsesLeft();
        // At once: no more than the answer on its way and one repeat.
        EXPECT_LE(leftAtRelease - device.injectedResponsesLeft(), 2);
        const QString message = LastMessage(applet.dialogs);
        EXPECT_TRUE(message.startsWith(global::LoadLocalizedText(kUploadCancelledText))) << message.toStdString();
        EXPECT_FALSE(message.contains(comm::responseCodeName(comm::ResponseCode::Busy))) << message.toStdString();
        device.injectResponseCode(0, 0);
        EXPECT_TRUE(piotest::RunUntil([&] {
            return window->isEnabled() && !busy->isVisible() && applet.Text(QStringLiteral("currentSequence")).isEmpty();
        }));
    }
}
