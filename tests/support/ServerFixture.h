#pragma once
// The demo database on one engine behind the real application server, reached through a
// connection component whose requests are counted.
#include "CountingServer.h"
#include "tests/suite/appserver/ServerDatabase.h"
#include "suite/appserver/AppServer.h"
#include "suite/components/VDCOMConnection.h"

class TServerFixture {
public:
    explicit TServerFixture(const QString &engine)
        : Database(engine), Server(Database.Settings, Database.User, Database.Password), Counting(Server) {
        Server.InstallSchema(true);
        Connection.setAppServer(&Counting);
    }

    TTestDatabase Database;
    TAppServer Server;
    TCountingServer Counting;
    VDCOMConnection Connection;
};
