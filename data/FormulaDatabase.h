// The formula catalogue: an enciphered SQLite file, read-only.
//
// open() runs the opening checks in their order (file present, connection and
// key, data version, formula count); the queries then read provinces, cities,
// a city's formulas, the auto-calculation row of a city, the tabulated
// intensities and the values the publications print. The two queries that run on every keystroke are prepared once
// per opening and reused.
#pragma once

#include "CalculationType.h"
#include "FormulaObject.h"
#include "SqliteDatabase.h"
#include "Version.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TFormulaDatabase
{
public:
    // The one data version this program reads; also shown in the caption.
    static inline const QString &DataVersion = Ombrolex::Version;

    enum class OpenStatus {
        Opened,
        FileMissing,     // "程序文件损坏，请重新下载新程序文件！", then the program ends
        ConnectFailed,   // "出错：" + errorMessage, then the program ends
        VersionMismatch, // the program ends without a message
    };
    struct OpenResult
    {
        OpenStatus status = OpenStatus::Opened;
        QString errorMessage;
        // What the user is told; the window says nothing on a version
        // mismatch, a tool that ends there must say why.
        QString userMessage() const;
    };

    struct AutoCity
    {
        int calc_type = 0;
        int autocityid = 0;
        TCalculationType type() const { return TCalculationType(calc_type); }
    };
    struct TabulatedIntensity
    {
        int type = 0;
        double storm = 0;
    };
    // A value a publication prints, as printed, with the formula (id) it
    // belongs to. quantity: "depth" (mm after t), "total" (design-storm
    // depth for t), "q" (L/s·ha) or "i" (mm/min).
    struct CheckValue
    {
        QString id;
        double repeatyear = 0;
        double stormtime = 0;
        QString quantity;
        QString value;
        QString source;
    };
    struct CityRow
    {
        QString city;
        QString id;
    };

    // Closes a connection left open, then opens and checks the file.
    // Query failures after the connection raise OmbrolexError.
    OpenResult open(const QString &path, const QByteArray &password);
    void close();
    bool isOpen() const { return m_db.isOpen(); }

    const QString &formulaCount() const { return m_formulaCount; }
    const QString &dataUpdateDate() const { return m_dataUpdateDate; }

    // Provinces with at least one row not hidden, ascending.
    QStringList provinces();
    // Distinct (city, id) pairs of the province's rows not hidden.
    std::vector<CityRow> cities(const QString &province);
    // Every row of the city, hidden ones too, ascending by prior.
    std::vector<std::unique_ptr<TFormulaObject>> cityFormulas(const QString &city, const QString &province);
    std::optional<AutoCity> autoCity(const QString &city, const QString &province);
    std::optional<TabulatedIntensity> tabulatedIntensity(int autocityid, qint64 repeatyear, qint64 stormtime);
    // The city-list entry's published values, by return period and duration.
    std::vector<CheckValue> checkValues(const QString &city, const QString &province);

private:
    TSqliteDatabase m_db;
    TSqliteStatement m_autoCityQuery;
    TSqliteStatement m_tabulatedQuery;
    QString m_formulaCount;
    QString m_dataUpdateDate;
};
