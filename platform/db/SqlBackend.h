#pragma once
// What an SQL connection sends its statements to: the QtSql back end, or in tests a back end that
// stands in for a server that cannot run here (SQL Server, Oracle) and records what it is sent.
#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <QVector>
#include <memory>
#include "platform/db/DB.h"
#include "platform/rtl/SysUtils.h"

struct TSqlResult {
    QVector<TFieldDesc> Fields;      // empty for statements that return no rows
    QVector<QVector<QVariant>> Rows;
    int RowsAffected = -1;
    QVariant LastInsertId;
};

// Keeps the text between "{IF NAME}" and "{fi}" when NAME is the driver name (in any case) and
// drops it otherwise.
QString ResolveConditionalText(const QString &sql, const QString &driverName);

// Connection parameters by name, in any case (DriverID, SERVER, DATABASE, USER_NAME, PASSWORD...).
using TConnectionParams = QHash<QString, QString>;
QString ConnectionParam(const TConnectionParams &params, const QString &name);

class TSqlBackend {
public:
    virtual ~TSqlBackend() = default;
    virtual QString DriverName() const = 0;
    // Raises EDatabaseError with the database's text.
    virtual void Connect(const TConnectionParams &params) = 0;
    virtual void Disconnect() = 0;
    virtual bool Connected() const = 0;
    // sql holds positional "?" marks, one value each. Raises EDatabaseError with the database's text.
    virtual TSqlResult Execute(const QString &sql, const QVariantList &values) = 0;
    virtual void StartTransaction() = 0;
    // Holds the write lock from the start where the engine takes it late (SQLite); a plain
    // transaction elsewhere.
    virtual void StartWriteTransaction() { StartTransaction(); }
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};

class TPgConnection;
class TSQLiteConnection;

// SQLite (DriverID "SQLite", DATABASE the file) and PostgreSQL (DriverID "PG", SERVER, Port,
// DATABASE, USER_NAME, PASSWORD) through QtSql; PostgreSQL's statements go through libpq
// (PgConnection.h), SQLite's through SQLite's own interface (SQLiteConnection.h). "ReadOnly"
// "True" opens a connection that refuses every write, by default on PostgreSQL; "StatementTimeout"
// gives PostgreSQL a limit in milliseconds for each statement.
// SQLite connections know CHR(n).
//
// Date-times are written and bound one way on both engines, as the text "yyyy-MM-dd hh:mm:ss.zzz",
// so that a date posted and the same date given as a parameter compare equal; SQLite's date
// columns (declared DATE, TIME, TIMESTAMP or DATETIME) come back as date-times.
class TQtSqlBackend : public TSqlBackend {
public:
    explicit TQtSqlBackend(QString driverId);
    ~TQtSqlBackend() override;
    QString DriverName() const override { return FDriverId; }
    void Connect(const TConnectionParams &params) override;
    void Disconnect() override;
    bool Connected() const override;
    TSqlResult Execute(const QString &sql, const QVariantList &values) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    // SQLite: takes the write lock at once, so that two writers never read the same state.
    void StartWriteTransaction() override;
    // A mark inside a transaction that RollbackToSavepoint goes back to, undoing what followed it
    // and nothing before; marks nest, and the latest is the one gone back to.
    void Savepoint();
    void RollbackToSavepoint();
    // A client's statement, which may only read: the engine prepares it as one statement and
    // refuses any that would change something (SQLite admits reads and functions only; PostgreSQL
    // runs it in a read-only transaction), and it leaves no lock or session state behind.
    TSqlResult ExecuteReadOnly(const QString &sql, const QVariantList &values);
    // PostgreSQL: the server ended the connection, so it must be made anew. Never on SQLite.
    bool ConnectionLost() const;
    bool IsSQLite() const { return FSQLite; }
    // The text a date-time is stored and bound as, and back.
    static QString DateTimeText(const QDateTime &value);
    static bool ParseDateTimeText(const QString &text, QDate &date, QTime &time);

private:
    static QVariant ToDatabase(const QVariant &value);
    static QVariantList ToDatabase(const QVariantList &values);
    void CheckConnected() const;
    void Run(const char *sql);
    void SetUpSQLite(bool readOnly);
    void SetUpPostgres(bool readOnly, const QString &statementTimeout);

    QString FDriverId;
    bool FSQLite;
    QString FConnectionName;
    std::unique_ptr<TSQLiteConnection> FSQLiteConnection;
    std::unique_ptr<TPgConnection> FPg;
};
