#pragma once
// Stands in for a database server that cannot run here (SQL Server, Oracle): its driver name reads
// as given, it records every statement with its values, and answers with what Answer gives (no rows
// by default).
#include <functional>
#include "platform/db/SqlBackend.h"

class TRecordingSqlBackend : public TSqlBackend {
public:
    struct TStatement {
        QString Sql;
        QVariantList Values;
    };
    explicit TRecordingSqlBackend(QString driverName) : FDriverName(std::move(driverName)) {}

    QString DriverName() const override { return FDriverName; }
    void Connect(const TConnectionParams &params) override {
        ConnectParams = params;
        ++Connects;
        FConnected = true;
    }
    void Disconnect() override { FConnected = false; }
    bool Connected() const override { return FConnected; }
    TSqlResult Execute(const QString &sql, const QVariantList &values) override {
        Statements.append(TStatement{sql, values});
        return Answer ? Answer(sql, values) : TSqlResult();
    }
    void StartTransaction() override { Statements.append(TStatement{"BEGIN", {}}); }
    void Commit() override { Statements.append(TStatement{"COMMIT", {}}); }
    void Rollback() override { Statements.append(TStatement{"ROLLBACK", {}}); }

    QStringList Texts() const {
        QStringList texts;
        for (const TStatement &s : Statements)
            texts << s.Sql;
        return texts;
    }

    QList<TStatement> Statements;
    TConnectionParams ConnectParams;
    int Connects = 0;
    std::function<TSqlResult(const QString &, const QVariantList &)> Answer;

private:
    QString FDriverName;
    bool FConnected = false;
};
