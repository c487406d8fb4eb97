/*
 * Reads minute rainfall CSV records and extracts annual maxima for several durations.
 * TMinuteRecordReader serves lines from a buffer refilled in 1 MiB blocks. It parses each line's
 * time and depth, enforces strictly increasing minutes, and counts the bytes handed out for
 * progress. ExtractAnnualMaxima reads the file once: each minute with rain opens a pending window.
 * A per-duration cursor closes a window once a later rainy minute lies at or past its end, and
 * compares the rain fallen since with the year's best. DaysFromCivil, MinuteYear and
 * YearStartMinute share one epoch, so records, years and windows line up.
 */
#include "MinuteRecords.h"

#include "AnnualMaxima.h"
#include "FileErrorText.h"
#include "OmbrolexError.h"

#include <QDir>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <map>

namespace {

// Any remainder longer than this without a newline makes nextLine fail.
constexpr qsizetype BlockSize = 1 << 20;

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
qint64 DaysFromCivil(int y, unsigned m, unsigned d)
{
    // Years are counted from March, so February's leap day comes last. Worked example, 2000-03-01:
    // era 5, yoe 0, doy 0, which gives 5·146097 − 719468 = 11017 days.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// Reads exactly count characters, building the value left to right. It stops with false at the
// first non-digit.
bool Digits(const char *p, int count, int &value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

QDateTime MinuteTime(qint64 minute)
{
    // UTC keeps addSecs from applying any daylight-saving shift.
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).addSecs(minute * 60);
}

int MinuteYear(qint64 minute)
{
    // Floor division for negative minutes: minute −1 gives day −1, which is 1969-12-31.
    const qint64 day = minute >= 0 ? minute / 1440 : (minute - 1439) / 1440;
    return QDate(1970, 1, 1).addDays(day).year();
}

qint64 YearStartMinute(int year)
{
    return DaysFromCivil(year, 1, 1) * 1440;
}

TMinuteRecordReader::TMinuteRecordReader(const QString &path) : m_path(path), m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("无法打开分钟雨量文件“%1”：%2")
                                .arg(QDir::toNativeSeparators(path), FileErrorText::fromSystemText(m_file.errorString())));
    // The size recorded here is the total passed to progress.
    m_size = m_file.size();
}

void TMinuteRecordReader::fail(const QString &reason) const
{
    throw OmbrolexError(QStringLiteral("分钟雨量文件“%1”第%2行：%3").arg(QDir::toNativeSeparators(m_path)).arg(m_lineNumber).arg(reason));
}

bool TMinuteRecordReader::nextLine(const char *&begin, const char *&end)
{
    for (;;) {
        const qsizetype newline = m_buffer.indexOf('\n', m_position);
        // At end of file, a last line with no newline is still returned.
        if (newline >= 0 || (m_atEnd && m_position < m_buffer.size())) {
            const qsizetype stop = newline >= 0 ? newline : m_buffer.size();
            begin = m_buffer.constData() + m_position;
            end = m_buffer.constData() + stop;
            // Counts the newline too, so bytesRead measures bytes handed out as lines rather than
            // bytes read from the file.
            m_consumed += stop - m_position + (newline >= 0 ? 1 : 0);
            m_position = newline >= 0 ? newline + 1 : m_buffer.size();
            ++m_lineNumber;
            return true;
        }
        if (m_atEnd)
            return false;
        // Dropping the consumed prefix first bounds the buffer to one partial line plus one block.
        m_buffer.remove(0, m_position);
        m_position = 0;
        if (m_buffer.size() > BlockSize)
            fail(QStringLiteral("行太长，不是分钟雨量记录。"));
        const qsizetype kept = m_buffer.size();
        m_buffer.resize(kept + BlockSize);
        const qint64 read = m_file.read(m_buffer.data() + kept, BlockSize);
        if (read < 0)
            throw OmbrolexError(QStringLiteral("读取分钟雨量文件“%1”失败：%2")
                                    .arg(QDir::toNativeSeparators(m_path), FileErrorText::fromSystemText(m_file.errorString())));
        m_buffer.resize(kept + read);
        // A read of 0 marks the end; the next pass then returns any unterminated rest, or false.
        if (read == 0)
            m_atEnd = true;
    }
}

bool TMinuteRecordReader::next(TMinuteRainfall &record)
{
    const char *begin = nullptr;
    const char *end = nullptr;
    for (;;) {
        if (!nextLine(begin, end))
            return false;
        // The UTF-8 byte order mark is stripped only from the first line.
        if (m_lineNumber == 1 && end - begin >= 3 && begin[0] == '\xEF' && begin[1] == '\xBB' && begin[2] == '\xBF')
            begin += 3;
        while (begin < end && IsSpace(*begin))
            ++begin;
        while (end > begin && IsSpace(end[-1]))
            --end;
        if (begin == end)
            continue;
        // A header: any line before the first record that does not begin
        // with a digit.
        if (!m_anyRecord && (*begin < '0' || *begin > '9'))
            continue;
        break;
    }

    // YYYY-MM-DD HH:MM
    const qsizetype length = end - begin;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    // Either '-' or '/' is accepted, used the same in both places, with ' ' or 'T' before the
    // time; for example, "2020/07/01T08:05" passes.
    const bool shaped = length >= 16 && Digits(begin, 4, year) && (begin[4] == '-' || begin[4] == '/')
                        && Digits(begin + 5, 2, month) && begin[7] == begin[4] && Digits(begin + 8, 2, day)
                        && (begin[10] == ' ' || begin[10] == 'T') && Digits(begin + 11, 2, hour) && begin[13] == ':'
                        && Digits(begin + 14, 2, minute);
    // The message shows at most 40 bytes of the line, cut at its first comma.
    if (!shaped || !QDate::isValid(year, month, day) || hour > 23 || minute > 59)
        fail(QStringLiteral("时间“%1”不是“YYYY-MM-DD HH:MM”。")
                 .arg(QString::fromUtf8(begin, std::min<qsizetype>(length, 40)).section(QLatin1Char(','), 0, 0)));
    const char *p = begin + 16;
    // The only accepted seconds field is ":00".
    if (p < end && *p == ':') { // seconds, which must be 00: one line is one minute
        int seconds = -1;
        if (end - p < 3 || !Digits(p + 1, 2, seconds) || seconds != 0)
            fail(QStringLiteral("时间须为整分钟。"));
        p += 3;
    }
    while (p < end && IsSpace(*p))
        ++p;
    if (p == end || *p != ',')
        fail(QStringLiteral("缺少雨量列（“时间,雨量(mm)”）。"));
    ++p;
    while (p < end && IsSpace(*p))
        ++p;
    // The value ends at the next comma, so any further columns are ignored.
    const char *valueEnd = p;
    while (valueEnd < end && *valueEnd != ',')
        ++valueEnd;
    const char *trimmedEnd = valueEnd;
    while (trimmedEnd > p && IsSpace(trimmedEnd[-1]))
        --trimmedEnd;
    double depth = 0;
    // std::from_chars does not take a leading '+', so it is skipped here.
    const char *parseBegin = p < trimmedEnd && *p == '+' ? p + 1 : p;
    const auto [stop, error] = std::from_chars(parseBegin, trimmedEnd, depth);
    // The whole trimmed field must be the number, so "1.5mm" fails; "inf" and "nan" are rejected
    // by isfinite.
    if (p == trimmedEnd || error != std::errc() || stop != trimmedEnd || !std::isfinite(depth))
        fail(QStringLiteral("雨量“%1”不是数值。").arg(QString::fromUtf8(p, trimmedEnd - p)));
    if (depth < 0)
        fail(QStringLiteral("雨量%1 mm为负值。").arg(QString::fromUtf8(p, trimmedEnd - p)));

    // Worked example, 2000-03-01 08:05: 11017·1440 + 485.
    const qint64 at = DaysFromCivil(year, unsigned(month), unsigned(day)) * 1440 + hour * 60 + minute;
    // ExtractAnnualMaxima relies on these two checks, since its windows assume ascending, distinct
    // minutes.
    if (m_anyRecord && at == m_lastMinute)
        fail(QStringLiteral("时间%1重复。").arg(QString::fromUtf8(begin, 16)));
    if (m_anyRecord && at < m_lastMinute)
        fail(QStringLiteral("时间%1早于上一行，记录须按时间先后排列。").arg(QString::fromUtf8(begin, 16)));
    m_anyRecord = true;
    m_lastMinute = at;
    record.minute = at;
    record.depth = depth;
    return true;
}

namespace {

struct YearMaxima
{
    // Indexed by duration; a start of −1 means no window with rain was seen.
    std::vector<double> depth;
    std::vector<qint64> start;
    // Counts every listed line, dry ones included, to measure the missing share.
    qint64 listedMinutes = 0;
};

// Windows waiting for their end: a start at a minute with rain, the depth
// fallen before it, and (per duration, in the cursors) how far each
// duration's windows are done.
struct PendingStart
{
    qint64 minute;
    long double before;
    YearMaxima *year;
};

} // namespace

bool ExtractAnnualMaxima(const QString &path, const TRecordExtractionOptions &options, TAnnualMaxima &sample)
{
    // After sorting and removing duplicates, durations[k − 1] is the longest; finishBefore's queue
    // trimming depends on that.
    std::vector<int> durations = options.durations.empty() ? DefaultCompileDurations() : options.durations;
    std::sort(durations.begin(), durations.end());
    durations.erase(std::unique(durations.begin(), durations.end()), durations.end());
    const size_t k = durations.size();

    TMinuteRecordReader reader(path);
    std::map<int, YearMaxima> years;
    // Arrays are created on first use. std::map nodes keep their addresses, so current and each
    // PendingStart::year stay valid as years are added.
    auto yearOf = [&](int year) -> YearMaxima & {
        YearMaxima &maxima = years[year];
        if (maxima.depth.empty()) {
            maxima.depth.assign(k, 0.0);
            maxima.start.assign(k, -1);
        }
        return maxima;
    };

    std::deque<PendingStart> pending;
    std::vector<size_t> cursor(k, 0);
    // Rain fallen since the pending windows began; restarted whenever none
    // waits, so sums stay small and exact to the last digit.
    long double fallen = 0;
    // Closes, for each duration, the windows whose end (start + duration) is at or before minute,
    // and takes fallen − before as their depth. It runs before this minute's rain is added, so a
    // window ending exactly here excludes it. Worked example, duration 5, 1.0 mm at 10:00 and 2.0
    // mm at 10:03: the next rain at 10:07 closes the 10:00 window at 3.0 mm.
    auto finishBefore = [&](qint64 minute) {
        for (size_t j = 0; j < k; ++j) {
            while (cursor[j] < pending.size() && pending[cursor[j]].minute + durations[j] <= minute) {
                const PendingStart &start = pending[cursor[j]];
                const double depth = double(fallen - start.before);
                if (depth > start.year->depth[j]) {
                    start.year->depth[j] = depth;
                    start.year->start[j] = start.minute;
                }
                ++cursor[j];
            }
        }
        // A window closed for the longest duration is closed for all of them, so cursor[k − 1] is
        // the smallest cursor. Popping those starts and decrementing every cursor keeps the queue
        // short.
        while (!pending.empty() && cursor[k - 1] > 0) {
            pending.pop_front();
            for (size_t &c : cursor)
                c = c > 0 ? c - 1 : 0;
        }
    };

    TMinuteRainfall record;
    int currentYear = 0;
    YearMaxima *current = nullptr;
    qint64 nextYearStart = 0;
    qint64 nextReport = 0;
    bool any = false;
    int firstYear = 0;
    while (reader.next(record)) {
        if (!current || record.minute >= nextYearStart || record.minute < nextYearStart - 527040) {
            currentYear = MinuteYear(record.minute);
            current = &yearOf(currentYear);
            nextYearStart = YearStartMinute(currentYear + 1);
        }
        if (!any) {
            firstYear = currentYear;
            any = true;
        }
        ++current->listedMinutes;
        if (record.depth > 0) {
            finishBefore(record.minute);
            if (pending.empty())
                fallen = 0;
            // The window is credited to the year of its first rainy minute, even if it runs into
            // the next year.
            pending.push_back({record.minute, fallen, current});
            fallen += record.depth;
        }
        // Progress is reported every 4 MiB handed out; false returns at once and leaves sample
        // untouched.
        if (options.progress && reader.bytesRead() >= nextReport) {
            if (!options.progress(reader.bytesRead(), reader.size()))
                return false;
            nextReport = reader.bytesRead() + (4 << 20);
        }
    }
    // A minute far beyond any record closes every pending window; halving the maximum keeps start
    // + duration from overflowing.
    finishBefore(std::numeric_limits<qint64>::max() / 2);
    if (options.progress && !options.progress(reader.size(), reader.size()))
        return false;
    if (!any)
        throw OmbrolexError(QStringLiteral("分钟雨量文件“%1”中没有记录。").arg(QDir::toNativeSeparators(path)));

    // Walks every year from the first record's to the last, so years without a single line are
    // reported as left out.
    sample = TAnnualMaxima();
    sample.durations = durations;
    sample.series.resize(k);
    const int lastYear = years.rbegin()->first;
    for (int year = firstYear; year <= lastYear; ++year) {
        const auto found = years.find(year);
        const qint64 listed = found == years.end() ? 0 : found->second.listedMinutes;
        const qint64 minutes = YearStartMinute(year + 1) - YearStartMinute(year);
        // Worked example: a 525600-minute year with 262800 minutes listed has a missing share of
        // 0.5.
        const double missing = 1.0 - double(listed) / double(minutes);
        if (listed == 0) {
            sample.leftOutYears << QStringLiteral("%1年（无记录）").arg(year);
            continue;
        }
        if (missing > options.maxMissingShare) {
            sample.leftOutYears << QStringLiteral("%1年（缺测%2%）").arg(year).arg(missing * 100, 0, 'f', 1);
            continue;
        }
        sample.years.push_back(year);
        for (size_t j = 0; j < k; ++j) {
            const qint64 start = found->second.start[j];
            // A year without rain gets depth 0 and a null QDateTime.
            sample.series[j].push_back({year, found->second.depth[j], start >= 0 ? MinuteTime(start) : QDateTime()});
        }
    }
    if (!sample.leftOutYears.isEmpty())
        sample.warnings << QStringLiteral("已剔除：%1。").arg(sample.leftOutYears.join(QStringLiteral("，")));
    return true;
}
