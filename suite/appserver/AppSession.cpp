/*
 * Holds one lazily built TAppServer for the process and the login it was built from. A changed
 * login discards the server, and the next SessionAppServer call builds another from the new
 * alias's settings.
 */
#include "suite/appserver/AppSession.h"
#include <QCoreApplication>

namespace {

struct TSessionLogin {
    QString Alias, User, Password;
    bool operator==(const TSessionLogin &) const = default;
};

TSessionLogin &Login() {
    static TSessionLogin login;
    return login;
}

// Closed with the application object, before the database layer's own statics go.
TAppServer *&Server() {
    static TAppServer *server = nullptr;
    return server;
}

} // namespace

void SetSessionLogin(const QString &alias, const QString &user, const QString &password) {
    const TSessionLogin login{alias, user, password};
    if (login == Login())
        return;
    CloseSessionAppServer();
    Login() = login;
}

TAppServer &SessionAppServer() {
    if (!Server()) {
        Server() = new TAppServer(ReadDatabaseSettings(Login().Alias), Login().User, Login().Password);
        // A static initialiser runs once, so the post routine is registered a single time however
        // often the server is rebuilt.
        static const bool closesWithApplication = (qAddPostRoutine(CloseSessionAppServer), true);
        Q_UNUSED(closesWithApplication);
    }
    return *Server();
}

void CloseSessionAppServer() {
    delete Server();
    Server() = nullptr;
}
