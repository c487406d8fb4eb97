// Bytes of the custom formula file to lines and back.
//
// A byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE. Without one, a
// file that is valid UTF-8 and holds non-ASCII bytes is UTF-8 (what most
// editors write today; GBK text is almost never valid UTF-8), and any other
// is GBK (code page 936) on every platform, since the files travel to and
// from Chinese Windows systems. Each is written back as it was read. CR LF, a lone CR and a lone LF each end a
// line; written lines all end as the file's first line did (CR LF for a new
// file or one without a line end), after the mark of the encoding.
// Bytes that do not decode, or characters the encoding cannot hold, are
// errors: replacing them would garble the user's lines on the next save.
// UTF-32, and UTF-16 or UTF-32 without a mark (zero bytes in a file without a
// UTF-16 mark), are refused as encodings the program does not read.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class TCustomFileEncoding {
    Gbk,     // no mark; also the encoding of a file the program creates
    Utf8,    // EF BB BF
    Utf16LE, // FF FE
    Utf16BE, // FE FF
    Utf8WithoutMark,
};

struct TCustomFileText
{
    TCustomFileEncoding encoding = TCustomFileEncoding::Gbk;
    QStringList lines;
    // What ends every written line: the end of the first line read, so an
    // editor's LF file stays LF.
    QString lineEnd = QStringLiteral("\r\n");
};

namespace CustomFormulaCodec {

// Throws OmbrolexError naming the file and the first line that does not decode.
TCustomFileText decode(const QByteArray &bytes, const QString &path);

// Throws OmbrolexError naming the file and the first line the encoding cannot hold.
QByteArray encode(const TCustomFileText &text, const QString &path);

// Whether the encoding holds every character of the value.
bool canEncode(const QString &value, TCustomFileEncoding encoding);

QString encodingName(TCustomFileEncoding encoding);

} // namespace CustomFormulaCodec
