// One HTTP request on the event loop: a GET into memory or into a file, or a
// multipart POST. The sharing upload, the update check and the package
// download are built on it.
//
// Redirects are followed (never from https down to http, and only to an
// address a transfer may use at all) and cookies are kept for the request.
// Two clocks bound a request: a server that sends nothing for
// transferTimeoutMs ends it, and so does one that has not finished by the
// deadline, however steadily it trickles. A body larger than the maximum is
// broken off as soon as it announces or passes it, so a hostile server cannot
// fill the memory or the disk. It reports as every TTransferJob does.
#pragma once

#include "TransferJob.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>

class QHttpMultiPart;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTimer;

class THttpTransfer : public TTransferJob
{
    Q_OBJECT

public:
    explicit THttpTransfer(QObject *parent = nullptr);
    ~THttpTransfer() override;

    // Empty: Qt's own User-Agent.
    void setUserAgent(const QByteArray &userAgent) { m_userAgent = userAgent; }
    // 0 turns the time-out off.
    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }
    // The whole request, from start to the last byte; 0: no deadline.
    void setDeadline(int milliseconds) { m_deadlineMs = milliseconds; }
    // The most body bytes accepted; 0: no limit.
    void setMaximumBytes(qint64 bytes) { m_maximumBytes = bytes; }

    // The body goes to sink when given (which must stay open until the end),
    // else into body().
    void get(const QUrl &url, QIODevice *sink = nullptr);
    // Takes ownership of the multipart body.
    void post(const QUrl &url, QHttpMultiPart *multiPart);
    // Breaks off a running request; emits cancelled(), never failed().
    void cancel();

    const QByteArray &body() const { return m_body; }
    const QString &errorMessage() const { return m_errorMessage; }

private:
    QNetworkRequest request(const QUrl &url) const;
    void start(QNetworkReply *reply);
    void readAvailable();
    void checkAnnouncedSize();
    void checkRedirect(const QUrl &target);
    void breakOff();
    void onFinished();
    void fail(const QString &message);
    QString describeFailure() const;

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QIODevice *m_sink = nullptr;
    QByteArray m_userAgent;
    int m_transferTimeoutMs = 30000;
    int m_deadlineMs = 0;
    qint64 m_maximumBytes = 0;
    qint64 m_received = 0;
    QTimer *m_deadline;
    QByteArray m_body;
    QString m_errorMessage;
    bool m_cancelRequested = false;
    bool m_sinkFailed = false;
    bool m_tooLarge = false;
    bool m_deadlinePassed = false;
    QUrl m_refusedRedirect;
    QUrl m_currentUrl; // the address asked, then each redirect allowed
};

// A byte count as the messages show it ("4 KB", "256 MB").
QString ByteCountText(qint64 bytes);
