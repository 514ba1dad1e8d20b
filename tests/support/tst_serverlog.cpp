// The server error log as a process module of the suite uses it: its start on the process's own
// connection, direct and cache mode on a real database (SQLite, and PostgreSQL when ZORBIX_TEST_PG
// is set), and the caller's error text file. SQL Server and Oracle cannot run here: a recording
// back end that reports their driver names shows what the log sends them.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include "LogDatabase.h"
#include "tests/platform/db/RecordingSqlBackend.h"
#include "platform/db/ADSql.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VQuery.h"
#include "support/UGnLibre.h"

namespace {

constexpr qint16 Empresa = 1;
constexpr qint32 Sesion = 7;
constexpr qint32 Hilo = 3;
const QString Programa = QStringLiteral("ZNmQorva");
const QString Usuario = QStringLiteral("PRUEBA");
const TDateTime DiaProceso = 45356;   // 2024-03-05

// The child run of programFromExecutable: started under another executable name, it starts a log
// with a blank program code on the SQLite file it is given and prints the code it logs under.
const char *const ChildDatabase = "ZORBIX_LOG_CHILD_DB";

// Exceptions are printed to stdout instead of failing the process, and the exit code is always 0.
// The parent compares the whole output with the expected code, so an error text shows up there as
// the actual value. The library object is declared after the connection and is destroyed before
// it.
int RunChild() {
    try {
        VDatabase conexion;
        conexion.setParams({"DriverID=SQLite", "DATABASE=" + qEnvironmentVariable(ChildDatabase)});
        TDtmGnLibre lib;
        lib.InicLog(QString(), Empresa, Sesion, &conexion, Usuario, DiaProceso, QString(), Hilo);
        std::printf("%s", qPrintable(lib.gStCodProg));
    } catch (const std::exception &e) {
        std::printf("%s", e.what());
    }
    return 0;
}

// Gives predictable text in which a cut or a lost character shows: Repeated(12) is "012345678901".
// Each pass adds one digit, and a count of 0 gives an empty string.
QString Repeated(int count) {
    QString text;
    for (int i = 0; text.size() < count; ++i)
        text += QString::number(i % 10);
    return text.left(count);
}

}   // namespace

// Runs the log against a real database. Qt Test repeats each test for every engine row of
// initTestCase_data and calls init and cleanup around each data row, so no test sees the log
// object of another.
class TestServerLog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void initTestCase_data();
    void init();
    void cleanup();

    void startFindsTheProgram_data();
    void startFindsTheProgram();
    void startHandsTheConnectionToEveryQuery();
    void secondStartKeepsTheUser();
    void programFromExecutable_data();
    void programFromExecutable();
    void lineText_data();
    void lineText();
    void directModeInsertsThenAppends();
    void directModeKey_data();
    void directModeKey();
    void cacheModeSendsEveryFifty();
    void failedCachedRowsStayPending();
    void parameterlessStartKeepsTheKey();
    void failures_data();
    void failures();

private:
    void Start(bool cache, const QString &program = Programa, const QString &user = Usuario, qint32 thread = Hilo);
    QStringList Texts();
    // Counts the rows of all keys. In direct mode several lines share one row, so this is a count
    // of lines only in cache mode.
    int RowCount() { return FDb->Count("SELECT COUNT(*) FROM GN_DLOGE"); }
    void RefuseRejected(const QString &event);

    QTemporaryDir FHome;
    std::unique_ptr<TLogDatabase> FDb;
    // Declared after FDb because the log's queries point at the connection inside it. The log
    // therefore goes first on destruction, the order cleanup also follows.
    std::unique_ptr<TDtmGnLibre> FLib;
};

void TestServerLog::initTestCase() {
    QVERIFY(FHome.isValid());
    // Changes the environment of the whole process. The child of programFromExecutable inherits
    // it, and TestLogWithoutDatabase sets its own directory in the same way.
    qputenv("ZORBIX_HOME", FHome.path().toUtf8());
}

void TestServerLog::initTestCase_data() { AddEngineRows(); }

void TestServerLog::init() {
    // Has to stay ahead of the constructor below, so that an engine which is not available is
    // skipped before a connection to it is tried.
    SKIP_UNAVAILABLE_ENGINE();
    QFETCH_GLOBAL(QString, engine);
    // The tests compare absolute row counts, so each one needs a new TLogDatabase whose GN_DLOGE
    // starts empty.
    FDb = std::make_unique<TLogDatabase>(engine);
    FLib = std::make_unique<TDtmGnLibre>();
}

void TestServerLog::cleanup() {
    // The log is dropped while its connection still exists. Resetting an empty pointer does
    // nothing, so this also holds when init stopped at the skip.
    FLib.reset();
    FDb.reset();
}

// Both modes get the same key fields and the same connection. A test that calls Start twice reuses
// FLib, so whatever the first start left in its fields is still there for the second.
void TestServerLog::Start(bool cache, const QString &program, const QString &user, qint32 thread) {
    if (cache)
        FLib->InicLogCache(program, Empresa, Sesion, &FDb->Conexion, user, DiaProceso, "SELECT 1", thread);
    else
        FLib->InicLog(program, Empresa, Sesion, &FDb->Conexion, user, DiaProceso, "SELECT 1", thread);
}

QStringList TestServerLog::Texts() {
    QStringList texts;
    // RMT_ERRO numbers the rows, so the texts come back in the order they were inserted.
    // cacheModeSendsEveryFifty relies on this when it looks up lines by index.
    for (const QVector<QVariant> &row : FDb->Select("SELECT TXT_ERRO FROM GN_DLOGE ORDER BY RMT_ERRO").Rows)
        texts << row[0].toString();
    return texts;
}

void TestServerLog::RefuseRejected(const QString &event) {
    // The condition looks at the text being written, so "aceptada" passes while a line with
    // RECHAZO is refused. For UPDATE, NEW.TXT_ERRO is the whole text after the append, not just
    // the added line.
    FDb->Refuse("GN_DLOGE", event, "NEW.TXT_ERRO LIKE '%RECHAZO%'", "linea rechazada");
}

// ---------------------------------------------------------------------------------------------
// Start

void TestServerLog::startFindsTheProgram_data() {
    QTest::addColumn<QString>("master");     // a row of GN_PROGR besides the demo's ZNmQorva
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("logged");     // empty: the start fails
    QTest::newRow("as the master writes it") << "" << "ZNmQorva" << "ZNmQorva";
    QTest::newRow("in another case") << "" << "ZNMQORVA" << "ZNmQorva";
    QTest::newRow("with blanks around") << "" << "  znmqorva " << "ZNmQorva";
    // The lookup ignores case, but the code kept is the master's spelling: "PAYRUN" finds the row
    // "payrun" and the log then uses "payrun".
    QTest::newRow("master in small letters") << "payrun" << "PAYRUN" << "payrun";
    QTest::newRow("not in the master") << "" << "NOMINA" << "";
    // A blank code makes the log fall back on the executable's name. The name of this test program
    // is not in the master, so the start fails just as for an unknown code.
    QTest::newRow("blank, the executable not in the master") << "" << " \t" << "";
}

void TestServerLog::startFindsTheProgram() {
    QFETCH(QString, master);
    QFETCH(QString, program);
    QFETCH(QString, logged);
    if (!master.isEmpty())
        FDb->RunDirect(QString("INSERT INTO GN_PROGR (COD_PROG, NOM_PROG) VALUES ('%1', 'NOMINA')").arg(master));
    if (logged.isEmpty()) {
        try {
            Start(false, program);
            // QFAIL records the failure and returns from the function; it does not throw into the
            // catch below.
            QFAIL("the start did not fail");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("Error al iniciar Log de Errores: El código de programa no ha sido "
                                                 "encontrado en el maestro de programas."));
        }
        // The program field is filled only after the lookup succeeds, so a failed start leaves it
        // empty instead of holding the rejected code.
        QCOMPARE(FLib->gStCodProg, QString());
        QCOMPARE(FLib->gInRmtLogP, 0);   // the steps after the lookup did not run
        QVERIFY(FLib->QryGnDlogeIns->SQL().isEmpty());
    } else {
        Start(false, program);
        QCOMPARE(FLib->gStCodProg, logged);
        QCOMPARE(FLib->gInRmtLogP, Sesion);
        QCOMPARE(FLib->gInRmtThrd, Hilo);
        QCOMPARE(FLib->gSmCodigoEmpresa, Empresa);
        QCOMPARE(FLib->gDtFecProc, DiaProceso);
    }
    // Checked after both branches: the lookup query must be closed when the program was found and
    // also when the start ended in an exception.
    QVERIFY(!FLib->QryGnProgr->Active());
}

void TestServerLog::startHandsTheConnectionToEveryQuery() {
    // The parameterless start and GrabarLogCli run before any connection is given. They leave a
    // line in the error list, so the checks at the end show that the full start clears it.
    FLib->InicLog();
    FLib->GrabarLogCli(1, "de la lista");
    Start(false);
    // The queries are found as QObject children of the module, so a query added to it later is
    // covered without a change here. The cast gives QCOMPARE two pointers of the same type.
    for (TADQuery *query : FLib->findChildren<TADQuery *>())
        QCOMPARE(query->Connection(), static_cast<TADConnection *>(&FDb->Conexion));
    QCOMPARE(FLib->CdsRptErrores->RecordCount(), 0);   // the error list starts empty
    QVERIFY(!FLib->gBoIndErro);
}

void TestServerLog::secondStartKeepsTheUser() {
    Start(false, Programa, "ana");
    Start(false, Programa, "luis");
    QCOMPARE(FLib->gStCodUsua, QStringLiteral("ana"));
    // Two blanks count as no user. A start takes the user from its argument only when the field is
    // blank, so "luis" is ignored above and accepted below.
    FLib->gStCodUsua = "  ";   // a caller may clear it
    Start(false, Programa, "luis");
    QCOMPARE(FLib->gStCodUsua, QStringLiteral("luis"));
}

void TestServerLog::programFromExecutable_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("logged");
    QTest::newRow("upper case") << "PAYRUN.EXE" << "PAYRUN";
    QTest::newRow("mixed case") << "payrun.Exe" << "PAYRUN";
    // Removing just the last extension would leave PAY.EXERUN, which is not in the master. The
    // child would then print the start's error text instead of PAYRUN.
    QTest::newRow("every .exe") << "PAY.exeRUN.EXE" << "PAYRUN";
}

void TestServerLog::programFromExecutable() {
    QFETCH(QString, executable);
    QFETCH(QString, logged);
    // The child connects through the SQLite driver to a database file, which the PostgreSQL run
    // does not have.
    if (FDb->Postgres())
        QSKIP("the executable's name does not depend on the engine");
    // The child finds this row through its own connection to the same file, so it must be written
    // before the child starts.
    FDb->RunDirect("INSERT INTO GN_PROGR (COD_PROG, NOM_PROG) VALUES ('PAYRUN', 'NOMINA')");
    QTemporaryDir bin;
    const QString copy = bin.filePath(executable);
    // The copy is this same test program under another name. With ChildDatabase set, its main goes
    // to RunChild and never starts the tests.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set in the child's environment only. If the parent had the variable too, its own main would
    // take the child branch.
    environment.insert(ChildDatabase, FDb->Database.Settings.File);
    child.setProcessEnvironment(environment);
    child.start(copy, {});
    // Also returns false when the copy could not be started, so the output below is read only
    // after a run that ended within 30 seconds.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), logged);
}

// ---------------------------------------------------------------------------------------------
// Lines on a real database

void TestServerLog::lineText_data() {
    QTest::addColumn<bool>("withCode");
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    // The bracketed driver tags are removed, but blanks and the line end stay. The four blanks in
    // the result are the two that follow the code plus the two that opened the message.
    QTest::newRow("float code, cleaned, not trimmed")
        << true << QVariant(812.0) << "  [Microsoft][ODBC]Clave duplicada\r\n" << "<b>812:</b>    Clave duplicada\r\n";
    QTest::newRow("half rounds away from zero") << true << QVariant(2.5) << "x" << "<b>3:</b>  x";
    QTest::newRow("text code") << true << QVariant("ABC") << "dbo.NM_NOVED" << "<b>ABC:</b>  NM_NOVED";
    QTest::newRow("null code") << true << Null() << "x" << "<b>:</b>  x";
    // The limit covers the code prefix too: "<b>1:</b>  " takes 11 characters, which leaves 1013
    // of the 2000 message characters.
    QTest::newRow("cut to 1024") << true << QVariant(1) << Repeated(2000) << ("<b>1:</b>  " + Repeated(2000)).left(1024);
    QTest::newRow("message alone") << false << QVariant() << " [Phys]sin codigo " << " sin codigo ";
    QTest::newRow("message alone, not cut") << false << QVariant() << Repeated(2000) << Repeated(2000);
}

void TestServerLog::lineText() {
    QFETCH(bool, withCode);
    QFETCH(QVariant, code);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    for (const bool cache : {false, true}) {
        // Each mode logs under its own thread number, so the two rows have different keys. Both
        // must hold exactly the same text.
        Start(cache, Programa, Usuario, cache ? 2 : 1);
        if (withCode)
            FLib->GrabarLog(code, message);
        else
            FLib->GrabarLogQ2(message);
        QVERIFY(FLib->gBoIndErro);
        // In cache mode a single line is far from the fifty that trigger a send, so it reaches the
        // table only through this call. In direct mode nothing is pending.
        FLib->AplicarLogCache();
    }
    QCOMPARE(Texts(), QStringList({stored, stored}));
}

void TestServerLog::directModeInsertsThenAppends() {
    Start(false);
    const TDateTime before = Now();
    FLib->GrabarLog(1001, Repeated(1500));
    FLib->GrabarLogQ2(Repeated(1500));
    FLib->GrabarLog("E", "tercera");
    const TSqlResult rows =
        FDb->Select("SELECT ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, FEC_PROC, RMT_ERRO, "
               "RMT_THRD, TXT_ERRO FROM GN_DLOGE");
    QCOMPARE(rows.Rows.size(), 1);
    const QVector<QVariant> &row = rows.Rows[0];
    QCOMPARE(row[0].toString(), Usuario);
    const TDateTime written = VarToDateTime(row[1]);
    // TDateTime counts days, so 1.0 / 86400 is one second. The margin covers a fraction of a
    // second lost when the engine stores the time.
    QVERIFY(written >= before - 1.0 / 86400 && written <= Now() + 1.0 / 86400);
    QCOMPARE(row[2].toString(), QStringLiteral("A"));
    QCOMPARE(int(VarToInt(row[3])), int(Empresa));
    QCOMPARE(int(VarToInt(row[4])), Sesion);
    QCOMPARE(row[5].toString(), Usuario);
    QCOMPARE(row[6].toString(), Programa);
    QCOMPARE(VarToDateTime(row[7]), DiaProceso);
    QVERIFY(VarToInt(row[8]) > 0);
    QCOMPARE(int(VarToInt(row[9])), Hilo);
    // The 1024 limit applies to each GrabarLog line, not to the row. The row ends up with 1024 + 2
    // + 1500 + 2 + 18 = 2546 characters, the twos being the line breaks.
    const QString first = ("<b>1001:</b>  " + Repeated(1500)).left(1024);
    QCOMPARE(row[10].toString(), first + "\r\n" + Repeated(1500) + "\r\n<b>E:</b>  tercera");
}

void TestServerLog::directModeKey_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("program");
    QTest::addColumn<qint32>("thread");
    QTest::addColumn<int>("rows");
    QTest::newRow("same key") << Usuario << Programa << Hilo << 1;
    QTest::newRow("user in another case, with blanks") << " prueba " << Programa << Hilo << 1;
    QTest::newRow("program in another case") << Usuario << "znmqorva" << Hilo << 1;
    // Streams two columns: thread 4, then 2 expected rows, because + binds tighter than <<.
    QTest::newRow("another thread") << Usuario << Programa << Hilo + 1 << 2;
}

// A second start of the process, on the next day, logs under the key its fields give.
void TestServerLog::directModeKey() {
    QFETCH(QString, user);
    QFETCH(QString, program);
    QFETCH(qint32, thread);
    QFETCH(int, rows);
    Start(false);
    FLib->GrabarLog(1, "primera");
    // Without this the second start would keep the first user, and the row with " prueba " would
    // not test the comparison of users at all.
    FLib->gStCodUsua.clear();
    // The process date moves on by one day, yet the rows with an equal key still expect one row:
    // the date is stored but does not take part in the key.
    FLib->InicLog(program, Empresa, Sesion, &FDb->Conexion, user, DiaProceso + 1, QString(), thread);
    FLib->GrabarLog(2, "segunda");
    QCOMPARE(RowCount(), rows);
}

void TestServerLog::cacheModeSendsEveryFifty() {
    Start(true);
    for (int i = 1; i <= 49; ++i)
        FLib->GrabarLog(i, "linea");
    QCOMPARE(RowCount(), 0);
    QCOMPARE(FLib->QryInsGnDlogeCache->ChangeCount(), 49);
    // GrabarLogQ2 counts towards the fifty as well. The line that reaches the limit is sent
    // together with the 49 before it, which leaves no pending changes.
    FLib->GrabarLogQ2("linea 50");
    QCOMPARE(RowCount(), 50);
    QCOMPARE(FLib->QryInsGnDlogeCache->ChangeCount(), 0);
    for (int i = 51; i <= 60; ++i)
        FLib->GrabarLog(i, "linea");
    QCOMPARE(RowCount(), 50);
    FLib->AplicarLogCache();
    QCOMPARE(FLib->QryInsGnDlogeCache->ChangeCount(), 0);
    const QStringList texts = Texts();
    QCOMPARE(texts.size(), 60);
    QCOMPARE(texts[0], QStringLiteral("<b>1:</b>  linea"));
    QCOMPARE(texts[49], QStringLiteral("linea 50"));
    QCOMPARE(texts[59], QStringLiteral("<b>60:</b>  linea"));
    // ACT_HORA is left out because it may differ from line to line. One distinct row proves that
    // all 60 lines carry the same key and state.
    const TSqlResult key = FDb->Select("SELECT DISTINCT ACT_USUA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, "
                                  "FEC_PROC, RMT_THRD FROM GN_DLOGE");
    QCOMPARE(key.Rows.size(), 1);
    QCOMPARE(VarToStr(key.Rows[0][1]) + VarToStr(key.Rows[0][5]), "A" + Programa);
    QCOMPARE(VarToDateTime(key.Rows[0][6]), DiaProceso);
    QCOMPARE(int(VarToInt(key.Rows[0][7])), Hilo);
    FLib->AplicarLogCache();   // nothing pending: nothing sent twice
    QCOMPARE(RowCount(), 60);
}

// Rows the database refuses stay in the cache; while 50 or more are pending, every line sends them
// again with itself.
void TestServerLog::failedCachedRowsStayPending() {
    RefuseRejected("INSERT");
    Start(true);
    // The refusal of cached rows does not reach the caller as an exception: all fifty calls
    // return, and the count of pending changes is what shows it.
    for (int i = 1; i <= 50; ++i)
        FLib->GrabarLog(i, "RECHAZO");
    QCOMPARE(RowCount(), 0);
    QCOMPARE(FLib->QryInsGnDlogeCache->ChangeCount(), 50);
    for (int i = 1; i <= 3; ++i) {
        // The new line makes 51 pending, so everything is sent again. The fifty refused rows fail
        // once more and stay, while the new one is stored and leaves the cache.
        FLib->GrabarLog(100 + i, "aceptada");
        QCOMPARE(RowCount(), i);
        QCOMPARE(FLib->QryInsGnDlogeCache->ChangeCount(), 50);
    }
    FDb->Allow("GN_DLOGE", "INSERT");
    FLib->GrabarLog(104, "aceptada");
    QCOMPARE(FLib->QryInsGnDlogeCache->ChangeCount(), 0);
    // Three lines accepted one by one, plus the last send of fifty old rows and one new line: 3 +
    // 51 = 54.
    QCOMPARE(RowCount(), 54);
}

void TestServerLog::parameterlessStartKeepsTheKey() {
    Start(true);
    for (int i = 1; i <= 3; ++i)
        FLib->GrabarLog(i, "en cache");
    FLib->InicLog();
    QVERIFY(!FLib->gBoIndErro);
    QCOMPARE(FLib->gInRmtLogP, Sesion);
    QCOMPARE(FLib->gStCodProg, Programa);
    FLib->GrabarLog(4, "directa");
    FLib->GrabarLog(5, "directa");
    QCOMPARE(Texts(), QStringList{"<b>4:</b>  directa\r\n<b>5:</b>  directa"});
    QCOMPARE(FLib->QryInsGnDlogeCache->ChangeCount(), 3);
    FLib->AplicarLogCache();
    // One direct row holding two lines, plus the three cached rows.
    QCOMPARE(RowCount(), 4);
}

void TestServerLog::failures_data() {
    QTest::addColumn<bool>("cache");
    QTest::addColumn<QString>("refused");   // INSERT, UPDATE, or the table dropped
    QTest::addColumn<QString>("second");    // the line that fails, after a first line that did not
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("reason");
    QTest::newRow("insert refused") << false << "INSERT" << "" << "Error GrabarLog: " << "linea rechazada";
    QTest::newRow("append refused") << false << "UPDATE" << "RECHAZO" << "Error GrabarLog: " << "linea rechazada";
    QTest::newRow("count without table") << false << "DROP" << "" << "Error GrabarLog: " << "gn_dloge";
    // In cache mode the database's message arrives without the "Error GrabarLog: " prefix, which
    // the empty prefix column stands for.
    QTest::newRow("cache without table") << true << "DROP" << "" << "" << "gn_dloge";
}

void TestServerLog::failures() {
    QFETCH(bool, cache);
    QFETCH(QString, refused);
    QFETCH(QString, second);
    QFETCH(QString, prefix);
    QFETCH(QString, reason);
    if (refused == "DROP")
        FDb->RunDirect("DROP TABLE GN_DLOGE");
    else
        RefuseRejected(refused);
    // Stands outside the try: even with the table dropped the start must succeed, and the failure
    // must come from the line itself.
    Start(cache);
    // Only whether the column is empty matters here. A first accepted line inserts the row, which
    // turns the RECHAZO line below into an UPDATE.
    if (!second.isEmpty())
        FLib->GrabarLog(1, "aceptada");
    try {
        FLib->GrabarLog(2, "RECHAZO");
        QFAIL("the line was logged");
    } catch (const Exception &e) {
        QVERIFY2(e.Message().startsWith(prefix) && e.Message().contains(reason, Qt::CaseInsensitive),
                 qPrintable(e.Message()));
        // Every text starts with an empty prefix, so the check above proves nothing in that case
        // and the absence of the usual prefix is tested on its own.
        if (prefix.isEmpty())
            QVERIFY(!e.Message().startsWith("Error GrabarLog"));
    }
    // The error mark is set even when the line could not be stored.
    QVERIFY(FLib->gBoIndErro);
}

// ---------------------------------------------------------------------------------------------
// SQL Server and Oracle, recorded

namespace {

// A process connection on a server that cannot run here; the program master knows ZNmQorva and
// the key has rows already when count says so.
struct TRecordedLog {
    explicit TRecordedLog(const QString &driver, int count = 0) {
        auto backend = std::make_unique<TRecordingSqlBackend>(driver);
        // The plain pointer is taken before the move. Conexion owns the back end afterwards, so
        // the pointer is good as long as this object lives.
        Backend = backend.get();
        // The count is captured by value because the function is called long after the constructor
        // has returned. Statements other than the two lookups get an empty result.
        Backend->Answer = [count](const QString &sql, const QVariantList &) {
            TSqlResult result;
            if (sql.contains("FROM GN_PROGR")) {
                result.Fields = {{"COD_PROG", ftFixedChar, 8, true}};
                result.Rows = {{QVariant("ZNmQorva")}};
            } else if (sql.contains("COUNT(COD_EMPR)")) {
                result.Fields = {{"CONTEO", ftInteger, 0, false}};
                result.Rows = {{QVariant(count)}};
            }
            return result;
        };
        Conexion.setBackend(std::move(backend));
    }
    void Start(bool cache) {
        if (cache)
            Lib.InicLogCache(Programa, Empresa, Sesion, &Conexion, Usuario, DiaProceso, QString(), Hilo);
        else
            Lib.InicLog(Programa, Empresa, Sesion, &Conexion, Usuario, DiaProceso, QString(), Hilo);
        // Forgets what the start itself sent, such as the program lookup, so the tests see only
        // the statements caused by logged lines.
        Backend->Statements.clear();
    }
    // What each statement sent is, in order.
    QStringList Kinds() const {
        QStringList kinds;
        for (const QString &sql : Backend->Texts()) {
            const QString text = Trim(sql);
            // SET NOCOUNT statements are kept whole to tell ON from OFF; of the others the first
            // word is enough. The log's statements begin with a blank, so without the Trim above
            // that word would be empty.
            kinds << (text.startsWith("SET NOCOUNT") ? text : text.section(' ', 0, 0));
        }
        return kinds;
    }
    VDatabase Conexion;
    TRecordingSqlBackend *Backend = nullptr;
    // Declared last, so it is destroyed before the connection its queries use.
    TDtmGnLibre Lib;
};

}   // namespace

class TestLogWithoutDatabase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statementsByDialect_data();
    void statementsByDialect();
    void directLineByDialect_data();
    void directLineByDialect();
    void cacheByDialect_data();
    void cacheByDialect();
    void grabarTitulo();

private:
    QTemporaryDir FHome;
};

void TestLogWithoutDatabase::initTestCase() {
    QVERIFY(FHome.isValid());
    qputenv("ZORBIX_HOME", FHome.path().toUtf8());
}

void TestLogWithoutDatabase::statementsByDialect_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("concatenation");
    QTest::addColumn<bool>("numbered");   // the INSERT names RMT_ERRO
    QTest::newRow("MSSQL") << "MSSQL"
                           << " TXT_ERRO = CAST(TXT_ERRO AS NVARCHAR(MAX)) + CHAR(13) + CHAR(10) + :PST_TXT_ERRO " << false;
    // The choice of SQL text depends on the exact case of the driver name: only "MSSQL" gets the
    // CAST and the + signs, and only "ORA" names RMT_ERRO. Any change to the comparison shows up
    // in the small-letter rows.
    QTest::newRow("mssql") << "mssql" << " TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO " << false;
    QTest::newRow("ORA") << "ORA" << " TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO " << true;
    QTest::newRow("ora") << "ora" << " TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO " << false;
}

void TestLogWithoutDatabase::statementsByDialect() {
    QFETCH(QString, driver);
    QFETCH(QString, concatenation);
    QFETCH(bool, numbered);
    TRecordedLog log(driver);
    log.Start(false);
    // Compared line by line, blanks included, because the statement is a list of separate SQL
    // lines.
    QCOMPARE(log.Lib.QryUpdGnDloge->SQL(),
             QStringList({" UPDATE GN_DLOGE SET ", concatenation, " WHERE COD_EMPR = :PSM_COD_EMPR ",
                          "   AND RMT_LOGP = :PIN_RMT_LOGP ", "   AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA) ",
                          "   AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG) ", "   AND RMT_THRD = :PIN_RMT_THRD "}));
    QStringList insert = {" INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, ",
                          "                       COD_EMPR, RMT_LOGP, COD_USUA, ",
                          "                       COD_PROG, FEC_PROC, ", "                       RMT_THRD, TXT_ERRO  "};
    if (numbered)
        insert << ", RMT_ERRO ";
    insert << ") " << " VALUES (:PST_ACT_USUA, :PDT_ACT_HORA, :PST_ACT_ESTA, "
           << "         :PSM_COD_EMPR, :PIN_RMT_LOGP, :PST_COD_USUA, " << "         :PST_COD_PROG, :PDT_FEC_PROC, "
           << "         :PIN_RMT_THRD, :PST_TXT_ERRO  ";
    if (numbered)
        insert << ", :PIN_RMT_ERRO ";
    insert << ") ";
    QCOMPARE(log.Lib.QryGnDlogeIns->SQL(), insert);
}

void TestLogWithoutDatabase::directLineByDialect_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QVariantList>("values");   // of the INSERT or UPDATE
    // The values follow the order of the parameters in the INSERT. The two invalid entries are
    // ACT_HORA and FEC_PROC, which the comparison skips.
    const QVariantList inserted = {Usuario, QVariant(), "A", int(Empresa), Sesion, Usuario, Programa, QVariant(), Hilo,
                                   "<b>9:</b>  x"};
    // The new text comes first because SET stands before WHERE. User and program are already in
    // capitals when sent, although the statement applies UPPER to them as well.
    const QVariantList appended = {"<b>9:</b>  x", int(Empresa), Sesion, Usuario.toUpper(), Programa.toUpper(), Hilo};
    QTest::newRow("MSSQL insert") << "MSSQL" << 0
                                  << QStringList{"SET NOCOUNT OFF", "SELECT", "INSERT", "SET NOCOUNT ON"} << inserted;
    QTest::newRow("mssql append") << "mssql" << 1
                                  << QStringList{"SET NOCOUNT OFF", "SELECT", "UPDATE", "SET NOCOUNT ON"} << appended;
    // The exact name "ORA" adds an eleventh value, RMT_ERRO, sent as 0 at the end.
    QTest::newRow("ORA insert") << "ORA" << 0 << QStringList{"SELECT", "INSERT"} << (inserted + QVariantList{0});
    QTest::newRow("ORA append") << "ORA" << 3 << QStringList{"SELECT", "UPDATE"} << appended;
    QTest::newRow("ora insert") << "ora" << 0 << QStringList{"SELECT", "INSERT"} << inserted;
}

void TestLogWithoutDatabase::directLineByDialect() {
    QFETCH(QString, driver);
    QFETCH(int, count);
    QFETCH(QStringList, kinds);
    QFETCH(QVariantList, values);
    TRecordedLog log(driver, count);
    log.Start(false);
    log.Lib.GrabarLog(9, "x");
    QCOMPARE(log.Kinds(), kinds);
    // The write directly follows the count query. With SET NOCOUNT OFF in front, SELECT is at 1
    // and the write at 2; without it they are at 0 and 1.
    QVariantList sent = log.Backend->Statements[kinds.indexOf("SELECT") + 1].Values;
    QCOMPARE(sent.size(), values.size());
    for (int i = 0; i < values.size(); ++i)
        if (values[i].isValid())   // the dates are checked on the real engines
            QCOMPARE(sent[i].toString(), values[i].toString());
}

void TestLogWithoutDatabase::cacheByDialect_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("nocount");
    QTest::addColumn<bool>("numbered");
    QTest::newRow("MSSQL") << "MSSQL" << true << false;
    // Unlike the SQL text, the SET NOCOUNT statements do not depend on the case of the driver
    // name.
    QTest::newRow("mssql") << "mssql" << true << false;
    QTest::newRow("ORA") << "ORA" << false << true;
    QTest::newRow("Ora") << "Ora" << false << false;
}

// Lines 1 to 49 wait in the cache (SQL Server still hears SET NOCOUNT ON for each); the 50th sends
// all fifty rows.
void TestLogWithoutDatabase::cacheByDialect() {
    QFETCH(QString, driver);
    QFETCH(bool, nocount);
    QFETCH(bool, numbered);
    TRecordedLog log(driver);
    log.Start(true);
    for (int i = 1; i <= 49; ++i)
        log.Lib.GrabarLog(i, "x");
    // The start's statements were cleared, so this SELECT belongs to the first logged line. The 48
    // lines after it do not open the cache again.
    QStringList waiting = {"SELECT"};   // the cache opens empty
    if (nocount)
        waiting += QStringList(49, "SET NOCOUNT ON");
    QCOMPARE(log.Kinds(), waiting);
    log.Backend->Statements.clear();
    log.Lib.GrabarLog(50, "x");
    // One INSERT per cached row, then a single SET NOCOUNT ON for the line that set off the send.
    QStringList sent(50, "INSERT");
    if (nocount)
        sent << "SET NOCOUNT ON";
    QCOMPARE(log.Kinds(), sent);
    const TRecordingSqlBackend::TStatement &insert = log.Backend->Statements.first();
    QCOMPARE(insert.Sql.contains("RMT_ERRO"), numbered);
    QCOMPARE(insert.Values.size(), numbered ? 11 : 10);
    // In the cache's INSERT the number is the ninth value, whereas the direct INSERT has it last.
    if (numbered)
        QCOMPARE(insert.Values[8].toInt(), 0);
    QCOMPARE(log.Lib.QryInsGnDlogeCache->ChangeCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// The caller's error text file

void TestLogWithoutDatabase::grabarTitulo() {
    // No start and no connection are needed: GrabarTitulo writes only to gTxArcErro, which the
    // caller must open and close. Before the opening and after the closing it throws EInOutError.
    TDtmGnLibre lib;
    QVERIFY_THROWS_EXCEPTION(EInOutError, lib.GrabarTitulo("Sin abrir"));
    const QString name = QDir(FHome.path()).filePath("errores.txt");
    lib.gTxArcErro.AssignFile(name);
    lib.gTxArcErro.Rewrite();
    lib.GrabarTitulo("Título del proceso");
    lib.GrabarTitulo("");
    lib.gTxArcErro.CloseFile();
    QFile file(name);
    // Opened without the Text flag, so the line ends are compared as written. Each title is
    // followed by a blank and a line end, and an empty title still gives " \r\n".
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("Título del proceso \r\n \r\n"));
    QVERIFY_THROWS_EXCEPTION(EInOutError, lib.GrabarTitulo("Cerrado"));
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Tested before any test object exists, so that the child started by programFromExecutable
    // prints its code and ends without running the suite again.
    if (qEnvironmentVariableIsSet(ChildDatabase))
        return RunChild();
    QTEST_SET_MAIN_SOURCE_PATH
    TestServerLog onEngines;
    TestLogWithoutDatabase recorded;
    // The single | evaluates both calls, so the recorded tests run even after failures on the
    // engines; || would leave them out. The result is 0 only when both runs pass.
    return QTest::qExec(&onEngines, argc, argv) | QTest::qExec(&recorded, argc, argv);
}

#include "tst_serverlog.moc"
