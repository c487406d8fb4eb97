// Minute rainfall records: CSV lines "时间,雨量(mm)" with the time as
// "YYYY-MM-DD HH:MM" and that minute's total depth; a minute not listed had
// no rain. The reader streams a file of any length line by line in a fixed
// buffer, so memory does not grow with the file.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>
#include <vector>

struct TMinuteRainfall
{
    // Minutes since 1970-01-01 00:00 of the records' own clock (no time
    // zone is applied).
    qint64 minute = 0;
    double depth = 0; // mm
};

// The calendar time of a minute of the records.
QDateTime MinuteTime(qint64 minute);
// The year a minute of the records falls in.
int MinuteYear(qint64 minute);
// The first minute of a year.
qint64 YearStartMinute(int year);

class TMinuteRecordReader
{
public:
    // Opens the file; raises OmbrolexError when it cannot.
    explicit TMinuteRecordReader(const QString &path);

    // The next line's minute and depth; false at the end of the file. A
    // header line before the first record is skipped. Raises OmbrolexError
    // naming the line for a time that cannot be read, a depth that is no
    // number or negative, a minute given twice, or a minute earlier than the
    // line before (the records are read in time order).
    bool next(TMinuteRainfall &record);

    qint64 lineNumber() const { return m_lineNumber; }
    qint64 bytesRead() const { return m_consumed; }
    qint64 size() const { return m_size; }
    const QString &path() const { return m_path; }

private:
    bool nextLine(const char *&begin, const char *&end);
    [[noreturn]] void fail(const QString &reason) const;

    QString m_path;
    QFile m_file;
    qint64 m_size = 0;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    qint64 m_consumed = 0;
    qint64 m_lineNumber = 0;
    bool m_atEnd = false;
    bool m_anyRecord = false;
    qint64 m_lastMinute = 0;
};

// What extracting annual maxima from records is told.
struct TRecordExtractionOptions
{
    // Minutes, ascending.
    std::vector<int> durations;
    // A year whose share of minutes not listed exceeds this is left out; a
    // year without a single line always is. 1 leaves out only those.
    double maxMissingShare = 1.0;
    // Called now and then with the bytes read and the file's size; false
    // cancels the extraction.
    std::function<bool(qint64 done, qint64 total)> progress;
};

struct TAnnualMaxima;

// Each year's largest depth over each duration, by a window sliding minute
// by minute across days and years; a window belongs to the year of its
// first minute with rain. Raises OmbrolexError as the reader does; returns
// false when progress cancelled.
bool ExtractAnnualMaxima(const QString &path, const TRecordExtractionOptions &options, TAnnualMaxima &sample);
