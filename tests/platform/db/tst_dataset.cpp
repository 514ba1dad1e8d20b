// Data sets without a database: fields, params, cursor, edit states, search, filter and the
// posting of rows through a remote server.
#include <QSignalSpy>
#include <QtTest>
#include "platform/db/DBClient.h"
#include "platform/db/DBGridModel.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

// The server side of a client data set, kept in memory: what a provider would answer and store.
class TMemoryServer : public IAppServer {
public:
    // Returned whole by AS_GetRecords whatever the provider, command or params, so a test fills it
    // before Open.
    TDataPacket Packet;
    QVector<QVector<QVariant>> Inserted;
    QString LastCommand;
    // Makes AS_ApplyInsert throw before it numbers or stores the row.
    bool Refuse = false;
    TDataPacket AS_GetRecords(const QString &, const QString &commandText, const TParams &) override {
        LastCommand = commandText;
        return Packet;
    }
    void AS_ApplyInsert(const QString &, const QVector<TFieldDesc> &, QVector<QVariant> &values) override {
        if (Refuse)
            throw EDatabaseError("violates the key");
        // values is a reference, so the number also travels back to the data set. The first insert
        // into an empty list gets 0 + 1 = 1, and assigning before the append puts the same number
        // in the stored row.
        values[0] = Inserted.size() + 1;   // the server numbers the row
        Inserted.append(values);
    }
    QVariant Invoke(const QString &, QVariantList &) override { return QVariant(); }
};

// Hands out a pointer to its own member, so it must outlive the data sets that use it.
class TMemoryConnection : public TCustomRemoteServer {
public:
    TMemoryServer Server;
    IAppServer *AppServer() override { return &Server; }
};

// The codes differ from the row positions (code 5 is row 2), so a test can tell them apart. Two
// names share the prefix "aporte" in different case, which the locate rows rely on.
TDataPacket Concepts() {
    TDataPacket p;
    p.Fields = {{"COD_CONC", ftSmallint, 0, false}, {"NOM_CONC", ftString, 40, false}};
    p.Rows = {{1, "Salario"}, {5, "Aporte salud"}, {7, "aporte pension"}};
    return p;
}

} // namespace

// The connection is declared before cds, so cds is destroyed first and its server is still there
// at that moment. Tests that need no server build a local data set with CreateDataSet instead.
class TestDataSet : public QObject {
    Q_OBJECT
    TMemoryConnection connection;
    // Survives from one test to the next until replaced, so a test using it starts with
    // openConcepts or a new data set.
    std::unique_ptr<TClientDataSet> cds;

    // A new data set leaves behind the handlers, filter and state of the previous test. The packet
    // has to be in place before Open, which fetches it.
    void openConcepts() {
        cds = std::make_unique<TClientDataSet>();
        cds->setObjectName("QryNmConce");
        cds->setProviderName("DtsPNmConce");
        cds->setRemoteServer(&connection);
        connection.Server.Packet = Concepts();
        cds->Open();
    }

private slots:
    // Qt Test calls this before each test function and each data row, so Refuse, the packet and
    // the inserted rows do not leak into the next one.
    void init() {
        connection.Server = TMemoryServer();
        ResetFormatSettings();
    }

    // Field names match in any case. For an unknown name FieldByName throws, while FindField
    // returns null.
    void fieldsComeFromThePacket() {
        openConcepts();
        QCOMPARE(cds->FieldCount(), 2);
        QCOMPARE(cds->RecordCount(), 3);
        QCOMPARE(cds->FieldByName("nom_conc")->AsString(), QString("Salario"));
        QCOMPARE(cds->FieldByName("Cod_Conc")->AsInteger(), 1);
        QCOMPARE(cds->FieldByName("COD_CONC")->AsFloat(), 1.0);
        QCOMPARE(cds->FieldByName("COD_CONC")->AsString(), QString("1"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, cds->FieldByName("NO_SUCH"));
        QVERIFY(!cds->FindField("NO_SUCH"));
    }

    void cursorWalksTheRows() {
        openConcepts();
        QStringList names;
        for (cds->First(); !cds->Eof(); cds->Next())
            names << cds->FieldByName("NOM_CONC")->AsString();
        QCOMPARE(names, QStringList({"Salario", "Aporte salud", "aporte pension"}));
        // Running past the end leaves the cursor on the last row: 3, not 4.
        QCOMPARE(cds->RecNo(), 3);
        cds->Close();
        QCOMPARE(cds->FieldCount(), 0);   // fields the rows brought go with them
    }

    // Fields added beforehand fix the field list, so the packet's COD_CONC gets no field and the
    // count is 1 instead of 2. Width 5 turns "Salario" into "Salar".
    void persistentFieldsMatchColumnsInAnyCase() {
        cds = std::make_unique<TClientDataSet>();
        cds->AddField("QryNmConcenom_conc", "nom_conc", ftString, 5);
        cds->setProviderName("DtsPNmConce");
        cds->setRemoteServer(&connection);
        connection.Server.Packet = Concepts();
        cds->Open();
        QCOMPARE(cds->FieldCount(), 1);
        QCOMPARE(cds->FieldByName("NOM_CONC")->AsString(), QString("Salar"));   // cut to its width
        cds->Close();
        // Unlike fields made from the packet, added ones survive Close.
        QCOMPARE(cds->FieldCount(), 1);
        // The packet has no column X, so Open has to fail and leave the data set closed.
        cds->AddField("QryNmConceX", "X", ftString, 5);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, cds->Open());
        QVERIFY(!cds->Active());
    }

    // Each row stores one value and reads it back both as text and as a number, after the field
    // type has had its chance to convert it.
    void conversions_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<double>("asFloat");
        QTest::newRow("text to integer") << int(ftInteger) << QVariant("12") << "12" << 12.0;
        QTest::newRow("float to text") << int(ftString) << QVariant(1.5) << "1.5" << 1.5;
        // Null reads as "" and 0.0, so these two getters cannot tell it from an empty text or a
        // zero.
        QTest::newRow("null reads empty") << int(ftFloat) << Null() << "" << 0.0;
        QTest::newRow("unknown keeps text") << int(ftUnknown) << QVariant("7") << "7" << 7.0;
        QTest::newRow("unknown keeps number") << int(ftUnknown) << QVariant(2.25) << "2.25" << 2.25;
    }
    void conversions() {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, asString);
        QFETCH(double, asFloat);
        TClientDataSet memory;
        memory.AddFieldDef("V", TFieldType(type), 20);
        // Opens an empty data set from the field definitions alone. With no provider or remote
        // server, Post keeps the row in memory.
        memory.CreateDataSet();
        memory.Append();
        memory.FieldByName("V")->setValue(value);
        memory.Post();
        QCOMPARE(memory.FieldByName("V")->AsString(), asString);
        QCOMPARE(memory.FieldByName("V")->AsFloat(), asFloat);
    }

    // An integer field refuses bad text when it is set. An untyped field accepts the text and
    // fails later, when it is read as a number.
    void refusedConversionIsAConvertError() {
        TClientDataSet memory;
        memory.AddFieldDef("N", ftInteger);
        memory.AddFieldDef("U", ftUnknown);
        memory.CreateDataSet();
        memory.Append();
        QVERIFY_THROWS_EXCEPTION(EConvertError, memory.FieldByName("N")->setAsString("abc"));
        memory.FieldByName("U")->setAsString("abc");
        QVERIFY_THROWS_EXCEPTION(EConvertError, memory.FieldByName("U")->AsFloat());
        // The largest Double is about 1.8e308, so this must raise instead of reading as infinity.
        memory.FieldByName("U")->setAsString("1e999");   // a number, but none a Double holds
        QVERIFY_THROWS_EXCEPTION(EConvertError, memory.FieldByName("U")->AsFloat());
    }

    // A whole number the field's type cannot hold is refused, not cut into another number.
    void integerRanges_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("held");
        QTest::newRow("smallint top") << int(ftSmallint) << QVariant(32767) << true;
        // Cut to 16 bits, 32768 would become -32768.
        QTest::newRow("smallint past top") << int(ftSmallint) << QVariant(32768) << false;
        QTest::newRow("smallint past bottom") << int(ftSmallint) << QVariant(-32769) << false;
        QTest::newRow("word below zero") << int(ftWord) << QVariant(-1) << false;
        QTest::newRow("word top") << int(ftWord) << QVariant(65535) << true;
        QTest::newRow("integer bottom") << int(ftInteger) << QVariant(qlonglong(INT32_MIN)) << true;
        // 4294967353 is 2^32 + 57, so keeping just the low 32 bits would silently store 57.
        QTest::newRow("integer past 32 bits") << int(ftInteger) << QVariant(qlonglong(4294967353LL)) << false;
        QTest::newRow("large integer keeps 64 bits") << int(ftLargeint) << QVariant(qlonglong(4294967353LL)) << true;
    }
    void integerRanges() {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(bool, held);
        TClientDataSet memory;
        memory.AddFieldDef("V", TFieldType(type));
        memory.CreateDataSet();
        memory.Append();
        // The refusal comes from setValue itself, before Post, so there is nothing to read back.
        if (!held) {
            QVERIFY_THROWS_EXCEPTION(EConvertError, memory.FieldByName("V")->setValue(value));
            return;
        }
        memory.FieldByName("V")->setValue(value);
        memory.Post();
        // Compared as 64-bit numbers, since a narrower read could hide a lost upper half.
        QCOMPARE(memory.FieldByName("V")->Value().toLongLong(), value.toLongLong());
    }

    void dateFieldKeepsItsValue() {
        TClientDataSet memory;
        memory.AddFieldDef("F", ftDateTime);
        memory.CreateDataSet();
        memory.Append();
        // Date and time are added into one value, and both parts must come back.
        const TDateTime when = EncodeDate(2024, 3, 5) + EncodeTime(10, 20, 30, 0);
        memory.FieldByName("F")->setAsDateTime(when);
        memory.Post();
        QCOMPARE(memory.FieldByName("F")->AsDateTime(), when);
    }

    // Of the colons in this text, the one inside the quoted literal and the cast "::int" make no
    // param. P_A occurs twice but counts once, which leaves two params in order of first
    // appearance.
    void commandTextMakesItsParams() {
        TClientDataSet q;
        q.setCommandText("SELECT * FROM T WHERE A = :P_A AND B = ':NOT' AND C::int = :p_b OR D = :P_A");
        QCOMPARE(q.Params().Count(), 2);
        QCOMPARE(q.Params()[0]->Name(), QString("P_A"));
        QCOMPARE(q.Params()[1]->Name(), QString("p_b"));
        // A param set as small integer wraps, 70000 becoming 4464, where a smallint field would
        // raise an error.
        q.Params().ParamByName("p_a")->setAsSmallInt(70000);
        QCOMPARE(q.Params().ParamByName("P_A")->AsInteger(), 70000 - 65536);   // kept in 16 bits
        QCOMPARE(q.Params()[0]->DataType(), ftSmallint);
        // P_A keeps its value because its name recurs, p_b is dropped and P_C starts null. The
        // count is 2 both before and after, so the names have to be checked as well.
        q.setCommandText("SELECT :P_A, :P_C");
        QCOMPARE(q.Params().Count(), 2);
        QVERIFY(!q.Params().ParamByName("P_A")->IsNull());   // kept across a new text
        QVERIFY(q.Params().ParamByName("P_C")->IsNull());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Params().ParamByName("P_B"));
    }

    // BeforePost runs before the values go to the server, so the text it sets is the one stored.
    // The code entered as 0 comes back as 1, the number the server wrote into the row, and the
    // count goes from 3 to 4.
    void postAppliesTheInsertAtOnce() {
        openConcepts();
        int beforePost = 0;
        cds->BeforePost = [&](TDataSet *ds) {
            ++beforePost;
            ds->FieldByName("NOM_CONC")->setAsString("set before post");
        };
        cds->Append();
        QCOMPARE(cds->State(), dsInsert);
        cds->FieldByName("COD_CONC")->setAsInteger(0);
        cds->Post();
        QCOMPARE(beforePost, 1);
        QCOMPARE(cds->State(), dsBrowse);
        QCOMPARE(connection.Server.Inserted.size(), 1);
        QCOMPARE(connection.Server.Inserted[0][1].toString(), QString("set before post"));
        QCOMPARE(cds->FieldByName("COD_CONC")->AsInteger(), 1);   // the value the server gave
        QCOMPARE(cds->RecordCount(), 4);
    }

    // When the server refuses, the data set stays in insert state with the typed text, so the row
    // can be corrected or cancelled. A row not yet posted is not counted, hence 3.
    void failedPostKeepsTheInsertingRow() {
        openConcepts();
        connection.Server.Refuse = true;
        cds->Append();
        cds->FieldByName("NOM_CONC")->setAsString("x");
        QVERIFY_THROWS_EXCEPTION(Exception, cds->Post());
        QCOMPARE(cds->State(), dsInsert);
        QCOMPARE(cds->FieldByName("NOM_CONC")->AsString(), QString("x"));
        QCOMPARE(cds->RecordCount(), 3);
        QVERIFY(connection.Server.Inserted.isEmpty());
        cds->Cancel();
        QCOMPARE(cds->State(), dsBrowse);
    }

    // An exception in the handler ends Post before the server is called, and the row stays in
    // insert state.
    void failingBeforePostStoresNothing() {
        openConcepts();
        cds->BeforePost = [](TDataSet *) { throw Exception("server date unavailable"); };
        cds->Append();
        QVERIFY_THROWS_EXCEPTION(Exception, cds->Post());
        QCOMPARE(cds->State(), dsInsert);
        QVERIFY(connection.Server.Inserted.isEmpty());
    }

    void locate_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("options");
        // The row expected to be found, counted from 1; 0 means no match.
        QTest::addColumn<int>("recNo");
        const int ci = TDataSet::loCaseInsensitive, pk = TDataSet::loPartialKey;
        // "Aporte salud" in row 2 shares "aporte " but not the "p", so the match is row 3.
        QTest::newRow("partial any case") << "NOM_CONC" << QVariant("APORTE P") << (ci | pk) << 3;
        // "salud" does occur in row 2, but a partial key has to match from the start of the value.
        QTest::newRow("partial needs prefix") << "NOM_CONC" << QVariant("salud") << (ci | pk) << 0;
        QTest::newRow("case counts without option") << "NOM_CONC" << QVariant("salario") << pk << 0;
        QTest::newRow("whole key any case") << "nom_conc" << QVariant("SALARIO") << ci << 1;
        QTest::newRow("number as text") << "COD_CONC" << QVariant("5") << ci << 2;
        // Text that is no number finds nothing in a numeric column and raises no error.
        QTest::newRow("text no number") << "COD_CONC" << QVariant("abc") << ci << 0;
    }
    void locate() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, options);
        QFETCH(int, recNo);
        openConcepts();
        // Starting on row 3 shows that the search covers rows before the cursor, since rows 1 and
        // 2 must be found too. It also gives a failed search a position to keep.
        cds->Last();
        const bool found = cds->Locate(key, value, options);
        QCOMPARE(found, recNo > 0);
        QCOMPARE(cds->RecNo(), found ? recNo : 3);   // not found: the position stays
    }

    void filterOfFieldAndNumber() {
        openConcepts();
        // Leaves codes 5 and 7, with the cursor on 5, the first row that passes.
        cds->setFilter("cod_conc > 1");
        cds->setFiltered(true);
        QCOMPARE(cds->RecordCount(), 2);
        QCOMPARE(cds->FieldByName("COD_CONC")->AsInteger(), 5);
        // A new filter takes effect at once while filtering is on: codes 1 and 7 remain, again two
        // rows.
        cds->setFilter("COD_CONC <> 5");
        QCOMPARE(cds->RecordCount(), 2);
        // An expression the filter cannot read is refused when it is set, not when it is applied.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, cds->setFilter("NOM_CONC LIKE 'A%'"));
        cds->setFiltered(false);
        QCOMPARE(cds->RecordCount(), 3);
    }

    void afterOpenAndDataChange() {
        cds = std::make_unique<TClientDataSet>();
        cds->setProviderName("DtsPNmConce");
        cds->setRemoteServer(&connection);
        connection.Server.Packet = Concepts();
        int afterOpen = 0;
        // Adds up the row count, so 3 proves both that the rows were loaded before the event and
        // that it ran once; two runs would give 6.
        cds->AfterOpen = [&](TDataSet *ds) { afterOpen += ds->RecordCount(); };
        TDataSource source;
        source.setDataSet(cds.get());
        QSignalSpy changes(&source, &TDataSource::DataChange);
        cds->Open();
        QCOMPARE(afterOpen, 3);
        QVERIFY(changes.count() >= 1);
        // Drops the signals caused by opening, so the counts below belong to the cursor move
        // alone.
        changes.clear();
        // Moving while controls are disabled signals nothing, and enabling them again sends one
        // signal for the change held back.
        cds->DisableControls();
        cds->Next();
        QCOMPARE(changes.count(), 0);
        cds->EnableControls();
        QCOMPARE(changes.count(), 1);
    }

    // The provider name is accepted without a server; the error comes at Open.
    void missingRemoteServerRaises() {
        TClientDataSet q;
        q.setProviderName("DtsPNmConce");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());
    }

    void xmlDataPacket() {
        TClientDataSet aux;
        aux.AddField("CdsRptErrorAuxTEX_EROR", "TEX_EROR", ftMemo);
        // Setting the packet also makes its rows readable, with no call to Open. The escaped
        // "&amp;" has to arrive as a plain "&".
        aux.setXMLData("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                       "<FIELD attrname=\"TEX_EROR\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/></FIELDS><PARAMS/>"
                       "</METADATA><ROWDATA><ROW TEX_EROR=\"uno &amp; dos\"/><ROW TEX_EROR=\"tres\"/></ROWDATA>"
                       "</DATAPACKET>");
        QCOMPARE(aux.RecordCount(), 2);
        QCOMPARE(aux.FieldByName("TEX_EROR")->AsString(), QString("uno & dos"));
        // Well-formed XML with another root element is refused as well.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, aux.setXMLData("<html/>"));
    }

    void gridModelShowsLabels() {
        openConcepts();
        cds->FieldByName("NOM_CONC")->setDisplayLabel("Nombre");
        TDataSetTableModel model;
        model.setDataSet(cds.get());
        QCOMPARE(model.rowCount(), 3);
        // Sections, rows and columns count from 0 here, so section 1 is NOM_CONC and index (1, 1)
        // is the name in the second record.
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Nombre"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QString("Aporte salud"));
        cds->Close();
        // The model follows the data set, so closing it empties the grid without another
        // setDataSet.
        QCOMPARE(model.rowCount(), 0);
    }
};

// Runs the tests under QCoreApplication, so no display is needed, not even for the grid model.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
