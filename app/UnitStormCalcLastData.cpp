// The last-used selection and inputs, kept in options.ini between runs.

#include "UnitStormCalc.h"

#include "LastData.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

TLastData TFormStormCalc::lastDataOnScreen() const
{
    // With nothing selected (the catalogue never opened) the keys go empty.
    TLastData data = m_presenter.selection();
    data.showAreaDefine = menu_ShowAreaDefine->isChecked();
    data.pictureFolder = m_pictureFolder;
    // The client area on the screen, which setGeometry() takes back as it
    // is: the frame a window manager adds is not counted twice. Maximised,
    // the place it had before, so that un-maximising after the next start
    // goes back there.
    data.maximized = isMaximized();
    data.window = data.maximized && normalGeometry().isValid() ? normalGeometry() : geometry();
    return data;
}

// A session that restored the state saves all of it. One that did not (start
// failed, or the saved selection lies in a custom file that did not load)
// saves only what the user changed after start-up, and a session that never
// reached the first idle moment saves nothing: the user's saved state is not
// overwritten by defaults.
void TFormStormCalc::SaveLastData()
{
    if (m_lastDataRestored) {
        lastDataOnScreen().write(paths().OptionsIniPath);
        return;
    }
    if (m_lastDataBaseline)
        lastDataOnScreen().write(paths().OptionsIniPath, &*m_lastDataBaseline);
}

void TFormStormCalc::LoadLastData()
{
    const TLastData saved = TLastData::read(paths().OptionsIniPath);
    menu_ShowAreaDefine->setChecked(saved.showAreaDefine);
    m_pictureFolder = saved.pictureFolder;
    restoreWindowPlace(saved.window, saved.maximized);

    m_lastDataRestored = m_presenter.restore(saved);
}

void TFormStormCalc::restoreWindowPlace(const std::optional<QRect> &place, bool maximized)
{
    if (!place)
        return;
    // A place on a screen that is gone (a laptop off its second monitor)
    // keeps the centred default.
    const QScreen *screen = QGuiApplication::screenAt(place->topLeft() + QPoint(40, 20));
    if (!screen)
        return;
    setGeometry(QRect(place->topLeft(), place->size().expandedTo(minimumSizeHint())));
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}
