// Percent-encoding of an address typed or sent as plain text: characters
// that may not stand in an address become %XX, non-ASCII ones as their
// UTF-8 bytes; escapes already there are kept.
//
// Every transfer (the check, the package, the upload) goes over https, so
// that no one on the way can read what is sent or change what comes back.
// Plain http is accepted for this machine's own loopback address only, where
// nothing travels over a network.
#pragma once

#include <QString>
#include <QUrl>

// Throws OmbrolexError when the text is no usable https address (or http
// to the loopback address).
QUrl EncodeAddress(const QString &address);

// Whether a transfer may go to url: https anywhere, http only to loopback.
bool IsPermittedTransferUrl(const QUrl &url);
