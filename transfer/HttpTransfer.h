// One HTTP request on the event loop: a GET into memory or into a file, or a
// multipart POST. The sharing upload, the update check and the package
// download are built on it.
//
// Redirects are followed (never from https down to http) and cookies are kept
// for the request. A server that sends nothing for transferTimeoutMs ends the
// request with a time-out, so a stalled server cannot hang the caller. It
// reports as every TTransferJob does.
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
    void onFinished();
    void fail(const QString &message);
    QString describeFailure() const;

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QIODevice *m_sink = nullptr;
    QByteArray m_userAgent;
    int m_transferTimeoutMs = 30000;
    QByteArray m_body;
    QString m_errorMessage;
    bool m_cancelRequested = false;
    bool m_sinkFailed = false;
};
