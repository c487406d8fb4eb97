#include "CustomFormulaCodec.h"

#include "OmbrolexError.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace CustomFormulaCodec {

namespace {

// Stateless: each line is converted on its own, so a broken byte is charged
// to its own line. ConvertInitialBom: a U+FEFF at the start of a line is
// text of that line, not a mark to drop; the file's own mark is handled here.
constexpr auto LineFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

const char GbkName[] = "GBK";

struct Layout
{
    TCustomFileEncoding encoding;
    QByteArray mark;
};

const Layout Layouts[] = {
    {TCustomFileEncoding::Utf8, QByteArrayLiteral("\xEF\xBB\xBF")},
    {TCustomFileEncoding::Utf16LE, QByteArrayLiteral("\xFF\xFE")},
    {TCustomFileEncoding::Utf16BE, QByteArrayLiteral("\xFE\xFF")},
};

QByteArray markOf(TCustomFileEncoding encoding)
{
    for (const Layout &layout : Layouts) {
        if (layout.encoding == encoding)
            return layout.mark;
    }
    return {};
}

QStringDecoder decoderFor(TCustomFileEncoding encoding)
{
    switch (encoding) {
    case TCustomFileEncoding::Utf8:
    case TCustomFileEncoding::Utf8WithoutMark:
        return QStringDecoder(QStringConverter::Utf8, LineFlags);
    case TCustomFileEncoding::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE, LineFlags);
    case TCustomFileEncoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, LineFlags);
    case TCustomFileEncoding::Gbk:
        break;
    }
    return QStringDecoder(GbkName, LineFlags);
}

QStringEncoder encoderFor(TCustomFileEncoding encoding)
{
    switch (encoding) {
    case TCustomFileEncoding::Utf8:
    case TCustomFileEncoding::Utf8WithoutMark:
        return QStringEncoder(QStringConverter::Utf8, LineFlags);
    case TCustomFileEncoding::Utf16LE:
        return QStringEncoder(QStringConverter::Utf16LE, LineFlags);
    case TCustomFileEncoding::Utf16BE:
        return QStringEncoder(QStringConverter::Utf16BE, LineFlags);
    case TCustomFileEncoding::Gbk:
        break;
    }
    return QStringEncoder(GbkName, LineFlags);
}

void requireConverter(bool valid, const QString &path)
{
    if (!valid)
        throw OmbrolexError(QStringLiteral("无法读写自定义公式文件“%1”：本机缺少GBK编码转换。")
                                .arg(QDir::toNativeSeparators(path)));
}

bool isWide(TCustomFileEncoding encoding)
{
    return encoding == TCustomFileEncoding::Utf16LE || encoding == TCustomFileEncoding::Utf16BE;
}

// Splits the body into the bytes of each line. In GBK and UTF-8 the bytes CR
// and LF occur only as themselves, so lines can be cut before decoding; in
// UTF-16 the cut is made on whole code units.
std::vector<QByteArray> splitLines(const QByteArray &body, TCustomFileEncoding encoding, QString &firstLineEnd)
{
    const bool wide = isWide(encoding);
    const qsizetype unit = wide ? 2 : 1;
    const qsizetype size = body.size();
    auto unitAt = [&](qsizetype i) -> int {
        if (!wide)
            return uchar(body[i]);
        if (i + 1 >= size)
            return -1; // an odd last byte; the decoder reports it
        const int first = uchar(body[i]);
        const int second = uchar(body[i + 1]);
        return encoding == TCustomFileEncoding::Utf16LE ? first | (second << 8) : (first << 8) | second;
    };

    std::vector<QByteArray> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < size) {
        const int code = unitAt(i);
        if (code != '\r' && code != '\n') {
            i += unit;
            continue;
        }
        lines.push_back(body.mid(start, i - start));
        i += unit;
        const bool crLf = code == '\r' && i < size && unitAt(i) == '\n';
        if (crLf)
            i += unit;
        if (lines.size() == 1)
            firstLineEnd = crLf ? QStringLiteral("\r\n") : QString(QChar(code));
        start = i;
    }
    if (start < size)
        lines.push_back(body.mid(start));
    return lines;
}

// UTF-32 and UTF-16 without a mark would otherwise be read as GBK or UTF-16
// and end in a message about fields that points the wrong way. GBK and UTF-8
// text holds no zero byte; UTF-16 and UTF-32 text of this file is full of
// them.
void refuseUnsupportedEncoding(const QByteArray &bytes, const QString &path)
{
    const QString advice = QStringLiteral("请把文件另存为ANSI、带BOM的UTF-8或带BOM的UTF-16编码，再重新启动程序。");
    if (bytes.startsWith(QByteArrayLiteral("\xFF\xFE\x00\x00")) || bytes.startsWith(QByteArrayLiteral("\x00\x00\xFE\xFF")))
        throw OmbrolexError(QStringLiteral("自定义公式文件“%1”是UTF-32编码，本程序不支持这种编码。%2")
                                .arg(QDir::toNativeSeparators(path), advice));
    const bool marked = bytes.startsWith(QByteArrayLiteral("\xFF\xFE")) || bytes.startsWith(QByteArrayLiteral("\xFE\xFF"));
    if (!marked && bytes.contains('\0'))
        throw OmbrolexError(QStringLiteral("自定义公式文件“%1”含有零字节，看来是没有字节顺序标记（BOM）的UTF-16或UTF-32编码，"
                                           "本程序不支持这种编码。%2")
                                .arg(QDir::toNativeSeparators(path), advice));
}

// Read as GBK, a UTF-8 file whose bytes happen to pair up loads as
// mojibake without a word. Plain ASCII reads the same either way and stays
// GBK, the encoding of the files the program creates.
bool isUtf8WithoutMark(const QByteArray &body)
{
    const bool ascii = std::all_of(body.begin(), body.end(), [](char byte) { return uchar(byte) < 0x80; });
    if (ascii)
        return false;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder(body);
    return !decoder.hasError();
}

} // namespace

QString encodingName(TCustomFileEncoding encoding)
{
    switch (encoding) {
    case TCustomFileEncoding::Utf8:
    case TCustomFileEncoding::Utf8WithoutMark:
        return QStringLiteral("UTF-8");
    case TCustomFileEncoding::Utf16LE:
        return QStringLiteral("UTF-16 LE");
    case TCustomFileEncoding::Utf16BE:
        return QStringLiteral("UTF-16 BE");
    case TCustomFileEncoding::Gbk:
        break;
    }
    return QStringLiteral("GBK");
}

TCustomFileText decode(const QByteArray &bytes, const QString &path)
{
    refuseUnsupportedEncoding(bytes, path);
    TCustomFileText text;
    QByteArray body = bytes;
    for (const Layout &layout : Layouts) {
        if (bytes.startsWith(layout.mark)) {
            text.encoding = layout.encoding;
            body = bytes.mid(layout.mark.size());
            break;
        }
    }
    if (text.encoding == TCustomFileEncoding::Gbk && isUtf8WithoutMark(body))
        text.encoding = TCustomFileEncoding::Utf8WithoutMark;

    QStringDecoder decoder = decoderFor(text.encoding);
    requireConverter(decoder.isValid(), path);
    const std::vector<QByteArray> lines = splitLines(body, text.encoding, text.lineEnd);
    text.lines.reserve(qsizetype(lines.size()));
    for (const QByteArray &line : lines) {
        text.lines.append(decoder(line));
        // Qt turns an odd last byte of UTF-16 into U+FFFD without calling it
        // an error; saving would then lose the byte.
        if (decoder.hasError() || (isWide(text.encoding) && line.size() % 2 != 0)) {
            QString advice = text.encoding == TCustomFileEncoding::Gbk
                                 ? QStringLiteral("没有字节顺序标记（BOM）又不是有效UTF-8的文件按GBK读取；"
                                                  "请把文件另存为ANSI或UTF-8编码，再重新启动程序。")
                                 : QStringLiteral("请修正或删除这一行，再重新启动程序。");
            throw OmbrolexError(QStringLiteral("自定义公式文件“%1”第%2行不是有效的%3文字，无法读取。%4")
                                    .arg(QDir::toNativeSeparators(path), QString::number(text.lines.size()),
                                         encodingName(text.encoding), advice));
        }
    }
    return text;
}

QByteArray encode(const TCustomFileText &text, const QString &path)
{
    QStringEncoder encoder = encoderFor(text.encoding);
    requireConverter(encoder.isValid(), path);
    QByteArray bytes = markOf(text.encoding);
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        bytes += encoder(text.lines[i] + text.lineEnd);
        if (encoder.hasError())
            throw OmbrolexError(QStringLiteral("无法保存自定义公式文件“%1”：第%2行含有%3编码无法表示的字符。文件未作修改。")
                                    .arg(QDir::toNativeSeparators(path), QString::number(i + 1),
                                         encodingName(text.encoding)));
    }
    return bytes;
}

bool canEncode(const QString &value, TCustomFileEncoding encoding)
{
    QStringEncoder encoder = encoderFor(encoding);
    if (!encoder.isValid())
        return false;
    // The encoded data is lazy: only converting it runs the encoder.
    [[maybe_unused]] const QByteArray bytes = encoder(value);
    return !encoder.hasError();
}

} // namespace CustomFormulaCodec
