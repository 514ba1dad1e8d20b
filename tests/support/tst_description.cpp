// The support data module as its stored description builds it: every component and persistent
// field by name, with the values the system stores, and the settings its connection takes.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include "platform/db/ADSql.h"
#include "platform/db/DBClient.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VQuery.h"
#include "support/UGnLibre.h"

// Builds a TDtmGnLibre in a throwaway home directory and compares its child objects, fields,
// queries, connection settings and initial state with literal expectations. Qt Test calls each
// function ending in _data once to fill a table, then runs the function of the same base name once
// per row, with init() before and cleanup() after each run. The module is therefore new for every
// row, and no check can depend on what an earlier one left behind. The _data functions run outside
// that pair, so they must not touch FLib, which is null at that point.
class TestDescription : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void components_data();
    void components();
    void fields_data();
    void fields();
    void queries_data();
    void queries();
    void politicalDivisionLists_data();
    void politicalDivisionLists();
    void serverLogRowsOfTheReport();
    void errorListsLiveInMemory();
    void connection();
    void connectionSettingsOfTheInstallation();
    void newObjectState();

private:
    // Declared before FLib so that implicit destruction, which goes in reverse order, also drops
    // the module before its directory.
    std::unique_ptr<QTemporaryDir> FHome;
    std::unique_ptr<TDtmGnLibre> FLib;
};

void TestDescription::init() {
    FHome = std::make_unique<QTemporaryDir>();
    QVERIFY(FHome->isValid());
    // Must be set before the module is built: connection() expects the database path to lie under
    // this directory. The variable stays set after cleanup(), and the next init() overwrites it
    // with the new path.
    qputenv("ZORBIX_HOME", FHome->path().toUtf8());
    FLib = std::make_unique<TDtmGnLibre>();
}

// The module goes first because destroying the QTemporaryDir deletes the directory its settings
// point into.
void TestDescription::cleanup() {
    FLib.reset();
    FHome.reset();
}

void TestDescription::components_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    const QList<std::pair<const char *, const char *>> components = {
        {"DBGnLibre", "VDatabase"},
        {"QryInsGnDloge", "VQuery"},
        {"QryUpdGnDloge", "VQuery"},
        {"QryGnProgr", "VQuery"},
        {"QryGnDlogeCount", "VQuery"},
        {"QryGnDlogeIns", "VQuery"},
        {"QryInsGnDlogeCache", "TADQuery"},
        {"QryTemporal", "VQuery"},
        {"CdsRptErrores", "TClientDataSet"},
        {"CdsRptErrorAux", "TClientDataSet"},
        {"QryGnDloge", "VClientDataSet"},
        {"QryPais", "VClientDataSet"},
        {"QryDpto", "VClientDataSet"},
        {"QryMpio", "VClientDataSet"},
        {"QryLoca", "VClientDataSet"},
    };
    // The component name doubles as the row tag, so a failure report names the component. Both C
    // strings are stored as QString, matching the column types.
    for (const auto &[name, className] : components)
        QTest::newRow(name) << name << className;
}

void TestDescription::components() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QCOMPARE(FLib->objectName(), QString("DtmGnLibre"));
    // The direct-children option requires the module itself to be the parent; a component nested
    // under another object is not found and the row fails.
    QObject *component = FLib->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(component);
    // Compares the exact runtime class, so a component replaced by a subclass fails even though
    // the casts below would accept it.
    QCOMPARE(QString(component->metaObject()->className()), className);
    // The casts select the checks that apply to the component's class. A failed cast gives null
    // and skips its block, so one row can pass through several blocks, or through none, as the
    // database does.
    if (auto *dataSet = qobject_cast<TDataSet *>(component))
        QVERIFY(!dataSet->Active());
    if (auto *query = qobject_cast<VQuery *>(component)) {
        QCOMPARE(query->Company(), 0);
        QVERIFY(!query->DebugMode());
        QVERIFY(!query->VLogSQL());
    }
    // VQuery objects reach this block as well, since queries() finds them as TADQuery. QryTemporal
    // is the one query expected to have no connection at construction; the others must already
    // point at the module's database.
    if (auto *query = qobject_cast<TADQuery *>(component))
        QCOMPARE(query->Connection(), name == "QryTemporal" ? nullptr : FLib->DBGnLibre);
    if (auto *clientDataSet = qobject_cast<VClientDataSet *>(component)) {
        QCOMPARE(clientDataSet->Company(), 0);
        QVERIFY(!clientDataSet->VAuditFields());
        QCOMPARE(clientDataSet->RemoteServer(), nullptr);
    }
}

void TestDescription::fields_data() {
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("label");
    // Size is 0 for the types listed here without a length, such as dates, integers and memos.
    struct TColumn { const char *name; TFieldType type; int size; bool required; };
    const QList<TColumn> dloge = {
        {"ACT_USUA", ftString, 8, true}, {"ACT_HORA", ftDateTime, 0, true}, {"ACT_ESTA", ftFixedChar, 1, true},
        {"COD_EMPR", ftSmallint, 0, true}, {"RMT_LOGP", ftInteger, 0, true}, {"COD_USUA", ftFixedChar, 8, true},
        {"COD_PROG", ftFixedChar, 8, true}, {"FEC_PROC", ftDateTime, 0, true}, {"RMT_ERRO", ftAutoInc, 0, true},
        {"RMT_THRD", ftInteger, 0, true}, {"TXT_ERRO", ftMemo, 0, false}};
    // Derives the component name by joining data set and column: QryInsGnDloge and ACT_USUA give
    // QryInsGnDlogeACT_USUA, which is also the row tag. Without an explicit label the expected
    // label is the column name itself.
    auto add = [](const QString &dataSet, const TColumn &c, const QString &label = QString()) {
        const QString name = dataSet + c.name;
        QTest::newRow(qPrintable(name)) << dataSet << name << QString(c.name) << int(c.type) << c.size
                                        << c.required << (label.isEmpty() ? QString(c.name) : label);
    };
    for (const TColumn &c : dloge)
        add("QryInsGnDloge", c);
    // Iterates by value because the copy is modified; the cached query has the same columns as
    // QryInsGnDloge, except that RMT_ERRO is not required.
    for (TColumn c : dloge) {
        // Wrapping in QByteArray compares the text; comparing the two char pointers directly would
        // compare addresses.
        if (QByteArray(c.name) == "RMT_ERRO")
            c.required = false;
        add("QryInsGnDlogeCache", c);
    }
    add("QryGnProgr", {"COD_PROG", ftFixedChar, 8, true});
    add("CdsRptErrores", {"TXT_ERRO", ftString, 1024, false});
    add("CdsRptErrorAux", {"TEX_EROR", ftMemo, 0, false});
    // Written out separately because these rows lack the ACT_ columns and RMT_THRD, and RMT_ERRO
    // is a plain integer here instead of ftAutoInc.
    for (const TColumn &c : QList<TColumn>{{"COD_EMPR", ftSmallint, 0, true}, {"RMT_LOGP", ftInteger, 0, true},
                                           {"COD_USUA", ftFixedChar, 8, true}, {"COD_PROG", ftFixedChar, 8, true},
                                           {"FEC_PROC", ftDateTime, 0, true}, {"RMT_ERRO", ftInteger, 0, true},
                                           {"TXT_ERRO", ftMemo, 0, false}})
        add("QryGnDloge", c);
    add("QryPais", {"cod_pais", ftSmallint, 0, false}, "Pais");
    add("QryPais", {"nom_pais", ftString, 40, false}, "Nombre Pais");
    add("QryPais", {"abr_pais", ftString, 8, false});
    add("QryPais", {"ind_pais", ftInteger, 0, false});
    add("QryPais", {"cod_mone", ftSmallint, 0, false});
    add("QryPais", {"act_usua", ftString, 8, false});
    add("QryPais", {"act_hora", ftDateTime, 0, false});
    add("QryPais", {"act_esta", ftString, 1, false});
    add("QryDpto", {"cod_dpto", ftSmallint, 0, false});
    // Department names come from the column nom_mpio, as the QryDpto statement in
    // politicalDivisionLists_data() shows, so the label is what tells them apart from municipality
    // names.
    add("QryDpto", {"nom_mpio", ftString, 30, false}, "Nombre Departamento");
    add("QryDpto", {"cod_pais", ftSmallint, 0, false});
    add("QryMpio", {"cod_pais", ftSmallint, 0, false});
    add("QryMpio", {"cod_dpto", ftSmallint, 0, false});
    add("QryMpio", {"cod_mpio", ftSmallint, 0, false});
    add("QryMpio", {"nom_mpio", ftString, 30, false});
}

void TestDescription::fields() {
    QFETCH(QString, dataSet);
    QFETCH(QString, name);
    QFETCH(QString, fieldName);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(bool, required);
    QFETCH(QString, label);
    auto *owner = FLib->findChild<TDataSet *>(dataSet, Qt::FindDirectChildrenOnly);
    QVERIFY(owner);
    // Searches recursively, unlike the data set lookup above, so the field may be owned by the
    // module or by an object inside it. The next checks tie it to its data set in both directions.
    TField *field = FLib->findChild<TField *>(name);
    QVERIFY(field);
    QCOMPARE(field->DataSet(), owner);
    QCOMPARE(owner->FindField(fieldName), field);
    QCOMPARE(field->FieldName(), fieldName);
    QCOMPARE(int(field->DataType()), type);
    QCOMPARE(field->Size(), size);
    QCOMPARE(field->Required(), required);
    QCOMPARE(field->DisplayLabel(), label);
}

void TestDescription::queries_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QList<int>>("types");
    // The two lists are parallel: the type at each index belongs to the parameter at the same
    // index, so edit them together.
    const QStringList key = {"PSM_COD_EMPR", "PIN_RMT_LOGP", "PST_COD_USUA", "PST_COD_PROG", "PIN_RMT_THRD"};
    const QList<int> keyTypes = {ftSmallint, ftInteger, ftString, ftString, ftInteger};
    QTest::newRow("QryInsGnDloge") << "QryInsGnDloge" << 7 << key << keyTypes;
    // Has the five key parameters plus PST_TXT_ERRO in front and PDT_FEC_PROC before the last,
    // seven in all. Order matters because queries() compares by position.
    QTest::newRow("QryUpdGnDloge") << "QryUpdGnDloge" << 10
                                   << QStringList{"PST_TXT_ERRO", "PSM_COD_EMPR", "PIN_RMT_LOGP", "PST_COD_USUA",
                                                  "PST_COD_PROG", "PDT_FEC_PROC", "PIN_RMT_THRD"}
                                   << QList<int>{ftString, ftSmallint, ftInteger, ftString, ftString, ftDateTime,
                                                 ftInteger};
    QTest::newRow("QryGnProgr") << "QryGnProgr" << 3 << QStringList{"PSTCODPROG"} << QList<int>{ftString};
    QTest::newRow("QryGnDlogeCount") << "QryGnDlogeCount" << 7 << key << keyTypes;
    QTest::newRow("QryGnDlogeIns") << "QryGnDlogeIns" << 0 << QStringList() << QList<int>();
    QTest::newRow("QryInsGnDlogeCache") << "QryInsGnDlogeCache" << 6 << QStringList() << QList<int>();
    QTest::newRow("QryTemporal") << "QryTemporal" << 0 << QStringList() << QList<int>();
}

void TestDescription::queries() {
    QFETCH(QString, name);
    QFETCH(int, lines);
    QFETCH(QStringList, params);
    QFETCH(QList<int>, types);
    auto *query = FLib->findChild<TADQuery *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(query);
    QCOMPARE(query->SQL().size(), lines);
    // QCOMPARE leaves the function on a mismatch, so the loop below never indexes past the query's
    // parameters.
    QCOMPARE(query->Params().Count(), params.size());
    for (int i = 0; i < params.size(); ++i) {
        QCOMPARE(query->Params()[i]->Name(), params[i]);
        QCOMPARE(int(query->Params()[i]->DataType()), types[i]);
    }
    QCOMPARE(query->CachedUpdates(), name == "QryInsGnDlogeCache");
}

void TestDescription::politicalDivisionLists_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("fieldCount");
    // The last column must agree with the rows in fields_data(): eight fields for QryPais, three
    // for QryDpto, four for QryMpio. QryLoca has none there, hence its 0.
    QTest::newRow("QryPais") << "QryPais" << "select * from gn_paise" << "cod_pais > 0" << 8;
    QTest::newRow("QryDpto") << "QryDpto"
                             << "select  cod_pais,cod_dpto,nom_mpio from gn_divip where  cod_mpio =  0"
                             << "cod_dpto > 0" << 3;
    QTest::newRow("QryMpio")
        << "QryMpio"
        << "select   cod_pais,cod_dpto,cod_mpio,nom_mpio from gn_divip where   cod_mpio  >  0 and cod_loca = 0"
        << "cod_mpio > 0" << 4;
    QTest::newRow("QryLoca") << "QryLoca"
                             << "select cod_pais,cod_dpto,cod_mpio,cod_loca,nom_mpio from gn_divip where cod_loca > 0"
                             << "cod_loca > 0" << 0;
}

void TestDescription::politicalDivisionLists() {
    QFETCH(QString, name);
    QFETCH(QString, statement);
    QFETCH(QString, filter);
    QFETCH(int, fieldCount);
    auto *list = FLib->findChild<VClientDataSet *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(list);
    // The text is compared exactly, so the repeated spaces in the expected statements are
    // significant. CommandText holds the same single line followed by a carriage return and line
    // feed.
    QCOMPARE(list->SQL(), QStringList{statement});
    QCOMPARE(list->CommandText(), statement + "\r\n");
    QCOMPARE(list->Filter(), filter);
    QVERIFY(list->Filtered());
    QCOMPARE(list->ProviderName(), QString());
    QCOMPARE(list->FieldCount(), fieldCount);
}

void TestDescription::serverLogRowsOfTheReport() {
    VClientDataSet *rows = FLib->QryGnDloge;
    QCOMPARE(rows->ProviderName(), QString("DtsPGnDloge"));
    QCOMPARE(rows->Params().Count(), 3);
    const QStringList names = {"PSM_COD_EMPR", "PIN_RMT_LOGP", "PST_COD_PROG"};
    const QList<TFieldType> types = {ftSmallint, ftInteger, ftString};
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(rows->Params()[i]->Name(), names[i]);
        QCOMPARE(rows->Params()[i]->DataType(), types[i]);
    }
}

void TestDescription::errorListsLiveInMemory() {
    QCOMPARE(FLib->CdsRptErrores->ProviderName(), QString());
    QCOMPARE(FLib->CdsRptErrorAux->ProviderName(), QString());
    FLib->CdsRptErrores->CreateDataSet();
    QCOMPARE(FLib->CdsRptErrores->FieldCount(), 1);
    // Compares pointers: creating the data set must use the module's existing field object, not
    // add another with the same name.
    QCOMPARE(FLib->CdsRptErrores->FieldByName("TXT_ERRO"), FLib->CdsRptErroresTXT_ERRO);
    QVERIFY(FLib->CdsRptErrores->IsEmpty());
}

void TestDescription::connection() {
    VDatabase *db = FLib->DBGnLibre;
    QVERIFY(!db->Connected());
    QVERIFY(!db->LoginPrompt());
    QVERIFY(!db->VTransac());
    QCOMPARE(db->VIsolationLevel(), 0);
    QVERIFY(db->AfterConnect);
    // Without settings of its own the library uses the installation's embedded database.
    QCOMPARE(db->ParamValue("DriverID"), QString("SQLite"));
    QCOMPARE(db->ParamValue("DATABASE"), QDir(FHome->path()).filePath("Data/zorbix.db"));
}

void TestDescription::connectionSettingsOfTheInstallation() {
    QVERIFY(QDir(FHome->path()).mkpath("Version"));
    QFile settings(FHome->filePath("Version/Conexiones.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[DBGnLibre]\nDriver=PostgreSQL\nHost=db.local\nPort=5433\nDatabase=zorbix\n"
                   "USER_NAME=zorbix\nPASSWORD=s3creta\n");
    // Closing flushes the buffered text to disk, so the module built next reads the complete file.
    settings.close();
    // A second module is needed because FLib was built in init(), before the settings file
    // existed. The expected values also show the translation of names: Driver=PostgreSQL becomes
    // DriverID PG, and Host becomes SERVER.
    TDtmGnLibre lib;
    VDatabase *db = lib.DBGnLibre;
    QCOMPARE(db->ParamValue("DriverID"), QString("PG"));
    QCOMPARE(db->ParamValue("SERVER"), QString("db.local"));
    QCOMPARE(db->ParamValue("Port"), QString("5433"));
    QCOMPARE(db->ParamValue("DATABASE"), QString("zorbix"));
    QCOMPARE(db->ParamValue("USER_NAME"), QString("zorbix"));
    QCOMPARE(db->ParamValue("PASSWORD"), QString("s3creta"));
    QVERIFY(!db->Connected());
}

void TestDescription::newObjectState() {
    // The cast gives both arguments the same type, which QCOMPARE needs to compare them.
    QCOMPARE(FLib->gSmCodigoEmpresa, qint16(0));
    QVERIFY(!FLib->gTxArcErro.IsOpen());
    QVERIFY(!FLib->gTxArcBand.IsOpen());
    QVERIFY(!FLib->gBoBanderasAbierto);
    QVERIFY(!FLib->gBoIndErro);
    QCOMPARE(FLib->gQrTemporalB, nullptr);
    QVERIFY(FLib->gStCodUsua.isEmpty());
    QVERIFY(FLib->gStCodProg.isEmpty());
    QVERIFY(FLib->gStRptDefinicion.isEmpty());
    QVERIFY(FLib->gStTituloRpt.isEmpty());
    QCOMPARE(FLib->gDtFecProc, 0.0);
    QCOMPARE(FLib->gInRmtLogP, 0);
    QCOMPARE(FLib->gInRmtThrd, 0);
    QVERIFY(!FLib->gDataIB.isValid());
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestDescription)
#include "tst_description.moc"
