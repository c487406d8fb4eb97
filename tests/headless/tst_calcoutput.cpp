// ombrolex-calc's files and limits, run as a program: --output writes the
// format its extension names (a workbook read back from its XML, CSV as the
// window writes it, SWMM's blocks, a rain-gauge file at a chosen start), a
// table shows a formula's own i, a table too large is refused before any
// work, rows are written as they are made, and no display is ever needed.

#include "CalcProcess.h"

#include "support/ZipEntry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test runs the tool on a city with its own empty custom formula file. It checks either the
// file written by --output or the tool's stdout, stderr and exit code.
class TestCalcOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void outputFile_data();
    void outputFile();
    void refusedOutput_data();
    void refusedOutput();
    void tableOfAnIFormulaShowsItsOwnI();
    void tooLargeTableIsRefused();
    void tableRowsComeAsTheyAreMade();
    void noDisplayIsNeeded_data();
    void noDisplayIsNeeded();

private:
    // Arguments naming the province and city plus the current test's custom file; callers append
    // the mode and its options.
    QStringList city(const QString &province, const QString &name) const
    {
        return {u"--province"_s, province, u"--city"_s, name, u"--custom-file"_s, m_customFile};
    }

    // Held by pointer so that init can replace it before every test function, which also removes
    // the previous folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_customFile;
};

void TestCalcOutput::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_customFile = m_dir->filePath(u"自定义暴雨强度公式.txt"_s);
    // The custom formula file is empty, so no user formula takes part.
    WriteCustomFile(m_customFile, {});
}

void TestCalcOutput::outputFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("fileName");
    // "member|pattern" of a workbook's XML, or a pattern of the file's text.
    QTest::addColumn<QStringList>("expected");

    // B5 must hold a styled number with decimals, the styles must define a three-decimal format,
    // and the caption must be stored as shared strings.
    QTest::newRow("table as a workbook: numbers with three decimals, the caption as text")
        << QStringList{u"--table"_s, u"--periods"_s, u"2,5"_s, u"--durations"_s, u"10,20"_s} << u"北京.xlsx"_s
        << QStringList{u"xl/worksheets/sheet1.xml|<c r=\"B5\" s=\"\\d+\"><v>\\d+\\.\\d+</v>"_s,
                       u"xl/styles.xml|formatCode=\"0.000\""_s, u"xl/sharedStrings.xml|<t>北京 北京</t>"_s,
                       u"xl/sharedStrings.xml|P=5"_s};
    QTest::newRow("hyetograph as a workbook with its charts")
        << QStringList{u"--hyetograph"_s, u"--duration"_s, u"120"_s, u"--step"_s, u"5"_s} << u"雨型.xlsx"_s
        << QStringList{u"xl/charts/chart1.xml|<c:barChart>"_s, u"xl/charts/chart2.xml|<c:lineChart>"_s};
    QTest::newRow("table as CSV: byte-order mark, caption, CR LF")
        << QStringList{u"--table"_s, u"--periods"_s, u"2"_s, u"--durations"_s, u"10"_s} << u"表.csv"_s
        << QStringList{u"^暴雨强度表,北京 北京\r\n公式,公式一 "_s, u"\r\n10,\\d+\\.\\d{3}\r\n$"_s};
    // With --step 0.5 and no --periods, the names carry P2, T60 and D0.5, and the interval shows
    // as 0:00:30. The first pattern allows comment lines between the section header and the gauge.
    QTest::newRow("SWMM blocks with their gauge")
        << QStringList{u"--hyetograph"_s, u"--duration"_s, u"60"_s, u"--step"_s, u"0.5"_s} << u"storm.inp"_s
        << QStringList{u"\\[RAINGAGES\\]\r\n(;.*\r\n)*RG_\\w+_P2_T60_D0\\.5_R0\\.4 INTENSITY 0:00:30 1\\.0 TIMESERIES Chicago_"_s,
                       u"Chicago_\\w+_P2_T60_D0\\.5_R0\\.4 +0:00:30 +\\d"_s};
    // Three periods give a summary sheet followed by one sheet per period. The first chart holds
    // one series per period.
    QTest::newRow("several return periods in one workbook: summary and a sheet each, printed landscape")
        << QStringList{u"--hyetograph"_s, u"--periods"_s, u"2,5,10"_s, u"--duration"_s, u"120"_s, u"--step"_s, u"5"_s}
        << u"三个重现期.xlsx"_s
        << QStringList{u"xl/workbook.xml|<sheet name=\"各重现期汇总\".*<sheet name=\"P=2年\".*<sheet name=\"P=5年\""
                       ".*<sheet name=\"P=10年\""_s,
                       u"xl/worksheets/sheet1.xml|<pageSetup [^>]*orientation=\"landscape\""_s,
                       u"xl/worksheets/sheet1.xml|<pageSetUpPr fitToPage=\"1\""_s,
                       u"xl/workbook.xml|_xlnm.Print_Titles"_s,
                       u"xl/charts/chart1.xml|<c:lineChart>.*<c:ser>.*<c:ser>.*<c:ser>"_s};
    // Each period gets its own gauge and series, and the file opens with a comment line naming the
    // pattern and the city.
    QTest::newRow("several return periods in one SWMM file, a gauge and series each")
        << QStringList{u"--hyetograph"_s, u"--periods"_s, u"2,5"_s, u"--duration"_s, u"60"_s, u"--step"_s, u"5"_s,
                       u"--pattern"_s, u"alternating-block"_s}
        << u"storms.inp"_s
        << QStringList{u"RG_AltBlock_\\w+_P2_T60_D5_R0\\.4 INTENSITY 0:05 1\\.0 TIMESERIES AltBlock_\\w+_P2_"_s,
                       u"RG_AltBlock_\\w+_P5_T60_D5_R0\\.4 INTENSITY 0:05 1\\.0 TIMESERIES AltBlock_\\w+_P5_"_s,
                       u"^;交替区块法雨型 北京 北京 "_s};
    // The backreference \1 requires both 30-minute intervals to carry the same intensity, as a
    // uniform storm must.
    QTest::newRow("uniform storm as CSV")
        << QStringList{u"--hyetograph"_s, u"--duration"_s, u"60"_s, u"--step"_s, u"30"_s, u"--pattern"_s, u"uniform"_s}
        << u"均匀.csv"_s
        << QStringList{u"^均匀雨型,北京 北京\r\n"_s, u"\r\n0,30,(\\d+\\.\\d{3}),[\\d.]+,\\1\r\n30,60,\\1,"_s};
    // The chosen start appears in the gauge rows and in the header lines, and the gauge refers to
    // the data file by its name.
    QTest::newRow("rain-gauge file starting when asked")
        << QStringList{u"--hyetograph"_s, u"--duration"_s, u"60"_s, u"--step"_s, u"5"_s, u"--start"_s,
                       u"2024-06-01 08:00"_s}
        << u"rain.dat"_s
        << QStringList{u"^RG_\\S+ 2024 06 01 08 00 \\d+\\.\\d{3}\r\n"_s, u";START_DATE +06/01/2024\r\n"_s,
                       u";START_TIME +08:00:00\r\n"_s, u" FILE \"rain.dat\" "_s};
}

void TestCalcOutput::outputFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, fileName);
    QFETCH(QStringList, expected);

    const QString path = m_dir->filePath(fileName);
    // The output path goes last, after the row's own arguments.
    const CalcProcessResult result =
        RunCalcProcess(city(u"北京"_s, u"北京"_s) + arguments + QStringList{u"--output"_s, path}, m_dir->path());
    // Writing a file prints nothing: stderr and stdout must be empty and the exit code 0.
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QString());
    QVERIFY(QFile::exists(path));
    for (const QString &item : expected) {
        QString text;
        QString pattern = item;
        // For a workbook, the text before the first bar names the zip member and everything after
        // it is the pattern, so a pattern may itself contain bars.
        if (fileName.endsWith(u".xlsx"_s)) {
            const std::optional<QByteArray> xml = ZipEntry(path, item.section(u'|', 0, 0));
            // When ZipEntry yields nothing, the row is skipped rather than failed.
            if (!xml)
                QSKIP("unzip is not installed: the workbook's XML cannot be read back");
            text = QString::fromUtf8(*xml);
            pattern = item.section(u'|', 1);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            // Excel reads a CSV as UTF-8 only after a byte-order mark.
            if (fileName.endsWith(u".csv"_s)) {
                QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
                bytes.remove(0, 3);
            }
            text = QString::fromUtf8(bytes);
        }
        // A failure shows the expected item and the first 600 characters of the text.
        QVERIFY2(QRegularExpression(pattern).match(text).hasMatch(), qPrintable(item + u"\n"_s + text.left(600)));
    }
    // As a further check, LibreOffice must be able to convert the workbook. Without LibreOffice
    // the row is skipped, after its XML checks have already passed.
    if (fileName.endsWith(u".xlsx"_s)) {
        if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
            QSKIP("LibreOffice (soffice) is not installed: the workbook is checked by its XML only");
        QProcess convert;
        // The conversion writes into m_dir under the workbook's name with a .csv extension, which
        // the last check looks for; it may take up to 120 seconds.
        convert.start(u"soffice"_s, {u"--headless"_s, u"--convert-to"_s, u"csv"_s, u"--outdir"_s, m_dir->path(), path});
        QVERIFY(convert.waitForFinished(120000));
        QCOMPARE(convert.exitCode(), 0);
        // path is const, so replace works on a copy.
        QVERIFY(QFile::exists(QString(path).replace(u".xlsx"_s, u".csv"_s)));
    }
}

void TestCalcOutput::refusedOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // A table can only be written as xlsx or csv, so .pdf and .inp are both refused with the list
    // of allowed extensions.
    QTest::newRow("an extension the table has no format for")
        << QStringList{u"--table"_s, u"--output"_s, u"表.pdf"_s} << u"--output 的格式由扩展名决定，应为 xlsx、csv：表.pdf"_s;
    QTest::newRow("SWMM blocks are for a hyetograph only")
        << QStringList{u"--table"_s, u"--output"_s, u"表.inp"_s} << u"--output 的格式由扩展名决定，应为 xlsx、csv：表.inp"_s;
    // When --output has an extension, that extension decides the format, so adding --format is
    // refused.
    QTest::newRow("the extension and --format both choosing")
        << QStringList{u"--hyetograph"_s, u"--duration"_s, u"60"_s, u"--step"_s, u"5"_s, u"--format"_s, u"swmm"_s,
                       u"--output"_s, u"a.csv"_s}
        << u"--output 的格式由扩展名决定，不与 --format 同用。"_s;
    QTest::newRow("the report has no file output")
        << QStringList{u"--output"_s, u"a.csv"_s} << u"--output 只用于 --table、--hyetograph、--checks 和 --sewer。"_s;
    QTest::newRow("a start that is no date")
        << QStringList{u"--hyetograph"_s, u"--duration"_s, u"60"_s, u"--step"_s, u"5"_s, u"--start"_s, u"明天"_s}
        << u"--start 应为“年-月-日 时:分”或“年-月-日”，如 2024-06-01 08:00：明天"_s;
}

void TestCalcOutput::refusedOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    // Every refusal runs with the 北京 city arguments and must give exit 2, the trimmed message on
    // stderr and empty stdout.
    const CalcProcessResult result = RunCalcProcess(city(u"北京"_s, u"北京"_s) + arguments, m_dir->path());
    QCOMPARE(result.err.trimmed(), message);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
}

void TestCalcOutput::tableOfAnIFormulaShowsItsOwnI()
{
    // 武汉 publishes i in mm/min: 1.846 at P = 3, t = 10, not q/167 = 1.843.
    const CalcProcessResult result = RunCalcProcess(
        city(u"湖北"_s, u"武汉"_s)
            + QStringList{u"--table"_s, u"--periods"_s, u"3"_s, u"--durations"_s, u"10"_s, u"--unit"_s, u"i"_s},
        m_dir->path());
    QCOMPARE(result.exitCode, 0);
    // The output is CSV with CR LF: a header naming the period, then one row for t = 10 with three
    // decimals.
    QCOMPARE(result.out, u"历时t(min),P=3\r\n10,1.846\r\n"_s);
}

void TestCalcOutput::tooLargeTableIsRefused()
{
    // 1000 periods × 1000 durations = 1000000 cells, beyond the 150000 limit the message states,
    // so the tool must refuse with exit 2.
    QStringList periods;
    for (int p = 1; p <= 1000; ++p)
        periods.append(QString::number(p));
    QStringList durations;
    for (int t = 1; t <= 1000; ++t)
        durations.append(QString::number(t));
    const CalcProcessResult result = RunCalcProcess(city(u"北京"_s, u"北京"_s)
                                                        + QStringList{u"--table"_s, u"--periods"_s, periods.join(u','),
                                                                      u"--durations"_s, durations.join(u',')},
                                                    m_dir->path());
    QCOMPARE(result.err.trimmed(),
             u"暴雨强度表最多150000格（重现期个数×历时个数），现为1000×1000=1000000格，请减少重现期或历时"_s);
    QCOMPARE(result.exitCode, 2);
}

void TestCalcOutput::tableRowsComeAsTheyAreMade()
{
    // 100 periods × 400 durations = 40000 cells, within the 150000 limit.
    QStringList periods;
    for (int p = 1; p <= 100; ++p)
        periods.append(QString::number(p));
    QStringList durations;
    for (int t = 1; t <= 400; ++t)
        durations.append(QString::number(t));
    // What starting the program costs before it makes anything (a slow
    // start, as under Wine, would hide when the rows come).
    QElapsedTimer startClock;
    startClock.start();
    // --list serves only to time a start-up that does no table work.
    QVERIFY(RunCalcProcess({u"--list"_s}, m_dir->path()).exitCode == 0);
    const qint64 start = startClock.elapsed();

    QProcess process;
    process.setProcessEnvironment(CalcEnvironment(m_dir->path()));
    process.start(CalcProgramPath(), city(u"北京"_s, u"北京"_s)
                                         + QStringList{u"--table"_s, u"--periods"_s, periods.join(u','),
                                                       u"--durations"_s, durations.join(u',')});
    // The first rows arrive while the last are still being made: long
    // before the run ends, not all at its end.
    QElapsedTimer clock;
    clock.start();
    // waitForReadyRead returns once the first output bytes arrive, which marks the first row.
    QVERIFY(process.waitForReadyRead(60000));
    const qint64 firstRow = clock.elapsed();
    QVERIFY(process.waitForFinished(120000));
    const qint64 end = clock.elapsed();
    QCOMPARE(process.exitCode(), 0);
    // Both times are reduced by the start-up cost. For example, a 200 ms start and a 2200 ms end
    // allow the first row up to 1199 ms, since 1199 − 200 = 999 < (2200 − 200) / 2 = 1000.
    QVERIFY2(firstRow - start < (end - start) / 2,
             qPrintable(u"first row after %1 ms of %2 ms (%3 ms to start)"_s.arg(firstRow).arg(end).arg(start)));
    // Nothing may go to stderr during the large run.
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

void TestCalcOutput::noDisplayIsNeeded_data()
{
    QTest::addColumn<QString>("platform");

    QTest::newRow("X11 named, no display") << u"xcb"_s;
    QTest::newRow("Wayland named, no display") << u"wayland"_s;
    // A platform name that does not exist must not stop the tool either.
    QTest::newRow("a platform that does not exist") << u"nothing"_s;
}

void TestCalcOutput::noDisplayIsNeeded()
{
    QFETCH(QString, platform);

    QProcessEnvironment environment = CalcEnvironment(m_dir->path());
    // The row names a graphical platform but removes both display variables. Any need for a
    // display would then show as an abnormal exit or a non-zero code.
    environment.insert(u"QT_QPA_PLATFORM"_s, platform);
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    QProcess process;
    process.setProcessEnvironment(environment);
    // Given only a city, the tool prints its report, which must start with 计算过程：.
    process.start(CalcProgramPath(), city(u"北京"_s, u"北京"_s));
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).startsWith(u"计算过程："_s));
}

QTEST_GUILESS_MAIN(TestCalcOutput)
#include "tst_calcoutput.moc"
