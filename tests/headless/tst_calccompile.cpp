// ombrolex-calc --compile run as a program: its JSON carries the core's
// numbers to the last digit, its table and report, the files it saves, and
// exit code 2 with the reason for every input it cannot use.

#include "CalcProcess.h"
#include "StormFormulaCompilation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The bundled sample of annual maxima that several tests compile; the counts checked below, 32
// years and 88 table rows, come from it.
const QString SampleFile = QStringLiteral(OMBROLEX_SOURCE_DIR "/docs/sample-annual-maxima.csv");

} // namespace

// Each test starts the built tool as a separate process through RunCalcProcess and judges only its
// exit code, standard output and standard error. jsonIsTheCore also compiles the same file
// in-process so the two results can be compared figure by figure.
class TestCalcCompile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonIsTheCore_data();
    void jsonIsTheCore();
    void tableAndReport();
    void records();
    void savedFiles_data();
    void savedFiles();
    void refused_data();
    void refused();

private:
    QString write(const QString &name, const QByteArray &bytes);
    // One temporary folder for the whole test object. It holds the files write() makes and the
    // files savedFiles asks for, and it is passed as the tool's TMPDIR.
    QTemporaryDir m_dir;
};

// Writes the bytes to a file of that name in m_dir and returns its full path. The path is empty
// when the file cannot be opened or not every byte is written.
QString TestCalcCompile::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestCalcCompile::jsonIsTheCore_data()
{
    QTest::addColumn<QString>("distribution");
    QTest::addColumn<int>("expected"); // -1: best
    QTest::newRow("pearson3") << u"pearson3"_s << int(TDistribution::PearsonIII);
    QTest::newRow("gumbel") << u"gumbel"_s << int(TDistribution::Gumbel);
    // The best row stores -1, so jsonIsTheCore leaves the core's distribution unset and expects
    // the JSON to carry candidates.
    QTest::newRow("best") << u"best"_s << -1;
}

void TestCalcCompile::jsonIsTheCore()
{
    QFETCH(QString, distribution);
    QFETCH(int, expected);
    // Runs the tool with the same distribution and check range that options receive below, so the
    // two results must agree.
    const CalcProcessResult run = RunCalcProcess({u"--compile"_s, SampleFile, u"--distribution"_s, distribution,
                                                  u"--format"_s, u"json"_s, u"--check-periods"_s, u"2-10"_s},
                                                 m_dir.path());
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);

    // Builds the in-process counterpart. Best leaves the distribution empty; any other row
    // converts its int back to the enum.
    TCompileOptions options;
    if (expected < 0)
        options.distribution.reset();
    else
        options.distribution = TDistribution(expected);
    options.checkFrom = 2;
    options.checkTo = 10;
    // QCOMPARE on doubles allows only a tiny relative difference. The JSON must therefore carry
    // practically every digit of the core's values, not a rounded figure.
    const TCompilationResult core = CompileStormFormula(ReadAnnualMaxima(SampleFile), options);
    const TCompilation &chosen = core.result();
    // result() gives the compilation the JSON must describe, and its distribution key must match
    // the JSON's.
    QCOMPARE(json[u"distribution"_s].toString(), DistributionKey(chosen.distribution));
    QCOMPARE(json[u"years"_s].toInt(), 32);
    QCOMPARE(json[u"total"_s][u"A1"_s].toDouble(), chosen.total.a1);
    QCOMPARE(json[u"total"_s][u"C"_s].toDouble(), chosen.total.c);
    QCOMPARE(json[u"total"_s][u"b"_s].toDouble(), chosen.total.b);
    QCOMPARE(json[u"total"_s][u"n"_s].toDouble(), chosen.total.n);
    // q_A1 is expected to be A1 times 167, the same factor that relates q to i elsewhere in these
    // tests.
    QCOMPARE(json[u"total"_s][u"q_A1"_s].toDouble(), 167 * chosen.total.a1);
    // The test expects the single-period entry keyed "50" to be index 6 of the core's list.
    // Likewise, the frequency entry keyed "60" is index 6.
    QCOMPARE(json[u"single"_s][u"50"_s][u"A"_s].toDouble(), chosen.single[6].a);
    QCOMPARE(json[u"frequency"_s][u"60"_s][u"cs"_s].toDouble(), chosen.frequency[6].cs);
    QCOMPARE(json[u"accuracy"_s][u"absolute"_s].toDouble(), chosen.accuracy.absolute);
    // With --check-periods 2-10 the tool is expected to list 8 per-period accuracy entries.
    QCOMPARE(json[u"accuracy"_s][u"per_period"_s].toArray().size(), 8);
    const QJsonArray table = json[u"table"_s].toArray();
    QCOMPARE(table.size(), 88);
    // Each table row is an array whose third element is the intensity; row 13 is compared with the
    // core's table.
    QCOMPARE(table[13].toArray()[2].toDouble(), chosen.table[13].intensity);
    // The first entry of the 5-minute sample is a pair of year and value.
    QCOMPARE(json[u"sample"_s][u"5"_s].toArray()[0].toArray(), (QJsonArray{1991, 7.4}));
    // Only the best run is expected to include candidates.
    QCOMPARE(json.contains(u"candidates"_s), expected < 0);
}

void TestCalcCompile::tableAndReport()
{
    // CSV output is a header line and then one line per table row, 88 as in the JSON. The first
    // data row begins with period 2 and duration 5.
    const CalcProcessResult csv = RunCalcProcess({u"--compile"_s, SampleFile, u"--format"_s, u"csv"_s}, m_dir.path());
    QCOMPARE(csv.exitCode, 0);
    const QStringList lines = csv.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 88);
    QCOMPARE(lines[0], u"重现期P(a),历时t(min),i(mm/min),q(L/(s·hm²))"_s);
    QVERIFY(lines[1].startsWith(u"2,5,"_s));

    // The plain-text report is checked only for its section headings and key lines, and each
    // missing one is named in the failure.
    const CalcProcessResult text = RunCalcProcess({u"--compile"_s, SampleFile}, m_dir.path());
    QCOMPARE(text.exitCode, 0);
    for (const QString &part : {u"一、样本"_s, u"资料年份：1991～2022年，共32年"_s, u"二、频率分析（皮尔逊III型）"_s,
                                u"三、暴雨强度表 i(mm/min)"_s, u"    q = "_s, u"单一重现期公式"_s, u"五、精度检验（总公式）"_s,
                                u"  合格："_s})
        QVERIFY2(text.out.contains(part), qPrintable(part));
}

void TestCalcCompile::records()
{
    // 20 years, each with one storm of 1 mm a minute for 30 minutes on
    // 1 July from 10:00 plus y/10 mm in its first minute: a year's maximum
    // over 5 min is 5 + y/10, over 180 min 30 + y/10.
    QByteArray bytes = "时间,雨量(mm)\n";
    // Each year y gets 30 one-minute rows, and the first holds 1 + y/10 mm. Tracing y = 3: 1.3 + 4
    // × 1.0 = 5.3 over 5 minutes, and 1.3 + 9 = 10.3 over 10 minutes, the figures checked below.
    for (int y = 0; y < 20; ++y) {
        for (int m = 0; m < 30; ++m)
            bytes += u"%1-07-01 10:%2,%3\n"_s.arg(2000 + y).arg(m, 2, 10, QChar(u'0')).arg(m == 0 ? 1 + y / 10.0 : 1.0).toUtf8();
    }
    // --records makes the tool read the file as timed rainfall readings and find each year's
    // maxima from them.
    const QString path = write(u"records.csv"_s, bytes);
    const CalcProcessResult run = RunCalcProcess({u"--compile"_s, path, u"--records"_s, u"--format"_s, u"json"_s}, m_dir.path());
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json[u"years"_s].toInt(), 20);
    // With --records each sample entry gains a third element, the start of that maximum. Index 3
    // is the fourth year and index 19 the last, so entries are in year order.
    QCOMPARE(json[u"sample"_s][u"5"_s].toArray()[3].toArray(), (QJsonArray{2003, 5.3, u"2003-07-01 10:00"_s}));
    QCOMPARE(json[u"sample"_s][u"180"_s].toArray()[19].toArray(), (QJsonArray{2019, 31.9, u"2019-07-01 10:00"_s}));
    // Twenty years still compile with exit 0, but the tool warns on stderr that the record is
    // short. refused_data shows that 19 years are refused.
    QVERIFY(run.err.contains(u"资料只有20年"_s));

    // The report names where each maximum starts.
    const CalcProcessResult text = RunCalcProcess({u"--compile"_s, path, u"--records"_s}, m_dir.path());
    QCOMPARE(text.exitCode, 0);
    // A report line lists a year's maxima, each with its start; a failure prints the whole report.
    QVERIFY2(text.out.contains(u"  2003  5min 5.3(07-01 10:00)  10min 10.3(07-01 10:00)"_s), qPrintable(text.out));
}

void TestCalcCompile::savedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    // An .xlsx file is a zip archive, whose bytes begin with "PK".
    QTest::newRow("workbook") << u"公式.xlsx"_s << QByteArray("PK");
    // A CSV is expected to open with a UTF-8 byte-order mark followed by the table's header.
    QTest::newRow("csv") << u"表.csv"_s << QByteArray("\xEF\xBB\xBF重现期P(a),历时t(min)");
}

void TestCalcCompile::savedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    const QString path = m_dir.filePath(name);
    // Writing to --output leaves standard output empty, and the file's opening bytes show which
    // format its extension chose.
    const CalcProcessResult run = RunCalcProcess({u"--compile"_s, SampleFile, u"--output"_s, path}, m_dir.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith(start));
}

void TestCalcCompile::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Nineteen rows of years, one short of the 20-year minimum the message states.
    QString few = u"年份,5,10\n"_s;
    for (int y = 0; y < 19; ++y)
        few += u"%1,%2,%3\n"_s.arg(2000 + y).arg(5 + y).arg(8 + y);
    // These files are written into m_dir by the data function, before any refused row runs.
    const QString fewPath = write(u"few.csv"_s, few.toUtf8());
    const QString badPath = write(u"bad.csv"_s, "年份,5,10\n2000,5,x\n");
    QTest::newRow("19 years") << QStringList{u"--compile"_s, fewPath}
                              << u"5分钟历时只有19年资料，编制公式至少需要20年。"_s;
    QTest::newRow("not a number") << QStringList{u"--compile"_s, badPath}
                                  << u"年最大值文件“%1”：第2行第3列：“x”不是数值。"_s.arg(QDir::toNativeSeparators(badPath));
    QTest::newRow("distribution") << QStringList{u"--compile"_s, SampleFile, u"--distribution"_s, u"lognormal"_s}
                                  << u"--distribution 应为 pearson3、gumbel、exponential 或 best：lognormal"_s;
    QTest::newRow("range") << QStringList{u"--compile"_s, SampleFile, u"--fit-periods"_s, u"20-2"_s}
                           << u"--fit-periods 的起点大于终点：20-2"_s;
    QTest::newRow("period of 1") << QStringList{u"--compile"_s, SampleFile, u"--periods"_s, u"1,2"_s}
                                 << u"--periods 中的重现期应大于1年：1"_s;
    QTest::newRow("output kind") << QStringList{u"--compile"_s, SampleFile, u"--output"_s, u"x.txt"_s}
                                 << u"--output 的文件应以 xlsx 或 csv 结尾：x.txt"_s;
    QTest::newRow("format") << QStringList{u"--compile"_s, SampleFile, u"--format"_s, u"swmm"_s}
                            << u"--format 应为 text、csv 或 json：swmm"_s;
    // --province belongs to the calculation mode, and --compile rejects it by name.
    QTest::newRow("calculation option") << QStringList{u"--compile"_s, SampleFile, u"--province"_s, u"北京"_s}
                                        << u"--compile 不用这些选项：province。用 --help 查看用法。"_s;
    QTest::newRow("checked periods outside the table")
        << QStringList{u"--compile"_s, SampleFile, u"--check-periods"_s, u"200-300"_s}
        << u"200～300年的重现期不在暴雨强度表中，无法检验精度。"_s;
}

void TestCalcCompile::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CalcProcessResult run = RunCalcProcess(arguments, m_dir.path());
    // Exit code 2 marks unusable input. Nothing may reach standard output, and stderr, trimmed of
    // its line end, must be exactly the reason.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.trimmed(), message);
}

QTEST_GUILESS_MAIN(TestCalcCompile)
#include "tst_calccompile.moc"
