// What the main window's lists read from the custom formula lines: the
// provinces and cities they name, the hidden ids, the merge of a city's lines
// into its catalogue records, and the errors of lines a reader cannot use.

#include "CustomFormulaFile.h"
#include "FormulaList.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The province and city that cities() and mergeCity are asked about, and to which the catalogue
// from fillCatalogue belongs.
const QString Hubei = QStringLiteral("湖北");
const QString Wuhan = QStringLiteral("武汉");


// Lines in a real file, read the way the program reads them.
class LoadedLines
{
public:
    // Writes the lines to a real file in a fresh temporary directory and loads it once, so every
    // test reads results the way the program would.
    explicit LoadedLines(const QStringList &lines)
        : m_lines(m_dir.filePath(QStringLiteral("自定义暴雨强度公式.txt")))
    {
        QFile file(m_lines.path());
        if (file.open(QIODevice::WriteOnly)) {
            QStringEncoder encoder("GBK");
            // Lines are joined with CRLF, with none after the last line, and encoded as GBK, so
            // the Chinese names must survive the load's decoding.
            file.write(encoder(lines.join(QStringLiteral("\r\n"))));
        }
        file.close();
        // Loading happens only here; the readers used later return what this call found.
        m_lines.LoadCustomFormulas();
    }
    TCustomFormulaLines &lines() { return m_lines; }
    // Native separators, because the error text in unusableLine names the file this way through
    // its %1.
    QString shownPath() const { return QDir::toNativeSeparators(m_lines.path()); }

private:
    // Declared before m_lines so it is built first; the m_lines initializer takes a path inside
    // it.
    QTemporaryDir m_dir;
    TCustomFormulaLines m_lines;
};

// The catalogue records of 湖北 武汉 in prior order: 11, 12, 13.
void fillCatalogue(TFormulaList &list)
{
    // Each record has a1 "1", title "T" plus its id, area 市区 and an untouched Formula_Type, which
    // reads as 0 in the expected texts.
    for (const char *id : {"11", "12", "13"}) {
        auto record = std::make_unique<TFormulaObject>();
        record->id = QString::fromLatin1(id);
        record->a1 = QStringLiteral("1");
        record->A_title = QStringLiteral("T") + record->id;
        record->A_Area = QStringLiteral("市区");
        // The key is copied before the call, since record is moved into the same call and argument
        // evaluation order is unspecified.
        const QString key = record->id;
        list.append(key, std::move(record));
    }
}

// One line per record in list order: the id, or "key≠id" if the list's key differs, then title,
// Formula_Type, a1, c, a1c, b, n and A_Area, joined by spaces.
QStringList described(const TFormulaList &list)
{
    QStringList result;
    for (int i = 0; i < list.count(); ++i) {
        const TFormulaObject *f = list.at(i);
        result.append(QStringList{list.idAt(i) == f->id ? f->id : QStringLiteral("key≠id"), f->A_title, QString::number(f->Formula_Type), f->a1, f->c, f->a1c, f->b, f->n,
                                  f->A_Area}
                          .join(QLatin1Char(' ')));
    }
    return result;
}

} // namespace

// Tests the readers on TCustomFormulaLines after a load from LoadedLines, checking that rows with
// an unusable line give nothing and leave the catalogue as it was.
class TestCustomFormulaReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void provincesAndCities_data();
    void provincesAndCities();
    void hiddenIds_data();
    void hiddenIds();
    void mergeCity_data();
    void mergeCity();
    void unusableLine_data();
    void unusableLine();
};

void TestCustomFormulaReaders::provincesAndCities_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("provinces");
    QTest::addColumn<QStringList>("citiesOfHubei");

    // 湖南 comes first because its line does, " 武汉 " trims to 武汉, and the later 武汉 line adds nothing
    // new.
    QTest::newRow("names are trimmed and repeats dropped, in file order")
        << QStringList{"50002| 湖南 |长沙|1|1|1|1|1|1", "50001|湖北| 武汉 |1|1|1|1|1|1", "12|湖北|黄石|1|1|1|1|1|1",
                       "50003|湖北|武汉|1|1|1|1|1|1"}
        << QStringList{"湖南", "湖北"} << QStringList{"武汉", "黄石"};
    // The 武汉 of "0|湖北|武汉" is not a city, because that line is classed as hidden ids.
    QTest::newRow("comments, blank lines and hidden-ids lines name nothing")
        << QStringList{"// 50001|广东|广州", "", "  ", "0|湖北|武汉", "50001|湖北|黄石|1|1|1|1|1|1"} << QStringList{"湖北"}
        << QStringList{"黄石"};
    // The province is "湖|北", so 湖北 has no cities here.
    QTest::newRow("a quoted field may hold a bar")
        << QStringList{"50001|\"湖|北\"|武汉|1|1|1|1|1|1"} << QStringList{"湖|北"} << QStringList{};
}

void TestCustomFormulaReaders::provincesAndCities()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, provinces);
    QFETCH(QStringList, citiesOfHubei);
    LoadedLines file(lines);
    QCOMPARE(file.lines().provinces(), provinces);
    QCOMPARE(file.lines().cities(Hubei), citiesOfHubei);
}

void TestCustomFormulaReaders::hiddenIds_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("cityListHidden");

    QTest::newRow("no hidden-ids line hides nothing") << QStringList{"50001|湖北|武汉|1|1|1|1|1|1"} << QStringList{}
                                                      << QStringList{};
    // The second hidden-ids line "0|7" is ignored by both readers.
    QTest::newRow("only the first hidden-ids line counts")
        << QStringList{"0|12|345", "0|7"} << QStringList{"12", "345"} << QStringList{"12", "345"};
    QTest::newRow("hidden ids are taken untrimmed") << QStringList{"0| 12 |345"} << QStringList{" 12 ", "345"}
                                                    << QStringList{" 12 ", "345"};
    // cityListHiddenIds takes every field after the first of the "07" line, while hiddenIds uses
    // the line classed as hidden ids, so the two readers disagree here.
    QTest::newRow("the city list takes the first line beginning with 0, even a formula line")
        << QStringList{"07|湖北|武汉|1|1|1|1|1|1", "0|12"} << QStringList{"12"}
        << QStringList{"湖北", "武汉", "1", "1", "1", "1", "1", "1"};
}

void TestCustomFormulaReaders::hiddenIds()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, cityListHidden);
    LoadedLines file(lines);
    QCOMPARE(file.lines().hiddenIds(), hidden);
    QCOMPARE(file.lines().cityListHiddenIds(), cityListHidden);
}

void TestCustomFormulaReaders::mergeCity_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    // An untouched record: empty c, a1c, b and n leave five spaces between "1" and 市区.
    const QString t11 = QStringLiteral("11 T11 0 1     市区");
    const QString t12 = QStringLiteral("12 T12 0 1     市区");
    const QString t13 = QStringLiteral("13 T13 0 1     市区");

    QTest::newRow("no lines leave the catalogue as it is") << QStringList{} << QStringList{t11, t12, t13};
    // Fields four to nine fill Formula_Type, a1, c, a1c, b and n; the catalogue's 12 is dropped
    // and the user's record goes to the end with title 自定义 and an empty area.
    QTest::newRow("a user's version of a catalogue formula goes after the others")
        << QStringList{"12|湖北|武汉|4386|9.686|0.887||11.23|0.658"}
        << QStringList{t11, t13, "12 自定义 4386 9.686 0.887  11.23 0.658 "};
    QTest::newRow("fields are trimmed and the tenth is ignored")
        << QStringList{" 50001 | 湖北 | 武汉 | 4386 | 9.686 | 0.887 |  | 11.23 | 0.658 | 备注"}
        << QStringList{t11, t12, t13, "50001 自定义 4386 9.686 0.887  11.23 0.658 "};
    // The last 50001 line replaces the first and is placed after 12, because it comes later in the
    // file.
    QTest::newRow("the last line of an id wins and takes the place at the end")
        << QStringList{"50001|湖北|武汉|1|a|||b|n", "12|湖北|武汉|1|x|||b|n", "50001|湖北|武汉|2|z|||b|n"}
        << QStringList{t11, t13, "12 自定义 1 x   b n ", "50001 自定义 2 z   b n "};
    QTest::newRow("lines of other cities are not read")
        << QStringList{"50001|湖北|黄石|1|a|||b|n", "50002|湖南|武汉|1|a|||b|n"} << QStringList{t11, t12, t13};
    QTest::newRow("comments and blank lines are not read")
        << QStringList{"// 12|湖北|武汉|1|a|||b|n", "", "   "} << QStringList{t11, t12, t13};
    // Id 13 comes from the catalogue and 50001 from a user line; both are removed.
    QTest::newRow("hidden ids go whatever their origin")
        << QStringList{"50001|湖北|武汉|1|a|||b|n", "0|13|50001"} << QStringList{t11, t12};
    // " 12" is not compared trimmed, so it matches no key.
    QTest::newRow("a hidden id with spaces hides nothing") << QStringList{"0| 12"} << QStringList{t11, t12, t13};
    QTest::newRow("a negative form code is an integer")
        << QStringList{"50001|湖北|武汉|-3|a|||b|n"} << QStringList{t11, t12, t13, "50001 自定义 -3 a   b n "};
}

void TestCustomFormulaReaders::mergeCity()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    LoadedLines file(lines);
    TFormulaList list;
    fillCatalogue(list);
    // The merge changes the list in place, so described is read afterwards.
    file.lines().mergeCity(list, Hubei, Wuhan);
    QCOMPARE(described(list), expected);
}

// One line the readers cannot use switches every user formula off, whatever
// city it names: the readers give nothing and the catalogue stays as it is,
// hidden ids included. The load says which line it was.
void TestCustomFormulaReaders::unusableLine_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message"); // %1 is the file's path

    // Line numbers count from 1 and include comments and blank lines: in the first row the fourth
    // line is "50002".
    auto tooFew = [](int line, int count) {
        return QStringLiteral("自定义公式文件“%1”第") + QString::number(line) + QStringLiteral("行只有")
               + QString::number(count) + QStringLiteral("个字段，公式行应有9个以“|”分隔的字段。请修改或删除这一行。");
    };
    // The hidden-ids line "0|11" is dropped with the rest, as unusableLine checks.
    QTest::newRow("a line of one field")
        << QStringList{"// 注释", "50001|湖北|武汉|1|1|1|1|1|1", "0|11", "50002"} << tooFew(4, 1);
    QTest::newRow("a line of two fields") << QStringList{"50002|湖北", "50001|湖北|武汉|1|1|1|1|1|1"} << tooFew(1, 2);
    // The city does not matter: a short line of any city stops the load.
    QTest::newRow("a line of eight fields of another city")
        << QStringList{"", "50001|湖北|武汉|1|1|1|1|1|1", "50002|湖南|长沙|1|1|1|1|1"} << tooFew(3, 8);
    // The message shows the field trimmed, as "4.0", and counts fields from 1.
    QTest::newRow("a form code that is not an integer")
        << QStringList{"50001|湖北|武汉|1|1|1|1|1|1", "50002|湖北|武汉| 4.0 |1|1|1|1|1"}
        << QStringLiteral("自定义公式文件“%1”第2行的第4个字段（公式形式代码）“4.0”不是整数。请修改或删除这一行。");
    // 4294967296 is 2^32, one past the largest unsigned 32-bit value, so it fits no 32-bit
    // integer.
    QTest::newRow("a form code beyond 32 bits is not an integer either")
        << QStringList{"50001|湖北|武汉|4294967296|1|1|1|1|1"}
        << QStringLiteral("自定义公式文件“%1”第1行的第4个字段（公式形式代码）“4294967296”不是整数。请修改或删除这一行。");
}

void TestCustomFormulaReaders::unusableLine()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    LoadedLines file(lines);
    // %1 becomes the native path, matching what LoadedLines::shownPath returns.
    QCOMPARE(file.lines().loadError(), message.arg(file.shownPath()));

    QVERIFY(file.lines().provinces().isEmpty());
    QVERIFY(file.lines().cities(Hubei).isEmpty());
    QVERIFY(file.lines().hiddenIds().isEmpty());
    QVERIFY(file.lines().cityListHiddenIds().isEmpty());
    TFormulaList list;
    fillCatalogue(list);
    // Taken before the merge, so any change the merge makes would show up in the compare.
    const QStringList before = described(list);
    file.lines().mergeCity(list, Hubei, Wuhan);
    QCOMPARE(described(list), before);
}

QTEST_GUILESS_MAIN(TestCustomFormulaReaders)
#include "tst_customformulareaders.moc"
