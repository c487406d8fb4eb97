// Every row of the catalogue the build produces can be shown and calculated:
// its form code and coefficients agree, its condition parses, and it names
// its publication, area and title. The two checks are also tried on rows made
// up to pass and to fail.

#include "CatalogueRows.h"
#include "ConditionSyntax.h"
#include "FormulaFormCheck.h"

#include "CatalogueBuilder.h"
#include "support/CatalogueFixture.h"

#include <QTemporaryDir>
#include <QTest>

// Each slot is a Qt Test function. A slot ending in _data fills the table that the slot of the
// same name without the suffix reads one row at a time through QFETCH.
class TestCatalogueRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyRowHasAConsistentForm();
    void everyConditionParses();
    void everyRowNamesItsPublicationAreaAndTitle();
    void formsThatCalculate_data();
    void formsThatCalculate();
    void formsThatFail_data();
    void formsThatFail();
    void conditionsThatParse_data();
    void conditionsThatParse();
    void conditionsThatFail_data();
    void conditionsThatFail();

private:
    // The built database is written inside this directory, which is removed only when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // Read once in initTestCase and shared by the three tests that walk the whole built catalogue.
    CatalogueRows m_shipped;
};

namespace {

// The column order must match the order in which each newRow streams its values: type, a1, c, a1c,
// b, n, calcType. formsThatFail_data then appends an expected column after these.
void addFormColumns()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("a1c");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("n");
    QTest::addColumn<int>("calcType");
}

// Only usable inside a data-driven test whose table was made by addFormColumns, because QFETCH
// reads the current row. The id is fixed at "7", which is why every expected form message begins
// "id 7：".
QStringList formProblems()
{
    QFETCH(int, type);
    QFETCH(QString, a1);
    QFETCH(QString, c);
    QFETCH(QString, a1c);
    QFETCH(QString, b);
    QFETCH(QString, n);
    QFETCH(int, calcType);
    CatalogueStormRow row;
    row.id = QStringLiteral("7");
    row.type = type;
    row.a1 = a1;
    row.c = c;
    row.a1c = a1c;
    row.b = b;
    row.n = n;
    // calcType comes from the data row, not from a catalogue, so the same coefficients can be
    // tried under different calculation types.
    return FormulaFormCheck::problems(row, calcType);
}

} // namespace

void TestCatalogueRows::initTestCase()
{
    const QString database = m_dir.filePath(QStringLiteral("storm.db"));
    // The catalogue is built from the source directory with the fixture password and read back
    // with the same password.
    TCatalogueBuilder::build(QStringLiteral(OMBROLEX_CATALOGUE_SOURCE_DIR), database, CatalogueFixture::password());
    m_shipped = CatalogueRows::read(database, CatalogueFixture::password());
    // An empty catalogue would let the three loops below pass without checking anything, so it is
    // refused here.
    QVERIFY(!m_shipped.storm().empty());
}

void TestCatalogueRows::everyRowHasAConsistentForm()
{
    QStringList found;
    // Each row is checked under the calculation type of its own province and city. Problems from
    // all rows are gathered, so one failure lists every bad row at once.
    for (const CatalogueStormRow &row : m_shipped.storm())
        found += FormulaFormCheck::problems(row, m_shipped.calcType(row.province, row.city));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestCatalogueRows::everyConditionParses()
{
    QStringList found;
    for (const CatalogueStormRow &row : m_shipped.storm()) {
        // Condition messages carry no id, so the row id is prefixed here. FormulaFormCheck
        // messages already contain it, as the expected lists below show.
        for (const QString &problem : ConditionSyntax::problems(row.condition, m_shipped.calcType(row.province, row.city)))
            found.append(QStringLiteral("id %1：").arg(row.id) + problem);
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestCatalogueRows::everyRowNamesItsPublicationAreaAndTitle()
{
    QStringList found;
    for (const CatalogueStormRow &row : m_shipped.storm()) {
        // A source that holds "://" reads as a link rather than a publication name, so it is
        // reported the same way as a blank one.
        if (row.source.trimmed().isEmpty() || row.source.contains(QStringLiteral("://")))
            found.append(QStringLiteral("id %1：公式出处应为出版物名称").arg(row.id));
        if (row.area.trimmed().isEmpty())
            found.append(QStringLiteral("id %1：缺少适用地区").arg(row.id));
        if (row.title.trimmed().isEmpty())
            found.append(QStringLiteral("id %1：缺少标题").arg(row.id));
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestCatalogueRows::formsThatCalculate_data()
{
    addFormColumns();
    // With calcType 3, a c of 0 and an empty a1c are accepted.
    QTest::newRow("single return period formula with c of 0")
        << 4369 << "12140.566" << "0" << "" << "33.494" << "1.016" << 3;
    QTest::newRow("样式一 b may carry a sign") << 4369 << "2001" << "0.811" << "" << "-2" << "0.711" << 0;
    QTest::newRow("样式二 in mm/h uses a1c") << 4658 << "20.5" << "" << "15.3" << "8" << "0.7" << 0;
    // a1 and b may hold expressions in P only with calcType 2. The same kind of expression is
    // refused under calcType 0 and 1 in formsThatFail_data.
    QTest::newRow("interval parameters where conditions select the formula")
        << 4369 << "167*(34.746LN(P-0.107)-8.805)" << "0" << "" << "16.926-0.138LN(P+0.285)" << "0.5+0.12LGP" << 2;
    // Type 17 puts the expression in c and a1c and leaves b and n empty. An a1 of " @ " with
    // surrounding spaces passes, while type 1 with "@" fails in formsThatFail_data.
    QTest::newRow("free form with quantity and unit bits")
        << 17 << " @ " << "2011(1+0.811*lgP)" << "(t+8)^0.711" << "" << "" << 0;
}

void TestCatalogueRows::formsThatCalculate()
{
    QCOMPARE(formProblems(), QStringList());
}

void TestCatalogueRows::formsThatFail_data()
{
    addFormColumns();
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a code outside the twelve") << 4368 << "2001" << "0.811" << "" << "8" << "0.711" << 0
        << QStringList{QStringLiteral("id 7：类型代码4368不是十二种公式代码之一")};
    // An n made of a single space is reported as missing, just like an empty one.
    QTest::newRow("样式一 without its exponent") << 4369 << "2001" << "0.811" << "" << "8" << " " << 0
        << QStringList{QStringLiteral("id 7：样式一缺少n")};
    QTest::newRow("样式二 b with a sign") << 4625 << "2000" << "" << "1600" << "-2" << "0.7" << 0
        << QStringList{QStringLiteral("id 7：样式二的b“-2”不能带正负号")};
    QTest::newRow("a decimal comma") << 4369 << "2001,5" << "0.811" << "" << "8" << "0.711" << 0
        << QStringList{QStringLiteral("id 7：a1“2001,5”不是数值")};
    QTest::newRow("an expression in a city that calculates the formula as it stands")
        << 4369 << "167*(30+2LN(P-1))" << "0" << "" << "8" << "0.711" << 0
        << QStringList{QStringLiteral("id 7：a1“167*(30+2LN(P-1))”含P或T，只有按条件选公式的城市才会先求值")};
    QTest::newRow("interpolation needs plain numbers") << 4369 << "2001" << "0" << "" << "30-1.2LN(P-1)" << "0.711" << 1
        << QStringList{QStringLiteral("id 7：b“30-1.2LN(P-1)”含P或T，只有按条件选公式的城市才会先求值")};
    QTest::newRow("LN without a coefficient") << 4369 << "2001" << "0" << "" << "30-LN(P-1)" << "0.711" << 2
        << QStringList{QStringLiteral("id 7：b“30-LN(P-1)”中LN或LG前须有系数")};
    // The bracket is refused for its leading minus. The passing interval row writes the same two
    // terms with the positive one first.
    QTest::newRow("a leading minus inside the bracket")
        << 4369 << "167*(-8.805+34.746LN(P-0.107))" << "0" << "" << "8" << "0.7" << 2
        << QStringList{QStringLiteral("id 7：a1“167*(-8.805+34.746LN(P-0.107))”中有单目正负号或连续运算符")};
    // Two operators in a row are refused. The passing interval row writes its shift with a plus,
    // as P+0.285.
    QTest::newRow("a negative shift written as P--") << 4369 << "2001" << "0" << "" << "16.9-0.1LN(P--0.285)" << "0.7"
        << 2 << QStringList{QStringLiteral("id 7：b“16.9-0.1LN(P--0.285)”中有单目正负号或连续运算符")};
    QTest::newRow("an open bracket") << 4369 << "167*(30+2LN(P-1)" << "0" << "" << "8" << "0.7" << 2
        << QStringList{QStringLiteral("id 7：a1“167*(30+2LN(P-1)”括号不配对")};
    QTest::newRow("free form without a unit") << 1 << "@" << "1" << "2" << "" << "" << 0
        << QStringList{QStringLiteral("id 7：自由式公式的类型代码1缺少结果量或单位")};
}

void TestCatalogueRows::formsThatFail()
{
    QFETCH(QStringList, expected);
    QCOMPARE(formProblems(), expected);
}

void TestCatalogueRows::conditionsThatParse_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("calcType");
    // Items are separated by '|', and each starts with P or T in either case, as the next row
    // shows.
    QTest::newRow("return period range with durations") << QStringLiteral("P≥1|P<10|T≥1|T≤180") << 2;
    QTest::newRow("letters in lower case") << QStringLiteral("p=2|t>180") << 2;
    // An empty condition is accepted with calcType 0.
    QTest::newRow("no condition holds everywhere") << QString() << 0;
    QTest::newRow("return period alone for a return-period list") << QStringLiteral("P=0.5") << 4;
}

void TestCatalogueRows::conditionsThatParse()
{
    QFETCH(QString, condition);
    QFETCH(int, calcType);
    QCOMPARE(ConditionSyntax::problems(condition, calcType), QStringList());
}

void TestCatalogueRows::conditionsThatFail_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("calcType");
    QTest::addColumn<QStringList>("expected");
    // Only single-character operators are known, so "P>=5" reads as ">" followed by a value "=5",
    // which is not a number.
    QTest::newRow("greater-or-equal typed as two characters") << QStringLiteral("P>=5") << 2
        << QStringList{QStringLiteral("条件项“P>=5”中“=5”不是数值")};
    QTest::newRow("a letter other than P or T") << QStringLiteral("Q=5") << 2
        << QStringList{QStringLiteral("条件项“Q=5”应以P或T开头")};
    // An empty item between two bars is not skipped. It produces its own message, quoting an empty
    // item.
    QTest::newRow("an empty item between two bars") << QStringLiteral("P≥1||T≤5") << 2
        << QStringList{QStringLiteral("条件项“”应以P或T开头")};
    QTest::newRow("an item without an operator") << QStringLiteral("P5") << 2
        << QStringList{QStringLiteral("条件项“P5”的运算符应为 =、>、≥、<、≤ 之一")};
    QTest::newRow("a decimal comma") << QStringLiteral("P=2,5") << 2
        << QStringList{QStringLiteral("条件项“P=2,5”中“2,5”不是数值")};
    // With calcType 4, even a T item that parses is refused, and the message names the whole
    // condition rather than one item.
    QTest::newRow("a return-period list needs P= and a number alone") << QStringLiteral("P=5|T≤180") << 4
        << QStringList{QStringLiteral("条件“P=5|T≤180”：按重现期列表或插值计算的城市只能写“P=数值”")};
}

void TestCatalogueRows::conditionsThatFail()
{
    QFETCH(QString, condition);
    QFETCH(int, calcType);
    QFETCH(QStringList, expected);
    QCOMPARE(ConditionSyntax::problems(condition, calcType), expected);
}

QTEST_GUILESS_MAIN(TestCatalogueRows)
#include "tst_cataloguerows.moc"
