#pragma once
// What reaches the database, counted at the two doors the library's helpers use: the application
// server (data requests and late-bound calls, passed on to the real server) and a query's SQL
// connection (statements, passed on to the real QtSql back end).
#include <QList>
#include <QStringList>
#include <functional>
#include "platform/db/RemoteServer.h"
#include "platform/db/SqlBackend.h"
#include "platform/rtl/SysUtils.h"

class TCountingServer : public IAppServer {
public:
    explicit TCountingServer(IAppServer &server) : FServer(server) {}

    TDataPacket AS_GetRecords(const QString &providerName, const QString &commandText, const TParams &params) override {
        ++Requests;
        Providers << providerName;
        if (Requests == FailingRequest)
            throw EDatabaseError("El servidor de aplicaciones no responde");
        return FServer.AS_GetRecords(providerName, commandText, params);
    }
    void AS_ApplyInsert(const QString &providerName, const QVector<TFieldDesc> &fields, QVector<QVariant> &values) override {
        FServer.AS_ApplyInsert(providerName, fields, values);
    }
    QVariant Invoke(const QString &methodName, QVariantList &args) override {
        Calls << methodName;
        Sent << args;
        if (Answer)
            return Answer(args);
        return FServer.Invoke(methodName, args);
    }

    int Requests = 0;
    QStringList Providers;
    int FailingRequest = 0;            // the data request that fails, counted from 1; 0: none
    QStringList Calls;
    QList<QVariantList> Sent;          // each call's arguments as they left the client
    // Answers every late-bound call instead of the real server, as a server that refuses would.
    std::function<QVariant(QVariantList &)> Answer;

private:
    IAppServer &FServer;
};

class TCountingSqlBackend : public TSqlBackend {
public:
    explicit TCountingSqlBackend(const QString &driverId) : FBackend(driverId) {}
    QString DriverName() const override { return FBackend.DriverName(); }
    void Connect(const TConnectionParams &params) override { FBackend.Connect(params); }
    void Disconnect() override { FBackend.Disconnect(); }
    bool Connected() const override { return FBackend.Connected(); }
    TSqlResult Execute(const QString &sql, const QVariantList &values) override {
        ++Statements;
        return FBackend.Execute(sql, values);
    }
    void StartTransaction() override { FBackend.StartTransaction(); }
    void Commit() override { FBackend.Commit(); }
    void Rollback() override { FBackend.Rollback(); }

    int Statements = 0;

private:
    TQtSqlBackend FBackend;
};
