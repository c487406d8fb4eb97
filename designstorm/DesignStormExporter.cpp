#include "DesignStormExporter.h"

#include "OmbrolexError.h"

#include <QApplication>
#include <QBuffer>
#include <QChartView>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

TDesignStormExporter::TDesignStormExporter(TDesignStormCaption caption)
    : m_caption(std::move(caption))
    , m_saveFile([](QWidget *parent, const QString &title, const QString &suggestedName, const QString &filter) {
        return QFileDialog::getSaveFileName(parent, title, suggestedName, filter);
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
    writeFile(path, bytes(path));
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
    return bytes;
}

void TDesignStormExporter::saveChartPng(QChartView *view, const QString &suggestedName) const
{
    saveFile(view, suggestedName, QStringLiteral("PNG 图片 (*.png)"), [view](const QString &) {
        // Twice the screen's pixels, sharp enough for a calculation book.
        const QImage image = chartImage(view, 2);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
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
