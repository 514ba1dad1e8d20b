#pragma once
// The database of a process module that logs: a fresh database on the engine with the schema and
// the demo rows, its application server, and the connection the process hands the log.
#include "tests/suite/appserver/ServerDatabase.h"
#include "platform/rtl/Variants.h"
#include "suite/appserver/AppServer.h"
#include "suite/components/VQuery.h"

class TLogDatabase {
public:
    explicit TLogDatabase(const QString &engine)
        : Database(engine), Server(Database.Settings, Database.User, Database.Password) {
        Server.InstallSchema(true);
        Conexion.setParams(Database.ConnectionParams());
    }

    bool Postgres() const { return Database.Settings.Driver == TDatabaseSettings::PostgreSQL; }

    TSqlResult Select(const QString &sql) { return Conexion.Execute(sql, TParams()); }
    int Count(const QString &sql) { return int(VarToInt(Select(sql).Rows.value(0).value(0))); }

    // Statements of the test's own making (triggers, a dropped table) go to the engine as written.
    void RunDirect(const QString &sql, const QVariantList &values = {}) {
        Conexion.Open();
        Conexion.Backend()->Execute(sql, values);
    }

    // From now on the database refuses, with message, to event (INSERT, UPDATE or DELETE) a row of
    // table for which condition (on NEW; empty: every row) holds.
    void Refuse(const QString &table, const QString &event, const QString &condition, const QString &message) {
        const QString name = TriggerName(table, event);
        if (!Postgres()) {
            RunDirect(QString("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                          .arg(name, event, table, condition.isEmpty() ? QString() : "WHEN " + condition, message));
            return;
        }
        RunDirect(QString("CREATE FUNCTION F_%1() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN IF %2 THEN "
                          "RAISE EXCEPTION '%3'; END IF; RETURN NEW; END $f$")
                      .arg(name, condition.isEmpty() ? QString("TRUE") : condition, message));
        RunDirect(QString("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION F_%1()")
                      .arg(name, event, table));
    }
    void Allow(const QString &table, const QString &event) {
        const QString name = TriggerName(table, event);
        RunDirect(Postgres() ? QString("DROP TRIGGER %1 ON %2").arg(name, table) : "DROP TRIGGER " + name);
    }

    TTestDatabase Database;
    TAppServer Server;
    VDatabase Conexion;

private:
    static QString TriggerName(const QString &table, const QString &event) {
        return QString("T_%1_%2").arg(table, event);
    }
};
