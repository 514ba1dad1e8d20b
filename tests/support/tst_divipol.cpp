// Political-division names: from the library's four lists, loaded once through the application
// server, and from the server's DiviPol method, on the demo database with the places below, on
// SQLite and on PostgreSQL. Both ways must give the same names for the same codes.
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include "ServerFixture.h"
#include "platform/db/ADSql.h"
#include "platform/db/DBClient.h"
#include "platform/rtl/Variants.h"
#include "suite/components/VClientDataSet.h"
#include "support/UGnLibre.h"

namespace {

// Places the demo data lacks: a country whose code the lists leave out, a department code that two
// countries use, a locality code used under one municipality only, and a locality that hangs from
// its department directly (municipality 0), which the department list takes for the department.
struct TPais {
    // Bound as a smallint when inserted, so the code has to fit in 16 bits.
    int Pais;
    const char *Nombre;
};
// The row exists in GN_PAISE, yet the case for country -1 expects no name. It shows that the lists
// leave the code out, not that the table lacks it.
const TPais Paises[] = {{-1, "PAIS ANULADO"}};

struct TLugar {
    // The four codes form the key from the top down, and a 0 marks a level that the row does not
    // reach: {58, 1, 0, 0} is a department, {58, 1, 1, 0} a municipality, {57, 5, 2, 7} a
    // locality.
    int Pais, Dpto, Mpio, Loca;
    const char *Nombre;
};
// The cases in Places() rest on these rows, so changing a code or a name here means changing the
// expected names there too.
const TLugar Lugares[] = {
    {58, 1, 0, 0, "DISTRITO CAPITAL"}, {58, 1, 1, 0, "CARACAS"},    {57, 5, 2, 0, "ENVIGADO"},
    {57, 5, 2, 7, "LAS VEGAS"},        {58, 2, 0, 4, "ISLA DE COCHE"},
};

// Inserts through a connection of its own, straight into the database, so the requests the tests
// count on the server do not include these. It has to run before the lists load, because a loaded
// list is not read again.
void AgregarLugares(const TTestDatabase &database) {
    TADConnection conexion;
    conexion.setParams(database.ConnectionParams());
    for (const TPais &p : Paises) {
        TParams params;
        params.CreateParam(ftSmallint, "P")->setAsSmallInt(p.Pais);
        params.CreateParam(ftString, "N")->setAsString(p.Nombre);
        conexion.ExecSQL("INSERT INTO GN_PAISE (COD_PAIS, NOM_PAIS) VALUES (:P, :N)", params);
    }
    // The name goes into NOM_MPIO whatever the level of the place, so a department's or a
    // locality's name is stored in that column as well.
    for (const TLugar &l : Lugares) {
        TParams params;
        params.CreateParam(ftSmallint, "P")->setAsSmallInt(l.Pais);
        params.CreateParam(ftSmallint, "D")->setAsSmallInt(l.Dpto);
        params.CreateParam(ftSmallint, "M")->setAsSmallInt(l.Mpio);
        params.CreateParam(ftSmallint, "L")->setAsSmallInt(l.Loca);
        params.CreateParam(ftString, "N")->setAsString(l.Nombre);
        conexion.ExecSQL("INSERT INTO GN_DIVIP (COD_PAIS, COD_DPTO, COD_MPIO, COD_LOCA, NOM_MPIO) "
                         "VALUES (:P, :D, :M, :L, :N)",
                         params);
    }
}

// The text expected for a code that is not found. A locality given as Null or 0 is different: it
// yields an empty text.
const QString NoExiste = "NO EXISTE";

}   // namespace

// The databases are kept per engine for the whole run, while the library object is new for each
// test. A test therefore starts with no list loaded, but with server counters that earlier tests
// have already moved.
class TestDiviPol : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void localQuerysNames_data();
    void localQuerysNames();
    void diviPolNames_data();
    void diviPolNames();
    void listsLoadOnceThroughTheServer();
    void aSecondConnectionUsesTheLoadedLists();
    void searchesMoveTheListOnlyWhenFound();
    void aListThatCannotOpenIsLoadedOnTheNextCall();
    void diviPolSendsNullCodesAsZero();
    void diviPolWithoutFieldsStillAsksTheServer();
    void diviPolFailureCarriesTheServersMessage_data();
    void diviPolFailureCarriesTheServersMessage();
    void diviPolStopsAtTheFieldItCannotFill_data();
    void diviPolStopsAtTheFieldItCannotFill();

private:
    // One table of cases for both ways of getting the names, so the two tests cannot drift apart
    // in what they expect.
    void Places();
    TServerFixture &Fixture();
    TClientDataSet *Destino();
    QStringList Nombres();   // the destination's fields, in order

    QTemporaryDir FHome;
    std::map<QString, std::unique_ptr<TServerFixture>> FFixtures;   // one database per engine, kept
    std::unique_ptr<TDtmGnLibre> FLib;
    // Owned here and replaced by each call to Destino(), so a pointer from an earlier call is no
    // longer valid.
    std::unique_ptr<TClientDataSet> FDestino;
};

// Global data: QtTest runs the test functions once per engine row, combined with the rows of their
// own data functions.
void TestDiviPol::initTestCase_data() { AddEngineRows(); }

void TestDiviPol::initTestCase() {
    QVERIFY(FHome.isValid());
    // Set before init() builds the first fixture or library object, so that code reading the
    // variable finds the temporary directory.
    qputenv("ZORBIX_HOME", FHome.path().toUtf8());
}

// Builds the database of the current engine on first use and returns the same one afterwards. It
// needs the global row, so it can be called just while a test, its init() or its cleanup() runs.
TServerFixture &TestDiviPol::Fixture() {
    QFETCH_GLOBAL(QString, engine);
    // A reference to the map's slot: operator[] creates it empty for a new engine, and the
    // assignment below fills it in place.
    std::unique_ptr<TServerFixture> &fixture = FFixtures[engine];
    if (!fixture) {
        fixture = std::make_unique<TServerFixture>(engine);
        AgregarLugares(fixture->Database);
    }
    return *fixture;
}

void TestDiviPol::init() {
    // The skip has to come first, or Fixture() would try to create a database on an engine that is
    // not there.
    SKIP_UNAVAILABLE_ENGINE();
    Fixture();
    FLib = std::make_unique<TDtmGnLibre>();
}

void TestDiviPol::cleanup() {
    FDestino.reset();
    FLib.reset();
    // The fixtures outlive the test, so what it set on the counting server has to go. An Answer
    // left behind could hold references to local variables of a finished test, and a
    // FailingRequest could break a later one.
    for (auto &[engine, fixture] : FFixtures) {
        fixture->Counting.Answer = nullptr;
        fixture->Counting.FailingRequest = 0;
    }
}

void TestDiviPol::cleanupTestCase() { FFixtures.clear(); }

// The row being edited of a data set with a field for each name.
TClientDataSet *TestDiviPol::Destino() {
    // The fields are created from the definitions, so these are added before CreateDataSet().
    FDestino = std::make_unique<TClientDataSet>();
    for (const char *campo : {"NOM_PAIS", "NOM_DPTO", "NOM_MPIO", "NOM_LOCA"})
        FDestino->AddFieldDef(campo, ftString, 40);
    FDestino->CreateDataSet();
    // Leaves the row in insert state, which DiviPol needs in order to write the fields; a test
    // that wants a refusal posts the row first.
    FDestino->Append();
    // A marker that no lookup returns: a field that still holds it was not written, whereas a
    // written empty name reads as "".
    for (TField *campo : FDestino->Fields())
        campo->setAsString("ANTES");
    return FDestino.get();
}

// Reads the current row whether it is still being edited or already posted, so it also serves
// after a failure.
QStringList TestDiviPol::Nombres() {
    QStringList nombres;
    for (TField *campo : FDestino->Fields())
        nombres << campo->AsString();
    return nombres;
}

// The codes go country, department, municipality, locality, and the names follow the same order.
void TestDiviPol::Places() {
    QTest::addColumn<QVariantList>("codigos");
    QTest::addColumn<QStringList>("nombres");
    QTest::newRow("down to the locality") << QVariantList{57, 5, 1, 3}
                                          << QStringList{"COLOMBIA", "ANTIOQUIA", "MEDELLIN", "EL POBLADO"};
    QTest::newRow("locality Null") << QVariantList{57, 11, 1, Null()}
                                   << QStringList{"COLOMBIA", "BOGOTA D.C.", "BOGOTA", ""};
    QTest::newRow("locality 0") << QVariantList{57, 11, 1, 0} << QStringList{"COLOMBIA", "BOGOTA D.C.", "BOGOTA", ""};
    // Locality 7 exists under municipality 2 alone, so finding it here would mean that the search
    // ignored the municipality.
    QTest::newRow("locality of another municipality")
        << QVariantList{57, 5, 1, 7} << QStringList{"COLOMBIA", "ANTIOQUIA", "MEDELLIN", NoExiste};
    QTest::newRow("locality under its municipality")
        << QVariantList{57, 5, 2, 7} << QStringList{"COLOMBIA", "ANTIOQUIA", "ENVIGADO", "LAS VEGAS"};
    // A negative locality is searched like any other code and not found; it is not taken for "no
    // locality" as 0 is.
    QTest::newRow("negative locality") << QVariantList{57, 5, 1, -3}
                                       << QStringList{"COLOMBIA", "ANTIOQUIA", "MEDELLIN", NoExiste};
    QTest::newRow("country 0, which the table holds") << QVariantList{0, 5, 1, 3}
                                                      << QStringList{NoExiste, NoExiste, NoExiste, NoExiste};
    // The added row -1 is in the table but not in the list. The locality is 0, so its name is
    // empty rather than missing.
    QTest::newRow("country below 0, which the table holds") << QVariantList{-1, 0, 0, 0}
                                                            << QStringList{NoExiste, NoExiste, NoExiste, ""};
    QTest::newRow("country absent") << QVariantList{99, 5, 1, 3} << QStringList{NoExiste, NoExiste, NoExiste, NoExiste};
    // Department 5 belongs to country 57. Under 58 it is not found, and neither is municipality 1
    // below it, since the upper codes are part of each search.
    QTest::newRow("department of another country") << QVariantList{58, 5, 1, 0}
                                                   << QStringList{"VENEZUELA", NoExiste, NoExiste, ""};
    QTest::newRow("department code of both countries") << QVariantList{58, 1, 1, 0}
                                                       << QStringList{"VENEZUELA", "DISTRITO CAPITAL", "CARACAS", ""};
    QTest::newRow("department 0") << QVariantList{57, 0, 0, 0} << QStringList{"COLOMBIA", NoExiste, NoExiste, ""};
    // The row {58, 2, 0, 4} answers twice: as the department, because its municipality is 0, and
    // as locality 4. Municipality 0 itself has no name.
    QTest::newRow("locality under the department itself")
        << QVariantList{58, 2, 0, 4} << QStringList{"VENEZUELA", "ISLA DE COCHE", NoExiste, "ISLA DE COCHE"};
    QTest::newRow("codes as text") << QVariantList{"57", "5", "1", "3"}
                                   << QStringList{"COLOMBIA", "ANTIOQUIA", "MEDELLIN", "EL POBLADO"};
    // Text that cannot be a number counts as a code not found and raises nothing. The lower levels
    // fail too, as their keys include the country.
    QTest::newRow("code that is no number") << QVariantList{"abc", 5, 1, 3}
                                            << QStringList{NoExiste, NoExiste, NoExiste, NoExiste};
    // 65536 + 57 is 65593, whose low 16 bits are 57. A conversion that cut the number would find
    // COLOMBIA, so the expected result shows that it does not wrap.
    QTest::newRow("code beyond 16 bits") << QVariantList{65536 + 57, 5, 1, 3}
                                         << QStringList{NoExiste, NoExiste, NoExiste, NoExiste};
}

void TestDiviPol::localQuerysNames_data() { Places(); }

void TestDiviPol::localQuerysNames() {
    QFETCH(QVariantList, codigos);
    QFETCH(QStringList, nombres);
    // The initial text belongs to loca alone; the other three start empty. It shows that a
    // locality of Null or 0 really sets the name to "" instead of leaving the variable as it was.
    QString pais, dpto, mpio, loca = "ANTES";
    FLib->LocalQuerys(&Fixture().Connection, codigos[0], codigos[1], codigos[2], codigos[3], pais, dpto, mpio, loca);
    QCOMPARE((QStringList{pais, dpto, mpio, loca}), nombres);
}

void TestDiviPol::diviPolNames_data() { Places(); }

void TestDiviPol::diviPolNames() {
    QFETCH(QVariantList, codigos);
    QFETCH(QStringList, nombres);
    TClientDataSet *destino = Destino();
    // The field names come in mixed case on purpose: the data set finds its fields without regard
    // to case.
    FLib->DiviPol(&Fixture().Connection, destino, codigos, {"nom_pais", "Nom_Dpto", "NOM_MPIO", "nom_LOCA"});
    QCOMPARE(Nombres(), nombres);
}

void TestDiviPol::listsLoadOnceThroughTheServer() {
    TCountingServer &server = Fixture().Counting;
    // The fixture is shared between tests, so the counter does not start at 0 and the checks use
    // the difference.
    const int antes = server.Requests;
    QString pais, dpto, mpio, loca;
    FLib->LocalQuerys(&Fixture().Connection, 57, 5, 1, 3, pais, dpto, mpio, loca);
    // One request for each of the four lists, made by the first call.
    QCOMPARE(server.Requests - antes, 4);
    QCOMPARE(server.Providers.mid(server.Providers.size() - 4), QStringList(4, "DtsPTemporal"));
    for (VClientDataSet *lista : {FLib->QryPais, FLib->QryDpto, FLib->QryMpio, FLib->QryLoca}) {
        QVERIFY(lista->Active());
        QCOMPARE(lista->RemoteServer(), &Fixture().Connection);
    }
    // Other codes, and a Null, are answered from the rows in memory, so the count below stays at
    // 4.
    for (int vez = 0; vez < 3; ++vez)
        FLib->LocalQuerys(&Fixture().Connection, 58, 1, 1, Null(), pais, dpto, mpio, loca);
    QCOMPARE(server.Requests - antes, 4);
    QCOMPARE((QStringList{pais, dpto, mpio, loca}), (QStringList{"VENEZUELA", "DISTRITO CAPITAL", "CARACAS", ""}));
}

void TestDiviPol::aSecondConnectionUsesTheLoadedLists() {
    QString pais, dpto, mpio, loca;
    FLib->LocalQuerys(&Fixture().Connection, 57, 5, 1, 3, pais, dpto, mpio, loca);
    // A second counter in front of the same server: a request made through the new connection
    // would show here.
    TCountingServer otroServidor(Fixture().Server);
    VDCOMConnection otra;
    otra.setAppServer(&otroServidor);
    FLib->LocalQuerys(&otra, 57, 11, 1, 0, pais, dpto, mpio, loca);
    QCOMPARE(otroServidor.Requests, 0);
    // The lists stay bound to the connection that loaded them. This matters for lifetimes as well:
    // otra dies at the end of this test, before FLib does.
    QCOMPARE(FLib->QryLoca->RemoteServer(), &Fixture().Connection);
    QCOMPARE((QStringList{pais, dpto, mpio, loca}), (QStringList{"COLOMBIA", "BOGOTA D.C.", "BOGOTA", ""}));
}

void TestDiviPol::searchesMoveTheListOnlyWhenFound() {
    QString pais, dpto, mpio, loca;
    FLib->LocalQuerys(&Fixture().Connection, 58, 1, 1, 0, pais, dpto, mpio, loca);
    QCOMPARE(FLib->QryPaisnom_pais->AsString(), "VENEZUELA");
    QCOMPARE(FLib->QryMpionom_mpio->AsString(), "CARACAS");
    // Country 99 and municipality 9 are not found, so the lists stay on the rows of the previous
    // search. The names must come from the result of the search, because the current row still
    // says VENEZUELA.
    FLib->LocalQuerys(&Fixture().Connection, 99, 1, 9, 0, pais, dpto, mpio, loca);
    QCOMPARE((QStringList{pais, dpto, mpio, loca}), (QStringList{NoExiste, NoExiste, NoExiste, ""}));
    QCOMPARE(FLib->QryPaisnom_pais->AsString(), "VENEZUELA");
    QCOMPARE(FLib->QryMpionom_mpio->AsString(), "CARACAS");
}

void TestDiviPol::aListThatCannotOpenIsLoadedOnTheNextCall() {
    TCountingServer &server = Fixture().Counting;
    // The lists load in the order countries, departments, municipalities, localities, so the third
    // request from now is the municipalities'.
    server.FailingRequest = server.Requests + 3;   // the municipalities
    QString pais = "ANTES", dpto = "ANTES", mpio = "ANTES", loca = "ANTES";
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             FLib->LocalQuerys(&Fixture().Connection, 57, 5, 1, 3, pais, dpto, mpio, loca));
    // No name is assigned until the four lists are open, so a failed load leaves the caller's
    // variables untouched.
    QCOMPARE((QStringList{pais, dpto, mpio, loca}), QStringList(4, "ANTES"));
    QVERIFY(FLib->QryPais->Active() && FLib->QryDpto->Active());
    QVERIFY(!FLib->QryMpio->Active() && !FLib->QryLoca->Active());
    const int antes = server.Requests;
    FLib->LocalQuerys(&Fixture().Connection, 57, 5, 1, 3, pais, dpto, mpio, loca);
    // The two lists already open are kept, and just the municipalities and the localities are
    // requested.
    QCOMPARE(server.Requests - antes, 2);
    QCOMPARE((QStringList{pais, dpto, mpio, loca}), (QStringList{"COLOMBIA", "ANTIOQUIA", "MEDELLIN", "EL POBLADO"}));
}

void TestDiviPol::diviPolSendsNullCodesAsZero() {
    TCountingServer &server = Fixture().Counting;
    TClientDataSet *destino = Destino();
    FLib->DiviPol(&Fixture().Connection, destino, {57, Null(), 1}, {"NOM_PAIS", "NOM_DPTO", "NOM_MPIO"});
    QCOMPARE(server.Calls.last(), "DiviPol");
    // The arguments as sent: the codes, then the names and the message, both still empty because
    // the server fills them in.
    const QVariantList enviado = server.Sent.last();
    QCOMPARE(enviado.size(), 3);
    QCOMPARE(enviado[0].toList(), (QVariantList{57, 0, 1}));
    QCOMPARE(enviado[1].toList(), QVariantList());
    QCOMPARE(enviado[2].toString(), QString());
    // Department 0 is not found, nor is a municipality under it. The fourth field was not asked
    // for and keeps its marker.
    QCOMPARE(Nombres(), (QStringList{"COLOMBIA", NoExiste, NoExiste, "ANTES"}));
}

void TestDiviPol::diviPolWithoutFieldsStillAsksTheServer() {
    TCountingServer &server = Fixture().Counting;
    TClientDataSet *destino = Destino();
    const int antes = server.Calls.size();
    FLib->DiviPol(&Fixture().Connection, destino, {57, 5, 1, 3}, {});
    QCOMPARE(server.Calls.size() - antes, 1);
    QCOMPARE(Nombres(), QStringList(4, "ANTES"));
    // With no field to fill, the result is still checked: 1 raises the exception.
    server.Answer = [](QVariantList &args) {
        args[2] = "Sin división política";
        return QVariant(1);
    };
    QVERIFY_THROWS_EXCEPTION(Exception, FLib->DiviPol(&Fixture().Connection, destino, {57}, {}));
}

void TestDiviPol::diviPolFailureCarriesTheServersMessage_data() {
    QTest::addColumn<QVariant>("resultado");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("1") << QVariant(1) << "El país 57 no tiene departamentos registrados";
    // Any result other than 0 is a failure here, negatives included. The blanks, the bracketed
    // prefix and the line end must arrive unchanged, without the cleaning the error list applies.
    QTest::newRow("negative") << QVariant(-2) << "  [ODBC] error de conexión\r\n";
    QTest::newRow("no message") << QVariant(3) << QString();
}

void TestDiviPol::diviPolFailureCarriesTheServersMessage() {
    QFETCH(QVariant, resultado);
    QFETCH(QString, mensaje);
    Fixture().Counting.Answer = [&](QVariantList &args) {
        // Names are returned together with the failure, so that the last check can tell whether
        // they were wrongly written to the data set.
        args[1] = QVariantList{"COLOMBIA", "ANTIOQUIA"};
        args[2] = mensaje;
        return resultado;
    };
    TClientDataSet *destino = Destino();
    try {
        FLib->DiviPol(&Fixture().Connection, destino, {57, 5}, {"NOM_PAIS", "NOM_DPTO"});
        QFAIL("DiviPol took a failure for a success");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), mensaje);
    }
    QCOMPARE(Nombres(), QStringList(4, "ANTES"));
}

void TestDiviPol::diviPolStopsAtTheFieldItCannotFill_data() {
    QTest::addColumn<QVariantList>("codigos");
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<bool>("editando");
    QTest::addColumn<QStringList>("nombres");
    // The fields are filled in the order given: NOM_PAIS is written, NOM_BARR raises, and NOM_DPTO
    // is never reached.
    QTest::newRow("field the data set lacks") << QVariantList{57, 5} << QStringList{"NOM_PAIS", "NOM_BARR", "NOM_DPTO"}
                                              << true << QStringList{"COLOMBIA", "ANTES", "ANTES", "ANTES"};
    // One code brings back one name, so the second field has nothing to take.
    QTest::newRow("fewer names than fields") << QVariantList{57} << QStringList{"NOM_PAIS", "NOM_DPTO"} << true
                                             << QStringList{"COLOMBIA", "ANTES", "ANTES", "ANTES"};
    QTest::newRow("data set not editing") << QVariantList{57, 5} << QStringList{"NOM_PAIS"} << false
                                          << QStringList(4, "ANTES");
}

void TestDiviPol::diviPolStopsAtTheFieldItCannotFill() {
    QFETCH(QVariantList, codigos);
    QFETCH(QStringList, campos);
    QFETCH(bool, editando);
    QFETCH(QStringList, nombres);
    TClientDataSet *destino = Destino();
    // Posting ends the edit with the markers stored, so the very first assignment is refused.
    if (!editando)
        destino->Post();
    QVERIFY_THROWS_EXCEPTION(Exception, FLib->DiviPol(&Fixture().Connection, destino, codigos, campos));
    // What was written before the failure stays; DiviPol does not take it back.
    QCOMPARE(Nombres(), nombres);
}

QTEST_MAIN(TestDiviPol)
#include "tst_divipol.moc"
