/*
 * Routes requests to the session's shared application server unless setAppServer has installed
 * another one, which is used but never deleted here.
 */
#include "suite/components/VDCOMConnection.h"
#include "suite/appserver/AppSession.h"

VDCOMConnection::VDCOMConnection(QObject *owner) : TCustomRemoteServer(owner) {}

IAppServer *VDCOMConnection::AppServer() { return FServer ? FServer : &SessionAppServer(); }

void VDCOMConnection::SetSessionLogin(const QString &alias, const QString &user, const QString &password) {
    ::SetSessionLogin(alias, user, password);
}
