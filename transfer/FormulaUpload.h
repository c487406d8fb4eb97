// The sharing upload: one multipart/form-data POST of a share package to the
// publisher's upload endpoint, whose reply the editor shows in the box
// titled "信息".
//
// The body holds a single part, field "file", the package under its own
// file name with content type "application/zip". No header, field or
// credential of our own is added; a fresh client (and cookie jar) serves each
// upload. Unlike a plain blocking client it gives up on a server that stops
// answering, after a time-out the caller chooses, on one that has not
// finished by the deadline, and on a reply longer than a message box holds.
#pragma once

#include "FreshTransfer.h"

#include <QObject>
#include <QString>
#include <QUrl>

class TFormulaUpload : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTransferTimeoutMs = 60000;
    static constexpr int DefaultDeadlineMs = 5 * 60 * 1000;
    static constexpr qint64 MaximumReplyBytes = 64 * 1024;

    explicit TFormulaUpload(QObject *parent = nullptr);

    void setTransferTimeout(int milliseconds) { m_transfer.setTransferTimeout(milliseconds); }
    void setDeadline(int milliseconds) { m_transfer.setDeadline(milliseconds); }

    // Throws OmbrolexError when the package cannot be opened; otherwise the
    // result arrives as finished() or failed().
    void start(const QString &packagePath, const QUrl &url);
    void cancel();
    // Runs a local event loop until finished() or failed() has been emitted.
    void wait();

signals:
    // The reply body read as UTF-8, unchanged.
    void finished(const QString &reply);
    void failed(const QString &message);

private:
    TFreshTransfer m_transfer{this, DefaultTransferTimeoutMs};
};

// Blocks in a local event loop until the reply is in; throws OmbrolexError
// with the failure's message.
QString UploadSharedFormula(const QString &packagePath, const QString &url,
                            int transferTimeoutMs = TFormulaUpload::DefaultTransferTimeoutMs);
