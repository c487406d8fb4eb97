// Termination requests from outside (SIGTERM, SIGINT, SIGHUP: a logout, a
// kill, Ctrl+C in a terminal) close the main window through its ordinary
// shut-down, so the settings are saved and the temporary catalogue deleted.
#pragma once

class QWidget;

namespace TerminationSignals {

// Closes the window when a termination signal arrives. Call once, from the
// GUI thread, before the event loop runs.
void closeOnTermination(QWidget *window);

} // namespace TerminationSignals
