// The cost of the open display windows: the main window on the simulated
// transmitter (in process, HART-IP on loopback) with the measured-values
// window, a bar display and a trend display open, offscreen, opened from the
// Display menu as a user opens them. A manual clock makes each iteration one
// second of the device's time. Reported: the HART transactions per second,
// the value updates the windows received per second (notifications of their
// live items, less what the main window alone receives), and the process CPU
// time per update (the simulator runs in the same process and is counted too).
// And the CPU seconds per second of the wall clock with each page open alone
// and nothing to do but show its live values: an open page that waits for
// nothing costs next to nothing.
#include "bench/LoopbackBenchSupport.h"
#include "merrow/shell/MerrowClasses.h"
#include "merrow/shell/frmMain.h"
#include "merrow/shell/global.h"
#include "platform/applet/AppletClasses.h"
#include "platform/applet/AppletHost.h"
#include "platform/applet/AppletTrace.h"
#include "platform/applet/NotificationStatistics.h"
#include "platform/applet/clsAppletItemManager.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/comm/server/HartCommServer.h"
#include "platform/dialogs/ScopedDialogService.h"
#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/loop/EventLoop.h"
#include "platform/loop/ManualClock.h"
#include "platform/loop/ScopedTimerService.h"
#include "sim/SimServer.h"
#include "tests/common/HartLoopbackSupport.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

using benchsupport::Settle;
using benchsupport::Release;

constexpr const char* kWindows[] = {"mnuDisplayMeasuredValues", "mnuDisplayBar", "mnuDisplayTrend"};
constexpr int kBaselineSeconds = 10;

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Seconds(loop::ManualClock& clock, const comm::HartCommServer& server, int seconds)
{
    for (int i = 0; i < seconds; ++i) {
        clock.Advance(1000);
        Settle(clock, server);
    }
}

// The main window on the simulated transmitter with the flow function,
// connected; window stays null when that failed, and error says why.
struct ConnectedMainWindow {
    ConnectedMainWindow()
    {
        previousSink = applet::AppletTrace::SetSink([](applet::AppletTrace::Level, const QString&) {});
        if (!device.listen(QHostAddress::LocalHost, 0)) {
            error = "the simulator cannot listen on loopback";
            return;
        }
        applet::RegisterClasses();
        merrow::RegisterClasses();
        host = automation::ClassRegistry::instance().Create<applet::AppletHost>(applet::kAppletHostProgId);
        int32_t code = -1;
        host->fncInit(QStringLiteral(TRIVEX_STAGED_DESCRIPTION), QString(), QString(), code);
        host->GetItemManager(manager);
        if (code != 0 || !manager) {
            error = "no staged Trivex description";
            return;
        }
        // A HART transmitter with the flow function, whose Display menu offers all windows.
        int32_t failed = 0;
        manager->PutStringValue(manager->HandleOf(QStringLiteral("pbSoftwareSpecifics")),
                                QStringLiteral("004607215000"), failed);
        for (const auto& [name, value] : {std::pair{"ptrbModulType", 1}, {"pbMultivariableFunction", 1},
                                          {"mvModeBlkActual", 8}, {"_mfrDeviceTypeHART", 137},
                                          {"&&private_FDT&&EngineeringContext", 0xAC}})
            manager->fncPutUintValue(manager->HandleOf(QLatin1String(name)), value, failed);
        // That variant is the dataset as the project holds it, not an edit of the
        // user's: the change mark starts clear, so that a window that changed a
        // value would show as a question when the main window closes.
        manager->fncPutUintValue(manager->HandleOf(QStringLiteral("&&private&&Dirty")), 0, failed);
        server = std::make_shared<comm::HartCommServer>();
        host->StartSingleView(QStringLiteral("MdiMain"), code);
        Settle(clock, *server);
        frmMain* main = global::MainWindow();
        server->SetCommunication(loopbacktest::LocalChannel(device.port()), code);
        host->fncSetCServer(server, code);
        host->Connect(0, code);
        const int32_t connectItem = manager->HandleOf(loopbacktest::kConnectItem);
        double connected = 0;
        for (int spin = 0; spin < 100000 && connected != 2; ++spin) {
            manager->fncGetUIntValue(connectItem, connected, failed);
            clock.Advance(0);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (!main || connected != 2) {
            error = "the main window did not connect to the simulator";
            return;
        }
        main->MDIForm_Activate();
        Settle(clock, *server);
        window = main;
    }
    ~ConnectedMainWindow()
    {
        if (window) {
            window->close();
            Settle(clock, *server);
        }
        if (host && server)
            Release(host, server, clock);
        applet::AppletTrace::SetSink(previousSink);
    }
    ConnectedMainWindow(const ConnectedMainWindow&) = delete;
    ConnectedMainWindow& operator=(const ConnectedMainWindow&) = delete;

    // In the order they are made: the clock and the scripted dialogs are in
    // place before anything of the window runs.
    loop::ManualClock clock;
    loop::ScopedTimerService scoped{clock};
    dialogs::ScriptedDialogService dialogs;
    dialogs::ScopedDialogService dialogScope{dialogs};
    applet::AppletTrace::Sink previousSink;
    sim::SimServer device;
    std::shared_ptr<applet::AppletHost> host;
    std::shared_ptr<applet::clsAppletItemManager> manager;
    std::shared_ptr<comm::HartCommServer> server;
    frmMain* window = nullptr;
    const char* error = nullptr;
};

void OpenDisplayWindows(benchmark::State& state)
{
    ConnectedMainWindow main;
    if (main.error) {
        state.SkipWithError(main.error);
        return;
    }
    int64_t transactions = 0;
    QObject::connect(&main.device, &sim::SimServer::requestHandled, [&](int, int) { ++transactions; });
    loop::ManualClock& clock = main.clock;
    const comm::HartCommServer& server = *main.server;

    // What the main window alone is told of live values.
    qint64 before = applet::LiveNotificationsDelivered();
    Seconds(clock, server, kBaselineSeconds);
    const double baselinePerSecond =
        static_cast<double>(applet::LiveNotificationsDelivered() - before) / kBaselineSeconds;

    for (const char* entry : kWindows) {
        QAction* action = main.window->Menu(QLatin1String(entry));
        if (!action || !action->isEnabled()) {
            state.SkipWithError("a display window cannot be opened");
            return;
        }
        action->trigger();
        Settle(clock, server);
    }
    Seconds(clock, server, 2); // the first reads and the range values
    transactions = 0;
    before = applet::LiveNotificationsDelivered();
    const double cpuBefore = ProcessCpuSeconds();

    int64_t seconds = 0;
    for (auto _ : state) {
        clock.Advance(1000);
        Settle(clock, server);
        ++seconds;
    }
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double updates = static_cast<double>(applet::LiveNotificationsDelivered() - before)
                         - baselinePerSecond * static_cast<double>(seconds);
    state.counters["transactions_per_s"] =
        benchmark::Counter(static_cast<double>(transactions) / static_cast<double>(seconds));
    state.counters["window_updates_per_s"] = benchmark::Counter(updates / static_cast<double>(seconds));
    state.counters["main_window_updates_per_s"] = benchmark::Counter(baselinePerSecond);
    state.counters["cpu_us_per_update"] = benchmark::Counter(updates > 0 ? cpu * 1e6 / updates : 0.0);
    // Windows that only show values ask nothing, at their end or the main window's.
    if (!main.dialogs.Errors().isEmpty())
        state.SkipWithError(main.dialogs.Errors().join(QStringLiteral("; ")).toStdString().c_str());
}

// Every page a user opens from the menus, by its menu entry.
constexpr const char* kPages[] = {
    "mnuDeviceIdentification",     "mnuConfigurePressure",        "mnuConfigureStaticPressure",
    "mnuConfigureTemperature",     "mnuConfigureFlow",            "mnuConfigureBasicParameter",
    "mnuCalibratePressure",        "mnuCalibrateStaticPressure",  "mnuCalibrateTemperature",
    "mnuCalibrateCurrent",         "mnuDisplayMeasuredValues",    "mnuDisplayBar",
    "mnuDisplayDigital",           "mnuDisplayTrend",             "mnuDiagnosticsStatus",
    "mnuDiagnosticsEventCounter",  "mnuDiagnosticsMaxValues",     "mnuDiagnosticsSimulateCurrent",
    "mnuDiagnosticsSimulateFlow",
};

// The CPU time the process takes per second of the wall clock with one page
// open and nothing else to do: the loop waits for its events as the program's
// does, the device's clock going with the wall clock, so the live values the
// page shows are read as often as the program reads them.
void IdleWithPageOpen(benchmark::State& state)
{
    const char* entry = kPages[state.range(0)];
    state.SetLabel(entry);
    ConnectedMainWindow main;
    if (main.error) {
        state.SkipWithError(main.error);
        return;
    }
    QAction* action = main.window->Menu(QLatin1String(entry));
    if (!action || !action->isVisible() || !action->isEnabled()) {
        state.SkipWithError("the page cannot be opened");
        return;
    }
    main.dialogs.AnswerMessage(dialogs::DialogResult::Yes); // a simulation influences the process
    action->trigger();
    Seconds(main.clock, *main.server, 3); // what the page reads as it opens
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuSeconds();
        QElapsedTimer elapsed;
        elapsed.start();
        qint64 followed = 0;
        QTimer wake; // wakes the waiting loop when the device's next timer falls due
        wake.setSingleShot(true);
        while (elapsed.elapsed() < 1000) {
            const qint64 left = 1000 - elapsed.elapsed();
            const qint64 due = main.clock.MsUntilNextTimer();
            wake.start(static_cast<int>(due < 0 ? left : std::min(due, left)));
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const qint64 now = elapsed.elapsed();
            main.clock.Advance(now - followed);
            followed = now;
        }
        cpu += ProcessCpuSeconds() - cpuBefore;
        wall += static_cast<double>(elapsed.elapsed()) / 1000.0;
    }
    state.counters["cpu_s_per_s"] = benchmark::Counter(wall > 0 ? cpu / wall : 0.0);
    main.dialogs.AnswerMessage(dialogs::DialogResult::Yes); // a simulation ends as its page closes
}

} // namespace

// One minute of the device's time with the three windows open.
BENCHMARK(OpenDisplayWindows)->Iterations(60)->Unit(benchmark::kMillisecond);
// Three seconds with each page open alone.
BENCHMARK(IdleWithPageOpen)->DenseRange(0, std::size(kPages) - 1)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
