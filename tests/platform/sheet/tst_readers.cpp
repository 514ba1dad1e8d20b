// Workbooks of every writer read through the provider: table lists, field names, cell types.
#include <QFile>
#include <QTest>
#include "SheetFixtures.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/sheet/ADODB.h"
#include "platform/sheet/ConnectionString.h"

// Reads the same small set of tables from workbooks saved by different programs and compares them
// cell by cell. A slot usually calls OpenWorkbook, then OpenTable, then CompareRows, all working
// on the one Connection and Query that initTestCase ties together. Expected rows are lists of
// QVariant in which the type matters as much as the value: an invalid one stands for an empty
// cell, and a TDay marks a date. The later slots cover refused SQL, rows that cannot be saved,
// cursor movement, persistent fields and closing.
struct TDay { int Year, Month, Day; };
// Has to stand at global scope, before the first use of TDay in a QVariant.
Q_DECLARE_METATYPE(TDay)

namespace {

// Wraps the date in a type of its own, so that CompareRows can tell it from other values and
// compare it by way of AsDateTime.
QVariant Day(int year, int month, int day) { return QVariant::fromValue(TDay{ year, month, day }); }

// These files hold the same tables and cells, so one set of expected values serves them all. A
// file added here has to satisfy each slot whose rows come from this list.
const QStringList kAllWriters = { "libreoffice.xls", "libreoffice.xlsx", "xlwt.xls", "openpyxl.xlsx",
                                  "xlsxwriter.xlsx", "xlsxwriter_cm.xlsx", "sheetjs_style.xlsx" };

// The exception has neither Rango nor a print area, which shortens the list expected in
// tableNames.
bool HasDefinedNames(const QString &file) { return file != "xlwt.xls"; }

} // namespace

class TestSheetReaders : public QObject {
    Q_OBJECT
private:
    TADOConnection Connection;
    // Declared after Connection, so it is destroyed first.
    TADOQuery Query;

    // Closes first, because the connection string cannot be changed while connected.
    void OpenWorkbook(const QString &file)
    {
        Connection.Close();
        Connection.setConnectionString(AdoConnectionString(FixturePath(file)));
        Connection.Open();
    }
    // The name goes between the brackets exactly as GetTableNames gives it, with the single quotes
    // of a name such as 'Hoja vacia$'. Query is closed before its SQL is replaced.
    void OpenTable(const QString &table)
    {
        Query.Close();
        Query.setSQL({ "SELECT * FROM [" + table + "]" });
        Query.Open();
    }
    // A failed check returns from this helper alone: the test is marked as failed, but the calling
    // slot carries on with its next line.
    void CompareRows(const QList<QVariantList> &expected);
    // Kept out of the slots, where Qt Test would run it as a test. It is meant to be called from a
    // _data slot, since it adds to the table of the current test.
    void addWriterRows(const QStringList &files)
    {
        QTest::addColumn<QString>("file");
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << f;
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (GeneratedFixtureDir(&error).isEmpty())
            QFAIL(qPrintable(error));
        // Texts of numbers depend on this setting, which the whole process shares; cleanupTestCase
        // restores it.
        FormatSettings().DecimalSeparator = '.';
        // Set once: Query stays tied to Connection while workbooks are closed and opened.
        Query.setConnection(&Connection);
    }
    void cleanupTestCase() { ResetFormatSettings(); }

    void tableNames_data() { addWriterRows(kAllWriters); }
    void tableNames()
    {
        QFETCH(QString, file);
        OpenWorkbook(file);
        // The order is checked as well. The names stand in character order, so the one that begins
        // with an apostrophe comes first.
        QStringList expected = { "'Hoja vacia$'", "Datos$", "Nomina$" };
        QStringList withSystem = expected;
        if (HasDefinedNames(file)) {
            // A named range is listed as an ordinary table, while the print area appears only when
            // system tables are asked for.
            expected << "Rango";
            withSystem << "Nomina$Print_Area" << "Rango";
        }
        // The old entry must be gone afterwards: GetTableNames replaces the list and does not add
        // to it.
        QStringList names = { "stale" };
        Connection.GetTableNames(names);
        QCOMPARE(names, expected);
        Connection.GetTableNames(names, true);
        QCOMPARE(names, withSystem);
    }

    void mixedSheet_data() { addWriterRows(kAllWriters); }
    void mixedSheet()
    {
        QFETCH(QString, file);
        OpenWorkbook(file);
        OpenTable("Datos$");
        QStringList names;
        for (TField *f : Query.Fields())
            names << f->FieldName();
        QCOMPARE(names, QStringList({ "Id", "Nombre", "Valor", "Fecha", "Activo", "Mixto", "Saludo" }));
        // Left invalid on purpose: CompareRows takes it for an empty cell.
        const QVariant e;
        // Mixto holds a number, a text and a number again, so the type has to come from each cell
        // and not from the column.
        CompareRows({ { 1001.0, "Ana", 1.5, Day(2024, 3, 15), true, 10.0, "Ana!" },
                      { 1002.0, "Luis", 3.0, Day(2024, 12, 31), false, "texto", "Luis!" },
                      { 1003.0, e, e, e, e, 2.25, e } });
    }

    void headerOnlySheet_data() { addWriterRows(kAllWriters); }
    void headerOnlySheet()
    {
        QFETCH(QString, file);
        OpenWorkbook(file);
        QStringList names;
        Connection.GetTableNames(names);
        // The first table is 'Hoja vacia$', so this also opens a name that contains a blank and
        // quotes.
        OpenTable(names.first());
        QVERIFY(Query.Active());
        QCOMPARE(Query.FieldCount(), 2);
        QCOMPARE(Query.FieldByNumber(1)->FieldName(), QString("Total"));
        // The single row is used up for the field names. What remains is an open query without
        // records that is at its end from the start, not an error.
        QCOMPARE(Query.RecordCount(), 0);
        QVERIFY(Query.Eof());
    }

    void namedRange_data() { addWriterRows({ "libreoffice.xls", "libreoffice.xlsx", "openpyxl.xlsx", "xlsxwriter.xlsx",
                                             "sheetjs_style.xlsx" }); }
    void namedRange()
    {
        QFETCH(QString, file);
        OpenWorkbook(file);
        OpenTable("Rango");
        // The range is smaller than its sheet: three of the seven columns of Datos$ and two of its
        // three records.
        QCOMPARE(Query.FieldCount(), 3);
        CompareRows({ { 1001.0, "Ana", 1.5 }, { 1002.0, "Luis", 3.0 } });
        // A print area can be read by name although it is left out of the plain table list.
        OpenTable("Nomina$Print_Area");
        CompareRows({ { 1.0, 100.0 }, { 2.0, 200.0 } });
    }

    void cellConversions()
    {
        OpenWorkbook("libreoffice.xlsx");
        OpenTable("Datos$");
        Query.First();
        QCOMPARE(Query.FieldByName("Valor")->AsString(), FloatToStr(1.5));
        QCOMPARE(Query.FieldByName("Nombre")->AsString(), QString("Ana"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, Query.FieldByName("Nombre")->AsFloat());
        Query.Next();
        // The second record holds "texto" in this column, which is refused instead of becoming 0.
        QVERIFY_THROWS_EXCEPTION(EConvertError, Query.FieldByName("Mixto")->AsFloat());
        Query.Next();
        // Nombre and Valor are empty in the third record: as text that gives an empty string and
        // as a number 0, without an exception.
        QCOMPARE(Query.FieldByName("Nombre")->AsString(), QString());
        QCOMPARE(Query.FieldByName("Valor")->AsFloat(), 0.0);
        QCOMPARE(Query.FieldByName("Mixto")->AsString(), FloatToStr(2.25));
        FormatSettings().DecimalSeparator = ',';
        // The separator is applied when the text is asked for, so the record already loaded
        // changes from 2.25 to 2,25 without being read again.
        QCOMPARE(Query.FieldByName("Mixto")->AsString(), QString("2,25"));
        FormatSettings().DecimalSeparator = '.';
        Query.Next();
        QVERIFY(Query.Eof());
    }

    // Strings of the shared-string table that run across CONTINUE records, in both encodings.
    void longSharedStrings()
    {
        QFile expectedFile(FixturePath("long_strings.txt"));
        QVERIFY(expectedFile.open(QIODevice::ReadOnly));
        // A line feed at the end of the file would add an empty last entry and spoil the count
        // below.
        const QStringList expected = QString::fromUtf8(expectedFile.readAll()).split('\n');
        OpenWorkbook("long_strings.xls");
        OpenTable("Textos$");
        QCOMPARE(Query.RecordCount(), expected.size());
        // RecNo counts from 1 and the list from 0, so record 1 is compared with entry 0.
        for (Query.First(); !Query.Eof(); Query.Next())
            QCOMPARE(Query.FieldByNumber(0)->AsString(), expected[Query.RecNo() - 1]);
    }

    void miniStreamWorkbook()
    {
        OpenWorkbook("mini.xls");
        OpenTable("Hoja1$");
        QCOMPARE(Query.FieldByNumber(0)->FieldName(), QString("Año nuevo"));
        QCOMPARE(Query.FieldByNumber(1)->FieldName(), QString("Uno"));
        // The first column changes from a number to a boolean, and the error value comes back as a
        // string.
        CompareRows({ { 5.0, 1.0 }, { true, "#DIV/0!" } });
    }

    // An error value is its text, so a load never takes it for an empty cell worth 0.
    void errorCellsReadAsTheirText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::newRow("xlsx") << "errors.xlsx" << "Errores$";
        QTest::newRow("xls, formula result and stored value") << "errors.xls" << "Hoja$";
    }
    void errorCellsReadAsTheirText()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        OpenWorkbook(file);
        OpenTable(table);
        // CompareRows checks the type too, so neither an empty value nor a 0 could stand in for
        // these texts.
        CompareRows({ { 1.0, "#DIV/0!", "#N/A" } });
    }

    void biff5Workbook()
    {
        OpenWorkbook("biff5.xls");
        QStringList names;
        Connection.GetTableNames(names);
        // BIFF5 stores text as 8-bit characters of a code page, so the ñ here and the € below come
        // out right only when decoded with it.
        QCOMPARE(names, QStringList{ "Señal$" });
        OpenTable("Señal$");
        QCOMPARE(Query.FieldByNumber(1)->FieldName(), QString("Valor €"));
        CompareRows({ { 7.0, 42.0, "añadido" } });
    }

    void refusedQueries_data()
    {
        QTest::addColumn<QString>("sql");
        // Of the SQL, the form SELECT * FROM [table] is what the provider takes. Datos$ exists, so
        // the rows that name it are refused for their form; the one with Nada$ has the right form
        // but no such table.
        QTest::newRow("columns") << "SELECT Id FROM [Datos$]";
        QTest::newRow("where") << "SELECT * FROM [Datos$] WHERE Id = 1";
        QTest::newRow("delete") << "DELETE FROM [Datos$]";
        QTest::newRow("unknown table") << "SELECT * FROM [Nada$]";
        QTest::newRow("no brackets") << "SELECT * FROM Datos$";
    }
    void refusedQueries()
    {
        QFETCH(QString, sql);
        OpenWorkbook("libreoffice.xlsx");
        Query.Close();
        Query.setSQL({ sql });
        QVERIFY_THROWS_EXCEPTION(Exception, Query.Open());
        // A refused query must not be left half open.
        QVERIFY(!Query.Active());
    }

    void readOnlyRows()
    {
        OpenWorkbook("libreoffice.xls");
        OpenTable("Nomina$");
        Query.Edit();
        Query.FieldByNumber(1)->setAsFloat(5);
        // Edit and the new value are accepted; the refusal comes when the record is to be saved.
        QVERIFY_THROWS_EXCEPTION(Exception, Query.Post());
    }

    void withoutHeaderRow()
    {
        Connection.Close();
        // Turns the header option off in the built text. Only the ACE text contains it, hence an
        // .xlsx. The connection is not opened here, so opening Query has to do it.
        Connection.setConnectionString(QString(AdoConnectionString(FixturePath("libreoffice.xlsx")))
                                           .replace("HDR=Yes", "HDR=No"));
        OpenTable("Nomina$");
        // Without headers the fields are named by position from 1, so field number 1 is F2.
        QCOMPARE(Query.FieldByNumber(1)->FieldName(), QString("F2"));
        // The header row is now the first record, which gives three records and puts text above
        // the numbers in both columns.
        CompareRows({ { "Codigo", "Valor" }, { 1.0, 100.0 }, { 2.0, 200.0 } });
    }

    // Rows are read as the cursor moves: a second query on the same workbook, a step back and a
    // reopening each see the rows as they stand.
    void queriesMoveOnTheirOwn_data() { addWriterRows(kAllWriters); }
    void queriesMoveOnTheirOwn()
    {
        QFETCH(QString, file);
        OpenWorkbook(file);
        OpenTable("Datos$");
        // Opening leaves the cursor on the first record, so this moves to Luis.
        Query.Next();
        TADOQuery other;
        other.setConnection(&Connection);
        other.setSQL({ "SELECT * FROM [Nomina$]" });
        other.Open();
        other.Last();
        QCOMPARE(other.FieldByNumber(1)->AsFloat(), 200.0);
        // Running the other query to its last row must not have moved this one, although both read
        // the same workbook.
        QCOMPARE(Query.FieldByName("Nombre")->AsString(), QString("Luis"));
        Query.Next();
        QCOMPARE(Query.FieldByName("Id")->AsFloat(), 1003.0);
        // Stepping back has to fetch a record that was already passed.
        Query.Prior();
        QCOMPARE(Query.FieldByName("Nombre")->AsString(), QString("Luis"));
        Query.First();
        QCOMPARE(Query.FieldByName("Nombre")->AsString(), QString("Ana"));
        other.Close();
        other.Open();
        // Reopened, the query starts again at the first record and not at the last, where it stood
        // when closed.
        QCOMPARE(other.FieldByNumber(1)->AsFloat(), 100.0);
    }

    // A run may walk the rows with its controls disabled: each row is still read as the cursor gets there.
    void rowsReadWithControlsDisabled_data() { addWriterRows(kAllWriters); }
    void rowsReadWithControlsDisabled()
    {
        QFETCH(QString, file);
        OpenWorkbook(file);
        OpenTable("Datos$");
        Query.DisableControls();
        Query.Next();
        QCOMPARE(Query.FieldByName("Nombre")->AsString(), QString("Luis"));
        Query.Next();
        QCOMPARE(Query.FieldByName("Id")->AsFloat(), 1003.0);
        Query.First();
        QCOMPARE(Query.FieldByName("Nombre")->AsString(), QString("Ana"));
        Query.EnableControls();
        // Enabling the controls again must leave the cursor where First had put it.
        QCOMPARE(Query.FieldByName("Nombre")->AsString(), QString("Ana"));
    }

    // Persistent fields take the columns of the same name, in any case and order; the rows are
    // still read one at a time, as the cursor gets there.
    void persistentFields_data() { addWriterRows({ "libreoffice.xls", "libreoffice.xlsx" }); }
    void persistentFields()
    {
        QFETCH(QString, file);
        OpenWorkbook(file);
        TADOQuery query;
        query.setConnection(&Connection);
        query.setSQL({ "SELECT * FROM [Datos$]" });
        // Added before Open, with the second column of the sheet first. ftUnknown leaves the type
        // open, and the values below still come as a string and a double.
        query.AddField("QueryNombre", "NOMBRE", ftUnknown);
        query.AddField("QueryId", "id", ftUnknown);
        query.Open();
        // The sheet has seven columns, but the persistent fields alone make up the list.
        QCOMPARE(query.FieldCount(), 2);
        QCOMPARE(query.RecordCount(), 3);
        QCOMPARE(query.FieldByNumber(0)->Value(), QVariant("Ana"));
        QCOMPARE(query.FieldByNumber(1)->Value(), QVariant(1001.0));
        // RowValue takes the row first, counted from 0. The second record is still null because
        // the cursor has not been there.
        QVERIFY(VarIsNull(query.RowValue(1, 0)));
        query.Next();
        QCOMPARE(query.FieldByName("Nombre")->AsString(), QString("Luis"));
        // After the step the first record is null again: its values are not kept once the cursor
        // has left it.
        QVERIFY(VarIsNull(query.RowValue(0, 0)));
    }

    void persistentFieldWithoutColumn()
    {
        OpenWorkbook("libreoffice.xls");
        TADOQuery query;
        query.setConnection(&Connection);
        query.setSQL({ "SELECT * FROM [Datos$]" });
        query.AddField("QueryFalta", "Falta", ftUnknown);
        // A persistent field whose name matches no column stops the opening; it is not left empty
        // without notice.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.Open());
        QVERIFY(!query.Active());
    }

    void closingTheConnectionClosesItsQueries()
    {
        OpenWorkbook("libreoffice.xls");
        OpenTable("Nomina$");
        // Closing the connection has to close the query that reads from it, since its rows come
        // from the open workbook.
        Connection.setConnected(false);
        QVERIFY(!Query.Active());
        QVERIFY(!Connection.Connected());
    }
};

void TestSheetReaders::CompareRows(const QList<QVariantList> &expected)
{
    QCOMPARE(Query.RecordCount(), expected.size());
    // Starts from the first record wherever the caller left the cursor.
    Query.First();
    for (const QVariantList &row : expected) {
        // Guards against a RecordCount that promises more rows than the cursor can reach.
        QVERIFY(!Query.Eof());
        QCOMPARE(Query.FieldCount(), row.size());
        for (int c = 0; c < row.size(); ++c) {
            const QVariant actual = Query.FieldByNumber(c)->Value();
            // Built before the checks, so that a failure names its cell. Rows count from 1 here
            // and columns from 0.
            const QString where = QString("row %1, column %2: %3").arg(Query.RecNo()).arg(c).arg(actual.toString());
            // An empty cell has to be an invalid QVariant; an empty string or a 0 is not enough.
            if (!row[c].isValid()) {
                QVERIFY2(!actual.isValid(), qPrintable(where));
            } else if (row[c].metaType() == QMetaType::fromType<TDay>()) {
                const TDay d = row[c].value<TDay>();
                QVERIFY2(actual.metaType().id() == QMetaType::QDateTime, qPrintable(where));
                // EncodeDate gives a day without a time, so a cell that also carried an hour would
                // fail.
                QCOMPARE(Query.FieldByNumber(c)->AsDateTime(), EncodeDate(d.Year, d.Month, d.Day));
            } else {
                // Compared first, because QVariant treats numbers of different types as equal: an
                // int 10 would pass for the double 10.0.
                QVERIFY2(actual.metaType() == row[c].metaType(), qPrintable(where));
                QVERIFY2(actual == row[c], qPrintable(where));
            }
        }
        Query.Next();
    }
    // Catches a cursor that goes on past the expected rows.
    QVERIFY(Query.Eof());
}

QTEST_GUILESS_MAIN(TestSheetReaders)
#include "tst_readers.moc"
