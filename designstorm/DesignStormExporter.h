// Where the design-storm window's exports go: files chosen in a save dialog
// (or by the tests' hook), the clipboard, and the error box.
//
// Every file is written with QSaveFile, unbuffered, so a full disk fails
// loudly instead of leaving half a file. A failure, and any error an export
// raises, is shown as "出错：" + message in the error box (or handed to the
// tests' sink).
#pragma once

#include "DesignStormExport.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QChartView;
class QImage;
class QWidget;

class TDesignStormExporter
{
public:
    // The file to write, or empty when the user cancels.
    using SaveFileHook = std::function<QString(QWidget *parent, const QString &caption, const QString &suggestedName,
                                               const QString &filter)>;
    using ErrorSink = std::function<void(QWidget *parent, const QString &message)>;

    explicit TDesignStormExporter(TDesignStormCaption caption);

    const TDesignStormCaption &caption() const { return m_caption; }
    void setSaveFileHook(SaveFileHook hook) { m_saveFile = std::move(hook); }
    void setErrorSink(ErrorSink sink) { m_errorSink = std::move(sink); }

    // Runs an export; an OmbrolexError it raises goes to the error sink.
    void guarded(QWidget *parent, const std::function<void()> &exportAction) const;

    // Asks for a file name and writes the bytes made for it (given the path
    // chosen); false when cancelled. Raises OmbrolexError when the file
    // cannot be written.
    bool saveFile(QWidget *parent, const QString &suggestedName, const QString &filter,
                  const std::function<QByteArray(const QString &path)> &bytes) const;
    void saveCsv(QWidget *parent, const QString &suggestedName, const TTextRows &rows) const;
    void saveWorkbook(QWidget *parent, const QString &suggestedName, const std::function<QByteArray()> &workbook) const;
    void copyRows(const TTextRows &rows) const;
    void saveChartPng(QChartView *view, const QString &suggestedName) const;
    void saveChartSvg(QChartView *view, const QString &suggestedName) const;

    // The chart as drawn on screen, at ratio image pixels per screen pixel.
    static QImage chartImage(QChartView *view, qreal ratio);
    // The chart laid out for paper: widthCm wide (its height in the view's
    // proportion), text at its screen size in points, at dpi with the
    // resolution stored in the image, so a report inserts it at that width.
    static QImage printImage(QChartView *view, double widthCm = PictureWidthCm, int dpi = PictureDpi);
    // The chart as SVG, text as text at the size it has on screen; the
    // fonts named by the Chinese family drawn with, then generic ones.
    static QByteArray chartSvg(QChartView *view, const QString &title);
    // The family Chinese text is drawn in here, as SVG readers should look
    // for it: "Noto Sans CJK SC" and the like.
    static QString chineseFontFamily();

    static constexpr double PictureWidthCm = 16;
    static constexpr int PictureDpi = 300;

    // Writes bytes with QSaveFile, unbuffered; raises OmbrolexError naming
    // the file and the reason.
    static void writeFile(const QString &path, const QByteArray &bytes);

private:
    TDesignStormCaption m_caption;
    // The folder of the last file saved: the next dialog opens there.
    std::shared_ptr<QString> m_lastFolder = std::make_shared<QString>();
    SaveFileHook m_saveFile;
    ErrorSink m_errorSink;
};
