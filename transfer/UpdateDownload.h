// The download of an update package into the update folder: the package
// into "update.zip", then its signature from the same address + ".sig" into
// "update.zip.sig". Both are written whole or not at all, and a failed or
// cancelled download leaves neither behind.
//
// It reports as every TTransferJob does: progress() follows the package's
// bytes; cancel() breaks the transfer off and ends in cancelled() without a
// message, as the "取消" button wants.
#pragma once

#include "FreshTransfer.h"
#include "TransferJob.h"
#include "UpdateCheck.h"

#include <QString>
#include <QUrl>

#include <memory>

class QSaveFile;

class TUpdateDownload : public TTransferJob
{
    Q_OBJECT

public:
    explicit TUpdateDownload(QObject *parent = nullptr);
    ~TUpdateDownload() override;

    void setTransferTimeout(int milliseconds) { m_transfer.setTransferTimeout(milliseconds); }

    // Creates the update folder when missing. Throws OmbrolexError when the
    // folder or the package file cannot be made, or the address is unusable.
    void start(const QString &packageAddress, const QString &packagePath);
    void cancel();

private:
    void packageArrived();
    void signatureArrived();
    void conclude(Outcome result, const QString &message = {});
    THttpTransfer *newTransfer();

    QUrl m_packageUrl;
    QString m_packagePath;
    std::unique_ptr<QSaveFile> m_package;
    TFreshTransfer m_transfer{this, UpdateReadTimeoutMs, UpdateUserAgent};
};
