// Record numbers drawn at the same time on several connections, on SQLite and on PostgreSQL: the
// support library's way (a query in a transaction of its own) and the application server's way
// (inside the server's write transaction) share one rule and one lock, and never one number.
#include <QtTest>
#include <numeric>
#include "DbFixture.h"
#include "DirectQuery.h"
#include "NumberDrawers.h"
#include "platform/db/ADSql.h"
#include "platform/db/RunningNumbers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

class TestRunningNumbers : public QObject {
    Q_OBJECT
    std::unique_ptr<TEngineDatabase> FDb;
    std::unique_ptr<TADConnection> FDirect;

    int Count(const QString &sql) { return FirstInteger(*FDirect, sql); }
    bool IsPostgres() const {
        QFETCH_GLOBAL(QString, engine);
        return engine == "postgresql";
    }
    // PostgreSQL tells when a session waits for a lock; SQLite's waiting connection cannot be seen.
    void WaitUntilOneWaitsForALock() {
        if (!IsPostgres()) {
            QThread::msleep(200);
            return;
        }
        const QString waiting = QString("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = '%1' "
                                        "AND wait_event_type = 'Lock'")
                                    .arg(FDb->Database);
        QTRY_VERIFY_WITH_TIMEOUT(Count(waiting) > 0, 10000);
    }

private slots:
    void initTestCase_data() { AddEngineRows(); }

    void init() {
        SKIP_UNAVAILABLE_ENGINE();
        QFETCH_GLOBAL(QString, engine);
        FDb = std::make_unique<TEngineDatabase>(engine);
        FDb->InstallSchema();
        FDirect = std::make_unique<TADConnection>();
        FDirect->setParams(FDb->ConnectionParams());
    }
    void cleanup() {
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
        QVERIFY2(library.Failure.isEmpty(), qPrintable(library.Failure));
        QVERIFY2(server.Failure.isEmpty(), qPrintable(server.Failure));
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
        if (storedRow)
            FDirect->ExecSQL("INSERT INTO GN_CORMT VALUES (1, 'GN_DLOGF', 10)");
        TADConnection first;
        first.setParams(FDb->ConnectionParams());
        first.Open();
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
        QVERIFY(task.isRunning());
        if (firstCommits)
            first.Commit();
        else
            first.Rollback();
        QVERIFY(task.wait(20000));
        QVERIFY2(task.Failure.isEmpty(), qPrintable(task.Failure));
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
            QVERIFY2(e.Message().contains("read-only transaction"), qPrintable(e.Message()));
        }
        reader.Rollback();
    }
};

QTEST_GUILESS_MAIN(TestRunningNumbers)
#include "tst_runningnumbers.moc"
