// The rules shared by both readers: date formats, serial numbers, cell references, and the table
// list built from a workbook's sheets and names (over a workbook held in memory).
#include <QTest>
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variants.h"
#include "platform/sheet/CellValues.h"
#include "platform/sheet/SheetTables.h"

namespace {

// Checks the rules for formats, serials and references by calling their functions directly, and
// the table rules through TMemoryWorkbook, a reader whose sheets, names and cells a test fills in
// by hand. WorkbookTables turns its sheets and names into a table list, and ReadTable then reads
// one of those tables through TTableRows into plain lists that can be compared. The workbook
// ignores the sheet index, so its sheets share one grid of cells. Its cursors refer to that grid
// instead of copying it, so the workbook must outlive them and Cells must not change while one is
// in use.
class TMemoryWorkbook : public TWorkbookReader {
public:
    QVector<TSheetInfo> SheetList;
    QVector<TDefinedName> Names;
    QVector<TSheetRow> Cells;
    QVector<TSheetInfo> Sheets() const override { return SheetList; }
    QVector<TDefinedName> DefinedNames() const override { return Names; }
    TCellRange UsedRange(int) override
    {
        // Top and Left start past the largest index and Bottom and Right at -1, so the first valid
        // cell sets all four. With no valid cell the range stays inverted, Bottom below Top, which
        // is how an empty sheet shows.
        TCellRange used{ kMaxSheetRows, kMaxSheetColumns, -1, -1 };
        for (int r = 0; r < Cells.size(); ++r)
            for (int c = 0; c < Cells[r].size(); ++c)
                if (Cells[r][c].isValid())
                    used = { qMin(used.Top, r), qMin(used.Left, c), r, qMax(used.Right, c) };
        // Rows are visited in ascending order, so the last row with a value is the bottom without
        // a comparison. The grid in usedRange gives Top 1, Left 2, Bottom 3 and Right 4.
        return used;
    }
    std::unique_ptr<TSheetCursor> OpenSheet(int) override
    {
        class TCursor : public TSheetCursor {
        public:
            explicit TCursor(const QVector<TSheetRow> &cells) : FCells(cells) {}
            bool NextRow(int &row, TSheetCells &cells) override
            {
                // Rows without a valid cell are passed over, so row numbers can jump. When no row
                // is left the result is false and row keeps its old value.
                for (; FNext < FCells.size(); ++FNext) {
                    cells.clear();
                    for (int c = 0; c < FCells[FNext].size(); ++c)
                        if (FCells[FNext][c].isValid())
                            cells.append({ c, FCells[FNext][c] });
                    if (!cells.isEmpty()) {
                        // Returning skips the loop's own increment, so the position is moved on
                        // here; otherwise the next call would deliver the same row again.
                        row = FNext++;
                        return true;
                    }
                }
                return false;
            }
        private:
            const QVector<TSheetRow> &FCells;
            int FNext = 0;
        };
        return std::make_unique<TCursor>(Cells);
    }
};

struct TTableContent {
    QStringList FieldNames;
    QVector<TSheetRow> Rows;
};

// Copies field names and rows out of TTableRows, so the result stays usable after that object is
// gone.
TTableContent ReadTable(TWorkbookReader &reader, const TSheetTable &table, bool headerRow)
{
    TTableRows rows(reader, table, headerRow);
    TTableContent content{ rows.FieldNames(), {} };
    for (int r = 0; r < rows.RowCount(); ++r)
        content.Rows.append(rows.Row(r));
    return content;
}

// A local index of -1 makes a name belong to the whole workbook, and a target of -1 means that it
// refers to no sheet area. The range is fixed at A1:B2, since the tests of names look at the list
// and not at the cells.
TDefinedName Name(const QString &name, int target, int local = -1, bool hidden = false, bool builtIn = false)
{
    TDefinedName n;
    n.Name = name;
    n.TargetSheet = target;
    n.LocalSheet = local;
    n.Hidden = hidden;
    n.BuiltIn = builtIn;
    n.Range = { 0, 0, 1, 1 };
    return n;
}

} // namespace

class TestSheetTables : public QObject {
    Q_OBJECT
private slots:
    void dateFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isDate");
        // With an empty code the id alone has to decide. Ids 47 and 48 below stand on either side
        // of a boundary: the first is a date format, the second a number.
        QTest::newRow("built-in 14") << 14 << "" << true;
        QTest::newRow("built-in 22") << 22 << "" << true;
        QTest::newRow("built-in 45") << 45 << "" << true;
        QTest::newRow("built-in 47") << 47 << "" << true;
        QTest::newRow("built-in 2") << 2 << "0.00" << false;
        QTest::newRow("built-in 48") << 48 << "##0.0E+0" << false;
        QTest::newRow("day month year") << 164 << "dd/mm/yyyy" << true;
        // Brackets do not rule a date out: [h] is elapsed hours, while [Red] in the next row is a
        // colour whose d must not count.
        QTest::newRow("elapsed hours") << 165 << "[h]:mm" << true;
        QTest::newRow("colour in brackets") << 166 << "[Red]0.00" << false;
        // The d, y and s in quotes are literal text. The same holds for the d after a backslash in
        // the next row.
        QTest::newRow("quoted letters") << 167 << "0\" days\"" << false;
        QTest::newRow("escaped letter") << 168 << "0\\d" << false;
        QTest::newRow("padding") << 169 << "#,##0_);(#,##0)" << false;
        QTest::newRow("general") << 170 << "General" << false;
        QTest::newRow("date and time") << 171 << "yyyy-mm-dd hh:mm:ss" << true;
        // The bracketed prefix says nothing about the kind of value; the mmm d behind it makes
        // this a date.
        QTest::newRow("locale prefix") << 172 << "[$-409]mmm d" << true;
    }
    void dateFormats()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(bool, isDate);
        QCOMPARE(IsDateFormat(id, code), isDate);
    }

    void serialNumbers_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("1 March 2024") << 45352.0 << false << QVariant(EncodeDate(2024, 3, 1));
        QTest::newRow("noon") << 45352.5 << false << QVariant(EncodeDate(2024, 3, 1) + 0.5);
        QTest::newRow("1 January 1900") << 1.0 << false << QVariant(EncodeDate(1900, 1, 1));
        // Serials 59 and 61 fall on neighbouring days, because the 1900 system gives 60 to a 29
        // February that did not exist. Serials before that gap therefore need a different day
        // offset from those after it.
        QTest::newRow("28 February 1900") << 59.0 << false << QVariant(EncodeDate(1900, 2, 28));
        QTest::newRow("1 March 1900") << 61.0 << false << QVariant(EncodeDate(1900, 3, 1));
        // A serial below 1 is a time of day, here 06:00, and must keep its value without the day
        // shift that early dates get.
        QTest::newRow("time only") << 0.25 << false << QVariant(0.25);
        QTest::newRow("1904 system") << 0.0 << true << QVariant(EncodeDate(1904, 1, 1));
        // The invalid variant is a marker for the test function: the cell is expected to stay a
        // double.
        QTest::newRow("negative stays a number") << -3.0 << false << QVariant();
    }
    void serialNumbers()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QVariant, expected);
        const QVariant cell = DateCell(serial, date1904);
        if (!expected.isValid()) {
            QCOMPARE(cell.metaType().id(), int(QMetaType::Double));
            return;
        }
        QCOMPARE(cell.metaType().id(), int(QMetaType::QDateTime));
        QCOMPARE(double(VarToDateTime(cell)), expected.toDouble());
    }

    void isoDates()
    {
        // The trailing Z must not move the value into local time; midnight stays midnight on the
        // same day.
        QCOMPARE(double(VarToDateTime(IsoDateCell("2024-03-15T00:00:00.000Z"))), EncodeDate(2024, 3, 15));
        QCOMPARE(double(VarToDateTime(IsoDateCell("2024-03-15"))), EncodeDate(2024, 3, 15));
        // 18:00 is 18/24 of a day, hence 0.75.
        QCOMPARE(double(VarToDateTime(IsoDateCell("2024-03-15T18:00:00"))), EncodeDate(2024, 3, 15) + 0.75);
        // Text in another date order gives an invalid variant, not a guess.
        QVERIFY(!IsoDateCell("15/03/2024").isValid());
    }

    void cellReferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("A1") << "A1" << true << 0 << 0;
        // Results count from 0. AB is 1 * 26 + 2 = 28, so column 27, and row 12 becomes 11.
        QTest::newRow("absolute") << "$AB$12" << true << 11 << 27;
        // XFD is 24 * 676 + 6 * 26 + 4 = 16384, so column 16383. The two rows below go one past
        // each limit.
        QTest::newRow("last cell") << "XFD1048576" << true << 1048575 << 16383;
        QTest::newRow("past the last column") << "XFE1" << false << 0 << 0;
        QTest::newRow("past the last row") << "A1048577" << false << 0 << 0;
        QTest::newRow("row 0") << "A0" << false << 0 << 0;
        QTest::newRow("no row") << "AB" << false << 0 << 0;
        QTest::newRow("whole column") << "$A:$A" << false << 0 << 0;
    }
    void cellReferences()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, row);
        QFETCH(int, column);
        int gotRow = -1, gotColumn = -1;
        QCOMPARE(ParseCellReference(text, gotRow, gotColumn), valid);
        // For refused references the row and column in the data are fillers and are not compared.
        if (valid) {
            QCOMPARE(gotRow, row);
            QCOMPARE(gotColumn, column);
        }
    }

    void areaReferences()
    {
        QString sheet;
        TCellRange range;
        // The corners are given in reverse, C9 before A1, and must come back ordered: rows 0 to 8,
        // columns 0 to 2. The doubled apostrophe in the quoted sheet name stands for one.
        QVERIFY(ParseAreaReference(u"'It''s here'!$C$9:$A$1", sheet, range));
        QCOMPARE(sheet, QString("It's here"));
        QCOMPARE(range.Top, 0);
        QCOMPARE(range.Left, 0);
        QCOMPARE(range.Bottom, 8);
        QCOMPARE(range.Right, 2);
        QVERIFY(ParseAreaReference(u"Hoja1!B2", sheet, range));
        // A single cell is an area whose bottom is its own row, so B2 gives 1.
        QCOMPARE(range.Bottom, 1);
        QVERIFY(!ParseAreaReference(u"Hoja1!$A:$A", sheet, range));
        QVERIFY(!ParseAreaReference(u"SUM(Hoja1!A1:A2)", sheet, range));
    }

    void listedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("listed");
        QTest::newRow("plain") << "Hoja1$" << "Hoja1$";
        // Letters outside ASCII do not call for quotes, and neither does the closing $. A blank, a
        // dash, an apostrophe or a leading digit does.
        QTest::newRow("accented letters") << "Año$" << "Año$";
        QTest::newRow("blank") << "Mis datos$" << "'Mis datos$'";
        QTest::newRow("leading digit") << "2024$" << "'2024$'";
        QTest::newRow("dash") << "A-B$" << "'A-B$'";
        QTest::newRow("apostrophe") << "It's$" << "'It''s$'";
    }
    void listedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, listed);
        QCOMPARE(ListedTableName(name), listed);
    }

    // Sheets and names sorted together without regard to case; names that are no area are left out.
    void tableOrder()
    {
        TMemoryWorkbook wb;
        wb.SheetList = { { "gamma" }, { "Alpha" }, { "beta" }, { "Z z" } };
        // The names cover the different outcomes. Totales is listed as it stands, zona gets its
        // sheet's prefix, the built-in Print_Area and the hidden Oculto are listed as system
        // tables, and Formula has no target and is dropped.
        wb.Names = { Name("Totales", 0), Name("zona", 2, 2), Name("Print_Area", 0, 0, false, true),
                     Name("Oculto", 1, -1, true), Name("Formula", -1) };
        QStringList all, user;
        for (const TSheetTable &t : WorkbookTables(wb)) {
            all << t.Name;
            if (!t.System)
                user << t.Name;
        }
        // 'Z z$' comes first because sorting uses the listed form, and the apostrophe sorts before
        // the letters.
        QCOMPARE(user, QStringList({ "'Z z$'", "Alpha$", "beta$", "beta$zona", "gamma$", "Totales" }));
        QCOMPARE(all, QStringList({ "'Z z$'", "Alpha$", "beta$", "beta$zona", "gamma$", "gamma$Print_Area",
                                    "Oculto", "Totales" }));
        const QVector<TSheetTable> tables = WorkbookTables(wb);
        // A table is found by its bare name or its quoted one, and case does not matter.
        QVERIFY(FindTable(tables, "Z z$"));
        QVERIFY(FindTable(tables, "'z Z$'"));
        QVERIFY(!FindTable(tables, "Formula"));
    }

    // The used range starts at the first row and column holding a value; blank or repeated
    // headers get names of their own.
    void usedRange()
    {
        TMemoryWorkbook wb;
        wb.SheetList = { { "Hoja" } };
        const QVariant e;
        // Values span rows 1 to 3 and columns 2 to 4. The empty first row and the last row, which
        // holds just an invalid value, fall outside.
        wb.Cells = { {}, { e, e, "Id", e, "Id" }, { e, e, 1.0, "x" }, { e, e, e, e, 2.0 }, { e } };
        const TTableContent content = ReadTable(wb, WorkbookTables(wb).first(), true);
        // The blank header is named by its position, second of three, and the repeated Id takes a
        // number.
        QCOMPARE(content.FieldNames, QStringList({ "Id", "F2", "Id1" }));
        QCOMPARE(content.Rows.size(), 2);
        // Rows are filled to the width of the table, so the missing third value appears as an
        // invalid variant.
        QCOMPARE(content.Rows[0], TSheetRow({ 1.0, "x", e }));
        QCOMPARE(content.Rows[1], TSheetRow({ e, e, 2.0 }));
        const TTableContent noHeader = ReadTable(wb, WorkbookTables(wb).first(), false);
        QCOMPARE(noHeader.FieldNames, QStringList({ "F1", "F2", "F3" }));
        // Without a header row the line of Ids counts as data, so there is one row more.
        QCOMPARE(noHeader.Rows.size(), 3);
    }

    void emptySheet()
    {
        TMemoryWorkbook wb;
        wb.SheetList = { { "Hoja" } };
        // Even with no cells and a header row requested, the table keeps one field, so callers do
        // not meet a table without columns.
        const TTableContent content = ReadTable(wb, WorkbookTables(wb).first(), true);
        QCOMPARE(content.FieldNames, QStringList({ "F1" }));
        QVERIFY(content.Rows.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSheetTables)
#include "tst_tables.moc"
