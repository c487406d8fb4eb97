/*
 * Wraps the SQLite handles so that each is released in a destructor and each failing call becomes
 * an OmbrolexError carrying SQLite's message. A statement takes the raw connection handle from
 * TSqliteDatabase when it is built and uses it for its error messages. A statement is used by
 * binding its parameters, calling next until it returns false and reading columns by name, then
 * calling reset before another run.
 */
#include "SqliteDatabase.h"

#include "OmbrolexError.h"

#include <QCryptographicHash>

#include <sqlite3.h>

#include <utility>

TSqliteDatabase::~TSqliteDatabase()
{
    close();
}

void TSqliteDatabase::open(const QString &path, const QByteArray &password)
{
    // Opening again first releases the previous connection, so one object holds at most one.
    close();
    const QByteArray file = path.toUtf8();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 may return a handle even on failure; that handle gives the more specific
        // message, and it still has to be closed.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw OmbrolexError(message);
    }
    m_db = db;
    if (password.isEmpty())
        return;
    // The password ships inside the program, so a slow key derivation
    // protects nothing and would only slow every start: the key is the
    // password's SHA-256, given as a raw key, which SQLCipher takes as is.
    const QByteArray rawKey =
        "x'" + QCryptographicHash::hash(password, QCryptographicHash::Sha256).toHex() + "'";
    // On a keying failure the connection is closed before throwing, so isOpen is false afterwards.
    if (sqlite3_key(m_db, rawKey.constData(), int(rawKey.size())) != SQLITE_OK) {
        const QString message = lastError();
        close();
        throw OmbrolexError(message);
    }
}

void TSqliteDatabase::close()
{
    if (m_db) {
        // close_v2 defers the real close while prepared statements remain unfinalized, instead of
        // failing.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void TSqliteDatabase::execute(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : lastError();
        sqlite3_free(error);
        throw OmbrolexError(message);
    }
}

QString TSqliteDatabase::lastError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

TSqliteStatement::TSqliteStatement(TSqliteDatabase &db, const QString &sql)
    : m_db(db.handle())
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail();
    const int columns = sqlite3_column_count(m_stmt);
    // Names are lowercased here and in columnIndex, so lookups ignore case; when two columns share
    // a name, the later position wins.
    for (int i = 0; i < columns; ++i)
        m_columns.insert(QByteArray(sqlite3_column_name(m_stmt, i)).toLower(), i);
}

TSqliteStatement::~TSqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

// The source is left without a statement, so its destructor finalizes nothing.
TSqliteStatement::TSqliteStatement(TSqliteStatement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(other.m_db), m_columns(std::move(other.m_columns))
{
}

TSqliteStatement &TSqliteStatement::operator=(TSqliteStatement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = other.m_db;
        m_columns = std::move(other.m_columns);
    }
    return *this;
}

void TSqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    // Without clearing, the next run would reuse earlier values for any parameter not bound again.
    sqlite3_clear_bindings(m_stmt);
}

void TSqliteStatement::bind(int index, const QString &value)
{
    const QByteArray text = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is destroyed when
    // bind returns.
    if (sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
}

void TSqliteStatement::bind(int index, qint64 value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail();
}

void TSqliteStatement::bind(int index, double value)
{
    if (sqlite3_bind_double(m_stmt, index, value) != SQLITE_OK)
        fail();
}

void TSqliteStatement::bindNull(int index)
{
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        fail();
}

bool TSqliteStatement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other step result, such as a busy or constraint error, throws; fail never returns.
    fail();
}

int TSqliteStatement::columnIndex(const char *column) const
{
    const int index = m_columns.value(QByteArray(column).toLower(), -1);
    if (index < 0)
        throw OmbrolexError(QStringLiteral("Field '%1' not found").arg(QString::fromUtf8(column)));
    return index;
}

QString TSqliteStatement::text(const char *column) const
{
    return textAt(columnIndex(column));
}

QString TSqliteStatement::textAt(int column) const
{
    // A NULL column gives a null pointer and reads as empty text. The byte count is taken after
    // the text call, so it measures the UTF-8 form.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!data)
        return QString();
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

qint64 TSqliteStatement::integer(const char *column) const
{
    return sqlite3_column_int64(m_stmt, columnIndex(column));
}

double TSqliteStatement::real(const char *column) const
{
    return sqlite3_column_double(m_stmt, columnIndex(column));
}

void TSqliteStatement::fail() const
{
    throw OmbrolexError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}
