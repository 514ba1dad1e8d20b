#pragma once
// A fresh database for one test on either engine, with the settings an application server on it
// takes.
#include "suite/appserver/ConnectionSettings.h"
#include "tests/platform/db/DbFixture.h"

class TTestDatabase : public TEngineDatabase {
public:
    explicit TTestDatabase(const QString &engine) : TEngineDatabase(engine) {
        Settings.Driver = Postgres() ? TDatabaseSettings::PostgreSQL : TDatabaseSettings::SQLite;
        Settings.File = File;
        Settings.Host = Host;
        Settings.Port = Port;
        Settings.Database = Database;
    }

    TDatabaseSettings Settings;
};
