#include "CustomFormulaLine.h"

namespace CustomFormulaLine {

namespace {

const QChar Separator = QLatin1Char('|');
const QChar Quote = QLatin1Char('"');

} // namespace

QStringList fields(const QString &line)
{
    const QString text = line.trimmed();
    QStringList result;
    if (text.isEmpty())
        return result;

    const qsizetype length = text.size();
    qsizetype i = 0;
    for (;;) {
        QString field;
        if (i < length && text[i] == Quote) {
            ++i;
            while (i < length) {
                if (text[i] == Quote) {
                    if (i + 1 < length && text[i + 1] == Quote) {
                        field += Quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            // Text between the closing quote and the next "|" stays with the
            // field rather than starting a field of its own, which would shift
            // every later field of the line.
        }
        while (i < length && text[i] != Separator)
            field += text[i++];
        result.append(field);
        if (i >= length)
            break;
        ++i; // a "|" at the very end leaves an empty last field
    }
    return result;
}

Kind kind(const QString &line)
{
    const QString text = line.trimmed();
    if (text.isEmpty())
        return Kind::Blank;
    if (text.startsWith(QLatin1String("//")))
        return Kind::Comment;
    if (fields(text).constFirst().trimmed() == QLatin1String("0"))
        return Kind::HiddenIds;
    return Kind::Formula;
}

QString joinQuoted(const QStringList &fields)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString &field : fields) {
        if (field.contains(Quote) || field.contains(Separator)) {
            QString quoted = field;
            quoted.replace(Quote, QStringLiteral("\"\""));
            written.append(Quote + quoted + Quote);
        } else {
            written.append(field);
        }
    }
    return written.join(Separator);
}

} // namespace CustomFormulaLine
