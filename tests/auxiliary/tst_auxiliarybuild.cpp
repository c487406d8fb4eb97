// What the build puts beside the program: the five help pictures at their
// exact sizes, one area card per city-list entry of the catalogue, and the
// user manual as a PDF that reads back with its section titles.
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAuxiliaryBuild : public QObject
{
    Q_OBJECT

private slots:
    void helpPicture_data();
    void helpPicture();
    void oneAreaCardPerListedCity();
    void manualReadsBack();
};

void TestAuxiliaryBuild::helpPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");

    QTest::newRow("return period") << u"1-return-period.png"_s << QSize(385, 319);
    QTest::newRow("duration") << u"2-duration.png"_s << QSize(385, 326);
    QTest::newRow("flow correction coefficient") << u"3-flow-coefficient.png"_s << QSize(385, 111);
    QTest::newRow("catchment area") << u"4-catchment-area.png"_s << QSize(385, 176);
    QTest::newRow("runoff coefficient") << u"5-runoff-coefficient.png"_s << QSize(385, 294);
}

void TestAuxiliaryBuild::helpPicture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QImageReader reader(QDir(QStringLiteral(OMBROLEX_HELP_PICTURE_DIR)).filePath(name));
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), size);
}

void TestAuxiliaryBuild::oneAreaCardPerListedCity()
{
    QFile table(QStringLiteral(OMBROLEX_STORM_TABLE));
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(table.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList header = lines.first().split(u'\t');
    const qsizetype province = header.indexOf(u"province"_s), city = header.indexOf(u"city"_s),
                    hide = header.indexOf(u"hide"_s);
    QSet<QString> expected;
    for (const QString &line : lines.mid(1)) {
        const QStringList cells = line.split(u'\t');
        if (cells[hide].isEmpty())
            expected.insert(cells[province] + u'-' + cells[city] + u".png"_s);
    }
    QVERIFY(expected.size() > 1);

    const QDir res(QStringLiteral(OMBROLEX_PROGRAM_DIR "/update/res"));
    const QStringList found = res.entryList(QDir::Files);
    QCOMPARE(QSet<QString>(found.begin(), found.end()), expected);
    for (const QString &name : found)
        QCOMPARE(QImageReader(res.filePath(name)).size(), QSize(600, 700));
}

void TestAuxiliaryBuild::manualReadsBack()
{
    const QString pdf = QStringLiteral(OMBROLEX_PROGRAM_DIR "/软件说明书.pdf");
    QVERIFY(QFile::exists(pdf));

#ifdef Q_OS_WIN
    QSKIP("pdfinfo (poppler-utils) is a Linux program; the manual is the one the Linux build checks, written by the same generator");
#endif
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    QVERIFY2(info.waitForFinished(30000), "pdfinfo (poppler-utils) did not run");
    QCOMPARE(info.exitCode(), 0);
    const auto pages = QRegularExpression(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption)
                           .match(QString::fromUtf8(info.readAllStandardOutput()));
    QVERIFY(pages.hasMatch());
    QVERIFY(pages.captured(1).toInt() > 0);

    QProcess text;
    text.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    QVERIFY2(text.waitForFinished(30000), "pdftotext (poppler-utils) did not run");
    QCOMPARE(text.exitCode(), 0);
    // Taken as a viewer's search takes it: no folding of look-alike code
    // points, so a Kangxi radical (U+2F00–U+2FDF) standing for an ideograph
    // or a digit missing from a CJK run fails here as Ctrl+F would.
    QString content = QString::fromUtf8(text.readAllStandardOutput());
    static const QRegularExpression radical(u"[\\x{2F00}-\\x{2FDF}\\x{2E80}-\\x{2EFF}]"_s);
    QVERIFY2(!radical.match(content).hasMatch(), qPrintable(radical.match(content).captured()));
    // Markup asterisks go from the source below; a literal one ("12.8*P")
    // goes from the text too.
    content.remove(QRegularExpression(u"\\s|\\*"_s));
    for (const QString &word : {u"降雨历时"_s, u"暴雨强度"_s, u"本说明书对应版本Ver1.10"_s})
        QVERIFY2(content.contains(word), qPrintable(word));

    // Every section title and every number of the source is in the PDF's text.
    QFile source(QStringLiteral(OMBROLEX_MANUAL_SOURCE));
    QVERIFY(source.open(QIODevice::ReadOnly));
    int titles = 0;
    int numbers = 0;
    // A number with the letter or ideograph on either side of it: "5年",
    // "r1.10", so that a digit dropped between ideographs is missed.
    static const QRegularExpression number(u"\\p{L}?\\d+(?:\\.\\d+)?\\p{L}?"_s);
    static const QRegularExpression markup(u"\\s|\\*|`"_s);
    for (QString line : QString::fromUtf8(source.readAll()).split(u'\n')) {
        const QString plain = QString(line).remove(markup);
        for (const QRegularExpressionMatch &match : number.globalMatch(plain)) {
            QVERIFY2(content.contains(match.captured()), qPrintable(match.captured() + u" in: "_s + line));
            ++numbers;
        }
        if (!line.startsWith(u'#'))
            continue;
        line.remove(QRegularExpression(u"^#+|\\s|`"_s));
        QVERIFY2(content.contains(line), qPrintable(line));
        ++titles;
    }
    QVERIFY(titles > 3);
    QVERIFY(numbers > 20);
}

QTEST_GUILESS_MAIN(TestAuxiliaryBuild)
#include "tst_auxiliarybuild.moc"
