// The application server beside the running numbers, on SQLite and on PostgreSQL: a client's text
// cannot hold the numbering, and locks of another session hold neither the server's session numbers
// nor a draw.
#include <QtTest>
#include "ServerDatabase.h"
#include "platform/db/ADSql.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "tests/platform/db/NumberDrawers.h"

// Draws running numbers while another session or a client text tries to stand in the way, and
// compares the exact numbers that come out. init gives each test a new database and schema, with
// FDirect as a session that bypasses the server; a TDrawer then draws in its own thread beside a
// TAppServer. The first waits have a time limit, so a blocked draw shows as a failed check.
class TestRunningNumbers : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestDatabase> FDb;
    std::unique_ptr<TADConnection> FDirect;

    bool IsPostgres() const {
        QFETCH_GLOBAL(QString, engine);
        return engine == "postgresql";
    }

private slots:
    void initTestCase_data() { AddEngineRows(); }

    void init() {
        SKIP_UNAVAILABLE_ENGINE();
        QFETCH_GLOBAL(QString, engine);
        FDb = std::make_unique<TTestDatabase>(engine);
        TAppServer(FDb->Settings, FDb->User, FDb->Password).InstallSchema(false);
        FDirect = std::make_unique<TADConnection>();
        FDirect->setParams(FDb->ConnectionParams());
    }
    // The connection goes before the database it is open on.
    void cleanup() {
        FDirect.reset();
        FDb.reset();
    }

    void clientTextCannotHoldTheNumbering() {
        // The counter stands at 10, so the single draw below must give 11.
        FDirect->ExecSQL("INSERT INTO GN_CORMT VALUES (1, 'GN_DLOGF', 10)");
        TAppServer server(FDb->Settings, FDb->User, FDb->Password);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 server.AS_GetRecords("DtsPTemporal", "SELECT RMT_MAXI FROM GN_CORMT FOR UPDATE", {}));
        TDrawer drawer(FDb->ConnectionParams(), TDrawer::LibraryQuery, 1);
        drawer.start();
        QVERIFY(drawer.wait(20000));
        QVERIFY2(drawer.Failure.isEmpty(), qPrintable(drawer.Failure));
        QCOMPARE(drawer.Numbers, QList<int>{11});
        // Session numbers have a count of their own: 1 here, although the other counter is already
        // at 11.
        QCOMPARE(server.NuevaSesion(1, "ana", "NMPROC"), 1);
    }

    void advisoryLocksHoldNoNumbering() {
        if (!IsPostgres())
            QSKIP("advisory locks are PostgreSQL's");
        TADConnection other;
        other.setParams(FDb->ConnectionParams());
        // Session-level locks, in the two-key and the one-key form, stay held until they are
        // unlocked or the connection ends.
        for (const char *lock : {"SELECT pg_advisory_lock(1, 1)", "SELECT pg_advisory_lock(2, 1)",
                                 "SELECT pg_advisory_lock(1)"})
            other.ExecSQL(lock);
        TDrawer library(FDb->ConnectionParams(), TDrawer::LibraryQuery, 3);
        TTask session([&] { TAppServer(FDb->Settings, FDb->User, FDb->Password).NuevaSesion(1, "ana", "NMPROC"); });
        library.start();
        session.start();
        const bool drawn = library.wait(20000) && session.wait(20000);
        // Unlocking comes before any check that can return: a thread still blocked can then
        // finish, and the unlimited waits below end before the thread objects are destroyed.
        other.ExecSQL("SELECT pg_advisory_unlock_all()");
        QVERIFY(library.wait() && session.wait());
        QVERIFY(drawn);
        QVERIFY2(library.Failure.isEmpty() && session.Failure.isEmpty(),
                 qPrintable(library.Failure + session.Failure));
        QCOMPARE(library.Numbers, (QList<int>{1, 2, 3}));
    }
};

QTEST_GUILESS_MAIN(TestRunningNumbers)
#include "tst_runningnumbers.moc"
