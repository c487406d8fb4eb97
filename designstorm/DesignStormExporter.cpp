/*
 * Carries out the design-storm window's exports. A file export asks the save hook for a path,
 * builds the bytes for that path, writes them through QSaveFile and remembers the folder for the
 * next dialog. Charts are drawn to a raster image laid out for paper or to SVG with its font names
 * rewritten. Tables go to CSV, to a workbook or to the clipboard as tab-separated text. guarded
 * wraps any of these so an OmbrolexError reaches the error sink instead of escaping.
 */
#include "DesignStormExporter.h"

#include "OmbrolexError.h"

#include <QApplication>
#include <QBuffer>
#include <QChartView>
#include <QChart>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QRegularExpression>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

// The default hook captures the shared_ptr to the last folder, not this, so it always reads the
// value saveFile last stored; a hook set by setSaveFileHook replaces it and never sees that
// folder.
TDesignStormExporter::TDesignStormExporter(TDesignStormCaption caption)
    : m_caption(std::move(caption))
    , m_saveFile([lastFolder = m_lastFolder](QWidget *parent, const QString &title, const QString &suggestedName,
                                             const QString &filter) {
        // Before the first save the dialog starts from the suggested name alone; afterwards from
        // that name inside the last folder, e.g. "D:/out" and "a.csv" give "D:/out/a.csv".
        const QString start = lastFolder->isEmpty() ? suggestedName : QDir(*lastFolder).filePath(suggestedName);
        return QFileDialog::getSaveFileName(parent, title, start, filter);
    })
    , m_errorSink([](QWidget *parent, const QString &message) {
        QMessageBox::critical(parent, QStringLiteral("错误"), QStringLiteral("出错：") + message);
    })
{
}

void TDesignStormExporter::guarded(QWidget *parent, const std::function<void()> &exportAction) const
{
    try {
        exportAction();
    } catch (const OmbrolexError &error) {
        m_errorSink(parent, error.message());
    }
}

void TDesignStormExporter::writeFile(const QString &path, const QByteArray &bytes)
{
    // An open failure, a short write and a failed commit all end in the same message with
    // file.errorString(); without a commit QSaveFile discards its temporary file, so whatever
    // stood at path is left as it was.
    QSaveFile file(path);
    // Unbuffered, so that a full disk fails the write and not a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        throw OmbrolexError(QStringLiteral("无法保存文件“%1”：%2。请换一个文件夹或文件名再试。")
                                .arg(path, file.errorString()));
    }
}

bool TDesignStormExporter::saveFile(QWidget *parent, const QString &suggestedName, const QString &filter,
                                    const std::function<QByteArray(const QString &path)> &bytes) const
{
    const QString path = m_saveFile(parent, QStringLiteral("保存"), suggestedName, filter);
    if (path.isEmpty())
        return false;
    // The bytes are made only once a path is chosen, and an exception from them or from writeFile
    // skips the update of the last folder.
    writeFile(path, bytes(path));
    *m_lastFolder = QFileInfo(path).absolutePath();
    return true;
}

void TDesignStormExporter::saveCsv(QWidget *parent, const QString &suggestedName, const TTextRows &rows) const
{
    saveFile(parent, suggestedName, QStringLiteral("CSV 文件 (*.csv)"), [&rows](const QString &) { return CsvFileBytes(rows); });
}

void TDesignStormExporter::saveWorkbook(QWidget *parent, const QString &suggestedName,
                                        const std::function<QByteArray()> &workbook) const
{
    saveFile(parent, suggestedName, QStringLiteral("Excel 工作簿 (*.xlsx)"),
             [&workbook](const QString &) { return workbook(); });
}

void TDesignStormExporter::copyRows(const TTextRows &rows) const
{
    QApplication::clipboard()->setText(TabSeparatedText(rows));
}

QImage TDesignStormExporter::chartImage(QChartView *view, qreal ratio)
{
    const QSize size = view->viewport()->size();
    // E.g. an 800×500 viewport at ratio 2 gives a 1600×1000 image that the painter still addresses
    // as 800×500.
    QImage image(size * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The target in the painter's own (logical) units: left to default, it
    // would be the image's pixels and the ratio would scale the chart twice.
    view->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), view->viewport()->rect());
    painter.end();
    return image;
}

QImage TDesignStormExporter::printImage(QChartView *view, double widthCm, int dpi)
{
    // Laid out at the paper's width in screen pixels of 96 per inch, so the
    // text keeps its point size on paper; drawn at dpi.
    const QSize screen = view->viewport()->size();
    // Height over width of the view, kept between 0.45 and 0.85 so a very wide or very tall window
    // gives neither a flat nor a towering picture; the max(1, …) keeps a zero width from dividing.
    const double proportion = std::clamp(double(screen.height()) / std::max(1, screen.width()), 0.45, 0.85);
    // At the defaults 16 cm is 16/2.54×96 ≈ 604.7 logical pixels, and the ratio 300/96 = 3.125
    // makes the image about 1890 pixels wide.
    const QSizeF logical(widthCm / 2.54 * 96, widthCm / 2.54 * 96 * proportion);
    const double ratio = double(dpi) / 96;
    QImage image((logical * ratio).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    // 300 dpi is 300/0.0254 ≈ 11811 dots per metre, stored so the PNG carries its print size.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);

    QChart *chart = view->chart();
    // The chart is resized to the paper layout only for this render and then given back its
    // on-screen geometry; activating the layout each time makes the new size take effect before
    // painting and restores the view afterwards.
    const QRectF shown = chart->geometry();
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    if (chart->layout())
        chart->layout()->activate();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scene is rendered rather than the view, so the source is the chart's paper-sized
    // rectangle and not the viewport's current size.
    view->scene()->render(&painter, QRectF(QPointF(0, 0), logical), QRectF(QPointF(0, 0), logical));
    painter.end();
    chart->setGeometry(shown);
    if (chart->layout())
        chart->layout()->activate();
    return image;
}

QString TDesignStormExporter::chineseFontFamily()
{
    // The window's 微软雅黑 stands for these, in this order, where it is missing.
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString &wanted : {QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                                  QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
                                  QStringLiteral("SimHei")}) {
        // The first preferred family that is installed wins; otherwise whatever simplified-Chinese
        // family the database lists first, or an empty string when there is none.
        if (families.contains(wanted))
            return wanted;
    }
    return families.isEmpty() ? QString() : families.front();
}

QByteArray TDesignStormExporter::chartSvg(QChartView *view, const QString &title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    const QSize size = view->viewport()->size();
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    // The generator turns points into SVG pixels at its resolution: at the
    // screen's, the text keeps the size the chart was laid out with.
    generator.setResolution(view->viewport()->logicalDpiY());
    generator.setTitle(title);
    QPainter painter(&generator);
    view->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), view->viewport()->rect());
    painter.end();
    // Qt names its own generic family ("Sans Serif"), which other readers
    // do not know and draw without Chinese.
    QString fonts = QStringLiteral("font-family=\"");
    const QString chinese = chineseFontFamily();
    if (!chinese.isEmpty())
        fonts += QStringLiteral("'%1', ").arg(chinese);
    fonts += QStringLiteral("'Microsoft YaHei', 'PingFang SC', 'Noto Sans CJK SC', sans-serif\"");
    // Every font-family attribute in the generated SVG is replaced by the same list: the installed
    // Chinese family, if any, then the fixed fallbacks ending in generic sans-serif.
    static const QRegularExpression family(QStringLiteral("font-family=\"[^\"]*\""));
    return QString::fromUtf8(bytes).replace(family, fonts).toUtf8();
}

void TDesignStormExporter::saveChartPng(QChartView *view, const QString &suggestedName) const
{
    saveFile(view, suggestedName, QStringLiteral("PNG 图片 (*.png)"), [view](const QString &) {
        const QImage image = printImage(view);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Encoding happens in memory, so a failure is raised before writeFile touches the chosen
        // file.
        if (!image.save(&buffer, "PNG"))
            throw OmbrolexError(QStringLiteral("无法生成PNG图片"));
        return bytes;
    });
}

void TDesignStormExporter::saveChartSvg(QChartView *view, const QString &suggestedName) const
{
    saveFile(view, suggestedName, QStringLiteral("SVG 图形 (*.svg)"),
             [this, view](const QString &) { return chartSvg(view, m_caption.city + QLatin1Char(' ') + m_caption.formula); });
}
