#include "fennick/services/RegistrationStop.h"
#include <array>
#include <csignal>

namespace {

struct StopSignal {
    int number;
    const char* name;
};
constexpr std::array<StopSignal, 3> kStopSignals{{{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}}};

volatile sig_atomic_t g_received = 0;
int g_depth = 0;
std::array<struct sigaction, kStopSignals.size()> g_earlier{};

void OnSignal(int signal)
{
    if (g_received == 0)
        g_received = signal;
}

// Puts the handler in place of each stop signal's disposition, the earlier
// ones kept; with keepIgnored, a signal ignored so far stays ignored.
void InstallHandler(bool keepIgnored)
{
    g_received = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No restart: a run that waits for the catalogue's lock learns of the
    // signal and gives up; every read and write of the run repeats a call
    // that a signal interrupted.
    action.sa_flags = 0;
    for (size_t i = 0; i < kStopSignals.size(); ++i) {
        ::sigaction(kStopSignals[i].number, nullptr, &g_earlier[i]);
        if (!keepIgnored || g_earlier[i].sa_handler != SIG_IGN)
            ::sigaction(kStopSignals[i].number, &action, nullptr);
    }
}

} // namespace

RegistrationStop::RegistrationStop()
{
    // An instance inside another (the program's, around a run's) keeps what
    // the outer one caught.
    if (g_depth++ > 0)
        return;
    InstallHandler(false);
}

void RegistrationStop::CatchFromTheStart()
{
    // Never undone: the program's own instance that outlives every other.
    if (g_depth++ > 0)
        return;
    InstallHandler(true);
    sigset_t stops;
    sigemptyset(&stops);
    for (const StopSignal& stop : kStopSignals)
        sigaddset(&stops, stop.number);
    ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

RegistrationStop::~RegistrationStop()
{
    if (--g_depth > 0)
        return;
    for (size_t i = 0; i < kStopSignals.size(); ++i)
        ::sigaction(kStopSignals[i].number, &g_earlier[i], nullptr);
}

int RegistrationStop::Received()
{
    return g_received;
}

QString RegistrationStop::Name(int signal)
{
    for (const StopSignal& stop : kStopSignals)
        if (stop.number == signal)
            return QString::fromLatin1(stop.name);
    return QStringLiteral("signal %1").arg(signal);
}
