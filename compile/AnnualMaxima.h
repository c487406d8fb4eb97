// The sample of a compilation (年最大值法): per duration, each year's largest
// rainfall depth, read from a table of annual maxima or extracted from
// minute records.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// The durations in minutes a compilation uses unless told otherwise.
inline const std::vector<int> &DefaultCompileDurations()
{
    static const std::vector<int> durations{5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};
    return durations;
}

struct TAnnualMaximum
{
    int year = 0;
    double depth = 0; // mm
    // Where the window of the maximum starts (extracted samples only).
    QDateTime start;
};

struct TAnnualMaxima
{
    // Minutes, ascending.
    std::vector<int> durations;
    // Per duration, by year ascending; a year the table leaves empty for a
    // duration is missing from that duration's list.
    std::vector<std::vector<TAnnualMaximum>> series;
    // Every year of the sample, ascending.
    std::vector<int> years;
    // Years of the records left out, with the reason, for the report.
    QStringList leftOutYears;
    // What the user should know about the sample (short durations, ignored
    // columns, fewer than 30 years).
    QStringList warnings;

    std::vector<double> depths(size_t durationIndex) const;
};

// Reads a CSV table of annual maxima: UTF-8 with or without the mark, or
// GBK; a year column (年份, 年, year) and a column per duration named by its
// minutes (5, 5min, 5分钟). Raises OmbrolexError naming the line and column
// of what cannot be used: no year or duration column, a value that is no
// number or negative, a year given twice, a depth smaller than the same
// year's over a shorter duration.
TAnnualMaxima ReadAnnualMaxima(const QString &path);
TAnnualMaxima ParseAnnualMaxima(const QByteArray &bytes);

// Raises OmbrolexError when a duration has fewer than minimumYears years;
// adds a warning below warningYears (GB 50014 asks for 30) and for a
// duration with fewer years than the sample.
void CheckSampleYears(TAnnualMaxima &sample, int minimumYears = 20, int warningYears = 30);

// Text of a CSV file: UTF-8 after its mark, UTF-8 when the bytes are valid
// UTF-8, else GBK. Raises OmbrolexError when GBK cannot be read here.
QString DecodeCsvText(const QByteArray &bytes);
