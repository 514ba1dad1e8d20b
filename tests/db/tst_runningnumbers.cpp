// Record numbers drawn at the same time on several connections, on SQLite and on PostgreSQL: the
// support library's way (a query in a transaction of its own) and the application server's way
// (inside the server's write transaction) share one rule and one lock, and never one number.
#include <QThread>
#include <QtTest>
#include <functional>
#include <numeric>
#include "DbFixture.h"
#include "DirectQuery.h"
#include "platform/db/ADSql.h"
#include "platform/db/RunningNumbers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "suite/appserver/AppServer.h"

namespace {

// Company 1 and GN_DLOGF are also the first two values of the GN_CORMT row that some tests insert
// by hand, so a draw under this key goes on from that row's stored 10 and gives 11.
const TRunningNumberKey FlagsKey{1, "GN_DLOGF", "RMT_FLAG"};

// Draws numbers on a connection of its own, in a thread of its own.
class TDrawer : public QThread {
public:
    enum TWay { LibraryQuery, ServerTransaction };
    // Nothing touches the database before start(). Numbers and Failure are filled by the drawing
    // thread without a lock, so a test reads them once wait() has returned true.
    TDrawer(QStringList params, TWay way, int count) : FParams(std::move(params)), FWay(way), FCount(count) {}
    QList<int> Numbers;
    QString Failure;

protected:
    // The connection and the query are locals of run(), so they are made, used and destroyed in
    // the drawing thread. An exception must not leave a QThread's run(), since that would end the
    // whole test program; its text goes into Failure, and the numbers drawn until then stay in
    // Numbers.
    void run() override {
        try {
            TADConnection connection;
            connection.setParams(FParams);
            connection.Open();
            TADQuery query;
            query.setConnection(&connection);
            for (int i = 0; i < FCount; ++i)
                Numbers << (FWay == LibraryQuery ? DrawRunningNumber(query, FlagsKey) : InServerTransaction(connection));
        } catch (const Exception &e) {
            Failure = e.Message();
        }
    }

private:
    // Here the caller opens and commits the transaction around NextRunningNumber(), while
    // DrawRunningNumber() gets only a query and sees to its own. The number is handed back after
    // the commit, so a number in the list is one whose transaction has ended.
    static int InServerTransaction(TADConnection &connection) {
        TSqlBackend &backend = *connection.Backend();
        backend.StartWriteTransaction();
        const int number = NextRunningNumber(backend, FlagsKey);
        backend.Commit();
        return number;
    }
    QStringList FParams;
    TWay FWay;
    int FCount;
};

// Runs any function in a thread of its own and keeps the text of an Exception it throws. The
// tests' lambdas capture locals by reference, so those locals have to outlive the thread: wait()
// comes before the test function returns.
class TTask : public QThread {
public:
    explicit TTask(std::function<void()> work) : FWork(std::move(work)) {}
    QString Failure;

protected:
    void run() override {
        try {
            FWork();
        } catch (const Exception &e) {
            Failure = e.Message();
        }
    }

private:
    std::function<void()> FWork;
};

} // namespace

class TestRunningNumbers : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestDatabase> FDb;
    // The test's own connection, for preparing rows and checking results outside the connections
    // under test. It is declared after FDb, so it would also be destroyed before the database.
    std::unique_ptr<TADConnection> FDirect;

    int Count(const QString &sql) { return FirstInteger(*FDirect, sql); }
    bool IsPostgres() const {
        QFETCH_GLOBAL(QString, engine);
        return engine == "postgresql";
    }
    // PostgreSQL tells when a session waits for a lock; SQLite's waiting connection cannot be seen.
    void WaitUntilOneWaitsForALock() {
        // On SQLite the pause gives the second caller time to reach the lock. If it were slower
        // than that, it would draw after the first had ended and get the same number, so the
        // expected values hold either way.
        if (!IsPostgres()) {
            QThread::msleep(200);
            return;
        }
        // The count is limited to this test's database, so that sessions waiting in other
        // databases of the same server do not end the wait too early.
        const QString waiting = QString("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = '%1' "
                                        "AND wait_event_type = 'Lock'")
                                    .arg(FDb->Settings.Database);
        QTRY_VERIFY_WITH_TIMEOUT(Count(waiting) > 0, 10000);
    }

private slots:
    void initTestCase_data() { AddEngineRows(); }

    void init() {
        // The skip comes before the database is made, so an engine that is not available is never
        // addressed. Each test row then gets a new database with a new schema, which is why
        // numbering starts at 1 unless the test inserts a row.
        SKIP_UNAVAILABLE_ENGINE();
        QFETCH_GLOBAL(QString, engine);
        FDb = std::make_unique<TTestDatabase>(engine);
        TAppServer(FDb->Settings, FDb->User, FDb->Password).InstallSchema(false);
        FDirect = std::make_unique<TADConnection>();
        FDirect->setParams(FDb->ConnectionParams());
    }
    void cleanup() {
        // The connection goes before the database it is connected to. Resetting an empty pointer
        // does nothing, so this also holds when init() stopped early.
        FDirect.reset();
        FDb.reset();
    }

    void twoConnectionsDrawAThousandEach() {
        const int each = 1000;
        TDrawer library(FDb->ConnectionParams(), TDrawer::LibraryQuery, each);
        TDrawer server(FDb->ConnectionParams(), TDrawer::ServerTransaction, each);
        library.start();
        server.start();
        QVERIFY(library.wait(120000));
        QVERIFY(server.wait(120000));
        // The failures are looked at before the numbers, so that a database error shows up with
        // its own text and not as a mere difference between two lists.
        QVERIFY2(library.Failure.isEmpty(), qPrintable(library.Failure));
        QVERIFY2(server.Failure.isEmpty(), qPrintable(server.Failure));
        // Sorted together, the numbers must be exactly 1 to 2000. A number drawn twice or a number
        // left out would both shift the list against the expected one, so this one comparison
        // finds duplicates as well as gaps.
        QList<int> all = library.Numbers + server.Numbers;
        std::sort(all.begin(), all.end());
        QList<int> expected(2 * each);
        std::iota(expected.begin(), expected.end(), 1);
        QCOMPARE(all, expected);
        QCOMPARE(Count("SELECT COUNT(*) FROM GN_CORMT"), 1);
        QCOMPARE(Count("SELECT RMT_MAXI FROM GN_CORMT"), 2 * each);
    }

    // The first caller holds its transaction open while a second one draws: the second waits for
    // it, then counts on from what the first committed, or starts afresh when the first gave up.
    void secondCallerWaitsForTheFirst_data() {
        // The expected number is the second caller's. With 10 stored the first caller takes 11;
        // after its commit the second gets 12, after its rollback 11 again. With no row the first
        // takes 1, and the second gets 2 or 1.
        QTest::addColumn<bool>("storedRow");
        QTest::addColumn<bool>("firstCommits");
        QTest::addColumn<int>("expected");
        QTest::newRow("first draw for the table") << false << true << 2;
        QTest::newRow("first draw, first caller gives up") << false << false << 1;
        QTest::newRow("stored number") << true << true << 12;
        QTest::newRow("stored number, first caller gives up") << true << false << 11;
    }
    void secondCallerWaitsForTheFirst() {
        QFETCH(bool, storedRow);
        QFETCH(bool, firstCommits);
        QFETCH(int, expected);
        // Without this row there is nothing in GN_CORMT to lock yet, so the rows with storedRow
        // false check that the very first draw for a table is also made by one caller at a time.
        if (storedRow)
            FDirect->ExecSQL("INSERT INTO GN_CORMT VALUES (1, 'GN_DLOGF', 10)");
        TADConnection first;
        first.setParams(FDb->ConnectionParams());
        first.Open();
        // The first transaction stays open on the test's thread while the task runs: its number is
        // taken but not yet committed.
        first.StartWriteTransaction();
        QCOMPARE(NextRunningNumber(*first.Backend(), FlagsKey), storedRow ? 11 : 1);
        int second = 0;
        TTask task([&] {
            TADConnection connection;
            connection.setParams(FDb->ConnectionParams());
            TADQuery query;
            query.setConnection(&connection);
            second = DrawRunningNumber(query, FlagsKey);
        });
        task.start();
        WaitUntilOneWaitsForALock();
        // A task that had drawn without waiting would have finished by now, so a running task is
        // the sign that the second caller is held back.
        QVERIFY(task.isRunning());
        if (firstCommits)
            first.Commit();
        else
            first.Rollback();
        QVERIFY(task.wait(20000));
        QVERIFY2(task.Failure.isEmpty(), qPrintable(task.Failure));
        // The task's thread wrote this variable, so it is compared after wait(). The table must
        // hold the same value, in a single row, since the second draw was the last one.
        QCOMPARE(second, expected);
        QCOMPARE(Count("SELECT COUNT(*) FROM GN_CORMT"), 1);
        QCOMPARE(Count("SELECT RMT_MAXI FROM GN_CORMT"), expected);
    }

    void readOnlyTransactionCannotTakeTheRowLock() {
        if (!IsPostgres())
            QSKIP("SQLite has no row locks");
        FDirect->ExecSQL("INSERT INTO GN_CORMT VALUES (1, 'GN_DLOGF', 10)");
        TADConnection reader;
        reader.setParams(FDb->ConnectionParams() + QStringList{"ReadOnly=True"});
        reader.StartTransaction();
        try {
            reader.ExecSQL("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 1 FOR UPDATE");
            QFAIL("a read-only transaction locked the row");
        } catch (const EDatabaseError &e) {
            // The message is checked too, so that some other database error, such as a missing
            // table, does not pass for the refusal.
            QVERIFY2(e.Message().contains("read-only transaction"), qPrintable(e.Message()));
        }
        // PostgreSQL accepts no further statements in a transaction after an error, so it is ended
        // here.
        reader.Rollback();
    }

    void clientTextCannotHoldTheNumbering() {
        FDirect->ExecSQL("INSERT INTO GN_CORMT VALUES (1, 'GN_DLOGF', 10)");
        TAppServer server(FDb->Settings, FDb->User, FDb->Password);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 server.AS_GetRecords("DtsPTemporal", "SELECT RMT_MAXI FROM GN_CORMT FOR UPDATE", {}));
        // The server object is still alive at this point. A lock left behind by the refused
        // statement would keep this draw waiting beyond the 20 seconds; getting 11 shows that the
        // row is free and its number unchanged.
        TDrawer drawer(FDb->ConnectionParams(), TDrawer::LibraryQuery, 1);
        drawer.start();
        QVERIFY(drawer.wait(20000));
        QVERIFY2(drawer.Failure.isEmpty(), qPrintable(drawer.Failure));
        QCOMPARE(drawer.Numbers, QList<int>{11});
        QCOMPARE(server.NuevaSesion(1, "ana", "NMPROC"), 1);
    }

    void advisoryLocksHoldNoNumbering() {
        if (!IsPostgres())
            QSKIP("advisory locks are PostgreSQL's");
        TADConnection other;
        other.setParams(FDb->ConnectionParams());
        // PostgreSQL keeps advisory locks under a pair of integers apart from those under one big
        // integer, so both forms are held. They belong to the session and last until it unlocks
        // them or ends, with no transaction needed.
        for (const char *lock : {"SELECT pg_advisory_lock(1, 1)", "SELECT pg_advisory_lock(2, 1)",
                                 "SELECT pg_advisory_lock(1)"})
            other.ExecSQL(lock);
        TDrawer library(FDb->ConnectionParams(), TDrawer::LibraryQuery, 3);
        TTask session([&] { TAppServer(FDb->Settings, FDb->User, FDb->Password).NuevaSesion(1, "ana", "NMPROC"); });
        library.start();
        session.start();
        // The result is stored and not verified at once: a failed check would leave the function
        // while the threads are still running, and destroying a running QThread aborts the
        // program. The locks are released first, so that the unlimited waits below can end, and
        // then the result is judged.
        const bool drawn = library.wait(20000) && session.wait(20000);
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
