// The session's application server: connection settings by alias, the embedded database made on
// first use, one server shared by every connection component of the session.
#include <QDir>
#include <QFile>
#include <QtTest>
#include "ServerDatabase.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppSession.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"

// Points the session at a temporary home directory and checks which database its requests end up
// on. A test writes the settings file, sets the login (alias, user, password) and then makes a
// request through a connection component, which reaches the session's server without being given
// one. Server and login are shared by the whole process, so cleanup must close the one and clear
// the other before the next test.
class TestSession : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> home;

    // The directory is made first, because opening a file for writing does not create missing
    // directories. A second call replaces the earlier settings.
    void writeSettings(const QString &text) {
        QDir(home->path()).mkpath("Version");
        QFile file(QDir(home->path()).filePath("Version/Conexiones.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // Makes one complete request, enough to have the server open its database; if that fails, the
    // exception reaches the caller.
    QString companyName(TCustomRemoteServer *connection) {
        VClientDataSet q;
        q.setRemoteServer(connection);
        q.setProviderName("DtsPTemporal");
        q.setSQL({"SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = :P_COD_EMPR"});
        q.Params().ParamByName("P_COD_EMPR")->setAsSmallInt(1);
        q.Open();
        return q.FieldByName("NOM_EMPR")->AsString();
    }

private slots:
    void init() {
        home = std::make_unique<QTemporaryDir>();
        // Set before anything asks for the session's server, so settings and data files land in
        // this test's own directory.
        qputenv("ZORBIX_HOME", home->path().toUtf8());
    }

    // The server is closed while the home directory still exists; the next init replaces that
    // directory and thereby deletes it with its database file.
    void cleanup() {
        CloseSessionAppServer();
        SetSessionLogin(QString(), QString(), QString());
    }

    void settingsByAlias_data() {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<int>("driver");
        QTest::addColumn<QString>("where");   // file, or host:port/database
        QTest::addColumn<bool>("embedded");
        QTest::newRow("no alias") << "" << int(TDatabaseSettings::SQLite) << "Data/zorbix.db" << true;
        // An alias without a section gives the same result as no alias: the embedded database, not
        // an error.
        QTest::newRow("unknown section") << "OTRA" << int(TDatabaseSettings::SQLite) << "Data/zorbix.db" << true;
        // The section is written [LOCAL], so the lookup of an alias ignores case. A file named in
        // the settings is not embedded, even though it is SQLite too.
        QTest::newRow("sqlite file") << "local" << int(TDatabaseSettings::SQLite) << "Data/otra.db" << false;
        QTest::newRow("postgresql") << "NOMINA" << int(TDatabaseSettings::PostgreSQL) << "db.empresa:5544/nomina"
                                    << false;
    }
    void settingsByAlias() {
        QFETCH(QString, alias);
        QFETCH(int, driver);
        QFETCH(QString, where);
        QFETCH(bool, embedded);
        // One section has blanks around an equals sign and the others have none; both forms must
        // be read alike.
        writeSettings("[LOCAL]\nDriver=SQLite\nFile=Data/otra.db\n\n"
                      "[NOMINA]\nDriver = PostgreSQL\nHost=db.empresa\nPort=5544\nDatabase=nomina\n");
        const TDatabaseSettings s = ReadDatabaseSettings(alias);
        QCOMPARE(int(s.Driver), driver);
        QCOMPARE(s.Embedded, embedded);
        // Relative file names are taken from the home directory, so the expected path is built
        // from it.
        if (s.Driver == TDatabaseSettings::SQLite)
            QCOMPARE(s.File, QDir(home->path()).filePath(where));
        else
            QCOMPARE(QString("%1:%2/%3").arg(s.Host).arg(s.Port).arg(s.Database), where);
    }

    // A driver name that is not known is an error; it does not fall back to SQLite as a missing
    // section does.
    void unknownDriverIsRefused() {
        writeSettings("[MAL]\nDriver=Oracle\n");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ReadDatabaseSettings("MAL"));
    }

    void embeddedDatabaseServesFromTheFirstRequest() {
        SetSessionLogin(QString(), "ana", "secreto");
        // Neither component is given a server: both must find the session's own.
        VDCOMConnection first, second;
        QCOMPARE(first.AppServer(), second.AppServer());   // one server for the session
        QCOMPARE(companyName(&first), QString("ZORBIX DEMOSTRACION S.A."));
        QVERIFY(QFile::exists(QDir(home->path()).filePath("Data/zorbix.db")));
        VClientDataSet mode;
        mode.setRemoteServer(&second);
        mode.setProviderName("DtsPTemporal");
        mode.setSQL({"SELECT journal_mode FROM pragma_journal_mode()"});
        mode.Open();
        QCOMPARE(mode.FieldByNumber(0)->AsString().toLower(), QString("wal"));
    }

    void anotherLoginOpensAnotherDatabase() {
        writeSettings("[VACIA]\nDriver=SQLite\nFile=Data/vacia.db\n");
        VDCOMConnection connection;
        QCOMPARE(companyName(&connection), QString("ZORBIX DEMOSTRACION S.A."));
        // The component stays the same while the login changes: its next request must go to the
        // newly configured file, where the company table does not exist.
        SetSessionLogin("VACIA", "ana", QString());
        // A configured file is not the embedded one: it gets no tables of its own.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, companyName(&connection));
    }

    void unreachableServerIsADatabaseError() {
        // Nothing is expected to listen on port 1 of the local machine, so the connection is
        // refused at once without a long wait.
        writeSettings("[CAIDO]\nDriver=PostgreSQL\nHost=127.0.0.1\nPort=1\nDatabase=nomina\n");
        SetSessionLogin("CAIDO", "ana", "secreto");
        VDCOMConnection connection;
        try {
            companyName(&connection);
            QFAIL("the request reached no server and still succeeded");
        } catch (const EDatabaseError &e) {
            QVERIFY(!e.Message().isEmpty());
            // The driver's message may repeat connection details, so the password is checked not
            // to be among them.
            QVERIFY(!e.Message().contains("secreto"));
        }
    }

    void postgresqlThroughTheSettings() {
        if (!TestPgAvailable())
            QSKIP("ZORBIX_TEST_PG is not set");
        TTestDatabase pg("postgresql");
        // A short-lived server sets up the schema and rows, because a configured database gets no
        // tables from the session itself. It is gone before the session's own server connects.
        TAppServer(pg.Settings, pg.User, pg.Password).InstallSchema(true);
        writeSettings(QString("[PRUEBA]\nDriver=PostgreSQL\nHost=%1\nPort=%2\nDatabase=%3\n")
                          .arg(pg.Settings.Host)
                          .arg(pg.Settings.Port)
                          .arg(pg.Settings.Database));
        SetSessionLogin("PRUEBA", pg.User, pg.Password);
        VDCOMConnection connection;
        QCOMPARE(companyName(&connection), QString("ZORBIX DEMOSTRACION S.A."));
        CloseSessionAppServer();   // before the database goes
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
