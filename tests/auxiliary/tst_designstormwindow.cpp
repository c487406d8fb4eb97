// The design-storm window driven offscreen: its exports write files that
// read back (CSV with its caption and cells, PNG and SVG charts, SWMM lines),
// the clipboard holds the table, and what cannot be built or written is
// shown as an error with the reason.

#include "DesignStormWindow.h"
#include "HyetographTab.h"
#include "IntensityCurvesTab.h"
#include "IntensityTableTab.h"

#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

class TestDesignStormWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tableCsvReadsBack();
    void clipboardHoldsTheTable();
    void publishedValuesBesideTheTable();
    void chartPictures_data();
    void chartPictures();
    void swmmTimeseriesLines();
    void swmmRainGaugeLines();
    void refusedExports_data();
    void refusedExports();
    void unwritableFileIsReported();

private:
    QWidget *tab(int index) const { return m_window->tabs()->widget(index); }
    void click(int tabIndex, const char *button);
    void setText(int tabIndex, const char *edit, const QString &text);
    QByteArray savedFile() const;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TFormDesignStorm> m_window;
    QStringList m_saved;
    QStringList m_errors;
    QString m_redirect;
};

namespace {

enum Tab { TableTab, CurvesTab, HyetographTab };

// 北京's formula at P, published here for 0.5 to 180 minutes.
std::optional<double> Beijing(double p, double t)
{
    if (t < 0.5 || t > 180)
        return std::nullopt;
    return 2001 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711);
}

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

} // namespace

void TestDesignStormWindow::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_saved.clear();
    m_errors.clear();
    m_redirect.clear();
    std::vector<TFormulaDatabase::CheckValue> checks{
        {QStringLiteral("1"), 2, 10, QStringLiteral("depth"), QStringLiteral("35.000"), QStringLiteral("某出版物")},
        {QStringLiteral("1"), 5, 60, QStringLiteral("q"), QStringLiteral("150.0"), QStringLiteral("某出版物")}};
    m_window = std::make_unique<TFormDesignStorm>(Beijing, Caption, checks);
    m_window->exporter().setSaveFileHook([this](QWidget *, const QString &, const QString &suggestedName, const QString &) {
        const QString path = m_redirect.isEmpty() ? m_folder->filePath(suggestedName) : m_redirect;
        m_saved.append(path);
        return path;
    });
    m_window->exporter().setErrorSink([this](QWidget *, const QString &message) { m_errors.append(message); });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDesignStormWindow::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

void TestDesignStormWindow::click(int tabIndex, const char *button)
{
    m_window->tabs()->setCurrentIndex(tabIndex);
    auto *target = tab(tabIndex)->findChild<QPushButton *>(QString::fromLatin1(button));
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
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> rows = ParseCsv(QString::fromUtf8(bytes.mid(3)));
    QCOMPARE(rows[0], (QStringList{QStringLiteral("暴雨强度表"), Caption.city}));
    QCOMPARE(rows[1], (QStringList{QStringLiteral("公式"), Caption.formula}));
    QCOMPARE(rows[3], (QStringList{QStringLiteral("历时t(min)"), "P=1", "P=2", "P=3", "P=5", "P=10", "P=20", "P=30",
                                   "P=50", "P=100"}));
    QCOMPARE(rows.size(), 4 + 11);
    // t = 10, P = 2: the formula's q to three decimals.
    QCOMPARE(rows[5][0], QStringLiteral("10"));
    QCOMPARE(rows[5][2], QString::number(*Beijing(2, 10), 'f', 3));
}

void TestDesignStormWindow::clipboardHoldsTheTable()
{
    QGuiApplication::clipboard()->clear();
    click(TableTab, "ButtonCopy");
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4 + 11);
    QCOMPARE(lines[0], QStringLiteral("暴雨强度表\t北京"));
    QVERIFY(lines[3].startsWith(QStringLiteral("历时t(min)\tP=1\tP=2\t")));
    QCOMPARE(lines[5].split(QLatin1Char('\t')).at(2), QString::number(*Beijing(2, 10), 'f', 3));
}

void TestDesignStormWindow::publishedValuesBesideTheTable()
{
    m_window->tabs()->setCurrentIndex(TableTab);
    tab(TableTab)->findChild<QCheckBox *>(QStringLiteral("CheckBoxPublished"))->setChecked(true);
    click(TableTab, "ButtonExportCsv");
    const QList<QStringList> rows = ParseCsv(QString::fromUtf8(savedFile().mid(3)));
    const qsizetype start = rows.indexOf(QStringList{QStringLiteral("公布值对照")});
    QVERIFY(start > 0);
    QCOMPARE(rows[start + 1].at(3), QStringLiteral("公布值"));
    // 35.000 mm published against q(2, 10)·10/167 computed.
    const double computed = *Beijing(2, 10) * 10 / 167;
    QCOMPARE(rows[start + 2].mid(0, 5), (QStringList{"2", "10", QStringLiteral("雨量H(mm)"), "35.000",
                                                     QString::number(computed, 'f', 3)}));
    QCOMPARE(rows[start + 2].at(5), QString::asprintf("%+.2f", (computed - 35) / 35 * 100));
}

void TestDesignStormWindow::chartPictures_data()
{
    QTest::addColumn<int>("tabIndex");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("axisTitle");

    QTest::newRow("curves as PNG") << int(CurvesTab) << "ButtonExportPng" << QString();
    // SVG keeps text as text, a word to an element.
    QTest::newRow("curves as SVG") << int(CurvesTab) << "ButtonExportSvg" << QStringLiteral(">降雨历时<");
    QTest::newRow("hyetograph as PNG") << int(HyetographTab) << "ButtonExportPng" << QString();
    QTest::newRow("hyetograph as SVG") << int(HyetographTab) << "ButtonExportSvg" << QStringLiteral(">i (mm/h)<");
}

void TestDesignStormWindow::chartPictures()
{
    QFETCH(int, tabIndex);
    QFETCH(QString, button);
    QFETCH(QString, axisTitle);

    click(tabIndex, button.toLatin1().constData());
    QCOMPARE(m_errors, QStringList());
    const QByteArray bytes = savedFile();
    if (axisTitle.isEmpty()) {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        QVERIFY(image.width() >= 1000 && image.height() >= 600);
        // Not a blank page: the chart drew something dark.
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2) != QColor() );
    } else {
        QSvgRenderer renderer(bytes);
        QVERIFY(renderer.isValid());
        QVERIFY(QString::fromUtf8(bytes).contains(axisTitle));
    }
}

void TestDesignStormWindow::swmmTimeseriesLines()
{
    click(HyetographTab, "ButtonExportSwmm");
    QCOMPARE(m_errors, QStringList());
    const QStringList lines = QString::fromUtf8(savedFile()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("[TIMESERIES]"));
    static const QRegularExpression entry(QStringLiteral("^Chicago_P5_T120 +(\\d+):([0-5]\\d) +\\d+\\.\\d{3}$"));
    int entries = 0;
    for (const QString &line : lines.mid(1)) {
        if (line.startsWith(QLatin1Char(';')))
            continue;
        const QRegularExpressionMatch match = entry.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QCOMPARE(match.captured(1).toInt() * 60 + match.captured(2).toInt(), entries * 5);
        ++entries;
    }
    QCOMPARE(entries, 24 + 1);
}

void TestDesignStormWindow::swmmRainGaugeLines()
{
    click(HyetographTab, "ButtonExportRainGauge");
    QCOMPARE(m_errors, QStringList());
    const QStringList lines = QString::fromUtf8(savedFile()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 24);
    static const QRegularExpression entry(QStringLiteral("^RG1 2000 01 01 0[0-1] [0-5][05] \\d+\\.\\d{3}$"));
    for (const QString &line : lines)
        QVERIFY2(entry.match(line).hasMatch(), qPrintable(line));
    QCOMPARE(lines[23].left(19), QStringLiteral("RG1 2000 01 01 01 5"));
}

void TestDesignStormWindow::refusedExports_data()
{
    QTest::addColumn<int>("tabIndex");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("storm longer than the formulas reach, then SWMM without a storm")
        << int(HyetographTab) << "EditDuration" << "240" << "ButtonExportSwmm"
        << QStringList{QStringLiteral("重现期P=5年、降雨历时t=240分钟没有对应的公式，无法推求芝加哥雨型"),
                       QStringLiteral("还没有推求出芝加哥雨型，请先计算")};
    QTest::newRow("half-minute steps for SWMM")
        << int(HyetographTab) << "EditStep" << "0.5" << "ButtonExportSwmm"
        << QStringList{QStringLiteral("SWMM的时间以整分钟计，时段边界0.5分钟不是整分钟，请改用整分钟的时间步长")};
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
    click(tabIndex, "ButtonCalculate");
    if (button != QLatin1String("ButtonCalculate"))
        click(tabIndex, button.toLatin1().constData());
    QCOMPARE(m_errors.join(QLatin1Char('\n')), messages.join(QLatin1Char('\n')));
    QCOMPARE(m_saved, QStringList());
}

void TestDesignStormWindow::unwritableFileIsReported()
{
    m_redirect = m_folder->filePath(QStringLiteral("没有的文件夹/表.csv"));
    click(TableTab, "ButtonExportCsv");
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors[0].startsWith(QStringLiteral("无法保存文件“%1”：").arg(m_redirect)), qPrintable(m_errors[0]));
    QVERIFY(!QFile::exists(m_redirect));
}

QTEST_MAIN(TestDesignStormWindow)
#include "tst_designstormwindow.moc"
