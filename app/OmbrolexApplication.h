// The application object. Qt lets no exception cross the event loop, so every
// event passes notify() here: an error no handler caught is shown in the
// standard error box and the loop goes on.
#pragma once

#include <QApplication>

class OmbrolexApplication : public QApplication
{
public:
    OmbrolexApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The standard error box for an error no handler caught.
    static void showUncaughtError(const QString &message);
    // Fonts of the Windows originals, replaced by Noto CJK where missing.
    static void installFontSubstitutes();
    // Qt's own texts in Chinese; false when the translation is not there.
    static bool installQtTranslation(const QLocale &locale);
    static QString qtTranslationName(const QLocale &locale);
    // Finishes or undoes an update the last run left half installed, before
    // anything of the program folder is read, and tells the user which.
    static void repairInterruptedUpdate();
};
