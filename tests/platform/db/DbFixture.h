/*
 * Gives a test body one of two database engines, picked by the engine name of the current data
 * row. AddEngineRows supplies those names, and SKIP_UNAVAILABLE_ENGINE belongs before the fixture
 * is built, so that no server is contacted when none is configured. The constructor either picks a
 * path in a private temporary directory or creates a database over a short admin connection. A
 * test then connects with ConnectionParams, after InstallSchema when it needs the tables.
 * Destruction drops the PostgreSQL database, while the SQLite file goes with its directory.
 */
#pragma once
// A fresh database for one test on either engine: a temporary SQLite file, or a new database on
// the PostgreSQL cluster that ZORBIX_TEST_PG names ("host=...;port=...;user=...;dbname=..."),
// dropped again afterwards.
#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include "platform/db/ADSql.h"
#include "platform/db/SqlScanner.h"

// Splits at the first '=' alone, so a password may contain '=' but not ';'. Keys are lower-cased
// and trimmed, and a repeated key keeps its last value.
inline QHash<QString, QString> TestPgSettings() {
    QHash<QString, QString> values;
    for (const QString &part : qEnvironmentVariable("ZORBIX_TEST_PG").split(';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf('=');
        // Skips a part without '=' (-1) and one with an empty key (0).
        if (eq > 0)
            values.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
    }
    return values;
}

inline bool TestPgAvailable() { return !qEnvironmentVariable("ZORBIX_TEST_PG").isEmpty(); }

// Adds the engines as global data of a test: every test function runs on SQLite, then on PostgreSQL.
inline void AddEngineRows() {
    // The macro fetches the global column by this same name, "engine".
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QString("sqlite");
    QTest::newRow("postgresql") << QString("postgresql");
}

class TEngineDatabase {
public:
    // A name other than "postgresql" selects SQLite.
    explicit TEngineDatabase(const QString &engine) : FPostgres(engine == "postgresql") {
        if (!FPostgres) {
            File = FDir.filePath("test.db");
            return;
        }
        const QHash<QString, QString> pg = TestPgSettings();
        // The process id separates test programs running at once, the counter the fixtures within
        // one: process 4711 gets zorbix_test_4711_0, then zorbix_test_4711_1.
        static QAtomicInt counter;
        Database = QString("zorbix_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
        AdminExec(QString("CREATE DATABASE %1").arg(Database));
        Host = pg.value("host");
        Port = pg.value("port", "5432").toInt();
        User = pg.value("user");
        Password = pg.value("password");
    }
    ~TEngineDatabase() {
        // FORCE ends sessions still connected, which would otherwise make the drop fail.
        if (FPostgres)
            AdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Database));
    }
    bool Postgres() const { return FPostgres; }
    // Parameters of a connection component on this database.
    QStringList ConnectionParams() const {
        if (!FPostgres)
            return {"DriverID=SQLite", "DATABASE=" + File};
        return {"DriverID=PG", "SERVER=" + Host, "Port=" + QString::number(Port),
                "DATABASE=" + Database, "USER_NAME=" + User, "PASSWORD=" + Password};
    }
    // The system's tables, empty, from the engine's schema script under db/.
    void InstallSchema() const {
        // ZORBIX_TEST_SOURCE must hold the directory above db/.
        const QString script = FPostgres ? "schema-pg.sql" : "schema-sqlite.sql";
        QFile file(qEnvironmentVariable("ZORBIX_TEST_SOURCE") + "/db/" + script);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        TADConnection connection;
        connection.setParams(ConnectionParams());
        connection.Open();
        // One transaction covers the whole script, and a statement that throws leaves before
        // Commit.
        connection.StartWriteTransaction();
        for (const QString &statement : SqlScriptStatements(QString::fromUtf8(file.readAll())))
            connection.Backend()->Execute(statement, {});
        connection.Commit();
    }

    QString File;                     // SQLite
    QString Host;                     // PostgreSQL
    int Port = 5432;
    QString Database;
    QString User, Password;

private:
    // Connects to a maintenance database, because PostgreSQL cannot drop the one a session is
    // using.
    static void AdminExec(const QString &sql) {
        const QHash<QString, QString> pg = TestPgSettings();
        {
            // The inner block destroys db and q before removeDatabase, which Qt requires to
            // release the connection properly.
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "zorbix-test-admin");
            db.setHostName(pg.value("host"));
            db.setPort(pg.value("port", "5432").toInt());
            db.setUserName(pg.value("user"));
            db.setPassword(pg.value("password"));
            db.setDatabaseName(pg.value("dbname", "postgres"));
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
};

// Skips the current engine row when it cannot run here.
#define SKIP_UNAVAILABLE_ENGINE()                                                                    \
    do {                                                                                             \
        QFETCH_GLOBAL(QString, engine);                                                              \
        if (engine == "postgresql" && !TestPgAvailable())                                            \
            QSKIP("ZORBIX_TEST_PG is not set");                                                      \
    } while (0)
