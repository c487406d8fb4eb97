// The download of an update package into the update folder: the package
// into "update.zip", then its signature from the same address + ".sig" into
// "update.zip.sig". Both are written whole or not at all, and a failed or
// cancelled download leaves neither behind.
//
// progress() follows the package's bytes; cancel() breaks the transfer off
// and ends in cancelled() without a message, as the "取消" button wants.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QSaveFile;
class THttpTransfer;

class TUpdateDownload : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Running, Finished, Failed, Cancelled };

    explicit TUpdateDownload(QObject *parent = nullptr);
    ~TUpdateDownload() override;

    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }

    // Creates the update folder when missing. Throws OmbrolexError when the
    // folder or the package file cannot be made, or the address is unusable.
    void start(const QString &packageAddress, const QString &packagePath);
    void cancel();
    // Runs a local event loop until the download has ended.
    Outcome wait();
    Outcome outcome() const { return m_outcome; }

signals:
    void progress(qint64 received, qint64 total);
    void finished();
    void failed(const QString &message);
    void cancelled();

private:
    void packageArrived();
    void signatureArrived();
    void end(Outcome outcome, const QString &message = {});
    THttpTransfer *newTransfer();

    QUrl m_packageUrl;
    QString m_packagePath;
    std::unique_ptr<QSaveFile> m_package;
    THttpTransfer *m_transfer = nullptr;
    int m_transferTimeoutMs = 30000;
    Outcome m_outcome = Outcome::Running;
};
