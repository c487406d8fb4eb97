#include "CustomFormulaFile.h"

#include "CustomFormulaLine.h"
#include "FileErrorText.h"
#include "FileWriting.h"
#include "FormulaList.h"
#include "OmbrolexError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>

#include <memory>
#include <set>
#include <vector>

using CustomFormulaLine::Kind;

namespace {

// A formula line has these nine fields; later ones are ignored.
constexpr qsizetype FormulaFieldCount = 9;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

OmbrolexError tooFewFields(const QString &path, qsizetype index, qsizetype count)
{
    return OmbrolexError(QStringLiteral("自定义公式文件“%1”第%2行只有%3个字段，公式行应有%4个以“|”分隔的字段。"
                                        "请修改或删除这一行。")
                             .arg(shown(path), QString::number(index + 1), QString::number(count),
                                  QString::number(FormulaFieldCount)));
}

OmbrolexError notAnInteger(const QString &path, qsizetype index, int fieldNumber, const QString &what,
                           const QString &value)
{
    return OmbrolexError(QStringLiteral("自定义公式文件“%1”第%2行的第%3个字段（%4）“%5”不是整数。请修改或删除这一行。")
                             .arg(shown(path), QString::number(index + 1), QString::number(fieldNumber), what,
                                  value));
}

// Ids are written and compared as plain digits: anything else would be read
// back as a different line class or break the allocation of new ids.
bool readId(const QString &id, qint64 &value)
{
    if (id.isEmpty() || id.size() > 18)
        return false;
    for (const QChar ch : id) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    value = id.toLongLong();
    return true;
}

// Reading holds ids to the rule writing does: a line whose id could not be
// modified, deleted or counted when a new id is allocated is refused at load,
// naming its line, rather than shown and then refused on the next save.
OmbrolexError notAPositiveId(const QString &path, qsizetype index, const QString &value)
{
    return OmbrolexError(QStringLiteral("自定义公式文件“%1”第%2行的第1个字段（公式编号）“%3”不是正整数。请修改或删除这一行。")
                             .arg(shown(path), QString::number(index + 1), value));
}

// The format has no escapes: a "|" or a line break would split the value, and
// a leading quote would make the reader take the rest of the line as one field.
QString storableProblem(const QString &value)
{
    if (value.contains(QLatin1Char('|')))
        return QStringLiteral("含有“|”，而“|”在自定义公式文件中用来分隔各项");
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return QStringLiteral("含有换行");
    if (value.trimmed().startsWith(QLatin1Char('"')))
        return QStringLiteral("以双引号开头，读回时会与后面各项连在一起");
    return {};
}

void checkStorable(const QString &label, const QString &value)
{
    const QString problem = storableProblem(value);
    if (!problem.isEmpty())
        throw OmbrolexError(QStringLiteral("%1“%2”%3，无法写入自定义公式文件。请修改后再试。").arg(label, value, problem));
}

QString composedLine(const QString &id, const TCustomFormulaValues &values)
{
    checkStorable(QStringLiteral("省份"), values.province);
    checkStorable(QStringLiteral("城市"), values.city);
    checkStorable(QStringLiteral("A1"), values.a1);
    checkStorable(QStringLiteral("C"), values.c);
    checkStorable(QStringLiteral("A1C"), values.a1c);
    checkStorable(QStringLiteral("b"), values.b);
    checkStorable(QStringLiteral("n"), values.n);
    return QStringList{id,       values.province, values.city, QString::number(values.formCode),
                       values.a1, values.c,        values.a1c,  values.b,
                       values.n}
        .join(QLatin1Char('|'));
}

// The line an id stands on (the last one, as reading keeps the last); -1
// when there is none.
qsizetype lineOfFormula(const QStringList &lines, const QString &id)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (CustomFormulaLine::kind(lines[i]) == Kind::Formula
            && CustomFormulaLine::fields(lines[i]).constFirst().trimmed() == id)
            return i;
    }
    return -1;
}

// QLockFile takes over the lock of a process that is gone, once it can read
// which process that was. A lock file left empty or cut short (a crash
// between creating and writing it) names none, and QLockFile would honour
// it until it is 30 s old. No live window leaves its lock file so for longer
// than the instant between the two steps.
bool lockHolderIsGone(const QLockFile &lock, const QString &lockPath)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application))
        return false;
    const QFileInfo file(lockPath);
    return file.exists() && file.lastModified().msecsTo(QDateTime::currentDateTime()) > 1000;
}

TCustomFormulaValues valuesOfLine(const QString &line)
{
    const QStringList fields = CustomFormulaLine::fields(line);
    auto field = [&](qsizetype i) { return i < fields.size() ? fields[i].trimmed() : QString(); };
    return {field(1), field(2), field(3).toInt(), field(4), field(5), field(6), field(7), field(8)};
}

} // namespace

TFormulaObject FormulaOfValues(const TCustomFormulaValues &values)
{
    TFormulaObject formula;
    formula.Formula_Type = values.formCode;
    formula.a1 = values.a1;
    formula.c = values.c;
    formula.a1c = values.a1c;
    formula.b = values.b;
    formula.n = values.n;
    return formula;
}

TCustomFormulaLines::TCustomFormulaLines(QString path)
    : m_path(std::move(path))
{
}

bool TCustomFormulaLines::isStorable(const QString &value) const
{
    return storingProblem(value).isEmpty();
}

QString TCustomFormulaLines::storingProblem(const QString &value) const
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("不能为空");
    if (value.contains(QLatin1Char('|')))
        return QStringLiteral("不能含有“|”");
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return QStringLiteral("不能含有换行");
    if (value.trimmed().startsWith(QLatin1Char('"')))
        return QStringLiteral("不能以双引号开头");
    for (qsizetype i = 0; i < value.size();) {
        const qsizetype length = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const QString character = value.mid(i, length);
        if (!CustomFormulaCodec::canEncode(character, m_encoding))
            return QStringLiteral("含有%1无法保存的字符“%2”")
                .arg(m_encoding == TCustomFileEncoding::Gbk ? QStringLiteral("GBK") : QStringLiteral("文件编码"),
                     character);
        i += length;
    }
    return {};
}

void TCustomFormulaLines::LoadCustomFormulas()
{
    if (!QFileInfo::exists(m_path)) {
        m_loadError.clear();
        return;
    }
    try {
        // Opening a FIFO would wait for a writer forever.
        if (FileWriting::isSpecialFile(m_path))
            throw OmbrolexError(QStringLiteral("无法读取自定义公式文件“%1”：这不是普通文件。请把它删除或改名，再重新启动程序。")
                                    .arg(shown(m_path)));
        QFile file(m_path);
        if (!FileWriting::openForReading(file))
            throw OmbrolexError(QStringLiteral("无法读取自定义公式文件“%1”：%2")
                                    .arg(shown(m_path), FileErrorText::fromSystemText(file.errorString())));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw OmbrolexError(QStringLiteral("无法读取自定义公式文件“%1”：%2")
                                    .arg(shown(m_path), FileErrorText::fromSystemText(file.errorString())));
        TCustomFileText text = CustomFormulaCodec::decode(bytes, m_path);
        m_lines = std::move(text.lines);
        m_encoding = text.encoding;
        m_lineEnd = text.lineEnd;
        index();
        m_loadError.clear();
        m_loadedStamp = stampOnDisk();
    } catch (const OmbrolexError &error) {
        m_loadError = error.message();
        m_lines.clear();
        clearIndex();
    }
}

void TCustomFormulaLines::requireReadable() const
{
    if (!m_loadError.isEmpty())
        throw OmbrolexError(QStringLiteral("自定义公式文件“%1”未能读取，为免覆盖其中的内容，这次修改没有保存。"
                                           "请修正文件后重新启动程序。")
                                .arg(shown(m_path)));
}

TCustomFormulaLines::FileStamp TCustomFormulaLines::stampOnDisk() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return {};
    return {true, info.lastModified(), info.size()};
}

bool TCustomFormulaLines::changedOnDisk() const
{
    return stampOnDisk() != m_loadedStamp;
}

template<typename Change>
auto TCustomFormulaLines::underLock(Change change)
{
    // Another window (or program) may have changed the file since it was
    // read: each change is made to the file as it is now, one at a time.
    const QString lockPath = m_path + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    lock.setStaleLockTime(30000);
    bool locked = lock.tryLock(0);
    if (!locked && lock.error() == QLockFile::LockFailedError && lockHolderIsGone(lock, lockPath)) {
        lock.removeStaleLockFile();
        locked = lock.tryLock(0);
    }
    // A folder where no lock file can be made cannot take the file either:
    // the save says why.
    if (!locked && !lock.tryLock(10000) && lock.error() == QLockFile::LockFailedError)
        throw OmbrolexError(QStringLiteral("自定义公式文件“%1”正被另一个窗口修改，这次修改没有保存。请稍后再试。")
                                .arg(shown(m_path)));
    // Read again whatever the stamp says: another program's save of the same
    // size within the file system's time granularity leaves it unchanged.
    LoadCustomFormulas();
    return change();
}

void TCustomFormulaLines::save(const QStringList &written)
{
    requireReadable();
    // An id stands on one line: where an older version appended a line per
    // change, the last one (the one read) is kept.
    QHash<QString, qsizetype> lastLineOfId;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (CustomFormulaLine::kind(written[i]) == Kind::Formula)
            lastLineOfId.insert(CustomFormulaLine::fields(written[i]).constFirst().trimmed(), i);
    }
    QStringList lines;
    lines.reserve(written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (CustomFormulaLine::kind(written[i]) != Kind::Formula
            || lastLineOfId.value(CustomFormulaLine::fields(written[i]).constFirst().trimmed()) == i)
            lines.append(written[i]);
    }
    const QByteArray bytes = CustomFormulaCodec::encode({m_encoding, lines, m_lineEnd}, m_path);

    // Written beside the file and renamed over it, so a crash, a full disk
    // or a killed process leaves the old file or the new one.
    const QString reason = FileWriting::saveWholeFile(m_path, bytes);
    if (!reason.isEmpty())
        throw OmbrolexError(QStringLiteral("无法保存自定义公式文件“%1”：%2。修改没有保存，文件保持原样。")
                                .arg(shown(m_path), reason));
    m_lines = lines;
    index();
    m_loadedStamp = stampOnDisk();
}

QString TCustomFormulaLines::AppendCustomFormula(const TCustomFormulaValues &values)
{
    return underLock([&] { return appendFormula(values); });
}

QString TCustomFormulaLines::appendFormula(const TCustomFormulaValues &values)
{
    std::set<qint64> used;
    QSet<QString> hidden;
    bool firstHiddenLine = true;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Kind kind = CustomFormulaLine::kind(m_lines[i]);
        if (kind != Kind::Formula && kind != Kind::HiddenIds)
            continue;
        const QStringList fields = CustomFormulaLine::fields(m_lines[i]);
        bool ok = false;
        const qint64 id = fields.constFirst().trimmed().toLongLong(&ok);
        if (!ok)
            throw notAnInteger(m_path, i, 1, QStringLiteral("公式编号"), fields.constFirst().trimmed());
        used.insert(id);
        // A user id that stands among the hidden ids would vanish the moment
        // it is added, so it is not free either; only the first hidden-ids
        // line hides anything.
        if (kind == Kind::HiddenIds && firstHiddenLine) {
            const QStringList ids = fields.mid(1);
            hidden = QSet<QString>(ids.begin(), ids.end());
            firstHiddenLine = false;
        }
    }

    qint64 id = FirstUserId;
    while (used.count(id) != 0 || hidden.contains(QString::number(id)))
        ++id;
    const QString idText = QString::number(id);
    save(m_lines + QStringList{composedLine(idText, values)});
    return idText;
}

QString TCustomFormulaLines::formulaLine(const QString &id) const
{
    const qsizetype at = lineOfFormula(m_lines, id);
    return at < 0 ? QString() : m_lines[at];
}

void TCustomFormulaLines::ReplaceCustomFormula(const QString &id, const TCustomFormulaValues &values,
                                               const std::optional<QString> &startedFrom)
{
    qint64 value = 0;
    if (!readId(id, value) || value <= 0)
        throw OmbrolexError(QStringLiteral("公式编号“%1”不是正整数，无法写入自定义公式文件。").arg(id));
    underLock([&] {
        if (startedFrom) {
            const QString now = formulaLine(id);
            if (now != *startedFrom)
                throw TFormulaChangedMeanwhile(
                    QStringLiteral("自定义公式文件“%1”中编号为%2的公式在您开始修改之后已被另一个窗口%3，这次修改没有保存。")
                        .arg(shown(m_path), id, now.isEmpty() ? QStringLiteral("删除") : QStringLiteral("修改")),
                    now, now.isEmpty() ? std::nullopt : std::optional(valuesOfLine(now)));
        }
        // In place of the id's line, so the file keeps its order and one
        // line per id.
        QStringList lines = m_lines;
        const qsizetype at = lineOfFormula(lines, id);
        if (at < 0)
            lines.append(composedLine(id, values));
        else
            lines[at] = composedLine(id, values);
        save(lines);
    });
}

bool TCustomFormulaLines::hasFormula(const QString &id) const
{
    for (const FormulaEntry &entry : m_formulas) {
        if (entry.fields.constFirst().trimmed() == id)
            return true;
    }
    return false;
}

bool TCustomFormulaLines::RemoveCustomFormula(const QString &id)
{
    return underLock([&] { return removeFormula(id); });
}

bool TCustomFormulaLines::removeFormula(const QString &id)
{
    QStringList kept;
    kept.reserve(m_lines.size());
    for (const QString &line : m_lines) {
        if (CustomFormulaLine::kind(line) == Kind::Formula
            && CustomFormulaLine::fields(line).constFirst().trimmed() == id)
            continue;
        kept.append(line);
    }
    if (kept.size() == m_lines.size())
        return false;
    save(kept);
    return true;
}

bool TCustomFormulaLines::HideCatalogueFormula(const QString &id)
{
    qint64 value = 0;
    if (!readId(id, value) || value >= CatalogueIdLimit)
        return false;
    return underLock([&] { return hideFormula(id); });
}

bool TCustomFormulaLines::hideFormula(const QString &id)
{
    QStringList lines = m_lines;
    bool added = false;
    for (QString &line : lines) {
        if (CustomFormulaLine::kind(line) == Kind::HiddenIds) {
            line = CustomFormulaLine::joinQuoted(CustomFormulaLine::fields(line) << id);
            added = true;
            break;
        }
    }
    if (!added)
        lines.append(QStringLiteral("0|") + id);
    save(lines);
    return true;
}

void TCustomFormulaLines::clearIndex()
{
    m_formulas.clear();
    m_provinces.clear();
    m_cities.clear();
    m_placeLines.clear();
    m_hiddenIds.clear();
    m_cityListHiddenIds.clear();
}

void TCustomFormulaLines::index()
{
    clearIndex();
    bool hiddenFound = false;
    bool cityListHiddenFound = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines[i];
        if (!cityListHiddenFound && line.trimmed().startsWith(QLatin1Char('0'))) {
            m_cityListHiddenIds = CustomFormulaLine::fields(line).mid(1);
            cityListHiddenFound = true;
        }
        const Kind kind = CustomFormulaLine::kind(line);
        if (kind == Kind::HiddenIds && !hiddenFound) {
            m_hiddenIds = CustomFormulaLine::fields(line).mid(1);
            hiddenFound = true;
        }
        if (kind != Kind::Formula)
            continue;

        FormulaEntry entry;
        entry.fields = CustomFormulaLine::fields(line);
        if (entry.fields.size() < FormulaFieldCount)
            throw tooFewFields(m_path, i, entry.fields.size());
        qint64 id = 0;
        if (!readId(entry.fields[0].trimmed(), id) || id <= 0)
            throw notAPositiveId(m_path, i, entry.fields[0].trimmed());
        bool ok = false;
        entry.formCode = entry.fields[3].trimmed().toInt(&ok);
        if (!ok)
            throw notAnInteger(m_path, i, 4, QStringLiteral("公式形式代码"), entry.fields[3].trimmed());
        entry.province = entry.fields[1].trimmed();
        entry.city = entry.fields[2].trimmed();

        auto province = m_placeLines.find(entry.province);
        if (province == m_placeLines.end()) {
            m_provinces.append(entry.province);
            province = m_placeLines.insert(entry.province, {});
        }
        auto city = province->find(entry.city);
        if (city == province->end()) {
            m_cities[entry.province].append(entry.city);
            city = province->insert(entry.city, {});
        }
        city->push_back(m_formulas.size());
        m_formulas.push_back(std::move(entry));
    }
}

QStringList TCustomFormulaLines::cities(const QString &province) const
{
    return m_cities.value(province);
}

// The records of one id give way to its later lines: what stays is the
// catalogue records of ids no line of the city carries, then the last line of
// each id in the order of those last lines; hidden ids go from both. One pass
// over the list and one over the city's lines.
int TCustomFormulaLines::mergeCity(TFormulaList &list, const QString &province, const QString &city) const
{
    const std::vector<size_t> positions = m_placeLines.value(province).value(city);
    const QSet<QString> hidden(m_hiddenIds.begin(), m_hiddenIds.end());
    QSet<QString> gone = hidden;
    QHash<QString, size_t> lastLineOf;
    for (size_t i = 0; i < positions.size(); ++i)
        lastLineOf.insert(m_formulas[positions[i]].fields[0].trimmed(), i);
    for (auto it = lastLineOf.cbegin(); it != lastLineOf.cend(); ++it)
        gone.insert(it.key());
    list.removeAll(gone);

    int appended = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const FormulaEntry &entry = m_formulas[positions[i]];
        const QString id = entry.fields[0].trimmed();
        if (lastLineOf.value(id) != i || hidden.contains(id))
            continue;
        auto record = std::make_unique<TFormulaObject>();
        record->id = id;
        record->Formula_Type = entry.formCode;
        record->a1 = entry.fields[4].trimmed();
        record->c = entry.fields[5].trimmed();
        record->a1c = entry.fields[6].trimmed();
        record->b = entry.fields[7].trimmed();
        record->n = entry.fields[8].trimmed();
        record->A_title = QStringLiteral("自定义");
        list.append(id, std::move(record));
        ++appended;
    }
    return appended;
}
