// Percent-encoding of an address typed or sent as plain text: characters
// that may not stand in an address become %XX, non-ASCII ones as their
// UTF-8 bytes; escapes already there are kept.
#pragma once

#include <QString>
#include <QUrl>

// Throws OmbrolexError when the text is no usable http or https address.
QUrl EncodeAddress(const QString &address);
