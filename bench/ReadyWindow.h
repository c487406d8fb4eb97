// A ready main window for the in-process benchmarks: the offscreen platform,
// the program's application object, the embedded catalogue, the program's
// files in temporary folders, and message boxes turned into a failure note on
// standard error instead of a modal box.
#pragma once

#include "OmbrolexApplication.h"
#include "UnitStormCalc.h"

#include <QTemporaryDir>

#include <memory>

class QListWidget;

class ReadyWindow
{
public:
    // Sets the offscreen platform and creates the application object.
    ReadyWindow(int &argc, char **argv);
    ~ReadyWindow();

    // Shows the window and waits until its first idle moment has run (the
    // catalogue open, the first province and city calculated); false, with
    // a note, when that fails.
    bool start();
    TFormStormCalc &window() { return *m_window; }

    // Selects the province and the city as clicks would, which loads and
    // calculates the city; false, with a note, when either is not listed.
    bool selectCity(const QString &province, const QString &city);
    // Selects a row without running the list's click handler.
    static void selectRow(QListWidget *list, int row);

    // True once a message box would have been shown.
    bool failed() const { return m_failed; }

private:
    std::unique_ptr<OmbrolexApplication> m_application;
    QTemporaryDir m_appDir;
    QTemporaryDir m_settingsDir;
    std::unique_ptr<TFormStormCalc> m_window;
    bool m_failed = false;
};
