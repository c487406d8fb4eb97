// What the province list, the city list and the formula box show: a real
// enciphered catalogue combined with a real custom formula file.

#include "CustomFormulaFile.h"
#include "FormulaDatabase.h"
#include "RepeatYears.h"
#include "FormulaList.h"
#include "FormulaNavigator.h"
#include "OmbrolexError.h"
#include "support/CatalogueFixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The column header of the autocity table, shared by every catalogue built here.
const QString AutoCityHeader = QStringLiteral("province\tcity\tcalc_type\tautocityid");

// Builds a catalogue row with a fixed type, 4369, and fixed coefficients. Only the id, place,
// title, prior, condition and hide flag vary, because these decide listing and order.
QString row(int id, const QString &province, const QString &city, const QString &title, int prior,
            const QString &condition = {}, const QString &hide = {})
{
    return CatalogueFixture::stormRow(id, province, city, 4369, QStringLiteral("2001"), QStringLiteral("0.811"), {},
                                      QStringLiteral("8"), QStringLiteral("0.711"), title, condition, prior, hide);
}

// 湖北: 武汉 (three formulas stored out of prior order), 黄石 (one), 鄂州 (its
// only row hidden), 宜昌 (one row visible, one hidden). 西藏: every row
// hidden. 广东: an auto-calculation city and one of calculation type 4.
// 广西: two cities whose names differ only in the width of their brackets.
QStringList catalogueRows()
{
    return {CatalogueFixture::stormHeader(),
            row(1, QStringLiteral("北京"), QStringLiteral("北京"), {}, 1),
            row(12, QStringLiteral("湖北"), QStringLiteral("武汉"), QStringLiteral("T2"), 2),
            row(13, QStringLiteral("湖北"), QStringLiteral("武汉"), QStringLiteral("T3"), 3),
            row(11, QStringLiteral("湖北"), QStringLiteral("武汉"), QStringLiteral("T1"), 1),
            row(14, QStringLiteral("湖北"), QStringLiteral("黄石"), QStringLiteral("黄石市"), 1),
            row(15, QStringLiteral("湖北"), QStringLiteral("鄂州"), QStringLiteral("鄂州市"), 1, {}, QStringLiteral("1")),
            row(16, QStringLiteral("湖北"), QStringLiteral("宜昌"), QStringLiteral("旧公式"), 2, {}, QStringLiteral("1")),
            row(17, QStringLiteral("湖北"), QStringLiteral("宜昌"), QStringLiteral("宜昌市"), 1),
            row(31, QStringLiteral("西藏"), QStringLiteral("拉萨"), QStringLiteral("拉萨市"), 1, {}, QStringLiteral("1")),
            row(21, QStringLiteral("广东"), QStringLiteral("深圳(西部)"), QStringLiteral("P=2年"), 1),
            row(22, QStringLiteral("广东"), QStringLiteral("深圳(西部)"), QStringLiteral("P=5年"), 2),
            row(23, QStringLiteral("广东"), QStringLiteral("广州"), QStringLiteral("P=2年"), 1, QStringLiteral("P=2")),
            row(43, QStringLiteral("广西"), QStringLiteral("南宁(市区)"), {}, 1),
            row(44, QStringLiteral("广西"), QStringLiteral("南宁（市区）"), {}, 1)};
}

// 深圳(西部) calculates by type 3 and 广州 by type 4.
QStringList autoCityRows()
{
    return {AutoCityHeader, QStringLiteral("广东\t深圳(西部)\t3\t1"), QStringLiteral("广东\t广州\t4\t2")};
}

// A real catalogue, opened, and the custom file beside it; no lines, no file.
class Navigation
{
public:
    // Members are built in declaration order. m_catalogue comes first, so its folder exists for
    // m_lines' path, and m_database and m_lines exist before m_navigator is built from them.
    Navigation(const QStringList &storm, const QStringList &autocity, const QStringList &fileLines)
        : m_lines(m_catalogue.folder() + QStringLiteral("/自定义暴雨强度公式.txt"))
        , m_navigator(m_database, m_lines)
    {
        const QString path = m_catalogue.storm(storm).autocity(autocity).build();
        m_opened = m_database.open(path, CatalogueFixture::password()).status == TFormulaDatabase::OpenStatus::Opened;
        if (!fileLines.isEmpty()) {
            QFile file(m_lines.path());
            if (file.open(QIODevice::WriteOnly)) {
                // The custom file is written in GBK, with CRLF after every line including the
                // last.
                QStringEncoder encoder("GBK");
                file.write(encoder(fileLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
            }
        }
        // Loading runs in every case, even when no file was written.
        m_lines.LoadCustomFormulas();
    }

    bool opened() const { return m_opened; }
    TFormulaDatabase &database() { return m_database; }
    const TFormulaNavigator &navigator() const { return m_navigator; }
    QString shownPath() const { return QDir::toNativeSeparators(m_lines.path()); }
    const QString &loadError() const { return m_lines.loadError(); }

private:
    CatalogueFixture m_catalogue;
    TFormulaDatabase m_database;
    TCustomFormulaLines m_lines;
    TFormulaNavigator m_navigator;
    bool m_opened = false;
};

// Collects the list's ids in list order, so whole lists can be compared.
QStringList idsOf(const TFormulaList &list)
{
    QStringList ids;
    for (int i = 0; i < list.count(); ++i)
        ids.append(list.idAt(i));
    return ids;
}

// Builds a nine-field formula line: id, province and city, then the fixed type 4369 and
// coefficients with one blank field. The loader demands exactly nine fields.
QString userLine(const QString &id, const QString &province, const QString &city)
{
    return id + QLatin1Char('|') + province + QLatin1Char('|') + city + QStringLiteral("|4369|100|0.5||10|0.6");
}

} // namespace

class TestFormulaNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void provinceNames_data();
    void provinceNames();
    void cityNames_data();
    void cityNames();
    void namesSortByPinyinInAnyLocale_data();
    void namesSortByPinyinInAnyLocale();
    void loadCity_data();
    void loadCity();
    void repeatYears_data();
    void repeatYears();
    void unreadableFileLeavesTheCatalogue_data();
    void unreadableFileLeavesTheCatalogue();
    void repeatYearNotANumberFails_data();
    void repeatYearNotANumberFails();
};

void TestFormulaNavigator::initTestCase()
{
    // The lists sort by the user's locale; the users are Chinese.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

void TestFormulaNavigator::provinceNames_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    // Without a file, 西藏 is absent because all of its rows are hidden.
    const QStringList catalogue{"北京", "广东", "广西", "湖北"};
    QTest::newRow("the catalogue's provinces with a visible row, sorted") << QStringList{} << catalogue;
    QTest::newRow("a province only the file names joins the sorted list")
        << QStringList{userLine("50001", "湖南", "长沙")} << QStringList{"北京", "广东", "广西", "湖北", "湖南"};
    // " 湖北 " trims to the catalogue's 湖北 and adds nothing.
    QTest::newRow("a province in both is listed once, the file's name trimmed")
        << QStringList{userLine("50001", " 湖北 ", "武汉"), userLine("50002", "北京", "北京")} << catalogue;
    QTest::newRow("a province whose rows are all hidden comes back when the file names it")
        << QStringList{userLine("50001", "西藏", "拉萨")} << QStringList{"北京", "广东", "广西", "湖北", "西藏"};
    // "0|湖南" is the hidden-ids line, so 湖南 there is an id to hide, not a province.
    QTest::newRow("comments, blank lines and the hidden-ids line name no province")
        << QStringList{"// " + userLine("50001", "湖南", "长沙"), "", "0|湖南"} << catalogue;
}

void TestFormulaNavigator::provinceNames()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    Navigation navigation(catalogueRows(), autoCityRows(), lines);
    QVERIFY(navigation.opened());
    // The catalogue's provinces are passed in and merged with the provinces the file names.
    QCOMPARE(navigation.navigator().provinceNames(navigation.database().provinces()), expected);
}

void TestFormulaNavigator::namesSortByPinyinInAnyLocale_data()
{
    QTest::addColumn<QLocale>("systemLocale");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");

    // In pinyin these read chéng, lè, mián, yí, zì. Code-point order would put 乐 and 宜 before 成,
    // so the expected result shows pinyin collation whatever the default locale.
    const QStringList sichuan{"宜宾", "乐山", "成都", "绵阳", "自贡"};
    const QStringList byPinyin{"成都", "乐山", "绵阳", "宜宾", "自贡"};
    QTest::newRow("Chinese system") << QLocale(QLocale::Chinese, QLocale::China) << sichuan << byPinyin;
    QTest::newRow("English system") << QLocale(QLocale::English, QLocale::UnitedStates) << sichuan << byPinyin;
    QTest::newRow("C locale") << QLocale::c() << sichuan << byPinyin;
    QTest::newRow("Latin letters case-insensitively")
        << QLocale::c() << QStringList{"b市", "A市"} << QStringList{"A市", "b市"};
}

void TestFormulaNavigator::namesSortByPinyinInAnyLocale()
{
    QFETCH(QLocale, systemLocale);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    // The default locale is saved and restored, because initTestCase set it to Chinese for the
    // other tests.
    const QLocale before;
    QLocale::setDefault(systemLocale);
    const QStringList sorted = TFormulaNavigator::sortedNames(names);
    QLocale::setDefault(before);
    QCOMPARE(sorted, expected);
}

void TestFormulaNavigator::cityNames_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QStringList>("expected");

    const QString hubei = QStringLiteral("湖北");
    // Without a file, 鄂州's only row is hidden in the catalogue, so three cities remain.
    const QStringList hubeiCities{"黄石", "武汉", "宜昌"};
    QTest::newRow("the province's cities with a visible row, sorted") << QStringList{} << hubei << hubeiCities;
    // Id 14 is 黄石's only row.
    QTest::newRow("a city whose only row the file hides is left out")
        << QStringList{"0|14"} << hubei << QStringList{"武汉", "宜昌"};
    QTest::newRow("a hidden city stays listed when a formula line names it")
        << QStringList{"0|14", userLine("50001", "湖北", "黄石")} << hubei << hubeiCities;
    // Rows 11 and 12 are hidden, but 武汉's row 13 keeps the city listed.
    QTest::newRow("a city stays listed while one of its rows is visible")
        << QStringList{"0|11|12"} << hubei << hubeiCities;
    // " 十堰 " and "十堰" merge into one entry. The 湖南 line does not touch 湖北, and 武汉 is not doubled.
    QTest::newRow("cities the file names are added, trimmed and each once")
        << QStringList{userLine("50001", "湖北", " 十堰 "), userLine("50002", "湖北", "十堰"),
                       userLine("50003", "湖北", "武汉"), userLine("50004", "湖南", "长沙")}
        << hubei << QStringList{"黄石", "十堰", "武汉", "宜昌"};
    QTest::newRow("a province only the file names lists the file's cities")
        << QStringList{userLine("50001", "湖南", "岳阳"), userLine("50002", "湖南", "衡阳")} << QStringLiteral("湖南")
        << QStringList{"衡阳", "岳阳"};
    // "014|…" starts with 0, so it is taken as the hidden-ids line, and the later "0|14" is not.
    // As a result 黄石 stays, while 荆州 still counts as a formula line.
    QTest::newRow("hidden ids come from the first line beginning with 0, even a formula line")
        << QStringList{userLine("014", "湖北", "荆州"), "0|14"} << hubei << QStringList{"黄石", "荆州", "武汉", "宜昌"};
    // " 14" does not equal id 14, so nothing is hidden.
    QTest::newRow("hidden ids are compared as they stand, untrimmed")
        << QStringList{"0| 14"} << hubei << hubeiCities;
    // The file's ASCII-bracket name equals the name in catalogue row 43 and merges with it. Row
    // 44's full-width name stays separate.
    QTest::newRow("names that collate alike but differ are each listed once")
        << QStringList{userLine("50001", "广西", "南宁(市区)")} << QStringLiteral("广西")
        << QStringList{"南宁(市区)", "南宁（市区）"};
}

void TestFormulaNavigator::cityNames()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, province);
    QFETCH(QStringList, expected);
    Navigation navigation(catalogueRows(), autoCityRows(), lines);
    QVERIFY(navigation.opened());
    QCOMPARE(navigation.navigator().cityNames(province), expected);
}

void TestFormulaNavigator::loadCity_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("calcType");

    const QString hubei = QStringLiteral("湖北");
    const QString wuhan = QStringLiteral("武汉");
    // Rows 11, 12 and 13 are stored out of order and come back by prior. Each item is a Chinese
    // numeral plus the title.
    QTest::newRow("catalogue formulas in prior order, numbered, with their titles")
        << QStringList{} << hubei << wuhan << QStringList{"11", "12", "13"}
        << QStringList{"公式一 T1", "公式二 T2", "公式三 T3"} << QStringLiteral("共包括3个公式") << 0;
    // The file's line for id 12 replaces catalogue row 12, which moves to the end with the title
    // 自定义. The numbering follows the new positions.
    QTest::newRow("a modified catalogue formula goes after the others, titled 自定义")
        << QStringList{"12|湖北|武汉|4386|20|0.8||10|0.7"} << hubei << wuhan << QStringList{"11", "13", "12"}
        << QStringList{"公式一 T1", "公式二 T3", "公式三 自定义"} << QStringLiteral("共包括3个公式") << 0;
    // 50002 appears first and third, and its last line decides its place, after 50001. The trimmed
    // " 湖北 " and " 武汉 " still match, and the 黄石 line is left out.
    QTest::newRow("user formulas follow in file order, the last line of an id taking the last place")
        << QStringList{userLine("50002", "湖北", "武汉"), userLine("50001", "湖北", "武汉"),
                       userLine("50002", " 湖北 ", " 武汉 "), userLine("50003", "湖北", "黄石")}
        << hubei << wuhan << QStringList{"11", "12", "13", "50001", "50002"}
        << QStringList{"公式一 T1", "公式二 T2", "公式三 T3", "公式四 自定义", "公式五 自定义"}
        << QStringLiteral("共包括5个公式") << 0;
    // 宜昌 is listed through row 17, and its hidden row 16, with prior 2, still loads after it.
    QTest::newRow("a listed city loads its hidden rows too, in prior order")
        << QStringList{} << hubei << QStringLiteral("宜昌") << QStringList{"17", "16"}
        << QStringList{"公式一 宜昌市", "公式二 旧公式"} << QStringLiteral("共包括2个公式") << 0;
    // The hidden-ids line removes a catalogue id, 11, and a file id, 50001, alike.
    QTest::newRow("hidden ids remove formulas whatever their origin")
        << QStringList{userLine("50001", "湖北", "武汉"), "0|11|50001"} << hubei << wuhan << QStringList{"12", "13"}
        << QStringList{"公式一 T2", "公式二 T3"} << QStringLiteral("共包括2个公式") << 0;
    QTest::newRow("a city whose formulas are all hidden loads empty")
        << QStringList{"0|14"} << hubei << QStringLiteral("黄石") << QStringList{} << QStringList{}
        << QStringLiteral("共包括0个公式") << 0;
    // 北京's row has no title, so its item ends in a space.
    QTest::newRow("a formula without a title shows its numeral and a space")
        << QStringList{} << QStringLiteral("北京") << QStringLiteral("北京") << QStringList{"1"}
        << QStringList{"公式一 "} << QStringLiteral("共包括1个公式") << 0;
    QTest::newRow("a city only the file names loads its lines")
        << QStringList{userLine("50001", "湖南", "长沙")} << QStringLiteral("湖南") << QStringLiteral("长沙")
        << QStringList{"50001"} << QStringList{"公式一 自定义"} << QStringLiteral("共包括1个公式") << 0;
    // The extra 临时 item follows the formulas but has no record in the list, so the items outnumber
    // the ids by one.
    QTest::newRow("an auto-calculation city ends with 临时 and says it calculates by P and t")
        << QStringList{} << QStringLiteral("广东") << QStringLiteral("深圳(西部)") << QStringList{"21", "22"}
        << QStringList{"公式一 P=2年", "公式二 P=5年", "临时"} << QStringLiteral("共包括2个公式 [按P-t自动计算]") << 3;
    QTest::newRow("a city of calculation type 4 reports its type")
        << QStringList{} << QStringLiteral("广东") << QStringLiteral("广州") << QStringList{"23"}
        << QStringList{"公式一 P=2年", "临时"} << QStringLiteral("共包括1个公式 [按P-t自动计算]") << 4;
}

void TestFormulaNavigator::loadCity()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, items);
    QFETCH(QString, notice);
    QFETCH(int, calcType);
    Navigation navigation(catalogueRows(), autoCityRows(), lines);
    QVERIFY(navigation.opened());

    // The previous city's records go first.
    TFormulaList list;
    // Loading 北京 first fills the list, so the second call must replace those records rather than
    // append to them.
    navigation.navigator().loadCity(QStringLiteral("北京"), QStringLiteral("北京"), list);
    const TFormulaNavigator::CityContents contents = navigation.navigator().loadCity(province, city, list);
    QCOMPARE(idsOf(list), ids);
    QCOMPARE(contents.items, items);
    QCOMPARE(contents.notice, notice);
    QCOMPARE(int(contents.calcType()), calcType);
    // An autocity entry is present exactly when the calculation type is not 0.
    QCOMPARE(contents.autoCity.has_value(), calcType != 0);
}

void TestFormulaNavigator::repeatYears_data()
{
    QTest::addColumn<QStringList>("conditions");
    QTest::addColumn<QStringList>("expected");

    // The first two characters, such as "P=" or "P≥", are dropped before the number is read.
    QTest::newRow("the text after the first two characters, in prior order")
        << QStringList{"P=2", "P=5", "P=10"} << QStringList{"2", "5", "10"};
    QTest::newRow("decimals lose their trailing zeros")
        << QStringList{"P=0.5", "P≥2.50", "P=1.0"} << QStringList{"0.5", "2.5", "1"};
    QTest::newRow("spaces around the number are allowed") << QStringList{"P= 3 "} << QStringList{"3"};
    // 0.00005 is written as 5E-5.
    QTest::newRow("a tiny period is written in the shortest scientific form")
        << QStringList{"P=0.00005"} << QStringList{"5E-5"};
}

// 广东-广州 picking P from a list, one formula per condition.
std::unique_ptr<Navigation> PeriodListCity(const QStringList &conditions)
{
    // There is one row per condition, with ids from 100 and prior i + 1, so prior order equals the
    // order of the conditions.
    QStringList storm{CatalogueFixture::stormHeader()};
    for (int i = 0; i < conditions.size(); ++i)
        storm.append(row(100 + i, QStringLiteral("广东"), QStringLiteral("广州"), QStringLiteral("T"), i + 1, conditions[i]));
    // Type 4 makes 广州 a condition-with-period-list city. The Navigation is returned on the heap,
    // so it is never moved after its navigator was built from its members.
    return std::make_unique<Navigation>(storm, QStringList{AutoCityHeader, QStringLiteral("广东\t广州\t4\t2")},
                                        QStringList{});
}

void TestFormulaNavigator::repeatYears()
{
    QFETCH(QStringList, conditions);
    QFETCH(QStringList, expected);
    const auto navigation = PeriodListCity(conditions);
    QVERIFY(navigation->opened());

    TFormulaList list;
    QCOMPARE(navigation->navigator().loadCity(QStringLiteral("广东"), QStringLiteral("广州"), list).calcType(),
             TCalculationType::ConditionsWithPeriodList);
    // RepeatYears reads the conditions of the loaded formulas in list order.
    QCOMPARE(RepeatYears(list), expected);
}

// One bad line anywhere in the file switches the user's formulas off; the
// catalogue stays whole, including what the file hid.
void TestFormulaNavigator::unreadableFileLeavesTheCatalogue_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message"); // %1 is the custom file's path

    // The file's fourth line, "50002", has one field; the comment line counts toward that number.
    // The valid 湖南 line before it is discarded too.
    QTest::newRow("a formula line of one field")
        << QStringList{"// 注释", userLine("50001", "湖南", "长沙"), "0|11", "50002"}
        << QStringLiteral("自定义公式文件“%1”第4行只有1个字段，公式行应有9个以“|”分隔的字段。请修改或删除这一行。");
    // The short line belongs to 湖南, yet it still fails the whole file, including the hidden-ids
    // line "0|11".
    QTest::newRow("a formula line of another city with eight fields")
        << QStringList{userLine("50001", "湖北", "武汉"), "0|11", "50002|湖南|长沙|4369|1|2||3"}
        << QStringLiteral("自定义公式文件“%1”第3行只有8个字段，公式行应有9个以“|”分隔的字段。请修改或删除这一行。");
}

void TestFormulaNavigator::unreadableFileLeavesTheCatalogue()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    Navigation withFile(catalogueRows(), autoCityRows(), lines);
    // The same catalogue without a file is the reference that every list must match.
    Navigation withoutFile(catalogueRows(), autoCityRows(), {});
    QVERIFY(withFile.opened() && withoutFile.opened());
    // The message names the file by its native path.
    QCOMPARE(withFile.loadError(), message.arg(withFile.shownPath()));

    QCOMPARE(withFile.navigator().provinceNames(withFile.database().provinces()),
             withoutFile.navigator().provinceNames(withoutFile.database().provinces()));
    QCOMPARE(withFile.navigator().cityNames(QStringLiteral("湖北")),
             withoutFile.navigator().cityNames(QStringLiteral("湖北")));
    TFormulaList list;
    const auto contents = withFile.navigator().loadCity(QStringLiteral("湖北"), QStringLiteral("武汉"), list);
    // Row 11 is back, even though the rejected file hid it.
    QCOMPARE(idsOf(list), (QStringList{"11", "12", "13"}));
    QCOMPARE(contents.notice, QStringLiteral("共包括3个公式"));
}

void TestFormulaNavigator::repeatYearNotANumberFails_data()
{
    QTest::addColumn<QStringList>("conditions");
    QTest::addColumn<QString>("message");

    // "5年" keeps its unit, so it is not a number; the error text is the parser's own.
    QTest::newRow("a condition with a unit after the number")
        << QStringList{"P=2", "P=5年"} << QStringLiteral("'5年' is not a valid floating point value");
    // "P=" leaves an empty string to parse.
    QTest::newRow("a condition of two characters leaves no number")
        << QStringList{"P="} << QStringLiteral("'' is not a valid floating point value");
}

void TestFormulaNavigator::repeatYearNotANumberFails()
{
    QFETCH(QStringList, conditions);
    QFETCH(QString, message);
    const auto navigation = PeriodListCity(conditions);
    QVERIFY(navigation->opened());

    TFormulaList list;
    navigation->navigator().loadCity(QStringLiteral("广东"), QStringLiteral("广州"), list);
    try {
        RepeatYears(list);
        // This is reached only if RepeatYears returned without throwing.
        QFAIL("the condition was read as a number");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), message);
    }
}

QTEST_GUILESS_MAIN(TestFormulaNavigator)
#include "tst_formulanavigator.moc"
