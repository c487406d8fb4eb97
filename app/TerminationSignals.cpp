/*
 * Turns SIGTERM, SIGINT and SIGHUP into an event-loop wake-up by the self-pipe pattern. The
 * handler writes one byte to a socket pair, a QSocketNotifier on the other end fires in the GUI
 * thread, and the GUI thread reads the byte and closes the window. On other platforms nothing is
 * installed.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace TerminationSignals {

#ifdef Q_OS_UNIX
namespace {

int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: wake the event loop through the pipe.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void closeOnTermination(QWidget *window)
{
    // If the socket pair cannot be made, no handler is installed and the signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window, notifier] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        // Disabled after the first signal, so the window is closed only once.
        notifier->setEnabled(false);
        window->close();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
#else
void closeOnTermination(QWidget *)
{
}
#endif

} // namespace TerminationSignals
