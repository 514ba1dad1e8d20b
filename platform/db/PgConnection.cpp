/*
 * Runs SQL on a PostgreSQL connection through libpq and turns the results into typed rows. Execute
 * rewrites the statement's marks, sends the values as text, checks the outcome and has Collect
 * copy fields and rows out before the libpq result is freed. FTexts keeps rewritten statements
 * between calls. RunFixed sends a text without values, and TransactionFailed and Lost ask libpq
 * how the connection stands.
 */
#include "platform/db/PgConnection.h"
#include <QDateTime>
#include <libpq-fe.h>
#include <cmath>
#include <memory>
#include "platform/db/SqlScanner.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

constexpr int MaxCachedTexts = 256;

// Type ids of the columns PostgreSQL can return.
enum : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, OidOid = 26, Float4Oid = 700,
    Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114,
    TimestamptzOid = 1184, NumericOid = 1700
};

TFieldType FieldType(Oid type) {
    switch (type) {
    case BoolOid: return ftBoolean;
    case ByteaOid: return ftBlob;
    case Int8Oid: case OidOid: return ftLargeint;
    case Int2Oid: return ftSmallint;
    case Int4Oid: return ftInteger;
    case TextOid: return ftMemo;
    case Float4Oid: case Float8Oid: case NumericOid: return ftFloat;
    case BpcharOid: case VarcharOid: return ftString;
    case DateOid: return ftDate;
    case TimeOid: return ftTime;
    case TimestampOid: case TimestamptzOid: return ftDateTime;
    default: return ftUnknown;
    }
}

struct TResultDeleter {
    void operator()(PGresult *result) const { PQclear(result); }
};
using TResult = std::unique_ptr<PGresult, TResultDeleter>;

QByteArray DoubleText(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // 17 significant digits bring back the same double: 0.1 goes out as 0.10000000000000001.
    return QByteArray::number(value, 'g', 17);
}

// The text form PostgreSQL reads a value in; a null QByteArray stands for NULL.
QByteArray ParameterText(const QVariant &value) {
    if (VarIsClear(value))
        return QByteArray();
    switch (value.typeId()) {
    case QMetaType::Double: return DoubleText(value.toDouble());
    case QMetaType::QByteArray: return "\\x" + value.toByteArray().toHex();
    case QMetaType::Bool: return value.toBool() ? "true" : "false";
    default: {
        const QByteArray text = value.toString().toUtf8();
        // An empty string must stay apart from NULL, so a null array is swapped for an empty one
        // that is not null.
        return text.isNull() ? QByteArray("") : text;
    }
    }
}

// hh:mm:ss with up to six decimals, kept to the millisecond.
QTime TimeFromText(QByteArrayView text) {
    if (text.size() < 8)
        return QTime();
    const QTime seconds = QTime::fromString(QString::fromLatin1(text.first(8)), u"hh:mm:ss");
    int ms = 0;
    // Pads or cuts the decimals to three: ".5" gives 500 ms and ".123456" gives 123. The length
    // test makes sure that something follows the point.
    if (text.size() > 9 && text[8] == '.')
        ms = text.sliced(9, qMin<qsizetype>(3, text.size() - 9)).toByteArray().leftJustified(3, '0').toInt();
    return seconds.isValid() ? seconds.addMSecs(ms) : QTime();
}

// ISO date style, as QtSql sets the connection: "2024-01-15 10:30:00.123", with "+05" or "-03:30"
// after a time stamp with time zone.
QVariant TimestampFromText(QByteArrayView text, bool withZone) {
    const QDate date = QDate::fromString(QString::fromLatin1(text.first(qMin<qsizetype>(10, text.size()))), Qt::ISODate);
    qsizetype zoneAt = text.size();
    // The search starts at 19, behind "yyyy-mm-dd hh:mm:ss", so the hyphens of the date are not
    // taken for a zone sign.
    if (withZone)
        for (qsizetype i = 19; i < text.size(); ++i)
            if (text[i] == '+' || text[i] == '-') {
                zoneAt = i;
                break;
            }
    const QTime time = text.size() > 11 ? TimeFromText(text.sliced(11, zoneAt - 11)) : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return QString::fromUtf8(text);   // infinity, dates before Christ
    if (!withZone)
        return QDateTime(date, time);
    // "-03:30" gives sign -1, 3 hours and 30 minutes, so an offset of -12600 seconds; "+05" has no
    // minutes. With no zone found the slice is empty and the offset 0.
    const QByteArrayView zone = text.sliced(zoneAt);
    const int sign = zone.startsWith('-') ? -1 : 1;
    const int hours = zone.size() >= 3 ? zone.sliced(1, 2).toByteArray().toInt() : 0;
    const int minutes = zone.size() >= 6 ? zone.sliced(4, 2).toByteArray().toInt() : 0;
    return QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60)).toLocalTime();
}

QVariant DoubleFromText(QByteArrayView text) {
    if (text == "NaN")
        return std::nan("");
    if (text == "Infinity" || text == "-Infinity")
        return text.startsWith('-') ? -HUGE_VAL : HUGE_VAL;
    return text.toByteArray().toDouble();
}

QVariant ValueFromText(const PGresult *result, int row, int column) {
    // Asked first because PQgetvalue returns an empty string for NULL too.
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char *data = PQgetvalue(result, row, column);
    const QByteArrayView text(data, PQgetlength(result, row, column));
    switch (PQftype(result, column)) {
    case BoolOid: return text == "t";
    case Int2Oid: case Int4Oid: return text.toByteArray().toInt();
    case Int8Oid: case OidOid: return text.toByteArray().toLongLong();
    case Float4Oid: case Float8Oid: case NumericOid: return DoubleFromText(text);
    case DateOid: return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case TimeOid: return TimeFromText(text);
    case TimestampOid: return TimestampFromText(text, false);
    case TimestamptzOid: return TimestampFromText(text, true);
    case ByteaOid: {
        size_t size = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(data), &size);
        const QByteArray value(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return value;
    }
    default: return QString::fromUtf8(text);
    }
}

TSqlResult Collect(const PGresult *result) {
    TSqlResult out;
    const char *affected = PQcmdTuples(const_cast<PGresult *>(result));
    // PQcmdTuples gives an empty string for commands that count no rows, such as CREATE TABLE;
    // these report -1.
    out.RowsAffected = affected && *affected ? QByteArray(affected).toInt() : -1;
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        return out;
    const int columns = PQnfields(result);
    out.Fields.resize(columns);
    for (int c = 0; c < columns; ++c) {
        TFieldDesc &d = out.Fields[c];
        d.Name = QString::fromUtf8(PQfname(result, c));
        d.Type = FieldType(PQftype(result, c));
        const int modifier = PQfmod(result, c);   // declared width + 4 for character types
        // varchar(20) has the modifier 24 and gets Size 20; without a declared width the modifier
        // is -1 and Size 0.
        d.Size = d.Type == ftString && modifier > 4 ? modifier - 4 : 0;
    }
    const int rows = PQntuples(result);
    out.Rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = ValueFromText(result, r, c);
        out.Rows.append(std::move(row));
    }
    return out;
}

} // namespace

// The "?" marks that the scanner finds outside quoted text and comments become "$1", "$2"...
const QByteArray &TPgConnection::ServerText(const QString &sql) {
    auto it = FTexts.find(sql);
    if (it != FTexts.end())
        return *it;
    QString text;
    text.reserve(sql.size() + 16);
    TSqlScanner scanner(sql);
    TSqlToken token;
    int mark = 0;
    while (scanner.Next(token)) {
        // Marks are numbered in order of appearance, matching the order of values in Execute: "a =
        // ? and b = ?" becomes "a = $1 and b = $2".
        if (token.Kind == TSqlTokenKind::Symbol && token.Text == u"?")
            text += u'$' + QString::number(++mark);
        else
            text += token.Text;
    }
    // A full cache is emptied as a whole, before the insert, so the entry returned below survives.
    // The reference holds only until a later call changes FTexts.
    if (FTexts.size() >= MaxCachedTexts)
        FTexts.clear();
    return *FTexts.insert(sql, text.toUtf8());
}

namespace {

void CheckResult(PGconn *connection, const PGresult *result) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return;
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    throw EDatabaseError(Trim(QString::fromUtf8(primary ? primary : PQerrorMessage(connection))));
}

} // namespace

TSqlResult TPgConnection::Execute(const QString &sql, const QVariantList &values) {
    const QByteArray &text = ServerText(sql);
    // texts owns the bytes that pointers refers to, so both must stay unchanged until PQexecParams
    // returns.
    QVector<QByteArray> texts(values.size());
    QVector<const char *> pointers(values.size());
    for (int i = 0; i < values.size(); ++i) {
        texts[i] = ParameterText(values[i]);
        pointers[i] = texts[i].isNull() ? nullptr : texts[i].constData();
    }
    // No types are given, so the server infers them; null lengths and formats mean text
    // parameters, and the final 0 asks for results as text, the form ValueFromText reads.
    const TResult result(PQexecParams(FConnection, text.constData(), int(values.size()), nullptr, pointers.constData(),
                                      nullptr, nullptr, 0));
    CheckResult(FConnection, result.get());
    return Collect(result.get());
}

void TPgConnection::RunFixed(const char *sql) {
    // Unlike PQexecParams, PQexec takes several statements in one text. It stops at the first that
    // fails and returns that failure, so CheckResult sees it.
    const TResult result(PQexec(FConnection, sql));   // the result of the last statement
    CheckResult(FConnection, result.get());
}

// True while a failed statement has left the transaction block open; the server then refuses
// further statements until it is rolled back.
bool TPgConnection::TransactionFailed() const { return PQtransactionStatus(FConnection) == PQTRANS_INERROR; }

bool TPgConnection::Lost() const {
    // PQstatus reports only what libpq has already noticed, so pending input is read first to
    // discover a connection closed by the server.
    PQconsumeInput(FConnection);
    return PQstatus(FConnection) == CONNECTION_BAD;
}
