/*
 * Starts the desktop program. It sets the application's name, icon and desktop file name and
 * repairs an interrupted update before the main window is built; termination signals close that
 * window.
 */
#include "OmbrolexApplication.h"
#include "TerminationSignals.h"
#include "UnitStormCalc.h"
#include "ApplicationIcon.h"

int main(int argc, char *argv[])
{
    OmbrolexApplication app(argc, argv);
    OmbrolexApplication::setApplicationName(QStringLiteral("霁川衡流"));
    OmbrolexApplication::setWindowIcon(ApplicationIcon());
    OmbrolexApplication::setDesktopFileName(QStringLiteral("com.nubexora.Ombrolex"));
    OmbrolexApplication::repairInterruptedUpdate();
    TFormStormCalc window;
    TerminationSignals::closeOnTermination(&window);
    window.show();
    return app.exec();
}
