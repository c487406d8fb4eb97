// What one run of ombrolex-calc is asked to do, as read from its command line.
#pragma once

#include <QString>

struct TCalcRequest
{
    enum class Mode { Calculate, List, Help };

    Mode mode = Mode::Calculate;
    // Trimmed; empty when not given.
    QString province;
    QString city;
    // 1-based item of the formula box.
    int formulaNumber = 1;
    // The five inputs as texts, read as the input boxes read theirs; the
    // defaults are the boxes' initial texts.
    QString repeatYear = QStringLiteral("2");
    QString stormTime = QStringLiteral("10");
    QString flowK = QStringLiteral("1");
    QString flowArea = QStringLiteral("500");
    QString runoffCoefficient = QStringLiteral("0.65");
    // Empty: the file beside the program.
    QString customFile;
    bool panel = false;
};
