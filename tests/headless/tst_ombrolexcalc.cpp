// ombrolex-calc run as a program against the embedded catalogue: reports,
// the panel line, lists, and every exit code with its message.

#include "CalcProcess.h"

#include "data/FormulaNavigator.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A user formula equal to 北京's catalogue formula and one that cannot be
// evaluated.
const QStringList CustomLines = {
    u"// 测试用的自定义公式"_s,
    u"50001|测试省|测试市|4369|2001|0.811||8|0.711"_s,
    u"50002|测试省|坏公式市|4369|abc|0.811||8|0.711"_s,
};

} // namespace

class TestOmbrolexCalc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void report_data();
    void report();
    void panel_data();
    void panel();
    void list_data();
    void list();
    void wrongInput_data();
    void wrongInput();
    void unknownSelection_data();
    void unknownSelection();
    void calculationError_data();
    void calculationError();
    void temporaryCatalogueIsDeleted_data();
    void temporaryCatalogueIsDeleted();
    void helpExplainsTheReturnPeriodList();

private:
    // Runs the tool on the test's custom file.
    CalcProcessResult run(const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_tempDir;
    QString m_customFile;
};

void TestOmbrolexCalc::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(u"tmp"_s));
    m_tempDir = m_dir->filePath(u"tmp"_s);
    m_customFile = m_dir->filePath(u"自定义暴雨强度公式.txt"_s);
    WriteCustomFile(m_customFile, CustomLines);
}

CalcProcessResult TestOmbrolexCalc::run(const QStringList &arguments)
{
    return RunCalcProcess(arguments + QStringList{u"--custom-file"_s, m_customFile}, m_tempDir);
}

void TestOmbrolexCalc::report_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expectedLines");

    QTest::newRow("plain city with the input boxes' initial texts")
        << QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s}
        << QStringList{u"计算过程："_s, u"暴雨强度公式："_s, u"      q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s,
                       u"      暴雨强度q = 318.872(L/S.ha)"_s, u"      =1*0.65*318.872*500/10000"_s,
                       u"      =10.36(L/s)"_s};
    QTest::newRow("the five inputs are read as typed")
        << QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s, u"-P"_s, u"5"_s, u"-t"_s, u"20"_s,
                       u"-k"_s, u"1.2"_s, u"-F"_s, u"2000"_s, u"--psi"_s, u"0.9"_s}
        << QStringList{u"      暴雨强度q = 293.325(L/S.ha)"_s, u"      =1.2*0.9*293.325*2000/10000"_s, u"      =63.36(L/s)"_s};
    QTest::newRow("table lookup city")
        << QStringList{u"--province"_s, u"广东"_s, u"--city"_s, u"深圳(西部)"_s}
        << QStringList{u"依据重现期P=2年，降雨历时t=10分钟进行数据库查询……"_s,
                       u"在数据库中查询到广东-深圳(西部)暴雨强度：338.301 (L/s.ha)"_s};
    QTest::newRow("formula chosen by conditions on P and t")
        << QStringList{u"--province"_s, u"广东"_s, u"--city"_s, u"广州(中心城区)"_s, u"-P"_s, u"5"_s, u"-t"_s, u"20"_s}
        << QStringList{u"      q=14788.685/(t+31.311)^0.928 (L/s.ha)"_s, u"      暴雨强度q = 382.696(L/S.ha)"_s};
    QTest::newRow("user formula from the custom file")
        << QStringList{u"--province"_s, u"测试省"_s, u"--city"_s, u"测试市"_s}
        << QStringList{u"      q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s, u"      暴雨强度q = 318.872(L/S.ha)"_s};
}

void TestOmbrolexCalc::report()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expectedLines);

    const CalcProcessResult result = run(arguments);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    // The report as the program writes it: CR LF after every line.
    QVERIFY(result.out.startsWith(u"计算过程：\r\n"_s));
    QVERIFY(result.out.endsWith(u"\r\n"_s));
    const QStringList lines = result.out.split(u"\r\n"_s);
    for (const QString &expected : expectedLines)
        QVERIFY2(lines.contains(expected), qPrintable(expected + u"\nnot in\n"_s + result.out));
}

void TestOmbrolexCalc::panel_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("panelLine");
    QTest::addColumn<bool>("reportFollows");

    QTest::newRow("formula state gives the five pieces, tab-separated")
        << QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s}
        << u"panel: q=\t2001(1+0.811lgP)\t(t+8)\t0.711\t(L/s.ha)"_s << true;
    QTest::newRow("table lookup leaves the panel's caption")
        << QStringList{u"--province"_s, u"广东"_s, u"--city"_s, u"深圳(西部)"_s}
        << u"panel: q = 338.301 (L/s.ha)"_s << true;
    QTest::newRow("no formula for P leaves the caption and no report")
        << QStringList{u"--province"_s, u"广东"_s, u"--city"_s, u"广州(中心城区)"_s, u"-P"_s, u"200"_s}
        << u"panel: 没有对应的公式"_s << false;
}

void TestOmbrolexCalc::panel()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, panelLine);
    QFETCH(bool, reportFollows);

    const CalcProcessResult result = run(arguments + QStringList{u"--panel"_s});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    const qsizetype end = result.out.indexOf(u"\r\n"_s);
    QCOMPARE(result.out.left(end), panelLine);
    const QString report = result.out.mid(end + 2);
    QCOMPARE(report.startsWith(u"计算过程："_s), reportFollows);
    if (!reportFollows)
        QCOMPARE(report, QString());
}

void TestOmbrolexCalc::list_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // Names in the lists' order, which follows the user's locale.
    auto sortedLines = [](const QStringList &names) {
        return TFormulaNavigator::sortedNames(names).join(u"\r\n"_s) + u"\r\n"_s;
    };
    QTest::newRow("provinces of the catalogue and the custom file")
        << QStringList{u"--list"_s} << sortedLines({u"北京"_s, u"测试省"_s, u"广东"_s, u"湖北"_s, u"重庆"_s});
    QTest::newRow("cities of a province")
        << QStringList{u"--list"_s, u"--province"_s, u"重庆"_s}
        << sortedLines({u"重庆(巴南站)"_s, u"重庆(渝北站)"_s, u"重庆(沙坪坝站)"_s});
    QTest::newRow("formula box of an auto-calculation city ends with 临时")
        << QStringList{u"--list"_s, u"--province"_s, u"广东"_s, u"--city"_s, u"深圳(西部)"_s}
        << u"公式一 P=1年 单一重现期公式\r\n公式二 P=2年 单一重现期公式\r\n公式三 P=3年 单一重现期公式\r\n"
           u"公式四 P=5年 单一重现期公式\r\n公式五 P=10年 单一重现期公式\r\n公式六 P=20年 单一重现期公式\r\n"
           u"公式七 P=30年 单一重现期公式\r\n公式八 P=50年 单一重现期公式\r\n公式九 P=100年 单一重现期公式\r\n"
           u"公式十 1≤P<10年 重现期区间公式\r\n公式十一 10≤P≤100年 重现期区间公式\r\n临时\r\n"_s;
    QTest::newRow("formula box of an ordinary city")
        << QStringList{u"--list"_s, u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s}
        << u"公式一 北京市暴雨强度公式\r\n"_s;
    QTest::newRow("user formula is titled 自定义")
        << QStringList{u"--list"_s, u"--province"_s, u"测试省"_s, u"--city"_s, u"测试市"_s} << u"公式一 自定义\r\n"_s;
}

void TestOmbrolexCalc::list()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    const CalcProcessResult result = run(arguments);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, expected);
}

void TestOmbrolexCalc::wrongInput_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty P") << QStringList{u"-P"_s, u""_s} << u"出错：[重现期P]数值有误，请检查！"_s;
    QTest::newRow("comma in t") << QStringList{u"-t"_s, u"1,5"_s} << u"出错：[降雨历时t]数值有误，请检查！"_s;
    QTest::newRow("Chinese numeral k") << QStringList{u"-k"_s, u"一"_s} << u"出错：[流量校正系数k]数值有误，请检查！"_s;
    QTest::newRow("letters in F") << QStringList{u"-F"_s, u"500m2"_s} << u"出错：[汇水面积F]数值有误，请检查！"_s;
    QTest::newRow("two points in psi") << QStringList{u"--psi"_s, u"0.6.5"_s}
                                       << u"出错：[综合径流系数ψ]数值有误，请检查！"_s;
    QTest::newRow("the first wrong box in reading order wins")
        << QStringList{u"--psi"_s, u"x"_s, u"-t"_s, u"y"_s} << u"出错：[降雨历时t]数值有误，请检查！"_s;
}

void TestOmbrolexCalc::wrongInput()
{
    QFETCH(QStringList, inputs);
    QFETCH(QString, message);

    const CalcProcessResult result = run(QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s} + inputs);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.err, message + u"\n"_s);
    QCOMPARE(result.out, QString());
}

void TestOmbrolexCalc::unknownSelection_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown province")
        << QStringList{u"--province"_s, u"上海"_s, u"--city"_s, u"上海"_s}
        << u"没有省份“上海”。用 --list 可列出全部省份。"_s;
    QTest::newRow("city of another province")
        << QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"武汉"_s}
        << u"省份“北京”中没有城市“武汉”。用 --list --province 北京 可列出该省的城市。"_s;
    QTest::newRow("formula number past the formula box")
        << QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s, u"--formula"_s, u"2"_s}
        << u"城市“北京”的公式下拉框中没有第2项（共1项）。用 --list --province 北京 --city 北京 可列出各项。"_s;
    QTest::newRow("formula number zero")
        << QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s, u"--formula"_s, u"0"_s}
        << u"公式序号应为从 1 起的整数：0"_s;
    QTest::newRow("unknown province in a list")
        << QStringList{u"--list"_s, u"--province"_s, u"上海"_s} << u"没有省份“上海”。用 --list 可列出全部省份。"_s;
    QTest::newRow("no city named")
        << QStringList{u"--province"_s, u"北京"_s}
        << u"请用 --province 和 --city 给出省份和城市；用 --list 可列出它们，用 --help 查看用法。"_s;
    QTest::newRow("unknown option") << QStringList{u"--area"_s, u"500"_s}
                                    << u"未知的选项：area。用 --help 查看用法。"_s;
    QTest::newRow("custom file that is not there")
        << QStringList{u"--list"_s, u"--custom-file"_s, u"/nonexistent/自定义暴雨强度公式.txt"_s}
        << u"找不到自定义公式文件：/nonexistent/自定义暴雨强度公式.txt"_s;
}

void TestOmbrolexCalc::unknownSelection()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    // Without the test's --custom-file, so a row can name its own.
    const CalcProcessResult result = RunCalcProcess(arguments, m_tempDir);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.err, message + u"\n"_s);
    QCOMPARE(result.out, QString());
}

void TestOmbrolexCalc::calculationError_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("panelLine");

    QTest::newRow("user formula that cannot be evaluated")
        << u"坏公式市"_s << u"出错：无法识别的数值!"_s
        << u"panel: q=\tabc(1+0.811lgP)\t(t+8)\t0.711\t(L/s.ha)"_s;
}

void TestOmbrolexCalc::calculationError()
{
    QFETCH(QString, city);
    QFETCH(QString, message);
    QFETCH(QString, panelLine);

    const CalcProcessResult result = run({u"--province"_s, u"测试省"_s, u"--city"_s, city, u"--panel"_s});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QString(message).replace(u"%1"_s, QDir::toNativeSeparators(m_customFile)) + u"\n"_s);
    // The panel shows what was composed before the failure, as the window's does.
    QCOMPARE(result.out, panelLine.isEmpty() ? QString() : panelLine + u"\r\n"_s);
}

void TestOmbrolexCalc::temporaryCatalogueIsDeleted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("after a report") << QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s} << 0;
    QTest::newRow("after a list") << QStringList{u"--list"_s} << 0;
    QTest::newRow("after a wrong input")
        << QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s, u"-F"_s, u"x"_s} << 2;
    QTest::newRow("after an unknown city") << QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"x"_s} << 2;
    QTest::newRow("after a calculation error")
        << QStringList{u"--province"_s, u"测试省"_s, u"--city"_s, u"坏公式市"_s} << 1;
}

void TestOmbrolexCalc::temporaryCatalogueIsDeleted()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    QCOMPARE(run(arguments).exitCode, exitCode);
    QCOMPARE(QDir(m_tempDir).entryList({u"tmp*"_s}, QDir::Files | QDir::Hidden), QStringList());
}

void TestOmbrolexCalc::helpExplainsTheReturnPeriodList()
{
    const CalcProcessResult result = RunCalcProcess({u"--help"_s}, m_tempDir);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    QVERIFY(result.out.contains(u"本工具则按 -P 给出的值计算"_s));
}

QTEST_GUILESS_MAIN(TestOmbrolexCalc)
#include "tst_ombrolexcalc.moc"
