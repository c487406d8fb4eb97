/*
 * Turns the raw bytes of a file list into trimmed, non-blank lines, and reduces a list entry to a
 * "/"-separated relative path that cannot leave the program folder.
 */
#include "UpdateFileList.h"

#include <QRegularExpression>
#include <QStringDecoder>

QStringList ParseUpdateFileList(const QByteArray &bytes)
{
    // A byte-order mark selects its encoding; data without one is decoded as GBK.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    QString text;
    if (marked) {
        QStringDecoder decoder(*marked);
        text = decoder.decode(bytes);
    } else {
        QStringDecoder decoder("GBK");
        text = decoder.decode(bytes);
    }
    // Removes a U+FEFF left at the front of the decoded text, so that it does not become part of
    // the first path.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QStringList lines;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : text.split(lineEnd)) {
        qsizetype first = 0;
        qsizetype last = line.size();
        // Every code unit up to 0x20, spaces and control characters alike, counts as blank at
        // either end of a line.
        while (first < last && line.at(first).unicode() <= 0x20)
            ++first;
        while (last > first && line.at(last - 1).unicode() <= 0x20)
            --last;
        if (last > first)
            lines << line.mid(first, last - first);
    }
    return lines;
}

QString SafeRelativePath(const QString &path)
{
    QString unified = path;
    unified.replace(u'\\', u'/');
    // A leading slash or any colon, as in "C:/x" or "a:stream", rejects the whole path.
    if (unified.startsWith(u'/') || unified.contains(u':'))
        return {};
    QStringList kept;
    for (const QString &part : unified.split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        // "a/../b" is rejected rather than resolved, so no entry climbs, even when it would stay
        // inside the folder.
        if (part == u"..")
            return {};
        for (const QChar c : part) {
            if (c.unicode() < 0x20)
                return {};
        }
        kept << part;
    }
    return kept.join(u'/');
}
