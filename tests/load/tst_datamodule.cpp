// The load's data module: its stored description, and the audit rule that every post of the two
// writable data sets runs, with the server's time fetched afresh for each post.
#include <QSqlQuery>
#include <QTest>
#include "LoadFixture.h"
#include "tests/suite/framework/TestServer.h"
#include "load/DNmQorva.h"
#include "load/UNmQorva.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/sheet/ADODB.h"
#include "platform/ui/Forms.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"
#include "suite/framework/Ugnproce.h"

class TestLoadDataModule : public QObject {
    Q_OBJECT
private:
    // One fixture, and with it one open module, serves all tests of the class. They share its data
    // sets, so a test has to leave none of them in the middle of an insert; rows and server
    // counters are reset by init().
    TLoadFixture *fx = nullptr;
    TTestServer server;

    // A novelty of employee 1001 (active contract C-1001-1) under concept 501.
    void appendNovelty(VClientDataSet *ds) {
        // Reopening gives an empty data set. The new row is left unposted, so that the caller can
        // set the server's behaviour first and then post or cancel. The company and the audit
        // fields are not filled here, because the tests check that the post fills them.
        ds->Close();
        ds->Open();
        ds->Append();
        // The number goes in as 0; a test that needs the stored one reads it back from the table
        // after the post.
        ds->FieldByName("rmt_nove")->setAsInteger(0);
        ds->FieldByName("cod_empl")->setAsFloat(1001);
        ds->FieldByName("nro_cont")->setAsString("C-1001-1");
        ds->FieldByName("cod_conc")->setAsInteger(501);
        ds->FieldByName("fec_pago")->setAsDateTime(EncodeDate(2024, 1, 15));
        ds->FieldByName("tip_nove")->setAsString("V");
        ds->FieldByName("est_nove")->setAsString("D");
    }

private slots:
    void initTestCase() {
        fx = new TLoadFixture;
        // The user has nine characters on purpose: the audit field holds eight, so the tests
        // expect AUDITOR9 in it.
        fx->Abrir(1, QStringLiteral("AUDITOR9X"));
        // The form exists only after Abrir(), so the test server can be put in place no earlier.
        // From here on it answers the requests for the time and counts them.
        FrmNmQorva->DCOMCnction->setAppServer(&server);
    }
    // The server is a member of the test object and outlives this call, so the form is closed
    // while the server it points to still exists.
    void cleanupTestCase() { delete fx; }
    void init() {
        fx->BorrarCargues();
        // A test may set the allowance to 0 to make the time request fail; putting -1 back keeps
        // that from reaching the next test.
        server.FechasPermitidas = -1;
        server.FechasPedidas = 0;
        server.Reloj = 0;
    }

    void components() {
        QStringList names;
        // Qt lists children in the order they were added, so the comparison below also fixes the
        // order of the components. Fields are children too and are left out, as fields() checks
        // them.
        for (QObject *c : DtmNmQorva->children())
            if (!qobject_cast<TField *>(c))
                names << c->objectName();
        QCOMPARE(DtmNmQorva->objectName(), QStringLiteral("DtmNmQorva"));
        QCOMPARE(names, (QStringList{"QryBiEmple", "ADOConnection", "ADOQuery", "QryNmConce", "DtsNmConce",
                                     "QryNmContr", "QryNmNoved", "QryNmQorva"}));
        QCOMPARE(DtmNmQorva->DtsNmConce->DataSet(), static_cast<TDataSet *>(DtmNmQorva->QryNmConce));
    }

    void statements_data() {
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QStringList>("lines");
        // The lines are compared character by character, so the blanks at the ends of some lines
        // belong to the expected text.
        QTest::newRow("employees") << "QryBiEmple" << "DtsPBiEmple"
            << QStringList{"SELECT COD_EMPR, COD_EMPL, NOM_EMPL, APE_EMPL ", "FROM BI_EMPLE ", "WHERE 1 = 0"};
        QTest::newRow("concept") << "QryNmConce" << "DtsPNmConce"
            << QStringList{"SELECT COD_CONC, NOM_CONC", "FROM NM_CONCE", "WHERE (COD_EMPR = :P_COD_EMPR) AND",
                           "(COD_CONC = :P_COD_CONC)"};
        QTest::newRow("contract") << "QryNmContr" << "DtsPNmContr"
            << QStringList{"SELECT C.COD_EMPL, E.NOM_EMPL, E.APE_EMPL, C.NRO_CONT,", "C.COD_CCOS",
                           "FROM NM_CONTR C, BI_EMPLE E", "WHERE (C.COD_EMPR = E.COD_EMPR) AND",
                           "(C.COD_EMPL = E.COD_EMPL) AND", "(C.IND_ACTI <> 'I') AND",
                           "(C.COD_EMPR = :P_COD_EMPR) AND", "(C.COD_EMPL = :P_COD_EMPL)"};
        // The condition 1 = 0 is true for no row: opening the data set brings its columns and
        // nothing else, whatever the table holds. That makes it fit for appending, as
        // emptyForAppending() checks.
        QTest::newRow("novelties") << "QryNmNoved" << "DtsPNmNoved" << QStringList{"SELECT * FROM NM_NOVED", "WHERE 1 = 0"};
        QTest::newRow("service lines") << "QryNmQorva" << "DtsPNmQorva" << QStringList{"SELECT * FROM NM_QORVA", "WHERE 1 = 0"};
    }
    void statements() {
        QFETCH(QString, dataSet);
        QFETCH(QString, provider);
        QFETCH(QStringList, lines);
        auto *ds = DtmNmQorva->findChild<VClientDataSet *>(dataSet);
        QCOMPARE(ds->ProviderName(), provider);
        QCOMPARE(ds->SQL(), lines);
        // The command text is the lines with CR LF after each, the last one included: "SELECT *
        // FROM NM_NOVED", CR LF, "WHERE 1 = 0", CR LF.
        QCOMPARE(ds->CommandText(), lines.join("\r\n") + "\r\n");
        QCOMPARE(ds->Company(), 0);
        QVERIFY(!ds->VAuditFields());
    }

    void params_data() {
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("types");
        QTest::newRow("concept") << "QryNmConce" << QStringList{"P_COD_EMPR", "P_COD_CONC"} << QList<int>{ftSmallint, ftSmallint};
        QTest::newRow("contract") << "QryNmContr" << QStringList{"P_COD_EMPR", "P_COD_EMPL"} << QList<int>{ftSmallint, ftFloat};
        QTest::newRow("novelties") << "QryNmNoved" << QStringList{} << QList<int>{};
    }
    void params() {
        QFETCH(QString, dataSet);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, types);
        auto *ds = DtmNmQorva->findChild<VClientDataSet *>(dataSet);
        // The count is compared first; a difference leaves the function here, so the loop does not
        // index past the end of the parameters.
        QCOMPARE(ds->Params().Count(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(ds->Params()[i]->Name(), names[i]);
            QCOMPARE(int(ds->Params()[i]->DataType()), types[i]);
            QCOMPARE(ds->Params()[i]->ParamType(), ptInput);
        }
    }

    void fields_data() {
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("layout");
        // Each entry is the field's name, the number of its type and its size: NRO_CONT:2:12 is a
        // field of type number 2 with size 12. The fields are compared in order and with case,
        // hence the small letters for the novelties and capitals for the service lines.
        QTest::newRow("employees") << "QryBiEmple" << "COD_EMPR:4:0 COD_EMPL:10:0 NOM_EMPL:2:25 APE_EMPL:2:40";
        QTest::newRow("concept") << "QryNmConce" << "COD_CONC:4:0 NOM_CONC:2:40";
        QTest::newRow("contract") << "QryNmContr" << "COD_EMPL:10:0 NOM_EMPL:2:25 APE_EMPL:2:40 NRO_CONT:2:12 COD_CCOS:4:0";
        QTest::newRow("novelties") << "QryNmNoved"
            << "cod_empr:4:0 rmt_nove:5:0 cod_empl:10:0 nro_cont:2:12 cod_conc:4:0 sec_conc:4:0 fec_pago:16:0 "
               "fec_real:16:0 tip_nove:2:1 can_nove:10:0 val_cuot:10:0 num_cuot:4:0 val_tota:10:0 sal_nove:10:0 "
               "for_vaca:2:25 for_pri1:2:25 for_pri2:2:25 for_cesa:2:25 cod_ccos:4:0 cod_terc:10:0 abr_apli:2:2 "
               "sec_apli:5:0 obs_erva:2:40 est_nove:2:1 act_usua:2:8 act_hora:16:0 act_esta:2:1";
        QTest::newRow("service lines") << "QryNmQorva"
            << "ACT_USUA:2:8 ACT_HORA:16:0 ACT_ESTA:2:1 COD_EMPR:4:0 COD_EMPL:10:0 NRO_CONT:2:12 RMT_NOVE:5:0 "
               "FEC_NOVE:16:0 COD_CONC:4:0 SER_VICI:2:255 VAL_SERV:10:0 OBS_ERVA:2:255";
    }
    void fields() {
        QFETCH(QString, dataSet);
        QFETCH(QString, layout);
        auto *ds = DtmNmQorva->findChild<VClientDataSet *>(dataSet);
        QStringList seen;
        for (TField *f : ds->Fields()) {
            seen << QStringLiteral("%1:%2:%3").arg(f->FieldName()).arg(int(f->DataType())).arg(f->Size());
            // A field's object name is the data set's name followed by the field's own, such as
            // QryNmConceCOD_CONC, which tells apart equally named fields of different data sets.
            QCOMPARE(f->objectName(), dataSet + f->FieldName());
        }
        QCOMPARE(seen.join(u' '), layout);
    }

    void emptyForAppending() {
        for (VClientDataSet *ds : {DtmNmQorva->QryNmNoved, DtmNmQorva->QryNmQorva}) {
            ds->Close();
            ds->Open();
            QVERIFY(ds->IsEmpty());
            QCOMPARE(ds->State(), dsBrowse);
        }
    }

    void auditOfInsert() {
        // The tag is the company that the post must write into cod_empr; appendNovelty() leaves
        // that field unset.
        Application().setTag(1);
        VClientDataSet *ds = DtmNmQorva->QryNmNoved;
        appendNovelty(ds);
        // A server clock far from the workstation's: the stamp can only come from the server.
        server.Reloj = EncodeDate(2031, 3, 4) + EncodeTime(5, 6, 7, 0);
        ds->Post();
        // One post asks for the time exactly once. The fields are then checked in the data set,
        // and again in the table through the fixture's own connection, which shows that the values
        // were also stored.
        QCOMPARE(server.FechasPedidas, 1);
        QCOMPARE(ds->FieldByName("act_hora")->AsDateTime(), EncodeDate(2031, 3, 4) + EncodeTime(5, 6, 7, 0));
        QCOMPARE(ds->FieldByName("act_esta")->AsString(), QStringLiteral("A"));
        QCOMPARE(ds->FieldByName("cod_empr")->AsInteger(), 1);
        QCOMPARE(ds->FieldByName("act_usua")->AsString(), QStringLiteral("AUDITOR9"));
        QSqlQuery row(fx->Db());
        QVERIFY(row.exec("SELECT ACT_ESTA, COD_EMPR, ACT_USUA, ACT_HORA FROM NM_NOVED"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("A"));
        QCOMPARE(row.value(1).toInt(), 1);
        QCOMPARE(row.value(2).toString(), QStringLiteral("AUDITOR9"));
        QVERIFY(row.value(3).toString().startsWith(QStringLiteral("2031-03-04")));
        // A second row would mean that the single post had inserted twice.
        QVERIFY(!row.next());
    }

    void everyPostFetchesTheTime() {
        VClientDataSet *ds = DtmNmQorva->QryNmQorva;
        ds->Close();
        ds->Open();
        // The service lines below carry the number of a stored novelty, so one is posted first.
        // That post asks for the time as well: one request here and two for the services make the
        // 3 expected further down.
        appendNovelty(DtmNmQorva->QryNmNoved);
        DtmNmQorva->QryNmNoved->Post();
        const int rmt = fx->Valor("SELECT MAX(RMT_NOVE) FROM NM_NOVED").toInt();
        server.Reloj = EncodeDate(2031, 3, 4);
        for (const char *service : {"A", "B"}) {
            ds->Append();
            ds->FieldByName("COD_EMPL")->setAsFloat(1001);
            ds->FieldByName("NRO_CONT")->setAsString("C-1001-1");
            ds->FieldByName("RMT_NOVE")->setAsInteger(rmt);
            ds->FieldByName("FEC_NOVE")->setAsDateTime(EncodeDate(2024, 1, 15));
            ds->FieldByName("COD_CONC")->setAsInteger(501);
            ds->FieldByName("SER_VICI")->setAsString(service);
            ds->Post();
        }
        QCOMPARE(server.FechasPedidas, 3);
        QCOMPARE(fx->Contar("NM_QORVA"), 2);
        QSqlQuery times(fx->Db());
        // Sorting by service gives A before B, which is the order of posting, so the stamps come
        // in the order of their requests.
        QVERIFY(times.exec("SELECT ACT_HORA FROM NM_QORVA ORDER BY SER_VICI"));
        QStringList stamps;
        // The first 19 characters reach down to the seconds, and the T between date and time
        // becomes a blank, so that either way of storing the time compares equal.
        while (times.next())
            stamps << times.value(0).toString().left(19).replace(u'T', u' ');
        // The two stamps are one second apart. If the second post had reused the time fetched for
        // the first, both would read 00:00:00.
        QCOMPARE(stamps, (QStringList{"2031-03-04 00:00:00", "2031-03-04 00:00:01"}));
        QCOMPARE(fx->Valor("SELECT COUNT(*) FROM NM_QORVA WHERE ACT_ESTA = 'A' AND COD_EMPR = 1 AND ACT_USUA = 'AUDITOR9'").toInt(), 2);
    }

    void timeFailureFailsThePost() {
        server.FechasPermitidas = 0;
        VClientDataSet *ds = DtmNmQorva->QryNmNoved;
        appendNovelty(ds);
        // The error has to come out of Post() and not be swallowed. Afterwards the row is still
        // being inserted, with act_esta already A but act_hora null: the mark is set before the
        // time is asked for, and nothing reaches the table.
        QVERIFY_THROWS_EXCEPTION(Exception, ds->Post());
        QCOMPARE(ds->State(), dsInsert);
        QCOMPARE(ds->FieldByName("act_esta")->AsString(), QStringLiteral("A"));
        QVERIFY(ds->FieldByName("act_hora")->IsNull());
        QCOMPARE(fx->Contar("NM_NOVED"), 0);
        // Gives up the pending row, since the next test uses the same data set.
        ds->Cancel();
    }

    void editBranchMarksM() {
        // The load only inserts; the rule still marks an edited row and stamps it again.
        VClientDataSet *ds = DtmNmQorva->QryNmConce;
        ds->Close();
        ds->Params().ParamByName("P_COD_EMPR")->setAsSmallInt(1);
        ds->Params().ParamByName("P_COD_CONC")->setAsSmallInt(501);
        ds->Open();
        // A data set in memory with just the four columns looked at here can be brought into the
        // edit state without a stored row.
        TClientDataSet memory;
        memory.AddFieldDef("ACT_ESTA", ftString, 1);
        memory.AddFieldDef("COD_EMPR", ftSmallint);
        memory.AddFieldDef("ACT_HORA", ftDateTime);
        memory.AddFieldDef("ACT_USUA", ftString, 8);
        memory.CreateDataSet();
        memory.Append();
        // Company 5 differs from the application's tag, 1, so the check below shows that editing
        // keeps the row's company and does not write the current one over it.
        memory.FieldByName("COD_EMPR")->setAsInteger(5);
        memory.Post();
        memory.Edit();
        // The handler is called directly, as the memory data set is not connected to it. The
        // Post() above therefore asked for no time, and the single request counted below comes
        // from this call.
        DtmNmQorva->QryNmQorvaBeforePost(&memory);
        QCOMPARE(memory.FieldByName("ACT_ESTA")->AsString(), QStringLiteral("M"));
        QCOMPARE(memory.FieldByName("COD_EMPR")->AsInteger(), 5);
        QCOMPARE(memory.FieldByName("ACT_USUA")->AsString(), QStringLiteral("AUDITOR9"));
        QVERIFY(!memory.FieldByName("ACT_HORA")->IsNull());
        QCOMPARE(server.FechasPedidas, 1);
        ds->Close();
    }
};

QTEST_MAIN(TestLoadDataModule)
#include "tst_datamodule.moc"
