/*
 * Builds the design-storm window. One exporter, made from the caption, is handed to all three tabs
 * along with the intensity function. The constructor runs each tab's calculation once with its
 * default inputs, and the first show places the window on screen.
 */
#include "DesignStormWindow.h"

#include "HyetographTab.h"
#include "IntensityCurvesTab.h"
#include "IntensityTableTab.h"
#include "ScreenFit.h"

#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

TFormDesignStorm::TFormDesignStorm(TIntensityAt intensityAt, TDesignStormCaption caption,
                                   std::vector<TFormulaDatabase::CheckValue> checks, QWidget *parent)
    : QWidget(parent, Qt::Window), m_exporter(std::move(caption))
{
    setWindowTitle(QStringLiteral("设计暴雨 - ") + m_exporter.caption().city);
    TabWidgetDesignStorm = new QTabWidget(this);
    TabWidgetDesignStorm->setObjectName(QStringLiteral("TabWidgetDesignStorm"));
    TabTable = new TIntensityTableTab(intensityAt, std::move(checks), m_exporter, TabWidgetDesignStorm);
    TabCurves = new TIntensityCurvesTab(intensityAt, m_exporter, TabWidgetDesignStorm);
    TabHyetograph = new THyetographTab(intensityAt, m_exporter, TabWidgetDesignStorm);
    TabWidgetDesignStorm->addTab(TabTable, QStringLiteral("暴雨强度表"));
    TabWidgetDesignStorm->addTab(TabCurves, QStringLiteral("强度曲线"));
    TabWidgetDesignStorm->addTab(TabHyetograph, QStringLiteral("设计雨型"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TabWidgetDesignStorm);
    resize(1000, 680);

    // The three calculations run before the window is shown, so it opens with its tables and
    // charts already filled.
    TabTable->ButtonCalculateClick();
    TabCurves->ButtonCalculateClick();
    TabHyetograph->ButtonCalculateClick();
}

void TFormDesignStorm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show places the window; a later show after hiding keeps wherever the user
    // moved it.
    if (m_placed)
        return;
    m_placed = true;
    // On a small screen the window shrinks and its bottom stays on it. The
    // frame is not known before the first show: room for a title bar.
    const QRect available = screen()->availableGeometry();
    // The window is centred on the parent's top-level window when there is one, otherwise on the
    // screen's free area.
    const QPoint anchor = parentWidget() ? parentWidget()->window()->frameGeometry().center() : available.center();
    setGeometry(FitOnScreen(QSize(1000, 680), anchor, available, QMargins(4, 32, 4, 4)));
}
