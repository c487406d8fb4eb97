// One HTTP request on the event loop: a GET into memory or into a file, or a
// multipart POST. The sharing upload, the update check and the package
// download are built on it.
//
// Redirects are followed (never from https down to http) and cookies are kept
// for the request. A server that sends nothing for transferTimeoutMs ends the
// request with a time-out, so a stalled server cannot hang the caller. Either
// finished() or failed() or cancelled() is emitted once; wait() runs a local
// event loop until then, for callers that block the way a modal dialog does.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QHttpMultiPart;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

class THttpTransfer : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Running, Finished, Failed, Cancelled };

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

    // Returns the outcome once the request has ended.
    Outcome wait();

    Outcome outcome() const { return m_outcome; }
    const QByteArray &body() const { return m_body; }
    const QString &errorMessage() const { return m_errorMessage; }

signals:
    // Bytes of the reply body so far and the expected total (-1 when unknown).
    void progress(qint64 received, qint64 total);
    void finished();
    void failed(const QString &message);
    void cancelled();

private:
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
    Outcome m_outcome = Outcome::Running;
    bool m_cancelRequested = false;
    bool m_sinkFailed = false;
};
