// The download of an update package into the update folder: the package
// into "update.zip", then its signature from the same address + ".sig" into
// "update.zip.sig". Both are written whole or not at all, and a failed or
// cancelled download leaves neither behind.
//
// Nothing read from the network is unbounded: the package may be at most
// packageSizeLimit (a hard cap, UpdatePackageMaximumBytes unless set) and
// must arrive within UpdatePackageDeadlineMs; the signature, a few lines of
// text, at most UpdateSignatureMaximumBytes within UpdateCheckDeadlineMs.
// Past a bound the transfer is broken off with a message saying so.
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
class TUpdateLock;

inline constexpr qint64 UpdatePackageMaximumBytes = qint64(256) * 1024 * 1024;
inline constexpr int UpdatePackageDeadlineMs = 30 * 60 * 1000;
inline constexpr qint64 UpdateSignatureMaximumBytes = 4 * 1024;

class TUpdateDownload : public TTransferJob
{
    Q_OBJECT

public:
    explicit TUpdateDownload(QObject *parent = nullptr);
    ~TUpdateDownload() override;

    void setTransferTimeout(int milliseconds) { m_transfer.setTransferTimeout(milliseconds); }
    void setPackageSizeLimit(qint64 bytes) { m_packageSizeLimit = bytes; }
    void setPackageDeadline(int milliseconds) { m_packageDeadlineMs = milliseconds; }

    // Creates the update folder when missing. Throws OmbrolexError when the
    // folder or the package file cannot be made, the address is unusable, or
    // another update of the program folder (the update folder's parent) runs.
    void start(const QString &packageAddress, const QString &packagePath);
    void cancel();

private:
    void packageArrived();
    void signatureArrived();
    void conclude(Outcome result, const QString &message = {});
    THttpTransfer *newTransfer(qint64 maximumBytes, int deadlineMs);

    QUrl m_packageUrl;
    QString m_packagePath;
    std::unique_ptr<QSaveFile> m_package;
    std::unique_ptr<TUpdateLock> m_lock; // held from start to the end
    qint64 m_packageSizeLimit = UpdatePackageMaximumBytes;
    int m_packageDeadlineMs = UpdatePackageDeadlineMs;
    TFreshTransfer m_transfer{this, UpdateReadTimeoutMs, UpdateUserAgent};
};
