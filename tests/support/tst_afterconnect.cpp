// The set-up that the library's own connection runs each time it connects. SQL Server and Oracle
// cannot run here: a back end that reports their driver names records the statements instead.
#include <QTemporaryDir>
#include <QtTest>
#include "platform/db/ADSql.h"
#include "platform/rtl/SysUtils.h"
#include "suite/components/VQuery.h"
#include "support/UGnLibre.h"

namespace {

// Connecting only sets a flag, so Open succeeds without any server. The statement list belongs to
// the caller, who can still read it after the back end itself has been handed to the connection.
class TRecordingBackend : public TSqlBackend {
public:
    TRecordingBackend(QString driverName, QStringList *statements, bool failing)
        : FDriverName(std::move(driverName)), FStatements(statements), FFailing(failing) {}
    QString DriverName() const override { return FDriverName; }
    void Connect(const TConnectionParams &) override { FConnected = true; }
    void Disconnect() override { FConnected = false; }
    bool Connected() const override { return FConnected; }
    TSqlResult Execute(const QString &sql, const QVariantList &) override {
        // Recorded before the throw, so a refused statement appears in the list too.
        FStatements->append(sql);
        if (FFailing)
            throw EDatabaseError("Incorrect syntax near 'DATEFORMAT'");
        return {};
    }
    void StartTransaction() override {}
    void Commit() override {}
    void Rollback() override {}

private:
    QString FDriverName;
    QStringList *FStatements;
    bool FFailing;
    bool FConnected = false;
};

// The order counts: the tests compare the whole list, not just its contents.
const QStringList SqlServerSetUp = {"SET NOCOUNT OFF", "SET DATEFORMAT dmy"};
const QStringList OracleSetUp = {"ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"};

}   // namespace

class TestAfterConnect : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void setUpByDriver_data();
    void setUpByDriver();
    void failingSetUpReachesTheOpener();

private:
    QTemporaryDir FHome;
};

void TestAfterConnect::initTestCase() {
    QVERIFY(FHome.isValid());
    // Set before any test creates its TDtmGnLibre, so the library starts with a temporary folder
    // as its root.
    qputenv("ZORBIX_HOME", FHome.path().toUtf8());
}

void TestAfterConnect::setUpByDriver_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("statements");
    // The driver name matches in any case but only as a whole: MSSQL2 at the end gets no set-up.
    QTest::newRow("MSSQL") << "MSSQL" << SqlServerSetUp;
    QTest::newRow("mssql") << "mssql" << SqlServerSetUp;
    QTest::newRow("MsSql") << "MsSql" << SqlServerSetUp;
    QTest::newRow("ORA") << "ORA" << OracleSetUp;
    QTest::newRow("Ora") << "Ora" << OracleSetUp;
    QTest::newRow("oRa") << "oRa" << OracleSetUp;
    QTest::newRow("SQLite") << "SQLite" << QStringList();
    QTest::newRow("PG") << "PG" << QStringList();
    QTest::newRow("MSSQL2") << "MSSQL2" << QStringList();
}

void TestAfterConnect::setUpByDriver() {
    QFETCH(QString, driver);
    QFETCH(QStringList, statements);
    TDtmGnLibre lib;
    QStringList sent;
    lib.DBGnLibre->setBackend(std::make_unique<TRecordingBackend>(driver, &sent, false));
    lib.DBGnLibre->Open();
    QCOMPARE(sent, statements);
    lib.DBGnLibre->Close();
    lib.DBGnLibre->Open();
    // A second connection needs the whole set-up again: for MSSQL the list grows from two
    // statements to four, while for SQLite it stays empty.
    QCOMPARE(sent, statements + statements);
}

void TestAfterConnect::failingSetUpReachesTheOpener() {
    TDtmGnLibre lib;
    QStringList sent;
    lib.DBGnLibre->setBackend(std::make_unique<TRecordingBackend>("MSSQL", &sent, true));
    // The error comes after Connect has set its flag, so the connection stays open although Open
    // threw. The first statement ends the set-up, and SET DATEFORMAT is not sent.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, lib.DBGnLibre->Open());
    QVERIFY(lib.DBGnLibre->Connected());
    QCOMPARE(sent, QStringList{"SET NOCOUNT OFF"});
}

QTEST_GUILESS_MAIN(TestAfterConnect)
#include "tst_afterconnect.moc"
