#include "WindowFont.h"

#include <QFontMetrics>
#include <QHash>
#include <QStringList>

#include <memory>

void InstallFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                               {QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")});
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")});
}

QFont MainWindowFont(int pixelSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize);
    // Chinese and Latin text need no shaping; skipping it makes the report's
    // layout and width measures several times cheaper on every keystroke.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

std::function<int(const QString &)> ReportTextWidth(const QFont &font)
{
    // Every keystroke pads the same labels again, and measuring a Chinese
    // text shapes it: widths once measured are remembered (a text's width
    // never changes), up to a bound that typing cannot outgrow.
    struct Measure
    {
        QFontMetrics metrics;
        QHash<QString, int> known;
    };
    auto measure = std::make_shared<Measure>(Measure{QFontMetrics(font), {}});
    return [measure](const QString &text) {
        if (const auto found = measure->known.constFind(text); found != measure->known.cend())
            return *found;
        constexpr qsizetype KnownTexts = 1024;
        if (measure->known.size() >= KnownTexts)
            measure->known.clear();
        const int width = measure->metrics.horizontalAdvance(text);
        measure->known.insert(text, width);
        return width;
    };
}
