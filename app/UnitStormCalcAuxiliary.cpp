// The main window's auxiliary windows: the area picture beside it, parameter
// help, the manual, the discussion group, About, the design-storm window and
// the developers' self-tests.

#include "UnitStormCalc.h"

#include "MessageBoxes.h"
#include "HelpMenu.h"
#include "InputFields.h"
#include "IntensityAt.h"
#include "ToolPluginLoader.h"
#include "ToolPlugins.h"
#include "Version.h"
#include "UnitAddModifyFormula.h"

#include <OmbrolexBuildConfig.h>

#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

void TFormStormCalc::connectAuxiliary()
{
    m_areaDefine = std::make_unique<TAreaDefine>(this, m_paths.AppDir + QStringLiteral("res/"));
    // The item's check mark has already changed when the handler runs.
    connect(menu_ShowAreaDefine, &QAction::triggered, this, [this](bool checked) {
        guarded([this, checked] {
            if (isVisible())
                m_areaDefine->menu_ShowAreaDefineClick(checked, selectedProvince(), selectedCity());
        });
    });

    for (QToolButton *button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5}) {
        connect(button, &QToolButton::clicked, this, [this, button] {
            guarded([this, button] {
                ShowParameterHelp(FormMyHint, this, button->property("tag").toInt(), button->text());
            });
        });
    }
    connect(Menu_CheckUpdate, &QAction::triggered, this, [this] { guarded([this] { Menu_CheckUpdateClick(); }); });
    // After a formula is stored with sharing ticked: the package carries that
    // formula's line only, never the user's other formulas.
    shareFormula = [this](const TFormAddModifyFormula &editor, const QString &id) {
        const TFormAddModifyFormula::ShareData data = editor.shareData();
        TToolPluginLoader::load<TOnlinePlugin>(QStringLiteral("ombrolex-online"))
            ->shareFormula(this, {id, data.memo, data.source, data.files, m_session.customLines().lines()},
                           m_paths.OptionsIniPath);
    };
    connect(Menu_help1, &QAction::triggered, this,
            [this] { guarded([this] { OpenUserManual(m_paths.AppDir, this); }); });
    connect(Menu_AddQQ, &QAction::triggered, this, [this] { guarded([this] { OpenDiscussionGroup(this); }); });
    connect(Menu_About, &QAction::triggered, this, [this] {
        guarded([this] {
            ShowAbout(FormAbout, this, Ombrolex::Version, m_session.formulaCount(), m_session.dataUpdateDate());
        });
    });

    Button1 = new QPushButton(QStringLiteral("全部测试"), centralWidget());
    Button2 = new QPushButton(QStringLiteral("单个测试"), centralWidget());
    Button1->setGeometry(scaled(800), scaled(8), scaled(75), scaled(25));
    Button2->setGeometry(scaled(800), scaled(40), scaled(75), scaled(25));
    for (QPushButton *button : {Button1, Button2})
        button->hide();
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([this] { Button2Click(); }); });
    auto *runAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_T), this);
    connect(runAll, &QShortcut::activated, Button1, &QPushButton::click);
    auto *stepOnce = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_N), this);
    connect(stepOnce, &QShortcut::activated, Button2, &QPushButton::click);
}

void TFormStormCalc::Menu_CheckUpdateClick()
{
    // A package manager's program, or one in a folder the user cannot
    // write, is not replaced halfway: the menu says why instead.
    TOnlinePlugin *online = TToolPluginLoader::load<TOnlinePlugin>(QStringLiteral("ombrolex-online"));
    const QString refusal = online->updateRefusal(m_paths);
    if (!refusal.isEmpty()) {
        MessageBoxes::showNotice(this, refusal);
        return;
    }
    online->showUpdateWindow(this, QString::fromUtf8(BuildConfig::UpdateUrl), m_paths.AppDir);
}

TInputData TFormStormCalc::inputsOfShownCity() const
{
    // The window's own k, F and ψ do not change q; a wrong one is no reason
    // to refuse the tools that take q from here.
    TInputData inputs;
    std::array<QString, 5> texts;
    const std::array<QLineEdit *, 5> boxes = inputBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        texts[i] = ReadInputValue(boxes[i]->text()) ? boxes[i]->text() : InputFields()[i].initialText;
    ReadInputs(texts, inputs);
    inputs.Province = m_session.loadedCity().province;
    inputs.City = m_session.loadedCity().city;
    return inputs;
}

void TFormStormCalc::showToolWindow(QWidget *window)
{
    // Modal: its numbers come from the city the main window shows, which
    // must not change while it is open.
    window->setWindowFlag(Qt::Window);
    window->setWindowModality(Qt::ApplicationModal);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void TFormStormCalc::DesignStormClick()
{
    const TCoreSession::LoadedCity &city = m_session.loadedCity();
    if (city.city.isEmpty())
        return;
    const TInputData inputs = inputsOfShownCity();
    const int item = ComboBoxFormulaInCity->currentIndex();
    QWidget *window = TToolPluginLoader::load<TDesignStormPlugin>(QStringLiteral("ombrolex-designstorm"))
                          ->createWindow(IntensityFromSession(m_session, inputs, item),
                                         m_session.designStormCaption(inputs, item),
                                         m_session.checkValues(city.province, city.city), this);
    showToolWindow(window);
    m_designStorm = window;
}

void TFormStormCalc::Button1Click()
{
    for (int i = 0; i < ListBoxProvince->count(); ++i) {
        selectRow(ListBoxProvince, i);
        ListBoxProvinceClick();
        for (int j = 0; j < ListBoxCity->count(); ++j) {
            selectRow(ListBoxCity, j);
            if (ListBoxCity->item(j)->text() != QStringLiteral("石家庄"))
                ListBoxCityClick();
            DelayWithMessages(selfTestDelay);
        }
    }
}

void TFormStormCalc::Button2Click()
{
    const int city = ListBoxCity->currentRow();
    if (city < ListBoxCity->count() - 1) {
        selectRow(ListBoxCity, city + 1);
        ListBoxCityClick();
        return;
    }
    const int province = ListBoxProvince->currentRow();
    if (province >= ListBoxProvince->count() - 1)
        return;
    selectRow(ListBoxProvince, province + 1);
    ListBoxProvinceClick();
}

void TFormStormCalc::DelayWithMessages(int milliseconds)
{
    // Events are handled as they come, without spinning the processor.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
