#include "app/OmbrolexApplication.h"

#include "data/OmbrolexError.h"

#include "app/widgets/MessageBoxes.h"
#include "app/drawing/WindowFont.h"

OmbrolexApplication::OmbrolexApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installFontSubstitutes();
}

bool OmbrolexApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const OmbrolexError &error) {
        showUncaughtError(error.message());
    } catch (const std::exception &error) {
        showUncaughtError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void OmbrolexApplication::showUncaughtError(const QString &message)
{
    MessageBoxes::showErrorWithCaption(activeWindow(), applicationName(), message);
}

void OmbrolexApplication::installFontSubstitutes()
{
    InstallFontSubstitutes();
}
