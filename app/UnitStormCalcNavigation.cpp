// Province, city and formula navigation: what the lists and the formula box
// show, asked of the navigator (catalogue plus the user's file).

#include "UnitStormCalc.h"

#include "MessageBoxes.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// Opens the catalogue and keeps the province list, city list, formula box, period field, commands
// and outcome in step with the presenter, which holds the selection and the inputs. List clicks
// pass the current row to the presenter, and showPresenter redraws only the parts named in its
// flags. Widgets are filled under QSignalBlocker, so that setting them from code does not run the
// change handlers that would call the presenter back. If the catalogue file is missing or the
// connection fails, an error is shown, a close is queued and false is returned. A version mismatch
// queues the close silently but still shows the catalogue.
bool TFormStormCalc::OpenFormulaDatabase()
{
    const auto result = m_session.openCatalogue();
    switch (result.status) {
    case TFormulaDatabase::OpenStatus::FileMissing:
        MessageBoxes::showErrorWithCaption(this, QStringLiteral("信息"), result.userMessage());
        // Queued, so the close runs once control returns to the event loop rather than in the
        // middle of start-up.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return false;
    case TFormulaDatabase::OpenStatus::ConnectFailed:
        MessageBoxes::showErrorWithCaption(this, QStringLiteral("错误"), result.userMessage());
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return false;
    case TFormulaDatabase::OpenStatus::VersionMismatch:
        // Quietly: start-up goes on and the window closes right after.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        break;
    case TFormulaDatabase::OpenStatus::Opened:
        break;
    }
    // Also reached on a version mismatch, before the queued close runs.
    m_presenter.showCatalogue();
    return true;
}

void TFormStormCalc::ListBoxProvinceClick()
{
    // With no row current, -1 is passed on as it is.
    m_presenter.clickProvince(ListBoxProvince->currentRow());
}

void TFormStormCalc::ListBoxCityClick()
{
    m_presenter.clickCity(ListBoxCity->currentRow());
}

void TFormStormCalc::keepListSelection(QListWidget *list)
{
    // The highlight stays on the row the calculation belongs to, whatever
    // deselected it (a Ctrl+click, Ctrl+Space).
    if (list->selectedItems().isEmpty() && list->currentRow() >= 0)
        selectRow(list, list->currentRow());
}

QString TFormStormCalc::selectedProvince() const
{
    return m_presenter.province();
}

QString TFormStormCalc::selectedCity() const
{
    return m_presenter.city();
}

namespace {

// Fills a list with rows only when they changed, so a click keeps its
// scroll position; the row is selected without running the handler.
void ShowRows(QListWidget *list, const QStringList &rows, int row)
{
    const QSignalBlocker blocker(list);
    // Rows are compared one by one: the same count and the same texts in order count as unchanged,
    // and the list is left alone.
    bool same = list->count() == rows.size();
    for (int i = 0; same && i < rows.size(); ++i)
        same = list->item(i)->text() == rows.at(i);
    if (!same) {
        list->clear();
        list->addItems(rows);
    }
    // Only the current row is set even when the rows were kept, so a changed selection still
    // shows.
    list->setCurrentRow(row);
}

} // namespace

void TFormStormCalc::showPresenter(TStormCalcPresenter::Parts parts)
{
    using P = TStormCalcPresenter;
    if (parts & P::Provinces)
        ShowRows(ListBoxProvince, m_presenter.provinces(), m_presenter.provinceRow());
    if (parts & P::Cities)
        ShowRows(ListBoxCity, m_presenter.cities(), m_presenter.cityRow());
    if (parts & P::Formulas)
        showCityFormulas();
    if (parts & P::FormulaItem) {
        const QSignalBlocker blocker(ComboBoxFormulaInCity);
        const QStringList &items = m_presenter.formulaItems();
        // When the count matches, only the last item's text is rewritten; with any other count the
        // items stay as they are and only the index is set.
        if (!items.isEmpty() && ComboBoxFormulaInCity->count() == items.size())
            ComboBoxFormulaInCity->setItemText(items.size() - 1, items.last());
        ComboBoxFormulaInCity->setCurrentIndex(m_presenter.formulaItem());
    }
    if (parts & P::Inputs) {
        const std::array<QLineEdit *, 5> boxes = inputBoxes();
        for (size_t i = 0; i < boxes.size(); ++i) {
            // Setting the same text would move the cursor of the box typed in.
            if (boxes[i]->text() != m_presenter.inputTexts()[i])
                boxes[i]->setText(m_presenter.inputTexts()[i]);
        }
        // Blocked, so setting the index does not run ComboBoxRepeatYearChange and report the pick
        // back to the presenter.
        const QSignalBlocker blocker(ComboBoxRepeatYear);
        ComboBoxRepeatYear->setCurrentIndex(m_presenter.repeatYearRow());
    }
    if (parts & P::Commands) {
        const bool changeable = m_presenter.canChangeFormula();
        // All four actions and ButtonModify share the same flag.
        for (QAction *action : {menu_modify, PopupModifyFormula, menu_Del, Menu_DelCurrentFormula})
            action->setEnabled(changeable);
        ButtonModify->setEnabled(changeable);
        ComboBoxFormulaInCity->setEnabled(m_presenter.canPickFormula());
    }
    if (parts & P::Outcome)
        showOutcome();
}

void TFormStormCalc::showCityFormulas()
{
    {
        const QSignalBlocker blocker(ComboBoxFormulaInCity);
        // The formula box is rebuilt in full here, unlike the FormulaItem path, which renames only
        // the last item.
        ComboBoxFormulaInCity->clear();
        ComboBoxFormulaInCity->addItems(m_presenter.formulaItems());
        ComboBoxFormulaInCity->setCurrentIndex(m_presenter.formulaItem());
    }
    Label_Notice->setText(m_presenter.notice());
    if (m_presenter.periodFromList()) {
        {
            const QSignalBlocker blocker(ComboBoxRepeatYear);
            ComboBoxRepeatYear->clear();
            ComboBoxRepeatYear->addItems(m_presenter.repeatYears());
            ComboBoxRepeatYear->setCurrentIndex(m_presenter.repeatYearRow());
        }
        // The list takes the edit box's place and width but keeps its own height.
        ComboBoxRepeatYear->setGeometry(EditRepeatYear->x(), EditRepeatYear->y(), EditRepeatYear->width(),
                                        ComboBoxRepeatYear->height());
        ComboBoxRepeatYear->show();
        EditRepeatYear->hide();
    } else {
        ComboBoxRepeatYear->hide();
        EditRepeatYear->show();
    }
    // The area picture follows the city only while its menu item is checked and a city is
    // selected.
    if (menu_ShowAreaDefine->isChecked() && !m_presenter.city().isEmpty())
        m_areaDefine->ShowAreaDefine(m_presenter.province(), m_presenter.city());
}
