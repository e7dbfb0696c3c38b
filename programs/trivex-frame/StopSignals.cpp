#include "StopSignals.h"
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A closed terminal or a dropped remote session (SIGHUP) stops a command as SIGTERM does.
constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

// Read end [0] for the loop, write end [1] for the handler.
int g_pipe[2] = {-1, -1};
// The first stop signal caught; 0 while none was.
volatile sig_atomic_t g_caught = 0;
// The function's outcome is decided: the first signal ends nothing.
volatile sig_atomic_t g_decided = 0;
// A second signal waits for the step that runs; and whether one came.
volatile sig_atomic_t g_holdSecond = 0;
volatile sig_atomic_t g_secondHeld = 0;
// The handler's lines in German (SpeakGerman).
volatile sig_atomic_t g_german = 0;

// A line of the handler in English and German, chosen without a call a
// handler may not make.
struct SignalWords {
    const char* english;
    const char* german;
};
const char* In(const SignalWords& words)
{
    return g_german != 0 ? words.german : words.english;
}
const SignalWords kStoppedBy = {"trivex-frame: stopped by ", "trivex-frame: angehalten durch "};
const SignalWords kASignal = {"a signal", "ein Signal"};
const SignalWords kHeldAgain = {
    "trivex-frame: stopped again: the program ends once the write lock is back and the device's session is closed\n",
    "trivex-frame: erneut angehalten: das Programm endet, sobald der Schreibschutz zurück und die Sitzung des "
    "Geräts geschlossen ist\n"};
const SignalWords kAgainAtOnce = {" again: the program ends at once\n", " erneut: das Programm endet sofort\n"};
const SignalWords kNotGettingOn = {": the frame does not get on with the stop: the program ends at once\n",
                                   ": der Rahmen kommt mit dem Anhalten nicht voran: das Programm endet sofort\n"};
const SignalWords kAgainNow = {" again: the program ends now\n", " erneut: das Programm endet jetzt\n"};
const SignalWords kSignalNumber = {"signal %1", "Signal %1"};

// Ends the program in kGraceSeconds unless this is called again, while a
// signal was caught and the outcome is still open.
void PutOffTheEnd()
{
    if (g_caught != 0 && g_decided == 0)
        ::alarm(StopSignals::kGraceSeconds);
}

// Only what a signal handler may call. Standard error that takes nothing
// now (a full pipe nobody reads) gets nothing: the program must end.
void WriteError(const char* text)
{
    pollfd error{STDERR_FILENO, POLLOUT, 0};
    if (::poll(&error, 1, 0) != 1 || (error.revents & POLLOUT) == 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

const char* SignalText(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return In(kASignal);
    }
}

[[noreturn]] void EndAtOnce(int signal, const SignalWords& why)
{
    WriteError(In(kStoppedBy));
    WriteError(SignalText(signal));
    WriteError(In(why));
    ::_exit(StopSignals::kExitStopped);
}

void OnSignal(int signal)
{
    const int saved = errno;
    if (g_caught != 0 && g_holdSecond != 0) {
        if (g_secondHeld == 0)
            WriteError(In(kHeldAgain));
        g_secondHeld = signal;
        errno = saved;
        return;
    }
    if (g_caught != 0)
        EndAtOnce(signal, kAgainAtOnce);
    g_caught = signal;
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    // Ends the program unless the loop runs (StopSignals::OnReadable).
    PutOffTheEnd();
    errno = saved;
}

void OnGraceEnded(int)
{
    EndAtOnce(g_caught, kNotGettingOn);
}

void Catch(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int stop : kStopSignals)
        sigaddset(&action.sa_mask, stop);
    sigaddset(&action.sa_mask, SIGALRM);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

QString& InstallErrorText()
{
    static QString text;
    return text;
}

} // namespace

bool StopSignals::Install()
{
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        InstallErrorText() =
            QStringLiteral("no pipe for the stop signals: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    InstallErrorText().clear();
    Catch(SIGALRM, OnGraceEnded);
    for (const int stop : kStopSignals)
        Catch(stop, OnSignal);
    return true;
}

const QString& StopSignals::InstallError()
{
    return InstallErrorText();
}

StopSignals::StopSignals(std::function<void(int)> onStop)
    : m_onStop(std::move(onStop))
{
    if (!Install())
        return;
    // A signal caught before is still in the pipe: the notifier tells it.
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::OnReadable);
}

int StopSignals::Received() const
{
    return m_received != 0 ? m_received : static_cast<int>(g_caught);
}

StopSignals::~StopSignals()
{
    Settle();
    if (g_pipe[0] >= 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

QString StopSignals::Name(int signal)
{
    if (std::find(kStopSignals.begin(), kStopSignals.end(), signal) != kStopSignals.end())
        return QString::fromLatin1(SignalText(signal));
    return QString::fromUtf8(In(kSignalNumber)).arg(signal);
}

void StopSignals::SpeakGerman(bool german)
{
    g_german = german ? 1 : 0;
}

void StopSignals::SetOutcomeDecided(bool decided)
{
    g_decided = decided ? 1 : 0;
    if (decided)
        ::alarm(0);
    else
        PutOffTheEnd();
}

void StopSignals::HoldSecond(bool hold)
{
    g_holdSecond = hold ? 1 : 0;
    if (!hold && g_secondHeld != 0)
        EndAtOnce(g_secondHeld, kAgainNow);
}

bool StopSignals::SecondHeld()
{
    return g_secondHeld != 0;
}

void StopSignals::Settle()
{
    for (const int signal : kStopSignals)
        std::signal(signal, SIG_IGN);
    std::signal(SIGALRM, SIG_IGN);
    ::alarm(0);
}

void StopSignals::OnReadable()
{
    // While the loop runs, the frame ends the command in order: each turn
    // of the heartbeat puts the end off. A step that keeps the loop from
    // running for kGraceSeconds (one that does not return, a write to an
    // output nobody reads) no longer holds the program.
    if (!m_heartbeat) {
        m_heartbeat = new QTimer(this);
        connect(m_heartbeat, &QTimer::timeout, this, [] { PutOffTheEnd(); });
        m_heartbeat->start(kHeartbeatMs);
    }
    char number = 0;
    while (::read(g_pipe[0], &number, 1) == 1) {
        if (m_received != 0)
            continue;
        m_received = static_cast<unsigned char>(number);
        if (m_onStop)
            m_onStop(m_received);
    }
}

namespace {

// Runs before the program's own static objects are built, which takes a
// while in a program this size: the stop signals are caught from its start.
void InstallBeforeStaticObjects()
{
    StopSignals::Install();
}

[[maybe_unused]] __attribute__((used, section(".preinit_array"))) void (*const kInstallEarly)() =
    &InstallBeforeStaticObjects;

} // namespace
