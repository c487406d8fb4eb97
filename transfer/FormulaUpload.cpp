/*
 * Sends a share package as one multipart POST and reports the reply as a signal. start builds the
 * body and hands it to a fresh THttpTransfer from m_transfer. That transfer's finished, failed and
 * cancelled signals become this object's finished or failed. UploadSharedFormula wraps the whole
 * step in RunToEnd for a blocking call, so an address EncodeAddress rejects throws before any
 * request starts.
 */
#include "FormulaUpload.h"

#include "OmbrolexError.h"
#include "AddressEncoding.h"
#include "HttpTransfer.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>

TFormulaUpload::TFormulaUpload(QObject *parent) : QObject(parent)
{
    m_transfer.setDeadline(DefaultDeadlineMs);
    m_transfer.setMaximumBytes(MaximumReplyBytes);
}

void TFormulaUpload::start(const QString &packagePath, const QUrl &url)
{
    // The file is on the heap because the multipart body reads it after start returns; on this
    // error path nothing else owns it yet, hence the delete.
    auto *package = new QFile(packagePath);
    if (!package->open(QIODevice::ReadOnly)) {
        const QString reason = package->errorString();
        delete package;
        throw OmbrolexError(QStringLiteral("分享包“%1”无法读取：%2").arg(packagePath, reason));
    }

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    // The file name travels as UTF-8 in the quoted parameter, as browsers send it.
    const QByteArray fileName = QFileInfo(packagePath).fileName().toUtf8().replace('"', "%22");
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"file\"; filename=\"") + fileName + '"');
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/zip"));
    part.setBodyDevice(package);
    package->setParent(multiPart);
    multiPart->append(part);

    THttpTransfer *transfer = m_transfer.renew();
    connect(transfer, &THttpTransfer::finished, this,
            [this, transfer] { emit finished(QString::fromUtf8(transfer->body())); });
    connect(transfer, &THttpTransfer::failed, this, &TFormulaUpload::failed);
    connect(transfer, &THttpTransfer::cancelled, this, [this] { emit failed(QStringLiteral("上传已取消")); });
    transfer->post(url, multiPart);
}

void TFormulaUpload::cancel()
{
    m_transfer.cancel();
}

void TFormulaUpload::wait()
{
    m_transfer.wait();
}

QString UploadSharedFormula(const QString &packagePath, const QString &url, int transferTimeoutMs)
{
    TFormulaUpload upload;
    upload.setTransferTimeout(transferTimeoutMs);
    return RunToEnd(
        upload, &TFormulaUpload::finished, [&] { upload.start(packagePath, EncodeAddress(url)); },
        QStringLiteral("分享上传失败：%1"));
}
