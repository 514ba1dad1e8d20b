// The library's helpers over a caller's data sets: queried again only when a value changed (counted
// at the server and at the SQL connection, on the demo database), the parameter bindings and their
// failures, data sets found again by name, grid columns by field name, the WHERE part of a command
// text, and the change of a query's sort, which takes a sort list and nothing else.
#include <QTemporaryDir>
#include <QtTest>
#include "ServerFixture.h"
#include "platform/db/DBClient.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/Forms.h"
#include "suite/components/TZorbixDBgrid.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VQuery.h"
#include "support/UGnLibre.h"

// QTest columns and QFETCH can carry only registered types, and the macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TFieldType)

namespace {

// Values are given by position in the order the parameters appear here, not in the order of the
// selected columns: {57, "A", 0} means country 57, names from "A" on and codes from 0 on.
const QStringList Divisiones = {
    "SELECT COD_PAIS, COD_DPTO, COD_MPIO, NOM_MPIO FROM GN_DIVIP",
    "WHERE COD_PAIS = :P_COD_PAIS AND NOM_MPIO >= :P_NOM_MPIO AND COD_MPIO >= :P_COD_MPIO",
    "ORDER BY COD_DPTO, COD_MPIO, COD_LOCA"};
// The parameter is compared with no column, so a value of any type can be bound without the
// statement itself failing on a type mismatch.
const QStringList UnValor = {"SELECT COD_PAIS FROM GN_PAISE WHERE :P_VALOR IS NOT NULL"};

// A parameterised data set of either kind, with the statements that reached the database for it.
class TConsulta {
public:
    virtual ~TConsulta() = default;
    virtual TDataSet *DataSet() = 0;
    virtual TParams &Params() = 0;
    virtual int Enviadas() const = 0;
    virtual void ReConsultar(TDtmGnLibre &lib, const QVariantList &valores) = 0;
    // Both forms are kept so that the tests can call the library with its third argument and with
    // that argument left out.
    virtual void ReConsultar(TDtmGnLibre &lib, const QVariantList &valores, bool forzar) = 0;
    // Returns the current values in parameter order; a parameter that never got one gives an
    // invalid QVariant.
    QVariantList Valores() {
        QVariantList valores;
        for (int i = 0; i < Params().Count(); ++i)
            valores << Params()[i]->Value();
        return valores;
    }
};

// Through the application server, counted as data requests.
class TCdsConsulta : public TConsulta {
public:
    TCdsConsulta(TServerFixture &fixture, const QStringList &sql)
        : FServer(fixture.Counting), FInicio(fixture.Counting.Requests) {
        // The same name in both kinds of data set lets one expected message, which quotes
        // QryDivip, serve for both.
        FSet.setObjectName("QryDivip");
        FSet.setRemoteServer(&fixture.Connection);
        FSet.setProviderName("DtsPTemporal");
        FSet.setSQL(sql);
    }
    TDataSet *DataSet() override { return &FSet; }
    TParams &Params() override { return FSet.Params(); }
    // The fixture and its counter are shared by the whole test run, so only the requests since
    // construction count: a counter that stood at 7 and now shows 8 gives 1.
    int Enviadas() const override { return FServer.Requests - FInicio; }
    void ReConsultar(TDtmGnLibre &lib, const QVariantList &valores) override { lib.ReConsultar(&FSet, valores); }
    void ReConsultar(TDtmGnLibre &lib, const QVariantList &valores, bool forzar) override {
        lib.ReConsultar(&FSet, valores, forzar);
    }

private:
    // A reference, so that Enviadas reads the running counter and not a copy taken at
    // construction.
    const TCountingServer &FServer;
    const int FInicio;
    VClientDataSet FSet;
};

// On an SQL connection of its own, counted as statements.
class TQryConsulta : public TConsulta {
public:
    TQryConsulta(const TTestDatabase &database, const QStringList &sql) {
        auto backend = std::make_unique<TCountingSqlBackend>("SQLite");
        // The pointer is taken before the move below, which gives the back end to the connection.
        // It stays usable as long as FConexion keeps that back end.
        FBackend = backend.get();
        FConexion.setParams(database.ConnectionParams());
        FConexion.setBackend(std::move(backend));
        FQuery.setObjectName("QryDivip");
        FQuery.setConnection(&FConexion);
        FQuery.setSQL(sql);
    }
    TDataSet *DataSet() override { return &FQuery; }
    TParams &Params() override { return FQuery.Params(); }
    // The back end is new with each object, so its count starts at 0 and needs no starting value
    // subtracted.
    int Enviadas() const override { return FBackend->Statements; }
    void ReConsultar(TDtmGnLibre &lib, const QVariantList &valores) override { lib.ReConsultar(&FQuery, valores); }
    void ReConsultar(TDtmGnLibre &lib, const QVariantList &valores, bool forzar) override {
        lib.ReConsultar(&FQuery, valores, forzar);
    }

private:
    // Declared before the query so that it is destroyed after it: the query holds a pointer to
    // this connection.
    VDatabase FConexion;
    VQuery FQuery;
    TCountingSqlBackend *FBackend = nullptr;
};

// These texts serve as row names and also as the selector that Consulta compares, so both uses
// must share the constants.
const QString Cds = "client data set";
const QString Qry = "AnyDAC query";

// A row of a case table, for one kind of data set.
QTestData &Caso(const QString &tipo, const char *caso) { return QTest::newRow(qPrintable(tipo + ": " + caso)) << tipo; }

// Gives the message of the failure, or an empty text if the call went through. Exceptions not
// derived from Exception are not caught and would end the test.
QString Falla(const std::function<void()> &llamada) {
    try {
        llamada();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

}   // namespace

class TestConsultas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void unchangedValuesSendNothing_data();
    void unchangedValuesSendNothing();
    void queriedAgainWhenAValueDiffers_data();
    void queriedAgainWhenAValueDiffers();
    void failuresLeaveTheDataSetAsTold_data();
    void failuresLeaveTheDataSetAsTold();
    void parametersOfOtherKindsNeedNoValue_data();
    void parametersOfOtherKindsNeedNoValue();
    void bindingByParameterAndValueType_data();
    void bindingByParameterAndValueType();

    void buscarDataset_data();
    void buscarDataset();
    void numeroColumna_data();
    void numeroColumna();
    void gridShowsItsColumns();
    void sentenciaWhere_data();
    void sentenciaWhere();
    void verOrdenReplacesTheSort_data();
    void verOrdenReplacesTheSort();
    void verOrdenRefusesAnythingButASortList_data();
    void verOrdenRefusesAnythingButASortList();

private:
    std::unique_ptr<TConsulta> Consulta(const QString &tipo, const QStringList &sql = Divisiones);

    QTemporaryDir FHome;
    // One database serves all the tests, because building it installs the schema and the demo
    // rows. The library object, in contrast, is new for each test and each data row.
    std::unique_ptr<TServerFixture> FFixture;
    std::unique_ptr<TDtmGnLibre> FLib;
};

void TestConsultas::initTestCase() {
    QVERIFY(FHome.isValid());
    qputenv("ZORBIX_HOME", FHome.path().toUtf8());
    FFixture = std::make_unique<TServerFixture>("sqlite");
}

void TestConsultas::init() { FLib = std::make_unique<TDtmGnLibre>(); }

void TestConsultas::cleanup() { FLib.reset(); }

void TestConsultas::cleanupTestCase() { FFixture.reset(); }

std::unique_ptr<TConsulta> TestConsultas::Consulta(const QString &tipo, const QStringList &sql) {
    // Any text other than Cds gives the SQL query.
    if (tipo == Cds)
        return std::make_unique<TCdsConsulta>(*FFixture, sql);
    return std::make_unique<TQryConsulta>(FFixture->Database, sql);
}

// ---------------------------------------------------------------------------------------------
// ReConsultar

void TestConsultas::unchangedValuesSendNothing_data() {
    QTest::addColumn<QString>("tipo");
    QTest::newRow(qPrintable(Cds)) << Cds;
    QTest::newRow(qPrintable(Qry)) << Qry;
}

void TestConsultas::unchangedValuesSendNothing() {
    QFETCH(QString, tipo);
    auto consulta = Consulta(tipo);
    TDataSet *ds = consulta->DataSet();
    // The first call has to open the data set, so it accounts for the one request expected until
    // the forced call further down.
    consulta->ReConsultar(*FLib, {57, "A", 0});
    QCOMPARE(consulta->Enviadas(), 1);
    QCOMPARE(ds->RecordCount(), 5);
    int cierres = 0;
    // Counts the notifications that arrive while the data set is closed. It stays 0 as long as no
    // call closes the set, even for a moment.
    connect(ds, &TDataSet::DataChanged, this, [&] { cierres += ds->Active() ? 0 : 1; });
    // Moves off the first row, so that RecNo 1 after the call proves that the call went back to
    // the start without a new query.
    ds->Last();
    consulta->ReConsultar(*FLib, {57, "A", 0});
    QCOMPARE(ds->RecNo(), 1);
    ds->Last();
    consulta->ReConsultar(*FLib, {57, "A", 0}, false);
    QCOMPARE(ds->RecNo(), 1);
    consulta->ReConsultar(*FLib, {"57", "A", 0.0});   // equal by the variant rules
    QCOMPARE(consulta->Enviadas(), 1);
    QCOMPARE(cierres, 0);
    ds->Last();
    // The same values again, but forced: the data set closes once and a second request goes out.
    consulta->ReConsultar(*FLib, {57, "A", 0}, true);
    QCOMPARE(consulta->Enviadas(), 2);
    QCOMPARE(cierres, 1);
    QVERIFY(ds->Active());
    QCOMPARE(ds->RecNo(), 1);
}

void TestConsultas::queriedAgainWhenAValueDiffers_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QVariantList>("valores");
    // A value that now matches its parameter is sent once, since the second call finds nothing
    // changed. A case that differs each time is sent twice.
    QTest::addColumn<int>("enviadas");          // after two calls with the values
    QTest::addColumn<QVariantList>("parametros");
    QTest::addColumn<int>("filas");
    for (const QString &tipo : {Cds, Qry}) {
        // 58 differs from 57 on the first call and equals the parameter on the second. The third
        // parameter, given no value, keeps 0, and the data set stays open without rows.
        Caso(tipo, "a value changed") << QVariantList{58, "A"} << 1 << QVariantList{58, "A", 0} << 0;
        // Null is not bound, so "A" remains, but it still counts as different from "A" in the
        // comparison. Both calls therefore query again, with unchanged parameters and the same 5
        // rows.
        Caso(tipo, "a Null value keeps its parameter") << QVariantList{57, Null()} << 2 << QVariantList{57, "A", 0} << 5;
        // The skipped value does not stop the ones after it: the 1 still reaches the third
        // parameter and cuts the rows from 5 to 3.
        Caso(tipo, "an Empty value keeps its parameter") << QVariantList{57, QVariant(), 1} << 2 << QVariantList{57, "A", 1}
                                                   << 3;
        // With no values to compare, the call cannot conclude that nothing changed, so it queries
        // each time with the parameters as they are.
        Caso(tipo, "an empty list") << QVariantList{} << 2 << QVariantList{57, "A", 0} << 5;
        // A Null beyond the last parameter is passed over without an index error; a real value in
        // that place fails, as the failure cases show.
        Caso(tipo, "a surplus Null value") << QVariantList{57, "A", 0, Null()} << 2 << QVariantList{57, "A", 0} << 5;
        Caso(tipo, "two values for three parameters") << QVariantList{57, "C"} << 1 << QVariantList{57, "C", 0} << 2;
    }
}

void TestConsultas::queriedAgainWhenAValueDiffers() {
    QFETCH(QString, tipo);
    QFETCH(QVariantList, valores);
    QFETCH(int, enviadas);
    QFETCH(QVariantList, parametros);
    QFETCH(int, filas);
    auto consulta = Consulta(tipo);
    consulta->ReConsultar(*FLib, {57, "A", 0});
    // Leaves the opening request out of the count.
    const int antes = consulta->Enviadas();
    for (int vez = 0; vez < 2; ++vez) {
        // Starting each call from the last row makes the later RecNo check meaningful: a data set
        // with rows must be back on row 1.
        consulta->DataSet()->Last();
        consulta->ReConsultar(*FLib, valores);
    }
    QCOMPARE(consulta->Enviadas() - antes, enviadas);
    QCOMPARE(consulta->Valores(), parametros);
    QVERIFY(consulta->DataSet()->Active());
    QCOMPARE(consulta->DataSet()->RecordCount(), filas);
    // An open data set without rows reports record 0.
    QCOMPARE(consulta->DataSet()->RecNo(), filas > 0 ? 1 : 0);
}

void TestConsultas::failuresLeaveTheDataSetAsTold_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("abierta");          // opened with 57, "A", 0 before the call
    QTest::addColumn<QVariantList>("valores");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<bool>("abiertaDespues");
    QTest::addColumn<QVariantList>("parametros");
    // Stands for a parameter that has never been given a value.
    const QVariant sin;
    for (const QString &tipo : {Cds, Qry}) {
        // Binding goes from left to right, so 57 is already in place when the second parameter is
        // found to have no value, neither given nor kept. The message counts parameters from 1.
        Caso(tipo, "a Null value where the parameter never had one")
            << false << QVariantList{57, Null()} << "No se ha asignado el parámetro 2 de la consulta QryDivip" << false
            << QVariantList{57, sin, sin};
        // "A" is bound here, so the first parameter without a value is the third.
        Caso(tipo, "two values for three parameters, the third never given")
            << false << QVariantList{57, "A"} << "No se ha asignado el parámetro 3 de la consulta QryDivip" << false
            << QVariantList{57, "A", sin};
        Caso(tipo, "an empty list, nothing ever given")
            << false << QVariantList{} << "No se ha asignado el parámetro 1 de la consulta QryDivip" << false
            << QVariantList{sin, sin, sin};
        // The first three values match, so the comparison itself goes on to index 3 and fails
        // there. Nothing has been closed or bound yet: the data set stays open with its old
        // values.
        Caso(tipo, "a surplus value met by the comparison")
            << true << QVariantList{57, "A", 0, 5} << "List index out of bounds (3)" << true << QVariantList{57, "A", 0};
        // 58 differs from 57, which settles the comparison before the surplus value. The data set
        // is closed and 58, "B" and 0 are bound, and only then does index 3 fail, so the new
        // values stay.
        Caso(tipo, "a surplus value met by the binding")
            << true << QVariantList{58, "B", 0, 5} << "List index out of bounds (3)" << false << QVariantList{58, "B", 0};
        // The conversion fails on the first parameter, after the data set was closed but before
        // anything was bound. "B" is never reached, so all three old values remain.
        Caso(tipo, "a text that is no number for an integer parameter")
            << true << QVariantList{"abc", "B"} << "Could not convert variant of type (String) into type (Int64)" << false
            << QVariantList{57, "A", 0};
    }
}

void TestConsultas::failuresLeaveTheDataSetAsTold() {
    QFETCH(QString, tipo);
    QFETCH(bool, abierta);
    QFETCH(QVariantList, valores);
    QFETCH(QString, mensaje);
    QFETCH(bool, abiertaDespues);
    QFETCH(QVariantList, parametros);
    auto consulta = Consulta(tipo);
    if (abierta)
        consulta->ReConsultar(*FLib, {57, "A", 0});
    // Taken after the optional opening, so that the check below shows the failing call itself sent
    // nothing.
    const int antes = consulta->Enviadas();
    QCOMPARE(Falla([&] { consulta->ReConsultar(*FLib, valores); }), mensaje);
    QCOMPARE(consulta->Enviadas(), antes);
    QCOMPARE(consulta->DataSet()->Active(), abiertaDespues);
    QCOMPARE(consulta->Valores(), parametros);
}

// The cases are the same two kinds of data set, with the same single column.
void TestConsultas::parametersOfOtherKindsNeedNoValue_data() { unchangedValuesSendNothing_data(); }

// An output parameter without value goes as Null: the data set opens on no row, and stays there.
void TestConsultas::parametersOfOtherKindsNeedNoValue() {
    QFETCH(QString, tipo);
    auto consulta = Consulta(tipo);
    // With an input parameter the values {57, "A"} fail for lack of a third one; the output type
    // lifts that demand. The comparison with Null then holds for no row, so the result is empty.
    consulta->Params().ParamByName("P_COD_MPIO")->setParamType(ptOutput);
    consulta->ReConsultar(*FLib, {57, "A"});
    QVERIFY(consulta->DataSet()->Active());
    QVERIFY(consulta->DataSet()->IsEmpty());
    QCOMPARE(consulta->DataSet()->RecNo(), 0);
}

void TestConsultas::bindingByParameterAndValueType_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<TFieldType>("declarado");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<TFieldType>("tipoFinal");
    QTest::addColumn<QVariant>("valorFinal");
    // The declared type decides the conversion where it is one the binding handles. For ftUnknown,
    // and for ftTime below, the type of the value decides and replaces the declared one.
    for (const QString &tipo : {Cds, Qry}) {
        Caso(tipo, "integer 5 for a text") << ftString << QVariant(5) << ftString << QVariant("5");
        Caso(tipo, "text 12 for an integer") << ftInteger << QVariant("12") << ftInteger << QVariant(12);
        // The parameter does not keep its unsigned type: it ends as ftInteger.
        Caso(tipo, "float for a 16-bit unsigned") << ftWord << QVariant(7.0) << ftInteger << QVariant(7);
        // Only the low 16 bits survive: 70000 - 65536 = 4464.
        Caso(tipo, "a 16-bit integer keeps 16 bits") << ftSmallint << QVariant(70000) << ftSmallint << QVariant(4464);
        Caso(tipo, "text for a float") << ftFloat << QVariant("12") << ftFloat << QVariant(12.0);
        // Currency goes as a plain float, and the parameter's type changes with it.
        Caso(tipo, "integer for a currency") << ftCurrency << QVariant(7) << ftFloat << QVariant(7.0);
        // The whole part of 45356.75 is the day and .75 is 18:00. A date parameter keeps 45356,
        // while the date-time parameter of the next row keeps both.
        Caso(tipo, "a date drops the time") << ftDate << QVariant(45356.75) << ftDate << VarFromDateTime(45356);
        Caso(tipo, "a date-time keeps it") << ftDateTime << QVariant(45356.75) << ftDateTime << VarFromDateTime(45356.75);
        Caso(tipo, "text for a wide text") << ftWideString << QVariant("abc") << ftString << QVariant("abc");
        Caso(tipo, "a 64-bit integer as it is") << ftLargeint << QVariant(qint64(9000000000)) << ftLargeint
                                          << QVariant(qint64(9000000000));
        Caso(tipo, "a Boolean as it is") << ftBoolean << QVariant(true) << ftBoolean << QVariant(true);
        Caso(tipo, "16-bit integer, no type yet") << ftUnknown << QVariant::fromValue<short>(3) << ftSmallint << QVariant(3);
        Caso(tipo, "integer, no type yet") << ftUnknown << QVariant(7) << ftInteger << QVariant(7);
        // A declared time does not survive a float value: the parameter becomes ftFloat and keeps
        // 0.5.
        Caso(tipo, "float for a time") << ftTime << QVariant(0.5) << ftFloat << QVariant(0.5);
        // 5 March 2024 is day 45356. A value holding only a date still makes the parameter a
        // date-time.
        Caso(tipo, "date, no type yet") << ftUnknown << QVariant(QDate(2024, 3, 5)) << ftDateTime << VarFromDateTime(45356);
        Caso(tipo, "text, no type yet") << ftUnknown << QVariant("x") << ftString << QVariant("x");
    }
}

void TestConsultas::bindingByParameterAndValueType() {
    QFETCH(QString, tipo);
    QFETCH(TFieldType, declarado);
    QFETCH(QVariant, valor);
    QFETCH(TFieldType, tipoFinal);
    QFETCH(QVariant, valorFinal);
    auto consulta = Consulta(tipo, UnValor);
    TParam *param = consulta->Params().ParamByName("P_VALOR");
    // Must come before the call, since the binding reads the declared type and may replace it.
    param->setDataType(declarado);
    consulta->ReConsultar(*FLib, {valor});
    QCOMPARE(param->DataType(), tipoFinal);
    QCOMPARE(param->Value(), valorFinal);
    QVERIFY(consulta->DataSet()->Active());
}

// ---------------------------------------------------------------------------------------------
// BuscarDataset

void TestConsultas::buscarDataset_data() {
    QTest::addColumn<QString>("propietario");   // of the data set; empty: none
    QTest::addColumn<QString>("registrado");    // what the application owns; "=": the owner itself
    QTest::addColumn<QString>("contenido");     // of a separate registered object, named like the data set
    QTest::addColumn<QString>("nombre");
    // "mismo" is the data set passed in, "otro" the one found under the registered object,
    // "ninguno" a null result and "error" a failed cast.
    QTest::addColumn<QString>("resultado");
    QTest::newRow("no owner") << "" << "" << "" << "CdsLista" << "mismo";
    // Without an underscore in the owner's name no search takes place: the registered namesake has
    // a matching data set, yet the one passed in comes back.
    QTest::newRow("owner's name without underscore")
        << "DtmGeneral" << "DtmGeneral" << "dataset" << "CdsLista" << "mismo";
    QTest::newRow("data module the application owns") << "Dtm_Prueba" << "=" << "" << "CdsLista" << "mismo";
    QTest::newRow("found again by name, case ignored")
        << "Dtm_Prueba" << "DTM_PRUEBA" << "dataset" << "CdsLista" << "otro";
    // The search goes by name, so a data set without one is not found even under its own owner.
    QTest::newRow("unnamed data set") << "Dtm_Prueba" << "=" << "" << "" << "ninguno";
    QTest::newRow("the application owns no namesake") << "Dtm_Prueba" << "" << "" << "CdsLista" << "mismo";
    // Once a namesake is found its answer is final: if it lacks the data set the result is null,
    // not the data set passed in.
    QTest::newRow("the namesake lacks the data set") << "Dtm_Prueba" << "dtm_prueba" << "" << "CdsLista" << "ninguno";
    QTest::newRow("the component of that name is no data set")
        << "Dtm_Prueba" << "DTM_PRUEBA" << "objeto" << "CdsLista" << "error";
}

void TestConsultas::buscarDataset() {
    QFETCH(QString, propietario);
    QFETCH(QString, registrado);
    QFETCH(QString, contenido);
    QFETCH(QString, nombre);
    QFETCH(QString, resultado);
    std::unique_ptr<QObject> dueno;
    if (!propietario.isEmpty()) {
        dueno = std::make_unique<QObject>();
        dueno->setObjectName(propietario);
    }
    // With an owner the data set is its child and dies with it; without one, sinDueno on the next
    // line takes charge of it.
    auto *dataSet = new TClientDataSet(dueno.get());
    std::unique_ptr<TClientDataSet> sinDueno(dueno ? nullptr : dataSet);
    dataSet->setObjectName(nombre);
    QObject *registro = nullptr;
    TClientDataSet *otro = nullptr;
    if (registrado == "=") {
        // Ownership passes to the application, which is given the object below; keeping it in
        // dueno as well would delete it twice.
        registro = dueno.release();
    } else if (!registrado.isEmpty()) {
        registro = new QObject;
        registro->setObjectName(registrado);
        QObject *hijo = nullptr;
        if (contenido == "dataset")
            hijo = otro = new TClientDataSet(registro);
        else if (contenido == "objeto")
            hijo = new QObject(registro);
        // The child gets the name in small letters, cdslista for CdsLista, so the lookup succeeds
        // only if it ignores case.
        if (hijo)
            hijo->setObjectName(nombre.toLower());
    }
    if (registro)
        Application().Own(registro);
    TDataSet *encontrado = nullptr;
    const QString falla = Falla([&] { encontrado = FLib->BuscarDataset(dataSet); });
    // Unregistered before the checks, since a failing check returns at once and would leave the
    // object registered for the next row. From here on the data set pointers are only compared,
    // never followed.
    Application().Free(registro);
    if (resultado == "error") {
        QCOMPARE(falla, "Invalid class typecast");
        return;
    }
    QCOMPARE(falla, QString());
    TDataSet *esperado = resultado == "mismo" ? dataSet : resultado == "otro" ? otro : nullptr;
    QCOMPARE(encontrado, esperado);
}

// ---------------------------------------------------------------------------------------------
// NumeroColumna and the grid's columns

void TestConsultas::numeroColumna_data() {
    QTest::addColumn<QStringList>("columnas");   // empty: one per field of the data set
    QTest::addColumn<bool>("conDatos");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("posicion");           // -1: the column list's out-of-range error
    // The first field appears twice, so the cases can tell the first match, 0, from the last, 2.
    const QStringList repetida = {"COD_EMPL", "NOM_EMPL", "COD_EMPL"};
    QTest::newRow("the first of two columns of a field") << repetida << true << "COD_EMPL" << 0;
    QTest::newRow("a column in the middle") << repetida << true << "NOM_EMPL" << 1;
    QTest::newRow("case counts") << repetida << true << "cod_empl" << -1;
    QTest::newRow("nothing trimmed") << repetida << true << "NOM_EMPL " << -1;
    // The search reads the columns' own field names, so a column is found even if the data set has
    // no such field.
    QTest::newRow("a column whose field the data set lacks") << QStringList{"COD_EMPL", "APE_EMPL"} << true
                                                            << "APE_EMPL" << 1;
    // With a data source and no column list the grid makes one column per field, so the second
    // field is column 1.
    QTest::newRow("columns of the data set's fields") << QStringList() << true << "NOM_EMPL" << 1;
    QTest::newRow("a grid without columns") << QStringList() << false << "COD_EMPL" << -1;
}

void TestConsultas::numeroColumna() {
    QFETCH(QStringList, columnas);
    QFETCH(bool, conDatos);
    QFETCH(QString, campo);
    QFETCH(int, posicion);
    TClientDataSet empleados;
    empleados.AddFieldDef("COD_EMPL", ftFloat);
    empleados.AddFieldDef("NOM_EMPL", ftString, 40);
    empleados.CreateDataSet();
    TDataSource fuente;
    fuente.setDataSet(&empleados);
    TZorbixDBgrid grilla;
    if (conDatos)
        grilla.setDataSource(&fuente);
    grilla.setColumnFieldNames(columnas);
    if (posicion >= 0) {
        QCOMPARE(FLib->NumeroColumna(&grilla, campo), posicion);
        return;
    }
    // A search without a match runs on to the index just past the last column, and the message
    // shows that index: 3 for the repeated list, 0 for a grid without columns.
    const int fin = grilla.ColumnCount();
    QVERIFY_THROWS_EXCEPTION(EListError, FLib->NumeroColumna(&grilla, campo));
    QCOMPARE(Falla([&] { FLib->NumeroColumna(&grilla, campo); }), QString("List index out of bounds (%1)").arg(fin));
}

void TestConsultas::gridShowsItsColumns() {
    TClientDataSet empleados;
    empleados.AddFieldDef("COD_EMPL", ftFloat);
    empleados.AddFieldDef("NOM_EMPL", ftString, 40);
    empleados.CreateDataSet();
    empleados.Append();
    empleados.FieldByName("COD_EMPL")->setAsFloat(1001);
    empleados.FieldByName("NOM_EMPL")->setAsString("ANA");
    empleados.Post();
    empleados.FieldByName("NOM_EMPL")->setDisplayLabel("Nombre");
    TDataSource fuente;
    fuente.setDataSet(&empleados);
    TZorbixDBgrid grilla;
    grilla.setDataSource(&fuente);
    QCOMPARE(grilla.model()->columnCount(), 2);
    // The third name finds its field although the case differs, so it shows the label and data of
    // NOM_EMPL. The fourth has no field and falls back to its own name as title, with blank cells.
    grilla.setColumnFieldNames({"NOM_EMPL", "COD_EMPL", "nom_empl", "APE_EMPL"});
    QAbstractItemModel *modelo = grilla.model();
    QCOMPARE(modelo->columnCount(), 4);
    QStringList titulos, datos;
    for (int c = 0; c < 4; ++c) {
        titulos << modelo->headerData(c, Qt::Horizontal).toString();
        datos << modelo->index(0, c).data().toString();
    }
    QCOMPARE(titulos, (QStringList{"Nombre", "COD_EMPL", "Nombre", "APE_EMPL"}));
    QCOMPARE(datos, (QStringList{"ANA", "1001", "ANA", ""}));
    // The column keeps the name as it was given, not the spelling of the field it matched.
    QCOMPARE(grilla.Column(2).FieldName, "nom_empl");
    // An empty list does not leave the grid bare: the columns are made from the data set's two
    // fields again.
    grilla.setColumnFieldNames({});
    QCOMPARE(grilla.ColumnCount(), 2);
    QCOMPARE(grilla.Column(1).FieldName, "NOM_EMPL");
}

// ---------------------------------------------------------------------------------------------
// SentenciaWhere

void TestConsultas::sentenciaWhere_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("where");
    // The blank in front of ORDER BY is not part of the result.
    QTest::newRow("ends before ORDER BY") << "select * from gn_paise where cod_pais > 0 order by nom_pais"
                                          << "where cod_pais > 0";
    QTest::newRow("to the end of the text") << "select * from gn_paise where cod_pais > 0" << "where cod_pais > 0";
    QTest::newRow("no WHERE") << "select * from gn_paise order by nom_pais" << "";
    // ORDER BY is looked for first and GROUP BY only ends the result when there is no ORDER BY, so
    // here the grouping stays in the text.
    QTest::newRow("ORDER BY decides over GROUP BY") << "SELECT B FROM T WHERE A = 1 GROUP BY B ORDER BY C"
                                                    << "WHERE A = 1 GROUP BY B";
    QTest::newRow("ends before GROUP BY") << "SELECT B FROM T WHERE A = 1 GROUP BY B" << "WHERE A = 1";
    QTest::newRow("keywords in any case, text as it is") << "Select * From T Where A = 'x' Order By A"
                                                         << "Where A = 'x'";
    QTest::newRow("WHERE inside a word") << "select nowhere from t" << "where from t";
    QTest::newRow("a keyword in front of WHERE") << "select * from (select a from t order by a) x where b = 1" << "";
    // Just one blank is dropped before the keyword, so the second stays at the end of the result.
    QTest::newRow("two blanks before ORDER BY") << "select * from t where a = 1  order by b" << "where a = 1 ";
    // Long enough that positions in the text no longer fit in a signed 16-bit number.
    const QString largo = QString(40000, 'a');
    QTest::newRow("longer than 32767 characters") << "select * from t where x = '" + largo + "' order by x"
                                                  << "where x = '" + largo + "'";
}

void TestConsultas::sentenciaWhere() {
    QFETCH(QString, texto);
    QFETCH(QString, where);
    VClientDataSet consulta;
    consulta.setCommandText(texto);
    QCOMPARE(FLib->SentenciaWhere(&consulta), where);
    // The helper only reads the command text; the caller's query must be left as it was.
    QCOMPARE(consulta.CommandText(), texto);
}

// ---------------------------------------------------------------------------------------------
// VerOrden

void TestConsultas::verOrdenReplacesTheSort_data() {
    QTest::addColumn<QStringList>("lineas");
    QTest::addColumn<QString>("orden");
    QTest::addColumn<QStringList>("lineasDespues");
    QTest::addColumn<int>("primerPais");   // 0: any order
    // The old line is cut where ORDER BY begins, keeping the blank before it, and the new sort
    // follows as a line of its own that starts with a blank. Descending order puts country 58
    // first.
    QTest::newRow("the sort replaced") << QStringList{"SELECT * FROM GN_PAISE ORDER BY NOM_PAIS"} << "COD_PAIS DESC"
                                       << QStringList{"SELECT * FROM GN_PAISE ", " ORDER BY COD_PAIS DESC"} << 58;
    // Blanks alone count as no sort. The rows then come in no promised order, hence the 0 that
    // skips the check of the first row.
    QTest::newRow("a blank sort drops the old one")
        << QStringList{"SELECT * FROM GN_PAISE ORDER BY COD_PAIS DESC"} << "  " << QStringList{"SELECT * FROM GN_PAISE "}
        << 0;
    QTest::newRow("a sort added after the lines")
        << QStringList{"SELECT * FROM GN_PAISE", "WHERE COD_PAIS > 0"} << "NOM_PAIS"
        << QStringList{"SELECT * FROM GN_PAISE", "WHERE COD_PAIS > 0", " ORDER BY NOM_PAIS"} << 57;
    QTest::newRow("a blank sort and no ORDER BY") << QStringList{"SELECT * FROM GN_PAISE", "WHERE COD_PAIS > 0"} << ""
                                                  << QStringList{"SELECT * FROM GN_PAISE", "WHERE COD_PAIS > 0"} << 57;
    // The cut is made in the joined text, so the line break between the two lines stays at the end
    // of the first one. The sort may also be a column position, here the second column.
    QTest::newRow("ORDER BY in small letters, on a line of its own")
        << QStringList{"select * from gn_paise", "order by nom_pais"} << "2 DESC"
        << QStringList{"select * from gn_paise\r\n", " ORDER BY 2 DESC"} << 58;
    QTest::newRow("qualified names, ASC") << QStringList{"SELECT P.* FROM GN_PAISE P"} << "P.NOM_PAIS ASC, P.COD_PAIS"
                                          << QStringList{"SELECT P.* FROM GN_PAISE P", " ORDER BY P.NOM_PAIS ASC, P.COD_PAIS"}
                                          << 57;
    QTest::newRow("NULLS LAST") << QStringList{"SELECT * FROM GN_PAISE"} << "cod_mone desc nulls last"
                                << QStringList{"SELECT * FROM GN_PAISE", " ORDER BY cod_mone desc nulls last"} << 58;
    // The sort is checked but not tidied up: tabs, line breaks and outer blanks go into the
    // statement as given.
    QTest::newRow("blanks and line breaks kept") << QStringList{"SELECT * FROM GN_PAISE"} << "\tNOM_PAIS\r\n DESC "
                                                 << QStringList{"SELECT * FROM GN_PAISE", " ORDER BY \tNOM_PAIS\r\n DESC "}
                                                 << 58;
}

void TestConsultas::verOrdenReplacesTheSort() {
    QFETCH(QStringList, lineas);
    QFETCH(QString, orden);
    QFETCH(QStringList, lineasDespues);
    QFETCH(int, primerPais);
    TQryConsulta consulta(FFixture->Database, lineas);
    // The cast holds because TQryConsulta returns its own VQuery member as the data set.
    auto *query = static_cast<VQuery *>(consulta.DataSet());
    query->Open();
    FLib->VerOrden(query, orden);
    QCOMPARE(query->SQL(), lineasDespues);
    QVERIFY(query->Active());
    // One statement for opening and one after the change; even a blank sort on a query without
    // ORDER BY is sent again.
    QCOMPARE(consulta.Enviadas(), 2);
    if (primerPais)
        QCOMPARE(query->FieldByName("COD_PAIS")->AsInteger(), primerPais);
}

void TestConsultas::verOrdenRefusesAnythingButASortList_data() {
    QTest::addColumn<QString>("orden");
    // The rows cover separators, comments, subqueries, expressions, literals, quoted names and
    // lists in a wrong order or with gaps. The position 0 is refused too, since SQL counts result
    // columns from 1.
    for (const char *orden :
         {"NOM_PAIS; DROP TABLE GN_PAISE", "NOM_PAIS -- comentario", "NOM_PAIS /* x */", "(SELECT 1)",
          "CASE WHEN COD_PAIS = 57 THEN 0 ELSE 1 END", "NOM_PAIS COLLATE NOCASE", "COD_PAIS + 1", "-1", "0", "1e3",
          "'NOM_PAIS'", "\"NOM_PAIS\"", "[NOM_PAIS]", "NOM_PAIS,", ", NOM_PAIS", "NOM_PAIS, , COD_PAIS",
          "NOM_PAIS DESC ASC", "NOM_PAIS NULLS", "NOM_PAIS NULLS LAST DESC", "NOM_PAIS NULLS MIDDLE", "DESC",
          "GN_PAISE..NOM_PAIS", "GN_PAISE.", "NOM_PAIS COD_PAIS", "NOM_PAIS\x01", "1abc"})
        QTest::newRow(orden) << QString(orden);
}

void TestConsultas::verOrdenRefusesAnythingButASortList() {
    QFETCH(QString, orden);
    const QStringList lineas = {"SELECT * FROM GN_PAISE ORDER BY NOM_PAIS"};
    TQryConsulta consulta(FFixture->Database, lineas);
    auto *query = static_cast<VQuery *>(consulta.DataSet());
    query->Open();
    // Parks the query on its last row, so that the final RecNo check would notice a reopening,
    // which starts at the first row.
    query->Last();
    // The message quotes the refused text exactly as it was given, control characters included.
    QCOMPARE(Falla([&] { FLib->VerOrden(query, orden); }),
             QString("El orden \"%1\" de la consulta QryDivip no es válido: solo se admiten nombres o posiciones "
                     "de columna, con ASC o DESC y NULLS FIRST o NULLS LAST, separados por comas.")
                 .arg(orden));
    // Only the opening was sent: the sort is refused before the query is closed or its SQL lines
    // are touched.
    QCOMPARE(consulta.Enviadas(), 1);
    QCOMPARE(query->SQL(), lineas);
    QVERIFY(query->Active());
    QCOMPARE(query->RecNo(), query->RecordCount());
}

QTEST_MAIN(TestConsultas)
#include "tst_consultas.moc"
