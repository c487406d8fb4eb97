// ombrolex-calc --sewer as a program: the documented example's table is the
// core's design of the same file on the same session, line for line; the
// SWMM file; the table written by --output as a workbook and as CSV; files
// in GBK and the user's own formulas; every exit code with its message.

#include "CalcProcess.h"

#include "CoreSession.h"
#include "DesignStormExport.h"
#include "IntensityAt.h"
#include "SewerDesign.h"
#include "SewerDesignTable.h"
#include "SewerNetworkFile.h"

#include "support/WorkbookCells.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs the tool's --sewer mode. exampleIsTheCoresDesign also recomputes the same design in-process
// so the printed CSV can be compared whole.
class TestCalcSewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exampleIsTheCoresDesign();
    void swmmFormat();
    void outputFileHoldsTheTable_data();
    void outputFileHoldsTheTable();
    void gbkFileAndUserFormula();
    void exitCodes_data();
    void exitCodes();
    void beyondTheSeriesExitsFour_data();
    void beyondTheSeriesExitsFour();
    void semicolonsAndTabs_data();
    void semicolonsAndTabs();

private:
    QString write(const QString &name, const QByteArray &bytes);
    CalcProcessResult run(const QStringList &arguments);

    // Holds the network files and outputs this test writes; m_tempDir lies inside it.
    QTemporaryDir m_dir;
    // A subfolder passed to the tool as TMPDIR, kept apart from the files this test writes.
    QString m_tempDir;
    // The user formula file that every run passes with --custom-file.
    QString m_customFile;
};

namespace {

// The documented example network, whose ten segments fix the line counts checked below.
const QString Example = QStringLiteral(OMBROLEX_SOURCE_DIR "/docs/sewer-example.csv");
// The header line of a network CSV, shared by every network this test writes.
const QString Header = u"管段,起点,终点,管长(m),汇水面积(hm2),径流系数,起点地面标高(m),终点地面标高(m)\n"_s;

// Reads a whole file, giving an empty array when it cannot be opened.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestCalcSewer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_tempDir = m_dir.filePath(u"tmp"_s);
    QVERIFY(QDir().mkpath(m_tempDir));
    m_customFile = m_dir.filePath(u"自定义暴雨强度公式.txt"_s);
    // The second line has abc where the first has 1800, so 坏公式市 gets a formula that fails to
    // evaluate, which exitCodes relies on.
    WriteCustomFile(m_customFile, {u"50001|测试省|测试市|4369|1800|0.811||8|0.711"_s,
                                   u"50002|测试省|坏公式市|4369|abc|0.811||8|0.711"_s});
}

QString TestCalcSewer::write(const QString &name, const QByteArray &bytes)
{
    // Returns the path whether or not the bytes could be written.
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

CalcProcessResult TestCalcSewer::run(const QStringList &arguments)
{
    // Every run appends the custom file and uses m_tempDir as TMPDIR.
    return RunCalcProcess(arguments + QStringList{u"--custom-file"_s, m_customFile}, m_tempDir);
}

void TestCalcSewer::exampleIsTheCoresDesign()
{
    const CalcProcessResult result =
        run({u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s, u"--sewer"_s, Example, u"-P"_s, u"3"_s});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());

    // The session reads the same custom file as the tool; the lambda gives a text 8 units per
    // character.
    TCoreSession session(m_customFile, [](const QString &text) { return int(text.size()) * 8; });
    // The catalogue is extracted and must then open before loadCity is called.
    session.extractCatalogue();
    QCOMPARE(session.openCatalogue().status,
             TFormulaDatabase::OpenStatus::Opened);
    session.loadCity(u"北京"_s, u"北京"_s);
    TInputData inputs;
    inputs.Province = inputs.City = u"北京"_s;
    // Period 3 matches -P 3. Duration 10 and correction factor 1 feed the intensity function, and
    // parameters.period repeats 3 for the design.
    inputs.A_重现期 = 3;
    inputs.A_降雨历时 = 10;
    inputs.A_流量校正系数 = 1;
    TSewerDesignParameters parameters;
    parameters.period = 3;
    const TSewerDesign design =
        DesignSewerNetwork(ReadSewerNetwork(FileBytes(Example)), IntensityFromSession(session, inputs, 0), parameters);
    // The caption names the city and the formula text the tool is expected to print at the top.
    const TDesignStormCaption caption{u"北京"_s, u"q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s};
    // CsvText with CR LF line ends must equal the tool's whole output.
    QCOMPARE(result.out, CsvText(CaptionedSewerDesignRows(design, caption), u"\r\n"_s));
    // Three caption lines, the header, ten segments.
    QCOMPARE(result.out.count(u"\r\n"_s), 14);
    // A segment row and a remark must both appear with this exact text.
    QVERIFY(result.out.contains(u"\r\nY6,J6,O1,90,9.300,"_s));
    QVERIFY(result.out.contains(u",取上游流量\r\n"_s));
}

void TestCalcSewer::swmmFormat()
{
    const CalcProcessResult result = run({u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s, u"--sewer"_s, Example,
                                          u"-P"_s, u"3"_s, u"--format"_s, u"swmm"_s, u"--duration"_s, u"60"_s});
    QCOMPARE(result.exitCode, 0);
    // Comment lines first: how ψ is modelled and why SWMM's peaks exceed Q.
    QVERIFY(result.out.startsWith(u";"_s));
    QVERIFY(result.out.contains(u"SWMM算得的峰值流量高于设计流量Q属正常。\r\n"_s));
    QVERIFY(result.out.contains(u"\r\n[TITLE]\r\n"_s));
    // With --duration 60 and no --step, the names carry P3, T60 and D5.
    QVERIFY(result.out.contains(u"_P3_T60_D5_R0.4"_s));
    // The columns are padded to fixed widths, so the spacing is part of the check.
    QVERIFY(result.out.contains(u"\r\nY10              J10              J5 "_s));
    QVERIFY(result.out.contains(u"\r\nO1               42.819           FREE"_s));
}

void TestCalcSewer::outputFileHoldsTheTable_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("a workbook of the table's numbers, the remarked row filled") << u"管网表.xlsx"_s;
    QTest::newRow("the CSV as the window exports it") << u"管网表.csv"_s;
}

void TestCalcSewer::outputFileHoldsTheTable()
{
    QFETCH(QString, fileName);
    const QStringList arguments{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s, u"--sewer"_s, Example, u"-P"_s, u"3"_s};
    // The table is printed once to stdout and once written to the file, so the file can be
    // compared with the printed text.
    const CalcProcessResult shown = run(arguments);
    QCOMPARE(shown.exitCode, 0);
    const QString path = m_dir.filePath(fileName);
    const CalcProcessResult written = run(arguments + QStringList{u"--output"_s, path});
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.out, QString());
    QCOMPARE(written.err, QString());

    if (fileName.endsWith(u".csv"_s)) {
        // The CSV file must be the byte-order mark followed by exactly the UTF-8 bytes printed to
        // stdout.
        QCOMPARE(FileBytes(path), "\xEF\xBB\xBF" + shown.out.toUtf8());
        return;
    }
    const std::optional<TWorkbookCells> cells = TWorkbookCells::read(path);
    if (!cells)
        QSKIP("unzip is not installed: the workbook's XML cannot be read back");
    // Splits the printed CSV into rows of fields. rows[4] is the first segment, after the three
    // caption lines and the header.
    const QList<QStringList> rows = [&] {
        QList<QStringList> lines;
        for (const QString &line : shown.out.split(u"\r\n"_s, Qt::SkipEmptyParts))
            lines.append(line.split(u','));
        return lines;
    }();
    QCOMPARE(cells->at(u"A1"_s)->value, u"雨水管渠水力计算表"_s);
    QCOMPARE(cells->at(u"K4"_s)->value, u"设计流量(L/s)"_s);
    // Y1's q and Q, as the CSV prints them.
    QCOMPARE(cells->at(u"J5"_s)->value.toDouble(), rows[4][9].toDouble());
    // Column J is field 9, q, shown with three decimals; column K is field 10, Q, with two.
    QCOMPARE(cells->at(u"J5"_s)->format, u"0.000"_s);
    QCOMPARE(cells->at(u"K5"_s)->value.toDouble(), rows[4][10].toDouble());
    QCOMPARE(cells->at(u"K5"_s)->format, u"0.00"_s);
    // Sheet row 10 carries the remark 取上游流量 and a fill colour, while row 9 has no fill.
    QCOMPARE(cells->at(u"V10"_s)->value, u"取上游流量"_s);
    QCOMPARE(cells->at(u"J10"_s)->fill, u"FFFFF2C2"_s);
    QCOMPARE(cells->at(u"J9"_s)->fill, QString());
}

void TestCalcSewer::gbkFileAndUserFormula()
{
    QStringEncoder gbk("GBK");
    // The network is encoded in GBK, and the city's only formula comes from the custom file.
    const QString file = write(u"管网.csv"_s, gbk.encode(Header + u"甲,J1,J2,100,1,0.6,50,49.8\n"_s));
    const CalcProcessResult result =
        run({u"--province"_s, u"测试省"_s, u"--city"_s, u"测试市"_s, u"--sewer"_s, file, u"-P"_s, u"2"_s});
    QCOMPARE(result.exitCode, 0);
    // 1800·(1 + 0.811·lg 2)/18^0.711 = 286.8411 for the user's formula.
    const QStringList row = result.out.split(u"\r\n"_s).value(4).split(u',');
    // value() yields an empty string for a missing line or field, so short output fails the
    // comparisons rather than crashing.
    QCOMPARE(row.value(0), u"甲"_s);
    QCOMPARE(row.value(9), u"286.841"_s);
}

void TestCalcSewer::exitCodes_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // In cycle, A runs from J1 to J2 and B runs from J2 back to J1, forming a loop; one is a
    // single segment.
    const QString cycle = Header + u"A,J1,J2,50,1,0.5,10,10\nB,J2,J1,50,1,0.5,10,10\n"_s;
    const QString one = Header + u"甲,J1,J2,100,1,0.6,50,49.8\n"_s;
    // An empty file column means a path that does not exist, <folder> means m_dir itself, and any
    // other text becomes the file's content.
    QTest::newRow("a missing file: wrong input, the reason in Chinese") << u"北京"_s << u"北京"_s << QString()
                                                 << QStringList() << 2 << u"管网文件“%1”打不开：文件或文件夹不存在"_s;
    QTest::newRow("a folder: wrong input, the reason in Chinese") << u"北京"_s << u"北京"_s << u"<folder>"_s
                                                 << QStringList() << 2 << u"管网文件“%1”打不开：这是一个文件夹"_s;
    QTest::newRow("a length of 1e300: refused with the range")
        << u"北京"_s << u"北京"_s << Header + u"甲,J1,J2,1e300,1,0.6,50,49.8\n"_s << QStringList() << 2
        << u"管网文件“%1”有误：管段甲（第2行）的管长应大于0且不大于10000m，现为1E300m。"_s;
    QTest::newRow("a refused network: wrong input, named") << u"北京"_s << u"北京"_s << cycle << QStringList() << 2
        << u"管网文件“%1”有误：管段A→B→A首尾相连构成环路"_s;
    // These rows reuse the looping network, yet the expected message is the option's, not the
    // loop's.
    QTest::newRow("a design parameter that is no number") << u"北京"_s << u"北京"_s << cycle << QStringList{u"--vmin"_s, u"快"_s}
                                                          << 2 << u"--vmin 的值应为数：快"_s;
    QTest::newRow("-t has no place in a sewer design") << u"北京"_s << u"北京"_s << cycle << QStringList{u"-t"_s, u"20"_s} << 2
        << u"--sewer 的降雨历时、汇水面积和径流系数由管网文件和 --t1 算出，不用 -t。"_s;
    QTest::newRow("a diameter series out of order") << u"北京"_s << u"北京"_s << cycle
                                                    << QStringList{u"--diameters"_s, u"400,300"_s} << 2
                                                    << u"管径系列应从小到大排列：300在400之后。"_s;
    // Exit 3: at t = 181 no formula of 深圳(西部) applies, and the message names the segment.
    QTest::newRow("a duration past the city's formulas: no formula, the segment named")
        << u"广东"_s << u"深圳(西部)"_s << one << QStringList{u"--t1"_s, u"181"_s} << 3
        << u"管段甲（第2行）的降雨历时t=181.000分钟（P=2年）没有对应的公式"_s;
    // Exit 1: the formula from the bad custom line cannot be evaluated, and the expected text is
    // only the start of stderr.
    QTest::newRow("a user's formula that fails: calculation error, its line named")
        << u"测试省"_s << u"坏公式市"_s << one << QStringList() << 1
        << u"出错：管段甲（第2行）（降雨历时t=10.000分钟）：无法识别的数值!：“abc*(1+0.811*(10g2))/(10+8)^(0…”第1个字符“a”（自定义公式文件"_s;
}

void TestCalcSewer::exitCodes()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // Builds the path according to the file column, as exitCodes_data sets it up.
    const QString path = file.isEmpty()                ? m_dir.filePath(u"没有的.csv"_s)
                         : file == u"<folder>"_s ? m_dir.path()
                                                 : write(u"network.csv"_s, file.toUtf8());
    const CalcProcessResult result =
        run(QStringList{u"--province"_s, province, u"--city"_s, city, u"--sewer"_s, path} + options);
    QCOMPARE(result.exitCode, exitCode);
    // Messages holding %1 get the path, and stderr need only start with the message.
    QVERIFY2(result.err.startsWith(message.contains(u"%1"_s) ? message.arg(path) : message), qPrintable(result.err));
    QCOMPARE(result.out, QString());
}

void TestCalcSewer::beyondTheSeriesExitsFour_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("table");
    QTest::newRow("the table, marked and without levels there") << QStringList() << true;
    QTest::newRow("no SWMM file") << QStringList{u"--format"_s, u"swmm"_s} << false;
}

void TestCalcSewer::beyondTheSeriesExitsFour()
{
    QFETCH(QStringList, options);
    QFETCH(bool, table);
    // 900 hm² into one pipe, and one segment below it: neither is carried.
    const QString path = write(u"大.csv"_s, (Header + u"大,J1,J2,100,900,0.9,50,49.9\n下,J2,J3,100,0.1,0.9,49.9,49.8\n"_s).toUtf8());
    const CalcProcessResult result =
        run(QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s, u"--sewer"_s, path} + options);
    // Exit 4 marks segments beyond the diameter series, and the message names both of them.
    QCOMPARE(result.exitCode, 4);
    QVERIFY2(result.err.contains(u"管段大、下超出管径系列：需双管、箱涵或调整管网；该管段及其下游未定标高。"_s), qPrintable(result.err));
    // In the SWMM format nothing is printed at all.
    if (!table) {
        QCOMPARE(result.out, QString());
        return;
    }
    const QStringList lines = result.out.split(u"\r\n"_s);
    // lines[4] is the first segment after the caption lines and the header. Its level fields stay
    // empty and its remark gives the reason, and the segment below is blank too.
    QVERIFY(lines.value(4).startsWith(u"大,J1,J2,"_s));
    QVERIFY2(lines.value(4).contains(u",,,,,超出管径系列：需双管、箱涵或调整管网"_s), qPrintable(lines.value(4)));
    QVERIFY(lines.value(5).contains(u",,,,,"_s));
}

void TestCalcSewer::semicolonsAndTabs_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::newRow("semicolons") << QChar(u';');
    QTest::newRow("tabs") << QChar(u'\t');
}

void TestCalcSewer::semicolonsAndTabs()
{
    QFETCH(QChar, separator);
    QByteArray bytes = FileBytes(Example);
    // The output for the comma-separated example is the reference.
    const QByteArray commas = run({u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s, u"--sewer"_s, Example}).out.toUtf8();
    // Every comma byte in the file becomes the separator, and the output must still be identical.
    bytes.replace(',', QString(separator).toLatin1());
    const CalcProcessResult result =
        run({u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s, u"--sewer"_s, write(u"分隔.csv"_s, bytes)});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.toUtf8(), commas);
}

QTEST_GUILESS_MAIN(TestCalcSewer)
#include "tst_calcsewer.moc"
