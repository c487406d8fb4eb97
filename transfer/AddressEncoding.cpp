/*
 * Checks typed text as a transfer address and returns it percent-encoded. EncodeAddress parses it,
 * rejects anything that is not http(s) with a host, then applies IsPermittedTransferUrl, which
 * redirect checks also use.
 */
#include "AddressEncoding.h"

#include "OmbrolexError.h"

#include <QHostAddress>

bool IsPermittedTransferUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host().toLower();
    if (host == u"localhost")
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl EncodeAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw OmbrolexError(QStringLiteral("网络地址“%1”无效").arg(address));
    if (!IsPermittedTransferUrl(url))
        throw OmbrolexError(QStringLiteral("网络地址“%1”不是加密的 https 地址，为安全起见不能使用").arg(address));
    return QUrl::fromEncoded(url.toEncoded(), QUrl::StrictMode);
}
