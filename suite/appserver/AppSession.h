#pragma once
// The session's application server: one per process, shared by every connection component of the
// session, opened from the connection settings on first use.
#include "suite/appserver/AppServer.h"

// The login of the session's open entry: the connection alias (a section of Conexiones.ini), the
// user and the password. A different login closes the server, so the next use opens it anew.
void SetSessionLogin(const QString &alias, const QString &user, const QString &password);
// Raises EDatabaseError when the settings cannot be read; connects on the server's first request.
TAppServer &SessionAppServer();
void CloseSessionAppServer();
