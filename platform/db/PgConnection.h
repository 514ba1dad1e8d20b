#pragma once
// Statements on a PostgreSQL connection that QtSql opened, sent through libpq's extended protocol:
// the server parses each text as one statement (it refuses a text that holds more) and takes its
// values as bound parameters. QtSql's own prepared statements would embed the text in a PREPARE
// sent by the simple protocol, which runs every statement a text holds, and would rewrite what
// looks to it like a placeholder, in comments and quoted text too.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantList>
#include "platform/db/SqlBackend.h"

typedef struct pg_conn PGconn;

class TPgConnection {
public:
    explicit TPgConnection(PGconn *connection) : FConnection(connection) {}
    // sql holds positional "?" marks, one value each (dates already as text). Raises EDatabaseError
    // with the server's message.
    TSqlResult Execute(const QString &sql, const QVariantList &values);
    // A fixed text of our own, all of its statements in one round trip (the simple protocol).
    void RunFixed(const char *sql);
    // Whether the server has ended the connection (it was terminated, or the server went away);
    // reads what has arrived, without a round trip.
    bool Lost() const;
    // A statement of the open transaction failed: its COMMIT would roll it back.
    bool TransactionFailed() const;

private:
    const QByteArray &ServerText(const QString &sql);
    PGconn *FConnection;
    QHash<QString, QByteArray> FTexts;   // "?" marks as "$n", in UTF-8
};
