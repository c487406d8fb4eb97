// What the build-time drawing reads: area cards from the catalogue's storm
// table and the help picture sources, with their error messages.
#include "AreaCard.h"
#include "HelpPicture.h"
#include "OmbrolexError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the area cards and help pictures drawn at build time. Each case is checked both for the
// fields parsed from its text and for the error message raised by bad input.
class TestAuxiliaryDrawing : public QObject
{
    Q_OBJECT

private slots:
    void areaCard_data();
    void areaCard();
    void areaCardsFromStormTable();
    void areaCardsFromStormTableFailing_data();
    void areaCardsFromStormTableFailing();
    void helpPicture();
    void helpPictureFailing_data();
    void helpPictureFailing();
    void helpPicturesNameTheirEdition_data();
    void helpPicturesNameTheirEdition();
};

void TestAuxiliaryDrawing::areaCard_data()
{
    // The entry is a city-list name, with a zone in brackets where the city has several. The other
    // columns are the raw area and source texts and the fields expected from them.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("gauge");

    // The source names several years: the expected one is 2022, the first written.
    const QString guangzhou = u"广州市水务局《广州市暴雨强度公式编制与设计暴雨雨型研究技术报告（简本）》，2022年12月（2021修编，近40年资料1981-2020）"_s;
    QTest::newRow("a zone's name, its districts split at semicolons, the publication's year first written")
        << u"广州(中心城区)"_s << u"一区：越秀、荔湾；白云区所列镇街（江高镇除外）"_s << guangzhou << u"广州"_s
        << u"中心城区"_s << u"一区"_s << QStringList{u"越秀、荔湾"_s, u"白云区所列镇街（江高镇除外）"_s} << u"2022"_s
        << QString();
    QTest::newRow("a gauge the area text names as adopted")
        << u"深圳(深汕)"_s << u"深汕特别合作区（采用汕尾国家基本气象站数据）"_s << u"《深圳市分流域暴雨强度公式及查算图表（2024版）》，2024年12月"_s
        << u"深圳"_s << u"深汕"_s << QString() << QStringList{u"深汕特别合作区（采用汕尾国家基本气象站数据）"_s} << u"2024"_s
        << u"汕尾国家基本气象站"_s;
    QTest::newRow("a zone named after its station is the gauge")
        << u"重庆(巴南站)"_s << u"长江以南地区：巴南区、南岸区"_s << u"《重庆市暴雨强度订正公式与设计暴雨雨型》（2017年6月实施）"_s
        << u"重庆"_s << u"巴南站"_s << u"长江以南地区"_s << QStringList{u"巴南区、南岸区"_s} << u"2017"_s << u"巴南站"_s;
    QTest::newRow("the year a standard's number ends with")
        << u"武汉"_s << u"武汉市"_s << u"武汉市地方标准 DB4201/T 641-2020"_s << u"武汉"_s << QString() << QString()
        << QStringList{u"武汉市"_s} << u"2020"_s << QString();
    QTest::newRow("a publication without a year gives none")
        << u"北京"_s << u"北京市"_s << u"《给水排水设计手册》第5册 城镇排水"_s << u"北京"_s << QString() << QString()
        << QStringList{u"北京市"_s} << QString() << QString();
}

void TestAuxiliaryDrawing::areaCard()
{
    QFETCH(QString, entry);
    QFETCH(QString, area);
    QFETCH(QString, source);
    QFETCH(QString, city);
    QFETCH(QString, zone);
    QFETCH(QString, heading);
    QFETCH(QStringList, places);
    QFETCH(QString, year);
    QFETCH(QString, gauge);

    // The province is a placeholder, and the card takes exactly one area text and one source text.
    const TAreaCard card = MakeAreaCard(u"某省"_s, entry, {area}, {source});
    // The file name joins province and entry with a hyphen, the name the area window searches for.
    QCOMPARE(card.fileName(), u"某省-"_s + entry + u".png"_s);
    QCOMPARE(card.city, city);
    QCOMPARE(card.zone, zone);
    QCOMPARE(card.areas.size(), 1);
    QCOMPARE(card.areas[0].heading, heading);
    QCOMPARE(card.areas[0].places, places);
    QCOMPARE(card.sources.size(), 1);
    QCOMPARE(card.sources[0].year, year);
    QCOMPARE(card.gauge, gauge);
    const QImage image = PaintAreaCard(card);
    // Whatever the text, the card is painted at the fixed AreaCardWidth × AreaCardHeight.
    QCOMPARE(image.size(), QSize(AreaCardWidth, AreaCardHeight));
}

namespace {

QString writeTable(QTemporaryDir &dir, const QStringList &lines)
{
    const QString path = dir.filePath(u"storm.tsv"_s);
    QFile file(path);
    // The table is written in UTF-8 and ends with a newline. The path is returned even if opening
    // fails, so the failure shows up in the read.
    if (file.open(QIODevice::WriteOnly))
        file.write(lines.join(u'\n').toUtf8() + '\n');
    return path;
}

// The six columns of a table row. A row must have as many cells as the header has columns.
const QString Header = u"id\tprovince\tcity\tarea\tsource\thide"_s;

} // namespace

void TestAuxiliaryDrawing::areaCardsFromStormTable()
{
    QTemporaryDir dir;
    // Rows 1 and 3 share an entry and an area text but differ in source. Row 4 is hidden by the 1
    // in its hide column.
    const QString path = writeTable(dir, {Header, u"1\t广东\t深圳(西部)\t宝安区\t出处甲\t"_s,
                                          u"2\t北京\t北京\t北京市\t出处乙\t"_s,
                                          u"3\t广东\t深圳(西部)\t宝安区\t出处丙\t"_s,
                                          u"4\t广东\t旧城\t旧区\t出处丁\t1"_s});
    const QList<TAreaCard> cards = ReadAreaCards(path);
    QCOMPARE(cards.size(), 2); // one per entry, hidden rows left out
    // Cards come in the order their entries first appear in the table, not sorted.
    QCOMPARE(cards[0].fileName(), u"广东-深圳(西部).png"_s);
    QCOMPARE(cards[0].areas.size(), 1); // the same area text once
    // Repeated rows add their sources to one card, while an identical area text is kept only once.
    QCOMPARE(cards[0].sources.size(), 2);
    QCOMPARE(cards[1].fileName(), u"北京-北京.png"_s);
}

void TestAuxiliaryDrawing::areaCardsFromStormTableFailing_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");

    // The %1 in each message is filled with the table's path below.
    QTest::newRow("a missing column") << QStringList{u"id\tprovince\tcity\tarea\thide"_s} << u"%1 缺少列 source"_s;
    QTest::newRow("a row with a cell too few")
        << QStringList{Header, u"1\t广东\t深圳\t宝安区\t出处"_s} << u"%1 第2行：应有6列，实有5列"_s;
}

void TestAuxiliaryDrawing::areaCardsFromStormTableFailing()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = writeTable(dir, lines);
    // If reading succeeds, QFAIL ends the test. Only an OmbrolexError is caught and compared.
    try {
        ReadAreaCards(path);
        QFAIL("no error raised");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), message.arg(path));
    }
}

void TestAuxiliaryDrawing::helpPicture()
{
    // A line starting with # is a comment, and so is a trailing " # …" on any line. Cells are
    // split at "|", and "^" joins a cell to the one above.
    const THelpPicture picture = ParseHelpPicture(u"# 注释行\n"
                                                  "size 385 120\n"
                                                  "font 11\n"
                                                  "heading 表 # 可信度注释不画出\n"
                                                  "columns 100 273\n"
                                                  "header 种类 | Ψ\n"
                                                  "row 屋面 | 0.90～1.00 # 🟡\n"
                                                  "row ^ | 0.90\n"
                                                  "source 出处\n"_s,
                                                  u"t.txt"_s);
    QCOMPARE(picture.size, QSize(385, 120));
    // The heading makes one block and the table, with its header and rows, makes the second.
    QCOMPARE(picture.blocks.size(), 2);
    QCOMPARE(picture.blocks[0].text, u"表"_s);
    QCOMPARE(picture.blocks[1].rows.size(), 3);
    // The cell has lost the trailing comment and the spaces around it.
    QCOMPARE(picture.blocks[1].rows[1], (QStringList{u"屋面"_s, u"0.90～1.00"_s}));
    // Only the table's first row, given by the header line, is marked as a header row.
    QCOMPARE(picture.blocks[1].headerRows, (QList<bool>{true, false, false}));
    QCOMPARE(picture.source, u"出处"_s);
    // The painted picture has exactly the size the size line declared.
    QCOMPARE(PaintHelpPicture(picture, u"t.txt"_s).size(), QSize(385, 120));
}

void TestAuxiliaryDrawing::helpPictureFailing_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");

    const QString start = u"size 385 65\nfont 11\n"_s;
    QTest::newRow("an unknown line") << start + u"table 表\nsource 出处"_s << u"t.txt 第3行：不认识的行“table”"_s;
    QTest::newRow("a row before its columns") << start + u"row 甲 | 乙\nsource 出处"_s << u"t.txt 第3行：表格行之前缺少 columns 行"_s;
    QTest::newRow("a row with a cell too many")
        << start + u"columns 100 100\nrow 甲 | 乙 | 丙\nsource 出处"_s << u"t.txt 第4行：该行有3格，表格有2列"_s;
    QTest::newRow("a join in the first row has nothing above it")
        << start + u"columns 100 100\nrow 甲 | ^\nsource 出处"_s << u"t.txt 第4行：“<”或“^”没有可合并的格"_s;
    QTest::newRow("columns wider than the picture")
        << start + u"columns 300 100\nsource 出处"_s << u"t.txt：表格各列共宽400像素，超过图片可用的373像素"_s;
    QTest::newRow("a size that is no number") << u"size 385 高\nsource 出处"_s << u"t.txt 第1行：size 后应是宽和高两个正整数"_s;
    QTest::newRow("no size") << u"source 出处"_s << u"t.txt：缺少 size 行"_s;
    QTest::newRow("no source line") << start << u"t.txt：缺少 source 行（图片底部的出处）"_s;
    QTest::newRow("more text than the picture holds")
        << start + u"text 一\ntext 二\ntext 三\nsource 出处"_s << u"t.txt：内容高82像素，放不进65像素高的图片，请删减文字或改小字号"_s;
}

void TestAuxiliaryDrawing::helpPictureFailing()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    try {
        // Parsing and painting both run inside the try, so an error raised by either step is
        // compared.
        PaintHelpPicture(ParseHelpPicture(source, u"t.txt"_s), u"t.txt"_s);
        QFAIL("no error raised");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), message);
    }
}

void TestAuxiliaryDrawing::helpPicturesNameTheirEdition_data()
{
    QTest::addColumn<QString>("name");

    for (const QString &name : {u"1-return-period"_s, u"2-duration"_s, u"3-flow-coefficient"_s,
                                u"4-catchment-area"_s, u"5-runoff-coefficient"_s})
        QTest::newRow(qPrintable(name)) << name;
}

// The pictures quote a replaced edition: each says which, and that the
// current standard prevails, in text the picture draws (not a comment).
void TestAuxiliaryDrawing::helpPicturesNameTheirEdition()
{
    QFETCH(QString, name);

    QFile file(QStringLiteral(OMBROLEX_HELP_SOURCE_DIR "/") + name + u".txt"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const THelpPicture picture = ParseHelpPicture(QString::fromUtf8(file.readAll()), file.fileName());
    // The source line names the edition the picture quotes.
    QVERIFY(picture.source.contains(u"GB 50015-2003（2009年版）"_s));
    QString drawn;
    // Only the blocks' text is gathered: comments are dropped by the parser and never reach a
    // block.
    for (const THelpBlock &block : picture.blocks)
        drawn += block.text + u'\n';
    QVERIFY2(drawn.contains(u"GB 50015-2019替代"_s), qPrintable(drawn));
    QVERIFY2(drawn.contains(u"以现行标准为准"_s), qPrintable(drawn));
    // And it still fits its size.
    QCOMPARE(PaintHelpPicture(picture, file.fileName()).size(), picture.size);
}

QTEST_MAIN(TestAuxiliaryDrawing)
#include "tst_auxiliarydrawing.moc"
