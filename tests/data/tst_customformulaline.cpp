// How one line of the custom formula file is classed and split into fields.

#include "CustomFormulaLine.h"

#include <QTest>

using Kind = CustomFormulaLine::Kind;

// Each _data slot builds named rows, and the slot of the same name runs once per row, fetching the
// columns by the names given to addColumn.
class TestCustomFormulaLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fields_data();
    void fields();
    void kind_data();
    void kind();
    void joinQuotedReadsBack_data();
    void joinQuotedReadsBack();
};

void TestCustomFormulaLine::fields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");

    // The empty seventh field is kept as "", so every later field keeps its position: nine fields
    // in, nine out.
    QTest::newRow("formula line splits at every bar")
        << QStringLiteral("50001|湖北|武汉|4386|9.686|0.887||11.23|0.658")
        << QStringList{"50001", "湖北", "武汉", "4386", "9.686", "0.887", "", "11.23", "0.658"};
    QTest::newRow("white space inside the line belongs to the field")
        << QStringLiteral("1| 湖北 |武汉") << QStringList{"1", " 湖北 ", "武汉"};
    // Only the whole line is trimmed before splitting, so the leading tab and space and the
    // trailing space go, while spaces next to inner bars stay, as the row above shows.
    QTest::newRow("white space around the line is not part of any field")
        << QStringLiteral(" \t0|12 ") << QStringList{"0", "12"};
    QTest::newRow("line ending with a bar has an empty last field")
        << QStringLiteral("0|12|") << QStringList{"0", "12", ""};
    QTest::newRow("lone bar gives two empty fields") << QStringLiteral("|") << QStringList{"", ""};
    // A field that opens with a quote runs to its closing quote, and bars inside it do not split
    // it.
    QTest::newRow("quoted field keeps its bar") << QStringLiteral("0|\"a|b\"|c") << QStringList{"0", "a|b", "c"};
    QTest::newRow("two quotes in a quoted field stand for one")
        << QStringLiteral("0|\"say \"\"hi\"\"\"|x") << QStringList{"0", "say \"hi\"", "x"};
    // Text after the closing quote is appended to the unquoted content rather than starting a new
    // field.
    QTest::newRow("text after the closing quote stays with the field")
        << QStringLiteral("0|\"ab\"cd|e") << QStringList{"0", "abcd", "e"};
    // An unclosed quote raises no error: the rest of the line, bars included, becomes one field.
    QTest::newRow("unclosed quote runs to the end of the line")
        << QStringLiteral("0|\"a|b") << QStringList{"0", "a|b"};
    QTest::newRow("quote inside an unquoted field is plain text")
        << QStringLiteral("0|a\"b|c") << QStringList{"0", "a\"b", "c"};
    // A blank line gives an empty list, unlike the lone bar above, which gives two empty fields.
    QTest::newRow("blank line has no fields") << QStringLiteral(" \t ") << QStringList{};
}

void TestCustomFormulaLine::fields()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);
    QCOMPARE(CustomFormulaLine::fields(line), expected);
}

void TestCustomFormulaLine::kind_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Kind>("expected");

    // Only the start of the trimmed line is checked, so the fields after the slashes play no part.
    QTest::newRow("two slashes after white space make a comment") << QStringLiteral("  // 0|12") << Kind::Comment;
    QTest::newRow("one slash does not") << QStringLiteral("/0|12") << Kind::Formula;
    QTest::newRow("empty line is blank") << QString() << Kind::Blank;
    // The ideographic space U+3000 counts as white space here, just as the tab does.
    QTest::newRow("white space only is blank") << QStringLiteral(" \t\u3000") << Kind::Blank;
    // The trimmed first field must be exactly "0"; the next four rows check the trim, the lone
    // field, "00" and a leading-zero id.
    QTest::newRow("first field 0 lists hidden ids") << QStringLiteral("0|12|345") << Kind::HiddenIds;
    QTest::newRow("first field is trimmed before the test") << QStringLiteral(" 0 |12") << Kind::HiddenIds;
    QTest::newRow("a lone 0 is a hidden-ids line without ids") << QStringLiteral("0") << Kind::HiddenIds;
    QTest::newRow("00 is not 0") << QStringLiteral("00|12") << Kind::Formula;
    QTest::newRow("an id beginning with 0 is a formula line") << QStringLiteral("07|湖北|武汉") << Kind::Formula;
    QTest::newRow("user formula") << QStringLiteral("50001|湖北|武汉|4386|1|2||3|4") << Kind::Formula;
}

void TestCustomFormulaLine::kind()
{
    QFETCH(QString, line);
    QFETCH(Kind, expected);
    QCOMPARE(CustomFormulaLine::kind(line), expected);
}

void TestCustomFormulaLine::joinQuotedReadsBack_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("written");

    // joinQuoted quotes only the fields that would not read back on their own.
    QTest::newRow("plain fields are joined unquoted") << QStringList{"0", "12", "345"} << QStringLiteral("0|12|345");
    QTest::newRow("field with a bar is quoted") << QStringList{"0", "a|b", "7"} << QStringLiteral("0|\"a|b\"|7");
    QTest::newRow("field with a quote is quoted and its quote doubled")
        << QStringList{"0", "1\"2", "7"} << QStringLiteral("0|\"1\"\"2\"|7");
    // The middle field keeps its spaces without quotes, because fields() trims only around the
    // whole line.
    QTest::newRow("white space inside is kept unquoted") << QStringList{"0", " 12 ", "7"} << QStringLiteral("0| 12 |7");
}

void TestCustomFormulaLine::joinQuotedReadsBack()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, written);
    // Each row is checked both ways: joinQuoted must give exactly the written form, and fields()
    // on that form must give back the same list.
    QCOMPARE(CustomFormulaLine::joinQuoted(fields), written);
    QCOMPARE(CustomFormulaLine::fields(written), fields);
}

QTEST_GUILESS_MAIN(TestCustomFormulaLine)
#include "tst_customformulaline.moc"
