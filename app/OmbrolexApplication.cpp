#include "app/OmbrolexApplication.h"

#include "data/OmbrolexError.h"

#include "app/MessageBoxes.h"

#include <QFont>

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
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                               {QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")});
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")});
}
