/*
 * Opens the formula catalogue and answers the window's queries from it. open() first checks that
 * the file exists. It then connects with the key and forces a page read, reads the version and
 * update date from options and the formula count from storm, and prepares two reusable queries.
 * close() drops those queries before the connection. provinces, cities, cityFormulas and
 * checkValues prepare a fresh statement on each call. autoCity and tabulatedIntensity reuse the
 * prepared ones and throw when open() has not prepared them.
 */
#include "FormulaDatabase.h"

#include "OmbrolexError.h"

#include <QFileInfo>

TFormulaDatabase::OpenResult TFormulaDatabase::open(const QString &path, const QByteArray &password)
{
    // Checked before close(), so a missing file leaves any earlier connection as it was and
    // reports FileMissing with no error text.
    if (!QFileInfo::exists(path))
        return {OpenStatus::FileMissing, {}};

    // An earlier connection, and the statements prepared on it, go before the new one opens.
    close();
    try {
        m_db.open(path, password);
        m_db.execute(QStringLiteral("PRAGMA cache_size = 100000; PRAGMA temp_store = MEMORY; "
                                    "PRAGMA locking_mode = EXCLUSIVE;"));
        // A wrong password only shows when a page is read: read one now so
        // that it fails here, at the connection, with a clear message.
        TSqliteStatement probe(m_db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        probe.next();
    } catch (const OmbrolexError &error) {
        // The failed connection is closed, so isOpen() is false after ConnectFailed.
        close();
        return {OpenStatus::ConnectFailed, error.message()};
    }

    // The queries from here on are outside the try: their OmbrolexError reaches the caller, and
    // the connection stays open.
    OpenResult result;
    {
        TSqliteStatement options(m_db, QStringLiteral("SELECT * FROM options ORDER BY rowid"));
        QString version;
        // The first options row holds the version and the second the update date.
        if (options.next()) {
            version = options.text("value");
            m_dataUpdateDate = version;
            // Past the last row the last row stays current: a lone row gives
            // the version text as the date as well.
            if (options.next())
                m_dataUpdateDate = options.text("value");
        } else {
            // With no options row, the date is cleared so that a previous opening's date is not
            // kept, and the version stays empty for the comparison below.
            m_dataUpdateDate.clear();
        }
        // A mismatch only sets the status. The count and the prepared queries are still set up, so
        // the caller decides whether to go on.
        if (version != DataVersion)
            result.status = OpenStatus::VersionMismatch;
    }
    {
        TSqliteStatement count(m_db, QStringLiteral("SELECT count(*) FROM storm"));
        count.next();
        m_formulaCount = count.textAt(0);
    }
    // Prepared once per opening and reused by autoCity and tabulatedIntensity. Until this line
    // runs they are invalid, and those calls throw.
    m_autoCityQuery = TSqliteStatement(m_db, QStringLiteral("SELECT * FROM autocity WHERE city = ?1 AND province = ?2"));
    m_tabulatedQuery = TSqliteStatement(
        m_db, QStringLiteral("SELECT * FROM substorm WHERE autocityid = ?1 AND repeatyear = ?2 AND stormtime = ?3"));
    return result;
}

void TFormulaDatabase::close()
{
    // The statements are dropped before the connection closes, so none outlives the connection it
    // was prepared on.
    m_autoCityQuery = TSqliteStatement();
    m_tabulatedQuery = TSqliteStatement();
    m_db.close();
}

QStringList TFormulaDatabase::provinces()
{
    TSqliteStatement query(m_db, QStringLiteral("SELECT DISTINCT province FROM storm "
                                               "WHERE hide IS NULL OR hide = '' ORDER BY province"));
    QStringList result;
    while (query.next())
        result.append(query.text("province"));
    return result;
}

std::vector<TFormulaDatabase::CityRow> TFormulaDatabase::cities(const QString &province)
{
    // DISTINCT covers the pair, so a city with several ids comes back once per id. No order is
    // given; the navigator filters by id and sorts.
    TSqliteStatement query(m_db, QStringLiteral("SELECT DISTINCT city, id FROM storm "
                                               "WHERE province = ?1 AND (hide IS NULL OR hide = '')"));
    query.bind(1, province);
    std::vector<CityRow> result;
    while (query.next())
        result.push_back({query.text("city"), query.text("id")});
    return result;
}

std::vector<std::unique_ptr<TFormulaObject>> TFormulaDatabase::cityFormulas(const QString &city, const QString &province)
{
    TSqliteStatement query(m_db, QStringLiteral("SELECT * FROM storm WHERE city = ?1 AND province = ?2 ORDER BY prior"));
    query.bind(1, city);
    query.bind(2, province);
    std::vector<std::unique_ptr<TFormulaObject>> result;
    while (query.next()) {
        auto record = std::make_unique<TFormulaObject>();
        record->id = query.text("id");
        record->Formula_Type = int(query.integer("type"));
        record->a1 = query.text("a1");
        record->c = query.text("c");
        record->a1c = query.text("a1c");
        record->b = query.text("b");
        record->n = query.text("n");
        record->A_Area = query.text("area");
        record->A_source = query.text("source");
        record->A_title = query.text("title");
        record->A_condition = query.text("condition");
        result.push_back(std::move(record));
    }
    return result;
}

std::optional<TFormulaDatabase::AutoCity> TFormulaDatabase::autoCity(const QString &city, const QString &province)
{
    if (!m_autoCityQuery.isValid())
        throw OmbrolexError(QStringLiteral("数据库未打开"));
    // Resetting first discards whatever the previous call left, so the new bindings start a fresh
    // search.
    m_autoCityQuery.reset();
    m_autoCityQuery.bind(1, city);
    m_autoCityQuery.bind(2, province);
    // Only the first matching row is read; with no match the result is nullopt.
    if (!m_autoCityQuery.next())
        return std::nullopt;
    AutoCity row{int(m_autoCityQuery.integer("calc_type")), int(m_autoCityQuery.integer("autocityid"))};
    // Reset again after reading, so the reused statement does not sit mid-result until the next
    // call.
    m_autoCityQuery.reset();
    return row;
}

std::optional<TFormulaDatabase::TabulatedIntensity>
TFormulaDatabase::tabulatedIntensity(int autocityid, qint64 repeatyear, qint64 stormtime)
{
    if (!m_tabulatedQuery.isValid())
        throw OmbrolexError(QStringLiteral("数据库未打开"));
    m_tabulatedQuery.reset();
    m_tabulatedQuery.bind(1, qint64(autocityid));
    m_tabulatedQuery.bind(2, repeatyear);
    m_tabulatedQuery.bind(3, stormtime);
    if (!m_tabulatedQuery.next())
        return std::nullopt;
    TabulatedIntensity row{int(m_tabulatedQuery.integer("type")), m_tabulatedQuery.real("storm")};
    m_tabulatedQuery.reset();
    return row;
}

QString TFormulaDatabase::OpenResult::userMessage() const
{
    switch (status) {
    case OpenStatus::Opened:
        return {};
    case OpenStatus::FileMissing:
        return QStringLiteral("程序文件损坏，请重新下载新程序文件！");
    case OpenStatus::ConnectFailed:
        return QStringLiteral("出错：") + errorMessage;
    case OpenStatus::VersionMismatch:
        return QStringLiteral("出错：公式数据的版本与本程序（Ver%1）不符，请重新下载新程序文件！").arg(DataVersion);
    }
    // Reached only for a status value outside the four named ones.
    return {};
}

std::vector<TFormulaDatabase::CheckValue> TFormulaDatabase::checkValues(const QString &city, const QString &province)
{
    // rowid breaks ties, so values with the same period and duration keep the table's order.
    TSqliteStatement query(m_db, QStringLiteral("SELECT id, repeatyear, stormtime, quantity, value, source FROM checks "
                                               "WHERE city = ?1 AND province = ?2 ORDER BY repeatyear, stormtime, rowid"));
    query.bind(1, city);
    query.bind(2, province);
    std::vector<CheckValue> result;
    while (query.next()) {
        result.push_back({query.text("id"), query.real("repeatyear"), query.real("stormtime"), query.text("quantity"),
                          query.text("value"), query.text("source")});
    }
    return result;
}
