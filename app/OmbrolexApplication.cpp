/*
 * Sets up the application object: the constructor installs font substitutes and a Qt translation
 * picked from the system locale. notify() wraps every event delivery, so an OmbrolexError or
 * std::exception that no handler caught ends in the standard error box and the event loop keeps
 * running. The helpers are static, so other classes and start-up code can call them directly.
 */
#include "OmbrolexApplication.h"

#include "OmbrolexError.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "MessageBoxes.h"
#include "UpdateJournal.h"
#include "WindowFont.h"

OmbrolexApplication::OmbrolexApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installFontSubstitutes();
    installQtTranslation(QLocale::system());
}

QString OmbrolexApplication::qtTranslationName(const QLocale &locale)
{
    // Every text of the program is Chinese, so Qt's own texts (context
    // menus, file dialogs, message box buttons) are too: traditional
    // characters where the user reads them, simplified otherwise.
    const bool traditional = locale.language() == QLocale::Chinese
        && (locale.script() == QLocale::TraditionalChineseScript || locale.territory() == QLocale::Taiwan
            || locale.territory() == QLocale::HongKong || locale.territory() == QLocale::Macao);
    // For example, a Chinese locale with Hong Kong as territory gets qtbase_zh_TW, while a Chinese
    // locale for mainland China, or any locale that is not Chinese, gets qtbase_zh_CN.
    return traditional ? QStringLiteral("qtbase_zh_TW") : QStringLiteral("qtbase_zh_CN");
}

bool OmbrolexApplication::installQtTranslation(const QLocale &locale)
{
    // Parented to the application, so a translator that is installed lives as long as the
    // application does; one that fails to load is deleted at once and nothing is installed.
    auto *translator = new QTranslator(qApp);
    if (!translator->load(qtTranslationName(locale), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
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
    // Reached only after an exception was caught and shown: the event counts as not handled.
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

void OmbrolexApplication::repairInterruptedUpdate()
{
    const QString message = TUpdateJournal::repairMessage(TUpdateJournal::repair(applicationDirPath()));
    if (!message.isEmpty())
        MessageBoxes::showNotice(nullptr, message);
}
