// Ed25519 signatures of update packages (libsodium).
//
// The publisher signs the text "ombrolex-update\n<version>\n<sha256 hex>\n",
// which binds the package's bytes to the version it claims to be. The
// signature travels beside the package as "<package>.sig", a small text file:
//
//     ombrolex-update-signature
//     version=1.11
//     sha256=<64 hex digits>
//     signature=<128 hex digits>
//
// Keys are hex text: 64 digits for a public key, 128 for a secret key.
#pragma once

#include <QByteArray>
#include <QString>

struct TUpdateKeyPair
{
    QByteArray publicKeyHex;
    QByteArray secretKeyHex;
};

struct TUpdateSignature
{
    QString version;
    QByteArray sha256Hex;
    QByteArray signature; // 64 raw bytes

    QByteArray toText() const;
    // Throws OmbrolexError when the text is not a signature file.
    static TUpdateSignature fromText(const QByteArray &text);
};

QByteArray UpdateSignedMessage(const QString &version, const QByteArray &sha256Hex);

// SHA-256 of a file as lower-case hex; throws OmbrolexError when unreadable.
QByteArray FileSha256Hex(const QString &path);

TUpdateKeyPair GenerateUpdateKeyPair();
// Throws OmbrolexError on a malformed key.
TUpdateSignature SignUpdatePackage(const QString &packagePath, const QString &version, const QByteArray &secretKeyHex);
bool VerifyUpdateSignature(const TUpdateSignature &signature, const QByteArray &publicKeyHex);
