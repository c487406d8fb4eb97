/*
 * Runs one formula share from confirmation to reply. The contact phone is filled in and the user
 * confirms. The package is then built in a temporary share folder and uploaded, while a local
 * event loop waits for the upload's finished or failed signal. Any OmbrolexError thrown on the way
 * is shown as a message.
 */
#include "ShareDialog.h"

#include "MessageBoxes.h"
#include "OmbrolexError.h"
#include "AddressEncoding.h"
#include "ContactPhone.h"
#include "ShareFolder.h"

#include "OmbrolexBuildConfig.h"

#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

void ShareFormulaWithProgress(QWidget *parent, TShareRequest request, const QString &optionsIniPath,
                              const QString &uploadUrl, int transferTimeoutMs, const QString &tempFolder)
{
    // Read before the confirmation, so the number the user is shown is the one that is sent.
    request.contactPhone = ReadContactPhone(optionsIniPath);
    const QString url = uploadUrl.isEmpty() ? QString::fromUtf8(BuildConfig::UploadUrl) : uploadUrl;
    if (!MessageBoxes::ask(parent, ShareConfirmationText(request)))
        return;
    try {
        TShareFolder folder(tempFolder.isEmpty() ? QDir::tempPath() : tempFolder);
        const QString packagePath = BuildSharePackage(request, folder.path());

        bool succeeded = false;
        bool cancelled = false;
        QString reply;
        QString failure;
        {
            // The upload holds the package open until it is gone, and
            // Windows deletes no open file: it ends before the folder goes.
            QProgressDialog progress(u"正在上传分享的公式，请稍候……"_s, u"取消"_s, 0, 0, parent);
            progress.setWindowTitle(u"分享公式"_s);
            progress.setWindowModality(Qt::ApplicationModal);
            progress.setAutoClose(false);
            progress.setAutoReset(false);
            // A busy indicator (range 0 to 0) that shows at once and never closes or resets
            // itself.
            progress.setMinimumDuration(0);

            TFormulaUpload upload;
            upload.setTransferTimeout(transferTimeoutMs);
            QEventLoop loop;
            // Set by either result handler, so a result delivered during start() skips exec()
            // instead of waiting for a signal that has already come.
            bool ended = false;
            QObject::connect(&upload, &TFormulaUpload::finished, &loop, [&](const QString &text) {
                reply = text;
                succeeded = ended = true;
                loop.quit();
            });
            QObject::connect(&upload, &TFormulaUpload::failed, &loop, [&](const QString &message) {
                failure = message;
                ended = true;
                loop.quit();
            });
            // Cancelling only asks the upload to stop; the loop keeps running until the upload
            // reports finished or failed.
            QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
                cancelled = true;
                upload.cancel();
            });
            upload.start(packagePath, EncodeAddress(url));
            progress.show();
            if (!ended)
                loop.exec();
            progress.disconnect(&loop);
            progress.hide();
        }
        if (succeeded)
            MessageBoxes::showReply(parent, reply);
        else if (!cancelled)
            MessageBoxes::showError(parent, u"分享上传失败："_s + failure);
        folder.remove();
    } catch (const OmbrolexError &error) {
        MessageBoxes::showError(parent, error.message());
    }
}
