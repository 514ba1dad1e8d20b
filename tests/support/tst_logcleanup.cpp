// The log clean-up as a process module of the suite uses it: its deletions through the application
// server on a real database (SQLite, and PostgreSQL when ZORBIX_TEST_PG is set), from the first
// logged line to the error report that no longer prints it; and what it hands the server.
#include <QApplication>
#include <QRegularExpression>
#include <QtTest>
#include <climits>
#include "LogDatabase.h"
#include "platform/report/Report.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/Forms.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"
#include "suite/components/VQuery.h"
#include "support/UGnLibre.h"

namespace {

constexpr qint16 Empresa = 1;
const QString Programa = QStringLiteral("ZNmQorva");
const QString Usuario = QStringLiteral("PRUEBA");
const TDateTime DiaProceso = 45356;   // 2024-03-05

// Compared character by character with what the server receives, repeated blanks included. User
// and program are matched without regard to case or trailing blanks.
const QString BorrarDetalleLog =
    " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    AND "
    "(UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
    "UPPER(RTRIM(:PST_COD_PROG))) ";
const QString BorrarLog =
    " DELETE FROM GN_LOGPR  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    AND "
    "(UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
    "UPPER(RTRIM(:PST_COD_PROG))) ";
// No RTRIM here, in contrast to the two statements above: blanks in the user or the program make
// the comparison fail.
const QString BorrarRegistro =
    " DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND        (RMT_IPRO = :PIN_RMT_IPRO) AND        "
    "(UPPER (COD_USUA) = UPPER (:PST_COD_USUA)) AND        (UPPER (COD_PROG) = UPPER (:PST_COD_PROG)) ";

// The prefix tells which deletion failed; the server's message follows it directly.
const QString PrefijoDetalle = QStringLiteral("Error al Borrar el Detalle del Log de Errores: ");
const QString PrefijoLog = QStringLiteral("Error al Borrar el Log de Errores: ");
const QString PrefijoRegistro = QStringLiteral("Error al Borrar el Registro del Proceso: ");

}   // namespace

// ---------------------------------------------------------------------------------------------
// On a real database

class TestLogCleanup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void initTestCase_data();
    void init();
    void cleanup();
    void logToReportAndBack();
    void registryEntryOfItsKeyOnly_data();
    void registryEntryOfItsKeyOnly();
    void serverFailure_data();
    void serverFailure();

private:
    int Count(const QString &sql) { return FDb->Count(sql); }
    void AddRegistryEntry(qint16 company, int process, const QString &user);
    QStringList ReportedServerLines();

    QTemporaryDir FHome;
    // Declared ahead of the connection, the data set and the library that work on it, so it is
    // destroyed after them; cleanup() keeps the same order.
    std::unique_ptr<TLogDatabase> FDb;
    std::unique_ptr<VDCOMConnection> FDcom;
    std::unique_ptr<VClientDataSet> FQryGnEmpre;
    std::unique_ptr<TDtmGnLibre> FLib;
    // The session of the current test, which also serves as the process number in the registry
    // entries.
    int FSession = 0;
};

void TestLogCleanup::initTestCase() {
    QVERIFY(FHome.isValid());
    qputenv("ZORBIX_HOME", FHome.path().toUtf8());
}

void TestLogCleanup::initTestCase_data() { AddEngineRows(); }

void TestLogCleanup::init() {
    SKIP_UNAVAILABLE_ENGINE();
    QFETCH_GLOBAL(QString, engine);
    FDb = std::make_unique<TLogDatabase>(engine);
    FDcom = std::make_unique<VDCOMConnection>();
    // The connection talks to the in-process server of this test's database, so it has to be
    // replaced together with the database.
    FDcom->setAppServer(&FDb->Server);
    FLib = std::make_unique<TDtmGnLibre>();
    // Opening the session already stores one row in GN_LOGPR, which the tests count on later.
    FSession = FDb->Server.NuevaSesion(Empresa, Usuario, Programa);
}

void TestLogCleanup::cleanup() {
    // The hook holds a reference to a local variable of ReportedServerLines(), so it is dropped
    // first. The rest goes from the users to what they use: library, data set, connection,
    // database.
    Application().setModalHook(nullptr);
    FLib.reset();
    FQryGnEmpre.reset();
    FDcom.reset();
    FDb.reset();
}

// Seven values fill the seven marks by position; the state 'A' is written into the statement
// itself. The user is passed twice, once for ACT_USUA and once for COD_USUA.
void TestLogCleanup::AddRegistryEntry(qint16 company, int process, const QString &user) {
    FDb->RunDirect("INSERT INTO GN_RGPRO (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_IPRO, COD_USUA, "
                                  "COD_PROG, FEC_PROC) VALUES (?, ?, 'A', ?, ?, ?, ?, ?)",
                   {user, VarFromDateTime(Now()), int(company), process, user, Programa, VarFromDateTime(DiaProceso)});
}

// The server lines of the error report of the session, line by line.
QStringList TestLogCleanup::ReportedServerLines() {
    // Opened on the first report of a test and reused for the next; cleanup() discards it with its
    // connection.
    if (!FQryGnEmpre) {
        FQryGnEmpre = std::make_unique<VClientDataSet>();
        FQryGnEmpre->setProviderName("DtsPGeneral");
        FQryGnEmpre->setRemoteServer(FDcom.get());
        FQryGnEmpre->setSQL({"SELECT NOM_EMPR, NIT_EMPR, PAI_EMPR, BMP_REPO", "FROM GN_EMPRE",
                             "WHERE COD_EMPR = :P_COD_EMPR"});
        FQryGnEmpre->Params().ParamByName("P_COD_EMPR")->setAsSmallInt(Empresa);
        FQryGnEmpre->Open();
    }
    QList<TPreparedPage> pages;
    // Takes the place of the modal dialog: it copies the prepared pages while the report is on
    // show and answers mrOk, so that the test does not wait for a user.
    Application().setModalHook([&](QDialog *) {
        pages = FLib->RptErrores->PreparedPages();
        return int(mrOk);
    });
    FLib->gSmCodigoEmpresa = Empresa;
    FLib->GenerarRptError(FSession, FQryGnEmpre.get(), false);
    // The report prints the server's lines in objects named Memo7, and one object can hold several
    // lines, hence the split.
    QStringList lines;
    for (const TPreparedPage &page : pages)
        for (const TPreparedObject &object : page.Objects)
            if (object.Name == "Memo7")
                lines += object.Text().split(QRegularExpression("\r?\n"));
    return lines;
}

// A process logs in both modes, the report prints its lines, the clean-up deletes them with their
// log session, and the report prints none; another session of the same user keeps its lines.
void TestLogCleanup::logToReportAndBack() {
    // Same company, user and program, so the session number is all that separates it from the
    // session to be cleaned.
    const int otherSession = FDb->Server.NuevaSesion(Empresa, Usuario, Programa);
    FLib->InicLog(Programa, Empresa, otherSession, &FDb->Conexion, Usuario, DiaProceso, QString(), 1);
    FLib->GrabarLog(9001, "de otra sesión");

    // From here on the library logs to FSession; the line above stays with the other session.
    FLib->InicLog(Programa, Empresa, FSession, &FDb->Conexion, Usuario, DiaProceso, QString(), 1);
    FLib->GrabarLog(1001, "El empleado no tiene contrato activo");
    FLib->GrabarLogQ2("Fila 3 sin total");
    FLib->InicLogCache(Programa, Empresa, FSession, &FDb->Conexion, Usuario, DiaProceso, QString(), 2);
    FLib->GrabarLog(1002, "Servicio desconocido");
    FLib->GrabarLogQ2("Fila 9 sin empleado");
    // Has to run before the report is asked for, since the lines logged after InicLogCache() are
    // expected there along with the direct ones.
    FLib->AplicarLogCache();
    FLib->InicLog();   // the error list of the next run starts empty; the report shows the server's lines

    // The lines of both modes come out together in the order they were logged; those logged
    // without a code have no number in front.
    QCOMPARE(ReportedServerLines(), QStringList({"1001:  El empleado no tiene contrato activo", "Fila 3 sin total",
                                                 "1002:  Servicio desconocido", "Fila 9 sin empleado"}));
    // Blanks, a tab and small letters on purpose: the clean-up trims and upper-cases both texts,
    // so they still match PRUEBA and ZNmQorva.
    FLib->LimpiarLogErrores(FDcom.get(), Empresa, FSession, "  prueba\t", "znmqorva ");
    QCOMPARE(ReportedServerLines(), QStringList());
    QCOMPARE(Count(QString("SELECT COUNT(*) FROM GN_LOGPR WHERE RMT_LOGP = %1").arg(FSession)), 0);
    // The other session keeps both its row in GN_LOGPR and its line in GN_DLOGE.
    QCOMPARE(Count(QString("SELECT COUNT(*) FROM GN_LOGPR WHERE RMT_LOGP = %1").arg(otherSession)), 1);
    QCOMPARE(Count(QString("SELECT COUNT(*) FROM GN_DLOGE WHERE RMT_LOGP = %1").arg(otherSession)), 1);
}

void TestLogCleanup::registryEntryOfItsKeyOnly_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("as stored") << Usuario << Programa << true;
    QTest::newRow("in other letters") << "prueba" << "ZNMQORVA" << true;
    // The registry clean-up does not trim, so " PRUEBA " matches no entry; nothing is deleted and
    // no error is raised.
    QTest::newRow("with blanks, sent as given") << " PRUEBA " << Programa << false;
    QTest::newRow("another user") << "LUIS" << Programa << false;
}

void TestLogCleanup::registryEntryOfItsKeyOnly() {
    QFETCH(QString, user);
    QFETCH(QString, program);
    QFETCH(bool, deleted);
    AddRegistryEntry(Empresa, FSession, Usuario);
    // These two differ from the first entry in one part of the key each, the process and the
    // company, and must survive in every case.
    AddRegistryEntry(Empresa, FSession + 1, Usuario);
    AddRegistryEntry(Empresa + 1, FSession, Usuario);
    FLib->LimpiarRegistroProc(FDcom.get(), Empresa, FSession, user, program);
    QCOMPARE(Count(QString("SELECT COUNT(*) FROM GN_RGPRO WHERE COD_EMPR = %1 AND RMT_IPRO = %2")
                       .arg(Empresa)
                       .arg(FSession)),
             deleted ? 0 : 1);
    // Three entries were added, so two remain after a deletion and three without one.
    QCOMPARE(Count("SELECT COUNT(*) FROM GN_RGPRO"), deleted ? 2 : 3);
    // The log session opened by init() is not the registry's concern and stays.
    QCOMPARE(Count("SELECT COUNT(*) FROM GN_LOGPR"), 1);
}

void TestLogCleanup::serverFailure_data() {
    QTest::addColumn<QString>("table");      // where the deletion fails
    QTest::addColumn<bool>("dropped");       // the table is missing; else a trigger refuses
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("linesLeft");      // -1: no table to count
    QTest::newRow("lines refused") << "GN_DLOGE" << false << PrefijoDetalle << 1;
    QTest::newRow("lines' table missing") << "GN_DLOGE" << true << PrefijoDetalle << -1;
    // The lines are deleted before their session. When the session is refused they are already
    // gone and are not restored, so 0 are left.
    QTest::newRow("session refused") << "GN_LOGPR" << false << PrefijoLog << 0;
    // The registry clean-up does not touch the log, so the logged line is still there.
    QTest::newRow("registry's table missing") << "GN_RGPRO" << true << PrefijoRegistro << 1;
}

void TestLogCleanup::serverFailure() {
    QFETCH(QString, table);
    QFETCH(bool, dropped);
    QFETCH(QString, prefix);
    QFETCH(int, linesLeft);
    FLib->InicLog(Programa, Empresa, FSession, &FDb->Conexion, Usuario, DiaProceso, QString(), 1);
    FLib->GrabarLog(1, "una línea");
    // With the table missing, the text to look for is its name, which the engine's own message
    // gives; otherwise it is the text the trigger raises.
    const QString reason = dropped ? table : QStringLiteral("borrado no permitido");
    if (dropped)
        FDb->RunDirect("DROP TABLE " + table);
    else
        FDb->Refuse(table, "DELETE", QString(), reason);
    try {
        if (table == "GN_RGPRO")
            FLib->LimpiarRegistroProc(FDcom.get(), Empresa, FSession, Usuario, Programa);
        else
            FLib->LimpiarLogErrores(FDcom.get(), Empresa, FSession, Usuario, Programa);
        QFAIL("the deletion did not fail");
    } catch (const Exception &e) {
        // Compared without regard to case because PostgreSQL reports unquoted table names in small
        // letters.
        QVERIFY2(e.Message().startsWith(prefix) && e.Message().contains(reason, Qt::CaseInsensitive),
                 qPrintable(e.Message()));
    }
    // After a DROP of GN_DLOGE there is nothing to count, and the query itself would fail.
    if (linesLeft >= 0)
        QCOMPARE(Count("SELECT COUNT(*) FROM GN_DLOGE"), linesLeft);
    QCOMPARE(Count("SELECT COUNT(*) FROM GN_LOGPR"), 1);   // the log session stays
}

// ---------------------------------------------------------------------------------------------
// What the server is handed, and what its answers mean

namespace {

// Stands in for an application server of the suite, whose answers (any result, a message, an
// output value) the in-process server does not give: it records every call and answers as told.
class TAnsweringServer : public IAppServer {
public:
    struct TCall {
        QString Method;
        QVariantList Args;   // as they arrived
    };
    // The clean-up works through Invoke() alone, so a request for records or an insertion would be
    // a mistake and raises.
    TDataPacket AS_GetRecords(const QString &, const QString &, const TParams &) override {
        throw EDatabaseError("no providers here");
    }
    void AS_ApplyInsert(const QString &, const QVector<TFieldDesc> &, QVector<QVariant> &) override {
        throw EDatabaseError("no providers here");
    }
    QVariant Invoke(const QString &methodName, QVariantList &args) override {
        // Recorded before answering, so the arguments are kept as they came even if Answer changes
        // them, and a call that raises is counted too. The number passed to Answer starts at 1.
        Calls.append(TCall{methodName, args});
        return Answer ? Answer(Calls.size(), args) : QVariant(0);
    }
    QList<TCall> Calls;
    // Left empty, the server answers 0, which the clean-up takes for success.
    std::function<QVariant(int call, QVariantList &args)> Answer;
};

}   // namespace

// Server and connection serve the whole class; init() clears the record and the answer, and
// creates a new library object.
class TestLogCleanupCalls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void statementBlocks_data();
    void statementBlocks();
    void results_data();
    void results();
    void outputAndMessageCarryOver();
    void callThatCannotBeMadePassesUnchanged();

private:
    QTemporaryDir FHome;
    // Declared before the connection that points to it, so it is destroyed after it.
    TAnsweringServer FServer;
    VDCOMConnection FDcom;
    std::unique_ptr<TDtmGnLibre> FLib;
};

void TestLogCleanupCalls::initTestCase() {
    QVERIFY(FHome.isValid());
    qputenv("ZORBIX_HOME", FHome.path().toUtf8());
    FDcom.setAppServer(&FServer);
}

void TestLogCleanupCalls::init() {
    FServer.Calls.clear();
    FServer.Answer = nullptr;
    FLib = std::make_unique<TDtmGnLibre>();
}

void TestLogCleanupCalls::statementBlocks_data() {
    QTest::addColumn<bool>("registry");
    // The column types have to be exactly those that QFETCH names below, or the fetch fails.
    QTest::addColumn<qint16>("company");
    QTest::addColumn<qint32>("session");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("userSent");
    QTest::addColumn<QString>("programSent");
    const QStringList both = {BorrarDetalleLog, BorrarLog};
    // The log clean-up trims and upper-cases user and program before sending them, though the
    // statement applies UPPER and RTRIM as well.
    QTest::newRow("log, trimmed and upper-cased") << false << Empresa << 7 << "  ana\t" << " znmQorva\r\n" << both
                                                  << "ANA" << "ZNMQORVA";
    // The ends of the ranges, -32768 for the company and the greatest 32-bit number for the
    // session, must arrive unchanged.
    QTest::newRow("log, extreme numbers") << false << qint16(-32768) << qint32(INT_MAX) << "Ana" << "P" << both << "ANA"
                                          << "P";
    QTest::newRow("registry, as given") << true << Empresa << 7 << "  ana\t" << " znmQorva\r\n"
                                        << QStringList{BorrarRegistro} << "  ana\t" << " znmQorva\r\n";
    // Zeros and empty texts are sent like any others; the clean-up neither refuses them nor skips
    // the call.
    QTest::newRow("registry, zeros") << true << qint16(0) << qint32(0) << "" << "" << QStringList{BorrarRegistro} << ""
                                     << "";
}

void TestLogCleanupCalls::statementBlocks() {
    QFETCH(bool, registry);
    QFETCH(qint16, company);
    QFETCH(qint32, session);
    QFETCH(QString, user);
    QFETCH(QString, program);
    QFETCH(QStringList, statements);
    QFETCH(QString, userSent);
    QFETCH(QString, programSent);
    if (registry)
        FLib->LimpiarRegistroProc(&FDcom, company, session, user, program);
    else
        FLib->LimpiarLogErrores(&FDcom, company, session, user, program);
    // One call per statement, in order: two for the log, one for the registry.
    QCOMPARE(FServer.Calls.size(), statements.size());
    for (int i = 0; i < statements.size(); ++i) {
        const TAnsweringServer::TCall &call = FServer.Calls[i];
        QCOMPARE(call.Method, QStringLiteral("EjecutarSQL"));
        // The three arguments are the block, the output value and the message.
        QCOMPARE(call.Args.size(), 3);
        const QVariantList block = call.Args[0].toList();
        // The statement comes first, then its four parameters in the order they appear in it.
        QCOMPARE(block.size(), 5);
        QCOMPARE(block[0].toString(), statements[i]);
        // The type counts as well as the value: the company travels as a 16-bit number and the
        // session as a 32-bit one.
        QCOMPARE(block[1].typeId(), int(QMetaType::Short));
        QCOMPARE(block[1].value<qint16>(), company);
        QCOMPARE(block[2].typeId(), int(QMetaType::Int));
        QCOMPARE(block[2].toInt(), session);
        QCOMPARE(block[3].toString(), userSent);
        QCOMPARE(block[4].toString(), programSent);
    }
    QVERIFY(!FServer.Calls[0].Args[1].isValid());   // the output value, unassigned before the first call
}

void TestLogCleanupCalls::results_data() {
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("failed");
    QTest::newRow("0") << QVariant(0) << "" << false;
    QTest::newRow("7") << QVariant(7) << "" << false;
    // A negative result is not a failure here, even with a message. DiviPol differs, as any result
    // but 0 fails there.
    QTest::newRow("-1") << QVariant(-1) << "nota" << false;
    QTest::newRow("unassigned") << QVariant() << "" << false;
    QTest::newRow("null") << Null() << "" << false;
    QTest::newRow("text") << QVariant("error") << "" << false;
    QTest::newRow("1") << QVariant(1) << "Tabla bloqueada" << true;
    // The result is compared by value, so 1.0 and the text "1" fail just like the whole number 1.
    QTest::newRow("1.0") << QVariant(1.0) << "Tabla bloqueada" << true;
    QTest::newRow("text 1") << QVariant("1") << "x" << true;
    QTest::newRow("1, empty message") << QVariant(1) << "" << true;
}

// Only a result equal to 1 is a failure, with the server's message after the operation's prefix;
// the log clean-up stops at its first failure.
void TestLogCleanupCalls::results() {
    QFETCH(QVariant, result);
    QFETCH(QString, message);
    QFETCH(bool, failed);
    FServer.Answer = [&](int, QVariantList &args) {
        args[2] = message;
        return result;
    };
    // Calls is the number of server calls when all goes well; a failure ends either operation at
    // its first call.
    const struct {
        std::function<void()> Run;
        QString Prefix;
        int Calls;
    } operations[] = {
        {[&] { FLib->LimpiarLogErrores(&FDcom, Empresa, 1, Usuario, Programa); }, PrefijoDetalle, 2},
        {[&] { FLib->LimpiarRegistroProc(&FDcom, Empresa, 1, Usuario, Programa); }, PrefijoRegistro, 1},
    };
    for (const auto &operation : operations) {
        // Both operations use the same server, so its record is emptied before each one.
        FServer.Calls.clear();
        if (!failed) {
            operation.Run();
            QCOMPARE(FServer.Calls.size(), operation.Calls);
            continue;
        }
        try {
            operation.Run();
            QFAIL("no failure");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), operation.Prefix + message);
        }
        // For the log this means that the session is not deleted once deleting its lines has
        // failed.
        QCOMPARE(FServer.Calls.size(), 1);
    }
}

// The second deletion gets the output value and the message string the first call left.
void TestLogCleanupCalls::outputAndMessageCarryOver() {
    FServer.Answer = [](int call, QVariantList &args) {
        // The first deletion succeeds but leaves texts in both output arguments; the second fails
        // and writes neither.
        if (call == 1) {
            args[1] = QStringLiteral("salida");
            args[2] = QStringLiteral("aviso del primer borrado");
            return QVariant(0);
        }
        return QVariant(1);
    };
    try {
        FLib->LimpiarLogErrores(&FDcom, Empresa, 1, Usuario, Programa);
        QFAIL("no failure");
    } catch (const Exception &e) {
        // The message after the prefix is the one the first call left, because the variable is not
        // emptied between the two deletions.
        QCOMPARE(e.Message(), PrefijoLog + "aviso del primer borrado");
    }
    QCOMPARE(FServer.Calls.size(), 2);
    QCOMPARE(FServer.Calls[1].Args[1].toString(), QStringLiteral("salida"));
    QCOMPARE(FServer.Calls[1].Args[2].toString(), QStringLiteral("aviso del primer borrado"));
}

void TestLogCleanupCalls::callThatCannotBeMadePassesUnchanged() {
    FServer.Answer = [](int, QVariantList &) -> QVariant { throw EDatabaseError("Servidor no disponible"); };
    try {
        FLib->LimpiarLogErrores(&FDcom, Empresa, 1, Usuario, Programa);
        // Caught by its exact type: the exception raised by the call itself is neither converted
        // nor given the operation's prefix.
        QFAIL("no failure");
    } catch (const EDatabaseError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Servidor no disponible"));
    }
    // The second deletion is not tried after an exception in the first.
    QCOMPARE(FServer.Calls.size(), 1);
}

int main(int argc, char **argv) {
    // A full QApplication, not a core one, because the error report opens a dialog.
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestLogCleanup onEngines;
    TestLogCleanupCalls calls;
    // The bitwise | evaluates both sides, so the second class runs even when the first has
    // failures, and the exit code is 0 just when both give 0.
    return QTest::qExec(&onEngines, argc, argv) | QTest::qExec(&calls, argc, argv);
}

#include "tst_logcleanup.moc"
