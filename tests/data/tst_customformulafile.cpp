// The custom formula file on disk: reading, the four writing operations, the
// encodings and line ends it keeps, and saves that fail. Real files in
// temporary folders throughout; the catalogue side is a real SQLCipher file.

#include "CustomFormulaFile.h"
#include "FormulaDatabase.h"
#include "FormulaList.h"
#include "OmbrolexError.h"
#include "support/CatalogueFixture.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/SystemReasons.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The custom file's name; every test puts it inside its own temporary folder.
const QString FileName = QStringLiteral("自定义暴雨强度公式.txt");

// The four writing operations; apply() maps each one to its method, so that one data-driven test
// can run any of them.
enum class Operation { Append, Replace, Remove, Hide };

// Lines as the program writes them: each one ended by CR LF.
QString crlf(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Values for a 武汉 formula in 湖北. Only A1 can vary, so rows can tell versions apart.
TCustomFormulaValues wuhan(const QString &a1 = QStringLiteral("9.686"))
{
    return {QStringLiteral("湖北"),  QStringLiteral("武汉"), 4386, a1, QStringLiteral("0.887"), {},
            QStringLiteral("11.23"), QStringLiteral("0.658")};
}

// The text a save writes for wuhan(a1) under the given id. For example, wuhanLine("50001") gives
// 50001|湖北|武汉|4386|9.686|0.887||11.23|0.658.
QString wuhanLine(const QString &id, const QString &a1 = QStringLiteral("9.686"))
{
    return id + QStringLiteral("|湖北|武汉|4386|") + a1 + QStringLiteral("|0.887||11.23|0.658");
}

// The id returned by an append and the results returned by a remove or a hide are dropped here;
// tests that check them call the methods directly.
void apply(TCustomFormulaLines &lines, Operation operation, const QString &id, const TCustomFormulaValues &values)
{
    switch (operation) {
    case Operation::Append:
        lines.AppendCustomFormula(values);
        break;
    case Operation::Replace:
        lines.ReplaceCustomFormula(id, values);
        break;
    case Operation::Remove:
        lines.RemoveCustomFormula(id);
        break;
    case Operation::Hide:
        lines.HideCatalogueFormula(id);
        break;
    }
}

} // namespace

class TestCustomFormulaFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstAdditionCreatesGbkFile();
    void newId_data();
    void newId();
    void modifyAndDeleteAgainstTheCatalogue();
    void commentsAndBlankLinesSurvive_data();
    void commentsAndBlankLinesSurvive();
    void hideCatalogueFormula_data();
    void hideCatalogueFormula();
    void encodingIsKept_data();
    void encodingIsKept();
    void unmarkedFileEncoding_data();
    void unmarkedFileEncoding();
    void gbkFileWrittenBackByteForByte();
    void lineEnds_data();
    void lineEnds();
    void utf8FileWithLfStaysLf();
    void missingFileLeavesLinesAsTheyWere();
    void writingRefused_data();
    void writingRefused();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void unreadableFileBlocksSaving_data();
    void unreadableFileBlocksSaving();
    void storableValues_data();
    void storableValues();
};

// A missing file loads as an empty set, with no lines, provinces or hidden ids. The first append
// then creates it.
void TestCustomFormulaFile::firstAdditionCreatesGbkFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    QVERIFY(lines.lines().isEmpty());
    QVERIFY(lines.provinces().isEmpty());
    QVERIFY(lines.hiddenIds().isEmpty());

    // With no user ids in use, the first id is 50001.
    QCOMPARE(lines.AppendCustomFormula(wuhan()), QStringLiteral("50001"));
    // GBK without a mark: 湖北 is BA FE B1 B1, 武汉 CE E4 BA BA.
    QCOMPARE(fileBytes(path), QByteArray("50001|\xBA\xFE\xB1\xB1|\xCE\xE4\xBA\xBA|4386|9.686|0.887||11.23|0.658\r\n"));
    QCOMPARE(lines.encoding(), TCustomFileEncoding::Gbk);
    QCOMPARE(lines.lines(), QStringList{wuhanLine("50001")});
}

void TestCustomFormulaFile::newId_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    // The new id is the smallest free one from 50001 upward. It fills gaps, for example 50002
    // between 50001 and 50003, and the lines may stand in any order.
    QTest::newRow("gap between user ids is filled") << QStringList{wuhanLine("50001"), wuhanLine("50003")} << "50002";
    QTest::newRow("every id in use gives the one after")
        << QStringList{wuhanLine("50003"), wuhanLine("50001"), wuhanLine("50002")} << "50004";
    // A catalogue id such as 12 lies below the user range and neither takes nor blocks a user id.
    QTest::newRow("catalogue ids change nothing") << QStringList{wuhanLine("12"), wuhanLine("50001")} << "50002";
    // The first field is trimmed before it is read, so " 50001 " takes 50001.
    QTest::newRow("first field is read trimmed") << QStringList{QStringLiteral(" 50001 |湖北|武汉|1|1|1|1|1|1")}
                                                 << "50002";
    // An id on the first hidden-ids line counts as used. An id on a later hidden-ids line does
    // not, because only the first such line hides anything.
    QTest::newRow("an id standing among the hidden ids is not reused")
        << QStringList{QStringLiteral("0|12|50001")} << "50002";
    QTest::newRow("ids of a later hidden-ids line hide nothing and stay free")
        << QStringList{QStringLiteral("0|12"), QStringLiteral("0|50001")} << "50001";
    // A line that starts with // is a comment even when it looks like a formula, so 50001 stays
    // free.
    QTest::newRow("a comment takes no id") << QStringList{QStringLiteral("// ") + wuhanLine("50001")} << "50001";
}

void TestCustomFormulaFile::newId()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    putFile(path, gbk(crlf(existing)));
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();

    QCOMPARE(lines.AppendCustomFormula(wuhan()), expected);
    // The new line is appended after every existing line, and the file is rewritten in GBK with CR
    // LF. The << operator appends to this row's copy of existing.
    QCOMPARE(fileBytes(path), gbk(crlf(existing << wuhanLine(expected))));
}

void TestCustomFormulaFile::modifyAndDeleteAgainstTheCatalogue()
{
    CatalogueFixture fixture;
    const QString header = CatalogueFixture::stormHeader();
    // Catalogue rows for 湖北 with title "T" followed by the id. 12 has priority 2 and the others
    // have 1.
    auto row = [](int id, const char *city, int prior) {
        return CatalogueFixture::stormRow(id, QStringLiteral("湖北"), QString::fromUtf8(city), 4386, QStringLiteral("1"),
                                          QStringLiteral("0.8"), {}, QStringLiteral("10"), QStringLiteral("0.7"),
                                          QStringLiteral("T%1").arg(id), {}, prior);
    };
    const QString databasePath = fixture.storm({header, row(12, "武汉", 2), row(11, "武汉", 1), row(13, "黄石", 1)}).build();
    TFormulaDatabase catalogue;
    QCOMPARE(catalogue.open(databasePath, CatalogueFixture::password()).status, TFormulaDatabase::OpenStatus::Opened);

    const QString path = fixture.folder() + QLatin1Char('/') + FileName;
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    // Renders a city as the catalogue gives it after the custom lines are merged in, one "id title
    // A1" entry per formula.
    auto city = [&](const QString &name) {
        TFormulaList list;
        for (auto &record : catalogue.cityFormulas(name, QStringLiteral("湖北"))) {
            // The id is copied before the record is moved into the list, because the record cannot
            // be read after the move.
            const QString id = record->id;
            list.append(id, std::move(record));
        }
        lines.mergeCity(list, QStringLiteral("湖北"), name);
        QStringList shown;
        for (int i = 0; i < list.count(); ++i)
            shown.append(list.idAt(i) + QLatin1Char(' ') + list.at(i)->A_title + QLatin1Char(' ') + list.at(i)->a1);
        return shown;
    };
    const QString wuhanCity = QStringLiteral("武汉");

    // Modifying catalogue formula 12 writes a custom line under the same id. The merged list then
    // shows that line's values and the title 自定义 in place of the catalogue's.
    lines.ReplaceCustomFormula(QStringLiteral("12"), wuhan(QStringLiteral("20")));
    QCOMPARE(city(wuhanCity), (QStringList{"11 T11 1", "12 自定义 20"}));

    QCOMPARE(lines.AppendCustomFormula(wuhan(QStringLiteral("30"))), QStringLiteral("50001"));
    lines.ReplaceCustomFormula(QStringLiteral("50001"), wuhan(QStringLiteral("31")));
    lines.ReplaceCustomFormula(QStringLiteral("50001"), wuhan(QStringLiteral("32")));
    // Modifying a user formula twice still leaves exactly one line for 50001.
    QCOMPARE(lines.lines().filter(QStringLiteral("50001|")).size(), 1);
    QCOMPARE(city(wuhanCity), (QStringList{"11 T11 1", "12 自定义 20", "50001 自定义 32"}));

    QVERIFY(lines.RemoveCustomFormula(QStringLiteral("50001")));
    QCOMPARE(city(wuhanCity), (QStringList{"11 T11 1", "12 自定义 20"}));

    // Deleting a modified catalogue formula: its lines go and its id is hidden.
    QVERIFY(lines.RemoveCustomFormula(QStringLiteral("12")));
    QVERIFY(lines.HideCatalogueFormula(QStringLiteral("12")));
    QCOMPARE(city(wuhanCity), QStringList{"11 T11 1"});
    // After the remove and the hide, the file holds only the hidden-ids line. The modified 12 is
    // gone from the file and from the city.
    QCOMPARE(fileBytes(path), gbk(crlf({QStringLiteral("0|12")})));

    // A catalogue formula that was never modified can be hidden too. 黄石 then shows nothing.
    QVERIFY(lines.HideCatalogueFormula(QStringLiteral("13")));
    QCOMPARE(city(QStringLiteral("黄石")), QStringList{});
    // The hidden ids come back in the order they were added.
    QCOMPARE(lines.cityListHiddenIds(), (QStringList{"12", "13"}));

    // A fresh load from disk must give the same lines as the object that made the changes.
    TCustomFormulaLines reread(path);
    reread.LoadCustomFormulas();
    QCOMPARE(reread.lines(), lines.lines());
}

void TestCustomFormulaFile::commentsAndBlankLinesSurvive_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("expected");

    // A comment that mentions 50001| must not be taken for the formula 50001 when that formula is
    // deleted.
    const QString comment = QStringLiteral("// 我的公式 50001|x");
    const QString indentedComment = QStringLiteral("  \t// 缩进的注释");
    const QString spaces = QStringLiteral("   ");
    const QString huangshi = QStringLiteral("50002|湖北|黄石|4386|1|2||3|4");
    const QStringList before{comment, QString(), wuhanLine("50001"), spaces, indentedComment, QStringLiteral("0|5"),
                             huangshi};

    // The append takes 50003 because 50001 and 50002 are in use. The new line goes after the
    // comments and blank lines, not into any gap between them.
    QTest::newRow("adding appends after every line") << int(Operation::Append) << QString()
                                                     << (QStringList(before) << wuhanLine("50003"));
    // No line exists for catalogue id 12, so the modify adds its line at the end.
    QTest::newRow("modifying appends after every line") << int(Operation::Replace) << QStringLiteral("12")
                                                        << (QStringList(before) << wuhanLine("12"));
    QTest::newRow("deleting takes only the formula line")
        << int(Operation::Remove) << QStringLiteral("50001")
        << QStringList{comment, QString(), spaces, indentedComment, QStringLiteral("0|5"), huangshi};
    // The hidden id is added to the existing 0|5 line, and no new line is made.
    QTest::newRow("hiding changes only the hidden-ids line")
        << int(Operation::Hide) << QStringLiteral("12")
        << QStringList{comment, QString(), wuhanLine("50001"), spaces, indentedComment, QStringLiteral("0|5|12"), huangshi};
}

void TestCustomFormulaFile::commentsAndBlankLinesSurvive()
{
    QFETCH(int, operation);
    QFETCH(QString, id);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    // The same lines as the data function's before list, written with CR LF in GBK.
    putFile(path, gbk(crlf({QStringLiteral("// 我的公式 50001|x"), QString(), wuhanLine("50001"), QStringLiteral("   "),
                               QStringLiteral("  \t// 缩进的注释"), QStringLiteral("0|5"),
                               QStringLiteral("50002|湖北|黄石|4386|1|2||3|4")})));
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();

    apply(lines, Operation(operation), id, wuhan());
    QCOMPARE(lines.lines(), expected);
    QCOMPARE(fileBytes(path), gbk(crlf(expected)));
}

void TestCustomFormulaFile::hideCatalogueFormula_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QStringList>("after");

    // With no hidden-ids line, a new one is appended after the last line.
    QTest::newRow("without a hidden-ids line one is appended")
        << QStringList{wuhanLine("50001")} << "12" << true << QStringList{wuhanLine("50001"), "0|12"};
    QTest::newRow("only the first hidden-ids line gets the id")
        << QStringList{"0|5", "0|6"} << "12" << true << QStringList{"0|5|12", "0|6"};
    // The line's outer blanks are dropped before it is split, so " 0 " becomes "0 " and the
    // trailing blank after x"y goes. A field is quoted only when it holds a bar or a quote, with
    // inner quotes doubled: "7" becomes 7, a|b stays quoted, and x"y becomes "x""y".
    QTest::newRow("the line is written back from its fields, quoting only where needed")
        << QStringList{" 0 |\"7\"|\"a|b\"|x\"y "} << "12" << true << QStringList{"0 |7|\"a|b\"|\"x\"\"y\"|12"};
    // Hiding does not check for duplicates, so a second 12 is appended.
    QTest::newRow("an id already hidden is added again") << QStringList{"0|12"} << "12" << true
                                                         << QStringList{"0|12|12"};
    // 49999 and below count as catalogue ids. 50000 and above are not catalogue ids, so
    // HideCatalogueFormula returns false and the file is not touched.
    QTest::newRow("49999 is a catalogue id") << QStringList{} << "49999" << true << QStringList{"0|49999"};
    QTest::newRow("50000 is not a catalogue id and stays visible")
        << QStringList{"0|5"} << "50000" << false << QStringList{"0|5"};
    QTest::newRow("a user id stays visible") << QStringList{"0|5"} << "50001" << false << QStringList{"0|5"};
}

void TestCustomFormulaFile::hideCatalogueFormula()
{
    QFETCH(QStringList, before);
    QFETCH(QString, id);
    QFETCH(bool, hidden);
    QFETCH(QStringList, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    // Written with LF ends: a file that was not saved again keeps them.
    QString original = before.join(QLatin1Char('\n'));
    putFile(path, gbk(original));
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();

    QCOMPARE(lines.HideCatalogueFormula(id), hidden);
    QCOMPARE(lines.lines(), after);
    // A save ends its lines as the file's first line ended; a file of one
    // line without an end gets CR LF.
    const QString lineEnd = before.size() > 1 ? QStringLiteral("\n") : QStringLiteral("\r\n");
    // When nothing was hidden the file is not rewritten, so its bytes, including the missing final
    // end, stay as they were.
    QCOMPARE(fileBytes(path), hidden ? gbk(after.join(lineEnd) + lineEnd) : gbk(original));
}

void TestCustomFormulaFile::encodingIsKept_data()
{
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QString>("encodingName");
    QTest::addColumn<TCustomFileEncoding>("encoding");

    // A byte order mark selects the encoding: EF BB BF for UTF-8, FF FE for UTF-16 LE and FE FF
    // for UTF-16 BE.
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") << "UTF-8" << TCustomFileEncoding::Utf8;
    QTest::newRow("UTF-16 little-endian with its mark")
        << QByteArray("\xFF\xFE") << "UTF-16LE" << TCustomFileEncoding::Utf16LE;
    QTest::newRow("UTF-16 big-endian with its mark")
        << QByteArray("\xFE\xFF") << "UTF-16BE" << TCustomFileEncoding::Utf16BE;
    QTest::newRow("no mark is GBK") << QByteArray() << "GBK" << TCustomFileEncoding::Gbk;
    // An unmarked file that is valid UTF-8 is read as UTF-8 and saved again without a mark.
    QTest::newRow("valid UTF-8 without a mark stays UTF-8 without one")
        << QByteArray() << "UTF-8" << TCustomFileEncoding::Utf8WithoutMark;
}

void TestCustomFormulaFile::encodingIsKept()
{
    QFETCH(QByteArray, mark);
    QFETCH(QString, encodingName);
    QFETCH(TCustomFileEncoding, encoding);
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    // Encodes lines the way the file started out: the row's mark, if any, followed by the text in
    // the row's encoding, each line ended by CR LF.
    auto encoded = [&](const QStringList &lines) {
        QStringEncoder encoder(encodingName.toLatin1().constData());
        return mark + QByteArray(encoder(crlf(lines)));
    };
    const QStringList before{QStringLiteral("// 湖北的公式"), wuhanLine("50001")};
    putFile(path, encoded(before));

    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    QCOMPARE(lines.lines(), before);
    QCOMPARE(lines.encoding(), encoding);
    QCOMPARE(lines.AppendCustomFormula(wuhan()), QStringLiteral("50002"));
    // After the append and after the remove, the mark and the encoding are both written back as
    // loaded.
    QCOMPARE(fileBytes(path), encoded(QStringList(before) << wuhanLine("50002")));
    QVERIFY(lines.RemoveCustomFormula(QStringLiteral("50001")));
    QCOMPARE(fileBytes(path), encoded({QStringLiteral("// 湖北的公式"), wuhanLine("50002")}));
}

void TestCustomFormulaFile::unmarkedFileEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TCustomFileEncoding>("encoding");
    QTest::addColumn<QString>("province");

    const QString changsha = QStringLiteral("50001|湖南|长沙|4369|2806|0.803||12.8|0.768\r\n");
    // Its bytes pair up as GBK: read so, 湖南 was 婀栧崡 without a word.
    QTest::newRow("UTF-8 whose bytes would pass as GBK is UTF-8")
        << changsha.toUtf8() << TCustomFileEncoding::Utf8WithoutMark << QStringLiteral("湖南");
    // GBK bytes for Chinese text are not valid UTF-8, so the file stays GBK.
    QTest::newRow("GBK text is not valid UTF-8 and stays GBK")
        << gbk(changsha) << TCustomFileEncoding::Gbk << QStringLiteral("湖南");
    // Pure ASCII is valid in both encodings; such a file is taken as GBK.
    QTest::newRow("ASCII only reads alike and stays GBK")
        << QByteArray("50001|Hunan|Changsha|4369|2806|0.803||12.8|0.768\r\n") << TCustomFileEncoding::Gbk
        << QStringLiteral("Hunan");
}

void TestCustomFormulaFile::unmarkedFileEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TCustomFileEncoding, encoding);
    QFETCH(QString, province);
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    putFile(path, bytes);
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    QCOMPARE(lines.loadError(), QString());
    QCOMPARE(lines.encoding(), encoding);
    QCOMPARE(lines.provinces(), QStringList{province});
}

void TestCustomFormulaFile::gbkFileWrittenBackByteForByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    // 自定义 D7 D4 B6 A8 D2 E5, 湖北 BA FE B1 B1, 黄石 BB C6 CA AF; ￥ is A3 A4.
    const QByteArray original("// \xD7\xD4\xB6\xA8\xD2\xE5 \xA3\xA4\r\n"
                              "\r\n"
                              "12|\xBA\xFE\xB1\xB1|\xBB\xC6\xCA\xAF|4386|1|2||3|4\r\n"
                              "0|7|8\r\n");
    putFile(path, original);
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    // The GBK bytes decode to the lines shown, and the blank line is kept as an empty line.
    QCOMPARE(lines.lines(), (QStringList{"// 自定义 ￥", "", "12|湖北|黄石|4386|1|2||3|4", "0|7|8"}));

    // An append followed by removing the same id saves twice. The second save must give back the
    // original bytes exactly, which shows that decoding and encoding GBK round-trip.
    const QString id = lines.AppendCustomFormula(wuhan());
    QVERIFY(lines.RemoveCustomFormula(id));
    QCOMPARE(fileBytes(path), original);
}

void TestCustomFormulaFile::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("written");

    // Comment lines, which every reader takes as they stand; a save ends
    // every line as the file's first line ended.
    const QString crLf = QStringLiteral("\r\n");
    // Comment lines are used here because every reader takes them as they stand, so only the line
    // ends are under test.
    QTest::newRow("CR LF ends a line") << QByteArray("//a\r\n//b\r\n") << QStringList{"//a", "//b"} << crLf;
    QTest::newRow("lone LF ends a line and is kept") << QByteArray("//a\n//b\n") << QStringList{"//a", "//b"}
                                                     << QStringLiteral("\n");
    QTest::newRow("lone CR ends a line and is kept") << QByteArray("//a\r//b\r") << QStringList{"//a", "//b"}
                                                     << QStringLiteral("\r");
    // The first line ends with a lone CR, so every line of a save ends with CR, whatever the later
    // lines used.
    QTest::newRow("the three mixed: the first one is written")
        << QByteArray("//a\r//b\n//c\r\n//d") << QStringList{"//a", "//b", "//c", "//d"} << QStringLiteral("\r");
    // "\n\r" is read as LF followed by CR, two ends with an empty line between them, not as one CR
    // LF.
    QTest::newRow("LF then CR are two ends") << QByteArray("//a\n\r//b") << QStringList{"//a", "", "//b"}
                                             << QStringLiteral("\n");
    QTest::newRow("last line without an end is read") << QByteArray("//a\r\n//b") << QStringList{"//a", "//b"} << crLf;
    QTest::newRow("empty lines between ends are kept")
        << QByteArray("\r\n\r\n//a\r\n\r\n") << QStringList{"", "", "//a", ""} << crLf;
    QTest::newRow("a line without an end gets CR LF") << QByteArray("//a") << QStringList{"//a"} << crLf;
    // An empty file has no first line end to copy, so saves use CR LF.
    QTest::newRow("empty file has no lines") << QByteArray() << QStringList{} << crLf;
}

void TestCustomFormulaFile::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    putFile(path, bytes);
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    QCOMPARE(lines.lines(), expected);

    // Modifying catalogue id 12, which has no line yet, appends a line and forces a save.
    lines.ReplaceCustomFormula(QStringLiteral("12"), wuhan());
    // Every line of the saved file, the last one included, is followed by the chosen end.
    QCOMPARE(fileBytes(path), gbk((expected << wuhanLine("12")).join(written) + written));
}

void TestCustomFormulaFile::utf8FileWithLfStaysLf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    // An unmarked UTF-8 file with LF ends; both must survive a save.
    const QString before = QStringLiteral("// 我的公式\n") + wuhanLine("50001") + QStringLiteral("\n");
    putFile(path, before.toUtf8());
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    QCOMPARE(lines.encoding(), TCustomFileEncoding::Utf8WithoutMark);
    lines.AppendCustomFormula(wuhan());
    QCOMPARE(fileBytes(path), (before + wuhanLine("50002") + QStringLiteral("\n")).toUtf8());
}

void TestCustomFormulaFile::missingFileLeavesLinesAsTheyWere()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    putFile(path, QByteArray("\xEF\xBB\xBF") + crlf({wuhanLine("50001")}).toUtf8());
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    QVERIFY(QFile::remove(path));

    // Loading again after the file was deleted leaves the lines and the encoding from the last
    // load in place and does not recreate the file.
    lines.LoadCustomFormulas();
    QCOMPARE(lines.lines(), QStringList{wuhanLine("50001")});
    QCOMPARE(lines.encoding(), TCustomFileEncoding::Utf8);
    QVERIFY(!QFile::exists(path));
}

void TestCustomFormulaFile::writingRefused_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("id");
    QTest::addColumn<TCustomFormulaValues>("values");
    QTest::addColumn<QString>("message"); // %1 is the file's path

    // Each row starts from one 50001 line and one bad value, and the operation must be refused
    // before anything is written.
    const QStringList one{wuhanLine("50001")};
    TCustomFormulaValues bar = wuhan();
    bar.province = QStringLiteral("湖|北");
    TCustomFormulaValues lineBreak = wuhan();
    lineBreak.n = QStringLiteral("0.6\r\n58");
    TCustomFormulaValues leadingQuote = wuhan();
    leadingQuote.a1 = QStringLiteral("\"9.686");
    TCustomFormulaValues notGbk = wuhan();
    notGbk.city = QStringLiteral("武汉🌧");

    QTest::newRow("adding a value with a bar")
        << one << int(Operation::Append) << QString() << bar
        << QStringLiteral("省份“湖|北”含有“|”，而“|”在自定义公式文件中用来分隔各项，无法写入自定义公式文件。请修改后再试。");
    QTest::newRow("modifying with a bar") << one << int(Operation::Replace) << QStringLiteral("12") << bar
                                          << QStringLiteral("省份“湖|北”含有“|”，而“|”在自定义公式文件中用来分隔各项，"
                                                            "无法写入自定义公式文件。请修改后再试。");
    QTest::newRow("a value with a line break") << one << int(Operation::Append) << QString() << lineBreak
                                               << QStringLiteral("n“0.6\r\n58”含有换行，无法写入自定义公式文件。请修改后再试。");
    QTest::newRow("a value beginning with a double quote")
        << one << int(Operation::Append) << QString() << leadingQuote
        << QStringLiteral("A1“\"9.686”以双引号开头，读回时会与后面各项连在一起，无法写入自定义公式文件。请修改后再试。");
    // A modify under id 0 is refused, because a line starting with 0| is read back as the
    // hidden-ids line.
    QTest::newRow("modifying under id 0, which would become a hidden-ids line")
        << one << int(Operation::Replace) << QStringLiteral("0") << wuhan()
        << QStringLiteral("公式编号“0”不是正整数，无法写入自定义公式文件。");
    QTest::newRow("a character GBK cannot hold")
        << one << int(Operation::Append) << QString() << notGbk
        << QStringLiteral("无法保存自定义公式文件“%1”：第2行含有GBK编码无法表示的字符。文件未作修改。");
}

void TestCustomFormulaFile::writingRefused()
{
    QFETCH(QStringList, before);
    QFETCH(int, operation);
    QFETCH(QString, id);
    QFETCH(TCustomFormulaValues, values);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    const QByteArray original = gbk(crlf(before));
    putFile(path, original);
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();

    try {
        apply(lines, Operation(operation), id, values);
        QFAIL("the operation was not refused");
    } catch (const OmbrolexError &error) {
        // Only messages that contain %1 get the path, with native separators.
        QCOMPARE(error.message(), message.contains(QLatin1String("%1")) ? message.arg(QDir::toNativeSeparators(path))
                                                                       : message);
    }
    // A refused operation changes neither the lines in memory nor the file on disk.
    QCOMPARE(lines.lines(), before);
    QCOMPARE(fileBytes(path), original);
}

// The limit is counted from the size of the new file: "full" writes nothing,
// "4 KB" stops inside it, "one short" misses the last byte.
void TestCustomFormulaFile::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("reason");

    // NotAFolderReason() supplies the system's wording for a path whose folder is a file.
    QTest::newRow("the folder of the file is a file") << true << QString() << NotAFolderReason();
    QTest::newRow("the disk is full") << false << QStringLiteral("full") << QStringLiteral("文件太大");
    QTest::newRow("the disk fills after 4 KB") << false << QStringLiteral("4 KB") << QStringLiteral("文件太大");
    QTest::newRow("the disk fills one byte short")
        << false << QStringLiteral("one short") << QStringLiteral("文件太大");
}

void TestCustomFormulaFile::failedSaveKeepsTheOldFile()
{
    QFETCH(bool, folderIsAFile);
    QFETCH(QString, limit);
    QFETCH(QString, reason);
    // The rows that use a file size limit are skipped where such a limit cannot be set.
    if (!folderIsAFile)
        SKIP_WITHOUT_FILE_SIZE_LIMIT();
    QTemporaryDir dir;
    QString path = dir.filePath(FileName);
    QStringList before{QStringLiteral("// 旧文件")};
    // The 300 comment lines push the file past 4096 bytes, so the "4 KB" row stops partway through
    // the new file.
    for (int i = 0; i < 300; ++i)
        before << QStringLiteral("// 第%1行注释").arg(i);
    before << wuhanLine("50001");
    const QByteArray original = gbk(crlf(before));
    QVERIFY(original.size() > 4096);
    putFile(path, original);
    if (folderIsAFile)
        path = dir.filePath(FileName + QStringLiteral("/") + FileName);
    // The size is that of the file after the append, since FileSizeLimitFor counts the limit from
    // it. The << operator also adds the new line to before.
    const qsizetype newSize = gbk(crlf(before << wuhanLine("50002"))).size();
    const rlim_t bytes = FileSizeLimitFor(limit, newSize);

    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    const QStringList loaded = lines.lines();
    QString message;
    try {
        // The limit object is declared inside the try block, so it exists only for the append. The
        // folder row gets no limit, because its save fails on the path alone.
        FileSizeLimit fileSizeLimit(folderIsAFile ? RLIM_INFINITY : bytes);
        lines.AppendCustomFormula(wuhan());
    } catch (const OmbrolexError &error) {
        message = error.message();
    }
    QCOMPARE(message, QStringLiteral("无法保存自定义公式文件“%1”：%2。修改没有保存，文件保持原样。")
                          .arg(QDir::toNativeSeparators(path), reason));
    // A failed save leaves the lines in memory as they were loaded.
    QCOMPARE(lines.lines(), loaded);
    QCOMPARE(fileBytes(dir.filePath(FileName)), original);
    // Only the original file remains in the folder; the failed save leaves no other file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{FileName});
}

void TestCustomFormulaFile::unreadableFileBlocksSaving_data()
{
    QTest::addColumn<QByteArray>("bytes"); // null: a FIFO stands there
    QTest::addColumn<QString>("message"); // %1 is the file's path

    const QString unsupported = QStringLiteral("请把文件另存为ANSI、带BOM的UTF-8或带BOM的UTF-16编码，再重新启动程序。");
    // The line number in each message counts from 1 and names the first line that does not decode.
    QTest::newRow("GBK line with a byte no character continues with")
        << QByteArray("// ok\r\n50001|\xD7\xFF|x\r\n0|1\r\n")
        << QStringLiteral("自定义公式文件“%1”第2行不是有效的GBK文字，无法读取。没有字节顺序标记（BOM）又不是有效UTF-8的文件按GBK读取；"
                          "请把文件另存为ANSI或UTF-8编码，再重新启动程序。");
    // The last line ends after a lone GBK lead byte, so the character is cut off.
    QTest::newRow("GBK line ending inside a character")
        << QByteArray("a\r\nb\r\n\xBA\r\n")
        << QStringLiteral("自定义公式文件“%1”第3行不是有效的GBK文字，无法读取。没有字节顺序标记（BOM）又不是有效UTF-8的文件按GBK读取；"
                          "请把文件另存为ANSI或UTF-8编码，再重新启动程序。");
    QTest::newRow("UTF-8 with its mark and a broken sequence")
        << QByteArray("\xEF\xBB\xBF"
                      "a\r\n\xE6\xB9\r\n")
        << QStringLiteral("自定义公式文件“%1”第2行不是有效的UTF-8文字，无法读取。请修正或删除这一行，再重新启动程序。");
    // The length is given explicitly because the bytes contain zeros. After the mark the data has
    // an odd number of bytes, so the last character is incomplete.
    QTest::newRow("UTF-16 with an odd last byte")
        << QByteArray("\xFF\xFE"
                      "a\0\r\0\n\0b\0c",
                      11)
        << QStringLiteral("自定义公式文件“%1”第2行不是有效的UTF-16 LE文字，无法读取。请修正或删除这一行，再重新启动程序。");
    // Without a mark, zero bytes are taken as a sign of UTF-16 or UTF-32. The message names both
    // and suggests the supported encodings.
    QTest::newRow("UTF-16 without a mark is named as an encoding not read")
        << QByteArray("5\0" "0\0" "0\0" "0\0" "1\0|\0\x56\x6E|\0\r\0\n\0", 20)
        << QStringLiteral("自定义公式文件“%1”含有零字节，看来是没有字节顺序标记（BOM）的UTF-16或UTF-32编码，本程序不支持这种编码。")
               + unsupported;
    // FF FE followed by two zero bytes is read as the UTF-32 mark, not as UTF-16 LE followed by a
    // zero character.
    QTest::newRow("UTF-32 with its mark is named as an encoding not read")
        << QByteArray("\xFF\xFE\0\0" "5\0\0\0" "0\0\0\0", 12)
        << QStringLiteral("自定义公式文件“%1”是UTF-32编码，本程序不支持这种编码。") + unsupported;
    // A formula line must have nine fields; this one has four, and the message counts them.
    QTest::newRow("a formula line with too few fields")
        << gbk(crlf({wuhanLine("50001"), QStringLiteral("50002|湖北|武汉|4386")}))
        << QStringLiteral("自定义公式文件“%1”第2行只有4个字段，公式行应有9个以“|”分隔的字段。请修改或删除这一行。");
    // These loaded and calculated, and then adding a formula was refused
    // because of them: reading and writing hold ids to one rule.
    const QString notAnId =
        QStringLiteral("自定义公式文件“%1”第2行的第1个字段（公式编号）“%2”不是正整数。请修改或删除这一行。");
    const auto withId = [](const char *id) {
        return gbk(crlf({QStringLiteral("// 湖北"), QString::fromLatin1(id) + QStringLiteral("|湖北|武汉|4386|9.686|0.887||11.23|0.658")}));
    };
    // notAnId keeps %1 for the path and puts the bad id in the second place.
    QTest::newRow("an id of letters") << withId("abc") << notAnId.arg(QStringLiteral("%1"), QStringLiteral("abc"));
    QTest::newRow("an id with a letter") << withId("5x") << notAnId.arg(QStringLiteral("%1"), QStringLiteral("5x"));
    // The id is trimmed before it is checked, so a blank id is reported as empty.
    QTest::newRow("an empty id") << withId(" ") << notAnId.arg(QStringLiteral("%1"), QString());
    QTest::newRow("a negative id") << withId("-5") << notAnId.arg(QStringLiteral("%1"), QStringLiteral("-5"));
    // 00 has the value zero and is not a positive integer.
    QTest::newRow("an id of zero written 00") << withId("00") << notAnId.arg(QStringLiteral("%1"), QStringLiteral("00"));
    // Twenty digits is too large for any integer type, so the id is rejected instead of wrapping
    // around.
    QTest::newRow("an id past any integer")
        << withId("99999999999999999999") << notAnId.arg(QStringLiteral("%1"), QStringLiteral("99999999999999999999"));
    // A null QByteArray marks the FIFO row. It differs from the non-null bytes of every other row.
    QTest::newRow("a FIFO, which would block the read")
        << QByteArray()
        << QStringLiteral("无法读取自定义公式文件“%1”：这不是普通文件。请把它删除或改名，再重新启动程序。");
}

// A file that does not load turns the user's formulas off - no lines, no
// provinces, nothing hidden - and refuses saves until it loads again.
void TestCustomFormulaFile::unreadableFileBlocksSaving()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(FileName);
    const QString shownPath = QDir::toNativeSeparators(path);
    if (bytes.isNull()) {
#ifdef Q_OS_WIN
        QSKIP("Windows has no FIFOs");
#else
        // A FIFO stands where the file should be, and reading from it would wait for a writer.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    } else {
        putFile(path, bytes);
    }
    TCustomFormulaLines lines(path);

    lines.LoadCustomFormulas();
    // A failed load also clears the lines, provinces and hidden ids, so no user formula is used.
    QCOMPARE(lines.loadError(), message.arg(shownPath));
    QVERIFY(lines.lines().isEmpty());
    QVERIFY(lines.provinces().isEmpty());
    QVERIFY(lines.hiddenIds().isEmpty());

    // Saving now would put the new line where the unread lines were.
    try {
        lines.AppendCustomFormula(wuhan());
        QFAIL("saving over an unread file was not refused");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("自定义公式文件“%1”未能读取，为免覆盖其中的内容，这次修改没有保存。请修正文件后重新启动程序。")
                     .arg(shownPath));
    }
    // A FIFO holds no bytes to compare; for every other row the file must be unchanged.
    if (!bytes.isNull())
        QCOMPARE(fileBytes(path), bytes);

    // Once the file is mended it reads and saves again.
    QFile::remove(path);
    putFile(path, gbk(crlf({wuhanLine("50001")})));
    lines.LoadCustomFormulas();
    QVERIFY(lines.loadError().isEmpty());
    QCOMPARE(lines.provinces(), QStringList{QStringLiteral("湖北")});
    // The load cleared the earlier error, so saving works again, and the id after 50001 is 50002.
    QCOMPARE(lines.AppendCustomFormula(wuhan()), QStringLiteral("50002"));
}

void TestCustomFormulaFile::storableValues_data()
{
    QTest::addColumn<QByteArray>("mark"); // of the file already there
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("storable");

    // An empty mark leaves the file unmarked. With only ASCII in it, it loads as GBK. This local
    // variable hides the gbk() helper inside this function.
    const QByteArray gbk;
    const QByteArray utf8("\xEF\xBB\xBF");
    QTest::newRow("Chinese text in GBK") << gbk << QStringLiteral("武汉市") << true;
    // A quote inside a value can be stored; only a leading quote is refused.
    QTest::newRow("a quote inside the value") << gbk << QStringLiteral("2\"001") << true;
    QTest::newRow("a separator") << gbk << QStringLiteral("武|汉") << false;
    QTest::newRow("a line break") << utf8 << QStringLiteral("0.6\n58") << false;
    // Blanks before the quote do not help: the quote still counts as leading.
    QTest::newRow("a leading double quote after blanks") << utf8 << QStringLiteral("  \"9.686") << false;
    // Whether a value can be stored depends on the file's encoding: the same character is refused
    // in GBK and accepted in UTF-8.
    QTest::newRow("a character GBK cannot hold, in a GBK file") << gbk << QStringLiteral("武汉🌧") << false;
    QTest::newRow("the same character in a UTF-8 file") << utf8 << QStringLiteral("武汉🌧") << true;
}

// What the editor's check asks before anything is written.
void TestCustomFormulaFile::storableValues()
{
    QFETCH(QByteArray, mark);
    QFETCH(QString, value);
    QFETCH(bool, storable);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file holds only a comment after the row's mark, so the encoding is the only thing
    // isStorable can depend on.
    file.write(mark + "// x\r\n");
    file.close();
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    QCOMPARE(lines.isStorable(value), storable);
}

QTEST_GUILESS_MAIN(TestCustomFormulaFile)
#include "tst_customformulafile.moc"
