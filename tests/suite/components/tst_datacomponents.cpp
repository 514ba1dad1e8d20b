// The data-access components built from a stored description: classes, persistent fields,
// parameters, references by name, events bound to the owner's handlers and the owner's published
// components.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/platform/db/RecordingSqlBackend.h"
#include "platform/rtl/FormReader.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "suite/components/DataComponents.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"
#include "suite/components/VQuery.h"

namespace {

// Builds a set of data components from one JSON text and checks the result. Before each test, init
// reads the text into a new TDtmTest, so records, parameters and counters changed by one test do
// not reach the next. That owner supplies the handlers named in the text, and its counters show
// which events arrived; TDtmPublished adds members for the reader to fill. The tests fetch
// components by name with Component<T>, then run them against a recording backend, an in-process
// server or memory alone.
const char *const Description = R"json({ "class": "TDtmTest", "name": "DtmTest", "components": [
  { "class": "VDatabase", "name": "DBTest", "Params": {"DriverID": "MSSQL", "SERVER": "srv"},
    "LoginPrompt": false, "MapRules": [{"SourceDataType": "ftBCD", "TargetDataType": "ftFloat"}],
    "VTransac": false, "VIsolationLevel": 0, "AfterConnect": "DBTestAfterConnect" },
  { "class": "VQuery", "name": "QryGnProgr", "Connection": "DBTest", "Company": 0, "DebugMode": false,
    "VLogSQL": false, "SQL": ["SELECT COD_PROG", "FROM GN_PROGR {IF MSSQL}WITH (NOLOCK){fi}",
                              "WHERE UPPER (COD_PROG) = UPPER (:PSTCODPROG)"],
    "Params": [{"name": "PSTCODPROG", "type": "ftString"}],
    "Fields": [{"name": "QryGnProgrCOD_PROG", "FieldName": "COD_PROG", "type": "ftFixedChar", "Size": 8,
                "Required": true, "ProviderFlags": ["pfInKey"]}] },
  { "class": "TADQuery", "name": "QryCache", "Connection": "DBTest", "CachedUpdates": true,
    "SQL": ["SELECT RMT_ERRO, TXT_ERRO", "FROM GN_DLOGE", "WHERE 1 = 0"],
    "Fields": [{"name": "QryCacheRMT_ERRO", "FieldName": "RMT_ERRO", "type": "ftAutoInc", "ReadOnly": true},
               {"name": "QryCacheTXT_ERRO", "FieldName": "TXT_ERRO", "type": "ftMemo"}] },
  { "class": "VClientDataSet", "name": "QryNmConce", "ProviderName": "DtsPNmConce", "Company": 0,
    "VAuditFields": false, "BeforePost": "QryBeforePost", "AfterOpen": "QryAfterOpen",
    "SQL": ["SELECT COD_CONC, NOM_CONC", "FROM NM_CONCE", "WHERE (COD_EMPR = :P_COD_EMPR) AND",
            "(COD_CONC = :P_COD_CONC)"],
    "Params": [{"name": "P_COD_EMPR", "type": "ftSmallint"}, {"name": "P_COD_CONC", "type": "ftSmallint"}],
    "Fields": [{"name": "COD_CONC", "type": "ftSmallint"},
               {"name": "NOM_CONC", "type": "ftString", "size": 40, "label": "Nombre"}] },
  { "class": "TDataSource", "name": "DtsNmConce", "DataSet": "QryNmConce" },
  { "class": "TClientDataSet", "name": "CdsRptErrores",
    "FieldDefs": [{"name": "TXT_ERRO", "type": "ftString", "Size": 1024}],
    "Fields": [{"name": "CdsRptErroresTXT_ERRO", "FieldName": "TXT_ERRO", "type": "ftString", "Size": 1024}] },
  { "class": "VClientDataSet", "name": "QryPais", "Company": 0, "VAuditFields": false,
    "SQL": ["select * from gn_paise"], "Filter": "cod_pais > 0", "Filtered": true },
  { "class": "VDCOMConnection", "name": "DCOMCnction", "ServerGUID": "{6A1F2C3D-0000-4000-8000-000000000001}",
    "ServerName": "ZNmQorva.ZNmQorvaDmr" } ] })json";

// Text that does not parse gives an empty object here, not an error, so a slip in the JSON shows
// up only later.
QJsonObject Parsed(const char *text) { return QJsonDocument::fromJson(text).object(); }

} // namespace

// The description names these handlers as plain text, so they must stay invokable by name;
// renaming one here means changing the JSON too.
class TDtmTest : public QObject {
    Q_OBJECT
public:
    int Connects = 0, BeforePosts = 0, AfterOpens = 0;
    bool RefusePost = false;
    Q_INVOKABLE void DBTestAfterConnect(QObject *Sender) {
        ++Connects;
        // The cast relies on the sender being a connection, which holds because only DBTest names
        // this handler. The statement runs as part of connecting, ahead of the query that caused
        // the connection.
        static_cast<TADConnection *>(Sender)->ExecSQL("SET NOCOUNT OFF");
    }
    Q_INVOKABLE void QryBeforePost(TDataSet *DataSet) {
        ++BeforePosts;
        // The count is raised before this check, so a refused post still counts, while the
        // exception leaves before NOM_CONC is written.
        if (RefusePost)
            throw Exception("sin fecha del servidor");
        DataSet->FieldByName("NOM_CONC")->setAsString("DESDE EL EVENTO");
    }
    Q_INVOKABLE void QryAfterOpen(TDataSet *DataSet) {
        Q_UNUSED(DataSet);
        ++AfterOpens;
    }
};

// The same description, reached through published members: data sets and their persistent fields.
class TDtmPublished : public TDtmTest {
    Q_OBJECT
    PUBLISHED(VDatabase, DBTest)
    PUBLISHED(VClientDataSet, QryNmConce)
    PUBLISHED(TField, QryNmConceNOM_CONC)
    PUBLISHED(TADAutoIncField, QryCacheRMT_ERRO)
    PUBLISHED(TDataSource, DtsNmConce)
};

class TestComponents : public QObject {
    Q_OBJECT
    std::unique_ptr<TDtmTest> dtm;

private slots:
    void initTestCase() {
        // The reader turns class names from the JSON into objects, so the classes must be
        // registered before init reads the first description.
        RegisterDataComponents();
        RegisterDataComponents();   // a second call changes nothing
    }

    void init() {
        dtm = std::make_unique<TDtmTest>();
        ReadComponentDescription(dtm.get(), Parsed(Description));
    }

    void componentsAndPersistentFields() {
        auto *conce = Component<VClientDataSet>(dtm.get(), "QryNmConce");
        QVERIFY(conce);
        // Each SQL line ends in CR LF, the last one included, so four JSON lines give four line
        // ends.
        QCOMPARE(conce->CommandText(), QString("SELECT COD_CONC, NOM_CONC\r\nFROM NM_CONCE\r\n"
                                               "WHERE (COD_EMPR = :P_COD_EMPR) AND\r\n(COD_CONC = :P_COD_CONC)\r\n"));
        QCOMPARE(conce->Params().Count(), 2);
        QCOMPARE(conce->Params().ParamByName("P_COD_CONC")->DataType(), ftSmallint);
        // The entry gives only NOM_CONC, so the component name is the data set's name followed by
        // the field's: QryNmConce + NOM_CONC. An entry with its own FieldName, such as
        // QryGnProgrCOD_PROG, keeps its name as written.
        TField *name = conce->findChild<TField *>("QryNmConceNOM_CONC");
        QVERIFY(name);
        // This entry writes "size" in lower case while others write "Size"; the reader has to take
        // both.
        QCOMPARE(name->Size(), 40);
        QCOMPARE(name->DisplayLabel(), QString("Nombre"));
        // The lookup ignores case and must return the persistent field itself, not a second field
        // for the same column.
        QCOMPARE(conce->FieldByName("nom_conc"), name);

        auto *progr = Component<VQuery>(dtm.get(), "QryGnProgr");
        QCOMPARE(progr->Connection(), Component<VDatabase>(dtm.get(), "DBTest"));
        TField *code = progr->findChild<TField *>("QryGnProgrCOD_PROG");
        QVERIFY(code && code->Required() && code->DataType() == ftFixedChar && code->Size() == 8);

        auto *cache = Component<TADQuery>(dtm.get(), "QryCache");
        QVERIFY(cache->CachedUpdates());
        // The type ftAutoInc has to produce this very field class; for another class the cast
        // gives null and the next check fails.
        auto *autoInc = qobject_cast<TADAutoIncField *>(cache->FieldByName("RMT_ERRO"));
        QVERIFY(autoInc && autoInc->ReadOnly() && autoInc->AutoIncrement());

        // The JSON holds only the name QryNmConce; the reader has to turn it into a pointer to the
        // component built from it.
        QCOMPARE(Component<TDataSource>(dtm.get(), "DtsNmConce")->DataSet(), conce);
        auto *pais = Component<VClientDataSet>(dtm.get(), "QryPais");
        QVERIFY(pais->Filtered());
        QCOMPARE(pais->Filter(), QString("cod_pais > 0"));
        QCOMPARE(Component<VDCOMConnection>(dtm.get(), "DCOMCnction")->ServerName(), QString("ZNmQorva.ZNmQorvaDmr"));
    }

    void inMemoryDataSetFromFieldDefs() {
        auto *errors = Component<TClientDataSet>(dtm.get(), "CdsRptErrores");
        // The columns come from FieldDefs, so the data set opens in memory with no provider or
        // server behind it.
        errors->CreateDataSet();
        errors->Append();
        errors->FieldByName("TXT_ERRO")->setAsString("<b>1:</b>  linea");
        errors->Post();
        QCOMPARE(errors->RecordCount(), 1);
        // TXT_ERRO appears in both FieldDefs and Fields; the persistent field must serve the
        // column, with no twin beside it.
        QCOMPARE(errors->FieldByName("TXT_ERRO"), errors->findChild<TField *>("CdsRptErroresTXT_ERRO"));
    }

    void connectionRunsItsAfterConnectHandler() {
        auto *db = Component<VDatabase>(dtm.get(), "DBTest");
        QCOMPARE(db->DriverName(), QString("MSSQL"));
        QCOMPARE(db->ParamValue("SERVER"), QString("srv"));
        // The database takes ownership of the backend, so this plain pointer is only for reading
        // the record and must not be deleted here.
        auto *recording = new TRecordingSqlBackend(db->DriverName());
        db->setBackend(std::unique_ptr<TSqlBackend>(recording));
        auto *progr = Component<VQuery>(dtm.get(), "QryGnProgr");
        progr->ParamByName("PSTCODPROG")->setAsString("ZNmQorva");
        progr->Open();   // the first query connects
        db->Close();
        db->Open();
        // Opening the query connects once and the explicit Open after Close connects again, so the
        // handler runs twice.
        QCOMPARE(dtm->Connects, 2);
        QCOMPARE(recording->Texts()[0], QString("SET NOCOUNT OFF"));
        // The driver is MSSQL, so the text between {IF MSSQL} and {fi} stays and the two marks
        // disappear.
        QVERIFY(recording->Texts()[1].contains("FROM GN_PROGR WITH (NOLOCK)"));
        // Statement 0 is the handler's, so the query is number 1. Its value travels as a parameter
        // and is not written into the SQL.
        QCOMPARE(recording->Statements[1].Values, QVariantList({"ZNmQorva"}));
    }

    void dataSetEventsReachTheOwner() {
        // Declared before the server so that it is destroyed after it: the folder goes once the
        // server on its database file is gone.
        QTemporaryDir dir;
        TDatabaseSettings settings;
        settings.File = dir.filePath("components.db");
        TAppServer server(settings, QString(), QString());
        // The test inserts no rows itself, so the record for company 1 and code 502 expected below
        // has to come from this installation.
        server.InstallSchema(true);
        auto *connection = Component<VDCOMConnection>(dtm.get(), "DCOMCnction");
        connection->setAppServer(&server);
        auto *conce = Component<VClientDataSet>(dtm.get(), "QryNmConce");
        conce->setRemoteServer(connection);
        // Both parameters appear in the WHERE clause, so they are set before Open sends the query.
        conce->Params().ParamByName("P_COD_EMPR")->setAsSmallInt(1);
        conce->Params().ParamByName("P_COD_CONC")->setAsSmallInt(502);
        conce->Open();
        QCOMPARE(dtm->AfterOpens, 1);
        QCOMPARE(conce->FieldByName("NOM_CONC")->AsString(), QString("DESCUENTO CAFETERIA"));
        conce->Append();
        dtm->RefusePost = true;
        QVERIFY_THROWS_EXCEPTION(Exception, conce->Post());   // the handler's failure fails the post
        QCOMPARE(dtm->BeforePosts, 1);
        // The failed post leaves the new record in insert state, so it is neither saved nor lost.
        QCOMPARE(conce->State(), dsInsert);
    }

    void publishedMembersReachTheComponents() {
        TDtmPublished published;
        ReadComponentDescription(&published, Parsed(Description));
        QCOMPARE(published.DBTest, Component<VDatabase>(&published, "DBTest"));
        QVERIFY(published.QryNmConce);
        QCOMPARE(published.QryNmConce, Component<VClientDataSet>(&published, "QryNmConce"));
        // The field is owned by its data set, yet the member on the module must point to the same
        // object.
        QCOMPARE(published.QryNmConceNOM_CONC, published.QryNmConce->FieldByName("NOM_CONC"));
        QCOMPARE(published.QryCacheRMT_ERRO, Component<TADQuery>(&published, "QryCache")->FieldByName("RMT_ERRO"));
        QCOMPARE(published.DtsNmConce->DataSet(), published.QryNmConce);
    }

    // Each row is a description with one wrong name, which must raise an exception instead of
    // being skipped.
    void unknownHandlerOrTypeIsRefused_data() {
        QTest::addColumn<QString>("component");
        QTest::newRow("handler") << R"({"class": "VClientDataSet", "name": "Q", "BeforePost": "NoSuchHandler"})";
        QTest::newRow("field type") << R"({"class": "VClientDataSet", "name": "Q", "Fields": [{"name": "A", "type": "ftNoSuch"}]})";
    }
    void unknownHandlerOrTypeIsRefused() {
        QFETCH(QString, component);
        // The component goes into the smallest complete description, so its wrong name is the only
        // thing that can be refused.
        const QString text = QString(R"({"class": "TDtmTest", "name": "X", "components": [%1]})").arg(component);
        TDtmTest other;
        QVERIFY_THROWS_EXCEPTION(Exception, ReadComponentDescription(&other, Parsed(text.toUtf8().constData())));
    }
};

// No widgets are created here, so the tests run without a display.
QTEST_GUILESS_MAIN(TestComponents)
#include "tst_datacomponents.moc"
