/*
 * Runs SQL texts on an open SQLite connection and returns their rows as typed fields and variants.
 * Execute and ExecuteReadOnly take a statement from Prepared, which compiles a text once and keeps
 * it with its declared column types, and pass it to Run, which binds the values, steps through the
 * rows and resets the statement for its next use. RunFixed bypasses the kept statements. The
 * connection handle is borrowed and must stay open for as long as statements are kept.
 */
#include "platform/db/SQLiteConnection.h"
#include <QRegularExpression>
#include <QScopeGuard>
#include <sqlite3.h>
#include "platform/db/SqlScanner.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

// A statement cache per connection; client texts vary, so it is bounded.
constexpr int MaxCachedStatements = 256;

// Goes by how the declaration begins and takes the first number in parentheses as the size:
// "VARCHAR(40)" gives ftString and 40, "NUMERIC(12,2)" ftFloat and 12, "INTEGER" ftInteger and 0.
// For a type it does not know it answers ftUnknown, which Run settles from the values.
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

// Column reads every integer as 64 bits, so an expression such as COUNT(*) becomes ftLargeint.
TFieldType ValueType(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int: return ftInteger;
    case QMetaType::LongLong: case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double: return ftFloat;
    case QMetaType::QString: return ftString;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftUnknown;
    }
}

bool IsSchemaChange(const QString &sql) {
    return SqlStartsWithWord(sql, QLatin1String("CREATE")) || SqlStartsWithWord(sql, QLatin1String("ALTER"))
           || SqlStartsWithWord(sql, QLatin1String("DROP"));
}

// What a client's statement may do, asked by the engine while it prepares it: read tables and
// call functions, nothing else (no writes, PRAGMAs, ATTACH or transaction control). The engine asks
// to update its own schema table when it sets up a table-valued function; the statement's own
// writes are refused after the preparation all the same (sqlite3_stmt_readonly).
int ReadsOnly(void *, int action, const char *table, const char *, const char *, const char *) {
    // A denied action makes the preparation itself fail, so the statement never gets to run and
    // Prepared raises the engine's message.
    switch (action) {
    case SQLITE_SELECT: case SQLITE_READ: case SQLITE_FUNCTION: case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_UPDATE: return qstrcmp(table, "sqlite_master") == 0 ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_DENY;
    }
}

// Each column's type as the statement declares it: the table column's declared type, whatever the
// column is called in the select list; none for an expression, which takes its value's type.
QVector<TFieldDesc> DeclaredFields(sqlite3_stmt *statement) {
    // A statement that returns no columns gets an empty list, by which Run tells it from one that
    // gives rows.
    QVector<TFieldDesc> fields(sqlite3_column_count(statement));
    for (int i = 0; i < fields.size(); ++i) {
        fields[i].Name = QString::fromUtf8(sqlite3_column_name(statement, i));
        if (const char *declared = sqlite3_column_decltype(statement, i))
            fields[i].Type = DeclaredType(QString::fromUtf8(declared), fields[i].Size);
    }
    return fields;
}

} // namespace

TSQLiteConnection::~TSQLiteConnection() { Forget(); }

// Every TStatement reference and handle taken before this call is dead after it, so call it only
// when no statement is in use.
void TSQLiteConnection::Forget() {
    for (TStatement &s : FStatements)
        sqlite3_finalize(s.Handle);
    FStatements.clear();
}

// The engine keeps only the message of its latest call on the connection, so ask for it directly
// after the failure, before any other call.
EDatabaseError TSQLiteConnection::Failure() const {
    return EDatabaseError(Trim(QString::fromUtf8(sqlite3_errmsg(FConnection))));
}

// The reference points into FStatements and holds only until the next insertion or Forget; use it
// at once, as both callers do.
TSQLiteConnection::TStatement &TSQLiteConnection::Prepared(const QString &sql, bool readOnly) {
    auto it = FStatements.find(sql);
    if (it != FStatements.end())   // prepared before for the same text, which does the same
        return *it;
    if (readOnly)
        sqlite3_set_authorizer(FConnection, ReadsOnly, nullptr);
    // Takes the authorizer off on every way out, exceptions included; left in place, it would deny
    // the writes that Execute prepares later.
    const auto restore = qScopeGuard([&] {
        if (readOnly)
            sqlite3_set_authorizer(FConnection, nullptr, nullptr);
    });
    sqlite3_stmt *handle = nullptr;
    const void *tail = nullptr;
    // The length is in bytes and includes the closing zero: "SELECT 1" has 8 characters and gives
    // 18. The tail points into this same text, so that zero also ends the view taken of it below.
    const int bytes = int((sql.size() + 1) * sizeof(char16_t));
    if (sqlite3_prepare16_v2(FConnection, sql.utf16(), bytes, &handle, &tail) != SQLITE_OK)
        throw Failure();
    const QStringView rest(static_cast<const char16_t *>(tail));
    // The engine stops after the first semicolon: "SELECT 1; " leaves a blank and passes, "SELECT
    // 1; SELECT 2" leaves " SELECT 2" and is refused.
    if (!handle || !rest.trimmed().isEmpty()) {   // blank: nothing to run; more: a second statement
        sqlite3_finalize(handle);
        throw EDatabaseError(handle ? QString("Only one statement may run at a time") : QString("No statement to run"));
    }
    if (readOnly && !sqlite3_stmt_readonly(handle)) {
        sqlite3_finalize(handle);
        throw EDatabaseError("The statement would change the database");
    }
    // At 256 kept statements all are dropped at once. This comes before the insertion, or the new
    // handle would be finalized with the rest.
    if (FStatements.size() >= MaxCachedStatements)
        Forget();
    return *FStatements.insert(sql, TStatement{handle, DeclaredFields(handle)});
}

// Positions count from 1. Types without a case of their own are bound as their text.
void TSQLiteConnection::Bind(sqlite3_stmt *statement, int at, const QVariant &value) {
    int rc = SQLITE_OK;
    if (VarIsClear(value)) {
        rc = sqlite3_bind_null(statement, at);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
            rc = sqlite3_bind_int64(statement, at, value.toLongLong());
            break;
        case QMetaType::Double: rc = sqlite3_bind_double(statement, at, value.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes the engine copy the bytes, since the local array is gone
            // before the statement runs.
            rc = sqlite3_bind_blob(statement, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString text = value.toString();
            rc = sqlite3_bind_text16(statement, at, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw Failure();
}

// SQLite stores a type with each value, so the value's own type decides here; the declared one
// serves only to recognize dates kept as text.
QVariant TSQLiteConnection::Column(sqlite3_stmt *statement, int column, TFieldType type) const {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: return Null();
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    case SQLITE_BLOB: {
        const char *data = static_cast<const char *>(sqlite3_column_blob(statement, column));
        // Copied, because the engine's buffer does not outlast the next step or reset.
        return QByteArray(data, sqlite3_column_bytes(statement, column));
    }
    default: {
        const QString text = QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_text16(statement, column)),
                                                sqlite3_column_bytes16(statement, column) / qsizetype(sizeof(char16_t)));
        QDate date;
        QTime time;
        // "2024-05-03" in a date column becomes that day at midnight; a text that does not parse
        // is returned as it stands.
        if (IsDateType(type) && TQtSqlBackend::ParseDateTimeText(text, date, time))
            return QDateTime(date, time);
        return text;
    }
    }
}

TSqlResult TSQLiteConnection::Run(TStatement &statement, const QVariantList &values) {
    sqlite3_stmt *handle = statement.Handle;
    // The reset is also what lets the next run bind again, since the engine refuses new values for
    // a statement that is still under way.
    const auto reset = qScopeGuard([handle] { sqlite3_reset(handle); });   // ends the read snapshot
    // Values stay bound after a reset, so a short list would silently reuse those of the previous
    // run.
    if (values.size() != sqlite3_bind_parameter_count(handle))
        throw EDatabaseError(QString("The statement takes %1 values, not %2")
                                 .arg(sqlite3_bind_parameter_count(handle)).arg(values.size()));
    for (int i = 0; i < values.size(); ++i)
        Bind(handle, i + 1, values[i]);
    TSqlResult result;
    const int columns = int(statement.Fields.size());
    if (columns > 0)
        result.Fields = statement.Fields;
    int rc;
    while ((rc = sqlite3_step(handle)) == SQLITE_ROW) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = Column(handle, c, result.Fields[c].Type);
        result.Rows.append(std::move(row));
    }
    // The exception takes the engine's message before the guard resets the statement.
    if (rc != SQLITE_DONE)
        throw Failure();
    // The first row decides for the whole column, and without rows the type stays ftUnknown. Only
    // the result's copy of the fields changes, so each run settles it anew.
    for (int c = 0; c < columns; ++c)   // expressions: the type of what they gave
        if (result.Fields[c].Type == ftUnknown && !result.Rows.isEmpty())
            result.Fields[c].Type = ValueType(result.Rows[0][c]);
    result.RowsAffected = columns > 0 ? -1 : sqlite3_changes(FConnection);
    // This belongs to the connection, not to the statement: after anything but an insert it still
    // shows an earlier row.
    result.LastInsertId = qlonglong(sqlite3_last_insert_rowid(FConnection));
    return result;
}

TSqlResult TSQLiteConnection::Execute(const QString &sql, const QVariantList &values) {
    TSqlResult result = Run(Prepared(sql, false), values);
    // Done after Run, whose result holds its own copies and needs nothing from the statement any
    // more.
    if (IsSchemaChange(sql))   // the kept statements may declare other types now
        Forget();
    return result;
}

TSqlResult TSQLiteConnection::ExecuteReadOnly(const QString &sql, const QVariantList &values) {
    return Run(Prepared(sql, true), values);
}

// The engine runs the statements in order and stops at the first that fails; those before it have
// already taken effect.
void TSQLiteConnection::RunFixed(const char *sql) {
    char *message = nullptr;
    if (sqlite3_exec(FConnection, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied before the engine's message is freed.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(FConnection));
        sqlite3_free(message);
        throw EDatabaseError(text);
    }
}
