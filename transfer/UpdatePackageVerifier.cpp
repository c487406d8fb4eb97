/*
 * Checks a downloaded update package against the signature file beside it and throws on the first
 * check that fails. The hash is compared before the signature is verified. Then the signed version
 * is matched to the advertised one, and finally to the running one.
 */
#include "UpdatePackageVerifier.h"

#include "OmbrolexError.h"
#include "UpdateCheckResponse.h"
#include "UpdateSignature.h"

#include <QFile>

void VerifyUpdatePackage(const QByteArray &packageSha256Hex, const QString &signaturePath,
                         const QString &advertisedVersion, const QString &runningVersion,
                         const QByteArray &publicKeyHex)
{
    QFile signatureFile(signaturePath);
    if (!signatureFile.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("更新包没有发布者的签名，不能安装"));
    const TUpdateSignature signature = TUpdateSignature::fromText(signatureFile.readAll());

    if (packageSha256Hex != signature.sha256Hex)
        throw OmbrolexError(QStringLiteral("更新包不完整或已被改动（校验值与签名不符），不能安装"));
    if (!VerifyUpdateSignature(signature, publicKeyHex))
        throw OmbrolexError(QStringLiteral("更新包的签名无效，不是发布者发布的，不能安装"));

    // Both versions must parse as numbers and be equal as numbers. A version that cannot be parsed
    // on either side fails the same way as a mismatch.
    double signedVersion = 0;
    double offered = 0;
    if (!ParseVersionNumber(signature.version, &signedVersion) || !ParseVersionNumber(advertisedVersion, &offered)
        || signedVersion != offered)
        throw OmbrolexError(QStringLiteral("更新包签名的版本 %1 与服务器公布的版本 %2 不一致，不能安装")
                                .arg(signature.version, advertisedVersion));
    if (!IsNewerVersion(signedVersion, runningVersion))
        throw OmbrolexError(QStringLiteral("更新包的版本 %1 不比正在使用的版本 %2 新，不能安装")
                                .arg(signature.version, runningVersion));
}
