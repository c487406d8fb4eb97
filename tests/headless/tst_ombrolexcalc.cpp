// ombrolex-calc run as a program against the embedded catalogue: reports,
// the panel line, lists, the design-storm options against the core session's
// own numbers, every exit code with its message, and the temporary catalogue
// gone after a termination signal.

#include "CalcProcess.h"

#include "CheckComparison.h"
#include "ChicagoHyetograph.h"
#include "CoreSession.h"
#include "DesignStormExport.h"
#include "InputFields.h"
#include "IntensityAt.h"
#include "IntensityTable.h"
#include "FormulaNavigator.h"


#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// A user formula equal to 北京's catalogue formula, one that cannot be
// evaluated, 武汉's catalogue formula modified into one that cannot, 成都's
// formula with b in P, and one whose t+b is 0 at the initial t.
const QStringList CustomLines = {
    u"// 测试用的自定义公式"_s,
    u"50001|测试省|测试市|4369|2001|0.811||8|0.711"_s,
    u"50002|测试省|坏公式市|4369|abc|0.811||8|0.711"_s,
    u"195|湖北|武汉|4386|abc|0.887||11.23|0.658"_s,
    u"50003|测试省|参数市|4369|2806|0.803||12.8*P^0.231|0.768"_s,
    u"50004|测试省|分母市|4369|2001|0.811||-10|0.711"_s,
};

const QString Crlf = u"\r\n"_s;

// The embedded catalogue opened in this process as the tool opens it: the
// numbers the window and its design-storm tools show.
class SessionNumbers
{
public:
    // Builds a core session on the given custom file and opens the embedded catalogue the way the
    // tool does. The lambda passed in returns eight times a text's character count. The catalogue
    // is extracted first and then opened. Only an `Opened` status is kept, as `m_opened = true`;
    // any other status leaves `isOpen()` false.
    explicit SessionNumbers(const QString &customFile)
        : m_session(customFile, [](const QString &text) { return int(text.size()) * 8; })
    {
        m_session.extractCatalogue();
        m_opened = m_session.openCatalogue().status
                   == TFormulaDatabase::OpenStatus::Opened;
    }

    // `initTestCase` checks this once, so no data row ever reads numbers from a session whose
    // catalogue did not open.
    bool isOpen() const { return m_opened; }
    // The city loaded, its first item selected, the boxes' initial inputs.
    TIntensityAt intensityAt(const QString &province, const QString &city)
    {
        // The session is shared by every row, so each call loads the city again. Without this, a
        // call could read the city an earlier row left loaded.
        m_session.loadCity(province, city);
        return IntensityFromSession(m_session, inputs(province, city), 0);
    }
    // The q the report prints for P and t.
    QString reportedQ(const QString &province, const QString &city, double period, double duration)
    {
        // Starts from the same initial inputs as `intensityAt` and overrides only P and t, so k, ψ
        // and F keep their box values. For 北京 with P=2 and t=10 this gives "318.872", the q the
        // report prints. When the outcome has no numbers (no formula for that P and t), it returns
        // an empty string, which is also what an empty table cell holds.
        m_session.loadCity(province, city);
        TInputData input = inputs(province, city);
        input.A_重现期 = period;
        input.A_降雨历时 = duration;
        const TCalculationOutcome outcome = m_session.calculate(input, 0);
        // The 'f', 3 format matches the report's three decimals, so a table cell can be compared
        // as text, character for character.
        return outcome.numbers ? QString::number(outcome.numbers->reportedQ, 'f', 3) : QString();
    }
    // What the design-storm tools name for the city's first item.
    TDesignStormCaption caption(const QString &province, const QString &city)
    {
        // Feeds the SWMM export in `designStorm_data`. Like the other helpers, it reloads the city
        // and takes item 0 with the boxes' initial inputs.
        m_session.loadCity(province, city);
        return m_session.designStormCaption(inputs(province, city), 0);
    }
    // Gives `designStorm_data` direct access to `checkValues`, which takes a province and city
    // rather than going through the loaded-city helpers.
    TCoreSession &session() { return m_session; }

private:
    // Each input field names a member of `TInputData` through a pointer-to-member and carries the
    // text its box starts with. That text is parsed by `ReadInputValue` and the result
    // dereferenced, so every initial text must parse. The report rows show these defaults give
    // P=2, t=10, k=1, ψ=0.65, F=500.
    static TInputData inputs(const QString &province, const QString &city)
    {
        TInputData input;
        for (const TInputField &field : InputFields())
            input.*field.value = *ReadInputValue(field.initialText);
        input.Province = province;
        input.City = city;
        return input;
    }

    // Constructed first in the member list, before `m_opened`, which the constructor body then
    // sets from the open status.
    TCoreSession m_session;
    // Defaults to false, so a failed open leaves `isOpen()` false.
    bool m_opened = false;
};

// The selection prefix that most rows extend. Mode options such as `--table` or `--hyetograph` are
// appended after it.
QStringList CityArguments(const QString &province, const QString &city)
{
    return {u"--province"_s, province, u"--city"_s, city};
}

} // namespace

// Runs the command-line tool as a child process and compares its exit code, standard error and
// standard output. Where numbers are involved, rows compare against `SessionNumbers`, built once
// from the same embedded catalogue. Each `_data` slot fills rows that its matching slot runs.
// `init` gives every row a fresh folder and custom file, so a row that rewrites the file cannot
// affect the next.
class TestOmbrolexCalc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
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
    void noFormula_data();
    void noFormula();
    void calculationError_data();
    void calculationError();
    void outsideTheFormulasRange_data();
    void outsideTheFormulasRange();
    void badCustomFile_data();
    void badCustomFile();
    void nonUtf8CustomFileName_data();
    void nonUtf8CustomFileName();
    void brokenCustomFile_data();
    void brokenCustomFile();
    void customFileAsWritten_data();
    void customFileAsWritten();
    void designStorm_data();
    void designStorm();
    void tableCellsAreTheReportsQ_data();
    void tableCellsAreTheReportsQ();
    void checksOfShenzhenWest();
    void designStormWrongInput_data();
    void designStormWrongInput();
    void temporaryCatalogueIsDeleted_data();
    void temporaryCatalogueIsDeleted();
    void terminationSignalRemovesCatalogue_data();
    void terminationSignalRemovesCatalogue();
    void helpExplainsTheReturnPeriodList();

private:
    // Runs the tool on the test's custom file.
    CalcProcessResult run(const QStringList &arguments);

    // Replaced in `init`; resetting the `unique_ptr` destroys the previous `QTemporaryDir`, which
    // removes it along with everything the last row left there.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The `tmp` subfolder handed to the tool as its temporary folder. Tests look for leftover
    // `tmp*` files here, and keeping it apart from the custom file means only the tool's own files
    // can match.
    QString m_tempDir;
    // Rewritten with `CustomLines` before every row. `run` always passes this path to the tool.
    QString m_customFile;
    // No custom file in it: the design storms' cities have no user formulas.
    QTemporaryDir m_noCustomFileDir;
    // Created once in `initTestCase` and shared by all rows, since every row reads the same
    // catalogue numbers.
    std::unique_ptr<SessionNumbers> m_numbers;
};

// The path points into an empty folder, so the session opens with no custom file present. Its
// numbers come from the catalogue alone, which is what the design-storm rows compare against.
void TestOmbrolexCalc::initTestCase()
{
    m_numbers = std::make_unique<SessionNumbers>(m_noCustomFileDir.filePath(u"自定义暴雨强度公式.txt"_s));
    QVERIFY(m_numbers->isOpen());
}

void TestOmbrolexCalc::init()
{
    // Qt's test runner calls `init` before each data row, so every row starts from a new folder,
    // an empty `tmp` subfolder and the original six-line custom file.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(u"tmp"_s));
    m_tempDir = m_dir->filePath(u"tmp"_s);
    m_customFile = m_dir->filePath(u"自定义暴雨强度公式.txt"_s);
    // Rows that need a different custom file (`brokenCustomFile`, `customFileAsWritten`) overwrite
    // this one after `init` has written it.
    WriteCustomFile(m_customFile, CustomLines);
}

CalcProcessResult TestOmbrolexCalc::run(const QStringList &arguments)
{
    // `--custom-file` goes last, after the row's own arguments. Rows that name their own custom
    // file, or none, call `RunCalcProcess` directly instead.
    return RunCalcProcess(arguments + QStringList{u"--custom-file"_s, m_customFile}, m_tempDir);
}

// Each expected line must match a whole report line; the order between them is not checked. Worked
// example for 北京's defaults: 1+0.811·lg2 = 1.24414; ×2001 = 2489.5; divided by (10+8)^0.711 ≈
// 7.807 this gives q ≈ 318.872. The flow line prints k·ψ·q·F/10000 = 1·0.65·318.872·500/10000 =
// 10.36.
void TestOmbrolexCalc::report_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expectedLines");

    QTest::newRow("plain city with the input boxes' initial texts")
        << QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s}
        << QStringList{u"计算过程："_s, u"暴雨强度公式："_s, u"      q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s,
                       u"      暴雨强度q = 318.872(L/S.ha)"_s, u"      =1*0.65*318.872*500/10000"_s,
                       u"      =10.36(L/s)"_s};
    // With P=5 and t=20: 2001·(1+0.811·0.69897)/28^0.711 ≈ 3135.3/10.689 ≈ 293.325. Then
    // 1.2·0.9·293.325·2000/10000 = 63.36, which shows the flow line's order is k, ψ, q, F.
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
    // With P=2, b = 12.8·2^0.231 ≈ 12.8·1.1736 ≈ 15.0227. The report prints this value in its own
    // section and substitutes it into the formula line.
    QTest::newRow("user formula whose b is an expression in P")
        << QStringList{u"--province"_s, u"测试省"_s, u"--city"_s, u"参数市"_s}
        << QStringList{u"区间变量计算："_s, u"      b = 12.8*P^0.231 = 15.0227"_s,
                       u"      q=2806(1+0.803lgP)/(t+15.0227)^0.768 (L/s.ha)"_s, u"      暴雨强度q = 293.896(L/S.ha)"_s};
}

// The error stream and exit code are checked first, so a failing run reports why before any line
// comparison runs.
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
    // After the check above, the last piece of this split is an empty string. It matches no
    // expected line, so it does no harm.
    const QStringList lines = result.out.split(u"\r\n"_s);
    for (const QString &expected : expectedLines)
        QVERIFY2(lines.contains(expected), qPrintable(expected + u"\nnot in\n"_s + result.out));
}

// With `--panel`, the panel line comes first, ended by CR LF, and the usual report follows it.
void TestOmbrolexCalc::panel_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("panelLine");

    // The panel line puts a tab between each of the five pieces: the prefix, the numerator, the
    // base of the power, the exponent and the unit.
    QTest::newRow("formula state gives the five pieces, tab-separated")
        << QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s}
        << u"panel: q=\t2001(1+0.811lgP)\t(t+8)\t0.711\t(L/s.ha)"_s;
    QTest::newRow("table lookup leaves the panel's caption")
        << QStringList{u"--province"_s, u"广东"_s, u"--city"_s, u"深圳(西部)"_s} << u"panel: q = 338.301 (L/s.ha)"_s;
}

// The first CR LF separates the panel line from the report. The two characters are skipped with `+
// 2` before checking that the report starts right after it.
void TestOmbrolexCalc::panel()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, panelLine);

    const CalcProcessResult result = run(arguments + QStringList{u"--panel"_s});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    const qsizetype end = result.out.indexOf(u"\r\n"_s);
    QCOMPARE(result.out.left(end), panelLine);
    QVERIFY(result.out.mid(end + 2).startsWith(u"计算过程："_s));
}

// The whole standard output is compared exactly, and every name, the last one included, ends with
// CR LF.
void TestOmbrolexCalc::list_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // Names in the lists' order, which follows the user's locale.
    auto sortedLines = [](const QStringList &names) {
        // Uses the same `sortedNames` as the formula navigator, so the expected order follows
        // whatever locale the tool sorts by.
        return TFormulaNavigator::sortedNames(names).join(u"\r\n"_s) + u"\r\n"_s;
    };
    // 测试省 comes only from the custom file. It appears here because `run` passes that file to the
    // tool.
    QTest::newRow("provinces of the catalogue and the custom file")
        << QStringList{u"--list"_s} << sortedLines({u"北京"_s, u"测试省"_s, u"广东"_s, u"湖北"_s, u"重庆"_s});
    QTest::newRow("cities of a province")
        << QStringList{u"--list"_s, u"--province"_s, u"重庆"_s}
        << sortedLines({u"重庆(巴南站)"_s, u"重庆(渝北站)"_s, u"重庆(沙坪坝站)"_s});
    // The formula box lists every formula the city has, in box order, and ends with a 临时 item
    // after the last of them.
    QTest::newRow("formula box of an auto-calculation city ends with 临时")
        << QStringList{u"--list"_s, u"--province"_s, u"广东"_s, u"--city"_s, u"深圳(西部)"_s}
        << u"公式一 P=1年 单一重现期公式\r\n公式二 P=2年 单一重现期公式\r\n公式三 P=3年 单一重现期公式\r\n"
           u"公式四 P=5年 单一重现期公式\r\n公式五 P=10年 单一重现期公式\r\n公式六 P=20年 单一重现期公式\r\n"
           u"公式七 P=30年 单一重现期公式\r\n公式八 P=50年 单一重现期公式\r\n公式九 P=100年 单一重现期公式\r\n"
           u"公式十 1≤P<10年 重现期区间公式\r\n公式十一 10≤P≤100年 重现期区间公式\r\n临时\r\n"_s;
    QTest::newRow("formula box of an ordinary city")
        << QStringList{u"--list"_s, u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s}
        << u"公式一 北京市暴雨强度公式\r\n"_s;
    // A city whose only formula comes from the custom file is listed as 自定义 rather than with a
    // catalogue title.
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

// Every row here must make the tool exit with code 2 and print nothing on standard output. Bad
// text and non-positive values are reported per box, using the box's own name.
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
    // ψ comes before t on the command line, yet t is the one reported. The boxes are checked in
    // their fixed order, not in the order the options were given.
    QTest::newRow("the first wrong box in reading order wins")
        << QStringList{u"--psi"_s, u"x"_s, u"-t"_s, u"y"_s} << u"出错：[降雨历时t]数值有误，请检查！"_s;
    // No formula is defined there; the evaluator would answer in English.
    QTest::newRow("P of zero") << QStringList{u"-P"_s, u"0"_s} << u"出错：[重现期P]必须大于0，请检查！"_s;
    QTest::newRow("P below zero") << QStringList{u"-P"_s, u"-1"_s} << u"出错：[重现期P]必须大于0，请检查！"_s;
    QTest::newRow("t of zero") << QStringList{u"-t"_s, u"0"_s} << u"出错：[降雨历时t]必须大于0，请检查！"_s;
}

// Standard error ends each message with a bare LF, while standard output uses CR LF; the expected
// texts reflect both.
void TestOmbrolexCalc::wrongInput()
{
    QFETCH(QStringList, inputs);
    QFETCH(QString, message);

    const CalcProcessResult result = run(QStringList{u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s} + inputs);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.err, message + u"\n"_s);
    QCOMPARE(result.out, QString());
}

// Selection and option errors exit with code 2, the same as bad input values, and leave standard
// output empty.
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
    // `--formula` counts from 1. 北京 has one item (see its formula box in `list_data`), so 2 is
    // past the end, and the message gives the total.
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
    // The path is shown with native separators, so the expected text is built the same way and the
    // row passes on any platform.
    QTest::newRow("custom file that is not there")
        << QStringList{u"--list"_s, u"--custom-file"_s, u"/nonexistent/自定义暴雨强度公式.txt"_s}
        << u"找不到自定义公式文件："_s + QDir::toNativeSeparators(u"/nonexistent/自定义暴雨强度公式.txt"_s);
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

// A P or t that no formula covers exits with code 3. This is kept apart from calculation errors
// (1) and input errors (2).
void TestOmbrolexCalc::noFormula_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("message");

    const QString none = u"没有对应的公式"_s;
    // 深圳(西部)'s box starts at P=1 (see `list_data`), so P=0.5 lies below every tabulated period.
    QTest::newRow("table city below its smallest return period")
        << CityArguments(u"广东"_s, u"深圳(西部)"_s) + QStringList{u"-P"_s, u"0.5"_s} << QString() << none;
    QTest::newRow("condition city past every return period")
        << CityArguments(u"广东"_s, u"广州(中心城区)"_s) + QStringList{u"-P"_s, u"1e19"_s} << QString() << none;
    // The panel line is still written to standard output before the tool gives up, but no report
    // follows it.
    QTest::newRow("the panel line still comes, no report")
        << CityArguments(u"广东"_s, u"广州(中心城区)"_s) + QStringList{u"-P"_s, u"200"_s, u"--panel"_s}
        << u"panel: 没有对应的公式\r\n"_s << none;
    QTest::newRow("table whose every cell is empty")
        << CityArguments(u"广东"_s, u"深圳(西部)"_s) + QStringList{u"--table"_s, u"--periods"_s, u"0.5"_s}
        << QString() << none;
    // Here the message carries its own wording instead of the bare 没有对应的公式, and names P and the
    // total duration.
    QTest::newRow("hyetograph names the duration without a formula")
        << CityArguments(u"广东"_s, u"深圳(西部)"_s)
               + QStringList{u"--hyetograph"_s, u"-P"_s, u"0.5"_s, u"--duration"_s, u"30"_s, u"--step"_s, u"5"_s}
        << QString() << u"重现期P=0.5年、降雨历时t=30分钟没有对应的公式，无法推求芝加哥雨型"_s;
}

void TestOmbrolexCalc::noFormula()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, message);

    const CalcProcessResult result = run(arguments);
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.err, message + u"\n"_s);
    QCOMPARE(result.out, out);
}

void TestOmbrolexCalc::calculationError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // %1: the custom file
    QTest::addColumn<QString>("out");

    // The echoed expression is cut off with an ellipsis after a fixed number of characters. Only
    // its first character, the offending "a", is named as the error position.
    QTest::newRow("user formula names its file and line")
        << CityArguments(u"测试省"_s, u"坏公式市"_s) + QStringList{u"--panel"_s}
        << u"出错：无法识别的数值!：“abc*(1+0.811*(10g2))/(10+8)^(0…”第1个字符“a”（自定义公式文件“%1”第3行，公式50002）"_s
        // The panel shows what was composed before the failure, as the window's does.
        << u"panel: q=\tabc(1+0.811lgP)\t(t+8)\t0.711\t(L/s.ha)\r\n"_s;
    // The evaluator's x/0 = 0 printed "暴雨强度q = 0(L/S.ha)" here.
    QTest::newRow("t+b of zero is refused, not answered with q = 0")
        << CityArguments(u"测试省"_s, u"分母市"_s)
        << u"出错：公式在P=2、t=10时分母(t+b)不大于0，无法计算（自定义公式文件“%1”第6行，公式50004）"_s << QString();
    QTest::newRow("modified catalogue formula names its line too")
        << CityArguments(u"湖北"_s, u"武汉"_s) << u"出错：无法识别的数值!：“abc*(1+0.887*(10g2))/(10+11.23…”第1个字符“a”（自定义公式文件“%1”第4行，公式195）"_s
        << QString();
    // In table mode the error also names the failing cell's P and t. This row uses t=5, which
    // shows up in the echoed expression as "(5+8)".
    QTest::newRow("table names P, t and the line")
        << CityArguments(u"测试省"_s, u"坏公式市"_s)
               + QStringList{u"--table"_s, u"--periods"_s, u"2"_s, u"--durations"_s, u"5"_s}
        << u"出错：重现期P=2年、降雨历时t=5分钟：无法识别的数值!：“abc*(1+0.811*(10g2))/(5+8)^(0.…”第1个字符“a”（自定义公式文件“%1”第3行，公式50002）"_s << QString();
    QTest::newRow("hyetograph names the duration and the line")
        << CityArguments(u"测试省"_s, u"坏公式市"_s)
               + QStringList{u"--hyetograph"_s, u"--duration"_s, u"10"_s, u"--step"_s, u"5"_s}
        << u"出错：降雨历时t=10分钟：无法识别的数值!：“abc*(1+0.811*(10g2))/(10+8)^(0…”第1个字符“a”（自定义公式文件“%1”第3行，公式50002）"_s << QString();
}

// All calculation errors exit with code 1. Any panel line that was already composed stays on
// standard output.
void TestOmbrolexCalc::calculationError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(QString, out);

    const CalcProcessResult result = run(arguments);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, message.arg(QDir::toNativeSeparators(m_customFile)) + u"\n"_s);
    QCOMPARE(result.out, out);
}

// A P or t the formula gives no usable q for ends with the reason and a
// non-zero exit, never with a negative or zero q; a small P or t is a number
// like any other.
void TestOmbrolexCalc::outsideTheFormulasRange_data()
{
    // The expected messages here already end in a newline, so `outsideTheFormulasRange` compares
    // standard error as it is. Each row supplies its own exit code.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QStringList beijing = CityArguments(u"北京"_s, u"北京"_s);
    // 1+0.811·lg0.05 = 1+0.811·(−1.30103) = −0.05514. A value not above zero would make q
    // negative, so the tool refuses instead of printing one.
    QTest::newRow("P below 1+C·lgP's range")
        << beijing + QStringList{u"-P"_s, u"0.05"_s} << 1
        << u"出错：重现期P=0.05年低于公式的适用范围（1+C·lgP=-0.05514，不大于0），无法计算\n"_s;
    // 0.00001 passes the input check because it is above zero. The range check then gives
    // 1+0.811·(−5) = −3.055. P is echoed in the 1E-005 form shown.
    QTest::newRow("a P below 0.0001 is read, then refused for the range")
        << beijing + QStringList{u"-P"_s, u"0.00001"_s} << 1
        << u"出错：重现期P=1E-005年低于公式的适用范围（1+C·lgP=-3.055，不大于0），无法计算\n"_s;
    // 2489.5/(1e10+8)^0.711 ≈ 2489.5/1.288e7 ≈ 0.000193. This is below the 0.0005 limit in the
    // message, so it is treated as underflow rather than printed as q.
    QTest::newRow("a t so long that q vanishes")
        << beijing + QStringList{u"-t"_s, u"1e10"_s} << 1
        << u"出错：公式在P=2、t=10000000000时暴雨强度q=0.000193247867511809(L/s.ha)小于0.0005，计算下溢，P、t或参数超出公式的适用范围，无法计算\n"_s;
    // With t=0.00001 the denominator is about 8^0.711 ≈ 4.386, and q ≈ 2489.5/4.386 ≈ 567.567, the
    // value `outsideTheFormulasRange` looks for in the report.
    QTest::newRow("a t below 0.0001 calculates") << beijing + QStringList{u"-t"_s, u"0.00001"_s} << 0 << QString();
}

// On success only the q line is checked; on failure standard output must be empty.
void TestOmbrolexCalc::outsideTheFormulasRange()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const CalcProcessResult result = run(arguments);
    QCOMPARE(result.err, message);
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode == 0)
        QVERIFY2(result.out.contains(u"暴雨强度q = 567.567(L/S.ha)"_s), qPrintable(result.out));
    else
        QCOMPARE(result.out, QString());
}

// `%1` is filled with the row's own test folder, both in the path given and in the expected
// message.
void TestOmbrolexCalc::badCustomFile_data()
{
    QTest::addColumn<QString>("path"); // %1: the test's folder
    QTest::addColumn<QString>("message");

    QTest::newRow("empty name") << QString() << u"--custom-file 后面的文件名是空的。"_s;
    QTest::newRow("missing file") << u"%1/没有这个文件.txt"_s << u"找不到自定义公式文件：%1/没有这个文件.txt"_s;
    // `init` has already created the custom file as a regular file, so nothing can exist at a path
    // that treats it as a folder.
    QTest::newRow("a file standing where a folder should")
        << u"%1/自定义暴雨强度公式.txt/x.txt"_s << u"找不到自定义公式文件：%1/自定义暴雨强度公式.txt/x.txt"_s;
    QTest::newRow("folder") << u"%1/公式文件夹"_s << u"自定义公式文件“%1/公式文件夹”是文件夹，不是文件。"_s;
    QTest::newRow("named pipe") << u"%1/公式管道"_s << u"自定义公式文件“%1/公式管道”不是普通文件。"_s;
}

// Every row creates both the folder and the pipe. Each row gets a fresh folder from `init`, so
// `mkdir` and `mkfifo` do not find them already there.
void TestOmbrolexCalc::badCustomFile()
{
    QFETCH(QString, path);
    QFETCH(QString, message);

    QVERIFY(QDir(m_dir->path()).mkdir(u"公式文件夹"_s));
#ifdef Q_OS_WIN
    if (path.contains(u"公式管道"_s))
        QSKIP("Windows has no FIFOs");
#else
    // The named pipe has owner read and write (0600). The tool must reject it as not a regular
    // file rather than open it.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath(u"公式管道"_s)).constData(), 0600), 0);
#endif
    // Each bad path is tried in both list mode and calculation mode, and must give the same exit
    // code 2 and message in both.
    for (const QStringList &mode : {QStringList{u"--list"_s}, CityArguments(u"北京"_s, u"北京"_s)}) {
        const CalcProcessResult result =
            RunCalcProcess(mode + QStringList{u"--custom-file"_s, path.arg(m_dir->path())}, m_tempDir);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.err, QDir::toNativeSeparators(message.arg(m_dir->path())) + u"\n"_s);
        QCOMPARE(result.out, QString());
    }
}

// Rows take the arguments as one shell string, because the file name can only reach the tool
// through the shell.
void TestOmbrolexCalc::nonUtf8CustomFileName_data()
{
    QTest::addColumn<QString>("arguments"); // for the shell, before --custom-file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expectedOut"); // a line of standard output
    QTest::addColumn<QString>("message");     // %1: the file as the tool shows it

    QTest::newRow("the file's provinces are listed")
        << u"--list"_s << 0 << u"测试省"_s << QString();
    QTest::newRow("an error names the file as shown")
        << u"--province 测试省 --city 坏公式市"_s << 1 << QString()
        << u"出错：无法识别的数值!：“abc*(1+0.811*(10g2))/(10+8)^(0…”第1个字符“a”（自定义公式文件“%1”第3行，公式50002）\n"_s;
}

void TestOmbrolexCalc::nonUtf8CustomFileName()
{
    QFETCH(QString, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expectedOut);
    QFETCH(QString, message);

#ifdef Q_OS_WIN
    QSKIP("Windows names files in UTF-16: a name cannot hold bytes outside Unicode");
#endif
    // Bytes 0xFF 0xFE are no UTF-8: no QString can carry them to the tool.
    const QByteArray name = QFile::encodeName(m_dir->path()) + "/\xff\xfe" + QByteArray("公式.txt");
    // The name is made by copying and then renaming with POSIX `rename`. `QFile`'s own calls take
    // `QString` names, which cannot express these bytes.
    QVERIFY(QFile::copy(m_customFile, m_dir->filePath(u"copy.txt"_s)));
    QCOMPARE(::rename(QFile::encodeName(m_dir->filePath(u"copy.txt"_s)).constData(), name.constData()), 0);

    // In the shell, $0 is the tool and $1 the test folder, and `printf` writes the two bytes in
    // octal. The path therefore reaches the tool byte for byte.
    const CalcProcessResult result = RunCalcProcessInShell(
        u"exec \"$0\" %1 --custom-file \"$1/$(printf '\\377\\376')公式.txt\""_s.arg(arguments), {m_dir->path()},
        m_tempDir);
    QCOMPARE(result.exitCode, exitCode);
    // The tool shows the name as the local 8-bit decoding of its bytes, so the expected message
    // uses `QString::fromLocal8Bit` on the same bytes.
    QCOMPARE(result.err, message.arg(QString::fromLocal8Bit(name)));
    if (!expectedOut.isEmpty())
        QVERIFY2(result.out.split(Crlf).contains(expectedOut), qPrintable(result.out));
}

void TestOmbrolexCalc::brokenCustomFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outStart");
    QTest::addColumn<QString>("message"); // after the note

    QTest::newRow("list goes on with the catalogue") << QStringList{u"--list"_s} << 0 << u"北京\r\n"_s << QString();
    QTest::newRow("catalogue city calculates") << CityArguments(u"北京"_s, u"北京"_s) << 0 << u"计算过程：\r\n"_s
                                               << QString();
    QTest::newRow("province only the file names is not found, with the reason")
        << CityArguments(u"测试省"_s, u"测试市"_s) << 2 << QString()
        << u"没有省份“测试省”。用 --list 可列出全部省份。自定义公式文件未能载入，其中的省份、城市和公式都不在列表中。\n"_s;
}

void TestOmbrolexCalc::brokenCustomFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, outStart);
    QFETCH(QString, message);

    // Written after `init`, so this row's two-line file replaces the six-line one for this run
    // only.
    WriteCustomFile(m_customFile, {CustomLines[1], u"50003|测试省"_s});
    const CalcProcessResult result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // The note always comes first on standard error, even when the run succeeds with exit code 0.
    // For the failing row, the row's own message follows the note.
    const QString note = u"注意：自定义公式文件未能载入，只用公式库中的公式。自定义公式文件“%1”第2行只有2个字段，"
                         u"公式行应有9个以“|”分隔的字段。请修改或删除这一行。\n"_s.arg(QDir::toNativeSeparators(m_customFile));
    QCOMPARE(result.err, note + message);
    QVERIFY2(result.out.startsWith(outStart), qPrintable(result.out));
    QVERIFY(!result.out.contains(u"测试省"_s));
}

void TestOmbrolexCalc::customFileAsWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("listed"); // a province --list shows, or none
    QTest::addColumn<QString>("err");    // %1: the custom file

    // Read as GBK, these bytes listed 湖南 as 婀栧崡.
    QTest::newRow("UTF-8 without a mark lists its province as written")
        << u"50001|湖南|长沙|4369|2806|0.803||12.8|0.768\r\n"_s.toUtf8() << u"湖南"_s << QString();
    QTest::newRow("an id that is not a positive integer is named at load")
        << QByteArray("-5|Hunan|Changsha|4369|2806|0.803||12.8|0.768\r\n") << QString()
        << u"注意：自定义公式文件未能载入，只用公式库中的公式。自定义公式文件“%1”第1行的第1个字段（公式编号）“-5”"
           u"不是正整数。请修改或删除这一行。\n"_s;
}

// Raw bytes are written with truncation, so the file holds exactly the row's bytes with no added
// mark or line ending.
void TestOmbrolexCalc::customFileAsWritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, listed);
    QFETCH(QString, err);
    QFile file(m_customFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    // Exit code 0 in both rows: a custom file that fails to load only produces a note, and the
    // list still comes out.
    const CalcProcessResult result = run({u"--list"_s});
    QCOMPARE(result.exitCode, 0);
    // Only the refusing row contains `%1`. The other expects an empty standard error, so `arg` is
    // applied only where there is something to fill.
    QCOMPARE(result.err, err.contains(u"%1"_s) ? err.arg(QDir::toNativeSeparators(m_customFile)) : err);
    if (!listed.isEmpty())
        QVERIFY2(result.out.split(u"\r\n"_s).contains(listed), qPrintable(result.out));
    // The refused line's province must not leak into the list, and the accepted row contains no
    // Latin names either.
    QVERIFY(!result.out.contains(u"Hunan"_s));
}

// Expected outputs come from the same table, hyetograph and check functions, applied to numbers
// from `SessionNumbers`. The rows therefore check that the options reach those functions with the
// right P, t, unit and step, not the numbers themselves.
void TestOmbrolexCalc::designStorm_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    const QString beijing = u"北京"_s;
    const QString guangzhou = u"广州(中心城区)"_s;
    const QString shenzhen = u"深圳(西部)"_s;
    const QString guangdong = u"广东"_s;

    QTest::newRow("table of q for 北京 with the default lists")
        << CityArguments(beijing, beijing) + QStringList{u"--table"_s}
        << CsvText(IntensityTableRows(BuildIntensityTable(m_numbers->intensityAt(beijing, beijing), DefaultTablePeriods,
                                                          DefaultTableDurations, TIntensityUnit::LitresPerSecondHectare)),
                   Crlf);
    // The period list mixes ASCII commas, a space and a full-width comma, and all of them must
    // separate values. P=200 lies past the zone's formulas, so its column holds empty cells.
    QTest::newRow("table in mm/h for a 广州 zone, a period past its formulas empty")
        << CityArguments(guangdong, guangzhou)
               + QStringList{u"--table"_s, u"--periods"_s, u"2, 5，200"_s, u"--durations"_s, u"5,10,12.5"_s, u"--unit"_s,
                             u"ih"_s}
        << CsvText(IntensityTableRows(BuildIntensityTable(m_numbers->intensityAt(guangdong, guangzhou), {2, 5, 200},
                                                          {5, 10, 12.5}, TIntensityUnit::MillimetresPerHour)),
                   Crlf);
    QTest::newRow("table of depths for a 深圳 zone between its tabulated periods")
        << CityArguments(guangdong, shenzhen)
               + QStringList{u"--table"_s, u"--periods"_s, u"0.5,2,7"_s, u"--durations"_s, u"5,12.5,200"_s, u"--unit"_s,
                             u"mm"_s}
        << CsvText(IntensityTableRows(BuildIntensityTable(m_numbers->intensityAt(guangdong, shenzhen), {0.5, 2, 7},
                                                          {5, 12.5, 200}, TIntensityUnit::DepthMillimetres)),
                   Crlf);

    // The hyetograph parameters are {P, total duration, step, peak position}. This row gives no
    // `--peak`, and the expected result uses 0.4, so that is the tool's default.
    QTest::newRow("hyetograph of 北京 as CSV")
        << CityArguments(beijing, beijing)
               + QStringList{u"--hyetograph"_s, u"-P"_s, u"5"_s, u"--duration"_s, u"120"_s, u"--step"_s, u"5"_s}
        << CsvText(HyetographRows(BuildChicagoHyetograph(m_numbers->intensityAt(beijing, beijing), {5, 120, 5, 0.4})),
                   Crlf);
    const THyetograph guangzhouStorm =
        BuildChicagoHyetograph(m_numbers->intensityAt(guangdong, guangzhou), {10, 60, 1, 0.4});
    // `SwmmTimeseries` joins its lines with '\n'. These are turned into CR LF here to match what
    // the tool writes.
    QTest::newRow("hyetograph of a 广州 zone as SWMM's [TIMESERIES]")
        << CityArguments(guangdong, guangzhou)
               + QStringList{u"--hyetograph"_s, u"-P"_s, u"10"_s, u"--duration"_s, u"60"_s, u"--step"_s, u"1"_s,
                             u"--format"_s, u"swmm"_s}
        << SwmmTimeseries(guangzhouStorm, m_numbers->caption(guangdong, guangzhou))
               .replace(u'\n', Crlf);
    QTest::newRow("hyetograph of a 深圳 zone with the peak in the middle")
        << CityArguments(guangdong, shenzhen)
               + QStringList{u"--hyetograph"_s, u"-P"_s, u"3"_s, u"--duration"_s, u"180"_s, u"--step"_s, u"10"_s,
                             u"--peak"_s, u"0.5"_s}
        << CsvText(HyetographRows(BuildChicagoHyetograph(m_numbers->intensityAt(guangdong, shenzhen), {3, 180, 10, 0.5})),
                   Crlf);

    QTest::newRow("checks of a 深圳 zone")
        << CityArguments(guangdong, shenzhen) + QStringList{u"--checks"_s}
        << CsvText(CheckComparisonRows(CompareCheckValues(
                       m_numbers->session().checkValues(guangdong, shenzhen),
                       m_numbers->intensityAt(guangdong, shenzhen))),
                   Crlf);
    // 北京 has no published values, so the output is just the CSV header.
    QTest::newRow("checks of a city without published values: the header alone")
        << CityArguments(beijing, beijing) + QStringList{u"--checks"_s}
        << u"P(年),t(min),量,公布值,计算值,偏差(%),出处\r\n"_s;
}

// A byte-order mark or a bare LF would change what scripts read. Removing every CR LF and then
// finding no '\n' proves each line end is a full CR LF.
void TestOmbrolexCalc::designStorm()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    const CalcProcessResult result = run(arguments);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    // For scripts: no byte-order mark, every line ended by CR LF.
    QVERIFY(!result.out.startsWith(QChar(0xFEFF)));
    QVERIFY(!QString(result.out).remove(Crlf).contains(u'\n'));
    QCOMPARE(result.out, expected);
}

void TestOmbrolexCalc::tableCellsAreTheReportsQ_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");

    QTest::newRow("formula city") << u"北京"_s << u"北京"_s;
    QTest::newRow("condition city") << u"广东"_s << u"广州(中心城区)"_s;
    QTest::newRow("table city, one period between the tabulated") << u"广东"_s << u"深圳(西部)"_s;
}

// Every cell must equal the q that a report for the same P and t would print. For 深圳(西部), P=7 lies
// between the tabulated 5 and 10 (see `list_data`).
void TestOmbrolexCalc::tableCellsAreTheReportsQ()
{
    QFETCH(QString, province);
    QFETCH(QString, city);

    const QList<double> periods{2, 7};
    const QList<double> durations{10, 25};
    const CalcProcessResult result = run(CityArguments(province, city)
                                         + QStringList{u"--table"_s, u"--periods"_s, u"2,7"_s, u"--durations"_s,
                                                       u"10,25"_s});
    QCOMPARE(result.exitCode, 0);
    // Empty parts are skipped, so the trailing CR LF adds no line, and the count is the header
    // plus one row for each duration.
    const QStringList lines = result.out.split(Crlf, Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), u"历时t(min),P=2,P=7"_s);
    QCOMPARE(lines.size(), 3);
    for (qsizetype r = 0; r < durations.size(); ++r) {
        QStringList expected{QString::number(durations[r])};
        for (const double p : periods)
            expected.append(m_numbers->reportedQ(province, city, p, durations[r]));
        // `QString::number(10)` gives "10", which matches how the tool writes the durations
        // column.
        QCOMPARE(lines[r + 1], expected.join(u','));
    }
}

void TestOmbrolexCalc::checksOfShenzhenWest()
{
    const CalcProcessResult result = run(CityArguments(u"广东"_s, u"深圳(西部)"_s) + QStringList{u"--checks"_s});
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split(Crlf, Qt::SkipEmptyParts);
    // 84 lines is the header plus 83 compared values for this zone.
    QCOMPARE(lines.size(), 84);
    QCOMPARE(lines[0], u"P(年),t(min),量,公布值,计算值,偏差(%),出处"_s);
    // The published table's own number comes back, with no deviation.
    QVERIFY2(lines[1].startsWith(u"1,5,q(L/s·ha),297.495,297.495,0.00,深圳市气象局"_s), qPrintable(lines[1]));
    // The +0.01 shows that a deviation is signed and printed with two decimals, even when the
    // published and computed values round to the same text.
    QVERIFY(lines.contains(
        u"2,5,i(mm/min),2.285,2.285,+0.01,深圳市气象局、深圳市规划和自然资源局、深圳市水务局《深圳市分流域暴雨强度"
        u"公式及查算图表（2024版）》，2024年12月"_s));
}

// Every row runs after 北京's province and city, must exit with code 2, and must print nothing on
// standard output.
void TestOmbrolexCalc::designStormWrongInput_data()
{
    QTest::addColumn<QStringList>("arguments"); // after 北京's province and city
    QTest::addColumn<QString>("message");

    const QStringList table{u"--table"_s};
    const QStringList storm{u"--hyetograph"_s, u"--duration"_s, u"120"_s, u"--step"_s, u"5"_s};
    QTest::newRow("letters in the periods") << table + QStringList{u"--periods"_s, u"1,x"_s}
                                            << u"--periods 有误：重现期P中的“x”不是正数"_s;
    QTest::newRow("negative duration in the list") << table + QStringList{u"--durations"_s, u"10,-5"_s}
                                                   << u"--durations 有误：历时t中的“-5”不是正数"_s;
    QTest::newRow("durations list of commas only") << table + QStringList{u"--durations"_s, u",，"_s}
                                                   << u"--durations 有误：历时t为空"_s;
    QTest::newRow("unknown unit") << table + QStringList{u"--unit"_s, u"mmh"_s} << u"--unit 应为 q、i、ih 或 mm：mmh"_s;
    QTest::newRow("-P with --table") << table + QStringList{u"-P"_s, u"5"_s}
                                     << u"--table 的重现期和历时由 --periods 和 --durations 给出，不用 -P 和 -t。"_s;
    QTest::newRow("list option without --table") << QStringList{u"--periods"_s, u"2"_s} << u"--periods 只用于 --table。"_s;
    // Only one mode may be given. The message lists the clashing options in the form shown.
    QTest::newRow("two modes") << table + QStringList{u"--checks"_s} << u"--table、--checks 不能同时使用。"_s;
    QTest::newRow("--panel with a design storm") << table + QStringList{u"--panel"_s}
                                                 << u"--panel 只用于计算暴雨强度和流量。"_s;
    QTest::newRow("hyetograph without a step")
        << QStringList{u"--hyetograph"_s, u"--duration"_s, u"120"_s}
        << u"--hyetograph 要用 --duration 和 --step 给出总历时T和时间步长Δt（分钟）。"_s;
    QTest::newRow("-t with --hyetograph") << storm + QStringList{u"-t"_s, u"10"_s}
                                          << u"--hyetograph 的总历时由 --duration 给出，不用 -t。"_s;
    QTest::newRow("duration in words") << QStringList{u"--hyetograph"_s, u"--duration"_s, u"两小时"_s, u"--step"_s, u"5"_s}
                                       << u"--duration 的值应为数：两小时"_s;
    // 32/5 is not a whole number of steps; 30 or 35 would be.
    QTest::newRow("duration not a whole number of steps")
        << QStringList{u"--hyetograph"_s, u"--duration"_s, u"32"_s, u"--step"_s, u"5"_s}
        << u"总历时T=32分钟不是时间步长Δt=5分钟的整数倍"_s;
    QTest::newRow("peak at the end") << storm + QStringList{u"--peak"_s, u"1"_s} << u"雨峰位置r须大于0且小于1"_s;
    QTest::newRow("zero return period, refused as the box refuses it")
        << storm + QStringList{u"-P"_s, u"0"_s} << u"出错：[重现期P]必须大于0，请检查！"_s;
    QTest::newRow("return period as the box reads it") << storm + QStringList{u"-P"_s, u"五"_s}
                                                       << u"出错：[重现期P]数值有误，请检查！"_s;
    // 1441/0.1 = 14410 steps, which is over the 14400 limit. The 1440-minute day at 0.1 used in
    // `terminationSignalRemovesCatalogue` gives exactly 14400 steps, which is allowed.
    QTest::newRow("too many blocks")
        << QStringList{u"--hyetograph"_s, u"--duration"_s, u"1441"_s, u"--step"_s, u"0.1"_s}
        << u"总历时T=1441分钟按时间步长Δt=0.1分钟分为14410个时段，超过14400个，请加大时间步长"_s;
    QTest::newRow("unknown format") << storm + QStringList{u"--format"_s, u"xls"_s} << u"--format 应为 csv 或 swmm：xls"_s;
    // SWMM wants every block boundary in whole seconds. A 0.01-minute step is 0.6 s, so the first
    // boundary already fails.
    QTest::newRow("SWMM needs whole seconds")
        << QStringList{u"--hyetograph"_s, u"--duration"_s, u"10"_s, u"--step"_s, u"0.01"_s, u"--format"_s, u"swmm"_s}
        << u"SWMM的时间以整秒计，时段边界0.01分钟不是整秒，请改用整秒的时间步长"_s;
    QTest::newRow("-P with --checks") << QStringList{u"--checks"_s, u"-P"_s, u"2"_s}
                                      << u"--checks 按公布值各自的重现期和历时计算，不用 -P 和 -t。"_s;
}

void TestOmbrolexCalc::designStormWrongInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const CalcProcessResult result = run(CityArguments(u"北京"_s, u"北京"_s) + arguments);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.err, message + u"\n"_s);
    QCOMPARE(result.out, QString());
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

// After any exit code (0, 1 or 2), the tool's temporary folder must hold no `tmp*` file, hidden
// ones included, meaning the extracted catalogue was removed.
void TestOmbrolexCalc::temporaryCatalogueIsDeleted()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    QCOMPARE(run(arguments).exitCode, exitCode);
    QCOMPARE(QDir(m_tempDir).entryList({u"tmp*"_s}, QDir::Files | QDir::Hidden), QStringList());
}

// Each of the three signals gets two rows: one sent once the catalogue file exists, one sent right
// after the process starts.
void TestOmbrolexCalc::terminationSignalRemovesCatalogue_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("midRun");

#ifdef Q_OS_WIN
    // A single placeholder row, so that the test function runs and then skips with its reason.
    QTest::newRow("no termination signals on Windows") << 0 << false;
#else
    for (const auto &[signal, name] : {std::pair{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}}) {
        QTest::addRow("%s while it calculates", name) << signal << true;
        QTest::addRow("%s right after the start", name) << signal << false;
    }
#endif
}

// A `QProcess` is used directly instead of `RunCalcProcess`, because the test needs the process ID
// while the tool is still running.
void TestOmbrolexCalc::terminationSignalRemovesCatalogue()
{
    QFETCH(int, signal);
    QFETCH(bool, midRun);
#ifdef Q_OS_WIN
    QSKIP("Windows sends no termination signals to another process; a console's Ctrl+C reaches only its own");
#else

    // A day's hyetograph at the finest step: many calculations, long enough
    // to be caught with the catalogue extracted.
    QProcess process;
    process.setProcessEnvironment(CalcEnvironment(m_tempDir));
    process.start(CalcProgramPath(), {u"--province"_s, u"北京"_s, u"--city"_s, u"北京"_s, u"--hyetograph"_s,
                                      u"--duration"_s, u"1440"_s, u"--step"_s, u"0.1"_s});
    QVERIFY(process.waitForStarted());
    const auto catalogues = [this] { return QDir(m_tempDir).entryList({u"tmp*"_s}, QDir::Files | QDir::Hidden); };
    // Polls every 2 ms for up to 30 s until a catalogue file appears. It then requires exactly one
    // such file and a process still running, so the signal really arrives while the catalogue
    // exists.
    if (midRun) {
        const QDeadlineTimer deadline(30000);
        while (catalogues().isEmpty() && process.state() == QProcess::Running && !deadline.hasExpired())
            QThread::msleep(2);
        QCOMPARE(catalogues().size(), 1);
        QCOMPARE(process.state(), QProcess::Running);
    }
    // In a row that is not mid-run, the signal may arrive before the catalogue is extracted or
    // after the run ends. Either way the final check below must hold.
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(60000));
    // A normal exit after cleaning up would fail these checks: the test requires a crash exit,
    // with an exit code equal to the signal number.
    if (midRun) {
        // Killed by the signal itself, as a caller expects.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), signal);
    }
    // Killed or, had it been quicker, finished: either way nothing is left.
    QVERIFY2(catalogues().isEmpty(), qPrintable(catalogues().join(u' ')));
#endif
}

// Run without `--custom-file`, since the help text does not depend on any formula file.
void TestOmbrolexCalc::helpExplainsTheReturnPeriodList()
{
    const CalcProcessResult result = RunCalcProcess({u"--help"_s}, m_tempDir);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    QVERIFY(result.out.contains(u"本工具则按 -P 给出的值计算"_s));
}

// A test main with no GUI: the tests need only a core application, for processes, files and
// timers.
QTEST_GUILESS_MAIN(TestOmbrolexCalc)
#include "tst_ombrolexcalc.moc"
