/*
 * Downloads an update package and then its detached signature into neighbouring files, as an
 * asynchronous job driven by transfer signals. start() takes the update lock, prepares the folder
 * and a QSaveFile, and begins the package GET. packageArrived() commits the package and fetches
 * the same address with ".sig" appended. signatureArrived() saves that body and ends the job.
 * Every path, success, failure or cancellation, ends in conclude(), which accepts only the first
 * outcome, deletes the files unless the job finished, and releases the lock.
 */
#include "UpdateDownload.h"

#include "OmbrolexError.h"
#include "AddressEncoding.h"
#include "FileErrorText.h"
#include "HttpTransfer.h"
#include "UpdateCheck.h"
#include "UpdateLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TUpdateDownload::TUpdateDownload(QObject *parent) : TTransferJob(parent) {}

TUpdateDownload::~TUpdateDownload() = default;

// The size cap and deadline are set before renew() hands out the transfer, so each stage gets its
// own bounds. Failure and cancellation of either stage go to conclude(), which gives both stages
// one end path.
THttpTransfer *TUpdateDownload::newTransfer(qint64 maximumBytes, int deadlineMs)
{
    m_transfer.setMaximumBytes(maximumBytes);
    m_transfer.setDeadline(deadlineMs);
    THttpTransfer *transfer = m_transfer.renew();
    connect(transfer, &THttpTransfer::failed, this,
            [this](const QString &message) { conclude(Outcome::Failed, message); });
    connect(transfer, &THttpTransfer::cancelled, this, [this] { conclude(Outcome::Cancelled); });
    return transfer;
}

void TUpdateDownload::start(const QString &packageAddress, const QString &packagePath)
{
    m_packageUrl = EncodeAddress(packageAddress);
    m_packagePath = packagePath;
    // The lock is taken on the parent of the package's folder, so "/app/update/update.zip" locks
    // "/app". It is held until conclude() resets it.
    m_lock = std::make_unique<TUpdateLock>(QFileInfo(QFileInfo(packagePath).absolutePath()).absolutePath());
    begin();

    const QString folder = QFileInfo(packagePath).absolutePath();
    if (!QDir().mkpath(folder))
        throw OmbrolexError(QStringLiteral("无法创建更新文件夹“%1”").arg(QDir::toNativeSeparators(folder)));
    // A package or signature of an earlier attempt must not pass for this one.
    QFile::remove(packagePath);
    QFile::remove(packagePath + QStringLiteral(".sig"));
    // QSaveFile writes under a temporary name, so nothing appears at packagePath until commit() in
    // packageArrived().
    m_package = std::make_unique<QSaveFile>(packagePath);
    if (!m_package->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw OmbrolexError(QStringLiteral("更新包文件“%1”无法创建：%2")
                                .arg(QDir::toNativeSeparators(packagePath), m_package->errorString()));

    THttpTransfer *transfer = newTransfer(m_packageSizeLimit, m_packageDeadlineMs);
    connect(transfer, &THttpTransfer::progress, this, &TUpdateDownload::progress);
    connect(transfer, &THttpTransfer::finished, this, &TUpdateDownload::packageArrived);
    // The body streams into m_package rather than into memory, bounded by m_packageSizeLimit and
    // m_packageDeadlineMs.
    transfer->get(m_packageUrl, m_package.get());
}

void TUpdateDownload::packageArrived()
{
    if (!m_package->commit()) {
        conclude(Outcome::Failed, QStringLiteral("更新包文件“%1”无法保存：%2")
                                      .arg(QDir::toNativeSeparators(m_packagePath),
                                           FileErrorText::fromSystemText(m_package->errorString())));
        return;
    }
    // Dropping the committed save here stops conclude() from handling a file that is already in
    // place.
    m_package.reset();
    THttpTransfer *transfer = newTransfer(UpdateSignatureMaximumBytes, UpdateCheckDeadlineMs);
    connect(transfer, &THttpTransfer::finished, this, &TUpdateDownload::signatureArrived);
    // The signature address is the encoded package address plus ".sig", so ".../update.zip"
    // becomes ".../update.zip.sig".
    transfer->get(QUrl::fromEncoded(m_packageUrl.toEncoded() + ".sig", QUrl::StrictMode));
}

void TUpdateDownload::signatureArrived()
{
    const QString signaturePath = m_packagePath + QStringLiteral(".sig");
    QSaveFile signature(signaturePath);
    // No device was given to get(), so the signature is taken from the current transfer's body(),
    // capped at UpdateSignatureMaximumBytes.
    const QByteArray bytes = m_transfer.current()->body();
    if (!signature.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || signature.write(bytes) != bytes.size()
        || !signature.commit()) {
        conclude(Outcome::Failed, QStringLiteral("签名文件“%1”无法保存：%2")
                                      .arg(QDir::toNativeSeparators(signaturePath), signature.errorString()));
        return;
    }
    conclude(Outcome::Finished);
}

void TUpdateDownload::cancel()
{
    // This only asks the transfer to stop; the job ends when the transfer's cancelled signal
    // reaches conclude().
    if (outcome() == Outcome::Running)
        m_transfer.cancel();
}

void TUpdateDownload::conclude(Outcome result, const QString &message)
{
    // A later second outcome, such as a failure reported after a cancellation, is ignored, so
    // end() runs once.
    if (outcome() != Outcome::Running)
        return;
    if (result != Outcome::Finished) {
        m_package.reset(); // an uncommitted save leaves no file
        // Both names are removed, so neither a committed package nor a signature outlives a failed
        // or cancelled attempt.
        QFile::remove(m_packagePath);
        QFile::remove(m_packagePath + QStringLiteral(".sig"));
    }
    m_lock.reset();
    // Only a failure carries a message, prefixed with the download-failure text. Success and
    // cancellation end with an empty one.
    end(result, result == Outcome::Failed ? QStringLiteral("下载更新包失败：%1").arg(message) : QString());
}
