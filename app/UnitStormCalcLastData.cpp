// The last-used selection and inputs, kept in options.ini between runs.

#include "UnitStormCalc.h"

#include "ListRows.h"
#include "LastData.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

TLastData TFormStormCalc::lastDataOnScreen() const
{
    TLastData data;
    // With nothing selected (the catalogue never opened) the keys go empty.
    data.province = selectedProvince();
    data.city = selectedCity();
    data.formulaIndex = ComboBoxFormulaInCity->currentIndex();
    const auto edits = inputBoxes();
    for (size_t i = 0; i < edits.size(); ++i)
        data.inputs[i] = edits[i]->text();
    data.showAreaDefine = menu_ShowAreaDefine->isChecked();
    data.pictureFolder = m_pictureFolder;
    data.window = QRect(pos(), centralWidget()->size());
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
    restoreWindowPlace(saved.window);

    const auto edits = inputBoxes();
    for (size_t i = 0; i < edits.size(); ++i) {
        const QString &value = saved.inputs[i];
        if (value.trimmed().isEmpty())
            continue;
        edits[i]->setText(value);
        if (edits[i] == EditRepeatYear) {
            const QSignalBlocker blocker(ComboBoxRepeatYear);
            ComboBoxRepeatYear->setCurrentIndex(ComboBoxRepeatYear->findText(value, Qt::MatchExactly));
        }
    }
    Recalculate();

    // A saved place that is not listed while the custom file is off may be
    // one of the user's own formulas: it is kept for the next start.
    const bool customFileOff = !m_session.customLines().loadError().isEmpty();
    auto fellBack = [&](const QString &savedText) {
        m_lastDataRestored = !customFileOff || savedText.trimmed().isEmpty();
    };

    if (!saved.province.trimmed().isEmpty())
        selectRow(ListBoxProvince, RowOfText(ListBoxProvince, saved.province));
    if (ListBoxProvince->currentRow() < 0) {
        selectRow(ListBoxProvince, 0);
        ListBoxProvinceClick();
        fellBack(saved.province);
        return;
    }
    ListBoxProvinceClick();

    if (!saved.city.trimmed().isEmpty())
        selectRow(ListBoxCity, RowOfText(ListBoxCity, saved.city));
    if (ListBoxCity->currentRow() < 0) {
        selectRow(ListBoxCity, 0);
        ListBoxCityClick();
        fellBack(saved.city);
        return;
    }
    ListBoxCityClick();

    // A saved number that is no item of the box selects the first formula.
    int formula = saved.formulaIndex;
    if (formula < 0 || formula >= ComboBoxFormulaInCity->count())
        formula = 0;
    {
        const QSignalBlocker blocker(ComboBoxFormulaInCity);
        ComboBoxFormulaInCity->setCurrentIndex(formula);
    }
    Recalculate();
    m_lastDataRestored = true;
}

void TFormStormCalc::restoreWindowPlace(const std::optional<QRect> &place)
{
    if (!place)
        return;
    // A place on a screen that is gone (a laptop off its second monitor)
    // keeps the centred default.
    const QScreen *screen = QGuiApplication::screenAt(place->topLeft() + QPoint(40, 20));
    if (!screen)
        return;
    centralWidget()->resize(place->size().expandedTo(centralWidget()->minimumSize()));
    adjustSize();
    move(place->topLeft());
}
