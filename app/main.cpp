#include "app/OmbrolexApplication.h"
#include "app/TerminationSignals.h"
#include "app/UnitStormCalc.h"

int main(int argc, char *argv[])
{
    OmbrolexApplication app(argc, argv);
    OmbrolexApplication::setApplicationName(QStringLiteral("霁川衡流"));
    TFormStormCalc window;
    TerminationSignals::closeOnTermination(&window);
    window.show();
    return app.exec();
}
