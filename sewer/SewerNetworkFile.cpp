/*
 * Reads and writes the network's CSV file. Reading decodes the bytes as UTF-8 (with or without a
 * mark), or else as GBK; picks the separator from the header line; splits records by RFC 4180;
 * drops blank records; maps header cells to the fixed column list by name or alias; and turns each
 * row into a TSewerSegment, collecting a problem for each bad cell. ReadSewerFile also keeps the
 * file's encoding, line end and separator, the text before and of the header, any unknown columns,
 * and each record's original text. SewerFileBytes uses these to write edited rows back while
 * keeping what was not changed.
 */
#include "SewerNetworkFile.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace {

// This order must match SewerNetworkColumns() and TSewerField, because a Column indexes the first
// and is cast to the second.
enum Column { Id, From, To, Length, Area, Psi, GroundFrom, GroundTo, Material, Diameter, Slope, ColumnCount };

// A header as typed: blanks, full-width brackets, "²" and case do not matter.
QString HeaderKey(QString header)
{
    // Full-width brackets become ASCII, superscript two becomes "2", and a byte-order mark left in
    // the first cell is dropped. After blanks are removed, "管长（m）" and "管长 (m)" give the same key
    // as "管长(m)".
    header.replace(QChar(0xFF08), QLatin1Char('(')).replace(QChar(0xFF09), QLatin1Char(')'));
    header.replace(QChar(0x00B2), QLatin1Char('2'));
    header.remove(QChar(0xFEFF));
    QString key;
    for (const QChar c : std::as_const(header)) {
        if (!c.isSpace())
            key.append(c);
    }
    // Case folding lets "Segment" match the alias "segment".
    return key.toCaseFolded();
}

struct Record
{
    // line is the 1-based line on which the record starts.
    int line = 0;
    QStringList cells;
    // The record's text, its line end left out.
    qsizetype begin = 0;
    qsizetype end = 0;
};

// RFC 4180 records: quoted cells may hold separators, quotes and line
// breaks; lines end in CR LF, LF or CR.
std::vector<Record> CsvRecords(const QString &text, QChar separator)
{
    // line counts physical lines, including breaks inside quoted cells, so each record gets the
    // line it really starts on.
    std::vector<Record> records;
    Record record{1, {}, 0, 0};
    qsizetype at = 0;
    QString cell;
    bool quoted = false;
    int line = 1;
    const auto endCell = [&] {
        record.cells.append(cell);
        cell.clear();
    };
    const auto endRecord = [&] {
        endCell();
        record.end = at;
        records.push_back(record);
        record = Record{line, {}, 0, 0};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote, and a single quote ends the
            // quoting. Characters after the closing quote go on into the same cell.
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell.append(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A CR is counted only when no LF follows it, so CR LF inside a quoted cell counts
                // as one line.
                if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))))
                    ++line;
                cell.append(c);
            }
        } else if (c == QLatin1Char('"') && cell.trimmed().isEmpty()) {
            // A quote opens quoting only when the cell so far is blank, and any leading blanks are
            // dropped. A quote after other text is kept as text.
            cell.clear();
            quoted = true;
        } else if (c == separator) {
            endCell();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // at marks the break itself, so record.end leaves the line end out. CR LF is consumed
            // as one break.
            at = i;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++line;
            endRecord();
            record.begin = i + 1;
        } else {
            cell.append(c);
        }
    }
    // The message names the line where the unclosed record began.
    if (quoted)
        throw OmbrolexError(QStringLiteral("第%1行的引号没有结束：请检查该行的双引号。").arg(record.line));
    // A last record with no final line end is still kept. A text that ends in a line end adds no
    // empty record.
    if (!cell.isEmpty() || !record.cells.isEmpty()) {
        at = text.size();
        endRecord();
    }
    return records;
}

// Excel writes ";" or tabs where the decimal mark is a comma: the
// separator is the one under which the header names the most columns.
QChar Separator(const QString &text)
{
    QString header;
    // Only the first 64 Ki characters are scanned. The header is taken as the first raw line
    // holding something besides commas, semicolons, tabs and blanks, and quotes are not parsed
    // here.
    for (const QString &line : QStringView(text).left(65536).toString().split(QRegularExpression(QStringLiteral("[\r\n]")))) {
        if (!line.trimmed().isEmpty() && line.contains(QRegularExpression(QStringLiteral("[^,;\\t\\s]")))) {
            header = line;
            break;
        }
    }
    QChar best = QLatin1Char(',');
    int bestNamed = 0;
    // A separator wins only by naming strictly more columns. Ties keep the earlier candidate, and
    // a header naming none gives a comma. For example, "管段;起点;终点" names 0 columns under a comma
    // and 3 under a semicolon, so ';' wins.
    for (const QChar separator : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')}) {
        int named = 0;
        for (const QString &cell : header.split(separator)) {
            QString name = cell.trimmed();
            if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
                name = name.mid(1, name.size() - 2);
            named += SewerColumnOfHeader(name) >= 0 ? 1 : 0;
        }
        if (named > bestNamed) {
            best = separator;
            bestNamed = named;
        }
    }
    return best;
}

bool IsBlank(const Record &record)
{
    // Cells holding only whitespace count as blank, so a line of only separators is dropped.
    for (const QString &cell : record.cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

// Reads one row in the columns' order; a cell that does not read adds a
// problem with the message the file reader raises for it.
class RowReader
{
public:
    RowReader(const QStringList &cells, int line, std::vector<TSewerCellProblem> &problems)
        : m_cells(cells)
        , m_line(line)
        , m_problems(problems)
    {
    }

    // A row shorter than the header reads its missing cells as empty.
    QString text(Column column) const { return column < m_cells.size() ? m_cells[column].trimmed() : QString(); }

    QString where() const
    {
        const QString id = text(Id);
        // The location reads, for example, "第5行（管段Y3）", or just "第5行" when the id cell is empty.
        return id.isEmpty() ? QStringLiteral("第%1行").arg(m_line) : QStringLiteral("第%1行（管段%2）").arg(m_line).arg(id);
    }

    void refuse(Column column, const QString &message) { m_problems.push_back({TSewerField(column), message}); }

    std::optional<double> number(Column column)
    {
        // An empty required cell adds a problem; an empty optional cell quietly gives no value.
        // Text that TryStrToFloat cannot read adds a problem and gives no value.
        const QString cell = text(column);
        const TSewerColumn &definition = SewerNetworkColumns()[size_t(column)];
        if (cell.isEmpty()) {
            if (definition.required)
                refuse(column, QStringLiteral("%1的“%2”是空的。").arg(where(), definition.name));
            return std::nullopt;
        }
        const std::optional<double> value = TryStrToFloat(cell);
        if (!value)
            refuse(column, QStringLiteral("%1的“%2”不是数：%3").arg(where(), definition.name, cell));
        return value;
    }

    TPipeMaterial material()
    {
        const QString cell = text(Material);
        // An empty cell means concrete. An unknown material adds a problem and still returns
        // concrete, so the rest of the row can be read.
        const QString key = cell.toCaseFolded();
        if (key.isEmpty() || key == QStringLiteral("混凝土") || key == QLatin1String("concrete")
            || key == QStringLiteral("钢筋混凝土"))
            return TPipeMaterial::Concrete;
        if (key == QStringLiteral("塑料") || key == QLatin1String("plastic"))
            return TPipeMaterial::Plastic;
        refuse(Material, QStringLiteral("%1的“管材”应为混凝土或塑料：%2").arg(where(), cell));
        return TPipeMaterial::Concrete;
    }

private:
    // These are references, so the reader must not outlive the cells and the problem list it was
    // given.
    const QStringList &m_cells;
    int m_line;
    std::vector<TSewerCellProblem> &m_problems;
};

} // namespace

const std::vector<TSewerColumn> &SewerNetworkColumns()
{
    // Only the first eight columns are required. The material, diameter and slope columns may be
    // missing from a file.
    static const std::vector<TSewerColumn> columns{
        {QStringLiteral("管段"), QStringLiteral("segment"), true},
        {QStringLiteral("起点"), QStringLiteral("from"), true},
        {QStringLiteral("终点"), QStringLiteral("to"), true},
        {QStringLiteral("管长(m)"), QStringLiteral("length_m"), true},
        {QStringLiteral("汇水面积(hm2)"), QStringLiteral("area_ha"), true},
        {QStringLiteral("径流系数"), QStringLiteral("psi"), true},
        {QStringLiteral("起点地面标高(m)"), QStringLiteral("ground_from_m"), true},
        {QStringLiteral("终点地面标高(m)"), QStringLiteral("ground_to_m"), true},
        {QStringLiteral("管材"), QStringLiteral("material"), false},
        {QStringLiteral("管径(mm)"), QStringLiteral("diameter_mm"), false},
        {QStringLiteral("坡度(‰)"), QStringLiteral("slope_permille"), false},
    };
    return columns;
}

QString DecodeSewerNetworkText(const QByteArray &bytes)
{
    // A UTF-8 mark is stripped. Without one, strict UTF-8 is tried first and GBK only after UTF-8
    // reports an error.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gbk("GBK");
    if (!gbk.isValid())
        throw OmbrolexError(QStringLiteral("管网文件不是UTF-8编码，而本程序读不了GBK编码：请把文件另存为UTF-8的CSV。"));
    const QString decoded = gbk.decode(bytes);
    if (gbk.hasError())
        throw OmbrolexError(QStringLiteral("管网文件既不是UTF-8也不是GBK编码：请把文件另存为UTF-8或GBK的CSV。"));
    return decoded;
}

namespace {

// The header's columns of SewerNetworkColumns(), -1 where it has none;
// raises for a missing or doubled column.
std::array<int, ColumnCount> HeaderColumns(const Record &header)
{
    // -1 marks a column that the header lacks.
    std::array<int, ColumnCount> columns;
    columns.fill(-1);
    for (int c = 0; c < header.cells.size(); ++c) {
        const QString key = HeaderKey(header.cells[c]);
        for (int k = 0; k < ColumnCount; ++k) {
            const TSewerColumn &definition = SewerNetworkColumns()[size_t(k)];
            // A header cell matches a column by name or alias after HeaderKey. A second match for
            // the same column raises an error, naming both 1-based positions. Cells matching no
            // column are left for ReadSewerFile to keep.
            if (key != HeaderKey(definition.name) && key != HeaderKey(definition.alias))
                continue;
            if (columns[size_t(k)] >= 0)
                throw OmbrolexError(QStringLiteral("表头中“%1”列出现了两次（第%2列和第%3列）。")
                                        .arg(definition.name).arg(columns[size_t(k)] + 1).arg(c + 1));
            columns[size_t(k)] = c;
        }
    }
    for (int k = 0; k < ColumnCount; ++k) {
        const TSewerColumn &definition = SewerNetworkColumns()[size_t(k)];
        if (definition.required && columns[size_t(k)] < 0)
            throw OmbrolexError(QStringLiteral("管网文件缺少“%1”列（也可写作 %2）：第%3行的表头应含有它。")
                                    .arg(definition.name, definition.alias).arg(header.line));
    }
    return columns;
}

std::vector<Record> NonBlankRecords(const QString &text, QChar separator)
{
    std::vector<Record> records = CsvRecords(text, separator);
    // Blank records are dropped before the header is taken, so the header is the first non-blank
    // record.
    std::erase_if(records, IsBlank);
    if (records.empty())
        throw OmbrolexError(QStringLiteral("管网文件是空的：第一行应为表头（管段、起点、终点……）。"));
    return records;
}

QString CsvCell(const QString &cell, QChar separator)
{
    // A cell is quoted only when it holds the separator, a quote or a line break, and its quotes
    // are doubled: a"b becomes "a""b".
    if (!cell.contains(separator) && !cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\r'))
        && !cell.contains(QLatin1Char('\n')))
        return cell;
    return QLatin1Char('"') + QString(cell).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString CsvLine(const QStringList &cells, QChar separator)
{
    QStringList written;
    for (const QString &cell : cells)
        written.append(CsvCell(cell, separator));
    return written.join(separator);
}

QByteArray Encoded(const QString &text, TSewerFileForm::Encoding encoding)
{
    switch (encoding) {
    case TSewerFileForm::Encoding::Utf8WithMark:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TSewerFileForm::Encoding::Utf8:
        return text.toUtf8();
    case TSewerFileForm::Encoding::Gbk:
        break;
    }
    // GBK goes through Qt's encoder, which may be missing or unable to represent a character; both
    // cases raise an error.
    QStringEncoder gbk("GBK");
    if (!gbk.isValid())
        throw OmbrolexError(QStringLiteral("本程序写不了GBK编码的文件：请另存为UTF-8的CSV。"));
    const QByteArray bytes = gbk.encode(text);
    if (gbk.hasError())
        throw OmbrolexError(QStringLiteral("管网表中有GBK编码表示不了的字符：请另存为UTF-8的CSV。"));
    return bytes;
}

// A record's cells as one key.
QString RecordKey(const QStringList &cells)
{
    // Cells are joined with the unit separator 0x1F, so different cell lists give different keys
    // unless a cell itself holds that character.
    return cells.join(QChar(0x1F));
}

TTextRows NonBlankRows(const TTextRows &rows)
{
    // Rows with at least one non-blank cell are kept, in their order.
    TTextRows kept;
    for (const QStringList &row : rows) {
        for (const QString &cell : row) {
            if (!cell.trimmed().isEmpty()) {
                kept.append(row);
                break;
            }
        }
    }
    return kept;
}

} // namespace

TSewerNetworkCells SewerNetworkCells(const QString &text)
{
    const std::vector<Record> records = NonBlankRecords(text, Separator(text));
    const std::array<int, ColumnCount> columns = HeaderColumns(records.front());

    TSewerNetworkCells cells;
    for (size_t r = 1; r < records.size(); ++r) {
        QStringList row;
        // Cells are laid out in Column order. A column the header lacks, or a record too short to
        // reach it, gives an empty string.
        for (const int at : columns)
            row.append(at >= 0 && at < records[r].cells.size() ? records[r].cells[at] : QString());
        cells.rows.append(row);
        cells.lines.push_back(records[r].line);
    }
    return cells;
}

int SewerColumnOfHeader(const QString &header)
{
    const QString key = HeaderKey(header);
    for (int k = 0; k < ColumnCount; ++k) {
        const TSewerColumn &definition = SewerNetworkColumns()[size_t(k)];
        if (key == HeaderKey(definition.name) || key == HeaderKey(definition.alias))
            return k;
    }
    return -1;
}

std::optional<TSewerSegment> ReadSewerSegmentCells(const QStringList &cells, int line,
                                                   std::vector<TSewerCellProblem> &problems)
{
    // Only problems added after this point count, because the list may already hold problems from
    // earlier rows.
    const size_t before = problems.size();
    RowReader row(cells, line, problems);
    TSewerSegment segment;
    segment.line = line;
    segment.id = row.text(Id);
    segment.from = row.text(From);
    segment.to = row.text(To);
    // A missing required number becomes 0 here, but then a problem exists and the row is refused
    // anyway.
    segment.length = row.number(Length).value_or(0);
    segment.area = row.number(Area).value_or(0);
    segment.runoffCoefficient = row.number(Psi).value_or(0);
    segment.groundFrom = row.number(GroundFrom).value_or(0);
    segment.groundTo = row.number(GroundTo).value_or(0);
    segment.material = row.material();
    segment.diameter = row.number(Diameter);
    // The file gives the slope in ‰, so 3.5 becomes 0.0035 m/m.
    if (const std::optional<double> permille = row.number(Slope))
        segment.slope = *permille / 1000;
    // Every cell is read before this check, so all of a row's problems are collected, not just the
    // first.
    if (problems.size() > before)
        return std::nullopt;
    return segment;
}

std::vector<TSewerSegment> ParseSewerNetworkCsv(const QString &text)
{
    const TSewerNetworkCells cells = SewerNetworkCells(text);
    std::vector<TSewerSegment> segments;
    segments.reserve(size_t(cells.rows.size()));
    for (qsizetype r = 0; r < cells.rows.size(); ++r) {
        std::vector<TSewerCellProblem> problems;
        std::optional<TSewerSegment> segment = ReadSewerSegmentCells(cells.rows[r], cells.lines[size_t(r)], problems);
        // Only the first problem of the first bad row is raised here.
        if (!segment)
            throw OmbrolexError(problems.front().message);
        segments.push_back(std::move(*segment));
    }
    return segments;
}

TSewerNetwork ReadSewerNetwork(const QByteArray &bytes)
{
    // The network's own checks run in the TSewerNetwork constructor, after parsing succeeds.
    return TSewerNetwork(ParseSewerNetworkCsv(DecodeSewerNetworkText(bytes)));
}

TSewerFileForm SewerFileFormOf(const QByteArray &bytes)
{
    TSewerFileForm form;
    // The encoding is detected the same way DecodeSewerNetworkText decodes; GBK is assumed
    // whenever strict UTF-8 fails.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        form.encoding = TSewerFileForm::Encoding::Utf8WithMark;
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder works when its result becomes a string.
        const QString text = utf8.decode(bytes);
        form.encoding = utf8.hasError() ? TSewerFileForm::Encoding::Gbk : TSewerFileForm::Encoding::Utf8;
    }
    // The line end is taken from the first break. A CR followed directly by LF gives CR LF, a lone
    // CR gives CR, and an LF first gives LF. With no break, the form's default stays.
    const qsizetype feed = bytes.indexOf('\n');
    const qsizetype cr = bytes.indexOf('\r');
    if (cr >= 0 && (feed < 0 || cr < feed))
        form.lineEnd = cr + 1 == feed ? QStringLiteral("\r\n") : QStringLiteral("\r");
    else if (feed >= 0)
        form.lineEnd = QStringLiteral("\n");
    return form;
}

QByteArray SewerNetworkFileBytes(const TTextRows &rows, const TSewerFileForm &form)
{
    // A new file gets the canonical column names and a line end after every line, including the
    // last.
    QStringList header;
    for (const TSewerColumn &column : SewerNetworkColumns())
        header.append(column.name);
    QString text = CsvLine(header, form.separator) + form.lineEnd;
    for (const QStringList &row : rows)
        text += CsvLine(row, form.separator) + form.lineEnd;
    return Encoded(text, form.encoding);
}

TSewerFile ReadSewerFile(const QByteArray &bytes)
{
    TSewerFile file;
    file.bytes = bytes;
    file.form = SewerFileFormOf(bytes);
    const QString text = DecodeSewerNetworkText(bytes);
    // The separator is found on the decoded text and stored so the file can be written back with
    // it.
    file.form.separator = Separator(text);
    const std::vector<Record> records = NonBlankRecords(text, file.form.separator);
    const Record &header = records.front();
    const std::array<int, ColumnCount> columns = HeaderColumns(header);
    file.columns.assign(columns.begin(), columns.end());
    // leading keeps any blank lines before the header, and headerText keeps the header exactly as
    // typed.
    file.leading = text.left(header.begin);
    file.headerText = text.mid(header.begin, header.end - header.begin);
    file.header = header.cells;
    // Header cells that match no column are kept, in file order, as otherColumns.
    for (int c = 0; c < header.cells.size(); ++c) {
        if (std::find(columns.begin(), columns.end(), c) == columns.end())
            file.otherColumns.append(c);
    }
    file.endsWithLineEnd = text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'));
    for (size_t r = 1; r < records.size(); ++r) {
        const Record &record = records[r];
        QStringList row;
        // Each row holds the known columns in Column order, then the other columns. SewerFileBytes
        // splits rows at file.columns.size() on this layout.
        for (const int at : columns)
            row.append(at >= 0 ? record.cells.value(at) : QString());
        for (const int at : std::as_const(file.otherColumns))
            row.append(record.cells.value(at));
        file.rows.append(row);
        file.lines.push_back(record.line);
        // The key is padded to the header's width so it matches the padded cells that
        // SewerFileBytes builds for the same record.
        QStringList key = record.cells;
        if (key.size() < header.cells.size())
            key.resize(header.cells.size());
        // Identical records share one entry, and their texts are the same anyway.
        file.recordTexts.insert(RecordKey(key), text.mid(record.begin, record.end - record.begin));
    }
    return file;
}

bool SewerFileHolds(const TSewerFile &file, const TTextRows &rows)
{
    // Blank rows are ignored on both sides when comparing.
    return NonBlankRows(rows) == NonBlankRows(file.rows);
}

QByteArray SewerFileBytes(const TSewerFile &file, const TTextRows &rows)
{
    // If nothing but blank rows changed, the file's original bytes come back exactly.
    if (SewerFileHolds(file, rows))
        return file.bytes;
    const TTextRows kept = NonBlankRows(rows);
    // A column the file lacks joins it, at its end, once a row fills it.
    std::vector<int> added;
    // Only optional columns can be missing here, since HeaderColumns refuses a file lacking a
    // required one. Added columns keep Column order.
    for (size_t k = 0; k < file.columns.size(); ++k) {
        if (file.columns[k] >= 0)
            continue;
        for (const QStringList &row : kept) {
            if (!row.value(qsizetype(k)).trimmed().isEmpty()) {
                added.push_back(int(k));
                break;
            }
        }
    }
    const QString &lineEnd = file.form.lineEnd;
    const QChar separator = file.form.separator;
    QString text = file.leading + file.headerText;
    for (const int k : added)
        text += separator + CsvCell(SewerNetworkColumns()[size_t(k)].name, separator);
    // Rows are rebuilt at the header's width, with each value placed at its column's position in
    // the file.
    const qsizetype width = file.header.size();
    for (const QStringList &row : kept) {
        QStringList cells(width, QString());
        for (size_t k = 0; k < file.columns.size(); ++k) {
            if (file.columns[k] >= 0)
                cells[file.columns[k]] = row.value(qsizetype(k));
        }
        for (qsizetype o = 0; o < file.otherColumns.size(); ++o)
            cells[file.otherColumns[o]] = row.value(qsizetype(file.columns.size()) + o);
        for (const int k : added)
            cells.append(row.value(k));
        text += lineEnd;
        // A record as the file wrote it keeps its quoting and its length.
        const auto found = added.empty() ? file.recordTexts.constFind(RecordKey(cells)) : file.recordTexts.cend();
        // An original record text is reused only when no column was added, because that text would
        // lack the new cells.
        text += found != file.recordTexts.cend() ? *found : CsvLine(cells, separator);
    }
    // The text ends with a line end only if the file did.
    if (file.endsWithLineEnd)
        text += lineEnd;
    return Encoded(text, file.form.encoding);
}
