#pragma once
// What an SQL connection sends its statements to: the QtSql back end, or in tests a back end that
// stands in for a server that cannot run here (SQL Server, Oracle) and records what it is sent.
#include <QDateTime>
#include <QElapsedTimer>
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

struct TSqlStatement {
    QString Sql;   // positional "?" marks, one value each
    QVariantList Values;
};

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
    // Statements in order, sent together where the engine can (PostgreSQL: one round trip). Raises
    // the first failure; the statements after it do not run.
    virtual QVector<TSqlResult> ExecuteAll(const QVector<TSqlStatement> &statements);
    // A write whose answer nobody waits for: it may go to the database with the next statement,
    // whose failure it then is, or with the commit.
    virtual void ExecuteLater(const QString &sql, const QVariantList &values) { Execute(sql, values); }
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
    QVector<TSqlResult> ExecuteAll(const QVector<TSqlStatement> &statements) override;
    void ExecuteLater(const QString &sql, const QVariantList &values) override;
    void StartTransaction() override;
    // PostgreSQL: a commit that the database would turn into a rollback raises instead.
    void Commit() override;
    void Rollback() override;
    // SQLite: takes the write lock at once, so that two writers never read the same state.
    // PostgreSQL: begins with the next statement.
    void StartWriteTransaction() override;
    // A mark inside a transaction: RollbackToSavepoint goes back to it, undoing what followed it
    // and nothing before, and takes it away; ReleaseSavepoint keeps what followed it. Marks nest:
    // the latest is the one meant. On PostgreSQL a mark goes with the next statement, and a
    // released one stays until the commit, which releases them all.
    void Savepoint();
    void ReleaseSavepoint();
    void RollbackToSavepoint();
    // A client's statement, which may only read: the engine prepares it as one statement and
    // refuses any that would change something (SQLite admits reads and functions only; PostgreSQL
    // runs it in a read-only transaction), and it leaves no lock or session state behind.
    TSqlResult ExecuteReadOnly(const QString &sql, const QVariantList &values);
    // The database server's current local date-time, to the millisecond. On SQLite that is the
    // workstation's clock, which the engine itself reads. PostgreSQL's clock travels with every
    // client read in the same round trip; within a second of one, it is carried on by this
    // process's steady clock instead of being asked again.
    TDateTime ServerNow();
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
    void RunLater(const char *sql);
    void SetUpSQLite(bool readOnly);
    void SetUpPostgres(bool readOnly, const QString &statementTimeout);
    void NoteServerClock(const TSqlResult &clock);

    struct TServerClock {
        QDateTime Reading;
        QElapsedTimer Since;   // invalid while no reading was taken
    };

    QString FDriverId;
    bool FSQLite;
    QString FConnectionName;
    std::unique_ptr<TSQLiteConnection> FSQLiteConnection;
    std::unique_ptr<TPgConnection> FPg;
    TServerClock FServerClock;
};
