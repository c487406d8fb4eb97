#include "TerminationCleanup.h"

#include <QByteArray>
#include <QFile>

#ifdef Q_OS_UNIX
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace TerminationCleanup {

namespace {

struct State
{
    std::recursive_mutex lock;
    QByteArray path;
};

// Never destroyed: the waiting thread may still use it while the process
// exits.
State &TheState()
{
    static State *state = new State;
    return *state;
}

#ifdef Q_OS_UNIX
[[noreturn]] void WaitForTermination(sigset_t handled)
{
    int signal = 0;
    while (::sigwait(&handled, &signal) != 0) {
    }
    // Kept locked: the run must not go on to print after this.
    TheState().lock.lock();
    if (!TheState().path.isEmpty())
        ::unlink(TheState().path.constData());
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Not reached: the default action of these signals ends the process.
    ::_exit(128 + signal);
}
#endif

#ifdef Q_OS_WIN
// Windows calls this on a thread of its own for Ctrl+C, Ctrl+Break and the
// console closing, so it may take the lock like the waiting thread above.
BOOL WINAPI OnConsoleControl(DWORD)
{
    // Kept locked: the run must not go on to print after this.
    TheState().lock.lock();
    if (!TheState().path.isEmpty())
        ::DeleteFileW(reinterpret_cast<LPCWSTR>(QFile::decodeName(TheState().path).utf16()));
    // Not handled: the default handler ends the process as before.
    return FALSE;
}
#endif

} // namespace

void install()
{
    TheState();
#ifdef Q_OS_UNIX
    sigset_t handled;
    sigemptyset(&handled);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current = {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        sigaddset(&handled, signal);
    }
    if (::pthread_sigmask(SIG_BLOCK, &handled, nullptr) != 0)
        return;
    std::thread(WaitForTermination, handled).detach();
#endif
#ifdef Q_OS_WIN
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#endif
}

void removeOnTermination(const QString &path)
{
    const TSignalsHeld held;
    TheState().path = QFile::encodeName(path);
}

void forget()
{
    const TSignalsHeld held;
    TheState().path.clear();
}

TSignalsHeld::TSignalsHeld() : m_lock(TheState().lock)
{
}

} // namespace TerminationCleanup
