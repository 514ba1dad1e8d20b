#pragma once
// The remote-server interface: what client data sets and late-bound calls reach by name.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include "platform/db/DB.h"

struct TDataPacket {
    QVector<TFieldDesc> Fields;
    QVector<QVector<QVariant>> Rows;
};

class IAppServer {
public:
    virtual ~IAppServer() = default;
    // Runs commandText with params on the named provider; raises EDatabaseError on failure.
    virtual TDataPacket AS_GetRecords(const QString &providerName, const QString &commandText, const TParams &params) = 0;
    // Applies one inserted row; the server may fill values (record numbers, auto-increment keys)
    // into values. Raises EDatabaseError and stores nothing on failure.
    virtual void AS_ApplyInsert(const QString &providerName, const QVector<TFieldDesc> &fields, QVector<QVariant> &values) = 0;
    // The rows applied from here to AS_Commit reach the database together, or none of them does (a
    // client that ends before its commit leaves nothing); each apply stands on its own within it, so
    // a refused row leaves the others. A server that applies each row at once does nothing here.
    virtual void AS_StartTransaction() {}
    virtual void AS_Commit() {}
    // Late-bound method call; every argument is by reference. Raises when the call cannot be made.
    virtual QVariant Invoke(const QString &methodName, QVariantList &args) = 0;
};

// A connection component that hands out the application server; serves from the first request on.
class TCustomRemoteServer : public QObject {
    Q_OBJECT
public:
    explicit TCustomRemoteServer(QObject *owner = nullptr) : QObject(owner) {}
    virtual IAppServer *AppServer() = 0;
};
