#include "suite/components/VDCOMConnection.h"
#include "suite/appserver/AppSession.h"

VDCOMConnection::VDCOMConnection(QObject *owner) : TCustomRemoteServer(owner) {}

IAppServer *VDCOMConnection::AppServer() { return FServer ? FServer : &SessionAppServer(); }
