#include "AddressEncoding.h"

#include "OmbrolexError.h"

QUrl EncodeAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw OmbrolexError(QStringLiteral("网络地址“%1”无效").arg(address));
    return QUrl::fromEncoded(url.toEncoded(), QUrl::StrictMode);
}
