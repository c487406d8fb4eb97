// The main window's font and the width of report text in it.
//
// The window is drawn in "微软雅黑" at 12 pixels (at 96 pixels per inch);
// where that Windows font is missing, Noto CJK stands in for it. The report
// pads its two-column lines to a width measured in this font, so the window
// and the headless tool both measure here and cannot drift apart.
#pragma once

#include <QFont>
#include <QString>

#include <functional>

// Windows fonts the program names, replaced where missing. Call once, before
// the first font is made.
void InstallFontSubstitutes();
// "微软雅黑" at the given size in pixels.
QFont MainWindowFont(int pixelSize);
// The advance width of a report text in the font, in pixels. The metrics
// are made once and the widths remembered: the report measures on every
// keystroke. One thread's, like the session it is given to.
std::function<int(const QString &)> ReportTextWidth(const QFont &font);
