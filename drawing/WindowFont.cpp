#include "WindowFont.h"

#include <QFontMetrics>
#include <QStringList>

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
    return [metrics = QFontMetrics(font)](const QString &text) { return metrics.horizontalAdvance(text); };
}
