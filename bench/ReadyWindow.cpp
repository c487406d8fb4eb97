/*
 * Sets up the program's main window for measurement, running offscreen with its files in two
 * temporary folders. Any message box is turned into a line on standard error and a failure flag.
 * start shows the window and pumps events until it reports itself started or 30 seconds pass.
 * selectCity then drives the province and city lists by calling their click handlers directly.
 */
#include "ReadyWindow.h"

#include "ListRows.h"
#include "MessageBoxes.h"
#include "OmbrolexError.h"

#include <QDeadlineTimer>
#include <QListWidget>

#include <cstdio>

namespace {

constexpr int StartTimeoutMs = 30000;

} // namespace

ReadyWindow::ReadyWindow(int &argc, char **argv)
{
    // This must come before the application object exists, because Qt chooses the platform plugin
    // when that object is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<OmbrolexApplication>(argc, argv);
    OmbrolexApplication::setApplicationName(QStringLiteral("霁川衡流"));
    // The lambda captures this, so the destructor must clear the sink before the object goes.
    MessageBoxes::setSink([this](MessageBoxes::Kind, const QString &caption, const QString &text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        m_failed = true;
    });
}

ReadyWindow::~ReadyWindow()
{
    // The window goes first, so any box raised while it is destroyed still reaches this object's
    // sink.
    m_window.reset();
    MessageBoxes::setSink({});
}

bool ReadyWindow::start()
{
    // The folders are created with the object, and either is invalid if its creation failed.
    if (!m_appDir.isValid() || !m_settingsDir.isValid()) {
        std::fprintf(stderr, "cannot create temporary folders\n");
        return false;
    }
    m_window = std::make_unique<TFormStormCalc>(TAppPaths::under(m_appDir.path(), m_settingsDir.path()));
    m_window->show();
    const QDeadlineTimer deadline(StartTimeoutMs);
    // Each round processes events for at most 50 ms, then checks the start flag and the deadline
    // again.
    while (!m_window->isStarted() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!m_window->isStarted()) {
        std::fprintf(stderr, "the main window did not start\n");
        return false;
    }
    // A window that started but raised a message box on the way still counts as failed.
    return !m_failed;
}

void ReadyWindow::selectRow(QListWidget *list, int row)
{
    // Blocking signals keeps the row change from firing the list's handlers, so the loading
    // happens only through the explicit click call.
    const QSignalBlocker blocker(list);
    list->setCurrentRow(row);
}

bool ReadyWindow::selectCity(const QString &province, const QString &city)
{
    TFormStormCalc &window = *m_window;
    const int provinceRow = RowOfText(window.ListBoxProvince, province);
    if (provinceRow < 0) {
        std::fprintf(stderr, "province %s is not listed\n", qPrintable(province));
        return false;
    }
    try {
        selectRow(window.ListBoxProvince, provinceRow);
        // The province click fills the city list, so the city can only be looked up afterwards.
        window.ListBoxProvinceClick();
        const int cityRow = RowOfText(window.ListBoxCity, city);
        if (cityRow < 0) {
            std::fprintf(stderr, "city %s is not listed\n", qPrintable(city));
            return false;
        }
        selectRow(window.ListBoxCity, cityRow);
        window.ListBoxCityClick();
    } catch (const OmbrolexError &error) {
        std::fprintf(stderr, "%s %s: %s\n", qPrintable(province), qPrintable(city), qPrintable(error.message()));
        return false;
    }
    return !m_failed;
}
