// The recording of novelties and service lines as workstations share a database: whole loads run
// in child processes of this test (this same program, started with --cargar) on one SQLite file
// and on one database of the PostgreSQL cluster; two of them load at once, and others are killed
// with SIGKILL at many moments of a run.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include "LoadFixture.h"
#include "Workbooks.h"
#include "tests/suite/appserver/ServerDatabase.h"
#include "load/UNmQorva.h"
#include "platform/db/ADSql.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/AppSession.h"
#include "suite/components/VDCOMConnection.h"

namespace {

constexpr int Services = 3;
constexpr int LinesPerRow = 1 + Services;   // the "UNKNOWN" line and one per service
const double Employees[] = {1001, 1003, 1004};

// The session's server, killing its own process with SIGKILL after the n-th posted row, or as the
// n-th row's transaction is about to commit.
class TServidorQueMuere : public IAppServer {
public:
    int MorirTrasPost = 0;
    int MorirAlConfirmar = 0;
    TDataPacket AS_GetRecords(const QString &provider, const QString &text, const TParams &params) override {
        return SessionAppServer().AS_GetRecords(provider, text, params);
    }
    void AS_ApplyInsert(const QString &provider, const QVector<TFieldDesc> &fields, QVector<QVariant> &values) override {
        SessionAppServer().AS_ApplyInsert(provider, fields, values);
        if (++FPosts == MorirTrasPost)
            raise(SIGKILL);
    }
    void AS_StartTransaction() override { SessionAppServer().AS_StartTransaction(); }
    void AS_Commit() override {
        if (++FCommits == MorirAlConfirmar)
            raise(SIGKILL);
        SessionAppServer().AS_Commit();
    }
    QVariant Invoke(const QString &method, QVariantList &args) override { return SessionAppServer().Invoke(method, args); }

private:
    int FPosts = 0;
    int FCommits = 0;
};

// The child: one load of the workbook through the form, on the installation at home; prints the
// summary and any failure. Arguments: home, workbook, observations, user, and optionally
// "post"/"commit" and n, the moment to die at.
int Cargar(const QStringList &args) {
    FormatSettings().ShortDateFormat = "dd/MM/yyyy";
    FormatSettings().DateSeparator = u'/';
    FormatSettings().DecimalSeparator = u'.';
    TLoadFixture fx(args.value(0));
    fx.Abrir(1, args.value(3));
    TServidorQueMuere servidor;
    if (args.value(4) == "post")
        servidor.MorirTrasPost = args.value(5).toInt();
    if (args.value(4) == "commit")
        servidor.MorirAlConfirmar = args.value(5).toInt();
    fx.Forma()->DCOMCnction->setAppServer(&servidor);
    fx.Preparar("501", "15/01/2024", args.value(2), args.value(1));
    fx.Aceptar();
    for (const TMensaje &m : fx.Mensajes)
        std::printf("%s\n", qPrintable(QString(m.Texto).replace('\r', ' ')));
    for (const QString &e : fx.Errores)
        std::printf("ERROR %s\n", qPrintable(e));
    fx.Cerrar();
    return fx.Errores.isEmpty() ? 0 : 1;
}

// One novelty and what hangs under it.
struct TNovedad {
    int Numero = 0;
    double Empleado = 0;
    double Total = 0;
    int Lineas = 0;
    int LineasDeOtroEmpleado = 0;
    double SumaServicios = 0;
    QString ObservacionMenor, ObservacionMayor;
};

} // namespace

class TestRecording : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestDatabase> database;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TADConnection> db;

    // Row r of load L: services 10 r + L, 1 and 1, so a total ends in 2 for load 0 and 3 for load 1.
    QString workbook(const QString &name, int rows, int load) {
        QStringList header{"COD_EMPL"};
        for (int c = 1; c <= Services; ++c)
            header << QStringLiteral("S%1").arg(c);
        header << "TOTAL";
        QList<TFilaLibro> data;
        for (int r = 0; r < rows; ++r)
            data << TFilaLibro{Employees[r % 3], double(10 * r + load), 1.0, 1.0, double(10 * r + load + 2)};
        const QString path = QDir(home->path()).filePath(name);
        EscribirXlsx(path, {{"Hoja1", header, data}});
        return path;
    }

    QProcess *child(const QStringList &args) {
        auto *process = new QProcess(this);
        process->setProgram(QCoreApplication::applicationFilePath());
        process->setArguments(QStringList{"--cargar", home->path()} + args);
        process->setProcessChannelMode(QProcess::MergedChannels);
        return process;
    }
    QStringList loadArgs(const QString &workbookPath, const QString &notes) {
        return {workbookPath, notes, database->User.isEmpty() ? QString("CARGUE01") : database->User};
    }

    QList<TNovedad> novedades() {
        TADQuery q;
        q.setConnection(db.get());
        q.setSQL({"SELECT N.RMT_NOVE, N.COD_EMPL, N.VAL_TOTA, COUNT(Q.RMT_NOVE) AS LINEAS,",
                  "SUM(CASE WHEN Q.COD_EMPL <> N.COD_EMPL THEN 1 ELSE 0 END) AS AJENAS,",
                  "SUM(Q.VAL_SERV) AS SUMA, MIN(Q.OBS_ERVA) AS MENOR, MAX(Q.OBS_ERVA) AS MAYOR",
                  "FROM NM_NOVED N LEFT JOIN NM_QORVA Q ON Q.COD_EMPR = N.COD_EMPR AND Q.RMT_NOVE = N.RMT_NOVE",
                  "GROUP BY N.RMT_NOVE, N.COD_EMPL, N.VAL_TOTA ORDER BY N.RMT_NOVE"});
        q.Open();
        QList<TNovedad> list;
        for (q.First(); !q.Eof(); q.Next())
            list << TNovedad{q.FieldByName("RMT_NOVE")->AsInteger(), q.FieldByName("COD_EMPL")->AsFloat(),
                             q.FieldByName("VAL_TOTA")->AsFloat(), q.FieldByName("LINEAS")->AsInteger(),
                             q.FieldByName("AJENAS")->AsInteger(), q.FieldByName("SUMA")->AsFloat(),
                             q.FieldByName("MENOR")->AsString(), q.FieldByName("MAYOR")->AsString()};
        return list;
    }
    int count(const QString &table) {
        TADQuery q;
        q.setConnection(db.get());
        q.setSQL({"SELECT COUNT(*) AS N FROM " + table});
        q.Open();
        return q.FieldByName("N")->AsInteger();
    }

    // Every novelty has all of its row's lines, each of its own employee, with its own values and
    // the observations of the load that posted it.
    void verificar(const QList<TNovedad> &lista, const QStringList &observaciones) {
        for (const TNovedad &n : lista) {
            const QString which = QStringLiteral("novelty %1").arg(n.Numero);
            QVERIFY2(n.Lineas == LinesPerRow, qPrintable(which + QStringLiteral(" has %1 lines").arg(n.Lineas)));
            QVERIFY2(n.LineasDeOtroEmpleado == 0, qPrintable(which + " has another employee's lines"));
            QVERIFY2(n.SumaServicios == n.Total, qPrintable(which + QStringLiteral(": lines %1, total %2")
                                                                       .arg(n.SumaServicios).arg(n.Total)));
            const QString own = observaciones.value(qRound(n.Total) % 10 - 2);
            QVERIFY2(n.ObservacionMenor == own && n.ObservacionMayor == own,
                     qPrintable(which + ": observations " + n.ObservacionMenor + " / " + n.ObservacionMayor));
        }
    }

private slots:
    void initTestCase_data() { AddEngineRows(); }

    void init() {
        SKIP_UNAVAILABLE_ENGINE();
        QFETCH_GLOBAL(QString, engine);
        database = std::make_unique<TTestDatabase>(engine);
        TAppServer(database->Settings, database->User, database->Password).InstallSchema(true);
        home = std::make_unique<QTemporaryDir>();
        QDir(home->path()).mkpath("Version");
        QFile ini(QDir(home->path()).filePath("Version/Conexiones.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        const TDatabaseSettings &s = database->Settings;
        ini.write((s.Driver == TDatabaseSettings::SQLite
                       ? QStringLiteral("[ZORBIX]\nDriver=SQLite\nFile=%1\n").arg(s.File)
                       : QStringLiteral("[ZORBIX]\nDriver=PostgreSQL\nHost=%1\nPort=%2\nDatabase=%3\n")
                             .arg(s.Host).arg(s.Port).arg(s.Database))
                      .toUtf8());
        ini.close();
        db = std::make_unique<TADConnection>();
        db->setParams(database->ConnectionParams());
    }

    void cleanup() {
        db.reset();
        home.reset();
        database.reset();
    }

    void twoLoadsAtOnce() {
        const int rows = 300;
        const QStringList notes{"Cargue A", "Cargue B"};
        QProcess *first = child(loadArgs(workbook("A.xlsx", rows, 0), notes[0]));
        QProcess *second = child(loadArgs(workbook("B.xlsx", rows, 1), notes[1]));
        first->start();
        second->start();
        for (QProcess *p : {first, second}) {
            QVERIFY(p->waitForFinished(120000));
            const QString output = QString::fromUtf8(p->readAll());
            QVERIFY2(p->exitCode() == 0 && output.contains("Proceso terminado exitosamente. " + QString::number(rows)),
                     qPrintable(output));
        }
        const QList<TNovedad> lista = novedades();
        QCOMPARE(lista.size(), 2 * rows);
        verificar(lista, notes);
        QCOMPARE(count("NM_QORVA"), 2 * rows * LinesPerRow);
    }

    // Each run is killed at another moment: after a novelty, between its lines, as its row is about
    // to commit, and at moments the test does not choose. Every novelty left has all of its lines,
    // and a load after the kills records its rows as before.
    void killedRunsLeaveWholeRows() {
        const int rows = 40;
        const QString path = workbook("Libro.xlsx", rows, 0);
        const int postsPerRow = 1 + LinesPerRow;
        QList<QPair<QString, int>> moments;
        for (int post : {1, 2, 3, 4, 5, 2 * postsPerRow + 3, 7 * postsPerRow + 1, 20 * postsPerRow + 4})
            moments << qMakePair(QString("post"), post);
        for (int commit : {1, 9})
            moments << qMakePair(QString("commit"), commit);
        for (const auto &moment : moments) {
            QProcess *p = child(loadArgs(path, "Cargue A") + QStringList{moment.first, QString::number(moment.second)});
            p->start();
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitStatus(), QProcess::CrashExit);
            verificar(novedades(), {"Cargue A"});
            if (QTest::currentTestFailed())
                return;
        }
        for (int novelties : {3, 11}) {   // killed from outside once the database shows that many more
            const int before = count("NM_NOVED");
            QProcess *p = child(loadArgs(path, "Cargue A"));
            p->start();
            QDeadlineTimer deadline(60000);
            while (count("NM_NOVED") < before + novelties && p->state() != QProcess::NotRunning && !deadline.hasExpired())
                QThread::msleep(2);
            p->kill();
            QVERIFY(p->waitForFinished(60000));
            verificar(novedades(), {"Cargue A"});
            if (QTest::currentTestFailed())
                return;
        }
        const int before = count("NM_NOVED");
        QProcess *last = child(loadArgs(path, "Cargue A"));
        last->start();
        QVERIFY(last->waitForFinished(60000));
        QVERIFY2(last->exitCode() == 0, qPrintable(QString::fromUtf8(last->readAll())));
        QCOMPARE(count("NM_NOVED"), before + rows);
        verificar(novedades(), {"Cargue A"});
    }
};

int main(int argc, char **argv) {
    if (argc > 1 && qstrcmp(argv[1], "--cargar") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return Cargar(app.arguments().mid(2));
    }
    QApplication app(argc, argv);
    TestRecording test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recording.moc"
