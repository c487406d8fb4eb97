// Where a formula that failed to calculate came from, added to the
// calculation's message, so that the user finds the line to mend.
//
// A formula whose id has a formula line in the custom formula file (a user's
// formula, or a catalogue formula the user modified) came from the last such
// line, as the city merge reads the file. Its message keeps its own text and
// gains "（自定义公式文件“<path>”第<n>行，公式<id>）". The window and
// ombrolex-calc both show calculation errors through it.
#pragma once

#include "CustomFormulaFile.h"
#include "FormulaObject.h"

#include <QString>

#include <optional>

// The 1-based line of the custom file that defines the id, or 0 when none
// does.
qsizetype CustomFormulaLineNumber(const TCustomFormulaLines &customLines, const QString &id);

// The message, with the formula's place in the custom file when it came from
// there; unchanged for a catalogue formula, a derived one or no formula.
// shownPath names the file as the user gave it; empty means the file's own
// path.
QString WithFormulaSource(const QString &message, const std::optional<TFormulaObject> &formula,
                          const TCustomFormulaLines &customLines, const QString &shownPath = {});
