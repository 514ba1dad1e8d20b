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

struct TTableContent {
    QStringList FieldNames;
    TSheetRows Rows;          // each as wide as FieldNames
};
// A sheet's used range (from the first to the last row and column that hold a value) or the
// name's area; the first row gives the field names when headerRow, else they are F1, F2 ...
TTableContent ReadTable(TWorkbookReader &reader, const TSheetTable &table, bool headerRow);
