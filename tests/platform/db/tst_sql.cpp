// The SQL connection and query: named parameters, the conditional text of the dialects, the
// after-connect set-up, cached updates and dates, on SQLite and PostgreSQL. SQL Server and Oracle
// cannot run here: a recording back end whose driver name reads MSSQL or ORA stands in for them.
#include <QtTest>
#include "DbFixture.h"
#include "RecordingSqlBackend.h"
#include "platform/db/ADSql.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

// Lines of one statement, where each {IF x}...{fi} block survives only on its own driver. On MSSQL
// the right side becomes CAST(TXT_ERRO AS NVARCHAR(MAX)) +CHAR(13)+CHAR(10) + :PST_TXT_ERRO, on
// ORA it becomes TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO. On any other driver both blocks go
// and the parameter alone is assigned, so the text is replaced instead of extended.
const QStringList UpdGnDloge = {
    "UPDATE GN_DLOGE",
    "SET",
    "TXT_ERRO = {IF MSSQL}CAST(TXT_ERRO AS NVARCHAR(MAX)) +CHAR(13)+CHAR(10) + {fi}",
    "           {IF ORA}TXT_ERRO || CHR(13)||CHR(10) || {fi} :PST_TXT_ERRO",
    "WHERE (COD_EMPR = :PSM_COD_EMPR)"};

// WHERE 1 = 0 fetches no rows: the query opens empty and serves only as a place to append new
// ones.
const QStringList CacheGnDloge = {"SELECT ACT_USUA, ACT_HORA, ACT_ESTA,", "COD_EMPR, RMT_LOGP, COD_USUA,",
                                  "COD_PROG, FEC_PROC, RMT_ERRO,", "RMT_THRD, TXT_ERRO", "FROM GN_DLOGE",
                                  "WHERE 1 = 0"};

// Puts a recording back end into the connection. The connection owns it, so the returned pointer
// is for looking only and is valid no longer than the connection keeps that back end.
TRecordingSqlBackend *Record(TADConnection &db, const QString &driver) {
    auto *backend = new TRecordingSqlBackend(driver);
    db.setBackend(std::unique_ptr<TSqlBackend>(backend));
    return backend;
}

} // namespace

// Runs its tests once per engine row. Each run starts on a new database with the schema installed,
// so tests may count rows from zero and need not clean up after themselves.
class TestSql : public QObject {
    Q_OBJECT
    std::unique_ptr<TEngineDatabase> database;
    // Declared after the database so that it is destroyed before it, the same order cleanup()
    // follows.
    std::unique_ptr<TADConnection> db;

    // Asks through the test's own connection, so it also sees what that connection has written in
    // a transaction still open.
    int count(const QString &sql) {
        TADQuery q;
        q.setConnection(db.get());
        q.setSQL({sql});
        q.Open();
        return q.FieldByNumber(0)->AsInteger();
    }

    // The cache of new error-log rows, as the support library keeps it.
    std::unique_ptr<TADQuery> logCache() {
        // Cached updates, the statement and the fields are all set before the caller opens the
        // query. With the cache on, Post keeps a row in memory until ApplyUpdates sends it.
        auto q = std::make_unique<TADQuery>();
        q->setObjectName("QryInsGnDlogeCache");
        q->setConnection(db.get());
        q->setCachedUpdates(true);
        q->setSQL(CacheGnDloge);
        // Width 8 is just enough for the eight letters of the user name that appendLogRow stores.
        for (const char *name : {"ACT_USUA", "ACT_ESTA", "COD_USUA", "COD_PROG"})
            q->AddField(QString(), name, ftString, 8);
        q->AddField(QString(), "ACT_HORA", ftDateTime);
        q->AddField(QString(), "COD_EMPR", ftSmallint);
        q->AddField(QString(), "RMT_LOGP", ftInteger);
        q->AddField(QString(), "FEC_PROC", ftDateTime);
        // Left unset by appendLogRow, because the database gives this number when the row is
        // inserted.
        q->AddAutoIncField("QryInsGnDlogeCacheRMT_ERRO", "RMT_ERRO");
        q->AddField(QString(), "RMT_THRD", ftInteger);
        q->AddField(QString(), "TXT_ERRO", ftMemo);
        return q;
    }

    // Fills the columns of the cache except the automatic RMT_ERRO. The same moment goes into
    // ACT_HORA and FEC_PROC, so a test can look the row up again by the date it passed in.
    void appendLogRow(TADQuery &q, const QString &text, TDateTime procDate) {
        q.Append();
        for (const char *name : {"ACT_USUA", "COD_USUA", "COD_PROG"})
            q.FieldByName(name)->setAsString("ZNmQorva");
        q.FieldByName("ACT_ESTA")->setAsString("A");
        q.FieldByName("ACT_HORA")->setAsDateTime(procDate);
        q.FieldByName("COD_EMPR")->setAsInteger(1);
        q.FieldByName("RMT_LOGP")->setAsInteger(7);
        q.FieldByName("FEC_PROC")->setAsDateTime(procDate);
        q.FieldByName("RMT_THRD")->setAsInteger(0);
        q.FieldByName("TXT_ERRO")->setAsString(text);
        q.Post();
    }

private slots:
    // Global data: QtTest repeats the test functions for each engine row, and QFETCH_GLOBAL reads
    // the current one.
    void initTestCase_data() { AddEngineRows(); }

    void init() {
        // Comes first so that an engine that cannot be reached skips the test before a database is
        // asked for.
        SKIP_UNAVAILABLE_ENGINE();
        QFETCH_GLOBAL(QString, engine);
        database = std::make_unique<TEngineDatabase>(engine);
        database->InstallSchema();
        db = std::make_unique<TADConnection>();
        // Only sets the parameters. The connection opens with the first statement a test runs.
        db->setParams(database->ConnectionParams());
    }

    void cleanup() {
        // The connection must go before the database it is connected to.
        db.reset();
        database.reset();
    }

    void positionalText_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // Two marks give two names, each spelled as written. Joining P and p into one parameter is
        // left to the query, as nameUsedTwiceTakesOneValue shows.
        QTest::newRow("repeated name") << "A = :P OR B = :p" << "A = ? OR B = ?" << QStringList{"P", "p"};
        QTest::newRow("quoted text") << "X = ':NO' AND Y = :YES" << "X = ':NO' AND Y = ?" << QStringList{"YES"};
        // The double colon is a PostgreSQL cast, so neither of its colons starts a name.
        QTest::newRow("cast") << "X::int = :V" << "X::int = ?" << QStringList{"V"};
        // The doubled quote does not end the text. Were it taken as the end, :NO would turn into a
        // parameter.
        QTest::newRow("doubled quote") << "X = 'it''s :NO' OR :Z" << "X = 'it''s :NO' OR ?" << QStringList{"Z"};
        QTest::newRow("line comment") << "-- hora 10:30\nWHERE A = :P" << "-- hora 10:30\nWHERE A = ?" << QStringList{"P"};
        QTest::newRow("block comment") << "/* :P_VIEJO */ A = :P" << "/* :P_VIEJO */ A = ?" << QStringList{"P"};
        // An apostrophe inside a comment opens no quoted text, otherwise :P on the next line would
        // be passed over.
        QTest::newRow("comment with a quote") << "-- it's\nA = :P -- :Q" << "-- it's\nA = ? -- :Q" << QStringList{"P"};
        QTest::newRow("quoted name") << "\"A:B\" = :P" << "\"A:B\" = ?" << QStringList{"P"};
        // Dollar quotes come bare or with a tag, and text opened by $t$ closes only at the same
        // $t$.
        QTest::newRow("dollar-quoted text") << "$$:NO$$ || $t$:NO$t$ || :P" << "$$:NO$$ || $t$:NO$t$ || ?" << QStringList{"P"};
        QTest::newRow("positional mark is no tag") << "$1 = :P" << "$1 = ?" << QStringList{"P"};
        // A comment that is never closed runs to the end of the text, so :Q stays as it is.
        QTest::newRow("unclosed comment") << "A = :P /* :Q" << "A = ? /* :Q" << QStringList{"P"};
    }
    void positionalText() {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        const TPositionalSql positional = ToPositionalSql(sql);
        QCOMPARE(positional.Text, text);
        QCOMPARE(positional.Names, names);
    }

    void nameUsedTwiceTakesOneValue() {
        // The two rows are chosen so that both marks must carry the value 1: this row matches only
        // by COD_EMPR, the next only by RMT_MAXI. A mark left unbound would bring the count below
        // 2.
        db->ExecSQL("INSERT INTO GN_CORMT (COD_EMPR, NOM_TABL, RMT_MAXI) VALUES (1, 'A', 5)");
        db->ExecSQL("INSERT INTO GN_CORMT (COD_EMPR, NOM_TABL, RMT_MAXI) VALUES (2, 'B', 1)");
        TADQuery q;
        q.setConnection(db.get());
        q.setSQL({"SELECT COUNT(*) AS N FROM GN_CORMT", "WHERE COD_EMPR = :P_VALOR OR RMT_MAXI = :p_valor"});
        QCOMPARE(q.Params().Count(), 1);
        q.ParamByName("P_VALOR")->setAsInteger(1);
        q.Open();
        // PostgreSQL reports the unquoted alias N in small letters and SQLite as written, so the
        // lookup has to ignore case.
        QCOMPARE(q.FieldByName("n")->AsInteger(), 2);
    }

    void conditionalText_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("kept");
        QTest::newRow("MSSQL") << "MSSQL" << "CAST(TXT_ERRO AS NVARCHAR(MAX))";
        QTest::newRow("mssql in small letters") << "mssql" << "CAST(TXT_ERRO AS NVARCHAR(MAX))";
        QTest::newRow("ORA") << "ORA" << "CHR(13)";
        // An empty text means neither block may be left in the statement.
        QTest::newRow("other") << "PG" << "";
    }
    void conditionalText() {
        QFETCH(QString, driver);
        QFETCH(QString, kept);
        TADConnection server;
        TRecordingSqlBackend *recording = Record(server, driver);
        QCOMPARE(server.DriverName(), driver);
        TADQuery q;
        q.setConnection(&server);
        q.setSQL(UpdGnDloge);
        q.ParamByName("PST_TXT_ERRO")->setAsString("line");
        q.ParamByName("PSM_COD_EMPR")->setAsSmallInt(1);
        q.ExecSQL();
        QCOMPARE(recording->Statements.size(), 1);
        const QString sent = recording->Statements[0].Sql;
        QVERIFY(!sent.contains("{"));
        // Each dialect is known by a piece only its block holds: CAST( for MSSQL, CHR(13) for ORA.
        // MSSQL's own CHAR(13) does not contain CHR(13), so the two checks cannot be mistaken for
        // each other.
        QCOMPARE(sent.contains("CAST("), kept.startsWith("CAST"));
        QCOMPARE(sent.contains("CHR(13)"), kept == "CHR(13)");
        QVERIFY(sent.contains("TXT_ERRO = "));
        // Values travel in the order of the marks in the text, not in the order they were set or
        // named: the SET clause comes before the WHERE.
        QCOMPARE(recording->Statements[0].Values, QVariantList({"line", 1}));
    }

    void afterConnectRunsOnEveryConnect() {
        TADConnection server;
        server.setParams({"DriverID=MSSQL", "SERVER=srv", "DATABASE=nomina", "USER_NAME=u", "PASSWORD=secret"});
        // The driver name is already known from DriverID, before a back end is put in and before
        // anything connects.
        QCOMPARE(server.DriverName(), QString("MSSQL"));
        TRecordingSqlBackend *recording = Record(server, "MSSQL");
        int connects = 0;
        // The hook runs a statement on the connection that is just opening. That statement must
        // find it connected, or it would connect again and call the hook without end.
        server.AfterConnect = [&](QObject *sender) {
            ++connects;
            static_cast<TADConnection *>(sender)->ExecSQL("SET DATEFORMAT dmy");
        };
        server.ExecSQL("SELECT 1");   // the first statement connects
        server.Close();
        server.Open();
        QCOMPARE(connects, 2);
        // The set-up goes out ahead of the very statement that caused the connect, and reopening
        // sends it again although no other statement follows.
        QCOMPARE(recording->Texts(), QStringList({"SET DATEFORMAT dmy", "SELECT 1", "SET DATEFORMAT dmy"}));
        // Parameter names are found whatever their case: DATABASE was set, database is asked for.
        QCOMPARE(ConnectionParam(recording->ConnectParams, "database"), QString("nomina"));
    }

    void cachedUpdatesApplyAndFill() {
        std::unique_ptr<TADQuery> cache = logCache();
        cache->Open();
        const TDateTime when = EncodeDate(2024, 3, 5);
        // The rows differ only in their text, so the different RMT_ERRO values checked below can
        // come only from the database.
        for (int i = 0; i < 3; ++i)
            appendLogRow(*cache, QString("line %1").arg(i), when);
        QCOMPARE(cache->ChangeCount(), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM GN_DLOGE"), 0);   // nothing sent before the apply
        // The result is the number of rows that failed. With -1 a failure does not stop the rows
        // after it.
        QCOMPARE(cache->ApplyUpdates(-1), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM GN_DLOGE"), 3);
        QCOMPARE(count("SELECT COUNT(DISTINCT RMT_ERRO) FROM GN_DLOGE"), 3);   // the server numbered them
        // Forgets the changes already applied, leaving nothing pending in the cache.
        cache->CommitUpdates();
        QCOMPARE(cache->ChangeCount(), 0);
    }

    void failedRowsStayPending() {
        std::unique_ptr<TADQuery> cache = logCache();
        cache->Open();
        appendLogRow(*cache, "good", EncodeDate(2024, 3, 5));
        cache->Append();   // the database refuses a row without its key columns
        cache->FieldByName("TXT_ERRO")->setAsString("missing columns");
        cache->Post();
        QCOMPARE(cache->ApplyUpdates(-1), 1);
        // The good row left the pending ones as soon as it was stored, without CommitUpdates. Only
        // the refused one is still counted.
        QCOMPARE(cache->ChangeCount(), 1);
        QCOMPARE(cache->ApplyUpdates(-1), 1);   // applying again sends only the failed row
        // One row proves two things: the failure beside it did not undo the good row, and the
        // second apply did not insert it again.
        QCOMPARE(count("SELECT COUNT(*) FROM GN_DLOGE"), 1);
    }

    void dateBoundAsParameterFindsThePostedDate() {
        std::unique_ptr<TADQuery> cache = logCache();
        cache->Open();
        const TDateTime day = EncodeDate(2024, 2, 29);
        appendLogRow(*cache, "leap day", day);
        QCOMPARE(cache->ApplyUpdates(), 0);
        TADQuery q;
        q.setConnection(db.get());
        q.setSQL({"SELECT FEC_PROC, TXT_ERRO FROM GN_DLOGE WHERE FEC_PROC = :PDT_FEC_PROC"});
        // Bound as a date but compared with a date-time column. EncodeDate gives midnight, so both
        // sides must reach the database in a form that compares equal, which matters on SQLite,
        // where dates have no storage type of their own.
        q.ParamByName("PDT_FEC_PROC")->setAsDate(day);
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.FieldByName("FEC_PROC")->AsDateTime(), day);
        QCOMPARE(q.FieldByName("FEC_PROC")->DataType(), ftDateTime);
    }

    void databaseErrorsCarryTheDatabaseText() {
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db->ExecSQL("SELECT * FROM NO_SUCH_TABLE"));
        try {
            db->ExecSQL("INSERT INTO GN_CORMT (COD_EMPR, NOM_TABL) VALUES (NULL, 'X')");
            QFAIL("a NULL key was stored");
        } catch (const EDatabaseError &e) {
            // SQLite speaks of a NOT NULL constraint and PostgreSQL of a null value, so the check
            // looks for the word they share.
            QVERIFY2(e.Message().contains("null", Qt::CaseInsensitive) || e.Message().contains("NOT NULL"),
                     qPrintable(e.Message()));
        }
        TADConnection unreachable;
        // SQLite creates a missing file but not a missing folder, so this open must fail. It names
        // its own driver and gives the same result in both engine runs.
        unreachable.setParams({"DriverID=SQLite", "DATABASE=/no/such/folder/x.db"});
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, unreachable.Open());
        QVERIFY(!unreachable.Connected());
    }

    // PostgreSQL rolls back a transaction whose statement failed, even when told to commit: the
    // commit says so instead of passing for one. SQLite keeps what did not fail.
    void commitAfterAFailedStatement() {
        QFETCH_GLOBAL(QString, engine);
        db->StartTransaction();
        db->ExecSQL("INSERT INTO GN_CORMT (COD_EMPR, NOM_TABL, RMT_MAXI) VALUES (1, 'A', 5)");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db->ExecSQL("SELECT * FROM NO_SUCH_TABLE"));
        if (engine == "postgresql") {
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, db->Commit());
            // The refused commit is followed by a rollback, after which the connection must be
            // usable again: the count on the next line runs on it.
            db->Rollback();
            QCOMPARE(count("SELECT COUNT(*) FROM GN_CORMT"), 0);
        } else {
            db->Commit();
            QCOMPARE(count("SELECT COUNT(*) FROM GN_CORMT"), 1);
        }
    }

    // Comments and quoted text reach the engine as they stand and hold no parameter.
    void commentsHoldNoParameters_data() {
        QTest::addColumn<QStringList>("lines");
        // The lines must reach the engine with their line breaks. Joined by blanks, the WHERE
        // would become part of the comment and its parameter would be lost.
        QTest::newRow("time in a line comment") << QStringList{"SELECT NOM_EMPR FROM GN_EMPRE -- hora 10:30",
                                                               "WHERE COD_EMPR = :P_COD_EMPR"};
        QTest::newRow("old parameter in a block comment") << QStringList{"SELECT NOM_EMPR /* :P_VIEJO */ FROM GN_EMPRE",
                                                                         "WHERE COD_EMPR = :P_COD_EMPR"};
        QTest::newRow("apostrophe in a comment") << QStringList{"-- the company's name, at 10:30",
                                                                "SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = :P_COD_EMPR"};
        QTest::newRow("colon in quoted text") << QStringList{"SELECT NOM_EMPR FROM GN_EMPRE",
                                                             "WHERE COD_EMPR = :P_COD_EMPR AND NOM_EMPR <> 'a:b'"};
    }
    void commentsHoldNoParameters() {
        QFETCH(QStringList, lines);
        db->ExecSQL("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (7, 'SIETE')");
        TADQuery q;
        q.setConnection(db.get());
        q.setSQL(lines);
        // A colon wrongly read in a comment or in quoted text would show up here as a second
        // parameter, and an apostrophe wrongly read as a quote would hide the real one.
        QCOMPARE(q.Params().Count(), 1);
        q.ParamByName("P_COD_EMPR")->setAsSmallInt(7);
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.FieldByName("NOM_EMPR")->AsString(), QString("SIETE"));
    }

    void conditionalTextOutsideQuotesOnly() {
        TADConnection server;
        TRecordingSqlBackend *recording = Record(server, "ORA");
        server.ExecSQL("SELECT '{IF MSSQL}kept{fi}' {IF MSSQL}, dropped{fi} -- {IF MSSQL}comment{fi}");
        // Only the middle block is worked on. It is dropped whole, and the blanks that stood
        // before and after it remain, hence the two spaces ahead of the comment.
        QCOMPARE(recording->Texts(), QStringList{"SELECT '{IF MSSQL}kept{fi}'  -- {IF MSSQL}comment{fi}"});
    }

    void postedRowsGoToTheTableTheStatementReads() {
        TADQuery q;
        q.setConnection(db.get());
        // The first FROM stands in a comment and names another table. Finding the target by the
        // first FROM in the raw text would send the row to GN_LOGPR.
        q.setSQL({"SELECT /* FROM GN_LOGPR */ COD_EMPR, NOM_TABL, RMT_MAXI", "FROM GN_CORMT WHERE 1 = 0"});
        q.AddField(QString(), "COD_EMPR", ftSmallint);
        q.AddField(QString(), "NOM_TABL", ftString, 30);
        q.AddField(QString(), "RMT_MAXI", ftInteger);
        q.Open();
        q.Append();
        q.FieldByName("COD_EMPR")->setAsInteger(3);
        q.FieldByName("NOM_TABL")->setAsString("FROM X");
        q.FieldByName("RMT_MAXI")->setAsInteger(9);
        // Cached updates are off here, so Post writes the row at once and no apply is needed.
        q.Post();
        QCOMPARE(count("SELECT COUNT(*) FROM GN_CORMT WHERE NOM_TABL = 'FROM X'"), 1);
    }

    // Each column is typed as its statement declares it, whatever it is called.
    void columnTypesOfTheStatement_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::newRow("text under a date's name") << "SELECT NOM_EMPR AS FEC_PAGO FROM GN_EMPRE" << int(ftString) << 60;
        // The same column name is declared with width 40 in this table and 255 in the next, so a
        // width looked up by column name alone would be wrong for one of them.
        QTest::newRow("width of its own table") << "SELECT OBS_ERVA FROM NM_NOVED WHERE 1 = 0" << int(ftString) << 40;
        QTest::newRow("the other table's width") << "SELECT OBS_ERVA FROM NM_QORVA WHERE 1 = 0" << int(ftString) << 255;
        QTest::newRow("date under a text's name") << "SELECT ACT_HORA AS NOM_EMPR FROM GN_EMPRE" << int(ftDateTime) << 0;
        // An expression has no declared column behind it. It takes the type of its result, and the
        // date-like alias changes nothing.
        QTest::newRow("expression") << "SELECT COUNT(*) AS ACT_HORA FROM GN_EMPRE" << int(ftLargeint) << 0;
    }
    void columnTypesOfTheStatement() {
        QFETCH(QString, sql);
        QFETCH(int, type);
        QFETCH(int, size);
        db->ExecSQL("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR, ACT_HORA) VALUES (7, 'SIETE', '2024-03-05 10:30:00.000')");
        TADQuery q;
        q.setConnection(db.get());
        q.setSQL({sql});
        q.Open();
        QCOMPARE(int(q.FieldByNumber(0)->DataType()), type);
        QCOMPARE(q.FieldByNumber(0)->Size(), size);
        // The queries with WHERE 1 = 0 have a type but no row, so a value is read only where there
        // is one.
        if (!q.IsEmpty() && type == ftDateTime)
            QCOMPARE(q.FieldByNumber(0)->AsDateTime(), EncodeDate(2024, 3, 5) + EncodeTime(10, 30, 0, 0));
    }

    void tableOfAnotherConnection() {
        QCOMPARE(count("SELECT COUNT(*) FROM GN_EMPRE"), 0);   // this connection has read the schema
        {
            // The table is made on a second connection after the first one has read the schema.
            // What the first remembers is then out of date, and it must still find the declared
            // types and widths of the new columns.
            TADConnection other;
            other.setParams(database->ConnectionParams());
            other.ExecSQL("CREATE TABLE TST_NUEVA (FEC_PROC TIMESTAMP(3), TXT_NUEV VARCHAR(12))");
            other.ExecSQL("INSERT INTO TST_NUEVA VALUES ('2024-03-05 10:30:00.000', 'x')");
        }
        TADQuery q;
        q.setConnection(db.get());
        q.setSQL({"SELECT FEC_PROC, TXT_NUEV FROM TST_NUEVA"});
        q.Open();
        QCOMPARE(q.FieldByName("FEC_PROC")->DataType(), ftDateTime);
        QCOMPARE(q.FieldByName("FEC_PROC")->AsDateTime(), EncodeDate(2024, 3, 5) + EncodeTime(10, 30, 0, 0));
        QCOMPARE(q.FieldByName("TXT_NUEV")->Size(), 12);
    }
};

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestSql)
#include "tst_sql.moc"
