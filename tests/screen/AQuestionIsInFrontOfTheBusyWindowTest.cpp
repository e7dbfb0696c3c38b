// What the device's refusal asks or tells, on a real X server with a window
// manager, while the program's own loop runs: the question is in front and
// painted, so the user reads what is asked before answering, and the busy
// window beside it is painted too (or hidden), never a black square.
#include "tests/merrow/endtoend/CorvaneDeviceApplet.h"
#include "mvtrivexbusywindow/ctlBusyWindow.h"
#include "merrow/pages/frmSimulateCurrent.h"
#include "mvtrivexbusywindow/frmBusyWindow.h"
#include "platform/dialogs/QtDialogService.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace merrowtest;

namespace {

constexpr int kFixedCurrentCommand = 40;
constexpr uint8_t kAccessRestricted = 16;
constexpr int kLimitResetCommand = 163;
constexpr int kLookEveryMs = 250;

QString Dpi()
{
    return QString::number(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
}

// The share of a window's area on the screen, outside the window in front of
// it, that is black: about 1 for a window the program has not painted, a
// little for the text of one it has.
double BlackShare(QWidget& window, const QRect& inFront = QRect())
{
    const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const double scale = shown.width() / std::max(1.0, static_cast<double>(area.width()));
    qint64 looked = 0;
    qint64 black = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (inFront.contains(area.topLeft() + QPoint(qRound(x / scale), qRound(y / scale))))
                continue;
            ++looked;
            if ((shown.pixel(x, y) & 0xFFFFFF) == 0)
                ++black;
        }
    return looked == 0 ? 0 : static_cast<double>(black) / static_cast<double>(looked);
}

// The program's windows as the window manager stacks them, the one in front last.
QList<WId> Stacking()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    xprop.waitForFinished();
    const QString line = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    QList<WId> windows;
    for (const QString& id : line.mid(line.indexOf(QLatin1Char('#')) + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        windows << id.trimmed().toULongLong(nullptr, 16);
    return windows;
}

// The top-level X window of a widget: the window manager stacks the frame
// around it, and lists the widget's own window.
bool InFrontOf(const QWidget& front, const QWidget& behind)
{
    const QList<WId> stacking = Stacking();
    const qsizetype a = stacking.indexOf(front.winId());
    const qsizetype b = stacking.indexOf(behind.winId());
    return a >= 0 && b >= 0 && a > b;
}

// Shows each question as the program does and, while its own loop runs as it
// runs for the user, looks at the screen as the user sees it; then answers
// Abort. The looks are timers of that loop, as the painting of the windows is.
class LookingDialogService : public dialogs::QtDialogService {
public:
    // name: the screen is saved as question-NAME-DPI.png when TRIVEX_SCREENSHOT_DIR is set.
    LookingDialogService(frmBusyWindow& busy, const QString& name) : m_busy(busy), m_name(name) {}

    QStringList found;
    int asked = 0;

protected:
    dialogs::DialogResult OnShowMessage(const dialogs::MessageBoxRequest& request) override
    {
        ++asked;
        const auto box = CreateMessageBox(request);
        int looks = 0;
        QTimer look;
        look.setInterval(kLookEveryMs);
        QObject::connect(&look, &QTimer::timeout, box.get(), [&] {
            if (Look(*box, ++looks >= kLooks)) {
                look.stop();
                Answer(*box);
            }
        });
        look.start();
        // A loop whose timers never run would keep the question open for good.
        std::atomic<bool> answered{false};
        std::thread guard([&] {
            for (int waited = 0; waited < loopbacktest::kPatienceMs && !answered; waited += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!answered)
                QMetaObject::invokeMethod(box.get(), [&] {
                    found << QStringLiteral("the question's loop never ran its timers: nothing was painted");
                    Answer(*box);
                }, Qt::QueuedConnection);
        });
        box->exec();
        answered = true;
        guard.join();
        return AnswerOf(*box, request.buttons);
    }

private:
    static constexpr int kLooks = 120; // half a minute for a loaded machine; a look that finds all well ends at once
    // Far more than the text of a painted window; an unpainted one is black all over.
    static constexpr double kUnpainted = 0.3;

    // True once the question is in front and both windows are painted, or at the last look.
    bool Look(QMessageBox& box, bool last)
    {
        const double question = box.isVisible() ? BlackShare(box) : 1;
        const double busy = m_busy.isVisible() ? BlackShare(m_busy, box.frameGeometry()) : 0;
        const bool inFront = !m_busy.isVisible() || InFrontOf(box, m_busy);
        if ((question >= kUnpainted || busy >= kUnpainted || !inFront) && !last)
            return false;
        if (question >= kUnpainted)
            found << QStringLiteral("the question is not painted: %1 of it is black").arg(question);
        if (!inFront)
            found << QStringLiteral("the busy window covers the question");
        if (busy >= kUnpainted)
            found << QStringLiteral("the busy window beside the question is not painted: %1 of it is black").arg(busy);
        if (const QString folder = qEnvironmentVariable("TRIVEX_SCREENSHOT_DIR"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QDir(folder).filePath(QStringLiteral("question-%1-%2.png").arg(m_name, Dpi())));
        }
        return true;
    }

    static void Answer(QMessageBox& box)
    {
        if (QAbstractButton* abort = box.button(QMessageBox::Abort))
            abort->click();
        else
            box.reject();
    }

    frmBusyWindow& m_busy;
    QString m_name;
};

// Runs the program's own loop, as it runs for the user, until the user was asked.
bool RunUntilAsked(const LookingDialogService& looking)
{
    QEventLoop program;
    QTimer asked;
    QObject::connect(&asked, &QTimer::timeout, &program, [&] {
        if (looking.asked > 0)
            program.quit();
    });
    asked.start(kLookEveryMs);
    QTimer::singleShot(loopbacktest::kPatienceMs, &program, &QEventLoop::quit);
    program.exec();
    return looking.asked > 0;
}

} // namespace

TEST(AQuestionIsInFrontOfTheBusyWindow, ARefusalAsksInFrontAndTheBusyWindowIsPaintedOrHidden)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on an X server (scripts/with-x-server)";
    CorvaneDeviceApplet applet;
    PIO_REQUIRE_APPLET(applet);
    frmMain* window = applet.StartConnectedWithTheDevicesDataset(137);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    frmBusyWindow* busy = window->ctlBusyWindow1()->BusyWindow();
    ASSERT_NE(busy, nullptr);
    const auto settled = [&] {
        return piotest::RunUntil([&] {
            return applet.Text(QStringLiteral("currentSequence")).isEmpty() && window->isEnabled() && !busy->isVisible();
        });
    };
    QStringList found;

    // The device refuses to end the output current's simulation (access
    // restricted): the page tells the user so.
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Yes); // a simulation influences the process
    applet.Trigger(*window, "mnuDiagnosticsSimulateCurrent");
    piotest::Settle();
    auto* simulation = FindPage<frmSimulateCurrent>(*window);
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(piotest::RunUntil([&] { return simulation->chkSimulate()->isEnabled() && window->isEnabled(); }));
    simulation->chkSimulate()->click();
    ASSERT_TRUE(piotest::RunUntil([&] { return window->isEnabled() && !simulation->SequenceRunning(); }));
    {
        LookingDialogService looking(*busy, QStringLiteral("simulation-end"));
        dialogs::ScopedDialogService scope(looking);
        applet.device.transmitter().injectResponseCode(kAccessRestricted, 1, kFixedCurrentCommand);
        simulation->chkSimulate()->click();
        ASSERT_TRUE(RunUntilAsked(looking));
        ASSERT_TRUE(settled());
        for (const QString& finding : looking.found)
            found << QStringLiteral("ending the simulation: ") + finding;
    }
    // The simulation ends as the page closes.
    applet.dialogs.AnswerMessage(dialogs::DialogResult::Yes);
    simulation->parentWidget()->close();
    ASSERT_TRUE(settled());

    // The device refuses the limit-violation reset of the page of the limit
    // violations: the user is asked whether to retry, ignore or abort while
    // the busy window shows the reset.
    applet.Trigger(*window, "mnuDiagnosticsEventCounter");
    piotest::Settle();
    ASSERT_TRUE(piotest::RunUntil([&] { return window->isEnabled(); }));
    {
        LookingDialogService looking(*busy, QStringLiteral("limit-reset"));
        dialogs::ScopedDialogService scope(looking);
        applet.device.transmitter().injectResponseCode(kAccessRestricted, 1, kLimitResetCommand);
        int32_t result = -1;
        applet.host->ForceSequence(QStringLiteral("ResetEventCounter0"), result);
        ASSERT_EQ(result, 0);
        ASSERT_TRUE(RunUntilAsked(looking));
        ASSERT_TRUE(settled());
        for (const QString& finding : looking.found)
            found << QStringLiteral("resetting the limit violations: ") + finding;
    }
    EXPECT_TRUE(found.isEmpty()) << "at " << Dpi().toStdString() << " dpi:\n" << found.join(QLatin1Char('\n')).toStdString();
}
