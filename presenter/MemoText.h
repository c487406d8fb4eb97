// What the report memo shows of a report: every line as it is, except that a
// line too long to read is cut, with a note saying how long it was. Laying
// out a line of a million characters freezes the window for a minute; a
// formula that long is a mistake the note points at, not text to read.
#pragma once

#include <QString>

namespace MemoText {

// The longest line shown whole.
constexpr qsizetype MaxLineLength = 2000;

QString of(const QString &report);

} // namespace MemoText
