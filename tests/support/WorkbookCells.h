// The cells of an .xlsx workbook's first sheet read back from its XML
// (through unzip(1)): each cell's value as written, whether Excel takes it as
// a number, the number format and the fill colour its style gives it.
#pragma once

#include "support/ZipEntry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

#include <optional>

// One cell as readSheet builds it; a cell with no style of its own takes the first entry of
// cellXfs, and one whose style index is past the list gets "General" and no fill.
struct TWorkbookCell
{
    // True only for a cell with no t attribute and a non-empty value, so shared strings, inline
    // strings, formula strings and booleans never count as numbers.
    bool number = false;
    // The number as written, or the string.
    QString value;
    // "General" where the style sets none.
    QString format = QStringLiteral("General");
    // ARGB of a solid fill, empty without.
    QString fill;
};

// read fills the shared strings and styles before the sheet, because readSheet resolves each
// cell's s index against m_styles and each t="s" value against m_strings.
class TWorkbookCells
{
public:
    // None when unzip is not installed.
    static std::optional<TWorkbookCells> read(const QString &path)
    {
        // A workbook without this member still yields an empty array rather than none, so the
        // result is a set with no cells; none comes only from a missing unzip.
        const std::optional<QByteArray> sheet = ZipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        if (!sheet)
            return std::nullopt;
        TWorkbookCells cells;
        // A missing sharedStrings.xml or styles.xml parses as empty XML: string cells then read as
        // empty and every style lookup falls back to the defaults.
        cells.readStrings(ZipEntry(path, QStringLiteral("xl/sharedStrings.xml")).value_or(QByteArray()));
        cells.readStyles(ZipEntry(path, QStringLiteral("xl/styles.xml")).value_or(QByteArray()));
        cells.readSheet(*sheet);
        return cells;
    }

    // "A1" style; none for a cell not written.
    std::optional<TWorkbookCell> at(const QString &reference) const
    {
        // The key is the r attribute exactly as the sheet wrote it, so the lookup is
        // case-sensitive.
        const auto found = m_cells.constFind(reference);
        return found == m_cells.cend() ? std::nullopt : std::optional<TWorkbookCell>(*found);
    }
    const QHash<QString, TWorkbookCell> &all() const { return m_cells; }

private:
    // One entry per xf of cellXfs, in order, so a cell's s attribute indexes this list directly;
    // an empty format means the xf named an unknown numFmtId.
    struct Style
    {
        QString format;
        QString fill;
    };

    // Each si is appended in document order, so its place in m_strings is the index a t="s" cell
    // stores in its v.
    void readStrings(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("si"))
                m_strings.append(readText(reader, QStringLiteral("si")));
        }
    }

    // Joins the text of every t element met before the end element named end, so rich-text runs
    // inside si or is come back as one string.
    static QString readText(QXmlStreamReader &reader, const QString &end)
    {
        QString text;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("t"))
                text += reader.readElementText();
            else if (reader.isEndElement() && reader.name() == end)
                break;
        }
        return text;
    }

    // Example: an xf with numFmtId="2" and fillId="3" becomes {"0.00", fourth fill's rgb}; a
    // numFmt element with the same id replaces the built-in entry.
    void readStyles(const QByteArray &xml)
    {
        // Excel's own numbers of the formats libxlsxwriter does not write out.
        QHash<QString, QString> formats{{QStringLiteral("0"), QStringLiteral("General")},
                                        {QStringLiteral("1"), QStringLiteral("0")},
                                        {QStringLiteral("2"), QStringLiteral("0.00")}};
        QList<QString> fills;
        // These flags keep fill elements found outside the top-level fills, and the xf elements of
        // cellStyleXfs, from shifting the indices that fillId and s refer to.
        bool inFills = false;
        bool inCellXfs = false;
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            reader.readNext();
            const auto name = reader.name();
            if (reader.isEndElement()) {
                if (name == QLatin1String("fills"))
                    inFills = false;
                if (name == QLatin1String("cellXfs"))
                    inCellXfs = false;
                continue;
            }
            if (!reader.isStartElement())
                continue;
            const QXmlStreamAttributes attributes = reader.attributes();
            if (name == QLatin1String("numFmt")) {
                formats.insert(attributes.value(QLatin1String("numFmtId")).toString(),
                               attributes.value(QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("fills")) {
                inFills = true;
            } else if (inFills && name == QLatin1String("fill")) {
                // Every fill gets an entry first, so fills without an fgColor, or with a theme or
                // indexed colour, keep their place with an empty colour.
                fills.append(QString());
            } else if (inFills && name == QLatin1String("fgColor") && !fills.isEmpty()) {
                fills.last() = attributes.value(QLatin1String("rgb")).toString();
            } else if (name == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && name == QLatin1String("xf")) {
                // A missing fillId reads as 0, and an index past the list gives an empty fill
                // through QList::value.
                const int fill = attributes.value(QLatin1String("fillId")).toInt();
                m_styles.append({formats.value(attributes.value(QLatin1String("numFmtId")).toString()),
                                 fills.value(fill)});
            }
        }
    }

    // Scans every c element; the value comes from v or from an inline is element, and formulas are
    // ignored.
    void readSheet(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement() || reader.name() != QLatin1String("c"))
                continue;
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString reference = attributes.value(QLatin1String("r")).toString();
            const QString type = attributes.value(QLatin1String("t")).toString();
            // A missing s reads as 0, the first xf; an index past m_styles gives a default Style.
            const Style style = m_styles.value(attributes.value(QLatin1String("s")).toInt());
            TWorkbookCell cell;
            cell.format = style.format.isEmpty() ? QStringLiteral("General") : style.format;
            cell.fill = style.fill;
            QString value;
            while (!reader.atEnd()) {
                reader.readNext();
                if (reader.isStartElement() && reader.name() == QLatin1String("v"))
                    value = reader.readElementText();
                else if (reader.isStartElement() && reader.name() == QLatin1String("is"))
                    value = readText(reader, QStringLiteral("is"));
                else if (reader.isEndElement() && reader.name() == QLatin1String("c"))
                    break;
            }
            // Example: <c r="B2" s="1"><v>3.5</v></c> gives number true, value "3.5", and the
            // format of the second xf.
            cell.number = type.isEmpty() && !value.isEmpty();
            // For a shared string, v holds the index; one past m_strings gives an empty string.
            cell.value = type == QLatin1String("s") ? m_strings.value(value.toInt()) : value;
            // A reference seen twice keeps the later cell.
            m_cells.insert(reference, cell);
        }
    }

    QList<QString> m_strings;
    QList<Style> m_styles;
    QHash<QString, TWorkbookCell> m_cells;
};
