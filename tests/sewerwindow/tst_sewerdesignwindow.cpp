// The storm sewer design window driven offscreen with 北京's formula from the
// shipped catalogue: what is typed or pasted designs to the core's numbers,
// a wrong cell is marked with the core's message while the rest designs, a
// network file saved is the file opened, the profile draws the table's
// levels, the pictures hold the whole chart, the exports hold the table, and
// the inputs are remembered.

#include "NumberFormat.h"
#include "SewerDesignTable.h"
#include "SewerDesignWindow.h"
#include "SewerNetworkFile.h"
#include "SewerNetworkModel.h"
#include "SewerNetworkTable.h"
#include "SewerParameterInputs.h"
#include "SewerProfileView.h"
#include "SewerResultModel.h"
#include "SewerSession.h"

#include "support/WorkbookCells.h"

#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QPushButton>
#include <QPainter>
#include <QStringEncoder>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

// Fixture that drives TFormSewerDesign with every dialog replaced by a hook: init builds a fresh
// session, temporary folder and window before each test, and the hooks record errors and questions
// and answer them from the members below.
class TestSewerDesignWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typedChainDesignsAsTheCore();
    void pastedBlock_data();
    void pastedBlock();
    void wrongCellMarkedRestDesigns();
    void networkFileRoundTrip_data();
    void networkFileRoundTrip();
    void profileHoldsTheTableLevels();
    void pngHoldsTheWholeChart();
    void svgHoldsTheWholeChart();
    void tableExports();
    void exportsRefusedWhileRowsAreLeftOut();
    void inputsAndFileRemembered();
    void engineersFileKeptOnSave();
    void closeAsksAboutUnsavedEdits_data();
    void closeAsksAboutUnsavedEdits();
    void undoAndRedo();
    void deletingRowsAsksFirst_data();
    void deletingRowsAsksFirst();
    void typingAfterAddRowFillsTheNewRow();
    void beyondTheSeriesShownWhy();
    void longPathProfileReadable();
    void openingExplainsInChinese_data();
    void openingExplainsInChinese();

private:
    // Builds a window that keeps its settings in options.ini inside m_folder and has all its hooks
    // installed; used by init and again after a close to see what was remembered.
    std::unique_ptr<TFormSewerDesign> newWindow();
    // Edits one network cell as a user would: opens the editor, replaces the text, presses Return
    // and lets the edit commit.
    void type(int row, int column, const QString &text);
    // The core's table of the window's rows and parameters.
    TTextRows coreRows() const;
    // Sets the path the save hook will return, then runs the click; returns that path so the
    // caller can read the file written there.
    QString saveThrough(const std::function<void()> &click, const QString &name);
    // Returns an empty array when the file cannot be opened, so a missing export fails the
    // comparison instead of stopping the test.
    QByteArray bytesOf(const QString &path) const;
    // Opens docs/sewer-example.csv through the Open button, because the open hook returns Example.
    void openExample();

    // Source of the intensity function for 北京 北京 that both the window and coreRows use.
    std::unique_ptr<SewerSession> m_session;
    TIntensityAt m_intensityAt;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TFormSewerDesign> m_window;
    // Every message sent to the window's error sink, in order; cleared in init.
    QStringList m_errors;
    // What the save hook returns; an empty string until saveThrough or a test sets it.
    QString m_nextSave;
    // Both the unsaved-edits question and the deletion confirmation append here, in the order they
    // are asked.
    QStringList m_questions;
    // Answer given to the unsaved-edits question; reset to Discard before each test.
    TSewerWindowFiles::UnsavedAnswer m_unsavedAnswer = TSewerWindowFiles::UnsavedAnswer::Discard;
    // Answer given to the deletion confirmation; true means delete.
    bool m_confirmDeletion = true;
};

namespace {

// The formula text carries a full-width colon; the same caption is given to the window and used to
// build the expected exports.
const TDesignStormCaption Caption{QStringLiteral("北京 北京"), QStringLiteral("1：q=2001(1+0.811lgP)/(t+8)^0.711")};
// Path fixed at build time from OMBROLEX_SOURCE_DIR.
const QString Example = QStringLiteral(OMBROLEX_SOURCE_DIR "/docs/sewer-example.csv");

// One of three segments in a chain J1 → J2 → J3 → O1, in the eight input columns; i must be 0, 1
// or 2.
QStringList Chain(int i)
{
    const QStringList rows[] = {
        {"Y1", "J1", "J2", "120", "1.2", "0.65", "46.2", "45.95"},
        {"Y2", "J2", "J3", "110", "0.95", "0.7", "45.95", "45.7"},
        {"Y3", "J3", "O1", "130", "1.1", "0.6", "45.7", "45.52"},
    };
    return rows[i];
}

} // namespace

void TestSewerDesignWindow::init()
{
    m_session = std::make_unique<SewerSession>();
    m_intensityAt = m_session->intensityAt(QStringLiteral("北京"), QStringLiteral("北京"));
    // A new folder per test, so options.ini and saved files from one test never reach another; the
    // previous folder is removed when this replaces it.
    m_folder = std::make_unique<QTemporaryDir>();
    m_errors.clear();
    m_questions.clear();
    m_unsavedAnswer = TSewerWindowFiles::UnsavedAnswer::Discard;
    m_confirmDeletion = true;
    // Created last, after the answers are reset, so the hooks start from the defaults.
    m_window = newWindow();
}

void TestSewerDesignWindow::cleanup()
{
    m_window.reset();
    m_session.reset();
}

std::unique_ptr<TFormSewerDesign> TestSewerDesignWindow::newWindow()
{
    // The settings file sits in the test's temporary folder, not the user's.
    auto window = std::make_unique<TFormSewerDesign>(m_intensityAt, Caption, m_folder->filePath("options.ini"));
    // Messages are collected instead of shown, so the tests can check them and never block on a
    // box.
    window->files().setErrorSink([this](QWidget *, const QString &message) { m_errors.append(message); });
    // Ignores the dialog's arguments and returns m_nextSave, whatever the title, folder or filter.
    window->files().setSaveFileHook([this](QWidget *, const QString &, const QString &, const QString &) { return m_nextSave; });
    // Every Open picks the example unless a test installs its own hook, as
    // openingExplainsInChinese does.
    window->files().setOpenFileHook([](QWidget *, const QString &, const QString &, const QString &) { return Example; });
    window->files().setUnsavedQuestion([this](QWidget *, const QString &question) {
        m_questions.append(question);
        return m_unsavedAnswer;
    });
    window->files().setConfirmation([this](QWidget *, const QString &question) {
        m_questions.append(question);
        return m_confirmDeletion;
    });
    // Shown so focus, key events, visibility and close behave as on screen.
    window->show();
    return window;
}

void TestSewerDesignWindow::type(int row, int column, const QString &text)
{
    QTableView *table = m_window->networkTable();
    const QModelIndex index = m_window->networkModel()->index(row, column);
    table->setCurrentIndex(index);
    table->edit(index);
    // The editor is sought as the cell's index widget and, failing that, as the widget with focus.
    auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(index) ? table->indexWidget(index) : QApplication::focusWidget());
    QVERIFY2(editor, "no cell editor opened");
    // Selecting first makes the typed text replace the cell's old text instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits what was typed on the next turn of the event loop.
    QCoreApplication::processEvents();
}

TTextRows TestSewerDesignWindow::coreRows() const
{
    // Reads the window's raw rows with the core's table reader and designs them with the window's
    // parameters; it dereferences reading.network, so the rows must read into a network.
    const TSewerTableReading reading = ReadSewerNetworkTable(m_window->networkModel()->rows());
    const TSewerDesign design = DesignSewerNetwork(*reading.network, m_intensityAt, m_window->parameterInputs()->parameters());
    // Row 0 is the header, so result row r compares with element r + 1.
    return SewerDesignRows(design);
}

QString TestSewerDesignWindow::saveThrough(const std::function<void()> &click, const QString &name)
{
    m_nextSave = m_folder->filePath(name);
    click();
    return m_nextSave;
}

QByteArray TestSewerDesignWindow::bytesOf(const QString &path) const
{
    QFile file(path);
    // Empty on failure, so missing files compare unequal rather than crash.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestSewerDesignWindow::openExample()
{
    m_window->ButtonOpenClick();
    QCOMPARE(m_window->networkFile(), Example);
    QVERIFY(m_errors.isEmpty());
}

void TestSewerDesignWindow::typedChainDesignsAsTheCore()
{
    // Edit 0 is the return period P; inputsAndFileRemembered checks that its text reaches
    // parameters.period.
    m_window->parameterInputs()->edit(0)->setText(QStringLiteral("3"));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 8; ++c)
            type(r, c, Chain(r)[c]);
    }
    // Row 1 read back holds exactly what was typed into it.
    QCOMPARE(m_window->networkModel()->rows()[1].mid(0, 8), Chain(1));
    const TTextRows expected = coreRows();
    // One result row per segment, without the header that coreRows includes.
    QCOMPARE(m_window->resultModel()->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(m_window->resultModel()->rowCells(r), expected[r + 1]);
    // The manual's example: Y1 at P=3 is 600 mm carrying 277.27 L/s.
    QCOMPARE(m_window->resultModel()->rowCells(0)[10], QStringLiteral("277.27"));
    // Column 10 is Q and column 11 the diameter in mm.
    QCOMPARE(m_window->resultModel()->rowCells(0)[11], QStringLiteral("600"));
    QCOMPARE(m_window->statusLabel()->text(), QStringLiteral("已计算3个管段。"));
}

void TestSewerDesignWindow::pastedBlock_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    // Tab-separated cells with CR LF line ends, one line per segment.
    const QString cells = Chain(0).join('\t') + "\r\n" + Chain(1).join('\t') + "\r\n" + Chain(2).join('\t') + "\r\n";
    QTest::newRow("cells from a spreadsheet at the first cell") << cells << 0 << 0;
    QStringList shifted;
    for (int r = 0; r < 3; ++r)
        shifted.append(Chain(r).mid(1).join('\t'));
    // The block lacks the names, is pasted at row 3, column 1, and runs past the rows there are,
    // so the table must grow.
    QTest::newRow("a block from the second column, past the rows there are") << shifted.join('\n') << 3 << 1;
    // The header row names the columns in another order, with full-width brackets and hm² and one
    // unnamed column of x; the paste must place each value by its name and drop the unnamed one.
    QTest::newRow("a header row in another order with an unnamed column")
        << QStringLiteral("终点\t管段\t\t起点\t管长(m)\t汇水面积（hm²）\t径流系数\t起点地面标高(m)\t终点地面标高(m)\n"
                          "J2\tY1\tx\tJ1\t120\t1.2\t0.65\t46.2\t45.95\n"
                          "J3\tY2\tx\tJ2\t110\t0.95\t0.7\t45.95\t45.7\n"
                          "O1\tY3\tx\tJ3\t130\t1.1\t0.6\t45.7\t45.52\n")
        << 0 << 0;
}

void TestSewerDesignWindow::pastedBlock()
{
    QFETCH(QString, clipboard);
    QFETCH(int, row);
    QFETCH(int, column);
    QApplication::clipboard()->setText(clipboard);
    m_window->networkTable()->setCurrentIndex(m_window->networkModel()->index(row, column));
    m_window->pasteClipboard();
    // When the block started at column 1 the names are missing; they are typed per row so the
    // segments can design.
    for (int r = 0; r < 3 && column > 0; ++r)
        type(row + r, 0, Chain(r)[0]);

    const TTextRows &rows = m_window->networkModel()->rows();
    // The table keeps at least 5 rows: pasting 3 rows at row 0 leaves 5, and pasting at row 3
    // needs rows 3 to 5, so 6.
    QCOMPARE(rows.size(), qsizetype(std::max(5, row + 3)));
    for (int r = 0; r < 3; ++r)
        QCOMPARE(rows[row + r].mid(0, 8), Chain(r));
    QVERIFY(m_errors.isEmpty());
    const TTextRows expected = coreRows();
    QCOMPARE(m_window->resultModel()->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(m_window->resultModel()->rowCells(r), expected[r + 1]);
}

void TestSewerDesignWindow::wrongCellMarkedRestDesigns()
{
    // The example has 10 segments, Y1 to Y10.
    openExample();
    // Y9 (row 9) drains through Y10 into J5; the main line above J5 still designs.
    type(8, 4, QStringLiteral("0.7S"));
    TSewerNetworkModel *model = m_window->networkModel();
    const QString message = QStringLiteral("第9行（管段Y9）的“汇水面积(hm2)”不是数：0.7S");
    // The core's message is shown as the cell's problem and tooltip, and only that cell gets a
    // background.
    QCOMPARE(model->problemAt(8, 4), message);
    QCOMPARE(model->data(model->index(8, 4), Qt::ToolTipRole).toString(), message);
    QVERIFY(model->data(model->index(8, 4), Qt::BackgroundRole).isValid());
    QVERIFY(!model->data(model->index(8, 3), Qt::BackgroundRole).isValid());
    // The wrong text stays in the cell as typed, so it can be corrected.
    QCOMPARE(model->rows()[8][4], QStringLiteral("0.7S"));

    TSewerResultModel *result = m_window->resultModel();
    // Rows left out keep their places, so all 10 rows are still listed.
    QCOMPARE(result->rowCount(), 10);
    QCOMPARE(result->rowKind(8), TSewerResultModel::RowKind::LeftOut);
    QCOMPARE(result->rowCells(8).back(), message);
    // Y10 takes Y9's flow, so it is left out with a message naming Y9.
    QCOMPARE(result->rowCells(9).back(), QStringLiteral("上游管段Y9有误，本段未计算"));
    // Y4 ends at J5 and designs; Y5 below J5 would miss Y9's flow and does not.
    QCOMPARE(result->rowKind(3), TSewerResultModel::RowKind::Designed);
    QCOMPARE(result->rowCells(4).back(), QStringLiteral("上游管段Y10未计算，本段也未计算"));
    // Rows upstream of the fault still match the core's design.
    QCOMPARE(result->rowCells(0), coreRows()[1]);
    // Rows 5, 6, 9 and 10 counted from 1 are Y5, Y6, Y9 and Y10.
    QVERIFY(m_window->statusLabel()->text().contains(QStringLiteral("第5、6、9、10行有误或在有误管段的下游")));

    type(8, 4, QStringLiteral("0.75"));
    QCOMPARE(model->problemAt(8, 4), QString());
    // Once corrected, Y10's row matches the core again (core row 10, after the header).
    QCOMPARE(result->rowCells(9), coreRows()[10]);
}

void TestSewerDesignWindow::networkFileRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QFile file(Example);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray example = file.readAll();
    QTest::newRow("the example as shipped") << example;
    QStringEncoder gbk("GBK");
    // The example re-encoded to GBK with every LF as CR LF; a save must give back the same
    // encoding and line ends.
    QTest::newRow("GBK with CR LF")
        << QByteArray(gbk.encode(QString::fromUtf8(example.mid(3)).replace(u'\n', QStringLiteral("\r\n"))));
}

void TestSewerDesignWindow::networkFileRoundTrip()
{
    QFETCH(QByteArray, bytes);
    const QString opened = m_folder->filePath(QStringLiteral("管网.csv"));
    QFile file(opened);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    m_window->openNetworkFile(opened);
    QCOMPARE(m_window->resultModel()->rowCount(), 10);
    const QString saved = saveThrough([this] { m_window->ButtonSaveAsClick(); }, QStringLiteral("另存.csv"));
    QVERIFY(m_errors.isEmpty());
    // Save As must write the opened bytes back unchanged, whichever encoding and line ends they
    // had.
    QCOMPARE(bytesOf(saved), bytes);
}

void TestSewerDesignWindow::profileHoldsTheTableLevels()
{
    openExample();
    // The profile starts from J1 by default.
    QCOMPARE(m_window->profileHeads()->currentData().toString(), QStringLiteral("J1"));
    TSewerProfileView *view = m_window->profileView();
    // The longest path J1 → O1 runs through the rows of Y1 … Y6.
    const QList<QPointF> ground = view->groundSeries()->points();
    const QList<QPointF> invert = view->invertSeries()->points();
    const QList<QPointF> crown = view->crownSeries()->points();
    QCOMPARE(ground.size(), 7);
    // Ground has one point per manhole, 7 for 6 segments; invert and crown have two per segment,
    // its start and its end, so a drop at a manhole shows as a step.
    QCOMPARE(invert.size(), 12);
    // As the table prints: three decimals, half up.
    const auto text = [](double value) {
        return QString::number(std::copysign(RoundHalfUp(3, std::fabs(value)), value), 'f', 3);
    };
    double chainage = 0;
    // Columns 15 and 16 are ground levels, 17 and 18 invert levels at the start and end, 11 the
    // diameter in mm, 12 the slope and 3 the length.
    for (int s = 0; s < 6; ++s) {
        const QStringList row = m_window->resultModel()->rowCells(s);
        QCOMPARE(ground[s].x(), chainage);
        QCOMPARE(text(ground[s].y()), row[15]);
        QCOMPARE(text(ground[s + 1].y()), row[16]);
        QCOMPARE(text(invert[2 * s].y()), row[17]);
        QCOMPARE(text(invert[2 * s + 1].y()), row[18]);
        // Crown minus invert at the end of a segment is its diameter in metres, e.g. 600 mm gives
        // 0.600.
        QCOMPARE(text(crown[2 * s + 1].y() - invert[2 * s + 1].y()), text(row[11].toDouble() / 1000));
        QVERIFY(view->labelTexts().contains(QStringLiteral("DN%1\ni=%2‰\nL=%3m").arg(row[11], row[12], row[3])));
        // Each manhole's x is the sum of the lengths upstream of it.
        chainage += row[3].toDouble();
    }
    // The outlet is labelled with its name and level.
    QVERIFY(view->labelTexts().contains(QStringLiteral("O1\n44.900")));

    // From J9 the path has 4 segments, so 5 ground points, ending at 95 + 105 + 140 + 90 = 430 m.
    m_window->profileHeads()->setCurrentIndex(m_window->profileHeads()->findData(QStringLiteral("J9")));
    QCOMPARE(view->groundSeries()->count(), 5);
    QCOMPARE(view->groundSeries()->points().last().x(), 95.0 + 105 + 140 + 90);
}

void TestSewerDesignWindow::pngHoldsTheWholeChart()
{
    openExample();
    TSewerProfileView *view = m_window->profileView();
    const QString path = saveThrough([this] { m_window->ButtonExportPngClick(); }, QStringLiteral("profile.png"));
    QVERIFY(m_errors.isEmpty());
    const QImage image(path);
    // The picture is drawn at twice the viewport's size.
    QCOMPARE(image.size(), view->viewport()->size() * 2);

    // The title is centred over the picture and as wide as its text: the
    // whole chart is drawn once at twice the size, not its corner blown up.
    const int band = int(view->chart()->plotArea().top() * 2) - 40;
    int left = image.width();
    int right = -1;
    for (int y = 0; y < band; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // The title's width on screen, doubled, is what the picture's title should measure.
    const double expected = QFontMetricsF(view->chart()->titleFont()).horizontalAdvance(view->chart()->title()) * 2;
    QVERIFY2(right > left, "no title in the picture");
    // Windows fits text to whole pixels at each size: the title drawn at
    // twice the size is narrower there than twice its width on screen.
#ifdef Q_OS_WIN
    constexpr double tolerance = 0.12;
#else
    constexpr double tolerance = 0.08;
#endif
    QVERIFY2(std::abs((right - left) - expected) < expected * tolerance,
             qPrintable(QStringLiteral("title %1 px wide, its text %2").arg(right - left).arg(expected)));
    // The title's centre must lie within 3 % of the picture's width from its middle.
    QVERIFY(std::abs((left + right) / 2.0 - image.width() / 2.0) < image.width() * 0.03);
}

void TestSewerDesignWindow::svgHoldsTheWholeChart()
{
    openExample();
    TSewerProfileView *view = m_window->profileView();
    const QString path = saveThrough([this] { m_window->ButtonExportSvgClick(); }, QStringLiteral("profile.svg"));
    QVERIFY(m_errors.isEmpty());
    QSvgRenderer svg(path);
    QVERIFY(svg.isValid());
    // The SVG is sized to the viewport itself, not doubled as the PNG is.
    QCOMPARE(svg.viewBox(), QRect(QPoint(0, 0), view->viewport()->size()));
    // Exported from the table's tab: the chart is laid out first, not drawn at a hidden widget's size.
    QVERIFY(svg.viewBox().width() >= view->minimumWidth());
    QVERIFY(QString::fromUtf8(bytesOf(path)).contains(view->chart()->title()));
    // Every font list names the family Qt draws Chinese with, then generic
    // ones, for viewers without Qt's fallback.
    const QString chinese = QRawFont::fromFont(view->chart()->font(), QFontDatabase::SimplifiedChinese).familyName();
    QVERIFY(!chinese.isEmpty());
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    int lists = 0;
    // lists counts each font-family attribute; at least one is required so the check is not
    // vacuous.
    for (auto match = family.globalMatch(QString::fromUtf8(bytesOf(path))); match.hasNext(); ++lists) {
        const QString names = match.next().captured(1);
        QVERIFY2(names.contains(QLatin1Char('\'') + chinese + QLatin1Char('\'')) && names.endsWith(QStringLiteral(", sans-serif")),
                 qPrintable(names));
    }
    QVERIFY(lists > 0);

    // Drawn, it reaches from side to side and from the title to the legend.
    QImage image(svg.viewBox().size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    QRect drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 160)
                drawn |= QRect(x, y, 1, 1);
        }
    }
    // The drawing must reach within 10 % of each side, within 15 % of the top and past 75 % of the
    // height.
    QVERIFY2(drawn.left() < image.width() * 0.1 && drawn.right() > image.width() * 0.9
                 && drawn.top() < image.height() * 0.15 && drawn.bottom() > image.height() * 0.75,
             qPrintable(QStringLiteral("drawn %1×%2 of %3×%4").arg(drawn.width()).arg(drawn.height()).arg(image.width()).arg(image.height())));
}

void TestSewerDesignWindow::tableExports()
{
    openExample();
    const TSewerTableReading reading = ReadSewerNetworkTable(m_window->networkModel()->rows());
    // The expected table is built by the core from the window's design and the same caption, so
    // each export is compared with it.
    const TTextRows table = CaptionedSewerDesignRows(*m_window->design(), Caption);

    m_window->ButtonCopyClick();
    QCOMPARE(QApplication::clipboard()->text(), TabSeparatedText(table));
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("管段\t起点\t终点\t管长(m)")));

    const QString csv = saveThrough([this] { m_window->ButtonExportCsvClick(); }, QStringLiteral("table.csv"));
    QCOMPARE(bytesOf(csv), CsvFileBytes(table));
    // The CSV begins with a UTF-8 byte order mark and ends its lines with CR LF.
    QVERIFY(bytesOf(csv).startsWith("\xEF\xBB\xBF") && bytesOf(csv).contains("\r\n"));

    // The workbook holds the same table: q a number to three decimals, the
    // row of Y6 (taking the upstream flow) filled as the window shows it.
    const QString xlsx = saveThrough([this] { m_window->ButtonExportExcelClick(); }, QStringLiteral("table.xlsx"));
    // An xlsx file is a zip, whose data starts with "PK".
    QVERIFY(bytesOf(xlsx).startsWith("PK"));
    // Without unzip the workbook cannot be read back, and only the zip signature above is checked.
    if (const std::optional<TWorkbookCells> cells = TWorkbookCells::read(xlsx)) {
        QCOMPARE(cells->at(QStringLiteral("A1"))->value, table[0][0]);
        // J5 is row index 4, column 9: the first segment's q.
        const TWorkbookCell q = *cells->at(QStringLiteral("J5"));
        QVERIFY(q.number);
        QCOMPARE(q.value.toDouble(), table[4][9].toDouble());
        QCOMPARE(q.format, QStringLiteral("0.000"));
        // Sheet row 10 is table row 9, the sixth segment Y6; sheet row 9 (Y5) has no fill.
        QCOMPARE(cells->at(QStringLiteral("A10"))->value, QStringLiteral("Y6"));
        QCOMPARE(cells->at(QStringLiteral("A10"))->fill, QStringLiteral("FFFFF2C2"));
        QCOMPARE(cells->at(QStringLiteral("A9"))->fill, QString());
    }

    const QString swmm = saveThrough([this] { m_window->ButtonSaveSwmmClick(); }, QStringLiteral("net.inp"));
    const QString input = QString::fromUtf8(bytesOf(swmm));
    QVERIFY(input.contains(QStringLiteral("[CONDUITS]")));
    // Y10 begins a line after CR LF, so the SWMM conduits use CR LF line ends.
    QVERIFY(input.contains(QStringLiteral("\r\nY10 ")));
    QVERIFY(m_errors.isEmpty());
}

void TestSewerDesignWindow::exportsRefusedWhileRowsAreLeftOut()
{
    openExample();
    // A negative length makes Y1 wrong, and everything downstream of it is left out.
    type(0, 3, QStringLiteral("-120"));
    m_nextSave = m_folder->filePath(QStringLiteral("never.csv"));
    m_window->ButtonExportCsvClick();
    m_window->ButtonExportExcelClick();
    m_window->ButtonSaveSwmmClick();
    // Each of the three exports refuses with one message, and none of them writes the file.
    QCOMPARE(m_errors.size(), 3);
    QCOMPARE(m_errors.first(), QStringLiteral("管网表第1、2、3、4、5、6行有误或在有误管段的下游，没有计算：请先改正标红的格子再导出。"));
    QVERIFY(!QFile::exists(m_nextSave));
    QCOMPARE(m_window->networkModel()->problemAt(0, 3), QStringLiteral("管段Y1（第1行）的管长应大于0且不大于10000m，现为-120m。"));
}

void TestSewerDesignWindow::inputsAndFileRemembered()
{
    openExample();
    m_window->parameterInputs()->edit(0)->setText(QStringLiteral("5"));
    m_window->parameterInputs()->edit(4)->setText(QStringLiteral("1.0"));
    // Closing writes the inputs and the open file into options.ini.
    m_window->close();
    QVERIFY(m_errors.isEmpty());
    m_window.reset();

    // The new window reads the same options.ini, since m_folder is unchanged within the test.
    m_window = newWindow();
    QCOMPARE(m_window->networkFile(), Example);
    QCOMPARE(m_window->parameterInputs()->edit(0)->text(), QStringLiteral("5"));
    QCOMPARE(m_window->parameterInputs()->edit(4)->text(), QStringLiteral("1.0"));
    QCOMPARE(m_window->design()->parameters.period, 5.0);
    QCOMPARE(m_window->design()->parameters.minimumCover, 1.0);
    QCOMPARE(m_window->resultModel()->rowCount(), 10);
    const QString ini = QString::fromUtf8(bytesOf(m_folder->filePath("options.ini")));
    QVERIFY(ini.contains(QStringLiteral("[SewerDesign]")));
}

namespace {

// GBK as Excel saves it, with headers in full-width brackets, two columns of
// the engineer's own and no 管径 or 坡度 column.
QByteArray EngineersFile()
{
    QStringEncoder gbk("GBK");
    return gbk.encode(QStringLiteral(
        "管段,道路名称,起点,终点,管长（m）,汇水面积（hm2）,径流系数,起点地面标高（m）,终点地面标高（m）,设计人备注\r\n"
        "Y1,人民路,J1,J2,120,1.2,0.65,46.2,45.95,\"待复核,见图3\"\r\n"
        "Y2,人民路,J2,O1,110,0.95,0.7,45.95,45.7,\r\n"));
}

} // namespace

void TestSewerDesignWindow::engineersFileKeptOnSave()
{
    const QString path = m_folder->filePath(QStringLiteral("管网.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(EngineersFile());
    file.close();
    m_window->openNetworkFile(path);
    QCOMPARE(m_window->resultModel()->rowCount(), 2);
    // Opening a file is not an edit.
    QVERIFY(!m_window->hasUnsavedEdits());
    m_window->ButtonSaveClick();
    QVERIFY(m_errors.isEmpty());
    // Saving unchanged rows gives back the engineer's file byte for byte: GBK, extra columns,
    // brackets, quoting and CR LF.
    QCOMPARE(bytesOf(path), EngineersFile());

    type(1, 3, QStringLiteral("115"));
    QVERIFY(m_window->hasUnsavedEdits());
    m_window->ButtonSaveClick();
    QVERIFY(m_errors.isEmpty());
    QVERIFY(!m_window->hasUnsavedEdits());
    // Only the edited length changes; every other byte stays as it was.
    QCOMPARE(bytesOf(path), EngineersFile().replace(QByteArray("O1,110"), QByteArray("O1,115")));
}

void TestSewerDesignWindow::closeAsksAboutUnsavedEdits_data()
{
    // The answer is passed as int and cast back to UnsavedAnswer when used.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    QTest::newRow("保存") << int(TSewerWindowFiles::UnsavedAnswer::Save) << true << true;
    QTest::newRow("不保存") << int(TSewerWindowFiles::UnsavedAnswer::Discard) << true << false;
    QTest::newRow("取消") << int(TSewerWindowFiles::UnsavedAnswer::Cancel) << false << false;
}

void TestSewerDesignWindow::closeAsksAboutUnsavedEdits()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);

    const QString path = m_folder->filePath(QStringLiteral("管网.csv"));
    QVERIFY(QFile::copy(Example, path));
    // The copy is made writable by its owner so the Save answer can write it.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray before = bytesOf(path);
    m_window->openNetworkFile(path);
    // Nothing changed: no question.
    QVERIFY(m_window->close());
    QVERIFY(m_questions.isEmpty());
    m_window->show();

    type(0, 3, QStringLiteral("125"));
    m_unsavedAnswer = TSewerWindowFiles::UnsavedAnswer(answer);
    // Save and Discard let the window close; Cancel keeps it open.
    QCOMPARE(m_window->close(), closed);
    QCOMPARE(m_questions.size(), 1);
    // The question names the file that would be saved.
    QVERIFY(m_questions.front().contains(QStringLiteral("管网.csv")));
    QCOMPARE(m_window->isVisible(), !closed);
    // The file changes only when the answer was Save.
    QCOMPARE(bytesOf(path) != before, saved);
    if (saved)
        QCOMPARE(ReadSewerFile(bytesOf(path)).rows[0][3], QStringLiteral("125"));
}

void TestSewerDesignWindow::undoAndRedo()
{
    openExample();
    TSewerNetworkModel *model = m_window->networkModel();
    QTableView *table = m_window->networkTable();
    const TTextRows opened = model->rows();
    // The model's rows after each step, starting from the opened file; undo must pass back through
    // each of them.
    QList<TTextRows> states{opened};

    type(0, 3, QStringLiteral("125"));
    states.append(model->rows());
    // Two cells pasted at row 1, column 4 fill columns 4 and 5.
    QApplication::clipboard()->setText(QStringLiteral("0.5\t0.55"));
    table->setCurrentIndex(model->index(1, 4));
    m_window->pasteClipboard();
    states.append(model->rows());
    m_window->ButtonAddRowClick();
    states.append(model->rows());
    table->setCurrentIndex(model->index(2, 0));
    table->selectionModel()->select(model->index(2, 0), QItemSelectionModel::ClearAndSelect);
    m_window->ButtonDeleteRowClick();
    states.append(model->rows());
    // One row added and one deleted leave the row count as opened; deleting row 2 moves opened row
    // 3 up.
    QCOMPARE(model->rowCount(), opened.size());
    QCOMPARE(model->rows()[2], opened[3]);

    // Ctrl+Z back through every step, Ctrl+Y forward again.
    QApplication::setActiveWindow(m_window.get());
    table->setFocus();
    // Four undos, each returning to the state before its step, down to the opened rows.
    for (qsizetype i = states.size() - 2; i >= 0; --i) {
        QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY2(model->rows() == states[i], qPrintable(QStringLiteral("undone to step %1").arg(i)));
    }
    // Undone back to the opened rows, nothing counts as unsaved.
    QVERIFY(!m_window->hasUnsavedEdits());
    for (qsizetype i = 1; i < states.size(); ++i) {
        QTest::keyClick(table, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(model->rows(), states[i]);
    }
    // The design follows.
    QCOMPARE(m_window->resultModel()->rowCount(), int(opened.size()) - 1);
}

void TestSewerDesignWindow::deletingRowsAsksFirst_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("删除") << true;
    QTest::newRow("取消") << false;
}

void TestSewerDesignWindow::deletingRowsAsksFirst()
{
    QFETCH(bool, confirmed);
    openExample();
    TSewerNetworkModel *model = m_window->networkModel();
    QTableView *table = m_window->networkTable();
    table->selectionModel()->select(model->index(1, 0), QItemSelectionModel::ClearAndSelect);
    // Cells in rows 1 and 3 are selected, in different columns; each row with a selected cell is
    // deleted.
    table->selectionModel()->select(model->index(3, 2), QItemSelectionModel::Select);
    m_confirmDeletion = confirmed;
    m_window->ButtonDeleteRowClick();
    // The question lists the rows counted from 1, 2 and 4, and names Ctrl+Z.
    QCOMPARE(m_questions, QStringList{QStringLiteral("删除第2、4行？（可按Ctrl+Z撤销）")});
    // Confirmed, 10 rows become 8; refused, all 10 stay.
    QCOMPARE(model->rowCount(), confirmed ? 8 : 10);
}

void TestSewerDesignWindow::typingAfterAddRowFillsTheNewRow()
{
    QApplication::setActiveWindow(m_window.get());
    // Key events need an active window to reach the focus widget.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto *add = m_window->findChild<QPushButton *>(QStringLiteral("ButtonAddRow"));
    QVERIFY(add);
    add->setFocus();
    QTest::mouseClick(add, Qt::LeftButton);
    const int row = m_window->networkModel()->rowCount() - 1;
    // A new window has 5 rows, so the added row is index 5.
    QCOMPARE(row, 5);
    // Each key goes where the keyboard is, as typing does.
    QCOMPARE(QApplication::focusWidget(), m_window->networkTable());
    // Keys are sent to whatever has focus after each one, so once the first key opens an editor
    // the next goes into it.
    for (const char key : {'Y', '9'})
        QTest::keyClick(QApplication::focusWidget(), key);
    // Tab commits the typed text to the cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(m_window->networkModel()->rows()[row][0], QStringLiteral("Y9"));
}

void TestSewerDesignWindow::beyondTheSeriesShownWhy()
{
    // 900 hm² into one pipe: no pipe of the series carries it.
    const QStringList cells{"D1", "J1", "J2", "100", "900", "0.9", "50", "49.9"};
    for (int c = 0; c < 8; ++c)
        type(0, c, cells[c]);
    QVERIFY(m_window->design());
    // D1 is the only segment beyond the series; it gets a message and no levels (column 17 is
    // empty).
    QCOMPARE(m_window->design()->segmentsExceedingSeries(), QStringList{QStringLiteral("D1")});
    QVERIFY(m_window->statusLabel()->text().contains(QStringLiteral("管段D1超出管径系列：需双管、箱涵或调整管网")));
    QVERIFY(m_window->resultModel()->rowCells(0).back().contains(QStringLiteral("超出管径系列：需双管、箱涵或调整管网")));
    QCOMPARE(m_window->resultModel()->rowCells(0)[17], QString());
    const QString swmm = saveThrough([this] { m_window->ButtonSaveSwmmClick(); }, QStringLiteral("大.inp"));
    // No SWMM file is written while a segment is beyond the series, and the refusal names SWMM.
    QVERIFY(!QFile::exists(swmm));
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_errors.front().contains(QStringLiteral("不能生成SWMM文件")));
}

void TestSewerDesignWindow::longPathProfileReadable()
{
    // 20 segments of 60 m along a gently falling street.
    QString text = QStringLiteral("管段,起点,终点,管长(m),汇水面积(hm2),径流系数,起点地面标高(m),终点地面标高(m)\n");
    for (int i = 1; i <= 20; ++i) {
        text += QStringLiteral("Y%1,J%1,J%2,60,0.4,0.6,%3,%4\n")
                    .arg(i)
                    .arg(i + 1)
                    .arg(50 - 0.06 * (i - 1), 0, 'f', 2)
                    .arg(50 - 0.06 * i, 0, 'f', 2);
    }
    const QString path = m_folder->filePath(QStringLiteral("长管线.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    m_window->openNetworkFile(path);
    // Tab 1 shows the profile; processing events lets it lay out.
    m_window->tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    TSewerProfileView *view = m_window->profileView();
    // 20 segments give 21 manholes.
    QCOMPARE(view->groundSeries()->count(), 21);

    // Every manhole has its invert and depth; none of the labels shown overlap.
    const QStringList all = view->labelTexts();
    // Each manhole's label reads "底" with its invert and "深" with its depth, three decimals each.
    QCOMPARE(all.filter(QRegularExpression(QStringLiteral("^底\\d+\\.\\d{3}\n深\\d+\\.\\d{3}$"))).size(), 21);
    // Scene rectangles of the visible text items whose text is one of the profile's labels.
    const auto shownBoxes = [view, all] {
        QList<QRectF> boxes;
        for (QGraphicsItem *item : view->chart()->childItems()) {
            auto *label = dynamic_cast<QGraphicsSimpleTextItem *>(item);
            if (label && label->isVisible() && all.contains(label->text()))
                boxes.append(label->sceneBoundingRect());
        }
        return boxes;
    };
    // Compares every pair of boxes; any intersection fails.
    const auto noOverlap = [](const QList<QRectF> &boxes) {
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            for (qsizetype j = i + 1; j < boxes.size(); ++j) {
                if (boxes[i].intersects(boxes[j]))
                    return false;
            }
        }
        return true;
    };
    QVERIFY(noOverlap(shownBoxes()));
    // How many labels the whole path shows, restored after zooming back out.
    const qsizetype wholePath = view->shownLabelTexts().size();
    QVERIFY(view->shownLabelTexts().contains(QStringLiteral("J1\n50.000")));

    // Zoomed to the first 240 m, every label there is shown.
    view->showStretch(0, 240);
    QCOMPARE(view->shownStretch(), std::make_pair(0.0, 240.0));
    QVERIFY(noOverlap(shownBoxes()));
    for (int i = 1; i <= 4; ++i)
        QVERIFY(view->shownLabelTexts().contains(QStringLiteral("J%1\n%2").arg(i).arg(50 - 0.06 * (i - 1), 0, 'f', 3)));
    // J21 lies at 1200 m, outside the shown stretch.
    QVERIFY(!view->shownLabelTexts().contains(QStringLiteral("J21\n48.800")));
    // Scrolled by a drag to the end, then back to the whole path.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(600, 200));
    // The move is sent with the left button held, so the view sees a drag from x 600 to 100.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 200), view->viewport()->mapToGlobal(QPointF(100, 200)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(100, 200));
    QVERIFY(view->shownStretch().first > 0);
    // Dragging moves the stretch but keeps its 240 m width.
    QCOMPARE(view->shownStretch().second - view->shownStretch().first, 240.0);
    view->showWholePath();
    // Showing the whole path brings back as many labels as before the zoom.
    QCOMPARE(view->shownLabelTexts().size(), wholePath);
}

void TestSewerDesignWindow::openingExplainsInChinese_data()
{
    QTest::addColumn<QString>("name"); // empty: the folder itself
    QTest::addColumn<QString>("reason");
    QTest::newRow("a missing file") << QStringLiteral("没有的.csv") << QStringLiteral("打不开：文件或文件夹不存在");
    QTest::newRow("a folder") << QString() << QStringLiteral("不是普通文件，不能作为管网文件打开。");
}

void TestSewerDesignWindow::openingExplainsInChinese()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // An empty name means the folder itself is opened.
    const QString path = name.isEmpty() ? m_folder->path() : m_folder->filePath(name);
    m_window->files().setOpenFileHook([path](QWidget *, const QString &, const QString &, const QString &) { return path; });
    m_window->ButtonOpenClick();
    QCOMPARE(m_errors.size(), 1);
    // Only the end of the message is checked, where the reason is given.
    QVERIFY2(m_errors.front().endsWith(reason), qPrintable(m_errors.front()));
}

QTEST_MAIN(TestSewerDesignWindow)
#include "tst_sewerdesignwindow.moc"
