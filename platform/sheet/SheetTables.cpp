/*
 * Lists a workbook's sheets and named areas as tables and reads the rows of one. WorkbookTables
 * gives the list, FindTable picks an entry by name, and TTableRows settles its extent and field
 * names before any data row is handed out. Rows come from a forward-only cursor shared by the
 * header and data reads, so reading in ascending order costs one pass, while going back opens the
 * sheet anew. TTableRows keeps a reference to the reader, which must outlive it.
 */
#include "platform/sheet/SheetTables.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

bool IsPlainName(const QString &name)
{
    if (name.isEmpty() || name[0].isDigit())
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; });
}

QString Unquoted(const QString &name)
{
    if (name.size() >= 2 && name.startsWith('\'') && name.endsWith('\''))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return name;
}

// Names made unique without regard to case, a number added to the later ones; each name's next
// number is kept, so that thousands of equal names take no longer than thousands of others.
QStringList UniqueFieldNames(const QStringList &names)
{
    QStringList unique;
    QSet<QString> taken;
    QHash<QString, int> nextNumber;
    for (int column = 0; column < names.size(); ++column) {
        // An empty heading is named by its position in the table, so the third column becomes F3.
        const QString name = names[column].isEmpty() ? QStringLiteral("F%1").arg(column + 1) : names[column];
        QString candidate = name;
        int &n = nextNumber[name.toCaseFolded()];
        // "Name", "name", "Name" become Name, name1, Name2. The loop is still needed with the kept
        // number, because a heading such as "Name1" may already have taken the candidate.
        while (taken.contains(candidate.toCaseFolded()))
            candidate = name + QString::number(++n);
        taken.insert(candidate.toCaseFolded());
        unique.append(candidate);
    }
    return unique;
}

} // namespace

QString ListedTableName(const QString &name)
{
    if (IsPlainName(name))
        return name;
    return '\'' + QString(name).replace(QStringLiteral("'"), QStringLiteral("''")) + '\'';
}

QVector<TSheetTable> WorkbookTables(const TWorkbookReader &reader)
{
    QVector<TSheetTable> tables;
    const QVector<TSheetInfo> sheets = reader.Sheets();
    for (int s = 0; s < sheets.size(); ++s)
        tables.append({ ListedTableName(sheets[s].Name + '$'), false, s, true, {} });
    for (const TDefinedName &name : reader.DefinedNames()) {
        // A name whose target is not a sheet of this workbook has no cells to read and is left
        // out.
        if (name.TargetSheet < 0 || name.TargetSheet >= sheets.size())
            continue;
        // A name local to one sheet carries that sheet's name, which keeps equal names on
        // different sheets apart.
        const QString scoped = name.LocalSheet >= 0 && name.LocalSheet < sheets.size()
                                   ? sheets[name.LocalSheet].Name + '$' + name.Name
                                   : name.Name;
        tables.append({ ListedTableName(scoped), name.BuiltIn || name.Hidden, name.TargetSheet, false, name.Range });
    }
    // The stable sort leaves entries with equal names in the order added, sheets before defined
    // names.
    std::stable_sort(tables.begin(), tables.end(), [](const TSheetTable &a, const TSheetTable &b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    return tables;
}

const TSheetTable *FindTable(const QVector<TSheetTable> &tables, const QString &name)
{
    const QString wanted = Unquoted(name);
    // The result points into tables, so it lasts only as long as that vector stays unchanged.
    for (const TSheetTable &t : tables)
        if (Unquoted(t.Name).compare(wanted, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

TTableRows::TTableRows(TWorkbookReader &reader, const TSheetTable &table, bool headerRow)
    : FReader(reader), FSheet(table.Sheet)
{
    const TCellRange used = reader.UsedRange(table.Sheet);
    FRange = table.WholeSheet ? used : table.Range;
    if (FRange.IsEmpty())
        FRange = { 0, 0, 0, 0 };    // an empty sheet still has one field
    // A named area may run far below the data. One from row 0 to row 9999 over data ending in row
    // 9 is cut to row 9; an area wholly below the data keeps its top row.
    if (!table.WholeSheet)
        FRange.Bottom = qMin(FRange.Bottom, qMax(FRange.Top, used.Bottom));
    const int width = FRange.Right - FRange.Left + 1;
    // Widened to 64 bits so that the product with the width cannot overflow before it is compared.
    const qint64 height = FRange.Bottom - FRange.Top + 1;
    if (qint64(width) * height > kMaxTableCells)
        throw Exception(QStringLiteral("The table %1 holds more cells than can be read.").arg(table.Name));
    // Opens the cursor, which the header read just below already needs.
    Restart();
    QStringList names;
    FFirstDataRow = FRange.Top;
    if (headerRow) {
        for (const QVariant &cell : SheetRow(FRange.Top))
            names.append(VarToStr(cell));
        ++FFirstDataRow;
    } else {
        for (int c = 0; c < width; ++c)
            names.append(QString());
    }
    FFieldNames = UniqueFieldNames(names);
    // Rows 0 to 9 with a header give 9 - 1 + 1 = 9 data rows; a header alone gives 0.
    FRowCount = qMax(0, FRange.Bottom - FFirstDataRow + 1);
}

void TTableRows::Restart()
{
    FCursor = FReader.OpenSheet(FSheet);
    FCursorRow = -1;
    FCursorAtEnd = false;
    FCursorCells.clear();
    FLastRow = -1;
}

TSheetRow TTableRows::Row(int index)
{
    if (index < 0 || index >= FRowCount)
        throw Exception(QStringLiteral("Row %1 is not in the table.").arg(index + 1));
    return SheetRow(FFirstDataRow + index);
}

TSheetRow TTableRows::SheetRow(int sheetRow)
{
    // The cursor cannot go back, and a row handed out before has lost its values, so asking for
    // the same row again also starts over.
    if (sheetRow <= FLastRow)
        Restart();
    FLastRow = sheetRow;
    while (!FCursorAtEnd && FCursorRow < sheetRow)
        FCursorAtEnd = !FCursor->NextRow(FCursorRow, FCursorCells);
    TSheetRow row(FRange.Right - FRange.Left + 1);
    // The cursor may have stopped beyond the wanted row, where the sheet has a gap. With cells in
    // rows 0 and 5, asking for row 3 gives empty cells and leaves row 5 waiting in FCursorCells.
    if (FCursorAtEnd || FCursorRow != sheetRow)
        return row;
    // each sheet row is asked for once, so its values are moved out
    for (TSheetCell &cell : FCursorCells)
        if (cell.Column >= FRange.Left && cell.Column <= FRange.Right)
            row[cell.Column - FRange.Left] = std::move(cell.Value);
    return row;
}
