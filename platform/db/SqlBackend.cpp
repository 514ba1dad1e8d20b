#include "platform/db/SqlBackend.h"
#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>
#include "platform/db/PgConnection.h"
#include "platform/db/SQLiteConnection.h"
#include "platform/db/SqlScanner.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

constexpr int SQLiteBusyTimeoutMs = 30000;

// The server's local date-time as text: read as a time stamp it would ask the time zone each time.
const QString ServerClockText =
    QStringLiteral("to_char(CAST(clock_timestamp() AS TIMESTAMP(3)), 'YYYY-MM-DD HH24:MI:SS.MS')");

QString NewConnectionName() {
    static QAtomicInt counter;
    return QString("zorbix-sql-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// The text of an escape: "{IF MSSQL}" gives "IF MSSQL".
QStringView EscapeBody(QStringView escape) {
    return escape.mid(1, escape.endsWith(u'}') ? escape.size() - 2 : escape.size() - 1).trimmed();
}

// CHR(n): the character of code n, as the other engines' statements write line breaks.
void SQLiteChr(sqlite3_context *context, int, sqlite3_value **args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = QString(QChar(char16_t(sqlite3_value_int(args[0])))).toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Waits for another connection's write lock in short steps, up to SQLiteBusyTimeoutMs. SQLite's
// own waits grow to 100 ms each, and a workstation that loads row after row, letting the lock go
// only between two rows, would then hold it at nearly every look of the other.
int WaitForLock(void *, int attempts) {
    constexpr int StepUs = 500;
    if (qint64(attempts) * StepUs >= qint64(SQLiteBusyTimeoutMs) * 1000)
        return 0;
    QThread::usleep(StepUs);
    return 1;
}

template <class T> T *NativeHandle(const QString &connectionName, const char *typeName) {
    const QVariant handle = QSqlDatabase::database(connectionName, false).driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), typeName) == 0 ? *static_cast<T *const *>(handle.constData())
                                                                        : nullptr;
}

} // namespace

QString ResolveConditionalText(const QString &sql, const QString &driverName) {
    if (!sql.contains(u'{'))
        return sql;
    QString out;
    out.reserve(sql.size());
    TSqlScanner scanner(sql);
    TSqlToken token;
    bool keeping = true;
    while (scanner.Next(token)) {
        const QStringView body = token.Kind == TSqlTokenKind::Escape ? EscapeBody(token.Text) : QStringView();
        if (body.startsWith(QLatin1String("IF"), Qt::CaseInsensitive) && body.size() > 2 && body[2].isSpace())
            keeping = body.mid(3).trimmed().compare(driverName, Qt::CaseInsensitive) == 0;
        else if (body.compare(QLatin1String("fi"), Qt::CaseInsensitive) == 0)
            keeping = true;
        else if (keeping)
            out += token.Text;
    }
    return out;
}

QString ConnectionParam(const TConnectionParams &params, const QString &name) {
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QString();
}

// ---------------------------------------------------------------------------------------------

TQtSqlBackend::TQtSqlBackend(QString driverId)
    : FDriverId(std::move(driverId)), FSQLite(FDriverId.compare("SQLite", Qt::CaseInsensitive) == 0) {}

TQtSqlBackend::~TQtSqlBackend() { Disconnect(); }

// Written digit by digit: formatting through the locale, or printf, costs more than the statement
// it binds to.
QString TQtSqlBackend::DateTimeText(const QDateTime &value) {
    const QDate d = value.date();
    const QTime t = value.time();
    if (!d.isValid() || !t.isValid() || d.year() < 1 || d.year() > 9999) {   // printf's widths and signs
        char text[40];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(),
                      t.hour(), t.minute(), t.second(), t.msec());
        return QString::fromLatin1(text);
    }
    char16_t text[] = u"0000-00-00 00:00:00.000";
    const auto put = [&](int at, int digits, int number) {
        for (int i = at + digits - 1; i >= at; --i, number /= 10)
            text[i] = char16_t(u'0' + number % 10);
    };
    put(0, 4, d.year());
    put(5, 2, d.month());
    put(8, 2, d.day());
    put(11, 2, t.hour());
    put(14, 2, t.minute());
    put(17, 2, t.second());
    put(20, 3, t.msec());
    return QString::fromUtf16(text, 23);
}

bool TQtSqlBackend::ParseDateTimeText(const QString &text, QDate &date, QTime &time) {
    // yyyy-MM-dd, optionally followed by hh:mm:ss and .zzz
    auto number = [&](int at, int digits, int &value) {
        value = 0;
        for (int i = at; i < at + digits; ++i) {
            if (i >= text.size() || !text[i].isDigit())
                return false;
            value = value * 10 + text[i].digitValue();
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
    if (text.size() < 10 || !number(0, 4, y) || text[4] != '-' || !number(5, 2, mo) || text[7] != '-'
        || !number(8, 2, d))
        return false;
    if (text.size() > 10 && (text.size() < 19 || !number(11, 2, h) || !number(14, 2, mi) || !number(17, 2, s)))
        return false;
    if (text.size() > 19 && (text.size() < 23 || !number(20, 3, ms)))
        return false;
    date = QDate(y, mo, d);
    time = QTime(h, mi, s, ms);
    return date.isValid() && time.isValid();
}

void TQtSqlBackend::Connect(const TConnectionParams &params) {
    Disconnect();
    const bool readOnly = ConnectionParam(params, "ReadOnly").compare("True", Qt::CaseInsensitive) == 0;
    const bool postgres = FDriverId.compare("PG", Qt::CaseInsensitive) == 0;
    if (!FSQLite && !postgres)
        throw EDatabaseError(QString("No database driver for '%1'").arg(FDriverId));
    FConnectionName = NewConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(FSQLite ? "QSQLITE" : "QPSQL", FConnectionName);
        db.setDatabaseName(ConnectionParam(params, "DATABASE"));
        if (FSQLite) {
            if (readOnly)
                db.setConnectOptions("QSQLITE_OPEN_READONLY");
        } else {
            db.setHostName(ConnectionParam(params, "SERVER"));
            const QString port = ConnectionParam(params, "Port");
            if (!port.isEmpty())
                db.setPort(StrToInt(port));
            db.setUserName(ConnectionParam(params, "USER_NAME"));
            db.setPassword(ConnectionParam(params, "PASSWORD"));
        }
        if (!db.open()) {
            const QSqlError error = db.lastError();
            const EDatabaseError failure(Trim(Trim(error.databaseText()).isEmpty() ? error.text() : error.databaseText()));
            db = QSqlDatabase();
            Disconnect();
            throw failure;
        }
    }
    try {
        if (FSQLite)
            SetUpSQLite(readOnly);
        else
            SetUpPostgres(readOnly, ConnectionParam(params, "StatementTimeout"));
    } catch (...) {
        Disconnect();
        throw;
    }
}

void TQtSqlBackend::SetUpSQLite(bool readOnly) {
    sqlite3 *db = NativeHandle<sqlite3>(FConnectionName, "sqlite3*");
    if (!db)
        throw EDatabaseError("The SQLite driver gave no connection handle");
    FSQLiteConnection = std::make_unique<TSQLiteConnection>(db);
    if (!readOnly)
        FSQLiteConnection->RunFixed("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    FSQLiteConnection->RunFixed("PRAGMA foreign_keys=ON");
    if (sqlite3_create_function(db, "CHR", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SQLiteChr, nullptr,
                                nullptr) != SQLITE_OK)
        throw EDatabaseError("Cannot add the function CHR to the SQLite connection");
    sqlite3_busy_handler(db, WaitForLock, nullptr);
    if (readOnly)
        FSQLiteConnection->RunFixed("PRAGMA query_only=1");
}

void TQtSqlBackend::SetUpPostgres(bool readOnly, const QString &statementTimeout) {
    PGconn *connection = NativeHandle<PGconn>(FConnectionName, "pg_conn*");
    if (!connection)
        throw EDatabaseError("The PostgreSQL driver gave no connection handle");
    FPg = std::make_unique<TPgConnection>(connection);
    if (readOnly)
        FPg->Execute("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY", {});
    if (!statementTimeout.isEmpty())
        FPg->Execute("SELECT set_config('statement_timeout', ?, false)", {QString::number(StrToInt(statementTimeout))});
}

void TQtSqlBackend::Disconnect() {
    FSQLiteConnection.reset();   // its statements go before the connection
    FPg.reset();
    if (FConnectionName.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(FConnectionName);
    FConnectionName.clear();
}

// The engine's own handle exists exactly while QtSql's connection is open, and asking QtSql costs
// a look-up under its lock at every statement.
bool TQtSqlBackend::Connected() const { return FPg || FSQLiteConnection; }

bool TQtSqlBackend::ConnectionLost() const { return FPg && FPg->Lost(); }

void TQtSqlBackend::CheckConnected() const {
    if (!FPg && !FSQLiteConnection)
        throw EDatabaseError("Not connected to the database");
}

QVariant TQtSqlBackend::ToDatabase(const QVariant &value) {
    if (VarIsClear(value))
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDateTime: return DateTimeText(value.toDateTime());
    case QMetaType::QDate: return DateTimeText(value.toDate().startOfDay());
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: return value.toInt();
    case QMetaType::UInt: return value.toLongLong();
    case QMetaType::Float: return value.toDouble();
    default: return value;
    }
}

// Numbers and texts, most of what statements bind, go as they are; the list is copied only when a
// value needs converting.
QVariantList TQtSqlBackend::ToDatabase(const QVariantList &values) {
    QVariantList converted = values;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        const int type = v.typeId();
        const bool asItIs = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double
                            || type == QMetaType::QString;
        if (!asItIs || v.isNull())
            converted[i] = ToDatabase(v);
    }
    return converted;
}

TSqlResult TQtSqlBackend::Execute(const QString &sql, const QVariantList &values) {
    CheckConnected();
    return FPg ? FPg->Execute(sql, ToDatabase(values)) : FSQLiteConnection->Execute(sql, ToDatabase(values));
}

// PostgreSQL: the transaction is rolled back, not committed, so that whatever the statement set for
// the session goes with it; advisory locks of the session are the one thing a transaction does not
// take back. The four statements cost one round trip; after a failure, which leaves the last two
// unrun, they go again on their own.
TSqlResult TQtSqlBackend::ExecuteReadOnly(const QString &sql, const QVariantList &values) {
    CheckConnected();
    if (!FPg)
        return FSQLiteConnection->ExecuteReadOnly(sql, ToDatabase(values));
    const QVector<TPgConnection::TStatement> leaveNothing = {{"ROLLBACK", {}},
                                                             {QStringLiteral("SELECT pg_advisory_unlock_all(), ") + ServerClockText, {}}};
    const QVector<TPgConnection::TStatement> read =
        QVector<TPgConnection::TStatement>{{"BEGIN TRANSACTION READ ONLY", {}}, {sql, ToDatabase(values)}} + leaveNothing;
    for (int attempt = 0;; ++attempt) {
        try {
            QVector<TSqlResult> results = FPg->ExecuteAll(read);
            NoteServerClock(results[3]);
            return std::move(results[1]);
        } catch (const EDatabaseError &e) {
            try {
                FPg->ExecuteAll(leaveNothing);
            } catch (const EDatabaseError &) {   // the statement's failure is the one to report
            }
            if (attempt > 0 || !dynamic_cast<const EStalePlan *>(&e))
                throw;
        }   // a table it reads changed: planned anew
    }
}

// A reading older than this is taken anew: the workstation's clock may drift from the server's.
constexpr qint64 ServerClockValidMs = 1000;

TDateTime TQtSqlBackend::ServerNow() {
    CheckConnected();
    if (!FPg)
        return Now();
    if (!FServerClock.Since.isValid() || FServerClock.Since.elapsed() > ServerClockValidMs)
        NoteServerClock(FPg->Execute(QStringLiteral("SELECT ") + ServerClockText, {}));
    const QDateTime now = FServerClock.Reading.addMSecs(FServerClock.Since.elapsed());
    return EncodeDate(now.date().year(), now.date().month(), now.date().day())
           + EncodeTime(now.time().hour(), now.time().minute(), now.time().second(), now.time().msec());
}

// The reading is the last column of the clock's row.
void TQtSqlBackend::NoteServerClock(const TSqlResult &clock) {
    QDate date;
    QTime time;
    const bool read = !clock.Rows.isEmpty() && !clock.Rows[0].isEmpty()
                      && ParseDateTimeText(VarToStr(clock.Rows[0].constLast()), date, time);
    if (!read)
        throw EDatabaseError("The database server gave no date-time");
    FServerClock.Reading = QDateTime(date, time, Qt::UTC);   // a plain count of the server's local time
    FServerClock.Since.start();
}

QVector<TSqlResult> TSqlBackend::ExecuteAll(const QVector<TSqlStatement> &statements) {
    QVector<TSqlResult> results;
    results.reserve(statements.size());
    for (const TSqlStatement &statement : statements)
        results.append(Execute(statement.Sql, statement.Values));
    return results;
}

QVector<TSqlResult> TQtSqlBackend::ExecuteAll(const QVector<TSqlStatement> &statements) {
    CheckConnected();
    if (!FPg)
        return TSqlBackend::ExecuteAll(statements);
    QVector<TPgConnection::TStatement> converted;
    converted.reserve(statements.size());
    for (const TSqlStatement &statement : statements)
        converted.append({statement.Sql, ToDatabase(statement.Values)});
    return FPg->ExecuteAll(converted);
}

void TQtSqlBackend::ExecuteLater(const QString &sql, const QVariantList &values) {
    CheckConnected();
    if (FPg)
        FPg->Defer(sql, ToDatabase(values));
    else
        Execute(sql, values);
}

// SQLite keeps the statement prepared, as it keeps every other.
void TQtSqlBackend::Run(const char *sql) {
    CheckConnected();
    if (FPg)
        FPg->Execute(QLatin1String(sql), {});
    else
        FSQLiteConnection->Execute(QLatin1String(sql), {});
}

void TQtSqlBackend::RunLater(const char *sql) {
    CheckConnected();
    if (FPg)
        FPg->Defer(QLatin1String(sql));
    else
        FSQLiteConnection->Execute(QLatin1String(sql), {});
}

void TQtSqlBackend::StartTransaction() { Run("BEGIN"); }
void TQtSqlBackend::StartWriteTransaction() { RunLater(FSQLite ? "BEGIN IMMEDIATE" : "BEGIN"); }
void TQtSqlBackend::Savepoint() { RunLater("SAVEPOINT ROW_POST"); }
// PostgreSQL keeps the work of a mark that stays as it keeps a released one's, and its commit
// releases them all; SQLite would copy, for every open mark, each page that a later post changes.
void TQtSqlBackend::ReleaseSavepoint() {
    if (!FPg)
        RunLater("RELEASE SAVEPOINT ROW_POST");
}
void TQtSqlBackend::RollbackToSavepoint() {
    Run("ROLLBACK TO SAVEPOINT ROW_POST");
    RunLater("RELEASE SAVEPOINT ROW_POST");
}
// PostgreSQL answers the COMMIT of a failed transaction by rolling it back, as if it had committed.
void TQtSqlBackend::Commit() {
    if (FPg && FPg->TransactionFailed())
        throw EDatabaseError("The transaction failed and cannot be committed");
    Run("COMMIT");
}
// What was to go with the next statement goes with the transaction.
void TQtSqlBackend::Rollback() {
    if (FPg)
        FPg->DropDeferred();
    Run("ROLLBACK");
}
