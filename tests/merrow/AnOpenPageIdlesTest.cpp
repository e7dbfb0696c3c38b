// An open page that waits for nothing asks the window for nothing: once it
// has opened and read what it reads, further passes of the event loop deliver
// no layout, resize or paint work to the main window, its frames or the pages,
// apart from what the live values that really changed bring.
#include "DeviceFunctionSupport.h"
#include "platform/applet/NotificationStatistics.h"
#include "platform/loop/EventLoop.h"
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QTimer>
#include <QSet>
#include <QMdiArea>

using namespace merrowtest;

namespace {

const char* const kPages[] = {
    "mnuDeviceIdentification",      "mnuConfigurePressure",          "mnuConfigureStaticPressure",
    "mnuConfigureTemperature",      "mnuConfigureFlow",              "mnuFlowBuffer",
    "mnuConfigureBasicParameter",   "mnuCalibratePressure",          "mnuCalibrateStaticPressure",
    "mnuCalibrateTemperature",      "mnuCalibrateCurrent",           "mnuDisplayMeasuredValues",
    "mnuDisplayBar",                "mnuDisplayDigital",             "mnuDisplayTrend",
    "mnuDiagnosticsStatus",         "mnuDiagnosticsEventCounter",    "mnuDiagnosticsMaxValues",
    "mnuDiagnosticsSimulateCurrent", "mnuDiagnosticsSimulateFlow",
};

// Counts the window work delivered to the main window and everything in it.
class WindowWork : public QObject {
public:
    explicit WindowWork(QWidget& window) : m_window(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~WindowWork() override { QCoreApplication::instance()->removeEventFilter(this); }
    WindowWork(const WindowWork&) = delete;
    WindowWork& operator=(const WindowWork&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::WindowTitleChange: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && (widget == &m_window || m_window.isAncestorOf(widget)))
                ++counts[QStringLiteral("event %1 to %2 \"%3\"")
                             .arg(int(event->type()))
                             .arg(QLatin1String(widget->metaObject()->className()), widget->objectName())];
            break;
        }
        default:
            break;
        }
        return false;
    }
    QString Busiest() const
    {
        QString busiest;
        int most = 0;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it.value() > most) {
                most = it.value();
                busiest = QStringLiteral("%1 x %2").arg(it.key()).arg(most);
            }
        return busiest;
    }
    int Total() const
    {
        int total = 0;
        for (int each : counts)
            total += each;
        return total;
    }
    QMap<QString, int> counts;

private:
    QWidget& m_window;
};

constexpr int kPasses = 400;
constexpr qint64 kWorkPerValue = 30;

void Passes(int count)
{
    for (int pass = 0; pass < count; ++pass) {
        QCoreApplication::processEvents();
        loop::RunPostedCalls();
    }
}

// Runs the loop for about ms, waiting for events rather than spinning.
void RunFor(int ms)
{
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
    loop::RunPostedCalls();
}

// Opening a page leaves work on the widgets' own timers (the MDI area's
// scroll bars, a combo box's list) that comes due some milliseconds later,
// later still on a loaded machine. The page has settled once the window has
// done no more work than its changing values explain for a while; false
// when it never does.
bool SettleOpenedPage(QWidget& window)
{
    constexpr int kSlice = 20;
    constexpr int kQuietSlices = 10;
    QElapsedTimer patience;
    patience.start();
    int quiet = 0;
    while (quiet < kQuietSlices && patience.elapsed() < loopbacktest::kPatienceMs) {
        const qint64 valuesBefore = applet::LiveNotificationsDelivered();
        WindowWork work(window);
        RunFor(kSlice);
        const qint64 values = applet::LiveNotificationsDelivered() - valuesBefore;
        quiet = work.Total() > kWorkPerValue * values ? 0 : quiet + 1;
    }
    return quiet == kQuietSlices;
}

} // namespace

TEST(AnOpenPageIdles, NoOpenPageKeepsTheWindowLayingOutOrPainting)
{
    // The transmitter offers the output-current pages, the flow computer the flow totaliser.
    QSet<QString> opened;
    QStringList found;
    for (const int deviceType : {137, 139}) {
        DeviceApplet applet;
        PIO_REQUIRE_APPLET(applet);
        QString error;
        if (deviceType == 139) {
            ASSERT_TRUE(MakeFlowComputer(applet.device.transmitter(), error)) << error.toStdString();
        }
        frmMain* window = applet.StartConnected(deviceType);
        ASSERT_NE(window, nullptr);
        window->show();
        for (const char* entry : kPages) {
            QAction* action = window->Menu(QLatin1String(entry));
            if (opened.contains(QLatin1String(entry)) || !action || !action->isVisible() || !action->isEnabled())
                continue;
            opened.insert(QLatin1String(entry));
            applet.dialogs.AnswerMessage(dialogs::DialogResult::Yes); // a simulation influences the process
            action->trigger();
            piotest::Settle();
            EXPECT_TRUE(piotest::RunUntil([&] { return window->isEnabled(); })) << entry;
            if (!SettleOpenedPage(*window))
                found << QStringLiteral("%1: the window never stops laying out or painting").arg(QLatin1String(entry));
            const qint64 valuesBefore = applet::LiveNotificationsDelivered();
            WindowWork work(*window);
            Passes(kPasses);
            // A live value that changed may lay out and paint what shows it,
            // once; and a timer of the page may ask for a pass now and then.
            const qint64 values = applet::LiveNotificationsDelivered() - valuesBefore;
            if (work.Total() > kWorkPerValue * values + kPasses / 10)
                found << QStringLiteral("%1: %2 layout and paint events in %3 passes with %4 values changed: %5")
                             .arg(QLatin1String(entry))
                             .arg(work.Total())
                             .arg(kPasses)
                             .arg(values)
                             .arg(work.Busiest());
            applet.dialogs.AnswerMessage(dialogs::DialogResult::Yes);
            window->findChild<QMdiArea*>()->closeAllSubWindows();
            piotest::Settle();
        }
    }
    for (const char* entry : kPages)
        if (!opened.contains(QLatin1String(entry)))
            found << QStringLiteral("%1: never offered, never checked").arg(QLatin1String(entry));
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
