#pragma once
// SIGINT, SIGTERM and SIGHUP while a registration or an unregistration runs.
// The handler only notes the signal; the run asks before its first write
// whether one came. Until then a signal ends the run with nothing changed;
// once the writes have begun the run finishes them, so the catalogue and the
// category store are changed together or not at all.
#include <QString>

class RegistrationStop {
public:
    // Catches the signals until it goes; the earlier handlers come back then.
    // Instances nest: only the outermost installs and restores.
    RegistrationStop();
    ~RegistrationStop();
    RegistrationStop(const RegistrationStop&) = delete;
    RegistrationStop& operator=(const RegistrationStop&) = delete;

    // Catches the signals from here to the program's end: the program's
    // first step, before the libraries' initialisers and the application
    // object, so that no moment is left in which a stop signal ends the run
    // unsaid. A signal that was ignored when the program started (nohup, a
    // background job) stays ignored. The signals are unblocked: one that
    // came before the program ran, while its starter blocked it, arrives now.
    // Instances made later nest inside.
    static void CatchFromTheStart();

    // The first signal caught since the outermost instance was made; 0
    // while none was.
    static int Received();
    // "SIGINT", "SIGTERM", "SIGHUP".
    static QString Name(int signal);
};
