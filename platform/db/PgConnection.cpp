#include "platform/db/PgConnection.h"
#include <QDateTime>
#include <QSet>
#include <libpq-fe.h>
#include <cmath>
#include <memory>
#include "platform/db/SqlScanner.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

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
    if (text.size() > 9 && text[8] == '.')
        ms = text.sliced(9, qMin<qsizetype>(3, text.size() - 9)).toByteArray().leftJustified(3, '0').toInt();
    return seconds.isValid() ? seconds.addMSecs(ms) : QTime();
}

// ISO date style, as QtSql sets the connection: "2024-01-15 10:30:00.123", with "+05" or "-03:30"
// after a time stamp with time zone.
QVariant TimestampFromText(QByteArrayView text, bool withZone) {
    const QDate date = QDate::fromString(QString::fromLatin1(text.first(qMin<qsizetype>(10, text.size()))), Qt::ISODate);
    qsizetype zoneAt = text.size();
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

constexpr int MaxPreparedTexts = 256;   // beyond them, a text runs unnamed

QString FailureText(PGconn *connection, const PGresult *result) {
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return Trim(QString::fromUtf8(primary ? primary : PQerrorMessage(connection)));
}

bool StalePlan(const PGresult *result) {
    const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state && qstrcmp(state, "0A000") == 0;   // cached plan must not change result type
}

} // namespace

struct TPgConnection::TSent {
    TServerText Text;
    TServerText *KeptText = nullptr;   // the named text, to mark prepared
    bool Preparing = false;            // its Parse goes ahead of it
};

// The "?" marks that the scanner finds outside quoted text and comments become "$1", "$2"...
TPgConnection::TServerText TPgConnection::ServerText(const QString &sql) const {
    QString text;
    text.reserve(sql.size() + 16);
    TSqlScanner scanner(sql);
    TSqlToken token;
    int mark = 0;
    while (scanner.Next(token)) {
        if (token.Kind == TSqlTokenKind::Symbol && token.Text == u"?")
            text += u'$' + QString::number(++mark);
        else
            text += token.Text;
    }
    return TServerText{text.toUtf8(), QByteArray(), false};
}

// The named text of sql, made on its first use while there is room; null when it runs unnamed.
TPgConnection::TServerText *TPgConnection::Kept(const QString &sql) {
    auto it = FTexts.find(sql);
    if (it != FTexts.end())
        return &it->second;
    if (FTexts.size() >= MaxPreparedTexts)
        return nullptr;
    TServerText text = ServerText(sql);
    text.Name = "zs" + QByteArray::number(qulonglong(FTexts.size() + 1));
    return &FTexts.emplace(sql, std::move(text)).first->second;
}

void TPgConnection::Defer(const QString &sql, const QVariantList &values) {
    FDeferred.append(TStatement{sql, values});
}

TSqlResult TPgConnection::Execute(const QString &sql, const QVariantList &values) {
    return ExecuteAll({TStatement{sql, values}}).constLast();
}

bool TPgConnection::SendAll(const QVector<TStatement> &statements, QVector<TSent> &sent) {
    QSet<QByteArray> preparing;
    for (const TStatement &statement : statements) {
        TSent s;
        s.KeptText = Kept(statement.Sql);
        s.Text = s.KeptText ? *s.KeptText : ServerText(statement.Sql);
        const bool named = !s.Text.Name.isEmpty();
        s.Preparing = named && !s.Text.Prepared && !preparing.contains(s.Text.Name);
        if (s.Preparing) {
            if (!PQsendPrepare(FConnection, s.Text.Name.constData(), s.Text.Text.constData(), 0, nullptr))
                return false;
            preparing.insert(s.Text.Name);
        }
        QVector<QByteArray> texts(statement.Values.size());
        QVector<const char *> pointers(statement.Values.size());
        for (int i = 0; i < statement.Values.size(); ++i) {
            texts[i] = ParameterText(statement.Values[i]);
            pointers[i] = texts[i].isNull() ? nullptr : texts[i].constData();
        }
        const int count = int(pointers.size());
        const int queued = named ? PQsendQueryPrepared(FConnection, s.Text.Name.constData(), count, pointers.constData(),
                                                       nullptr, nullptr, 0)
                                 : PQsendQueryParams(FConnection, s.Text.Text.constData(), count, nullptr,
                                                     pointers.constData(), nullptr, nullptr, 0);
        if (!queued)
            return false;
        sent.append(std::move(s));
    }
    return PQpipelineSync(FConnection) == 1;
}

namespace {

// What the server answered to one statement (or to one Parse ahead of it).
struct TAnswer {
    TResult Result;
    bool Complete = false;   // the answer and the null that ends it arrived
    bool Succeeded() const {
        const ExecStatusType status = PQresultStatus(Result.get());
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
    }
    bool Failed() const { return PQresultStatus(Result.get()) == PGRES_FATAL_ERROR; }
};

TAnswer NextAnswer(PGconn *connection) {
    TAnswer answer{TResult(PQgetResult(connection))};
    if (!answer.Result)
        return answer;
    const ExecStatusType status = PQresultStatus(answer.Result.get());
    const bool known = answer.Succeeded() || answer.Failed() || status == PGRES_PIPELINE_ABORTED;
    answer.Complete = known && !TResult(PQgetResult(connection));
    return answer;
}

bool NextIsSync(PGconn *connection) {
    const TResult result(PQgetResult(connection));
    return result && PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC;
}

} // namespace

// Reads every answer, in order; a statement that failed or did not run leaves its result empty.
// The first failure's text goes to failure. An answer out of order leaves the connection broken.
void TPgConnection::ReadAll(QVector<TSent> &sent, QVector<TSqlResult> &results, QString &failure, bool &stale) {
    const auto note = [&](const PGresult *result) {
        if (failure.isEmpty())
            failure = FailureText(FConnection, result);
    };
    results.resize(sent.size());
    for (int i = 0; i < sent.size() && !FBroken; ++i) {
        TSent &s = sent[i];
        if (s.Preparing) {
            const TAnswer parsed = NextAnswer(FConnection);
            FBroken = !parsed.Complete;
            if (parsed.Failed())
                note(parsed.Result.get());
            else if (parsed.Succeeded())
                s.KeptText->Prepared = true;
            if (FBroken)
                break;
        }
        const TAnswer answer = NextAnswer(FConnection);
        FBroken = !answer.Complete;
        if (answer.Succeeded()) {
            results[i] = Collect(answer.Result.get());
        } else if (answer.Failed()) {
            if (failure.isEmpty() && s.KeptText && StalePlan(answer.Result.get())) {
                s.KeptText->Name += '_';   // planned anew, under another name, the next time
                s.KeptText->Prepared = false;
                stale = true;
            }
            note(answer.Result.get());
        }
    }
    if (!FBroken && !NextIsSync(FConnection))
        FBroken = true;
    if (FBroken)
        note(nullptr);
}

QVector<TSqlResult> TPgConnection::ExecuteAll(const QVector<TStatement> &statements) {
    QVector<TStatement> all = std::move(FDeferred);
    FDeferred.clear();
    all += statements;
    if (FBroken)
        throw EDatabaseError(QStringLiteral("The connection to the database server cannot be used any more"));
    if (!PQenterPipelineMode(FConnection))
        throw EDatabaseError(FailureText(FConnection, nullptr));
    QVector<TSent> sent;
    QVector<TSqlResult> results;
    QString failure;
    bool stale = false;
    if (SendAll(all, sent))
        ReadAll(sent, results, failure, stale);
    else
        FBroken = true, failure = FailureText(FConnection, nullptr);
    if (!FBroken && !PQexitPipelineMode(FConnection))
        FBroken = true;
    if (stale)
        throw EStalePlan(failure);
    if (!failure.isEmpty() || FBroken)
        throw EDatabaseError(failure.isEmpty() ? FailureText(FConnection, nullptr) : failure);
    return results.mid(all.size() - statements.size());
}

bool TPgConnection::TransactionFailed() const { return PQtransactionStatus(FConnection) == PQTRANS_INERROR; }

bool TPgConnection::Lost() const {
    if (FBroken)
        return true;
    PQconsumeInput(FConnection);
    return PQstatus(FConnection) == CONNECTION_BAD;
}
