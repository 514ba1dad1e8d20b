#pragma once
// Statements on an SQLite connection that QtSql opened, through SQLite's own interface: the engine
// prepares each text (a text that holds a second statement is refused) and binds its values.
// QtSql's queries would first look for placeholders themselves, in comments too, and refuse a
// text whose count then differs from the engine's.
#include <QHash>
#include <QString>
#include <QVariantList>
#include "platform/db/SqlBackend.h"

typedef struct sqlite3 sqlite3;
typedef struct sqlite3_stmt sqlite3_stmt;

class TSQLiteConnection {
public:
    explicit TSQLiteConnection(sqlite3 *connection) : FConnection(connection) {}
    ~TSQLiteConnection();
    TSQLiteConnection(const TSQLiteConnection &) = delete;
    TSQLiteConnection &operator=(const TSQLiteConnection &) = delete;

    // sql holds positional "?" marks, one value each (dates already as text). Statements are
    // prepared once and kept per text. Raises EDatabaseError with the engine's message.
    TSqlResult Execute(const QString &sql, const QVariantList &values);
    // The engine admits, while it prepares sql, reads of tables and calls of functions only.
    TSqlResult ExecuteReadOnly(const QString &sql, const QVariantList &values);
    // A fixed text of our own, every statement it holds.
    void RunFixed(const char *sql);

private:
    struct TStatement {
        sqlite3_stmt *Handle = nullptr;
        QVector<TFieldDesc> Fields;   // as the statement declares them
    };
    TStatement &Prepared(const QString &sql, bool readOnly);
    TSqlResult Run(TStatement &statement, const QVariantList &values);
    void Bind(sqlite3_stmt *statement, int at, const QVariant &value);
    QVariant Column(sqlite3_stmt *statement, int column, TFieldType type) const;
    EDatabaseError Failure() const;
    void Forget();

    sqlite3 *FConnection;
    QHash<QString, TStatement> FStatements;
};
