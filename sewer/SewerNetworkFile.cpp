#include "SewerNetworkFile.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QStringDecoder>

#include <array>

namespace {

enum Column { Id, From, To, Length, Area, Psi, GroundFrom, GroundTo, Material, Diameter, Slope, ColumnCount };

// A header as typed: blanks, full-width brackets, "²" and case do not matter.
QString HeaderKey(QString header)
{
    header.replace(QChar(0xFF08), QLatin1Char('(')).replace(QChar(0xFF09), QLatin1Char(')'));
    header.replace(QChar(0x00B2), QLatin1Char('2'));
    header.remove(QChar(0xFEFF));
    QString key;
    for (const QChar c : std::as_const(header)) {
        if (!c.isSpace())
            key.append(c);
    }
    return key.toCaseFolded();
}

struct Record
{
    int line = 0;
    QStringList cells;
};

// RFC 4180 records: quoted cells may hold commas, quotes and line breaks;
// lines end in CR LF, LF or CR.
std::vector<Record> CsvRecords(const QString &text)
{
    std::vector<Record> records;
    Record record{1, {}};
    QString cell;
    bool quoted = false;
    int line = 1;
    const auto endCell = [&] {
        record.cells.append(cell);
        cell.clear();
    };
    const auto endRecord = [&] {
        endCell();
        records.push_back(record);
        record = Record{line, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell.append(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))))
                    ++line;
                cell.append(c);
            }
        } else if (c == QLatin1Char('"') && cell.trimmed().isEmpty()) {
            cell.clear();
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            endCell();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++line;
            endRecord();
        } else {
            cell.append(c);
        }
    }
    if (quoted)
        throw OmbrolexError(QStringLiteral("第%1行的引号没有结束：请检查该行的双引号。").arg(record.line));
    if (!cell.isEmpty() || !record.cells.isEmpty())
        endRecord();
    return records;
}

bool IsBlank(const Record &record)
{
    for (const QString &cell : record.cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

class RowReader
{
public:
    RowReader(const Record &record, const std::array<int, ColumnCount> &columns)
        : m_record(record)
        , m_columns(columns)
    {
    }

    QString text(Column column) const
    {
        const int at = m_columns[column];
        return at >= 0 && at < m_record.cells.size() ? m_record.cells[at].trimmed() : QString();
    }

    QString where() const
    {
        const QString id = text(Id);
        return id.isEmpty() ? QStringLiteral("第%1行").arg(m_record.line)
                            : QStringLiteral("第%1行（管段%2）").arg(m_record.line).arg(id);
    }

    std::optional<double> number(Column column) const
    {
        const QString cell = text(column);
        const TSewerColumn &spec = SewerNetworkColumns()[size_t(column)];
        if (cell.isEmpty()) {
            if (spec.required)
                throw OmbrolexError(QStringLiteral("%1的“%2”是空的。").arg(where(), spec.name));
            return std::nullopt;
        }
        const std::optional<double> value = TryStrToFloat(cell);
        if (!value)
            throw OmbrolexError(QStringLiteral("%1的“%2”不是数：%3").arg(where(), spec.name, cell));
        return value;
    }

private:
    const Record &m_record;
    const std::array<int, ColumnCount> &m_columns;
};

TPipeMaterial MaterialOf(const RowReader &row)
{
    const QString text = row.text(Material);
    const QString key = text.toCaseFolded();
    if (key.isEmpty() || key == QStringLiteral("混凝土") || key == QLatin1String("concrete")
        || key == QStringLiteral("钢筋混凝土"))
        return TPipeMaterial::Concrete;
    if (key == QStringLiteral("塑料") || key == QLatin1String("plastic"))
        return TPipeMaterial::Plastic;
    throw OmbrolexError(QStringLiteral("%1的“管材”应为混凝土或塑料：%2").arg(row.where(), text));
}

} // namespace

const std::vector<TSewerColumn> &SewerNetworkColumns()
{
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

std::vector<TSewerSegment> ParseSewerNetworkCsv(const QString &text)
{
    std::vector<Record> records = CsvRecords(text);
    std::erase_if(records, IsBlank);
    if (records.empty())
        throw OmbrolexError(QStringLiteral("管网文件是空的：第一行应为表头（管段、起点、终点……）。"));

    const Record &header = records.front();
    std::array<int, ColumnCount> columns;
    columns.fill(-1);
    for (int c = 0; c < header.cells.size(); ++c) {
        const QString key = HeaderKey(header.cells[c]);
        for (int k = 0; k < ColumnCount; ++k) {
            const TSewerColumn &spec = SewerNetworkColumns()[size_t(k)];
            if (key != HeaderKey(spec.name) && key != HeaderKey(spec.alias))
                continue;
            if (columns[size_t(k)] >= 0)
                throw OmbrolexError(QStringLiteral("表头中“%1”列出现了两次（第%2列和第%3列）。")
                                        .arg(spec.name).arg(columns[size_t(k)] + 1).arg(c + 1));
            columns[size_t(k)] = c;
        }
    }
    for (int k = 0; k < ColumnCount; ++k) {
        const TSewerColumn &spec = SewerNetworkColumns()[size_t(k)];
        if (spec.required && columns[size_t(k)] < 0)
            throw OmbrolexError(QStringLiteral("管网文件缺少“%1”列（也可写作 %2）：第%3行的表头应含有它。")
                                    .arg(spec.name, spec.alias).arg(header.line));
    }

    std::vector<TSewerSegment> segments;
    segments.reserve(records.size() - 1);
    for (size_t r = 1; r < records.size(); ++r) {
        const RowReader row(records[r], columns);
        TSewerSegment segment;
        segment.line = records[r].line;
        segment.id = row.text(Id);
        segment.from = row.text(From);
        segment.to = row.text(To);
        segment.length = *row.number(Length);
        segment.area = *row.number(Area);
        segment.runoffCoefficient = *row.number(Psi);
        segment.groundFrom = *row.number(GroundFrom);
        segment.groundTo = *row.number(GroundTo);
        segment.material = MaterialOf(row);
        segment.diameter = row.number(Diameter);
        if (const std::optional<double> permille = row.number(Slope))
            segment.slope = *permille / 1000;
        segments.push_back(std::move(segment));
    }
    return segments;
}

TSewerNetwork ReadSewerNetwork(const QByteArray &bytes)
{
    return TSewerNetwork(ParseSewerNetworkCsv(DecodeSewerNetworkText(bytes)));
}
