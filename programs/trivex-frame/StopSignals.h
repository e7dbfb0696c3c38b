#pragma once
// SIGINT, SIGTERM and SIGHUP as events of the Qt event loop. The handler only writes
// the signal's number into a pipe; the loop reads it and calls onStop, so
// the frame can abort what runs, close the device's session and say so. A
// second signal of either kind ends the program at once, as does the first
// when the loop stops running for kGraceSeconds after it (a step that does
// not return to the loop, a write to an output nobody reads): then with the
// exit code of a stopped command and a line on standard error. While the
// outcome of the command's function is decided (SetOutcomeDecided), the
// first signal ends nothing of itself; once the command's outcome is told
// (Settle), no signal changes it. Install catches the signals before
// anything else of the program runs; a signal caught before the loop runs is
// told to onStop as soon as it does.
#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;
class QTimer;

class StopSignals : public QObject {
public:
    // The exit code of a command ended by a signal.
    static constexpr int kExitStopped = 1;
    static constexpr unsigned kGraceSeconds = 2;
    static constexpr int kHeartbeatMs = 500;

    // Catches the stop signals from now on (again: nothing); false when they
    // cannot be caught (InstallError says why). Needs no application object.
    static bool Install();
    static const QString& InstallError();

    // Only one instance at a time: the handlers are process-wide. Installs
    // them when Install has not.
    explicit StopSignals(std::function<void(int)> onStop);
    // Settles: the process ends as its command decided.
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Why the signals are not caught; empty when they are.
    const QString& Error() const { return InstallError(); }
    // The signal received, 0 while none was (also before the loop ran).
    int Received() const;
    // "SIGINT", "SIGTERM", "SIGHUP".
    static QString Name(int signal);
    // The lines the program ends with at a signal in German instead of English.
    static void SpeakGerman(bool german);

    // Whether the function the command waited for has ended, so that a
    // first signal does not stop it any more: only a second one ends the
    // program then.
    static void SetOutcomeDecided(bool decided);
    // The command's outcome is decided: from now on to the process's end
    // the stop signals are ignored.
    static void Settle();
    // While held, a second signal does not end the program at once: the
    // steps that run (the write that locks the device again, the close of
    // the device's session) are bounded by their own time. Released, a
    // second signal that came meanwhile ends it.
    static void HoldSecond(bool hold);
    // Whether a second signal came while held.
    static bool SecondHeld();

private:
    void OnReadable();

    std::function<void(int)> m_onStop;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_heartbeat = nullptr;
    int m_received = 0;
};
