// The main window opens the storm sewer design window for the city and
// formula it shows, as it opens the design-storm window.

#include "UnitStormCalc.h"

#include "InputFields.h"
#include "IntensityAt.h"
#include "SewerDesignWindow.h"

#include <QComboBox>
#include <QLineEdit>

void TFormStormCalc::SewerDesignClick()
{
    const TCoreSession::LoadedCity &city = m_session.loadedCity();
    if (city.city.isEmpty())
        return;
    // Only the city, the formula and the caption come from here; P, K and
    // the rest are the window's own, so a wrong box here refuses nothing.
    TInputData inputs;
    std::array<QString, 5> texts;
    const std::array<QLineEdit *, 5> boxes = inputBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        texts[i] = ReadInputValue(boxes[i]->text()) ? boxes[i]->text() : InputFields()[i].initialText;
    ReadInputs(texts, inputs);
    inputs.Province = city.province;
    inputs.City = city.city;

    const int item = ComboBoxFormulaInCity->currentIndex();
    // Modal: q comes from the city the main window shows, which must not
    // change while it is open.
    auto *window = new TFormSewerDesign(IntensityFromSession(m_session, inputs, item),
                                        m_session.designStormCaption(inputs, item), m_paths.OptionsIniPath, this);
    window->setWindowFlag(Qt::Window);
    window->setWindowModality(Qt::ApplicationModal);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    m_sewerDesign = window;
}
