#pragma once
// The tables a workbook offers: each worksheet ("Name$") and each defined name of one area,
// listed and read as the spreadsheet provider does.
#include "platform/sheet/Workbook.h"

struct TSheetTable {
    QString Name;             // as listed: Hoja1$, 'Mis datos$', Totales, Hoja1$Zona
    bool System = false;      // built-in and hidden names
    int Sheet = -1;
    bool WholeSheet = true;   // else Range
    TCellRange Range;
};

// Every table, system ones included, sorted by name without regard to case.
QVector<TSheetTable> WorkbookTables(const TWorkbookReader &reader);
// The listed form of a name: in single quotes (inner ones doubled) unless it is letters,
// digits, "_" and "$" only and does not begin with a digit.
QString ListedTableName(const QString &name);
// The table a query names, in its listed form or without the quotes; null when none.
const TSheetTable *FindTable(const QVector<TSheetTable> &tables, const QString &name);

// A table's data rows, read in order as they are asked for: its extent and field names come from
// the sheet's first pass and its header row, its rows from a cursor over the sheet.
class TTableRows {
public:
    // The sheet's used range (from the first to the last row and column that hold a value) or the
    // name's area; the first row gives the field names when headerRow, else they are F1, F2 ...
    // Raises Exception for a damaged sheet or a table of more cells than can be read.
    TTableRows(TWorkbookReader &reader, const TSheetTable &table, bool headerRow);
    const QStringList &FieldNames() const { return FFieldNames; }
    int RowCount() const { return FRowCount; }
    // Data row index (from 0), as wide as FieldNames; reading backwards starts the sheet again.
    // Raises Exception when the sheet cannot be read.
    TSheetRow Row(int index);

private:
    TSheetRow SheetRow(int sheetRow);
    void Restart();

    TWorkbookReader &FReader;
    int FSheet;
    TCellRange FRange;
    QStringList FFieldNames;
    int FFirstDataRow = 0;
    int FRowCount = 0;
    std::unique_ptr<TSheetCursor> FCursor;
    int FCursorRow = -1;        // the row the cursor holds in FCursorCells; -1 before the first
    bool FCursorAtEnd = false;
    TSheetCells FCursorCells;
    int FLastRow = -1;          // the sheet row last handed out
};
