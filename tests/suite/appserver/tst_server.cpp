// The application server on a real database (SQLite, and PostgreSQL when ZORBIX_TEST_PG is set),
// reached the way the load reaches it: client data sets on a connection component.
#include <QThread>
#include <QtTest>
#include "ServerDatabase.h"
#include "platform/db/ADSql.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "suite/appserver/AppServer.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"

namespace {

// Runs the server's calls against a real engine. A request goes from a VClientDataSet through the
// VDCOMConnection to the TAppServer, which answers from the test's own database; some tests call
// the server directly or through Invoke. Results are checked by client reads and, where another
// session's view matters, by a TADConnection that bypasses the server. init builds database,
// server and connection in that order and cleanup takes them down in reverse, so no stored row
// passes from one test to the next. TNovelties is the common way to write a row, and TPoster
// repeats it from another thread on its own server.
const QStringList ContractLines = {"SELECT C.COD_EMPL, E.NOM_EMPL, E.APE_EMPL, C.NRO_CONT,", "C.COD_CCOS",
                                   "FROM NM_CONTR C, BI_EMPLE E", "WHERE (C.COD_EMPR = E.COD_EMPR) AND",
                                   "(C.COD_EMPL = E.COD_EMPL) AND", "(C.IND_ACTI <> 'I') AND",
                                   "(C.COD_EMPR = :P_COD_EMPR) AND", "(C.COD_EMPL = :P_COD_EMPL)"};

// MAX picks the newest of the novelties that agree in all seven values: after two equal posts
// numbered 1 and 2 it gives 2.
const QString ReadBack =
    " SELECT MAX (RMT_NOVE) AS RMT_NOVE   FROM NM_NOVED                       WHERE (COD_EMPR = :P_COD_EMPR) AND  "
    "(COD_EMPL = :P_COD_EMPL) AND        (NRO_CONT = :P_NRO_CONT) AND        (FEC_PAGO = :P_FEC_PAGO) AND        "
    "(COD_CONC = :P_COD_CONC) AND        (TIP_NOVE = :P_TIP_NOVE) AND        (EST_NOVE = :P_EST_NOVE)           ";

// User and program are compared without case or trailing blanks on both sides, so a row stored for
// 'ana' is found by 'ANA'.
const QString LogLinesDelete =
    " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    AND "
    "(UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
    "UPPER(RTRIM(:PST_COD_PROG))) ";

// One column as the data set declares it. Size is the length of a string column and 0 for the
// other types.
struct TNovedField {
    const char *Name;
    TFieldType Type;
    int Size;
};
// The names are in lower case while the code below mostly asks in upper case; field lookup ignores
// case, so both reach the same field.
const TNovedField NovedFields[] = {
    {"cod_empr", ftSmallint, 0}, {"rmt_nove", ftInteger, 0},  {"cod_empl", ftFloat, 0},    {"nro_cont", ftString, 12},
    {"cod_conc", ftSmallint, 0}, {"sec_conc", ftSmallint, 0}, {"fec_pago", ftDateTime, 0}, {"fec_real", ftDateTime, 0},
    {"tip_nove", ftString, 1},   {"can_nove", ftFloat, 0},    {"val_cuot", ftFloat, 0},    {"num_cuot", ftSmallint, 0},
    {"val_tota", ftFloat, 0},    {"sal_nove", ftFloat, 0},    {"for_vaca", ftString, 25},  {"for_pri1", ftString, 25},
    {"for_pri2", ftString, 25},  {"for_cesa", ftString, 25},  {"cod_ccos", ftSmallint, 0}, {"cod_terc", ftFloat, 0},
    {"abr_apli", ftString, 2},   {"sec_apli", ftInteger, 0},  {"obs_erva", ftString, 40},  {"est_nove", ftString, 1},
    {"act_usua", ftString, 8},   {"act_hora", ftDateTime, 0}, {"act_esta", ftString, 1}};

// A whole number of days means midnight, so binding it as a date or as a date and time gives the
// same moment.
const TDateTime NoveltyDay = 45356;   // 2024-03-05

// The load's novelty data set on a connection: the audit columns filled at every post.
class TNovelties {
public:
    // The connection is kept by pointer, in the data set and in the BeforePost handler, so it must
    // outlive this object.
    explicit TNovelties(TCustomRemoteServer *connection) {
        Set.setObjectName("QryNmNoved");
        Set.setRemoteServer(connection);
        Set.setProviderName("DtsPNmNoved");
        // The condition is never true: opening brings the columns and no rows, and the appended
        // row is the only one in the set.
        Set.setSQL({"SELECT * FROM NM_NOVED", "WHERE 1 = 0"});
        // The fields are declared before the first Open, with types and sizes from the table
        // above. Component names are the prefix plus the column, such as QryNmNovedcod_empr.
        for (const TNovedField &f : NovedFields)
            Set.AddField(QString("QryNmNoved") + f.Name, f.Name, f.Type, f.Size);
        Set.BeforePost = [connection](TDataSet *ds) {
            QVariantList none;
            ds->FieldByName("ACT_ESTA")->setAsString("A");
            ds->FieldByName("COD_EMPR")->setAsInteger(1);
            // The time comes from the server and not from this machine, so each post makes a
            // request for the clock before its row is sent.
            ds->FieldByName("ACT_HORA")->setAsDateTime(VarToDateTime(connection->AppServer()->Invoke("BuscarFechaServidor", none)));
            ds->FieldByName("ACT_USUA")->setAsString("TESTER");
        };
    }
    // Stores one novelty. Close and Open first drop what the previous call left, including a row
    // still in insert state after a refusal, so a call after a failed one starts from an empty
    // set.
    void Post(double employee, const QString &contract, int conceptCode = 501) {
        Set.Close();
        Set.Open();
        Set.Append();
        // Zero holds the place of the number: the server draws the real one during the post, and
        // the field reads it afterwards, 1 for the first novelty of a company.
        Set.FieldByName("RMT_NOVE")->setAsInteger(0);
        Set.FieldByName("COD_EMPL")->setAsFloat(employee);
        Set.FieldByName("NRO_CONT")->setAsString(contract);
        Set.FieldByName("COD_CONC")->setAsInteger(conceptCode);
        Set.FieldByName("FEC_PAGO")->setAsDateTime(NoveltyDay);
        Set.FieldByName("FEC_REAL")->setAsDateTime(NoveltyDay);
        Set.FieldByName("TIP_NOVE")->setAsString("V");
        Set.FieldByName("EST_NOVE")->setAsString("D");
        Set.FieldByName("VAL_TOTA")->setAsFloat(1500.5);
        // Fires BeforePost, which fills the audit columns and the company, then sends the row. A
        // refusal by the database comes out of here as an exception.
        Set.Post();
    }
    // Open to the tests, which read the state and the drawn number from it after a post.
    VClientDataSet Set;
};

// Posts novelties from a thread of its own, on a server (and so connections) of its own.
class TPoster : public QThread {
public:
    TPoster(TDatabaseSettings settings, QString user, QString password, int count)
        : FSettings(std::move(settings)), FUser(std::move(user)), FPassword(std::move(password)), FCount(count) {}
    // Failure and Numbers are written by the thread without a lock; read them after wait() has
    // returned true. An empty Failure means that all posts went in.
    QString Failure;
    QList<int> Numbers;

protected:
    // Server, connection and data set are made here and not in the constructor, so they belong to
    // the new thread. They are destroyed in reverse order, the server last, since the others point
    // at it. An Exception is turned into text because it must not leave run().
    void run() override {
        try {
            TAppServer server(FSettings, FUser, FPassword);
            VDCOMConnection connection;
            connection.setAppServer(&server);
            TNovelties novelties(&connection);
            for (int i = 0; i < FCount; ++i) {
                novelties.Post(1001, "C-1001-1");
                // Post has already returned, so the field holds the drawn number and no longer the
                // 0 it was given.
                Numbers << novelties.Set.FieldByName("RMT_NOVE")->AsInteger();
            }
        } catch (const Exception &e) {
            Failure = e.Message();
        }
    }

private:
    TDatabaseSettings FSettings;
    QString FUser, FPassword;
    int FCount;
};

} // namespace

// Each test function runs once per engine row, and init and cleanup run around each data row, so a
// test may rely on first numbers being 1.
class TestAppServer : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestDatabase> database;
    std::unique_ptr<TAppServer> server;
    // Holds a plain pointer to the server, which is why cleanup resets it first.
    std::unique_ptr<VDCOMConnection> connection;

    // Gives back a closed data set on the test's connection. The caller sets any parameters and
    // then opens it, while the connection is still there.
    std::unique_ptr<VClientDataSet> dataSet(const QString &provider, const QStringList &sql) {
        auto ds = std::make_unique<VClientDataSet>();
        ds->setRemoteServer(connection.get());
        ds->setProviderName(provider);
        ds->setSQL(sql);
        return ds;
    }

    // Reads the first column of the first row, so the text should be a single aggregate. It goes
    // through the server as client text and therefore shows what a client would see.
    int count(const QString &sql) {
        auto ds = dataSet("DtsPTemporal", {sql});
        ds->Open();
        return ds->FieldByNumber(0)->AsInteger();
    }

    // Looks a novelty up by the values that Post gave it. The fixed ones here (company 1, concept
    // 501, type V, state D and the day) must stay equal to those in TNovelties, or the search
    // finds nothing.
    int readBack(double employee, const QString &contract) {
        auto general = dataSet("DtsPGeneral", {});
        // The text comes before the parameters: ParamByName looks up names that the text has
        // brought in.
        general->setCommandText(ReadBack);
        general->Params().ParamByName("P_COD_EMPR")->setAsInteger(1);
        general->Params().ParamByName("P_COD_EMPL")->setAsFloat(employee);
        general->Params().ParamByName("P_NRO_CONT")->setAsString(contract);
        general->Params().ParamByName("P_FEC_PAGO")->setAsDate(NoveltyDay);
        general->Params().ParamByName("P_COD_CONC")->setAsInteger(501);
        general->Params().ParamByName("P_TIP_NOVE")->setAsString("V");
        general->Params().ParamByName("P_EST_NOVE")->setAsString("D");
        general->Open();
        return general->FieldByName("RMT_NOVE")->AsInteger();
    }

    // The database's own clock, read past the server.
    TDateTime databaseNow() {
        QFETCH_GLOBAL(QString, engine);
        // A connection of its own for each call, so neither the server's sessions nor its
        // carried-on clock can affect the answer.
        TADConnection direct;
        direct.setParams(database->ConnectionParams());
        TADQuery q;
        q.setConnection(&direct);
        // Both engines are asked for local time in milliseconds without a zone, so the two results
        // compare with the server's clock in the same terms.
        q.setSQL({engine == "sqlite" ? "SELECT strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') AS T"
                                     : "SELECT LOCALTIMESTAMP(3) AS T"});
        q.Open();
        const QVariant v = q.FieldByName("T")->Value();
        // SQLite has no date type and returns text such as 2024-03-05 10:20:30.123, which is
        // parsed by that pattern; PostgreSQL's timestamp is converted as a variant.
        return v.typeId() == QMetaType::QString
                   ? QDateTimeToDateTime(QDateTime::fromString(v.toString(), "yyyy-MM-dd hh:mm:ss.zzz"))
                   : VarToDateTime(v);
    }

private slots:
    void initTestCase_data() { AddEngineRows(); }

    void init() {
        SKIP_UNAVAILABLE_ENGINE();
        QFETCH_GLOBAL(QString, engine);
        database = std::make_unique<TTestDatabase>(engine);
        server = std::make_unique<TAppServer>(database->Settings, database->User, database->Password);
        // The companies, employees, contracts and concepts that the tests look up come with this
        // call; nothing else in init loads rows.
        server->InstallSchema(true);
        connection = std::make_unique<VDCOMConnection>();
        connection->setAppServer(server.get());
    }

    // Reverse order of init: the connection points at the server, and the server works on the
    // database.
    void cleanup() {
        connection.reset();
        server.reset();
        database.reset();
    }

    // Each row tries one condition of ContractLines: the active mark, several contracts for one
    // employee, and the company. Employee 1001 is in companies 1 and 2 with different contracts,
    // so a lookup without the company would return both.
    void contractLookup_data() {
        QTest::addColumn<int>("company");
        QTest::addColumn<double>("employee");
        QTest::addColumn<QStringList>("contracts");
        QTest::newRow("one active") << 1 << 1001.0 << QStringList{"C-1001-1"};
        QTest::newRow("inactive only") << 1 << 1002.0 << QStringList{};
        QTest::newRow("two active") << 1 << 1003.0 << QStringList{"C-1003-1", "C-1003-2"};
        QTest::newRow("inactive skipped") << 1 << 1004.0 << QStringList{"C-1004-2"};
        QTest::newRow("other company") << 2 << 1001.0 << QStringList{"C-2-1001"};
    }
    void contractLookup() {
        QFETCH(int, company);
        QFETCH(double, employee);
        QFETCH(QStringList, contracts);
        auto contr = dataSet("DtsPNmContr", ContractLines);
        // The name is in lower case on purpose of the check: the text has it in upper case, and
        // the lookup must still find it.
        contr->Params().ParamByName("p_cod_empr")->setAsSmallInt(company);
        contr->Params().ParamByName("P_COD_EMPL")->setAsFloat(employee);
        contr->Open();
        QStringList found;
        for (contr->First(); !contr->Eof(); contr->Next())
            found << contr->FieldByName("nro_cont")->AsString();
        // The text has no ORDER BY, so the rows may come in any order; the expected lists are
        // written sorted.
        found.sort();
        QCOMPARE(found, contracts);
        // After the loop has reached the end, the fields still read a row. Whichever it is, the
        // employee matches, because the WHERE fixes it.
        if (!contracts.isEmpty())
            QCOMPARE(contr->FieldByName("COD_EMPL")->AsFloat(), employee);
        // An unknown column must raise an error and not read as an empty value.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, contr->FieldByName("NO_SUCH_FIELD"));
    }

    void postNumbersTheNoveltyAndReadsItBack() {
        TNovelties novelties(connection.get());
        // Taken before the post, on the database's clock, as the lower limit for the ACT_HORA that
        // the post stores.
        const TDateTime before = databaseNow();
        novelties.Post(1001, "C-1001-1");
        QCOMPARE(novelties.Set.State(), dsBrowse);
        QCOMPARE(novelties.Set.FieldByName("rmt_nove")->AsInteger(), 1);
        QCOMPARE(readBack(1001, "C-1001-1"), 1);   // the date bound as a parameter finds the posted one
        // The same values a second time are a second novelty, not a duplicate: it gets number 2,
        // and the read back moves from 1 to 2.
        novelties.Post(1001, "C-1001-1");
        QCOMPARE(novelties.Set.FieldByName("RMT_NOVE")->AsInteger(), 2);
        QCOMPARE(readBack(1001, "C-1001-1"), 2);

        // Checks the stored row itself, since the data set could show values that never reached
        // the table.
        auto stored = dataSet("DtsPTemporal", {"SELECT FEC_PAGO, ACT_HORA, ACT_USUA FROM NM_NOVED WHERE RMT_NOVE = 2"});
        stored->Open();
        QCOMPARE(stored->FieldByName("FEC_PAGO")->AsDateTime(), NoveltyDay);
        QVERIFY(stored->FieldByName("ACT_HORA")->AsDateTime() >= before);
        QCOMPARE(stored->FieldByName("ACT_USUA")->AsString(), QString("TESTER"));
    }

    // A refused post must leave neither a row nor a used number, and the data set must keep what
    // was typed so that it can be corrected.
    void failedPostStoresNothing() {
        TNovelties novelties(connection.get());
        // No such contract: the database refuses the row.
        try {
            novelties.Post(1001, "NO-CONTRACT");
            QFAIL("a novelty without a contract was stored");
        } catch (const Exception &e) {
            QVERIFY(!e.Message().isEmpty());
        }
        // Still in insert state with its values: the refusal does not cancel the row on the
        // client's side.
        QCOMPARE(novelties.Set.State(), dsInsert);
        QCOMPARE(novelties.Set.FieldByName("NRO_CONT")->AsString(), QString("NO-CONTRACT"));
        QCOMPARE(count("SELECT COUNT(*) FROM NM_NOVED"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM GN_CORMT"), 0);   // the number drawn went back with the row
        novelties.Post(1001, "C-1001-1");
        // The refused post drew a number inside the same transaction as its row, so the next one
        // gets 1 and not 2.
        QCOMPARE(novelties.Set.FieldByName("RMT_NOVE")->AsInteger(), 1);
    }

    // Two servers with their own connections draw from one company's counter at the same time.
    // With 15 posts each, the sorted numbers must be exactly 1 to 30: a shared number or a gap
    // breaks the comparison.
    void twoConnectionsNeverShareANumber() {
        const int perThread = 15;
        TPoster first(database->Settings, database->User, database->Password, perThread);
        TPoster second(database->Settings, database->User, database->Password, perThread);
        first.start();
        second.start();
        QVERIFY(first.wait(120000));
        QVERIFY(second.wait(120000));
        QVERIFY2(first.Failure.isEmpty(), qPrintable(first.Failure));
        QVERIFY2(second.Failure.isEmpty(), qPrintable(second.Failure));
        QList<int> all = first.Numbers + second.Numbers;
        // The threads interleave differently on each run, so only the joined and sorted list is
        // predictable.
        std::sort(all.begin(), all.end());
        QList<int> expected;
        for (int i = 1; i <= 2 * perThread; ++i)
            expected << i;
        QCOMPARE(all, expected);
        // The same check on the stored rows: 30 distinct numbers in the table, not just in what
        // the clients were told.
        QCOMPARE(count("SELECT COUNT(DISTINCT RMT_NOVE) FROM NM_NOVED WHERE COD_EMPR = 1"), 2 * perThread);
    }

    // Texts that write, lock or change settings, some plainly and some behind a leading SELECT,
    // WITH or comment. A check of the first word alone would let several of them through.
    void clientTextIsReadOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("update") << "UPDATE NM_CONCE SET NOM_CONC = 'CAMBIADO'";
        QTest::newRow("select then delete") << "SELECT * FROM NM_CONCE; DELETE FROM NM_CONCE";
        QTest::newRow("delete") << "DELETE FROM NM_CONCE";
        QTest::newRow("with") << "WITH X AS (SELECT 1) DELETE FROM NM_CONCE";
        QTest::newRow("comment first") << "/**/ SELECT 1; DELETE FROM NM_CONCE";
        // In PostgreSQL $$'$$ is a string holding one quote. A scan that does not know dollar
        // quotes takes that quote as the start of a literal running to the last $$'$$, and so
        // misses the semicolons and the COMMIT between them.
        QTest::newRow("dollar quotes hide the separators")
            << "/**/ SELECT $$'$$; COMMIT; BEGIN READ WRITE; DELETE FROM nm_conce; COMMIT; SELECT $$'$$";
        QTest::newRow("a table made") << "/**/ SELECT $$'$$; COMMIT; BEGIN READ WRITE; CREATE TABLE TST_HECHA (A INT); "
                                         "COMMIT; SELECT $$'$$";
        // Changes no data, but row locks would hold up other sessions. SQLite has no such clause
        // and PostgreSQL refuses it in a read-only transaction, so both engines raise an error.
        QTest::newRow("rows locked") << "SELECT * FROM NM_CONCE FOR UPDATE";
        QTest::newRow("pragma") << "SELECT 1 FROM NM_CONCE WHERE 0 = (SELECT 0); PRAGMA foreign_keys = OFF";
    }
    // The error alone is not enough, since a text of several statements could fail after its
    // write. The concepts must still be five, none renamed, and TST_HECHA must not exist.
    void clientTextIsReadOnly() {
        QFETCH(QString, text);
        auto temporal = dataSet("DtsPTemporal", {text});
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, temporal->Open());
        QCOMPARE(count("SELECT COUNT(*) FROM NM_CONCE WHERE NOM_CONC = 'CAMBIADO'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM NM_CONCE"), 5);
        // Opening the table is the test for its absence: it must fail on each data row, not just
        // on the one that tries to create it.
        auto made = dataSet("DtsPTemporal", {"SELECT * FROM TST_HECHA"});
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, made->Open());
    }

    // Functions with effects that a client SELECT may call on PostgreSQL: whatever they leave in
    // the session is gone after the statement, and loads go on as before.
    void clientFunctionsLeaveNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("check");   // a client SELECT that reads the session afterwards
        QTest::addColumn<QString>("expected");
        // pg_locks lists the locks of all sessions, so a count of 0 shows that the lock is gone,
        // whichever connection took it.
        QTest::newRow("advisory lock of the numbering") << "SELECT pg_advisory_lock(1, 1)"
                                                        << "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory'" << "0";
        QTest::newRow("shared advisory lock") << "SELECT pg_advisory_lock_shared(1, 1), pg_try_advisory_lock(7)"
                                              << "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory'" << "0";
        // The third argument, false, makes set_config last for the session and not just the
        // transaction. The expected text is the two settings joined by a blank: read-only on, and
        // a limit of 30 seconds.
        QTest::newRow("session made writable")
            << "SELECT set_config('default_transaction_read_only', 'off', false), set_config('statement_timeout', '0', false)"
            << "SELECT current_setting('default_transaction_read_only') || ' ' || current_setting('statement_timeout')"
            << "on 30s";
    }
    void clientFunctionsLeaveNothing() {
        QFETCH_GLOBAL(QString, engine);
        if (engine != "postgresql")
            QSKIP("PostgreSQL's functions");
        QFETCH(QString, text);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        auto call = dataSet("DtsPTemporal", {text});
        // The call itself is allowed and succeeds; what matters is the state that the next request
        // finds.
        call->Open();
        auto after = dataSet("DtsPTemporal", {check});
        after->Open();
        QCOMPARE(after->FieldByNumber(0)->AsString(), expected);
        TNovelties novelties(connection.get());   // would wait for ever on a lock left behind
        novelties.Post(1001, "C-1001-1");
        QCOMPARE(novelties.Set.FieldByName("RMT_NOVE")->AsInteger(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM NM_NOVED"), 1);
    }

    // The server keeps each text prepared: a table that another workstation changed in between
    // gives the same text its new columns, and a post after it goes in as before.
    void tableChangedUnderAKeptText() {
        // The text stays the same through the test, so the second Open asks for one that the
        // server has already prepared.
        auto concepts = dataSet("DtsPTemporal", {"SELECT * FROM NM_CONCE WHERE COD_EMPR = :P_COD_EMPR"});
        concepts->Params().ParamByName("P_COD_EMPR")->setAsInteger(1);
        concepts->Open();
        const int columns = concepts->FieldCount();
        const int rows = concepts->RecordCount();
        TNovelties novelties(connection.get());
        novelties.Post(1001, "C-1001-1");
        TADConnection other;
        other.setParams(database->ConnectionParams());
        // Changed on a separate connection, so nothing in the server's own calls tells it that its
        // prepared texts are out of date.
        other.ExecSQL("ALTER TABLE NM_CONCE ADD COLUMN TST_NUEVA INTEGER");
        other.ExecSQL("ALTER TABLE NM_NOVED ADD COLUMN TST_NUEVA INTEGER");
        concepts->Close();
        concepts->Open();
        QCOMPARE(concepts->FieldCount(), columns + 1);
        QCOMPARE(concepts->RecordCount(), rows);
        // ADD COLUMN puts the new column last in the table, so SELECT * must return it as the last
        // field.
        QCOMPARE(concepts->Fields().constLast()->FieldName().toUpper(), "TST_NUEVA");
        // Another employee's contract but the same company, so the counter goes on from 1 to 2.
        novelties.Post(1003, "C-1003-1");
        QCOMPARE(novelties.Set.FieldByName("RMT_NOVE")->AsInteger(), 2);
    }

    // A client SELECT can end other sessions (the server's own writer among them): the server
    // makes its connections anew and the next load records as before.
    void endedConnectionsAreMadeAnew() {
        // The post comes first so that the writer's connection exists and there is a session to
        // end.
        QFETCH_GLOBAL(QString, engine);
        if (engine != "postgresql")
            QSKIP("PostgreSQL's sessions");
        TNovelties novelties(connection.get());
        novelties.Post(1001, "C-1001-1");
        // Leaves out its own backend, the connection that runs client reads, because ending that
        // one would lose the answer.
        auto end = dataSet("DtsPTemporal", {"SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity",
                                            "WHERE datname = current_database() AND pid <> pg_backend_pid()"});
        end->Open();
        QCOMPARE(end->FieldByNumber(0)->AsInteger(), 1);   // the writer
        TADConnection watcher;
        watcher.setParams(database->ConnectionParams());
        TADQuery sessions;
        sessions.setConnection(&watcher);
        sessions.setSQL({"SELECT COUNT(*) AS N FROM pg_stat_activity WHERE datname = current_database()"});
        // pg_terminate_backend only signals, and the session ends a little later. While the writer
        // lives the count is 3 with the reader and this watcher; at 2 it has gone, and the next
        // post really meets a dead connection.
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QThread::msleep(5)) {   // the writer is gone
            sessions.Close();
            sessions.Open();
            if (sessions.FieldByName("N")->AsInteger() <= 2)
                break;
        }
        novelties.Post(1001, "C-1001-1");
        // The new connection continues the stored count: the first novelty kept number 1, so this
        // one gets 2.
        QCOMPARE(novelties.Set.FieldByName("RMT_NOVE")->AsInteger(), 2);
        QCOMPARE(readBack(1001, "C-1001-1"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM NM_CONCE"), 5);
    }

    // A client's transaction: the rows applied in it reach the database at the commit, a refused
    // one is taken back alone, and the other connection sees nothing before the commit.
    void rowsOfATransactionCommitTogether() {
        QFETCH_GLOBAL(QString, engine);
        TNovelties novelties(connection.get());
        // Called on the server object that the data sets reach through the connection, so the
        // posts that follow fall inside this transaction.
        server->AS_StartTransaction();
        novelties.Post(1001, "C-1001-1");
        // The refusal must undo this row alone. On PostgreSQL an error otherwise blocks the rest
        // of the transaction, and the next post would fail too.
        QVERIFY_THROWS_EXCEPTION(Exception, novelties.Post(1001, "NO-CONTRACT"));
        novelties.Post(1003, "C-1003-1");
        TADConnection other;
        other.setParams(database->ConnectionParams());
        TADQuery seen;
        seen.setConnection(&other);
        seen.setSQL({"SELECT COUNT(*) AS N FROM NM_NOVED"});
        seen.Open();
        // The read must answer without waiting for the open transaction, and count none of its
        // rows.
        QCOMPARE(seen.FieldByName("N")->AsInteger(), 0);
        server->AS_Commit();
        seen.Close();
        seen.Open();
        // Three posts less the refused one leave two. The next check asks that their numbers
        // differ, not which they are.
        QCOMPARE(seen.FieldByName("N")->AsInteger(), 2);
        QCOMPARE(count("SELECT COUNT(DISTINCT RMT_NOVE) FROM NM_NOVED"), 2);
    }

    // Three refusals: a column that the provider does not have, a provider that takes no inserts,
    // and a name that is no provider. The table must stay empty after them.
    void insertsOnlyIntoTheProvidersColumns() {
        QVector<QVariant> row = {1, "DROP TABLE NM_NOVED"};
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 server->AS_ApplyInsert("DtsPNmQorva", {{"COD_EMPR", ftSmallint, 0, false},
                                                                        {"NOT_A_COLUMN", ftString, 20, false}}, row));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 server->AS_ApplyInsert("DtsPTemporal", {{"COD_EMPR", ftSmallint, 0, false}}, row));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 server->AS_ApplyInsert("DtsPNoSuch", {{"COD_EMPR", ftSmallint, 0, false}}, row));
        QCOMPARE(count("SELECT COUNT(*) FROM NM_QORVA"), 0);
    }

    // The server's answer is bracketed by two direct readings of the database's clock, so the test
    // needs no fixed time and does not depend on how long the call takes.
    void serverDateTime() {
        const TDateTime before = databaseNow();
        QVariantList none;
        const TDateTime server1 = VarToDateTime(connection->AppServer()->Invoke("BuscarFechaServidor", none));
        const TDateTime after = databaseNow();
        // A TDateTime counts days, and a day has 86,400,000 ms, so this is 5 ms. It covers the
        // rounding of both clocks to milliseconds.
        const TDateTime slack = 5.0 / 86400000.0;   // the server's clock is written to the millisecond
        QVERIFY(before - slack <= server1);
        QVERIFY(server1 <= after + slack);
        // A method name that the server does not know raises an exception and does not return an
        // empty value.
        QVERIFY_THROWS_EXCEPTION(Exception, connection->AppServer()->Invoke("NoSuchMethod", none));
    }

    // Between client reads the server's clock is carried on here; it must still read as the
    // database's clock, to within the milliseconds it is written in.
    void serverDateTimeAfterAClientRead_data() {
        QTest::addColumn<int>("waitMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("after 30 ms") << 30;
        QTest::newRow("after 300 ms") << 300;
        // The three shorter waits stay within the second during which the clock is carried on;
        // 1100 ms goes past it.
        QTest::newRow("past a second, read anew") << 1100;
    }
    void serverDateTimeAfterAClientRead() {
        QFETCH(int, waitMs);
        const TDateTime slack = 5.0 / 86400000.0;
        // The client read is the point from which the clock is carried on, so it must come before
        // the wait.
        server->AS_GetRecords("DtsPTemporal", "SELECT COD_EMPR FROM GN_EMPRE", TParams());
        QTest::qWait(waitMs);
        QVariantList none;
        // Both limits are read after the wait, which keeps the bracket narrow. A clock still
        // standing at the client read would be about 300 ms behind in the third row, far outside
        // the 5 ms of slack.
        const TDateTime before = databaseNow();
        const TDateTime now = VarToDateTime(connection->AppServer()->Invoke("BuscarFechaServidor", none));
        const TDateTime after = databaseNow();
        // Ten decimals of a day resolve about 0.009 ms, so a miss of one millisecond can be seen
        // in the message.
        QVERIFY2(before - slack <= now && now <= after + slack,
                 qPrintable(QString("%1 not within %2 to %3").arg(now, 0, 'f', 10).arg(before, 0, 'f', 10).arg(after, 0, 'f', 10)));
    }

    void ejecutarSqlDeletesLogLines() {
        // The first argument is a list: the text, then one value per parameter name in order of
        // first appearance. Here U, H, E, L and P take the five values, and the second U and H
        // reuse theirs.
        QVariantList insert = {QVariantList{"INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, "
                                            "COD_USUA, COD_PROG, FEC_PROC, RMT_THRD, TXT_ERRO) VALUES (:U, :H, 'A', "
                                            ":E, :L, :U, :P, :H, 0, 'x')",
                                            "ana", VarFromDateTime(NoveltyDay), 1, 9, "ZNmQorva"},
                               QVariant(), QString()};
        QCOMPARE(connection->AppServer()->Invoke("EjecutarSQL", insert).toInt(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM GN_DLOGE WHERE COD_USUA = 'ana' AND ACT_USUA = 'ana'"), 1);
        // Written in upper case while the row holds 'ana' and 'ZNmQorva', so the delete works only
        // if the comparison ignores case.
        QVariantList del = {QVariantList{LogLinesDelete, QVariant::fromValue<qint16>(1), 9, "ANA", "ZNMQORVA"},
                            QVariant(), QString()};
        QCOMPARE(connection->AppServer()->Invoke("EjecutarSQL", del).toInt(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM GN_DLOGE"), 0);
        // Refusals are not thrown: the call returns 1 and writes the message into the third
        // argument, which is why each list starts with an empty string there.
        QVariantList refused = {QVariantList{"DELETE FROM NM_CONCE"}, QVariant(), QString()};
        QCOMPARE(connection->AppServer()->Invoke("EjecutarSQL", refused).toInt(), 1);
        QVERIFY(!refused[2].toString().isEmpty());
        // An error found by the database, a column that does not exist, is reported in the same
        // way as a refused text.
        QVariantList broken = {QVariantList{"DELETE FROM GN_LOGPR WHERE NO_SUCH = :X", 1}, QVariant(), QString()};
        QCOMPARE(connection->AppServer()->Invoke("EjecutarSQL", broken).toInt(), 1);
        QVERIFY(!broken[2].toString().isEmpty());
    }

    // Codes go from country to department, city and locality, and each code gives one name. Code 5
    // is ANTIOQUIA under country 57 but unknown under 58, so a code counts only within its parent.
    // Locality 0 gives an empty name, while country 0 is NO EXISTE.
    void diviPolNames_data() {
        QTest::addColumn<QVariantList>("codes");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("down to locality") << QVariantList{57, 5, 1, 3}
                                          << QStringList{"COLOMBIA", "ANTIOQUIA", "MEDELLIN", "EL POBLADO"};
        QTest::newRow("no locality") << QVariantList{57, 11, 1, 0} << QStringList{"COLOMBIA", "BOGOTA D.C.", "BOGOTA", ""};
        QTest::newRow("department of another country") << QVariantList{58, 5} << QStringList{"VENEZUELA", "NO EXISTE"};
        QTest::newRow("country 0") << QVariantList{0} << QStringList{"NO EXISTE"};
    }
    void diviPolNames() {
        QFETCH(QVariantList, codes);
        QFETCH(QStringList, names);
        // The names come back in the second argument; the return value 0 only says that the call
        // succeeded.
        QVariantList args = {codes, QVariantList(), QString()};
        QCOMPARE(connection->AppServer()->Invoke("DiviPol", args).toInt(), 0);
        QCOMPARE(args[1].toStringList(), names);
    }

    // Direct calls and calls by name draw from the same count: company 1 gets 1 and then 2.
    // Company 2 starts again at 1, so a session number identifies a session only together with its
    // company.
    void sessionsAreNumbered() {
        QCOMPARE(server->NuevaSesion(1, "ana", "ZNmQorva"), 1);
        QVariantList args = {1, "luis", "ZNmQorva"};
        QCOMPARE(connection->AppServer()->Invoke("NuevaSesion", args).toInt(), 2);
        QCOMPARE(server->NuevaSesion(2, "ana", "ZNmQorva"), 1);   // numbered per company
        QCOMPARE(count("SELECT COUNT(*) FROM GN_LOGPR"), 3);
    }

    void errorLogRowsOfALogNumber() {
        // Two rows with the same company, user and log number 4 that differ only in the program,
        // so the filter on the program decides between two rows and one.
        for (const char *program : {"ZNmQorva", "OTRO"}) {
            QVariantList insert = {QVariantList{"INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, "
                                                "RMT_LOGP, COD_USUA, COD_PROG, FEC_PROC, RMT_THRD, TXT_ERRO) VALUES "
                                                "('ana', :H, 'A', 1, 4, 'ana', :P, :H, 0, 'linea')",
                                                VarFromDateTime(NoveltyDay), program},
                                   QVariant(), QString()};
            QCOMPARE(connection->AppServer()->Invoke("EjecutarSQL", insert).toInt(), 0);
        }
        VClientDataSet log;
        log.setRemoteServer(connection.get());
        log.setProviderName("DtsPGnDloge");
        // This data set has no text of its own to bring parameters in, so they are created by hand
        // with their types.
        log.Params().CreateParam(ftSmallint, "PSM_COD_EMPR")->setAsSmallInt(1);
        log.Params().CreateParam(ftInteger, "PIN_RMT_LOGP")->setAsInteger(4);
        // Created without a value, which the provider takes as no filter on the program.
        log.Params().CreateParam(ftString, "PST_COD_PROG");
        log.Open();
        QCOMPARE(log.RecordCount(), 2);   // no program: every program's rows
        QCOMPARE(log.FieldByName("TXT_ERRO")->AsString(), QString("linea"));
        // The new value takes effect at the next Open, so the set is closed first.
        log.Close();
        log.Params().ParamByName("PST_COD_PROG")->setAsString("znmqorva");
        log.Open();
        // The lower-case name finds the row stored as 'ZNmQorva' and leaves out 'OTRO'.
        QCOMPARE(log.RecordCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAppServer)
#include "tst_server.moc"
