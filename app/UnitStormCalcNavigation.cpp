// Province, city and formula navigation: what the lists and the formula box
// show, asked of the navigator (catalogue plus the user's file).

#include "UnitStormCalc.h"

#include "MessageBoxes.h"

#include <OmbrolexBuildConfig.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

bool TFormStormCalc::OpenFormulaDatabase()
{
    const auto result = m_session.openCatalogue(QByteArray(BuildConfig::DatabasePassword));
    switch (result.status) {
    case TFormulaDatabase::OpenStatus::FileMissing:
        MessageBoxes::showErrorWithCaption(this, QStringLiteral("信息"), result.userMessage());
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
    {
        const QSignalBlocker blocker(ListBoxProvince);
        ListBoxProvince->clear();
        ListBoxProvince->addItems(m_session.provinceNames());
    }
    if (ListBoxProvince->count() > 0) {
        selectRow(ListBoxProvince, 0);
        ListBoxProvinceClick();
    }
    return true;
}

void TFormStormCalc::ListBoxProvinceClick()
{
    if (ListBoxProvince->count() == 0)
        return;
    if (ListBoxProvince->currentRow() < 0)
        selectRow(ListBoxProvince, 0);
    const QString province = ListBoxProvince->currentItem()->text();
    const QStringList cities = m_session.cityNames(province);
    {
        const QSignalBlocker blocker(ListBoxCity);
        ListBoxCity->clear();
        ListBoxCity->addItems(cities);
    }
    // No city: the formula box keeps the previous city's content.
    if (ListBoxCity->count() > 0) {
        selectRow(ListBoxCity, 0);
        ListBoxCityClick();
    }
}

void TFormStormCalc::ListBoxCityClick()
{
    if (ListBoxCity->count() == 0)
        return;
    if (ListBoxCity->currentRow() < 0)
        selectRow(ListBoxCity, 0);
    const QString province = selectedProvince();
    const QString city = ListBoxCity->currentItem()->text();

    const QSignalBlocker formulaBoxBlocker(ComboBoxFormulaInCity);
    ComboBoxFormulaInCity->clear();
    const TCoreSession::LoadedCity &contents = m_session.loadCity(province, city);
    ComboBoxFormulaInCity->addItems(contents.items);
    // Selected only at the end: a load that fails before leaves no selection.
    ComboBoxFormulaInCity->setCurrentIndex(-1);

    ComboBoxRepeatYear->hide();
    EditRepeatYear->show();
    enableFormulaCommands();
    Label_Notice->setText(contents.notice);

    if (contents.calculationType == TCalculationType::ConditionsWithPeriodList) {
        const QSignalBlocker blocker(ComboBoxRepeatYear);
        ComboBoxRepeatYear->clear();
        ComboBoxRepeatYear->addItems(m_session.repeatYears());
        if (ComboBoxRepeatYear->count() > 0) {
            ComboBoxRepeatYear->setCurrentIndex(0);
            EditRepeatYear->setText(ComboBoxRepeatYear->itemText(0));
        }
        ComboBoxRepeatYear->setGeometry(EditRepeatYear->x(), EditRepeatYear->y(), EditRepeatYear->width(),
                                        ComboBoxRepeatYear->height());
        ComboBoxRepeatYear->show();
        EditRepeatYear->hide();
    }
    if (ComboBoxFormulaInCity->count() > 0)
        ComboBoxFormulaInCity->setCurrentIndex(0);
    ComboBoxFormulaInCityChange();
    if (menu_ShowAreaDefine->isChecked())
        m_areaDefine->ShowAreaDefine(province, city);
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
    return ListBoxProvince->currentItem() ? ListBoxProvince->currentItem()->text() : QString();
}

QString TFormStormCalc::selectedCity() const
{
    return ListBoxCity->currentItem() ? ListBoxCity->currentItem()->text() : QString();
}
