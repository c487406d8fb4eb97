// The formula picture: its layout measured against the font metrics of the
// picture's own surface, and the files written from it.
#include "FormulaPicture.h"
#include "OmbrolexError.h"
#include "support/SystemReasons.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The widths and heights of the layout, measured as the picture was.
struct Expected
{
    // Fields hold, in order, the pixel widths of the left caption with a trailing space, the
    // numerator, the denominator, the exponent and the right caption with a leading space, then
    // the heights of the top and bottom rows.
    int wL, wT, wB1, wB2, wR, hT, hB;
    // The bar spans the wider of the numerator and the denominator with its exponent. With wT 180,
    // wB1 60 and wB2 40, the middle column is 180 wide.
    int wM() const { return qMax(wT, wB1 + wB2); }
    // Eight pixels are added to the three columns, and the bar checks below put the middle
    // column's left edge at wL + 4. With wL 40, wM 180 and wR 90, the picture is 318 wide.
    int width() const { return wL + wM() + wR + 8; }
    int height() const { return hT + hB + 8; }
};

// Measures through a painter opened on the given surface, so the metrics follow that device as the
// picture's drawing does. Callers pass a copy, leaving the picture under test untouched. captions
// needs at least five entries.
Expected measure(QImage &surface, const QStringList &captions)
{
    // This family name resolves through the substitutions installed in initTestCase.
    QFont large(u"微软雅黑"_s);
    large.setPointSize(20);
    QFont small(large);
    small.setPointSize(16);
    QPainter painter(&surface);
    painter.setFont(large);
    // The metrics are read back from the painter after each setFont, so they belong to the surface
    // rather than to the screen.
    const QFontMetrics fm = painter.fontMetrics();
    painter.setFont(small);
    const QFontMetrics fmSmall = painter.fontMetrics();
    // The exponent is the one caption measured in the small font. Both row heights come from the
    // large font, so hT and hB are equal.
    return {fm.horizontalAdvance(captions[0] + u' '), fm.horizontalAdvance(captions[1]),
            fm.horizontalAdvance(captions[2]),         fmSmall.horizontalAdvance(captions[3]),
            fm.horizontalAdvance(u' ' + captions[4]),  fm.height(),
            fm.height()};
}

// Only the five captions are filled; the last two fields of the input stay empty.
QImage draw(const QStringList &captions)
{
    return DrawFormulaPicture({captions[0], captions[1], captions[2], captions[3], captions[4], {}, {}});
}

// Left and right edge of the ink between two rows and two columns.
QPair<int, int> inkColumns(const QImage &image, int fromRow, int toRow, int fromColumn, int toColumn)
{
    // Both edges stay -1 when no pixel in the box is dark, which callers test through first >= 0.
    int first = -1, last = -1;
    // Walks column by column. The inner loop stops at the first pixel darker than grey 128, since
    // one such pixel marks the column as inked. Both bounds are inclusive.
    for (int x = fromColumn; x <= toColumn; ++x) {
        for (int y = fromRow; y <= toRow; ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// The caption set used wherever a test needs one that does not vary.
const QStringList Beijing{u"q ="_s, u"2001(1+0.811lgP)"_s, u"(t+8)"_s, u"0.711"_s, u"(L/s·ha)"_s};

} // namespace

class TestFormulaPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void layout_data();
    void layout();
    void groupsCentredOverTheBar_data();
    void groupsCentredOverTheBar();
    void writesPictureFile_data();
    void writesPictureFile();
    void otherExtensionWritesNothing_data();
    void otherExtensionWritesNothing();

    void failingWrite_data();
    void failingWrite();
};

void TestFormulaPicture::initTestCase()
{
    // Gives the family used by measure() substitutes, so its metrics match the picture's on
    // machines without that family. It has to run before any row draws.
    QFont::insertSubstitutions(u"微软雅黑"_s, {u"Microsoft YaHei"_s, u"Noto Sans CJK SC"_s});
}

void TestFormulaPicture::layout_data()
{
    QTest::addColumn<QStringList>("captions"); // left, top, bottom1, bottom2, right

    QTest::newRow("numerator wider than the denominator") << Beijing;
    QTest::newRow("empty exponent")
        << QStringList{u"i ="_s, u"10.355+8.976lgP"_s, u"(t+14.7)"_s, QString(), u"(mm/min)"_s};
    QTest::newRow("denominator wider than the numerator")
        << QStringList{u"q ="_s, u"1600"_s, u"(t+12.2·lgP+10.5)"_s, u"0.82"_s, u"(L/s·ha)"_s};
    // With every caption empty, the left and right widths are one space each and the bar is zero
    // wide, so the size comes from the two spaces, one font height per row and the margins.
    QTest::newRow("all captions empty") << QStringList{QString(), QString(), QString(), QString(), QString()};
}

void TestFormulaPicture::layout()
{
    QFETCH(QStringList, captions);

    QImage image = draw(captions);
    // measure() paints on this copy, leaving the picture as drawn.
    QImage surface = image.copy();
    const Expected e = measure(surface, captions);

    QCOMPARE(image.size(), QSize(e.width(), e.height()));
    QCOMPARE(image.format(), QImage::Format_RGB888);
    const int H = image.height();
    const int W = image.width();
    // Every pixel of the middle row has to be black, from the bar's left edge through wM pixels
    // further, both ends included.
    for (int x = e.wL + 4; x <= e.wL + 4 + e.wM(); ++x)
        QCOMPARE(image.pixel(x, H / 2), qRgb(0, 0, 0));
    // The corners fall in the margin, which holds no ink.
    for (const QPoint corner : {QPoint(0, 0), QPoint(W - 1, 0), QPoint(0, H - 1), QPoint(W - 1, H - 1)})
        QCOMPARE(image.pixel(corner), qRgb(255, 255, 255));
}

// Glyph bearings differ, so the ink is centred to within a few pixels.
void TestFormulaPicture::groupsCentredOverTheBar_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("numeratorWider");

    QTest::newRow("short denominator centred under a wide numerator")
        << QStringList{u"q ="_s, u"2001(1+0.811lgP)"_s, u"(t+8)"_s, QString(), u"(L/s·ha)"_s} << true;
    QTest::newRow("short numerator centred over a wide denominator with exponent")
        << QStringList{u"q ="_s, u"1600"_s, u"(t+12.2·lgP+10.5)"_s, u"0.82"_s, u"(L/s·ha)"_s} << false;
}

void TestFormulaPicture::groupsCentredOverTheBar()
{
    QFETCH(QStringList, captions);
    QFETCH(bool, numeratorWider);

    const QImage image = draw(captions);
    QImage surface = image.copy();
    const Expected e = measure(surface, captions);
    const int H = image.height();
    const int barLeft = e.wL + 4;
    const int barRight = barLeft + e.wM();
    // Integer division: with the bar at 44..224, the centre is 134.
    const int centre = (barLeft + barRight) / 2;

    // The numerator stops three rows above the middle and the denominator starts two rows below
    // it, keeping the bar out of both. The last bar column is left out.
    const auto numerator = inkColumns(image, 0, H / 2 - 3, barLeft, barRight - 1);
    const auto denominator = inkColumns(image, H / 2 + 2, H - 1, barLeft, barRight - 1);
    // Both groups have to show ink, or their -1 edges would be compared below.
    QVERIFY(numerator.first >= 0 && denominator.first >= 0);
    const auto &narrow = numeratorWider ? denominator : numerator;
    const auto &wide = numeratorWider ? numerator : denominator;
    // With narrow ink at 110..160, the midpoint 135 lies one pixel from a centre of 134, within
    // the 3 allowed.
    QVERIFY2(qAbs((narrow.first + narrow.second) / 2 - centre) <= 3,
             qPrintable(u"ink %1..%2, bar centre %3"_s.arg(narrow.first).arg(narrow.second).arg(centre)));
    QVERIFY(narrow.second - narrow.first < wide.second - wide.first);
    // The wider group reaches to within four pixels of each end of the bar.
    QVERIFY(wide.first - barLeft <= 4 && barRight - wide.second <= 4);
}

void TestFormulaPicture::writesPictureFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format"); // as QImageReader names it

    QTest::newRow("bmp written as a Windows bitmap") << u"公式.bmp"_s << QByteArray("bmp");
    // The extension is matched without regard to case.
    QTest::newRow("upper-case JPG written as JPEG") << u"公式.JPG"_s << QByteArray("jpeg");
    QTest::newRow("png written as PNG") << u"公式.png"_s << QByteArray("png");
}

void TestFormulaPicture::writesPictureFile()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);

    QTemporaryDir folder;
    const QString path = folder.filePath(fileName);
    const QImage drawn = draw(Beijing);

    // Returns true once the file is written.
    QVERIFY(RenderFormulaPicture({Beijing[0], Beijing[1], Beijing[2], Beijing[3], Beijing[4], {}, {}}, path));

    QImageReader reader(path);
    // The format is taken from the file's content, not its name, so it shows which encoding was
    // written.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    const QImage read = reader.read();
    QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(read.size(), drawn.size());
    // Hidden files count too, so no temporary file may be left beside the picture.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (format == "bmp")
        QCOMPARE(int(uchar(bytes.at(28))) | int(uchar(bytes.at(29))) << 8, 24); // bits per pixel
    if (format == "png") {
        // In a PNG, the 8-byte signature and the IHDR length, type, width and height put the bit
        // depth at byte 24 and the colour type at byte 25.
        QCOMPARE(int(uchar(bytes.at(24))), 8); // bits per sample
        QCOMPARE(int(uchar(bytes.at(25))), 2); // colour type: RGB, no alpha
    }
    // JPEG is lossy, so only the lossless formats are compared pixel for pixel.
    if (format != "jpeg")
        QCOMPARE(read.convertToFormat(QImage::Format_RGB888), drawn.convertToFormat(QImage::Format_RGB888));
}

void TestFormulaPicture::otherExtensionWritesNothing_data()
{
    QTest::addColumn<QString>("fileName");

    QTest::newRow("gif is not offered") << u"公式.gif"_s;
    QTest::newRow("jpeg spelled out is not jpg") << u"公式.jpeg"_s;
    QTest::newRow("no extension") << u"公式"_s;
    QTest::newRow("only the last extension counts") << u"公式.png.txt"_s;
}

void TestFormulaPicture::otherExtensionWritesNothing()
{
    QFETCH(QString, fileName);

    QTemporaryDir folder;
    // An extension other than bmp, jpg or png makes the call return false without throwing.
    QCOMPARE(RenderFormulaPicture({Beijing[0], Beijing[1], Beijing[2], Beijing[3], Beijing[4], {}, {}},
                                  folder.filePath(fileName)),
             false);
    // The folder stays empty: no file, hidden or not, is created.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestFormulaPicture::failingWrite_data()
{
    QTest::addColumn<QString>("fileName"); // relative to the temporary folder
    QTest::addColumn<QString>("message");  // %1: the picture's native path

    // MissingFolderReason gives the system's own wording for a missing folder.
    QTest::newRow("folder missing") << u"没有的文件夹/公式.png"_s
                                    << u"无法保存公式图片“%1”："_s + MissingFolderReason();
    // The system's English reasons are told in Chinese.
    QTest::newRow("folder missing, in Chinese") << u"没有的文件夹/公式.png"_s << u"无法保存公式图片“%1”：文件或文件夹不存在"_s;
#ifndef Q_OS_WIN
    // Windows counts a name in UTF-16 units and takes 255 of them.
    QTest::newRow("name longer than the file system takes")
        << QString(300, u'长') + u".png"_s << u"无法保存公式图片“%1”：文件名太长"_s;
#endif
}

void TestFormulaPicture::failingWrite()
{
    QFETCH(QString, fileName);
    QFETCH(QString, message);

    QTemporaryDir folder;
    const QString path = folder.filePath(fileName);
    // Stays empty when nothing is thrown, which then fails the comparison below.
    QString thrown;
    try {
        RenderFormulaPicture({Beijing[0], Beijing[1], Beijing[2], Beijing[3], Beijing[4], {}, {}}, path);
    } catch (const OmbrolexError &error) {
        thrown = error.message();
    }

    // The message names the path with native separators.
    QCOMPARE(thrown, message.arg(QDir::toNativeSeparators(path)));
    // A failed write leaves nothing in the folder, not even the missing subfolder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TestFormulaPicture)
#include "tst_formulapicture.moc"
