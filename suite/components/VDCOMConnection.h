#pragma once
// The suite's connection to its application server: serves from the first request on, with no
// connect of its own; every connection of the session shares the session's server.
#include "platform/db/RemoteServer.h"

class VDCOMConnection : public TCustomRemoteServer {
    Q_OBJECT
    Q_PROPERTY(QString ServerGUID READ ServerGUID WRITE setServerGUID)
    Q_PROPERTY(QString ServerName READ ServerName WRITE setServerName)
public:
    explicit VDCOMConnection(QObject *owner = nullptr);
    QString ServerGUID() const { return FServerGUID; }
    void setServerGUID(const QString &guid) { FServerGUID = guid; }
    QString ServerName() const { return FServerName; }
    void setServerName(const QString &name) { FServerName = name; }

    // The session's application server, opened on first use; raises when it cannot be opened.
    IAppServer *AppServer() override;
    // Serves server instead of the session's (tests stand in a server of their own); null: the session's.
    void setAppServer(IAppServer *server) { FServer = server; }

    // The login of the session's open entry, for every connection of the session: a different one
    // opens the session's server anew at its next use.
    static void SetSessionLogin(const QString &alias, const QString &user, const QString &password);

private:
    QString FServerGUID;
    QString FServerName;
    IAppServer *FServer = nullptr;
};
