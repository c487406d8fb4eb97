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
                                    const std::function<QByteArray()> &bytes) const
{
    const QString path = m_saveFile(parent, QStringLiteral("保存"), suggestedName, filter);
    if (path.isEmpty())
        return false;
    writeFile(path, bytes());
    return true;
}

void TDesignStormExporter::saveCsv(QWidget *parent, const QString &suggestedName, const TTextRows &rows) const
{
    saveFile(parent, suggestedName, QStringLiteral("CSV 文件 (*.csv)"), [&rows] { return CsvFileBytes(rows); });
}

void TDesignStormExporter::copyRows(const TTextRows &rows) const
{
    QApplication::clipboard()->setText(TabSeparatedText(rows));
}

void TDesignStormExporter::saveChartPng(QChartView *view, const QString &suggestedName) const
{
    saveFile(view, suggestedName, QStringLiteral("PNG 图片 (*.png)"), [view] {
        // Twice the screen's pixels, sharp enough for a calculation book.
        QImage image(view->size() * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        QPainter painter(&image);
        view->render(&painter);
        painter.end();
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
    saveFile(view, suggestedName, QStringLiteral("SVG 图形 (*.svg)"), [this, view] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(view->size());
        generator.setViewBox(view->rect());
        generator.setTitle(m_caption.city + QLatin1Char(' ') + m_caption.formula);
        QPainter painter(&generator);
        view->render(&painter);
        painter.end();
        return bytes;
    });
}
