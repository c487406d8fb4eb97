// The check that an update package is the publisher's, whole, and the
// version the server offered, before anything is unpacked.
//
// The package's SHA-256 and the advertised version must match the signature
// file beside it, the Ed25519 signature must verify under the publisher's
// public key, and the signed version must be newer than the running one, so
// an old signed package cannot be replayed to roll the program back.
#pragma once

#include <QByteArray>
#include <QString>

// Throws OmbrolexError saying what failed; touches no file. The package is
// given by the SHA-256 of the bytes that will be unpacked (TOpenPackageFile).
void VerifyUpdatePackage(const QByteArray &packageSha256Hex, const QString &signaturePath,
                         const QString &advertisedVersion, const QString &runningVersion,
                         const QByteArray &publicKeyHex);
