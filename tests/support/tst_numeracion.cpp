// Running numbers (GenerarRMT) and the process flags log, on the library's own connection to a real
// database: SQLite, and PostgreSQL when ZORBIX_TEST_PG is set. SQL Server cannot run here: a back
// end that reports its driver name records the statements instead.
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/suite/appserver/ServerDatabase.h"
#include "tests/platform/db/DirectQuery.h"
#include "tests/platform/db/RecordingSqlBackend.h"
#include "platform/db/ADSql.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "suite/appserver/AppServer.h"
#include "suite/components/VQuery.h"
#include "support/UGnLibre.h"

namespace {

// Argument block of GenerarRMT in its fixed order: company, numbered table, numbered column.
// numberCompanyIsFixedAtTheStart finds the same three values in gDataIB once a flags log has been
// started for company 1.
const QVariant FlagsBlock = QVariantList{1, "GN_DLOGF", "RMT_FLAG"};
// A TDateTime counts days, so ProcessDay + 0.5 is noon of the same day and ProcessDay - 30 lies
// thirty days earlier.
const TDateTime ProcessDay = 45356;   // 2024-03-05

// The marker text keeps a file that cannot be opened apart from an empty one, which
// secondStartEndsTheFirst expects after a restart.
QByteArray FileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}   // namespace

// Every test function runs once per engine row against a freshly installed schema. The library
// writes through its own connection or the process's, and results are read back through FDirect,
// so a check does not depend on the objects under test. Tests about the statements themselves
// replace the library's back end with a recording one and then look at the record instead of the
// tables.
class TestNumeracion : public QObject {
    Q_OBJECT
    QTemporaryDir FHome;
    // Declared before the connections because members are destroyed in reverse order: the database
    // must outlive whatever is connected to it.
    std::unique_ptr<TTestDatabase> FDb;
    std::unique_ptr<TADConnection> FDirect;   // the test's own look at the database
    std::unique_ptr<VDatabase> FProcessDb;    // the connection a process hands to the flags log
    std::unique_ptr<TDtmGnLibre> FLib;

    void Exec(const QString &sql) { FDirect->ExecSQL(sql); }
    // Reads go through FDirect, a second connection, so a number shows up here once the library
    // has committed it.
    QVariant Value(const QString &sql) { return FirstValue(*FDirect, sql); }
    int Count(const QString &sql) { return FirstInteger(*FDirect, sql); }
    // Puts a numbered row into the table without touching GN_CORMT. That lets a test make the
    // stored counter and the table's highest number disagree.
    void AddFlagRow(int company, int number) {
        Exec(QString("INSERT INTO GN_DLOGF (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, "
                     "FEC_PROC, RMT_FLAG, TXT_FLAG) VALUES ('ana', '2024-03-05 00:00:00.000', 'A', %1, 1, 'ana', "
                     "'NMPROC', '2024-03-05 00:00:00.000', %2, 'x')")
                 .arg(company)
                 .arg(number));
    }
    QString Home(const QString &name) const { return QDir(FHome.path()).filePath(name); }
    // Swaps the library's back end for one that records. The raw pointer is taken before the move,
    // since the connection owns the object afterwards; it stays usable only while the connection
    // keeps that back end. Call it before the library is used in the test.
    TRecordingSqlBackend *RecordOn(const QString &driver) {
        auto backend = std::make_unique<TRecordingSqlBackend>(driver);
        TRecordingSqlBackend *recording = backend.get();
        FLib->DBGnLibre->setBackend(std::move(backend));
        return recording;
    }

private slots:
    // Qt's global data table: each row is one engine, and init() and the tests read it with
    // QFETCH_GLOBAL.
    void initTestCase_data() { AddEngineRows(); }
    void initTestCase() {
        QVERIFY(FHome.isValid());
        // Set before init() builds the first library object, so a home folder looked up from the
        // environment is the temporary one.
        qputenv("ZORBIX_HOME", FHome.path().toUtf8());
    }
    // The skip comes first, so nothing is built for an engine that is not there; cleanup() can
    // still run, as resetting an empty pointer does nothing.
    void init() {
        SKIP_UNAVAILABLE_ENGINE();
        QFETCH_GLOBAL(QString, engine);
        FDb = std::make_unique<TTestDatabase>(engine);
        // The tables have to exist before a connection uses them, and the tests count on GN_CORMT
        // and GN_DLOGF starting empty.
        TAppServer(FDb->Settings, FDb->User, FDb->Password).InstallSchema(false);
        FDirect = std::make_unique<TADConnection>();
        FDirect->setParams(FDb->ConnectionParams());
        FProcessDb = std::make_unique<VDatabase>();
        FProcessDb->setParams(FDb->ConnectionParams());
        FLib = std::make_unique<TDtmGnLibre>();
        FLib->DBGnLibre->setParams(FDb->ConnectionParams());
    }
    // Released in the reverse order of use: the library's queries point at FProcessDb after
    // InicBanderas, so the library goes before that connection, and the database goes last.
    void cleanup() {
        FLib.reset();
        FProcessDb.reset();
        FDirect.reset();
        FDb.reset();
        // Flags files are removed too, so a file found by the next test was written by that test.
        QDir(Home("banderas")).removeRecursively();
    }

    // ---------------------------------------------------------------------------------------------
    // GenerarRMT

    void nextNumber_data() {
        // The rows spell out the rule: the next number is one more than the larger of the stored
        // counter and the table's highest, and a missing or NULL value counts as 0. Stored 10 with
        // the table at 7 gives 11; stored 10 with the table at 15 gives 16.
        QTest::addColumn<bool>("storedRow");
        // A QVariant rather than an int, so that a row holding NULL can be told from no row at
        // all.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("tableMax");   // 0: no row of the company in the numbered table
        QTest::addColumn<int>("expected");
        QTest::newRow("no row, empty table") << false << QVariant() << 0 << 1;
        QTest::newRow("no row, table at 7") << false << QVariant() << 7 << 8;
        QTest::newRow("stored 10, table at 7") << true << QVariant(10) << 7 << 11;
        QTest::newRow("stored 10, table at 15") << true << QVariant(10) << 15 << 16;
        QTest::newRow("stored 10, table at 10") << true << QVariant(10) << 10 << 11;
        QTest::newRow("stored NULL, empty table") << true << Null() << 0 << 1;
        QTest::newRow("stored NULL, table at 4") << true << Null() << 4 << 5;
    }
    void nextNumber() {
        QFETCH(bool, storedRow);
        QFETCH(QVariant, stored);
        QFETCH(int, tableMax);
        QFETCH(int, expected);
        if (storedRow)
            Exec(QString("INSERT INTO GN_CORMT VALUES (1, 'GN_DLOGF', %1)")
                     .arg(VarIsNull(stored) ? QString("NULL") : stored.toString()));
        // Zero stands for an empty table here, so no row numbered 0 is written.
        if (tableMax > 0)
            AddFlagRow(1, tableMax);
        AddFlagRow(2, 500);   // another company's numbers do not count
        QCOMPARE(FLib->GenerarRMT(FlagsBlock), expected);
        // One row whether the counter was missing or already there: a stored row is updated, not
        // joined by a second one.
        QCOMPARE(Count("SELECT COUNT(*) FROM GN_CORMT"), 1);
        QCOMPARE(Count("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 1 AND NOM_TABL = 'GN_DLOGF'"), expected);
        // No flag row was added for the first number, so the table's maximum has not moved and the
        // step must come from the counter. With no counter and the table at 7 the calls give 8 and
        // then 9.
        QCOMPARE(FLib->GenerarRMT(FlagsBlock), expected + 1);
    }

    // Three spellings of the table share one counter, kept in capitals. If the lookup minded case,
    // the second call would start a new row and return 1 again.
    void tableNameInAnyCase() {
        QCOMPARE(FLib->GenerarRMT(QVariantList{1, "gn_dlogf", "rmt_flag"}), 1);
        QCOMPARE(Value("SELECT NOM_TABL FROM GN_CORMT").toString(), QString("GN_DLOGF"));
        QCOMPARE(FLib->GenerarRMT(QVariantList{1, "Gn_DlogF", "RMT_FLAG"}), 2);
        QCOMPARE(FLib->GenerarRMT(FlagsBlock), 3);
        QCOMPARE(Count("SELECT COUNT(*) FROM GN_CORMT"), 1);
    }

    void companyElement_data() {
        QTest::addColumn<QVariant>("company");
        QTest::newRow("integer") << QVariant(2);
        QTest::newRow("text") << QVariant("2");
        // 65538 is 65536 + 2, so its low 16 bits are 2 and it must lead to company 2 like the
        // other two rows.
        QTest::newRow("16-bit value of a larger one") << QVariant(65538);
    }
    void companyElement() {
        QFETCH(QVariant, company);
        // Only company 2 has a row, at 41, so the answer 42 shows which company was searched; any
        // other would give 1.
        AddFlagRow(2, 41);
        QCOMPARE(FLib->GenerarRMT(QVariantList{company, "GN_DLOGF", "RMT_FLAG"}), 42);
        QCOMPARE(Count("SELECT COD_EMPR FROM GN_CORMT"), 2);
    }

    // Table and column names become part of the statement text, where a parameter cannot stand, so
    // GenerarRMT has to check them itself. Qualified and quoted names are refused as well, though
    // a database could accept them.
    void refusedNames_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("statement after the table") << "GN_DLOGF; DELETE FROM GN_CORMT" << "RMT_FLAG";
        QTest::newRow("condition after the table") << "GN_DLOGF WHERE 1 = 1 --" << "RMT_FLAG";
        QTest::newRow("subquery as column") << "GN_DLOGF" << "(SELECT 99)";
        QTest::newRow("qualified name") << "public.GN_DLOGF" << "RMT_FLAG";
        QTest::newRow("quoted name") << "\"GN_DLOGF\"" << "RMT_FLAG";
        QTest::newRow("leading digit") << "1GN_DLOGF" << "RMT_FLAG";
        QTest::newRow("letter beyond ASCII") << "GN_DLOGÑ" << "RMT_FLAG";
        QTest::newRow("empty column") << "GN_DLOGF" << "";
    }
    void refusedNames() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        // The recording back end shows that a refused name led to no statement, which a look at
        // the tables could not prove.
        TRecordingSqlBackend *recording = RecordOn("SQLite");
        try {
            FLib->GenerarRMT(QVariantList{1, table, column});
            // Reached only if nothing was thrown. An exception of another type is not caught below
            // and fails the test too.
            QFAIL("the name was accepted");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains("no es un nombre válido"), qPrintable(e.Message()));
        }
        // Not even a connection was opened: the names are checked before the database is
        // approached.
        QCOMPARE(recording->Connects, 0);
        QVERIFY(recording->Statements.isEmpty());
    }

    void argumentBlockOfFewerThanThree_data() {
        QTest::addColumn<QVariant>("block");
        QTest::newRow("two elements") << QVariant(QVariantList{1, "GN_DLOGF"});
        QTest::newRow("not an array") << QVariant(1);
        QTest::newRow("unassigned") << QVariant();
    }
    void argumentBlockOfFewerThanThree() {
        QFETCH(QVariant, block);
        // A block too short, a plain value and an unassigned one all end in the same error type,
        // and no counter row is left behind.
        QVERIFY_THROWS_EXCEPTION(EVariantError, FLib->GenerarRMT(block));
        QCOMPARE(Count("SELECT COUNT(*) FROM GN_CORMT"), 0);
    }

    void failureBeforeTheWriteChangesNothing() {
        Exec("INSERT INTO GN_CORMT VALUES (1, 'GN_DLOGF', 10)");
        // Both calls fail while reading the table's maximum, which comes before the write to
        // GN_CORMT, so the stored 10 must survive.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, FLib->GenerarRMT(QVariantList{1, "GN_DLOGF", "NO_SUCH_COLUMN"}));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, FLib->GenerarRMT(QVariantList{1, "NO_SUCH_TABLE", "RMT_FLAG"}));
        QCOMPARE(Count("SELECT RMT_MAXI FROM GN_CORMT"), 10);
        QCOMPARE(Count("SELECT COUNT(*) FROM GN_CORMT"), 1);
        QCOMPARE(FLib->GenerarRMT(FlagsBlock), 11);   // no transaction was left open
        QCOMPARE(Count("SELECT RMT_MAXI FROM GN_CORMT"), 11);
    }

    void sqlServerGetsTheStatementsAsWritten() {
        QFETCH_GLOBAL(QString, engine);
        // The recording back end gives the same result whatever the engine, so one engine row is
        // enough.
        if (engine != "sqlite")
            QSKIP("no database is involved");
        TRecordingSqlBackend *recording = RecordOn("MSSQL");
        // Plays the server: the MAX query answers 7 and everything else comes back without rows.
        // The counter lookup therefore finds nothing, which sends GenerarRMT down the insert path
        // with 7 + 1 = 8.
        recording->Answer = [](const QString &sql, const QVariantList &) {
            TSqlResult result;
            if (sql.contains("MAX (")) {
                result.Fields = {TFieldDesc{"SECUENCIAL", ftInteger}};
                result.Rows = {{QVariant(7)}};
            }
            result.RowsAffected = 1;
            return result;
        };
        QCOMPARE(FLib->GenerarRMT(QVariantList{3, "gn_dlogf", "RMT_FLAG"}), 8);
        const QString end = "\r\n";
        // Compared to the letter, spaces and line ends included. The order matters as well:
        // counter and maximum are read after BEGIN, in the same transaction as the write.
        const QStringList texts = {
            "SET NOCOUNT OFF",
            "SET DATEFORMAT dmy",
            "BEGIN",
            " SELECT RMT_MAXI  FROM GN_CORMT  WHERE (COD_EMPR = ?) AND  (UPPER (NOM_TABL) = UPPER (?)) " + end,
            " SELECT MAX (RMT_FLAG) AS SECUENCIAL  FROM gn_dlogf WHERE (COD_EMPR = ?) " + end,
            " INSERT INTO GN_CORMT  VALUES (?, UPPER (?), ?) " + end,
            "COMMIT"};
        QCOMPARE(recording->Texts(), texts);
        // Statements 3, 4 and 5 follow the two SET lines and BEGIN. The table name is bound as the
        // caller wrote it, and UPPER in the statement does the capitals.
        QCOMPARE(recording->Statements[3].Values, (QVariantList{3, "gn_dlogf"}));
        QCOMPARE(recording->Statements[4].Values, (QVariantList{3}));
        QCOMPARE(recording->Statements[5].Values, (QVariantList{3, "gn_dlogf", 8}));
    }

    // ---------------------------------------------------------------------------------------------
    // Flags log

    void flagsGoToTheFileAndTheTable() {
        // Company, log number and program are set before the start because the flag rows are
        // filled from these fields, not from arguments.
        FLib->gSmCodigoEmpresa = 1;
        FLib->gInRmtLogP = 7;
        FLib->gStCodProg = "NMPROC";
        // Neither folder level exists yet, so InicBanderas has to create the whole path.
        const QString file = Home("banderas/dos/niveles/flags.txt");
        const TDateTime before = Now();
        FLib->InicBanderas(file, FProcessDb.get(), "ana", ProcessDay + 0.5);
        QVERIFY(FLib->gBoBanderasAbierto);
        FLib->GenerarBandera("uno");
        FLib->GenerarBandera("dos: año");
        FLib->CerrarBanderas(0, 0);
        QVERIFY(!FLib->gBoBanderasAbierto);
        // UTF-8 without a byte order mark, each flag ended by CR LF.
        QCOMPARE(FileBytes(file), QString("uno\r\ndos: año\r\n").toUtf8());

        TADQuery rows;
        rows.setConnection(FDirect.get());
        rows.setSQL({"SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, FEC_PROC, "
                     "RMT_FLAG, TXT_FLAG FROM GN_DLOGF ORDER BY RMT_FLAG"});
        rows.Open();
        QCOMPARE(rows.RecordCount(), 2);
        const QStringList texts = {"uno", "dos: año"};
        for (int i = 0; i < 2; ++i, rows.Next()) {
            QCOMPARE(rows.FieldByName("ACT_USUA")->AsString(), QString("ana"));
            // 1.0 / 86400 is one second in days; the margin allows for a time stored with less
            // precision than Now() has.
            QVERIFY(rows.FieldByName("ACT_HORA")->AsDateTime() >= before - 1.0 / 86400);
            QVERIFY(rows.FieldByName("ACT_HORA")->AsDateTime() <= Now() + 1.0 / 86400);
            QCOMPARE(rows.FieldByName("ACT_ESTA")->AsString(), QString("A"));
            QCOMPARE(rows.FieldByName("COD_EMPR")->AsInteger(), 1);
            QCOMPARE(rows.FieldByName("RMT_LOGP")->AsInteger(), 7);
            QCOMPARE(rows.FieldByName("COD_USUA")->AsString(), QString("ana"));
            QCOMPARE(rows.FieldByName("COD_PROG")->AsString(), QString("NMPROC"));
            QCOMPARE(rows.FieldByName("FEC_PROC")->AsDateTime(), ProcessDay + 0.5);
            // Flags are numbered through the GenerarRMT counter, which starts at 1 in an empty
            // table, so ordering by RMT_FLAG gives back the order of the calls.
            QCOMPARE(rows.FieldByName("RMT_FLAG")->AsInteger(), i + 1);
            QCOMPARE(rows.FieldByName("TXT_FLAG")->AsString(), texts[i]);
        }
        QCOMPARE(Count("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 1 AND NOM_TABL = 'GN_DLOGF'"), 2);
    }

    void flagOutsideTheLogFails_data() {
        QTest::addColumn<bool>("startAndClose");
        QTest::newRow("before the start") << false;
        QTest::newRow("after the close") << true;
    }
    void flagOutsideTheLogFails() {
        QFETCH(bool, startAndClose);
        // The two rows reach the same closed state by different ways: a log never started, and one
        // started and ended.
        if (startAndClose) {
            FLib->InicBanderas(Home("banderas/flags.txt"), FProcessDb.get(), "ana", ProcessDay);
            FLib->CerrarBanderas(0, 0);
        }
        // The closed log must be noticed before a number is drawn, or the failed flag would leave
        // a gap in the numbering.
        QVERIFY_THROWS_EXCEPTION(EInOutError, FLib->GenerarBandera("tarde"));
        QCOMPARE(Count("SELECT COUNT(*) FROM GN_DLOGF"), 0);
        QCOMPARE(Count("SELECT COUNT(*) FROM GN_CORMT"), 0);   // no number was drawn
    }

    void heldCodesStayAndTheDateIsReplaced_data() {
        QTest::addColumn<QString>("heldUser");
        QTest::addColumn<QString>("user");
        QTest::newRow("user code held") << "luis" << "luis";
        QTest::newRow("no user code held") << "" << "ana";
    }
    // A user code already held wins over the argument, while an empty one is filled from it:
    // "luis" stays, "" becomes "ana". The process date has no such rule and is always replaced,
    // here by one thirty days later.
    void heldCodesStayAndTheDateIsReplaced() {
        QFETCH(QString, heldUser);
        QFETCH(QString, user);
        FLib->gStCodUsua = heldUser;
        FLib->gStCodProg = "NMLOG";
        FLib->gDtFecProc = ProcessDay - 30;
        FLib->InicBanderas(Home("banderas/flags.txt"), FProcessDb.get(), "ana", ProcessDay);
        QCOMPARE(FLib->gStCodUsua, user);
        QCOMPARE(FLib->gStCodProg, QString("NMLOG"));
        QCOMPARE(FLib->gDtFecProc, ProcessDay);
        FLib->CerrarBanderas(0, 0);
        QCOMPARE(FLib->gStCodUsua, user);   // shared with the server log: kept after the close
    }

    void numberCompanyIsFixedAtTheStart() {
        FLib->gSmCodigoEmpresa = 1;
        FLib->gStCodProg = "NMPROC";
        FLib->InicBanderas(Home("banderas/flags.txt"), FProcessDb.get(), "ana", ProcessDay);
        // The block is built once, at the start, with the company as a 16-bit value.
        QCOMPARE(FLib->gDataIB.toList(), (QVariantList{QVariant::fromValue<qint16>(1), "GN_DLOGF", "RMT_FLAG"}));
        // From here the two uses of the company part: the flag row takes the current one, 2, while
        // its number still comes from the counter of company 1.
        FLib->gSmCodigoEmpresa = 2;
        FLib->GenerarBandera("otra empresa");
        QCOMPARE(Count("SELECT COD_EMPR FROM GN_DLOGF"), 2);
        QCOMPARE(Count("SELECT COD_EMPR FROM GN_CORMT"), 1);
    }

    void queriesFollowTheCallersConnection() {
        FLib->InicBanderas(Home("banderas/flags.txt"), FProcessDb.get(), "ana", ProcessDay);
        // These six move to the connection the process passes in; the cast to the base class gives
        // QCOMPARE two pointers of one type.
        for (VQuery *q : {FLib->QryTemporal, FLib->QryInsGnDloge, FLib->QryUpdGnDloge, FLib->QryGnProgr,
                          FLib->QryGnDlogeCount, FLib->QryGnDlogeIns})
            QCOMPARE(q->Connection(), static_cast<TADConnection *>(FProcessDb.get()));
        // The cached insert and the numbering query stay on the library's own connection.
        QCOMPARE(FLib->QryInsGnDlogeCache->Connection(), static_cast<TADConnection *>(FLib->DBGnLibre));
        QVERIFY(FLib->gQrTemporalB);
        QCOMPARE(FLib->gQrTemporalB->Connection(), static_cast<TADConnection *>(FLib->DBGnLibre));
        // Without a parent, nothing but the library's own code will delete this query, which is
        // why later tests check that it is gone.
        QVERIFY(!FLib->gQrTemporalB->parent());
    }

    void secondStartEndsTheFirst() {
        const QString first = Home("banderas/primero.txt");
        const QString second = Home("banderas/segundo.txt");
        FLib->gStCodProg = "NMPROC";
        FLib->InicBanderas(first, FProcessDb.get(), "ana", ProcessDay);
        FLib->GenerarBandera("a");
        // A QPointer turns null when its object is deleted, so it shows that the second start
        // destroyed the first query and did not merely drop it.
        const QPointer<VQuery> firstQuery = FLib->gQrTemporalB;
        FLib->InicBanderas(second, FProcessDb.get(), "ana", ProcessDay);
        QVERIFY(!firstQuery);
        QVERIFY(FLib->gQrTemporalB);
        QVERIFY(!FLib->ArchivoenUso(first));   // no longer held open here
        FLib->GenerarBandera("b");
        // The second log is still open when its file is read just below, so a flag has to reach
        // the file without waiting for the close.
        QCOMPARE(FileBytes(first), QByteArray("a\r\n"));
        QCOMPARE(FileBytes(second), QByteArray("b\r\n"));
        FLib->InicBanderas(second, FProcessDb.get(), "ana", ProcessDay);   // started anew
        QCOMPARE(FileBytes(second), QByteArray());
        FLib->CerrarBanderas(0, 0);
        // Starting another log does not restart the numbers: "a" took 1 and "b" took 2.
        QCOMPARE(Count("SELECT MAX(RMT_FLAG) FROM GN_DLOGF"), 2);
    }

    void closingTwiceDoesNoHarm() {
        // The first close comes before any start, when there is neither a file nor a query to
        // release.
        FLib->CerrarBanderas(0, 0);
        FLib->InicBanderas(Home("banderas/flags.txt"), FProcessDb.get(), "ana", ProcessDay);
        FLib->CerrarBanderas(0, 0);
        FLib->CerrarBanderas(0, 0);
        QVERIFY(!FLib->gBoBanderasAbierto);
        QVERIFY(!FLib->gQrTemporalB);
    }

    void fileThatCannotBeCreatedFails() {
        // A plain file sits where the folder would have to be, so the path cannot be created
        // whatever rights the user has.
        QFile plain(Home("banderas-file"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY_THROWS_EXCEPTION(EInOutError, FLib->InicBanderas(Home("banderas-file/flags.txt"), FProcessDb.get(),
                                                                  "ana", ProcessDay));
        // After a failed start the library is as if none had been tried: no open flag, no leftover
        // query, and a flag is refused.
        QVERIFY(!FLib->gBoBanderasAbierto);
        QVERIFY(!FLib->gQrTemporalB);
        QVERIFY_THROWS_EXCEPTION(EInOutError, FLib->GenerarBandera("nada"));
    }
};

// No test here needs a window, so the program runs without a GUI application.
QTEST_GUILESS_MAIN(TestNumeracion)
#include "tst_numeracion.moc"
