// What one run of ombrolex-calc is asked to do, as read from its command line.
#pragma once

#include "calc/InputFields.h"

#include <QString>

#include <array>

inline std::array<QString, 5> InitialInputTexts()
{
    std::array<QString, 5> texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = InputFields()[i].initialText;
    return texts;
}

struct TCalcRequest
{
    enum class Mode { Calculate, List, Help };

    Mode mode = Mode::Calculate;
    // Trimmed; empty when not given.
    QString province;
    QString city;
    // 1-based item of the formula box.
    int formulaNumber = 1;
    // The five inputs as texts in the order of InputFields(), read as the
    // input boxes read theirs; the defaults are the boxes' initial texts.
    std::array<QString, 5> inputs = InitialInputTexts();
    // Empty: the file beside the program.
    QString customFile;
    bool panel = false;
};
