/*
 * Lets one set of database tests run on two engines. The engine rows name the engine, the skip
 * macro drops PostgreSQL when no cluster is configured, and the test then builds a TTestDatabase
 * with that name. Its constructor makes the database and its destructor removes it, so the object
 * must outlive the connections the test opens. Creating and dropping on PostgreSQL goes through a
 * separate administrative connection.
 */
#pragma once
// A fresh database for one test on either engine: a temporary SQLite file, or a new database on
// the PostgreSQL cluster that ZORBIX_TEST_PG names ("host=...;port=...;user=...;dbname=..."),
// dropped again afterwards.
#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include "suite/appserver/ConnectionSettings.h"

inline QHash<QString, QString> TestPgSettings() {
    QHash<QString, QString> values;
    for (const QString &part : qEnvironmentVariable("ZORBIX_TEST_PG").split(';', Qt::SkipEmptyParts)) {
        // The split is at the first '=', so a value may contain that sign but not a ';'. Names are
        // lower-cased, parts without a name are ignored, and a repeated name keeps its last value.
        const int eq = part.indexOf('=');
        if (eq > 0)
            values.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
    }
    return values;
}

inline bool TestPgAvailable() { return !qEnvironmentVariable("ZORBIX_TEST_PG").isEmpty(); }

// Adds the engines as global data of a test: every test function runs on SQLite, then on PostgreSQL.
inline void AddEngineRows() {
    // The column name must stay "engine", since the skip macro fetches it by that name.
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QString("sqlite");
    QTest::newRow("postgresql") << QString("postgresql");
}

class TTestDatabase {
public:
    explicit TTestDatabase(const QString &engine) : FPostgres(engine == "postgresql") {
        if (!FPostgres) {
            Settings.Driver = TDatabaseSettings::SQLite;
            // This is only a path; the file itself appears when a connection first opens it, and
            // goes with the temporary folder.
            Settings.File = FDir.filePath("test.db");
            return;
        }
        const QHash<QString, QString> pg = TestPgSettings();
        static QAtomicInt counter;
        // The process id keeps parallel test runs apart and the counter keeps apart the objects of
        // one run, as in zorbix_test_4711_0 and zorbix_test_4711_1.
        FName = QString("zorbix_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
        AdminExec(QString("CREATE DATABASE %1").arg(FName));
        Settings.Driver = TDatabaseSettings::PostgreSQL;
        Settings.Host = pg.value("host");
        Settings.Port = pg.value("port", "5432").toInt();
        Settings.Database = FName;
        User = pg.value("user");
        Password = pg.value("password");
    }
    ~TTestDatabase() {
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail.
        if (FPostgres)
            AdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(FName));
    }
    // Parameters of a connection component on this database.
    QStringList ConnectionParams() const {
        if (!FPostgres)
            return {"DriverID=SQLite", "DATABASE=" + Settings.File};
        return {"DriverID=PG", "SERVER=" + Settings.Host, "Port=" + QString::number(Settings.Port),
                "DATABASE=" + Settings.Database, "USER_NAME=" + User, "PASSWORD=" + Password};
    }

    TDatabaseSettings Settings;
    QString User, Password;

private:
    static void AdminExec(const QString &sql) {
        const QHash<QString, QString> pg = TestPgSettings();
        {
            // The inner block ends the life of the query and the connection object before
            // removeDatabase, which needs the connection to be no longer in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "zorbix-test-admin");
            db.setHostName(pg.value("host"));
            db.setPort(pg.value("port", "5432").toInt());
            db.setUserName(pg.value("user"));
            db.setPassword(pg.value("password"));
            // Connects to another database of the cluster, because the test database does not
            // exist before CREATE and cannot be dropped from within.
            db.setDatabaseName(pg.value("dbname", "postgres"));
            // A cluster that is configured but does not answer aborts the whole test program, not
            // just the current test.
            if (!db.open())
                qFatal("PostgreSQL test cluster: %s", qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            if (!q.exec(sql))
                qFatal("PostgreSQL test cluster: %s", qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase("zorbix-test-admin");
    }
    bool FPostgres;
    QTemporaryDir FDir;
    QString FName;
};

// Skips the current engine row when it cannot run here.
#define SKIP_UNAVAILABLE_ENGINE()                                                                    \
    do {                                                                                             \
        QFETCH_GLOBAL(QString, engine);                                                              \
        if (engine == "postgresql" && !TestPgAvailable())                                            \
            QSKIP("ZORBIX_TEST_PG is not set");                                                      \
    } while (0)
