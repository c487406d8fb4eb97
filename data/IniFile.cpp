#include "IniFile.h"

#include "FileErrorText.h"
#include "FileWriting.h"
#include "OmbrolexError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>
#include <utility>
#include <vector>

namespace {

const QByteArray Utf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
const char *const LegacyCodePage = "GBK";

QString nativePath(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

// The profile functions fold ASCII letters only.
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

// "[name]" gives name; any other line nothing.
std::optional<QString> sectionNameOf(const QString &text)
{
    const QString line = text.trimmed();
    if (!line.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = line.indexOf(u']');
    return line.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

// "key=value" gives key; comments and lines without "=" nothing.
std::optional<QString> keyOf(const QString &text)
{
    if (text.trimmed().startsWith(u';'))
        return std::nullopt;
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return text.left(equals).trimmed();
}

// The file as lines. Each line keeps the bytes it was read with, so lines
// that are not changed go back to the file exactly as they came.
class IniLines
{
public:
    // A missing file gives no lines; one that exists but cannot be read throws.
    static IniLines load(const QString &fileName)
    {
        IniLines ini;
        QFile file(fileName);
        // Opening a FIFO would wait for a writer forever.
        if (FileWriting::isSpecialFile(fileName))
            throw OmbrolexError(QStringLiteral("无法读取文件“%1”：这不是普通文件。请把它删除或改名，再重新启动程序。")
                                    .arg(nativePath(fileName)));
        // Opened first and asked about afterwards: a look at the file before
        // opening it can fail while another program replaces it, and the
        // whole state would read as missing.
        if (!FileWriting::openForReading(file)) {
            if (!QFileInfo::exists(fileName))
                return ini;
            throw OmbrolexError(QStringLiteral("无法读取文件“%1”：%2")
                                    .arg(nativePath(fileName), FileErrorText::fromSystemText(file.errorString())));
        }
        QByteArray bytes = file.readAll();
        if (bytes.startsWith(Utf8ByteOrderMark)) {
            ini.m_utf8 = true;
            bytes.remove(0, Utf8ByteOrderMark.size());
        }
        ini.split(bytes);
        return ini;
    }

    std::optional<QString> value(const QString &section, const QString &key) const
    {
        const Place place = find(section, key);
        if (place.keyLine < 0)
            return std::nullopt;
        const QString &text = m_lines[size_t(place.keyLine)].text;
        return text.mid(text.indexOf(u'=') + 1).trimmed();
    }

    void setValue(const QString &section, const QString &key, const QString &value)
    {
        const Place place = find(section, key);
        if (place.keyLine >= 0) {
            Line &line = m_lines[size_t(place.keyLine)];
            line = makeLine(*keyOf(line.text) + u'=' + value);
        } else if (place.header >= 0) {
            m_lines.insert(m_lines.begin() + place.insertAt, makeLine(key + u'=' + value));
        } else {
            m_lines.push_back(makeLine(u'[' + section + u']'));
            m_lines.push_back(makeLine(key + u'=' + value));
        }
    }

    // Written whole to a temporary file that replaces the old one only when
    // complete.
    void save(const QString &fileName) const
    {
        QByteArray bytes;
        if (m_utf8)
            bytes += Utf8ByteOrderMark;
        for (const Line &line : m_lines)
            bytes += line.bytes + "\r\n";
        const QString reason = FileWriting::saveWholeFile(fileName, bytes);
        if (!reason.isEmpty())
            throw OmbrolexError(QStringLiteral("无法写入文件“%1”：%2").arg(nativePath(fileName), reason));
    }

private:
    struct Line
    {
        QByteArray bytes;
        QString text;
    };

    struct Place
    {
        qsizetype header = -1;   // line of the first matching section, -1 when none
        qsizetype keyLine = -1;  // line of the key within it, -1 when none
        qsizetype insertAt = -1; // where a new key of the section goes
    };

    // The profile functions use the first section and the first key that match.
    Place find(const QString &section, const QString &key) const
    {
        Place place;
        for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
            const QString &text = m_lines[size_t(i)].text;
            if (const std::optional<QString> name = sectionNameOf(text)) {
                if (place.header >= 0)
                    break;
                if (sameName(*name, section)) {
                    place.header = i;
                    place.insertAt = i + 1;
                }
                continue;
            }
            if (place.header < 0)
                continue;
            const std::optional<QString> lineKey = keyOf(text);
            if (lineKey && sameName(*lineKey, key)) {
                place.keyLine = i;
                break;
            }
            // New keys go after the section's last line that is not blank.
            if (!text.trimmed().isEmpty())
                place.insertAt = i + 1;
        }
        return place;
    }

    // Lines end at CR LF, LF or CR; none of these bytes occurs inside a GBK
    // character.
    void split(const QByteArray &bytes)
    {
        qsizetype start = 0;
        const qsizetype size = bytes.size();
        for (qsizetype i = 0; i < size; ++i) {
            const char c = bytes[i];
            if (c != '\r' && c != '\n')
                continue;
            appendRead(bytes.mid(start, i - start));
            if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        if (start < size)
            appendRead(bytes.mid(start));
    }

    // Each line is decoded on its own, so a broken character cannot spill
    // into the next line.
    void appendRead(QByteArray bytes)
    {
        QStringDecoder decoder(encodingName());
        if (!decoder.isValid())
            throw OmbrolexError(QStringLiteral("本系统不支持 GBK 编码"));
        QString text = decoder.decode(bytes);
        m_lines.push_back({std::move(bytes), std::move(text)});
    }

    Line makeLine(const QString &text) const
    {
        QStringEncoder encoder(encodingName());
        if (!encoder.isValid())
            throw OmbrolexError(QStringLiteral("本系统不支持 GBK 编码"));
        return {QByteArray(encoder.encode(text)), text};
    }

    const char *encodingName() const { return m_utf8 ? "UTF-8" : LegacyCodePage; }

    bool m_utf8 = false;
    std::vector<Line> m_lines;
};

// A line break in a name or value would end the line early and leave the
// rest as a line of its own.
void refuseLineBreaks(const QString &fileName, const QString &section, const QString &key, const QString &value)
{
    for (const QString *text : {&section, &key, &value}) {
        if (text->contains(u'\r') || text->contains(u'\n'))
            throw OmbrolexError(QStringLiteral("无法写入文件“%1”：[%2] %3 的内容含有换行符")
                                    .arg(nativePath(fileName), section.simplified(), key.simplified()));
    }
}

} // namespace

TIniFile::TIniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return IniLines::load(m_fileName).value(section, key).value_or(defaultValue);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    return IntegerValue(ReadString(section, key, QString()), defaultValue);
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return BoolValue(ReadString(section, key, QString()), defaultValue);
}

QStringList TIniFile::ReadStrings(const QList<TIniValue> &keysWithDefaults) const
{
    const IniLines ini = IniLines::load(m_fileName);
    QStringList values;
    values.reserve(keysWithDefaults.size());
    for (const TIniValue &key : keysWithDefaults)
        values.append(ini.value(key.section, key.key).value_or(key.value));
    return values;
}

int TIniFile::IntegerValue(const QString &text, int defaultValue)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TIniFile::BoolValue(const QString &text, bool defaultValue)
{
    return IntegerValue(text, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    WriteStrings({{section, key, value}});
}

void TIniFile::WriteStrings(const QList<TIniValue> &values)
{
    for (const TIniValue &value : values)
        refuseLineBreaks(m_fileName, value.section, value.key, value.value);
    IniLines ini = IniLines::load(m_fileName);
    for (const TIniValue &value : values)
        ini.setValue(value.section, value.key, value.value);
    ini.save(m_fileName);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
