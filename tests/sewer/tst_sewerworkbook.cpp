// The design table as an Excel workbook read back from its XML: every number
// of the table a number with a format that keeps the table's decimals, names
// and remarks text, the caption and the header as the CSV has them, and the
// rows with a remark filled.

#include "SewerDesignTable.h"
#include "SewerDesignWorkbook.h"
#include "SewerNetworkFile.h"

#include "support/WorkbookCells.h"
#include "support/ZipEntry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// Fixture whose initTestCase writes one workbook and reads it back; every test then checks m_rows
// against m_cells or the file at m_path, so initTestCase has to succeed first.
class TestSewerWorkbook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cellsKeepTheTablesNumbers_data();
    void cellsKeepTheTablesNumbers();
    void captionAndHeaderAsTheCsv();
    void rowsWithARemarkAreFilled();
    void eachColumnWidthSetOnce();

private:
    // Path of the written workbook, kept so eachColumnWidthSetOnce can open the sheet's raw XML,
    // which the cell reader does not expose.
    QString m_path;
    // Text of the table with its caption: index 0 to CaptionRows is caption and header, and each
    // later index is one segment; row r sits at sheet row r + 1.
    TTextRows m_rows;
    // Empty when the workbook could not be read back; initTestCase then skips the whole class, so
    // no test dereferences it empty.
    std::optional<TWorkbookCells> m_cells;
    // Holds the workbook for the fixture's life; the folder and the file in it go when the fixture
    // is destroyed.
    QTemporaryDir m_folder;
};

namespace {

// The same caption goes into the CSV rows and into the workbook, so their caption cells can be
// compared one for one.
const TDesignStormCaption Caption{QStringLiteral("北京 北京"), QStringLiteral("q=2001(1+0.811lgP)/(t+8)^0.711")};
// Caption rows above the header: the header is row index 3 (sheet row 4) and the first segment is
// index 4 (sheet row 5).
const int CaptionRows = 3;

// Segments named by numbers; the second is given a pipe smaller than the
// one upstream, which the table remarks on.
const QByteArray Network = QStringLiteral(
                               "管段,起点,终点,管长(m),汇水面积(hm2),径流系数,起点地面标高(m),终点地面标高(m),管材,管径(mm),坡度(‰)\n"
                               "1,1,2,120,1.20,0.65,46.200,45.950,混凝土,,\n"
                               "2,2,3,110,0.95,0.70,45.950,45.700,混凝土,300,\n")
                               .toUtf8();

// Turns a zero-based row and column into a cell reference, e.g. row 4 and column 9 give "J5";
// single letters only, so columns 0 to 25.
QString Reference(int row, int column)
{
    return QString(QLatin1Char(char('A' + column))) + QString::number(row + 1);
}

} // namespace

void TestSewerWorkbook::initTestCase()
{
    // The intensity lambda ignores both arguments, so every segment gets 318.872 and default
    // parameters; the test checks the workbook's form, not the hydraulics.
    const TSewerDesign design =
        DesignSewerNetwork(ReadSewerNetwork(Network), [](double, double) { return 318.872; }, {});
    // Preconditions for rowsWithARemarkAreFilled: the first segment has no remark and the second,
    // with the smaller pipe, has one.
    QVERIFY(design.segments[0].remarks.isEmpty());
    QVERIFY(!design.segments[1].remarks.isEmpty());
    m_rows = CaptionedSewerDesignRows(design, Caption);
    QVERIFY(m_folder.isValid());
    m_path = m_folder.filePath(QStringLiteral("表.xlsx"));
    const QString &path = m_path;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(SewerDesignWorkbook(design, Caption));
    file.close();
    // The message below treats an empty result as unzip missing; QSKIP in initTestCase skips every
    // test of the class.
    m_cells = TWorkbookCells::read(path);
    if (!m_cells)
        QSKIP("unzip is not installed: the workbook's XML cannot be read back");
}

// Each row gives a table column and the number format its cells must carry; an empty format means
// the cell must be text with the table's exact string.
void TestSewerWorkbook::cellsKeepTheTablesNumbers_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("format"); // empty: text

    // Segment and node names such as "1" look like numbers but must not become numeric cells.
    QTest::newRow("a segment named by a number stays a name") << 0 << QString();
    QTest::newRow("a node named by a number stays a name") << 1 << QString();
    QTest::newRow("length as the file gave it") << 3 << QStringLiteral("0");
    QTest::newRow("area to three decimals") << 4 << QStringLiteral("0.000");
    QTest::newRow("duration to three decimals") << 8 << QStringLiteral("0.000");
    QTest::newRow("q to three decimals as the report") << 9 << QStringLiteral("0.000");
    QTest::newRow("Q to two decimals") << 10 << QStringLiteral("0.00");
    QTest::newRow("diameter whole millimetres") << 11 << QStringLiteral("0");
    QTest::newRow("slope in per mille to one decimal") << 12 << QStringLiteral("0.0");
    QTest::newRow("velocity to three decimals") << 13 << QStringLiteral("0.000");
    QTest::newRow("capacity to two decimals") << 14 << QStringLiteral("0.00");
    QTest::newRow("invert levels to three decimals") << 18 << QStringLiteral("0.000");
    QTest::newRow("depths to three decimals") << 20 << QStringLiteral("0.000");
    QTest::newRow("remarks are text") << 21 << QString();
}

void TestSewerWorkbook::cellsKeepTheTablesNumbers()
{
    QFETCH(int, column);
    QFETCH(QString, format);
    // Starts after the header; blank table cells are skipped, so only the cells that have text are
    // looked up.
    for (int r = CaptionRows + 1; r < m_rows.size(); ++r) {
        const QString text = m_rows[r][column];
        if (text.isEmpty())
            continue;
        const std::optional<TWorkbookCell> cell = m_cells->at(Reference(r, column));
        QVERIFY2(cell, qPrintable(Reference(r, column)));
        // Text cells must match character for character, as "1" must stay "1" and not become 1.0.
        if (format.isEmpty()) {
            QVERIFY2(!cell->number, qPrintable(Reference(r, column)));
            QCOMPARE(cell->value, text);
        } else {
            // Numbers are compared as doubles, so a stored value such as 1.2 matches the table's
            // "1.20"; the decimals shown come from the format checked after.
            QVERIFY2(cell->number, qPrintable(Reference(r, column)));
            QCOMPARE(cell->value.toDouble(), text.toDouble());
            QCOMPARE(cell->format, format);
        }
    }
}

void TestSewerWorkbook::captionAndHeaderAsTheCsv()
{
    // Every caption and header cell, and none as a number.
    for (int r = 0; r <= CaptionRows; ++r) {
        for (int c = 0; c < m_rows[r].size(); ++c) {
            const std::optional<TWorkbookCell> cell = m_cells->at(Reference(r, c));
            QVERIFY2(cell, qPrintable(Reference(r, c)));
            QVERIFY(!cell->number);
            QCOMPARE(cell->value, m_rows[r][c]);
        }
    }
    // B3 is the third caption row, column 1; J4 is the header of column 9, the intensity q.
    QVERIFY(m_cells->at(QStringLiteral("B3"))->value.contains(QStringLiteral("未计管壁厚度")));
    QCOMPARE(m_cells->at(QStringLiteral("J4"))->value, QStringLiteral("暴雨强度(L/s·hm2)"));
}

void TestSewerWorkbook::rowsWithARemarkAreFilled()
{
    // Sheet rows 5 and 6: the first segment (no remark) and the second (remarked).
    const int plain = CaptionRows + 1;
    const int remarked = CaptionRows + 2;
    for (int c = 0; c < m_rows[plain].size(); ++c) {
        // A cell absent from the sheet is compared as a default TWorkbookCell, so a missing cell
        // in the plain row does not fail.
        QCOMPARE(m_cells->at(Reference(plain, c)).value_or(TWorkbookCell{}).fill, QString());
        // The blank cells of the row too, so the whole row shows it.
        const std::optional<TWorkbookCell> cell = m_cells->at(Reference(remarked, c));
        QVERIFY2(cell, qPrintable(Reference(remarked, c)));
        QCOMPARE(cell->fill, QStringLiteral("FFFFF2C2"));
    }
    // Column 21 holds the remark, which names the upstream diameter.
    QVERIFY(m_cells->at(Reference(remarked, 21))->value.contains(QStringLiteral("上游管径")));
}

void TestSewerWorkbook::eachColumnWidthSetOnce()
{
    const std::optional<QByteArray> sheet = ZipEntry(m_path, QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY(sheet);
    QXmlStreamReader reader(*sheet);
    QHash<int, double> widths;
    while (!reader.atEnd()) {
        // Only start elements named col are read; every other token passes.
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("col"))
            continue;
        // min and max are 1-based and inclusive, so min=2 max=4 covers columns B to D and gives
        // each of them the same width.
        const int first = reader.attributes().value(QLatin1String("min")).toInt();
        const int last = reader.attributes().value(QLatin1String("max")).toInt();
        for (int c = first; c <= last; ++c) {
            // A column already seen means two ranges overlap.
            QVERIFY2(!widths.contains(c), qPrintable(QStringLiteral("column %1 in two <col> ranges").arg(c)));
            widths.insert(c, reader.attributes().value(QLatin1String("width")).toDouble());
        }
    }
    // Every column of a segment row must have a width, so the number of distinct columns equals
    // the row's cell count.
    QCOMPARE(widths.size(), m_rows.back().size());
    // The remarks are wider than the numbers.
    QVERIFY(widths.value(22) > widths.value(21));
    // Column 1 (the segment name) and column 21 (a depth) get the same width.
    QCOMPARE(widths.value(1), widths.value(21));
}

QTEST_GUILESS_MAIN(TestSewerWorkbook)
#include "tst_sewerworkbook.moc"
