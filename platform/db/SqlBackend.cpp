#include "platform/db/SqlBackend.h"
#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

// A statement cache per connection; client texts vary, so it is bounded.
constexpr int MaxCachedStatements = 256;
constexpr int SQLiteBusyTimeoutMs = 30000;

TFieldType DeclaredType(const QString &declared, int &size) {
    static thread_local const QRegularExpression width(R"(\(\s*(\d+))");
    const QString t = declared.toUpper();
    const QRegularExpressionMatch m = width.match(t);
    size = m.hasMatch() ? m.captured(1).toInt() : 0;
    if (t.startsWith("SMALLINT")) return ftSmallint;
    if (t.startsWith("BIGINT")) return ftLargeint;
    if (t.startsWith("INT")) return ftInteger;
    if (t.startsWith("DOUBLE") || t.startsWith("FLOAT") || t.startsWith("REAL") || t.startsWith("NUMERIC")
        || t.startsWith("DECIMAL"))
        return ftFloat;
    if (t.startsWith("VARCHAR") || t.startsWith("CHAR")) return ftString;
    if (t.startsWith("TEXT")) return ftMemo;
    if (t.startsWith("DATE") || t.startsWith("TIME")) return ftDateTime;
    if (t.startsWith("BLOB")) return ftBlob;
    return ftUnknown;
}

// PostgreSQL type ids of the columns it can return.
TFieldType PostgresType(int oid) {
    switch (oid) {
    case 16: return ftBoolean;
    case 17: return ftBlob;
    case 20: return ftLargeint;
    case 21: return ftSmallint;
    case 23: return ftInteger;
    case 25: return ftMemo;
    case 700: case 701: case 1700: return ftFloat;
    case 1042: case 1043: return ftString;
    case 1082: return ftDate;
    case 1083: return ftTime;
    case 1114: case 1184: return ftDateTime;
    default: return ftUnknown;
    }
}

TFieldType ValueType(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int: return ftInteger;
    case QMetaType::LongLong: case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double: return ftFloat;
    case QMetaType::QString: return ftString;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QDate: return ftDate;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftUnknown;
    }
}

QString NewConnectionName() {
    static QAtomicInt counter;
    return QString("zorbix-sql-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

bool IsPreparable(const QString &sql) {
    static thread_local const QRegularExpression data(R"(^\s*\(?\s*(SELECT|INSERT|UPDATE|DELETE|WITH|VALUES)\b)",
                                                      QRegularExpression::CaseInsensitiveOption);
    return data.match(sql).hasMatch();
}

// The same kind and the same value, to the bit for numbers (0.0 and -0.0 differ).
bool SameBinding(const QVariant &a, const QVariant &b) {
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

// A prepared statement keeps its values from one run to the next, and binding one through QtSql
// costs more than comparing it: a value the statement holds already stays bound.
void Bind(QSqlQuery &query, int at, const QVariant &value, bool held) {
    if (!held || !SameBinding(query.boundValue(at), value))
        query.bindValue(at, value);
}

// Past the leading ASCII blanks, a first character that is ASCII and no C, A or D tells at once:
// the data statements run at every row never reach the expression.
bool MayBeSchemaChange(const QString &sql) {
    qsizetype i = 0;
    while (i < sql.size() && (sql[i] == u' ' || (sql[i] >= u'\t' && sql[i] <= u'\r')))
        ++i;
    if (i == sql.size() || sql[i].unicode() >= 0x80)
        return true;
    const char16_t first = sql[i].unicode() | 0x20;
    return first == u'c' || first == u'a' || first == u'd';
}

bool IsSchemaChange(const QString &sql) {
    static thread_local const QRegularExpression ddl(R"(^\s*(CREATE|ALTER|DROP)\b)",
                                                     QRegularExpression::CaseInsensitiveOption);
    return MayBeSchemaChange(sql) && ddl.match(sql).hasMatch();
}

} // namespace

QString ResolveConditionalText(const QString &sql, const QString &driverName) {
    static thread_local const QRegularExpression block(R"(\{IF\s+([A-Za-z0-9_]+)\s*\}(.*?)\{fi\})",
                                                       QRegularExpression::CaseInsensitiveOption
                                                           | QRegularExpression::DotMatchesEverythingOption);
    if (!sql.contains('{'))
        return sql;
    QString out;
    int last = 0;
    for (QRegularExpressionMatchIterator it = block.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(sql).mid(last, m.capturedStart() - last);
        if (m.captured(1).compare(driverName, Qt::CaseInsensitive) == 0)
            out += m.capturedView(2);
        last = m.capturedEnd();
    }
    out += QStringView(sql).mid(last);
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

EDatabaseError TQtSqlBackend::Failure(const QSqlError &error) const {
    const QString text = Trim(error.databaseText()).isEmpty() ? error.text() : error.databaseText();
    return EDatabaseError(Trim(text));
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
            QString options = QString("QSQLITE_BUSY_TIMEOUT=%1").arg(SQLiteBusyTimeoutMs);
            if (readOnly)
                options += ";QSQLITE_OPEN_READONLY";
            db.setConnectOptions(options);
        } else {
            db.setHostName(ConnectionParam(params, "SERVER"));
            const QString port = ConnectionParam(params, "Port");
            if (!port.isEmpty())
                db.setPort(StrToInt(port));
            db.setUserName(ConnectionParam(params, "USER_NAME"));
            db.setPassword(ConnectionParam(params, "PASSWORD"));
        }
        if (!db.open()) {
            const EDatabaseError failure = Failure(db.lastError());
            db = QSqlDatabase();
            Disconnect();
            throw failure;
        }
    }
    try {
        if (FSQLite && !readOnly) {
            Run("PRAGMA journal_mode=WAL");
            Run("PRAGMA synchronous=NORMAL");
        }
        if (FSQLite) {
            Run("PRAGMA foreign_keys=ON");
            AddSQLiteFunctions();
        }
        if (FSQLite && readOnly)
            Run("PRAGMA query_only=1");
        if (postgres && readOnly)
            Run("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
    } catch (...) {
        Disconnect();
        throw;
    }
}

namespace {

// CHR(n): the character of code n, as the other engines' statements write line breaks.
void SQLiteChr(sqlite3_context *context, int, sqlite3_value **args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = QString(QChar(char16_t(sqlite3_value_int(args[0])))).toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

template <class T> T *NativeHandle(const QVariant &handle, const char *typeName) {
    return handle.isValid() && qstrcmp(handle.typeName(), typeName) == 0 ? *static_cast<T *const *>(handle.constData())
                                                                        : nullptr;
}

} // namespace

void TQtSqlBackend::AddSQLiteFunctions() {
    sqlite3 *db = NativeHandle<sqlite3>(QSqlDatabase::database(FConnectionName, false).driver()->handle(), "sqlite3*");
    if (!db || sqlite3_create_function(db, "CHR", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SQLiteChr, nullptr,
                                       nullptr) != SQLITE_OK)
        throw EDatabaseError("Cannot add the function CHR to the SQLite connection");
}

bool TQtSqlBackend::IsReadOnlyStatement(const QString &sql) {
    if (!FSQLite)
        return false;
    sqlite3_stmt *statement = NativeHandle<sqlite3_stmt>(Prepared(sql).result()->handle(), "sqlite3_stmt*");
    return statement && sqlite3_stmt_readonly(statement);
}

void TQtSqlBackend::Disconnect() {
    FStatements.clear();
    FDescriptions.clear();
    FSQLiteColumns.clear();
    FSQLiteColumnsLoaded = false;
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

bool TQtSqlBackend::Connected() const {
    return !FConnectionName.isEmpty() && QSqlDatabase::database(FConnectionName, false).isOpen();
}

void TQtSqlBackend::Run(const QString &sql) {
    QSqlQuery q(QSqlDatabase::database(FConnectionName, false));
    if (!q.exec(sql))
        throw Failure(q.lastError());
    q.finish();
}

QSqlQuery &TQtSqlBackend::Prepared(const QString &sql) {
    auto it = FStatements.find(sql);
    if (it != FStatements.end())
        return *it;
    if (!Connected())
        throw EDatabaseError("Not connected to the database");
    QSqlQuery q(QSqlDatabase::database(FConnectionName, false));
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.prepare(sql))
        throw Failure(q.lastError());
    if (FStatements.size() >= MaxCachedStatements)
        FStatements.clear();
    return *FStatements.insert(sql, q);
}

QVariant TQtSqlBackend::ToDatabase(const QVariant &value) const {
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

QVariant TQtSqlBackend::FromDatabase(const QVariant &value, TFieldType type) const {
    if (value.isNull())
        return Null();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    QDate date;
    QTime time;
    if (FSQLite && IsDateType(type) && value.typeId() == QMetaType::QString
        && ParseDateTimeText(value.toString(), date, time))
        return QDateTime(date, time);
    return value;
}

void TQtSqlBackend::LoadSQLiteColumnTypes() {
    FSQLiteColumnsLoaded = true;
    FSQLiteColumns.clear();
    QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
    QSqlQuery tables(db);
    if (!tables.exec("SELECT name FROM sqlite_master WHERE type = 'table'"))
        throw Failure(tables.lastError());
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    tables.finish();
    for (const QString &table : names) {
        QSqlQuery info(db);
        if (!info.exec(QString("PRAGMA table_info(\"%1\")").arg(QString(table).replace('"', "\"\""))))
            throw Failure(info.lastError());
        while (info.next()) {
            TColumnType c;
            c.Type = DeclaredType(info.value(2).toString(), c.Size);
            FSQLiteColumns.insert(info.value(1).toString().toUpper(), c);
        }
    }
}

// A statement's columns stay the same from one run to the next: described once per text.
const QVector<TFieldDesc> &TQtSqlBackend::Describe(const QSqlQuery &query, const QString &sql) {
    if (FSQLite && !FSQLiteColumnsLoaded) {
        LoadSQLiteColumnTypes();
        FDescriptions.clear();
    }
    auto it = FDescriptions.find(sql);
    if (it == FDescriptions.end()) {
        if (FDescriptions.size() >= MaxCachedStatements)
            FDescriptions.clear();
        it = FDescriptions.insert(sql, DescribeColumns(query));
    }
    return *it;
}

QVector<TFieldDesc> TQtSqlBackend::DescribeColumns(const QSqlQuery &query) {
    const QSqlRecord record = query.record();
    QVector<TFieldDesc> fields(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        TFieldDesc &d = fields[i];
        d.Name = f.name();
        if (FSQLite) {
            const TColumnType c = FSQLiteColumns.value(d.Name.toUpper());
            d.Type = c.Type;
            d.Size = c.Size;
        } else {
            d.Type = PostgresType(f.typeID());
            d.Size = d.Type == ftString && f.length() > 0 ? f.length() : 0;
        }
    }
    return fields;
}

TSqlResult TQtSqlBackend::Execute(const QString &sql, const QVariantList &values) {
    if (values.isEmpty() && !FSQLite && !IsPreparable(sql)) {   // PostgreSQL prepares data statements only
        QSqlQuery direct(QSqlDatabase::database(FConnectionName, false));
        direct.setForwardOnly(true);
        direct.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!direct.exec(sql))
            throw Failure(direct.lastError());
        return Collect(direct, sql);
    }
    QSqlQuery &q = Prepared(sql);
    const qsizetype held = q.boundValues().size();   // none on a statement's first run
    for (int i = 0; i < values.size(); ++i)
        Bind(q, i, ToDatabase(values[i]), i < held);
    if (!q.exec()) {
        const EDatabaseError failure = Failure(q.lastError());
        q.finish();
        throw failure;
    }
    return Collect(q, sql);
}

TSqlResult TQtSqlBackend::Collect(QSqlQuery &q, const QString &sql) {
    TSqlResult result;
    if (q.isSelect()) {
        result.Fields = Describe(q, sql);
        const int columns = result.Fields.size();
        while (q.next()) {
            QVector<QVariant> row(columns);
            for (int c = 0; c < columns; ++c)
                row[c] = FromDatabase(q.value(c), result.Fields[c].Type);
            result.Rows.append(std::move(row));
        }
        for (int c = 0; c < columns; ++c)   // expressions: the type of what they gave
            if (result.Fields[c].Type == ftUnknown && !result.Rows.isEmpty())
                result.Fields[c].Type = ValueType(result.Rows[0][c]);
    }
    result.RowsAffected = q.numRowsAffected();
    if (FSQLite)   // QPSQL asks lastval(), whose failure would abort a transaction; PostgreSQL uses RETURNING
        result.LastInsertId = q.lastInsertId();
    q.finish();   // ends SQLite's read snapshot, so the next statement sees what others wrote
    if (IsSchemaChange(sql)) {
        FSQLiteColumnsLoaded = false;
        FStatements.clear();
        FDescriptions.clear();
    }
    return result;
}

void TQtSqlBackend::StartTransaction() { Run("BEGIN"); }
void TQtSqlBackend::StartWriteTransaction() { Run(FSQLite ? "BEGIN IMMEDIATE" : "BEGIN"); }
void TQtSqlBackend::StartReadOnlyTransaction() { Run(FSQLite ? "BEGIN" : "BEGIN TRANSACTION READ ONLY"); }
void TQtSqlBackend::Commit() { Run("COMMIT"); }
void TQtSqlBackend::Rollback() { Run("ROLLBACK"); }
