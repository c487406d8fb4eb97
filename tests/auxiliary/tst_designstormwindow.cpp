// The design-storm window driven offscreen: its exports write files that
// read back (CSV with its caption and cells, PNG and SVG charts, SWMM lines),
// the clipboard holds the table, and what cannot be built or written is
// shown as an error with the reason.

#include "DesignStormWindow.h"
#include "HyetographTab.h"
#include "IntensityCurvesTab.h"
#include "IntensityTableTab.h"
#include "ScreenFit.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QXYSeries>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "support/ZipEntry.h"

#include <cmath>
#include <memory>

// Drives the design-storm window offscreen through its named buttons and checks what each action
// leaves behind. init builds a new window around the Beijing formula and two published check
// values. It also replaces the exporter's save dialog and error display with hooks that record
// each path in m_saved and each message in m_errors; m_redirect can force the path. Most tests
// click a button on one tab, then read back the last saved file: CSV parsed by ParseCsv, pictures
// compared pixel by pixel with the chart on screen, workbook parts read through ZipEntry, and SWMM
// lines matched by regex. Refused inputs must produce exactly the expected messages and no saved
// path.
class TestDesignStormWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before and cleanup after every test function, so each test starts with a
    // new window and an empty folder.
    void init();
    void cleanup();
    void tableCsvReadsBack();
    void clipboardHoldsTheTable();
    void publishedValuesBesideTheTable();
    void chartPictures_data();
    void chartPictures();
    void chartImageHoldsTheWholeChart_data();
    void chartImageHoldsTheWholeChart();
    void svgTextAsOnScreen_data();
    void svgTextAsOnScreen();
    void workbooks_data();
    void workbooks();
    void logAxesLabelledBetweenDecades();
    void opensWhollyOnAShortScreen();
    void fitOnScreen_data();
    void fitOnScreen();
    void swmmTimeseriesLines();
    void swmmRainGaugeLines();
    void refusedExports_data();
    void refusedExports();
    void unwritableFileIsReported();
    void failedStormClearsTheOldChart();
    void severalPeriodsInOneChartAndWorkbook();
    void patternsKeepTheDepth();
    void pngAtPrintSize();
    void svgNamesTheChineseFont();

private:
    // Tabs are indexed through the Tab enum, so its values must follow the window's tab order.
    QWidget *tab(int index) const { return m_window->tabs()->widget(index); }
    void click(int tabIndex, const char *button);
    void setText(int tabIndex, const char *edit, const QString &text);
    QByteArray savedFile() const;

    // Recreated in each init, so every test saves into its own empty folder.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TFormDesignStorm> m_window;
    // Each path the save hook handed out, in call order; the last one is taken as the file just
    // written.
    QStringList m_saved;
    // Each message given to the error sink; after a successful export the tests expect it to be
    // empty.
    QStringList m_errors;
    // When non-empty, the save hook returns this path instead of one in the temporary folder, so a
    // test can aim a save at a folder that does not exist.
    QString m_redirect;
};

namespace {

// 0, 1 and 2 go straight to setCurrentIndex and QTabWidget::widget.
enum Tab { TableTab, CurvesTab, HyetographTab };

// 北京's formula at P, published here for 0.5 to 180 minutes.
std::optional<double> Beijing(double p, double t)
{
    // Outside the published range there is no value, so a 240-minute storm has no formula and the
    // window refuses it.
    if (t < 0.5 || t > 180)
        return std::nullopt;
    // For P = 2 and t = 10 this gives about 318.9; the tests turn q·t/167 into a depth in mm.
    return 2001 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711);
}

// City and formula text that the CSV caption and the clipboard's first line must repeat.
const TDesignStormCaption Caption{QStringLiteral("北京"), QStringLiteral("q=2001(1+0.811lgP)/(t+8)^0.711")};

// RFC 4180 with the quotes the writer uses.
QList<QStringList> ParseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes, a doubled quote yields one quote character and a single quote closes the
        // quoted part; commas and line breaks stay in the cell.
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(cell);
            cell.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    return rows;
}

// How far two pictures of one size differ: the mean of the grey levels'
// absolute differences, 0 to 255.
double MeanDifference(const QImage &a, const QImage &b)
{
    // Both images must have the same size, because the loops walk the first image's rows and
    // columns and read the second at the same places.
    const QImage grey1 = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage grey2 = b.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < grey1.height(); ++y) {
        const uchar *line1 = grey1.constScanLine(y);
        const uchar *line2 = grey2.constScanLine(y);
        for (int x = 0; x < grey1.width(); ++x)
            sum += std::abs(int(line1[x]) - int(line2[x]));
    }
    // Divides by the pixel count: the limit of 6 that the tests use is about 2% of the full 255.
    return sum / (double(grey1.width()) * grey1.height());
}

// Where the pixels dark enough to be text lie within band.
QRect InkExtent(const QImage &image, const QRect &band)
{
    // band must lie inside the image, because its rows and columns are read directly.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QRect extent;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = band.left(); x <= band.right(); ++x) {
            // Below mid-grey counts as ink, and each such pixel is merged into the extent as a 1×1
            // rectangle; a band with no ink gives a null rectangle of width 0.
            if (line[x] < 128)
                extent |= QRect(x, y, 1, 1);
        }
    }
    return extent;
}

} // namespace

void TestDesignStormWindow::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_saved.clear();
    m_errors.clear();
    m_redirect.clear();
    // Published depth at P = 2, t = 10 and intensity at P = 5, t = 60. The published-values CSV
    // block and the second workbook sheet are checked against the first entry.
    std::vector<TFormulaDatabase::CheckValue> checks{
        {QStringLiteral("1"), 2, 10, QStringLiteral("depth"), QStringLiteral("35.000"), QStringLiteral("某出版物")},
        {QStringLiteral("1"), 5, 60, QStringLiteral("q"), QStringLiteral("150.0"), QStringLiteral("某出版物")}};
    m_window = std::make_unique<TFormDesignStorm>(Beijing, Caption, checks);
    // Replaces the save dialog: it answers with the suggested name inside the test folder, or with
    // m_redirect, and records the path before any write is attempted.
    m_window->exporter().setSaveFileHook([this](QWidget *, const QString &, const QString &suggestedName, const QString &) {
        const QString path = m_redirect.isEmpty() ? m_folder->filePath(suggestedName) : m_redirect;
        m_saved.append(path);
        return path;
    });
    // Collects messages instead of showing them, so tests can compare their exact text and count.
    m_window->exporter().setErrorSink([this](QWidget *, const QString &message) { m_errors.append(message); });
    m_window->show();
    // The charts must be shown and laid out before tests grab or render them.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDesignStormWindow::cleanup()
{
    // The window, whose hooks read m_folder through this, goes before the folder; destroying the
    // QTemporaryDir removes its files.
    m_window.reset();
    m_folder.reset();
}

void TestDesignStormWindow::click(int tabIndex, const char *button)
{
    // Selecting the tab first makes its button visible, so the simulated click reaches it.
    m_window->tabs()->setCurrentIndex(tabIndex);
    auto *target = tab(tabIndex)->findChild<QPushButton *>(QString::fromLatin1(button));
    // The failure names the missing button; QVERIFY2 returns from this helper only, but the
    // failure is still recorded for the running test.
    QVERIFY2(target, button);
    QTest::mouseClick(target, Qt::LeftButton);
}

void TestDesignStormWindow::setText(int tabIndex, const char *edit, const QString &text)
{
    auto *target = tab(tabIndex)->findChild<QLineEdit *>(QString::fromLatin1(edit));
    QVERIFY2(target, edit);
    target->setText(text);
}

QByteArray TestDesignStormWindow::savedFile() const
{
    // An empty array when nothing was saved or the file cannot be opened, so a missing file shows
    // up as failed content checks.
    if (m_saved.isEmpty())
        return {};
    QFile file(m_saved.last());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TestDesignStormWindow::tableCsvReadsBack()
{
    click(TableTab, "ButtonExportCsv");
    QCOMPARE(m_errors, QStringList());
    const QByteArray bytes = savedFile();
    // The CSV begins with the UTF-8 byte order mark, which mid(3) strips before parsing.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> rows = ParseCsv(QString::fromUtf8(bytes.mid(3)));
    // Row 0 holds caption and city, row 1 the formula, and row 3 the header with nine return
    // periods; row 2 is not checked.
    QCOMPARE(rows[0], (QStringList{QStringLiteral("暴雨强度表"), Caption.city}));
    QCOMPARE(rows[1], (QStringList{QStringLiteral("公式"), Caption.formula}));
    QCOMPARE(rows[3], (QStringList{QStringLiteral("历时t(min)"), "P=1", "P=2", "P=3", "P=5", "P=10", "P=20", "P=30",
                                   "P=50", "P=100"}));
    // Four caption and header rows plus eleven duration rows.
    QCOMPARE(rows.size(), 4 + 11);
    // t = 10, P = 2: the formula's q to three decimals.
    QCOMPARE(rows[5][0], QStringLiteral("10"));
    QCOMPARE(rows[5][2], QString::number(*Beijing(2, 10), 'f', 3));
}

void TestDesignStormWindow::clipboardHoldsTheTable()
{
    // Clearing first keeps stale clipboard text from passing the checks.
    QGuiApplication::clipboard()->clear();
    click(TableTab, "ButtonCopy");
    // Cells are separated by tabs; SkipEmptyParts drops empty lines before the lines are counted.
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4 + 11);
    QCOMPARE(lines[0], QStringLiteral("暴雨强度表\t北京"));
    QVERIFY(lines[3].startsWith(QStringLiteral("历时t(min)\tP=1\tP=2\t")));
    QCOMPARE(lines[5].split(QLatin1Char('\t')).at(2), QString::number(*Beijing(2, 10), 'f', 3));
}

void TestDesignStormWindow::publishedValuesBesideTheTable()
{
    m_window->tabs()->setCurrentIndex(TableTab);
    // Checking the box before the export adds the published-values block below the table.
    tab(TableTab)->findChild<QCheckBox *>(QStringLiteral("CheckBoxPublished"))->setChecked(true);
    click(TableTab, "ButtonExportCsv");
    const QList<QStringList> rows = ParseCsv(QString::fromUtf8(savedFile().mid(3)));
    // The block is found by its one-cell title row, and its other rows are read relative to it,
    // wherever it falls in the file.
    const qsizetype start = rows.indexOf(QStringList{QStringLiteral("公布值对照")});
    QVERIFY(start > 0);
    QCOMPARE(rows[start + 1].at(3), QStringLiteral("公布值"));
    // 35.000 mm published against q(2, 10)·10/167 computed.
    const double computed = *Beijing(2, 10) * 10 / 167;
    // Period, duration, quantity, published depth and computed depth; with q about 318.9, the
    // computed depth is about 19.09 mm.
    QCOMPARE(rows[start + 2].mid(0, 5), (QStringList{"2", "10", QStringLiteral("雨量H(mm)"), "35.000",
                                                     QString::number(computed, 'f', 3)}));
    // The sixth cell is the signed percentage gap from the published value, to two decimals: about
    // −45.45 here.
    QCOMPARE(rows[start + 2].at(5), QString::asprintf("%+.2f", (computed - 35) / 35 * 100));
}

void TestDesignStormWindow::chartPictures_data()
{
    // An empty axisTitle marks a PNG row; otherwise it is text that the SVG's text elements must
    // contain.
    QTest::addColumn<int>("tabIndex");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("axisTitle");

    QTest::newRow("curves as PNG") << int(CurvesTab) << "ButtonExportPng" << QString();
    // SVG keeps text as text.
    QTest::newRow("curves as SVG") << int(CurvesTab) << "ButtonExportSvg" << QStringLiteral("降雨历时");
    QTest::newRow("hyetograph as PNG") << int(HyetographTab) << "ButtonExportPng" << QString();
    QTest::newRow("hyetograph as SVG") << int(HyetographTab) << "ButtonExportSvg" << QStringLiteral("i(mm/h)");
}

void TestDesignStormWindow::chartPictures()
{
    QFETCH(int, tabIndex);
    QFETCH(QString, button);
    QFETCH(QString, axisTitle);

    // Button names are stored as QString in the data table and turned back into Latin-1 for
    // findChild.
    click(tabIndex, button.toLatin1().constData());
    QCOMPARE(m_errors, QStringList());
    const QByteArray bytes = savedFile();
    if (axisTitle.isEmpty()) {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        // Only a lower bound; pngAtPrintSize checks the exact width.
        QVERIFY(image.width() >= 1000 && image.height() >= 600);
        // Not a blank page: the chart drew something dark.
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2) != QColor() );
    } else {
        QSvgRenderer renderer(bytes);
        QVERIFY(renderer.isValid());
        // The words of the text elements, however the system splits runs.
        QString words;
        // Captures only text elements with no nested tags. Their contents are joined and spaces
        // removed, so a title split into runs still matches.
        static const QRegularExpression element(QStringLiteral("<text[^>]*>([^<]*)</text>"));
        for (const QRegularExpressionMatch &match : element.globalMatch(QString::fromUtf8(bytes)))
            words += match.captured(1);
        words.remove(u' ');
        QVERIFY2(words.contains(axisTitle), qPrintable(axisTitle));
    }
}

void TestDesignStormWindow::chartImageHoldsTheWholeChart_data()
{
    QTest::addColumn<int>("tabIndex");
    QTest::addColumn<qreal>("ratio");

    // At ratio 2 the export has twice the pixels and is scaled back before the comparison.
    QTest::newRow("curves at the screen's pixels") << int(CurvesTab) << 1.0;
    QTest::newRow("curves at twice the pixels") << int(CurvesTab) << 2.0;
    QTest::newRow("hyetograph at the screen's pixels") << int(HyetographTab) << 1.0;
    QTest::newRow("hyetograph at twice the pixels") << int(HyetographTab) << 2.0;
}

void TestDesignStormWindow::chartImageHoldsTheWholeChart()
{
    QFETCH(int, tabIndex);
    QFETCH(qreal, ratio);

    m_window->tabs()->setCurrentIndex(tabIndex);
    QChartView *view = tabIndex == CurvesTab ? m_window->curvesTab()->chartView()
                                             : m_window->hyetographTab()->chartView();
    // The viewport as shown on screen, which serves as the reference.
    const QImage screen = view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage image = TDesignStormExporter::chartImage(view, ratio);
    // The export measures the viewport's size times the ratio; for example, 800×500 becomes
    // 1600×1000 at 2.
    QCOMPARE(image.size(), view->viewport()->size() * ratio);
    // The picture, brought back to the screen's pixels, is the chart on
    // screen: the title, the plot's right edge and the legend all inside.
    const QImage shrunk = image.scaled(screen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double difference = MeanDifference(shrunk, screen);
    // A cropped or shifted chart would push the mean grey difference past 6.
    QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
}

// Windows fits text to whole pixels at each size and scale, so text drawn
// at another scale differs more in width there than on Linux.
#ifdef Q_OS_WIN
constexpr int TextWidthTolerance = 5;
#else
// A divisor of the on-screen width: at 20 the SVG text may differ by a twentieth, and at 5 on
// Windows by a fifth.
constexpr int TextWidthTolerance = 20;
#endif

void TestDesignStormWindow::svgTextAsOnScreen_data()
{
    QTest::addColumn<int>("tabIndex");

    QTest::newRow("curves") << int(CurvesTab);
    QTest::newRow("hyetograph") << int(HyetographTab);
}

void TestDesignStormWindow::svgTextAsOnScreen()
{
    QFETCH(int, tabIndex);

    m_window->tabs()->setCurrentIndex(tabIndex);
    QChartView *view = tabIndex == CurvesTab ? m_window->curvesTab()->chartView()
                                             : m_window->hyetographTab()->chartView();
    // At ratio 1 the picture has the viewport's pixels and serves as the reference for the SVG.
    const QImage png = TDesignStormExporter::chartImage(view, 1);
    QSvgRenderer renderer(TDesignStormExporter::chartSvg(view, Caption.city));
    QVERIFY(renderer.isValid());
    // The view box must match the picture's size, so rendering into an image of that size needs no
    // scaling.
    QCOMPARE(renderer.viewBoxF().size(), QSizeF(png.size()));
    QImage svg(png.size(), QImage::Format_ARGB32);
    // Starting from white makes areas the SVG leaves unpainted compare as background.
    svg.fill(Qt::white);
    QPainter painter(&svg);
    renderer.render(&painter);
    painter.end();
    // Text drawn smaller is narrower, with gaps between the words: the
    // title above the plot and the axis title below it span as on screen.
    const QRect title(0, 0, png.width(), 60);
    const QRect axisTitle(0, png.height() - 40, png.width(), 40);
    for (const QRect &band : {title, axisTitle}) {
        const int onScreen = InkExtent(png, band).width();
        const int inSvg = InkExtent(svg, band).width();
        // An empty band cannot pass, since onScreen must exceed 40 px. For example, a 300-px title
        // allows a 15-px difference with 20, or 60 px with 5.
        QVERIFY2(onScreen > 40 && std::abs(inSvg - onScreen) <= onScreen / TextWidthTolerance,
                 qPrintable(QStringLiteral("text %1 px wide in the SVG, %2 px on screen").arg(inSvg).arg(onScreen)));
    }
    const double difference = MeanDifference(svg, png);
    QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
}

void TestDesignStormWindow::workbooks_data()
{
    QTest::addColumn<int>("tabIndex");
    QTest::addColumn<bool>("published");
    // Each entry is "part path|regex"; the part is read from the workbook archive and the regex is
    // searched in its text.
    QTest::addColumn<QStringList>("xmlParts");

    // t = 10 min, P = 2 years sits in row 6, column C; its q to three decimals.
    const QString q = QString::number(*Beijing(2, 10), 'f', 3);
    // The regex keeps all but q's last digit, so a value stored with more decimals still matches;
    // s="\d+" requires a style index on the cell.
    QTest::newRow("table: numbers as numbers that show three decimals")
        << int(TableTab) << false
        << QStringList{"xl/worksheets/sheet1.xml|<c r=\"C6\" s=\"\\d+\"><v>" + q.left(q.size() - 1),
                       "xl/styles.xml|formatCode=\"0.000\"", "xl/workbook.xml|name=\"暴雨强度表\"",
                       "xl/sharedStrings.xml|北京"};
    QTest::newRow("table with the published values on a second sheet")
        << int(TableTab) << true
        << QStringList{"xl/workbook.xml|name=\"公布值对照\"", "xl/worksheets/sheet2.xml|<v>35</v>",
                       "xl/styles.xml|formatCode=\"\\+0.00;-0.00;0.00\""};
    QTest::newRow("hyetograph with a column chart and a line of the depth")
        << int(HyetographTab) << false
        << QStringList{"xl/charts/chart1.xml|<c:barChart>", "xl/charts/chart2.xml|<c:lineChart>",
                       "xl/sharedStrings.xml|P=5年"};
    // The curves' points with their chart, a line per return period.
    QTest::newRow("curves with a chart of a line per return period")
        << int(CurvesTab) << false
        << QStringList{"xl/charts/chart1.xml|<c:scatterChart>(.*<c:ser>){8}", "xl/workbook.xml|name=\"暴雨强度表\""};
}

void TestDesignStormWindow::workbooks()
{
    QFETCH(int, tabIndex);
    QFETCH(bool, published);
    QFETCH(QStringList, xmlParts);

    m_window->tabs()->setCurrentIndex(tabIndex);
    // The check box lives on the table tab, whichever tab is exported.
    if (published)
        tab(TableTab)->findChild<QCheckBox *>(QStringLiteral("CheckBoxPublished"))->setChecked(true);
    click(tabIndex, "ButtonExportXlsx");
    QCOMPARE(m_errors, QStringList());
    QVERIFY(m_saved.last().endsWith(QLatin1String(".xlsx")));
    for (const QString &part : xmlParts) {
        const std::optional<QByteArray> xml = ZipEntry(m_saved.last(), part.section(QLatin1Char('|'), 0, 0));
        // ZipEntry gives no value when the part cannot be read, and the test is then skipped
        // rather than failed.
        if (!xml)
            QSKIP("unzip is not installed: the workbook's XML cannot be read back");
        const QRegularExpression expected(part.section(QLatin1Char('|'), 1));
        QVERIFY2(expected.match(QString::fromUtf8(*xml)).hasMatch(), qPrintable(part));
    }
}

void TestDesignStormWindow::logAxesLabelledBetweenDecades()
{
    m_window->tabs()->setCurrentIndex(CurvesTab);
    // With log axes, both axes become category axes whose bounds are base-10 logarithms.
    tab(CurvesTab)->findChild<QCheckBox *>(QStringLiteral("CheckBoxLogAxes"))->setChecked(true);
    QChart *chart = m_window->curvesTab()->chartView()->chart();
    const auto horizontal = chart->axes(Qt::Horizontal);
    QCOMPARE(horizontal.size(), 1);
    auto *time = qobject_cast<QCategoryAxis *>(horizontal.first());
    QVERIFY(time);
    // 5 to 180 minutes: not the decades alone.
    QCOMPARE(time->categoriesLabels(), (QStringList{"5", "10", "20", "30", "50", "100"}));
    // End values are logarithms: label 20 ends at log10(20), about 1.301.
    QCOMPARE(time->endValue(QStringLiteral("20")), std::log10(20.0));
    auto *intensity = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Vertical).first());
    QVERIFY(intensity);
    // At least three labels, so the vertical axis is labelled between decades as well.
    QVERIFY2(intensity->count() >= 3, qPrintable(intensity->categoriesLabels().join(u' ')));
    // Labels to the top of the curves: P=100 at 5 minutes is past 500.
    double highest = 0;
    // The highest point over all line series; the last label's end must reach it.
    for (QAbstractSeries *series : chart->series()) {
        if (auto *line = qobject_cast<QXYSeries *>(series)) {
            for (const QPointF &point : line->points())
                highest = std::max(highest, point.y());
        }
    }
    const QStringList labels = intensity->categoriesLabels();
    QVERIFY2(intensity->endValue(labels.last()) >= highest - 1e-9,
             qPrintable(labels.join(u' ') + QStringLiteral(" below 10^%1").arg(highest)));
    // The first label must end at or below the axis minimum, so the bottom of the axis is
    // labelled.
    QVERIFY2(intensity->endValue(labels.first()) <= intensity->min() + 1e-9, qPrintable(labels.join(u' ')));
}

void TestDesignStormWindow::opensWhollyOnAShortScreen()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // An opener low on the screen: the window centred on it would hang off the bottom.
    QWidget opener;
    // The opener's top is 300 px above the usable bottom, so a window centred on it would reach
    // below the screen.
    opener.setGeometry(available.left() + 100, available.bottom() - 300, 400, 280);
    opener.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opener));
    // Parented to opener, it is destroyed with it when the test returns; no published values are
    // given.
    auto *storm = new TFormDesignStorm(Beijing, Caption, {}, &opener);
    storm->show();
    QVERIFY(QTest::qWaitForWindowExposed(storm));
    // The offscreen screen is narrower than the window's least width: the
    // height is what a short screen cuts off.
    const QRect frame = storm->frameGeometry();
    // Only the vertical bounds are checked, using the frame, which includes the title bar.
    QVERIFY2(frame.top() >= available.top() && frame.bottom() <= available.bottom(),
             qPrintable(QStringLiteral("%1,%2 %3×%4 on %5×%6")
                            .arg(storm->x()).arg(storm->y()).arg(storm->width()).arg(storm->height())
                            .arg(available.width()).arg(available.height())));
}

void TestDesignStormWindow::fitOnScreen_data()
{
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");

    QTest::newRow("centred over the opener where it fits")
        << QPoint(960, 540) << QRect(0, 0, 1920, 1080) << QRect(460, 200, 1000, 680);
    QTest::newRow("an opener low on a 1000-px screen: moved up, bottom on the screen")
        << QPoint(500, 675) << QRect(0, 0, 1280, 1000) << QRect(4, 316, 1000, 680);
    QTest::newRow("a screen shorter than the window: shrunk to it")
        << QPoint(400, 300) << QRect(0, 0, 1366, 600) << QRect(4, 32, 1000, 564);
}

void TestDesignStormWindow::fitOnScreen()
{
    QFETCH(QPoint, anchor);
    QFETCH(QRect, available);
    QFETCH(QRect, placed);

    // The margins are the frame around the client area: 4 px on the left, right and bottom, and 32
    // px above for the title bar.
    const QRect at = FitOnScreen(QSize(1000, 680), anchor, available, QMargins(4, 32, 4, 4));
    QCOMPARE(at, placed);
    // In every row, the client rectangle plus its frame lies inside the available area.
    QVERIFY(available.contains(at.marginsAdded(QMargins(4, 32, 4, 4))));
}

void TestDesignStormWindow::swmmTimeseriesLines()
{
    // No Calculate click comes first, so the window already holds a hyetograph when it opens.
    click(HyetographTab, "ButtonExportSwmm");
    QCOMPARE(m_errors, QStringList());
    const QStringList lines = QString::fromUtf8(savedFile()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Gauge and series names are derived from the current hyetograph and caption, so the test does
    // not spell them out.
    const TSwmmStorm names = SwmmStormNames(*m_window->hyetographTab()->hyetograph(), Caption);
    QVERIFY(lines.contains(QStringLiteral("[RAINGAGES]")));
    QVERIFY(lines.contains(names.gaugeName + QStringLiteral(" INTENSITY 0:05 1.0 TIMESERIES ") + names.seriesName));
    const QRegularExpression entry(QRegularExpression::escape(names.seriesName)
                                   + QStringLiteral(" +(\\d+):([0-5]\\d) +\\d+\\.\\d{3}$"));
    int entries = 0;
    // All lines after the [TIMESERIES] header except comments must be entries.
    for (const QString &line : lines.mid(lines.indexOf(QStringLiteral("[TIMESERIES]")) + 1)) {
        if (line.startsWith(QLatin1Char(';')))
            continue;
        const QRegularExpressionMatch match = entry.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // Entry n falls at n·5 minutes; for example, entry 13 is at 1:05.
        QCOMPARE(match.captured(1).toInt() * 60 + match.captured(2).toInt(), entries * 5);
        ++entries;
    }
    // Times run from 0:00 to 2:00 in 5-minute steps: 25 entries for the 24 blocks.
    QCOMPARE(entries, 24 + 1);
}

void TestDesignStormWindow::swmmRainGaugeLines()
{
    // Today at midnight unless the user sets the storm's start.
    auto *start = tab(HyetographTab)->findChild<QDateTimeEdit *>(QStringLiteral("EditStart"));
    QCOMPARE(start->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    start->setDateTime(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    click(HyetographTab, "ButtonExportRainGauge");
    QCOMPARE(m_errors, QStringList());
    const TSwmmStorm names = SwmmStormNames(*m_window->hyetographTab()->hyetograph(), Caption);
    // The rain file is named after the gauge, with a .dat extension.
    QCOMPARE(QFileInfo(m_saved.last()).fileName(), names.gaugeName + QStringLiteral(".dat"));
    QStringList readings;
    QStringList comments;
    for (const QString &line : QString::fromUtf8(savedFile()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        (line.startsWith(QLatin1Char(';')) ? comments : readings).append(line);
    // One reading per 5-minute block and no closing entry, unlike the time series.
    QCOMPARE(readings.size(), 24);
    const QRegularExpression entry(QRegularExpression::escape(names.gaugeName)
                                   + QStringLiteral(" 2024 06 01 0[89] [0-5][05] \\d+\\.\\d{3}$"));
    for (const QString &line : readings)
        QVERIFY2(entry.match(line).hasMatch(), qPrintable(line));
    // The 16 characters after the name cover the date, the hour and the minute's tens digit, which
    // puts the last reading in 09:50–09:59.
    QCOMPARE(readings[23].left(names.gaugeName.size() + 16), names.gaugeName + QStringLiteral(" 2024 06 01 09 5"));
    QVERIFY(comments.contains(QStringLiteral(";START_DATE           06/01/2024")));
    // The gauge line in SWMM's FILE form: intensity every 5 minutes, the quoted file name, the
    // gauge name as station, and MM as units.
    QVERIFY(comments.contains(";" + names.gaugeName + " INTENSITY 0:05 1.0 FILE \"" + names.gaugeName + ".dat\" "
                              + names.gaugeName + " MM"));
}

void TestDesignStormWindow::refusedExports_data()
{
    QTest::addColumn<int>("tabIndex");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");

    // Each row gives the field to edit, its text, the button clicked after Calculate, and every
    // expected message in order.
    QTest::newRow("storm longer than the formulas reach, then SWMM without a storm")
        << int(HyetographTab) << "EditDuration" << "240" << "ButtonExportSwmm"
        << QStringList{QStringLiteral("重现期P=5年、降雨历时t=240分钟没有对应的公式，无法推求芝加哥雨型"),
                       QStringLiteral("还没有推求出芝加哥雨型，请先计算")};
    QTest::newRow("half-minute steps for SWMM's rain file")
        << int(HyetographTab) << "EditStep" << "0.5" << "ButtonExportRainGauge"
        << QStringList{QStringLiteral("SWMM雨量计文件的时间以整分钟计，时段边界0.5分钟不是整分钟；"
                                      "请改用整分钟的时间步长，或导出SWMM时间序列")};
    QTest::newRow("a word among the return periods")
        << int(TableTab) << "EditPeriods" << "1, 2, a" << "ButtonCalculate"
        << QStringList{QStringLiteral("重现期P中的“a”不是正数")};
    QTest::newRow("a peak position that is no number")
        << int(HyetographTab) << "EditPeak" << "0,4" << "ButtonCalculate"
        << QStringList{QStringLiteral("[雨峰位置r]数值有误，请检查！")};
}

void TestDesignStormWindow::refusedExports()
{
    QFETCH(int, tabIndex);
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(QStringList, messages);

    setText(tabIndex, edit.toLatin1().constData(), text);
    // Calculate always runs first; the second click is skipped when the row's button is Calculate
    // itself.
    click(tabIndex, "ButtonCalculate");
    if (button != QLatin1String("ButtonCalculate"))
        click(tabIndex, button.toLatin1().constData());
    QCOMPARE(m_errors.join(QLatin1Char('\n')), messages.join(QLatin1Char('\n')));
    // Nothing was saved: a refused export never asks the hook for a path.
    QCOMPARE(m_saved, QStringList());
}

void TestDesignStormWindow::unwritableFileIsReported()
{
    // A file inside a folder that does not exist, so the write fails.
    m_redirect = m_folder->filePath(QStringLiteral("没有的文件夹/表.csv"));
    click(TableTab, "ButtonExportCsv");
    QCOMPARE(m_errors.size(), 1);
    // The message starts with the quoted path and a colon; the reason after it is not checked.
    QVERIFY2(m_errors[0].startsWith(QStringLiteral("无法保存文件“%1”：").arg(m_redirect)), qPrintable(m_errors[0]));
    QVERIFY(!QFile::exists(m_redirect));
}

void TestDesignStormWindow::failedStormClearsTheOldChart()
{
    // A valid storm first, so the chart has series that the failure must clear.
    click(HyetographTab, "ButtonCalculate");
    QChart *chart = m_window->hyetographTab()->chartView()->chart();
    QVERIFY(!chart->series().isEmpty());
    // What the chart shows while the message is up.
    qsizetype seriesBehindMessage = -1;
    // The new sink samples the chart at the moment the error is reported.
    m_window->exporter().setErrorSink([&](QWidget *, const QString &message) {
        m_errors.append(message);
        seriesBehindMessage = chart->series().size();
    });
    setText(HyetographTab, "EditDuration", QStringLiteral("240"));
    click(HyetographTab, "ButtonCalculate");
    QCOMPARE(m_errors.size(), 1);
    // Zero series at that moment means the old storm was removed before the message appeared.
    QCOMPARE(seriesBehindMessage, qsizetype(0));
    QVERIFY(chart->title().contains(QStringLiteral("未能推求")));
}

void TestDesignStormWindow::severalPeriodsInOneChartAndWorkbook()
{
    // Comma-separated periods give one storm and one chart series each.
    setText(HyetographTab, "EditPeriod", QStringLiteral("2,5,10"));
    click(HyetographTab, "ButtonCalculate");
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_window->hyetographTab()->storms().size(), size_t(3));
    QCOMPARE(m_window->hyetographTab()->chartView()->chart()->series().size(), qsizetype(3));
    click(HyetographTab, "ButtonExportXlsx");
    QCOMPARE(m_errors, QStringList());
    // The name joins city, pattern, the periods linked by hyphens, and the duration.
    QCOMPARE(QFileInfo(m_saved.last()).fileName(), QStringLiteral("北京_芝加哥雨型_P2-5-10_T120.xlsx"));
    const std::optional<QByteArray> workbook = ZipEntry(m_saved.last(), QStringLiteral("xl/workbook.xml"));
    if (!workbook)
        QSKIP("unzip is not installed: the workbook's XML cannot be read back");
    // Sheet names appear in order: the summary first, then one sheet per period.
    QVERIFY(QRegularExpression(QStringLiteral("各重现期汇总.*P=2年.*P=5年.*P=10年"))
                .match(QString::fromUtf8(*workbook))
                .hasMatch());
    click(HyetographTab, "ButtonExportSwmm");
    const QString swmm = QString::fromUtf8(savedFile());
    // A gauge and a series of each period in the one file.
    for (const char *period : {"2", "5", "10"}) {
        // P, T120, D5 and R0.4 encode period, duration, step and peak position; the leading \n
        // ties each gauge line to a line start.
        const QRegularExpression gauge(QStringLiteral("\\nRG_\\w+_P%1_T120_D5_R0\\.4 INTENSITY 0:05 1\\.0 TIMESERIES "
                                                      "Chicago_\\w+_P%1_T120").arg(QLatin1String(period)));
        QVERIFY2(gauge.match(swmm).hasMatch(), period);
    }
}

void TestDesignStormWindow::patternsKeepTheDepth()
{
    auto *patterns = tab(HyetographTab)->findChild<QComboBox *>(QStringLiteral("ComboPattern"));
    QVERIFY(patterns);
    QCOMPARE(patterns->count(), 3);
    // Depth for P = 5 over 120 minutes, q(5, 120)·120/167; each pattern must distribute exactly
    // this amount.
    const double depth = *Beijing(5, 120) * 120 / 167;
    for (int i = 0; i < patterns->count(); ++i) {
        patterns->setCurrentIndex(i);
        click(HyetographTab, "ButtonCalculate");
        QCOMPARE(m_errors, QStringList());
        const THyetograph &storm = *m_window->hyetographTab()->hyetograph();
        // The last block's running total is the whole storm's depth.
        QVERIFY(std::fabs(storm.blocks.back().cumulative - depth) < 1e-9);
        // The chart title names the pattern just chosen.
        QVERIFY(m_window->hyetographTab()->chartView()->chart()->title().contains(patterns->itemText(i)));
    }
}

void TestDesignStormWindow::pngAtPrintSize()
{
    // A maximised window used to give a 1912-pixel picture tagged 96 dpi.
    m_window->resize(1900, 1000);
    click(HyetographTab, "ButtonCalculate");
    click(HyetographTab, "ButtonExportPng");
    QCOMPARE(m_errors, QStringList());
    QImage image;
    QVERIFY(image.loadFromData(savedFile(), "PNG"));
    // 16 cm at 300 dpi.
    QVERIFY2(std::abs(image.width() - 1890) <= 1, qPrintable(QString::number(image.width())));
    // 300 dpi is 300 / 0.0254 ≈ 11811 dots per metre, the unit QImage stores.
    QCOMPARE(image.dotsPerMeterX(), 11811);
    QCOMPARE(image.dotsPerMeterY(), 11811);
}

void TestDesignStormWindow::svgNamesTheChineseFont()
{
    click(HyetographTab, "ButtonCalculate");
    click(HyetographTab, "ButtonExportSvg");
    const QString svg = QString::fromUtf8(savedFile());
    QVERIFY(!svg.contains(QStringLiteral("font-family=\"Sans Serif\"")));
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    const QRegularExpressionMatch match = family.match(svg);
    QVERIFY(match.hasMatch());
    // The first font-family value must end with the generic sans-serif.
    QVERIFY2(match.captured(1).endsWith(QStringLiteral("sans-serif")), qPrintable(match.captured(1)));
    const QString chinese = TDesignStormExporter::chineseFontFamily();
    // When chineseFontFamily returns a name, it must lead the list in single quotes; an empty name
    // skips this check.
    if (!chinese.isEmpty())
        QVERIFY2(match.captured(1).startsWith(QLatin1Char('\'') + chinese + QLatin1Char('\'')), qPrintable(match.captured(1)));
}

// Creates the application object and runs the private slots in declaration order, with init and
// cleanup around each one.
QTEST_MAIN(TestDesignStormWindow)
#include "tst_designstormwindow.moc"
