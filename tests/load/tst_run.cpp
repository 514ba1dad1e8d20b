// The load run through the form's controls: workbooks written at test time, the embedded SQLite
// database of the application server, refusals made by triggers in that database and a server whose
// date-time call can fail.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include "LoadFixture.h"
#include "tests/suite/framework/TestServer.h"
#include "Workbooks.h"
#include "load/CNmQorva.h"
#include "load/DNmQorva.h"
#include "load/UNmQorva.h"
#include "platform/db/DBClient.h"
#include "platform/report/Report.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/sheet/ADODB.h"
#include "platform/ui/Forms.h"
#include "suite/components/VDCOMConnection.h"
#include "suite/components/VClientDataSet.h"
#include "suite/framework/Ugnproce.h"
#include "support/UGnLibre.h"
#include "windows/UINFOP50.h"

namespace {

// These texts are compared whole with what the form shows or logs, trailing dots included, so a
// change of wording in the program has to be made here too.
const QString Caption = QStringLiteral("Cargue de Novedades y Servicios");
const QString NoContract = QStringLiteral("Empleado no se encuentra registrado...");
const QString CannotRead = QStringLiteral("No se puede leer el archivo.");
const QString Notes = QStringLiteral("Servicios de enero");

// Cell builders: n gives a numeric cell and t a text cell. The difference matters to the tests
// that feed the same figure both ways, such as 1.5 and "1.5".
QVariant n(double v) { return v; }
QVariant t(const char *v) { return QString::fromUtf8(v); }
// A null value stands for a blank cell. The run stores such a service as 0, not as NULL.
const QVariant empty;

}   // namespace

// Each test gets a newly opened form and emptied load tables from init, writes a workbook, runs it
// to the end with load, and then compares three results: the messages and errors the fixture
// caught, the error list and error file, and the rows left in the database.
class TestLoadRun : public QObject {
    Q_OBJECT
private:
    // One fixture serves all the tests, so whatever a test changes in it, such as Modal or the
    // working folder, has to be put back by that test or by init.
    TLoadFixture *fx = nullptr;
    // The form holds the address of this member, so init resets it by assignment, which clears its
    // counters and limits while the address stays the same.
    TTestServer server;

    // Asked of the fixture at each use and not kept, because the form is opened and closed around
    // every test and can be gone while a timer still polls.
    TFrmNmQorva *form() const { return fx->Forma(); }

    // The extension picks the writer: "Libro.xls" goes to the xls one and any other name to the
    // xlsx one. The columns follow the header, with the employee first and the total last.
    QString workbook(const QStringList &header, const QList<TFilaLibro> &rows, const QString &name = "Libro.xlsx") {
        const QString path = fx->Ruta(name);
        if (name.endsWith(".xls"))
            EscribirXls(path, {{"Hoja1", header, rows}});
        else
            EscribirXlsx(path, {{"Hoja1", header, rows}});
        return path;
    }
    // Returns only when the run is over, so checks can follow at once, but anything meant to
    // happen during the run has to be armed before this call. The date text relies on the
    // dd/MM/yyyy format set by init.
    void load(const QString &path) {
        fx->Preparar("501", "15/01/2024", Notes, path);
        fx->Aceptar();
    }
    // Runs action once, while the run shows row k of the progress window.
    void duringRow(int k, std::function<void()> action) {
        // With interval 0 the timer fires whenever the run lets events through, which is the only
        // chance to act while load is blocking the test.
        auto *timer = new QTimer(this);
        timer->setInterval(0);
        connect(timer, &QTimer::timeout, this, [this, timer, k, action] {
            // The progress window exists only for part of the time, so form, window and label are
            // each checked before use.
            auto *info = form() ? form()->findChild<TFrmInfoP50 *>() : nullptr;
            auto *label = info ? info->findChild<QLabel *>("LItemActual") : nullptr;
            // The " de " after the number keeps row 1 from matching row 10: "10 de 10" does not
            // start with "1 de ".
            if (label && label->text().startsWith(QString::number(k) + " de ")) {
                // The timer is stopped before the action, since an action that processes events
                // would otherwise be entered again for the same row. It is deleted later because
                // this code runs inside its own signal.
                timer->deleteLater();
                timer->stop();
                action();
            }
        });
        timer->start();
    }
    // The body holds everything after the trigger's name: timing, table, condition and statements.
    // RAISE(ABORT, text) makes the insert fail with that text, which the tests then look for in
    // the error list.
    void trigger(const QString &name, const QString &body) { fx->Ejecutar("CREATE TRIGGER TST_" + name + " " + body); }
    QStringList column(const QString &sql) {
        QSqlQuery q(fx->Db());
        // Ending the program on bad SQL keeps a mistyped query from passing as an empty result.
        if (!q.exec(sql))
            qFatal("%s", qPrintable(sql));
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        // NULL and empty text both come out as an empty string here, so queries that must tell
        // them apart use IFNULL.
        return values;
    }
    QStringList errorList() {
        QStringList lines;
        // The list belongs to the shared data module and not to the form. Reading it moves the
        // dataset's cursor to the end.
        TClientDataSet *cds = DtmGnLibre->CdsRptErrores;
        for (cds->First(); !cds->Eof(); cds->Next())
            lines << cds->FieldByName("TXT_ERRO")->AsString();
        return lines;
    }
    // Empty unless exactly one message was shown, so comparing it also checks that the run
    // reported once. A test with two loads has to clear Mensajes in between.
    QString summary() const { return fx->Mensajes.size() == 1 ? fx->Mensajes[0].Texto : QString(); }
    int flags() const { return fx->Mensajes.value(0).Flags; }

private slots:
    void initTestCase() {
        fx = new TLoadFixture;
    }
    void cleanupTestCase() { delete fx; }
    void init() {
        // Some tests switch the decimal separator to a comma, so the formats are set again before
        // each one, ahead of opening the form.
        ResetFormatSettings();
        FormatSettings().ShortDateFormat = "dd/MM/yyyy";
        FormatSettings().DateSeparator = u'/';
        FormatSettings().DecimalSeparator = u'.';
        fx->Abrir(1);
        fx->BorrarCargues();
        // With the old file gone, a file found after a run can only have been made by that run.
        QFile::remove(fx->ArchivoErrores());
        fx->Errores.clear();
        fx->Mensajes.clear();
        server = TTestServer();
        // The form has to be open before it can be given the server, and the server has to be in
        // place before a test starts a load, because its clock and limits drive the run.
        form()->DCOMCnction->setAppServer(&server);
    }
    void cleanup() { fx->Cerrar(); }

    void threeRowsRecorded() {
        // A fixed clock far from the present shows that the times recorded come from the server
        // and not from this machine.
        server.Reloj = EncodeDate(2030, 6, 1) + EncodeTime(9, 0, 0, 0);
        load(workbook({"COD_EMPL", "ALMUERZO", "CAFETERIA", "TOTAL"},
                      {{n(1001), n(10), n(20.5), n(30.5)}, {n(1003), n(1), n(2), n(3)}, {n(1004), empty, n(7), n(7)}}));
        QCOMPARE(fx->Errores, QStringList());
        QCOMPARE(fx->Mensajes.size(), 1);
        QCOMPARE(fx->Mensajes[0].Texto, QStringLiteral("Proceso terminado exitosamente.\r3"));
        QCOMPARE(fx->Mensajes[0].Titulo, Caption);
        QCOMPARE(fx->Mensajes[0].Flags, 64);
        QVERIFY(!form()->BitBtnError->isEnabled());
        QCOMPARE(fx->LineasArchivoErrores(), QStringList());
        // The error file is created even when no row fails; it is then empty.
        QVERIFY(QFileInfo(fx->ArchivoErrores()).exists());
        QCOMPARE(form()->gDtHorInic, EncodeDate(2030, 6, 1) + EncodeTime(9, 0, 0, 0));
        QVERIFY(form()->gDtHorFina > 0);
        // The list of failed rows and the workbook's connection and query are released once the
        // run is over.
        QVERIFY(!form()->gSlLineasErradas);
        QVERIFY(!DtmNmQorva->ADOConnection->Connected());
        QVERIFY(!DtmNmQorva->ADOQuery->Active());

        // Joining with || makes SQLite write a real as "1001.0", while the same column read alone
        // comes back as "1001"; expected values in this class differ for that reason.
        QCOMPARE(column("SELECT COD_EMPL || '|' || NRO_CONT || '|' || COD_CCOS || '|' || VAL_TOTA FROM NM_NOVED ORDER BY RMT_NOVE"),
                 (QStringList{"1001.0|C-1001-1|10|30.5", "1003.0|C-1003-1|20|3.0", "1004.0|C-1004-2|20|7.0"}));
        QSqlQuery nov(fx->Db());
        QVERIFY(nov.exec("SELECT COD_EMPR, COD_CONC, SEC_CONC, CAN_NOVE, NUM_CUOT, FEC_PAGO, FEC_REAL, TIP_NOVE, EST_NOVE, "
                         "VAL_CUOT, SAL_NOVE, OBS_ERVA, ACT_ESTA, ACT_USUA, ACT_HORA, RMT_NOVE FROM NM_NOVED WHERE COD_EMPL = 1001"));
        QVERIFY(nov.next());
        QCOMPARE(nov.value(0).toInt(), 1);
        QCOMPARE(nov.value(1).toInt(), 501);
        QCOMPARE(nov.value(2).toInt(), 0);
        QCOMPARE(nov.value(3).toDouble(), 0.0);
        QCOMPARE(nov.value(4).toInt(), 0);
        QVERIFY(nov.value(5).toString().startsWith("2024-01-15"));
        QCOMPARE(nov.value(6).toString(), nov.value(5).toString());
        QCOMPARE(nov.value(7).toString(), QStringLiteral("V"));
        QCOMPARE(nov.value(8).toString(), QStringLiteral("D"));
        // The instalment and the balance both take the row's total, 10 + 20.5 = 30.5.
        QCOMPARE(nov.value(9).toDouble(), 30.5);
        QCOMPARE(nov.value(10).toDouble(), 30.5);
        // The observations typed in the form go to the service lines and not to the novelty, where
        // the column stays NULL.
        QVERIFY(nov.value(11).isNull());
        QCOMPARE(nov.value(12).toString(), QStringLiteral("A"));
        QCOMPARE(nov.value(13).toString(), QStringLiteral("CARGUE01"));
        QVERIFY(nov.value(14).toString().startsWith("2030-06-01"));
        const int rmt = nov.value(15).toInt();
        QVERIFY(rmt > 0);

        // Sorting by rowid gives the order of posting: the "UNKNOWN" line first, with neither
        // value nor observations, then one line per service column in the order of the header.
        QCOMPARE(column(QStringLiteral("SELECT SER_VICI || '|' || IFNULL(VAL_SERV, 'null') || '|' || IFNULL(OBS_ERVA, 'null') || '|' "
                                       "|| NRO_CONT || '|' || COD_CONC || '|' || substr(FEC_NOVE, 1, 10) FROM NM_QORVA "
                                       "WHERE RMT_NOVE = %1 ORDER BY rowid").arg(rmt)),
                 (QStringList{"UNKNOWN|null|null|C-1001-1|501|2024-01-15", "ALMUERZO|10.0|" + Notes + "|C-1001-1|501|2024-01-15",
                              "CAFETERIA|20.5|" + Notes + "|C-1001-1|501|2024-01-15"}));
        // Three rows with two services each: 3 x (1 + 2) = 9.
        QCOMPARE(fx->Contar("NM_QORVA"), 9);
        const QVariant emptyCell = fx->Valor("SELECT VAL_SERV FROM NM_QORVA WHERE COD_EMPL = 1004 AND SER_VICI = 'ALMUERZO'");
        QVERIFY(!emptyCell.isNull());
        QCOMPARE(emptyCell.toDouble(), 0.0);
        // Every post went with its own server time: 3 novelties and 9 lines, after the run's start.
        QCOMPARE(server.FechasPedidas, 1 + 3 + 9);
        // Nine different times for nine lines show that no line reuses the time fetched for
        // another.
        QCOMPARE(fx->Valor("SELECT COUNT(DISTINCT ACT_HORA) FROM NM_QORVA").toInt(), 9);
    }

    // Pins the query that looks up the number of the novelty just posted. The text is compared
    // with its exact spacing, and the parameters with their order and values.
    void readBackQueryAsSent() {
        load(workbook({"COD_EMPL", "TOTAL"}, {{n(1001), n(4)}}));
        QList<TTestServer::TConsulta> readBacks;
        for (const auto &c : server.Consultas)
            if (c.CommandText.contains("MAX (RMT_NOVE)"))
                readBacks << c;
        QCOMPARE(readBacks.size(), 1);
        QCOMPARE(readBacks[0].CommandText,
                 QStringLiteral(" SELECT MAX (RMT_NOVE) AS RMT_NOVE   FROM NM_NOVED                       WHERE (COD_EMPR = :P_COD_EMPR) AND  (COD_EMPL = :P_COD_EMPL) AND        (NRO_CONT = :P_NRO_CONT) AND        (FEC_PAGO = :P_FEC_PAGO) AND        (COD_CONC = :P_COD_CONC) AND        (TIP_NOVE = :P_TIP_NOVE) AND        (EST_NOVE = :P_EST_NOVE)           "));
        QStringList params;
        // Dates are written in a fixed pattern so that the comparison does not depend on the
        // default text form of a date-time; the payment date has to travel with a time of
        // midnight.
        for (const auto &[name, value] : readBacks[0].Params)
            params << name + "=" + (value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString("yyyy-MM-dd hh:mm") : value.toString());
        QCOMPARE(params, (QStringList{"P_COD_EMPR=1", "P_COD_EMPL=1001", "P_NRO_CONT=C-1001-1", "P_FEC_PAGO=2024-01-15 00:00",
                                      "P_COD_CONC=501", "P_TIP_NOVE=V", "P_EST_NOVE=D"}));
    }

    void xlsWorkbook() {
        load(workbook({"COD_EMPL", "ALMUERZO", "TOTAL"}, {{n(1001), n(5), n(5)}, {n(1003), empty, n(0)}}, "Libro.xls"));
        QCOMPARE(fx->Errores, QStringList());
        QCOMPARE(summary(), QStringLiteral("Proceso terminado exitosamente.\r2"));
        QCOMPARE(fx->Contar("NM_QORVA"), 4);
    }

    // The provider lists a workbook's tables by name, not in the order of its sheets: of Zeta and
    // Alfa, written in that order, the run reads Alfa.
    void firstTableOfTheProvider_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << "Hojas.xlsx";
        QTest::newRow("xls") << "Hojas.xls";
    }
    void firstTableOfTheProvider() {
        QFETCH(QString, file);
        const QString path = fx->Ruta(file);
        const QList<THojaLibro> sheets{{"Zeta", {"COD_EMPL", "TOTAL"}, {{n(1001), n(1)}}},
                                       {"Alfa", {"COD_EMPL", "TOTAL"}, {{n(1003), n(2)}, {n(1004), n(3)}}}};
        if (file.endsWith(".xls"))
            EscribirXls(path, sheets);
        else
            EscribirXlsx(path, sheets);
        load(path);
        QCOMPARE(summary(), QStringLiteral("Proceso terminado exitosamente.\r2"));
        QCOMPARE(column("SELECT COD_EMPL FROM NM_NOVED ORDER BY COD_EMPL"), (QStringList{"1003", "1004"}));
    }

    // With a comma as separator, the number 1.5 and the text "1.5" both reach the error file as
    // "1,5", and the blank total as 0.
    void withoutActiveContract() {
        FormatSettings().DecimalSeparator = u',';
        load(workbook({"COD_EMPL", "A", "TOTAL"}, {{n(1002), n(1.5), n(2)}, {n(9999), t("1.5"), empty}}));
        QCOMPARE(summary(), QStringLiteral("Proceso terminado con errores.\rLineas Cargadas: 0\rLineas Erradas: 2"));
        QCOMPARE(flags(), 16);
        QVERIFY(form()->BitBtnError->isEnabled());
        QCOMPARE(errorList(), (QStringList{"<b>1002:</b>  " + NoContract, "<b>9999:</b>  " + NoContract}));
        QCOMPARE(fx->LineasArchivoErrores(), (QStringList{"1002\t1,5\t2", "9999\t1,5\t0"}));
        QCOMPARE(fx->Contar("NM_NOVED"), 0);
    }

    void fiveRowsMixed() {
        // Row 2 has no active contract, row 3 loses two service lines to the server.
        trigger("SERVICIO", "BEFORE INSERT ON NM_QORVA WHEN NEW.COD_EMPL = 1003 AND NEW.SER_VICI IN ('B', 'C') "
                            "BEGIN SELECT RAISE(ABORT, 'servicio rechazado'); END");
        load(workbook({"COD_EMPL", "A", "B", "C", "TOTAL"},
                      {{n(1001), n(1), n(2), n(3), n(6)}, {n(1002), n(1), n(1), n(1), n(3)}, {n(1003), n(4), n(5), n(6), n(15)},
                       {n(1004), n(1), empty, n(1), n(2)}, {n(1001), n(0), n(0), n(0), n(0)}}));
        // The failures count refusals and not rows: one for row 2 and two for row 3, whose line is
        // therefore written twice. Rows 1, 4 and 5 are the three loaded, so 3 + 3 exceeds the five
        // rows read.
        QCOMPARE(summary(), QStringLiteral("Proceso terminado con errores.\rLineas Cargadas: 3\rLineas Erradas: 3"));
        QCOMPARE(flags(), 16);
        QCOMPARE(fx->LineasArchivoErrores(), (QStringList{"1002\t1\t1\t1\t3", "1003\t4\t5\t6\t15", "1003\t4\t5\t6\t15"}));
        const QStringList errors = errorList();
        QCOMPARE(errors.size(), 3);
        QVERIFY(errors[1].startsWith("<b>1003:</b>  Error al generar los detalles de servicios: "));
        QVERIFY(errors[1].contains("servicio rechazado"));
        // Row 3's novelty stays although two of its services were refused, so only row 2 is
        // without one.
        QCOMPARE(fx->Contar("NM_NOVED"), 4);
        QCOMPARE(column("SELECT SER_VICI FROM NM_QORVA WHERE COD_EMPL = 1003 ORDER BY rowid"), (QStringList{"UNKNOWN", "A"}));
    }

    // A stop takes effect between rows: the row on screen is finished with its lines and the next
    // is not begun. Totals 0 to 9 tell the rows apart, so 0, 1, 2, 3 proves which four were
    // recorded.
    void stopDuringRow4Of10() {
        QList<TFilaLibro> rows;
        for (int i = 0; i < 10; ++i)
            rows << TFilaLibro{n(1001), n(i), n(i)};
        duringRow(4, [this] {
            QTest::mouseClick(form()->findChild<TFrmInfoP50 *>()->findChild<QAbstractButton *>("BDetenerProceso"), Qt::LeftButton);
        });
        load(workbook({"COD_EMPL", "A", "TOTAL"}, rows));
        QCOMPARE(fx->Contar("NM_NOVED"), 4);
        QCOMPARE(column("SELECT VAL_TOTA FROM NM_NOVED ORDER BY RMT_NOVE"), (QStringList{"0", "1", "2", "3"}));
        QCOMPARE(summary(), QStringLiteral("Proceso terminado exitosamente.\r4"));
    }

    void stopAfterFailures() {
        QList<TFilaLibro> rows{{n(1002), n(1)}, {n(1001), n(2)}, {n(1002), n(3)}, {n(1001), n(4)}, {n(1001), n(5)}};
        // Stops through the window's flag and not its button. Rows 1 and 3 have no contract and
        // row 2 loads, giving 1 and 2; rows 4 and 5 are never reached.
        duringRow(3, [this] { form()->findChild<TFrmInfoP50 *>()->setContinuarProceso(false); });
        load(workbook({"COD_EMPL", "TOTAL"}, rows));
        QCOMPARE(summary(), QStringLiteral("Proceso terminado con errores.\rLineas Cargadas: 1\rLineas Erradas: 2"));
    }

    // An employee that is not a number ends the whole run, unlike one without a contract. Row 1
    // stays recorded, row 2 is still written to the error file, row 4 is not read, and no summary
    // appears.
    void identificationNotANumber() {
        load(workbook({"COD_EMPL", "TOTAL"}, {{n(1001), n(1)}, {n(1002), n(2)}, {t("ABC"), n(3)}, {n(1003), n(4)}}));
        QCOMPARE(fx->Errores, QStringList{CannotRead});
        QCOMPARE(fx->Mensajes.size(), 0);
        QCOMPARE(column("SELECT COD_EMPL FROM NM_NOVED"), QStringList{"1001"});
        QCOMPARE(fx->LineasArchivoErrores(), QStringList{"1002\t2"});
        QVERIFY(form()->BitBtnError->isEnabled());
        // The finishing time is set only by a run that reaches its end, so here it stays at zero.
        QCOMPARE(form()->gDtHorFina, TDateTime(0));
    }

    void cellValues_data() {
        QTest::addColumn<QVariant>("cell");
        // An empty text here means that the run must fail on the cell, which is why a blank cell
        // expects "0" and not "".
        QTest::addColumn<QString>("stored");
        QTest::newRow("dot") << t("1.5") << "1.5";
        QTest::newRow("comma") << t("1,5") << "1.5";
        QTest::newRow("blank text") << t("") << "0";
        // Dot and comma each work alone as the decimal mark, but a text holding both is refused
        // and not read as 1234.5.
        QTest::newRow("grouped") << t("1.234,50") << "";
        QTest::newRow("letters") << t("abc") << "";
        QTest::newRow("past a double") << t("1e999") << "";
    }
    void cellValues() {
        QFETCH(QVariant, cell);
        QFETCH(QString, stored);
        FormatSettings().DecimalSeparator = u',';
        load(workbook({"COD_EMPL", "A", "TOTAL"}, {{n(1001), cell, n(1)}}));
        if (stored.isEmpty()) {
            QCOMPARE(fx->Errores, QStringList{CannotRead});
            QCOMPARE(fx->Contar("NM_QORVA"), 1);   // the line before the bad cell stays
        } else {
            QCOMPARE(fx->Errores, QStringList());
            QCOMPARE(fx->Valor("SELECT VAL_SERV FROM NM_QORVA WHERE SER_VICI = 'A'").toDouble(), stored.toDouble());
        }
    }
    // The total is read before the novelty is posted, so a bad one leaves nothing behind, whereas
    // a bad service cell is found when the novelty and its first line are already recorded.
    void badTotalPostsNothing() {
        load(workbook({"COD_EMPL", "A", "TOTAL"}, {{n(1001), n(1), t("x")}}));
        QCOMPARE(fx->Errores, QStringList{CannotRead});
        QCOMPARE(fx->Contar("NM_NOVED"), 0);
    }

    void workbookCannotBeOpened() {
        // Leaves a line as if from an earlier run, to show that the error file is emptied even
        // when the workbook cannot be opened.
        QFile old(fx->ArchivoErrores());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("1\t2\r\n");
        old.close();
        const QString path = fx->Ruta("Roto.xlsx");
        QFile bad(path);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a workbook");
        bad.close();
        load(path);
        QCOMPARE(fx->Errores, QStringList{"No se puede realizar la conexión con Excel."});
        QCOMPARE(fx->Mensajes.size(), 0);
        QCOMPARE(QFileInfo(fx->ArchivoErrores()).size(), 0);
        QVERIFY(!form()->BitBtnError->isEnabled());
    }

    void headerWithoutRows() {
        load(workbook({"COD_EMPL", "TOTAL"}, {}));
        QCOMPARE(fx->Errores, QStringList{"El Archivo no contiene información."});
        QCOMPARE(fx->Mensajes.size(), 0);
        QCOMPARE(fx->LineasArchivoErrores(), QStringList());
        QVERIFY(!form()->BitBtnError->isEnabled());
    }

    void errorFileCannotBeWritten() {
        // Without its folder the error file cannot be created, whatever the rights of the user
        // running the test.
        QDir(fx->Ruta("Tolm/nm/wrk")).removeRecursively();
        load(workbook({"COD_EMPL", "TOTAL"}, {{n(1002), n(1)}}));
        // Put back before the first check, because a failing check leaves the test at once and
        // later tests need the folder.
        QDir(fx->Home()).mkpath("Tolm/nm/wrk");
        QCOMPARE(summary(), QStringLiteral("Proceso terminado con errores.\rLineas Cargadas: 0\rLineas Erradas: 1"));
        QCOMPARE(fx->Errores.size(), 1);
        QVERIFY(fx->Errores[0].contains("ZNmQorva_LineaErr.bat"));
        QVERIFY(!QDir(fx->Ruta("Tolm/nm/wrk")).entryList(QDir::Files).size());
        // The summary was already shown when the write failed, but the finishing time was not set.
        // The list and the workbook connection are released all the same.
        QCOMPARE(form()->gDtHorFina, TDateTime(0));
        QVERIFY(!form()->gSlLineasErradas);
        QVERIFY(!DtmNmQorva->ADOConnection->Connected());
    }

    void twoAndOneColumns() {
        load(workbook({"COD_EMPL", "TOTAL"}, {{n(1001), n(8)}}));
        QCOMPARE(column("SELECT SER_VICI FROM NM_QORVA"), QStringList{"UNKNOWN"});
        // Clears the first load's message and rows, so that summary sees one message and the
        // queries see only the second load.
        fx->Mensajes.clear();
        fx->BorrarCargues();
        load(workbook({"COD_EMPL"}, {{n(1003)}}));
        QCOMPARE(summary(), QStringLiteral("Proceso terminado exitosamente.\r1"));
        // With a single column the first cell is also the last, so the employee number 1003 is
        // recorded as the amount too.
        QCOMPARE(column("SELECT VAL_CUOT || '|' || VAL_TOTA || '|' || SAL_NOVE FROM NM_NOVED"), QStringList{"1003.0|1003.0|1003.0"});
        QCOMPARE(column("SELECT SER_VICI FROM NM_QORVA"), QStringList{"UNKNOWN"});
    }

    // A refused "UNKNOWN" line does not hold back the services after it, yet the row counts as
    // failed and goes to the error file.
    void unknownLineRefused() {
        trigger("UNKNOWN", "BEFORE INSERT ON NM_QORVA WHEN NEW.SER_VICI = 'UNKNOWN' BEGIN SELECT RAISE(ABORT, 'sin nombre'); END");
        load(workbook({"COD_EMPL", "A", "B", "TOTAL"}, {{n(1001), n(1), n(2), n(3)}}));
        QCOMPARE(column("SELECT SER_VICI FROM NM_QORVA ORDER BY rowid"), (QStringList{"A", "B"}));
        QCOMPARE(fx->LineasArchivoErrores(), QStringList{"1001\t1\t2\t3"});
    }

    void thirdOfFiveRefused() {
        trigger("S3", "BEFORE INSERT ON NM_QORVA WHEN NEW.SER_VICI = 'S3' BEGIN SELECT RAISE(ABORT, 'S3 no'); END");
        load(workbook({"COD_EMPL", "S1", "S2", "S3", "S4", "S5", "TOTAL"}, {{n(1001), n(1), n(2), n(3), n(4), n(5), n(15)}}));
        QCOMPARE(column("SELECT SER_VICI FROM NM_QORVA ORDER BY rowid"), (QStringList{"UNKNOWN", "S1", "S2", "S4", "S5"}));
        // The row is not counted as loaded although its novelty and four of its lines remain.
        QCOMPARE(summary(), QStringLiteral("Proceso terminado con errores.\rLineas Cargadas: 0\rLineas Erradas: 1"));
    }

    // Both loads post novelties with the same key, so this checks that the second load's lines
    // hang under the newer number, two lines under each, and do not pile up under one.
    void secondLoadHangsUnderNewNovelty() {
        const QString path = workbook({"COD_EMPL", "A", "TOTAL"}, {{n(1001), n(1), n(1)}});
        load(path);
        load(path);
        QCOMPARE(fx->Mensajes.size(), 2);
        const QStringList numbers = column("SELECT RMT_NOVE FROM NM_NOVED ORDER BY RMT_NOVE");
        QCOMPARE(numbers.size(), 2);
        QCOMPARE(column("SELECT COUNT(*) FROM NM_QORVA GROUP BY RMT_NOVE ORDER BY RMT_NOVE"), (QStringList{"2", "2"}));
        QVERIFY(numbers[1].toInt() > numbers[0].toInt());
    }

    void noveltyRefused() {
        trigger("NOVEDAD", "BEFORE INSERT ON NM_NOVED WHEN NEW.COD_EMPL = 1003 BEGIN SELECT RAISE(ABORT, 'novedad bloqueada'); END");
        load(workbook({"COD_EMPL", "A", "TOTAL"}, {{n(1003), n(1), n(1)}, {n(1001), n(2), n(2)}}));
        QCOMPARE(summary(), QStringLiteral("Proceso terminado con errores.\rLineas Cargadas: 1\rLineas Erradas: 1"));
        const QStringList errors = errorList();
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].startsWith("<b>1003:</b>  Error al insertar en novedades: "));
        QVERIFY(errors[0].contains("novedad bloqueada"));
        // No service line is tried for a refused novelty, as there is no number to hang it under,
        // and the run goes on to the next row.
        QCOMPARE(column("SELECT DISTINCT COD_EMPL FROM NM_QORVA"), QStringList{"1001"});
    }

    // The server keeps the novelty under another type, so the read-back finds nothing: the number
    // handed back with the posted row holds, and only without it is the novelty a failure.
    void readBackFindsNothing_data() {
        QTest::addColumn<bool>("numeroPublicado");
        QTest::newRow("number handed back") << true;
        QTest::newRow("no number handed back") << false;
    }
    void readBackFindsNothing() {
        QFETCH(bool, numeroPublicado);
        server.SinNumeroPublicado = !numeroPublicado;
        // The read-back asks for type 'V', so changing the type right after the insert hides the
        // novelty from it.
        trigger("TIPO", "AFTER INSERT ON NM_NOVED WHEN NEW.COD_EMPL = 1003 BEGIN "
                        "UPDATE NM_NOVED SET TIP_NOVE = 'X' WHERE COD_EMPR = NEW.COD_EMPR AND RMT_NOVE = NEW.RMT_NOVE; END");
        load(workbook({"COD_EMPL", "A", "TOTAL"}, {{n(1003), n(1), n(1)}, {n(1001), n(2), n(2)}}));
        const QString lines1003 = "SELECT COUNT(*) FROM NM_QORVA Q JOIN NM_NOVED N ON N.COD_EMPR = Q.COD_EMPR AND "
                                  "N.RMT_NOVE = Q.RMT_NOVE WHERE N.COD_EMPL = 1003 AND Q.COD_EMPL = 1003";
        if (numeroPublicado) {
            QCOMPARE(summary(), QStringLiteral("Proceso terminado exitosamente.\r2"));
            QCOMPARE(fx->Valor(lines1003).toInt(), 2);
            QCOMPARE(fx->LineasArchivoErrores(), QStringList());
            return;
        }
        QCOMPARE(summary(), QStringLiteral("Proceso terminado con errores.\rLineas Cargadas: 1\rLineas Erradas: 1"));
        QCOMPARE(errorList(), QStringList{"<b>1003:</b>  Error al insertar en novedades: no se encontró el número de la novedad grabada."});
        // The second condition also catches lines posted under number 0, which a missing number
        // could turn into.
        QCOMPARE(fx->Valor("SELECT COUNT(*) FROM NM_QORVA WHERE COD_EMPL = 1003 OR RMT_NOVE = 0").toInt(), 0);
        QCOMPARE(fx->LineasArchivoErrores(), QStringList{"1003\t1\t1"});
    }

    // Another workstation posts a novelty of the same key right after each of this run's: the
    // read-back finds the other's, and the lines still hang under the novelty this run posted.
    void readBackFindsAnotherNovelty() {
        // The condition on ACT_USUA keeps the trigger from answering its own insert. Adding 1000
        // makes the other novelty the highest of the key, and so the one that MAX returns.
        trigger("OTRA", "AFTER INSERT ON NM_NOVED WHEN NEW.ACT_USUA <> 'OTRA' BEGIN "
                        "INSERT INTO NM_NOVED (COD_EMPR, RMT_NOVE, COD_EMPL, NRO_CONT, COD_CONC, FEC_PAGO, TIP_NOVE, EST_NOVE, "
                        "ACT_USUA, ACT_HORA, ACT_ESTA) VALUES (NEW.COD_EMPR, NEW.RMT_NOVE + 1000, NEW.COD_EMPL, NEW.NRO_CONT, "
                        "NEW.COD_CONC, NEW.FEC_PAGO, 'V', 'D', 'OTRA', NEW.ACT_HORA, 'A'); END");
        load(workbook({"COD_EMPL", "A", "TOTAL"}, {{n(1001), n(1), n(1)}, {n(1001), n(2), n(2)}}));
        QCOMPARE(summary(), QStringLiteral("Proceso terminado exitosamente.\r2"));
        // The left join keeps novelties without lines, which is how the OTRA rows show 0. If the
        // first novelty were 1, the other's would be 1001 and the second would have to come after
        // it, as the expected order shows.
        QCOMPARE(column("SELECT N.ACT_USUA || '|' || COUNT(Q.RMT_NOVE) || '|' || IFNULL(SUM(Q.VAL_SERV), 0) FROM NM_NOVED N "
                        "LEFT JOIN NM_QORVA Q ON Q.COD_EMPR = N.COD_EMPR AND Q.RMT_NOVE = N.RMT_NOVE "
                        "GROUP BY N.RMT_NOVE ORDER BY N.RMT_NOVE"),
                 (QStringList{"CARGUE01|2|1.0", "OTRA|0|0", "CARGUE01|2|2.0", "OTRA|0|0"}));
    }

    void serverTimeLostDuringRun() {
        // Each post needs a server time of its own, so with the first one spent at the start both
        // rows fail before reaching the database, and the run still goes through to its summary.
        server.FechasPermitidas = 1;   // the run's start only
        load(workbook({"COD_EMPL", "A", "TOTAL"}, {{n(1001), n(1), n(1)}, {n(1003), n(1), n(1)}}));
        QCOMPARE(summary(), QStringLiteral("Proceso terminado con errores.\rLineas Cargadas: 0\rLineas Erradas: 2"));
        const QStringList errors = errorList();
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors[0], QStringLiteral("<b>1001:</b>  Error al insertar en novedades: Conexión con el servidor perdida."));
        QCOMPARE(fx->Contar("NM_NOVED"), 0);
    }

    void serverTimeLostAtStart() {
        DtmGnLibre->InicLog();
        // An entry from before the run: it must survive, since the server's time is asked for
        // before the log or the error file is touched.
        DtmGnLibre->GrabarLogCli(QVariant(7.0), "anterior");
        server.FechasPermitidas = 0;
        // Enabled by hand, because otherwise finding it disabled afterwards would prove nothing.
        form()->BitBtnError->setEnabled(true);
        load(workbook({"COD_EMPL", "TOTAL"}, {{n(1001), n(1)}}));
        QCOMPARE(fx->Errores, QStringList{"Conexión con el servidor perdida."});
        QVERIFY(!form()->BitBtnError->isEnabled());
        QCOMPARE(errorList(), QStringList{"<b>7:</b>  anterior"});
        QVERIFY(!QFileInfo::exists(fx->ArchivoErrores()));
        QCOMPARE(fx->Contar("NM_NOVED"), 0);
    }

    void secondAcceptIgnoredDuringRun() {
        QList<TFilaLibro> rows;
        for (int i = 0; i < 4; ++i)
            rows << TFilaLibro{n(1001), n(i)};
        bool wasRunning = false;
        // Capturing locals by reference works because the action runs inside load, while this
        // function is still active. The flag also proves that the action ran at all.
        duringRow(2, [&] {
            wasRunning = form()->RunInProgress();
            fx->Aceptar();
        });
        load(workbook({"COD_EMPL", "TOTAL"}, rows));
        QVERIFY(wasRunning);
        QVERIFY(!form()->RunInProgress());
        // A second run would have shown another message and recorded eight novelties instead of
        // four.
        QCOMPARE(fx->Mensajes.size(), 1);
        QCOMPARE(fx->Contar("NM_NOVED"), 4);
    }

    void errorReportAfterRun() {
        load(workbook({"COD_EMPL", "TOTAL"}, {{n(1002), n(1)}, {n(9999), n(2)}}));
        QVERIFY(form()->BitBtnError->isEnabled());
        // Differs from the company 1 used elsewhere, so the check on gSmCodigoEmpresa can tell
        // that the value was taken when the report was opened.
        Application().setTag(3);   // the report follows the current company
        QStringList reportLines;
        // Takes the place of showing the dialog, so nothing waits for a user; the pages are read
        // while the report is still prepared. The texts come out without the bold marks of the
        // error list.
        fx->Modal = [&](QDialog *) {
            for (const TPreparedPage &page : DtmGnLibre->RptErrores->PreparedPages())
                for (const TPreparedObject &object : page.Objects)
                    if (object.Name == "QryErroresTEX_EROR")
                        reportLines << object.Text();
            return int(mrOk);
        };
        QTest::mouseClick(form()->BitBtnError, Qt::LeftButton);
        // The function refers to a local of this test and the fixture outlives it, so it is
        // removed before the test ends.
        fx->Modal = nullptr;
        Application().setTag(1);
        QCOMPARE(fx->Errores, QStringList());
        QCOMPARE(reportLines, (QStringList{"1002:  " + NoContract, "9999:  " + NoContract}));
        QCOMPARE(DtmGnLibre->gSmCodigoEmpresa, qint16(3));
        QCOMPARE(DtmGnLibre->QryGnDloge->Params().ParamByName("PIN_RMT_LOGP")->AsInteger(), gInSessionID);
    }

    // Unloading in the middle of a run acts as a stop: row 2 is finished, the summary is shown,
    // and only then is the form freed.
    void closeDuringRunWaitsForIt() {
        QList<TFilaLibro> rows;
        for (int i = 0; i < 6; ++i)
            rows << TFilaLibro{n(1001), n(i)};
        QPointer<TFrmNmQorva> watched = form();
        QPointer<TFrmInfoP50> info;
        duringRow(2, [&] {
            info = form()->findChild<TFrmInfoP50 *>();
            ZBrUnLoadDll();
            QVERIFY(watched);   // not freed under the run
        });
        load(workbook({"COD_EMPL", "TOTAL"}, rows));
        QCOMPARE(fx->Contar("NM_NOVED"), 2);
        QVERIFY(!info);
        QCOMPARE(summary(), QStringLiteral("Proceso terminado exitosamente.\r2"));
        // The form goes only when events are processed after load has returned, so this waits for
        // it; the progress window has to be gone already.
        QTRY_VERIFY(!watched);
        QVERIFY(!FrmNmQorva);
    }
};

QTEST_MAIN(TestLoadRun)
#include "tst_run.moc"
