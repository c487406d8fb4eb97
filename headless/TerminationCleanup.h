// The temporary catalogue of ombrolex-calc removed when a termination signal
// (SIGTERM, SIGINT, SIGHUP) ends the run, as the window removes its own.
//
// The tool runs no event loop while it calculates, so the window's way (a
// pipe that wakes the loop) would wait for the calculation to end. Instead
// every thread keeps these signals blocked and one thread of our own waits
// for them with sigwait(2): it removes the recorded file, then lets the
// signal end the process with its default action, so the caller still sees
// the run killed by it. Being an ordinary thread, it can take the same lock
// under which the run creates, records and opens, or removes and forgets, the
// file: a signal never finds a file created but not yet recorded.
//
// Windows has no such signals; a console control handler (Ctrl+C, Ctrl+Break,
// the console closing) does the same there, on a thread Windows starts.
#pragma once

#include <QString>

#include <mutex>

namespace TerminationCleanup {

// Call first in main, before any other thread starts (threads inherit the
// blocked signals). A signal the process ignores (SIGHUP under nohup) stays
// ignored.
void install();

// The file to remove on a termination signal; replaces any earlier one.
void removeOnTermination(const QString &path);
// Nothing to remove any more.
void forget();

// While it lives, a termination signal waits: hold it from creating the file
// until it is recorded and nothing would create it again once removed (a
// database open creates a missing file), and around removing and forgetting
// it. The rest of the run goes on while the signal removes the file.
class TSignalsHeld
{
public:
    TSignalsHeld();

private:
    std::lock_guard<std::recursive_mutex> m_lock;
};

} // namespace TerminationCleanup
