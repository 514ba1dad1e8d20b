#pragma once
// Statements on a PostgreSQL connection that QtSql opened, sent through libpq's extended protocol:
// the server parses each text as one statement (it refuses a text that holds more) and takes its
// values as bound parameters. QtSql's own prepared statements would embed the text in a PREPARE
// sent by the simple protocol, which runs every statement a text holds, and would rewrite what
// looks to it like a placeholder, in comments and quoted text too.
//
// Statements go in libpq's pipeline mode: the statements of one call, and those deferred before
// it, reach the server together and cost one round trip. Each text is prepared once, under a name,
// in the same round trip as its first run, so the server parses and plans it once per connection.
#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <unordered_map>
#include "platform/db/SqlBackend.h"

typedef struct pg_conn PGconn;

// A prepared statement whose result columns changed with the table it reads: the statement failed
// once and is prepared anew the next time it runs.
class EStalePlan : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

class TPgConnection {
public:
    struct TStatement {
        QString Sql;            // positional "?" marks, one value each (dates already as text)
        QVariantList Values;
    };

    explicit TPgConnection(PGconn *connection) : FConnection(connection) {}
    // Raises EDatabaseError with the server's message.
    TSqlResult Execute(const QString &sql, const QVariantList &values);
    // The statements in order, with those deferred before them, in one round trip. The statements
    // after one that failed do not run; the failure is raised once every statement is answered.
    QVector<TSqlResult> ExecuteAll(const QVector<TStatement> &statements);
    // Sent ahead of the next statement that runs; its failure is that statement's.
    void Defer(const QString &sql, const QVariantList &values = {});
    // Deferred statements that have not been sent are forgotten.
    void DropDeferred() { FDeferred.clear(); }
    // Whether the server has ended the connection (it was terminated, or the server went away), or
    // the connection can no longer be used; reads what has arrived, without a round trip.
    bool Lost() const;
    // A statement of the open transaction failed: its COMMIT would roll it back.
    bool TransactionFailed() const;

private:
    struct TServerText {
        QByteArray Text;   // "?" marks as "$n", in UTF-8
        QByteArray Name;   // of the prepared statement; empty when the text runs unnamed
        bool Prepared = false;
    };
    struct TSent;
    TServerText ServerText(const QString &sql) const;
    TServerText *Kept(const QString &sql);
    bool SendAll(const QVector<TStatement> &statements, QVector<TSent> &sent);
    void ReadAll(QVector<TSent> &sent, QVector<TSqlResult> &results, QString &failure, bool &stale);

    PGconn *FConnection;
    std::unordered_map<QString, TServerText> FTexts;   // the named ones; nodes stay where they are
    QVector<TStatement> FDeferred;
    bool FBroken = false;   // left in a state no statement can follow
};
