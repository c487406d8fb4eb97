// One line of the custom formula file: its class and its fields.
//
// Readers look at the trimmed line. "//" starts a comment; an empty trimmed
// line is blank; a line whose first field, trimmed, is "0" lists hidden
// catalogue ids; every other line is a user formula. Fields are split at "|";
// a field that begins with a double quote runs to its closing quote, with ""
// standing for one quote. The format has no escape for "|", so a formula line
// is written unquoted and values holding "|" must be refused before writing.
#pragma once

#include <QString>
#include <QStringList>

namespace CustomFormulaLine {

enum class Kind { Comment, Blank, HiddenIds, Formula };

// The fields of the trimmed line; a blank line has none.
QStringList fields(const QString &line);

Kind kind(const QString &line);

// Joins fields with "|", quoting a field only when it holds a quote or "|".
QString joinQuoted(const QStringList &fields);

} // namespace CustomFormulaLine
