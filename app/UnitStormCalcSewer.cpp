// The main window opens the storm sewer design window for the city and
// formula it shows, as it opens the design-storm window.

#include "UnitStormCalc.h"

#include "IntensityAt.h"
#include "ToolPluginLoader.h"
#include "ToolPlugins.h"

#include <QComboBox>

void TFormStormCalc::SewerDesignClick()
{
    if (m_session.loadedCity().city.isEmpty())
        return;
    // Only the city, the formula and the caption come from here; P, K and
    // the rest are the sewer window's own.
    const TInputData inputs = inputsOfShownCity();
    const int item = ComboBoxFormulaInCity->currentIndex();
    QWidget *window = TToolPluginLoader::load<TSewerDesignPlugin>(QStringLiteral("ombrolex-sewerdesign"))
                          ->createWindow(IntensityFromSession(m_session, inputs, item),
                                         m_session.designStormCaption(inputs, item), m_paths.OptionsIniPath, this);
    showToolWindow(window);
    m_sewerDesign = window;
}
