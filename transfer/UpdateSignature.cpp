/*
 * Builds, parses and checks the signature files of update packages with libsodium's Ed25519
 * detached signatures. Signing hashes the package and signs a message built from the version and
 * the hash. Verifying rebuilds the same message from the parsed fields, so a change to either the
 * version or the hash breaks the signature. Keys arrive as hex text, and one helper decodes and
 * checks them.
 */
#include "UpdateSignature.h"

#include "OmbrolexError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>

#include <sodium.h>

namespace {

void initialiseSodium()
{
    // sodium_init returns 0 on the first call and 1 when the library is already initialised, so
    // each public function can call this first; only a negative result is an error.
    if (sodium_init() < 0)
        throw OmbrolexError(QStringLiteral("签名校验库无法初始化"));
}

QByteArray keyBytes(const QByteArray &hex, int size, const QString &what)
{
    const QByteArray trimmed = hex.trimmed();
    const QByteArray bytes = QByteArray::fromHex(trimmed);
    // The key must have exactly twice size digits after trimming and decode to exactly size bytes.
    // Re-encoding must also give back the input in lower case, so a character that is not a hex
    // digit rejects the key instead of being dropped. Upper-case digits are accepted.
    if (trimmed.size() != size * 2 || bytes.size() != size || bytes.toHex() != trimmed.toLower())
        throw OmbrolexError(QStringLiteral("%1格式不对：应为 %2 位十六进制数字").arg(what).arg(size * 2));
    return bytes;
}

} // namespace

QByteArray TUpdateSignature::toText() const
{
    return "ombrolex-update-signature\n"
           "version=" + version.toUtf8() + "\n"
           "sha256=" + sha256Hex + "\n"
           "signature=" + signature.toHex() + "\n";
}

TUpdateSignature TUpdateSignature::fromText(const QByteArray &text)
{
    const QList<QByteArray> lines = text.trimmed().split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != "ombrolex-update-signature")
        throw OmbrolexError(QStringLiteral("更新包的签名文件格式不对"));
    TUpdateSignature result;
    bool haveVersion = false, haveSha = false, haveSignature = false;
    // Lines are trimmed, so CRLF files parse. Lines without "=" and unknown keys are ignored, and
    // a key given twice keeps its last value.
    for (const QByteArray &raw : lines.mid(1)) {
        const QByteArray line = raw.trimmed();
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        if (key == "version") {
            result.version = QString::fromUtf8(value);
            haveVersion = true;
        } else if (key == "sha256") {
            // Lower-cased so it compares equal to the lower-case hex that FileSha256Hex produces.
            result.sha256Hex = value.toLower();
            haveSha = true;
        } else if (key == "signature") {
            result.signature = QByteArray::fromHex(value);
            // The signature counts only when it decodes to exactly crypto_sign_BYTES (64) bytes.
            haveSignature = result.signature.size() == crypto_sign_BYTES;
        }
    }
    if (!haveVersion || !haveSha || !haveSignature)
        throw OmbrolexError(QStringLiteral("更新包的签名文件格式不对"));
    return result;
}

QByteArray UpdateSignedMessage(const QString &version, const QByteArray &sha256Hex)
{
    return "ombrolex-update\n" + version.toUtf8() + "\n" + sha256Hex + "\n";
}

QByteArray FileSha256Hex(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the file through to its end and returns false on a read error, which is
    // reported the same way as a failure to open.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw OmbrolexError(QStringLiteral("文件“%1”无法读取：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return hash.result().toHex();
}

TUpdateKeyPair GenerateUpdateKeyPair()
{
    initialiseSodium();
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized);
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                        reinterpret_cast<unsigned char *>(secretKey.data()));
    TUpdateKeyPair pair{publicKey.toHex(), secretKey.toHex()};
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    return pair;
}

TUpdateSignature SignUpdatePackage(const QString &packagePath, const QString &version, const QByteArray &secretKeyHex)
{
    initialiseSodium();
    QByteArray secretKey = keyBytes(secretKeyHex, crypto_sign_SECRETKEYBYTES, QStringLiteral("私钥"));
    TUpdateSignature result;
    result.version = version;
    result.sha256Hex = FileSha256Hex(packagePath);
    const QByteArray message = UpdateSignedMessage(version, result.sha256Hex);
    result.signature.resize(crypto_sign_BYTES);
    // The length output is nullptr because a detached Ed25519 signature is always
    // crypto_sign_BYTES long, the size reserved just above.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(result.signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    return result;
}

bool VerifyUpdateSignature(const TUpdateSignature &signature, const QByteArray &publicKeyHex)
{
    initialiseSodium();
    const QByteArray publicKey = keyBytes(publicKeyHex, crypto_sign_PUBLICKEYBYTES, QStringLiteral("公钥"));
    // A malformed key throws through keyBytes, while a signature of the wrong length is only
    // reported as not verifying.
    if (signature.signature.size() != crypto_sign_BYTES)
        return false;
    const QByteArray message = UpdateSignedMessage(signature.version, signature.sha256Hex);
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       size_t(message.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}
