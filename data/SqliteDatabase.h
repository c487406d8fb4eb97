// A thin RAII layer over the SQLCipher C API.
//
// TSqliteDatabase owns one connection; TSqliteStatement owns one prepared
// statement and reads its columns by name. Every failure raises an
// OmbrolexError with SQLite's own message. Values from outside always go in as
// bound parameters.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

class TSqliteDatabase
{
public:
    TSqliteDatabase() = default;
    ~TSqliteDatabase();
    TSqliteDatabase(const TSqliteDatabase &) = delete;
    TSqliteDatabase &operator=(const TSqliteDatabase &) = delete;

    // Opens (creating when missing) the file and keys it with the password.
    // An empty password opens a plain, unenciphered file.
    void open(const QString &path, const QByteArray &password);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs statements that return no rows (schema, pragmas).
    void execute(const QString &sql);

    sqlite3 *handle() const { return m_db; }
    QString lastError() const;

private:
    sqlite3 *m_db = nullptr;
};

class TSqliteStatement
{
public:
    TSqliteStatement() = default;
    TSqliteStatement(TSqliteDatabase &db, const QString &sql);
    ~TSqliteStatement();
    TSqliteStatement(TSqliteStatement &&other) noexcept;
    TSqliteStatement &operator=(TSqliteStatement &&other) noexcept;
    TSqliteStatement(const TSqliteStatement &) = delete;
    TSqliteStatement &operator=(const TSqliteStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    // Resets the statement for a new run and clears earlier bindings.
    void reset();
    void bind(int index, const QString &value);
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bindNull(int index);

    // Advances to the next row; false when there is none.
    bool next();

    // Column access by name; NULL reads as empty text, 0 or 0.0.
    QString text(const char *column) const;
    qint64 integer(const char *column) const;
    double real(const char *column) const;
    // Column access by position, for results without names.
    QString textAt(int column) const;

private:
    int columnIndex(const char *column) const;
    [[noreturn]] void fail() const;

    sqlite3_stmt *m_stmt = nullptr;
    sqlite3 *m_db = nullptr;
    QHash<QByteArray, int> m_columns;
};
