#include "platform/sheet/SheetTables.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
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

// The smallest range that holds every value of the sheet; empty when it has none.
TCellRange UsedRange(const TSheetRows &rows)
{
    TCellRange used{ kMaxSheetRows, kMaxSheetColumns, -1, -1 };
    for (int r = 0; r < rows.size(); ++r) {
        const TSheetRow &row = rows[r];
        const auto first = std::find_if(row.begin(), row.end(), [](const QVariant &v) { return v.isValid(); });
        if (first == row.end())
            continue;
        used.Top = qMin(used.Top, r);
        used.Bottom = r;
        used.Left = qMin(used.Left, int(first - row.begin()));
        used.Right = qMax(used.Right, int(row.size()) - 1);
    }
    return used;
}

QString UniqueFieldName(QString name, int column, const QStringList &taken)
{
    if (name.isEmpty())
        name = QStringLiteral("F%1").arg(column + 1);
    QString unique = name;
    for (int n = 1; taken.contains(unique, Qt::CaseInsensitive); ++n)
        unique = name + QString::number(n);
    return unique;
}

void FitRow(TSheetRow &row, int left, int width)
{
    if (left > 0)
        row.remove(0, qMin<qsizetype>(left, row.size()));
    row.resize(width);
}

TSheetRow TakeRow(TSheetRows &rows, int index, int left, int width)
{
    TSheetRow row = index < rows.size() ? std::move(rows[index]) : TSheetRow();
    FitRow(row, left, width);
    return row;
}

// The rows from first to last, each cut to the columns from left: kept where they are, since a
// second list of a large sheet's rows would be held beside the first.
TSheetRows KeepRows(TSheetRows rows, int first, int last, int left, int width)
{
    rows.remove(0, qMin<qsizetype>(first, rows.size()));
    rows.resize(qMax(0, last - first + 1));
    for (TSheetRow &row : rows)
        FitRow(row, left, width);
    return rows;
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
        if (name.TargetSheet < 0 || name.TargetSheet >= sheets.size())
            continue;
        const QString scoped = name.LocalSheet >= 0 && name.LocalSheet < sheets.size()
                                   ? sheets[name.LocalSheet].Name + '$' + name.Name
                                   : name.Name;
        tables.append({ ListedTableName(scoped), name.BuiltIn || name.Hidden, name.TargetSheet, false, name.Range });
    }
    std::stable_sort(tables.begin(), tables.end(), [](const TSheetTable &a, const TSheetTable &b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    return tables;
}

const TSheetTable *FindTable(const QVector<TSheetTable> &tables, const QString &name)
{
    const QString wanted = Unquoted(name);
    for (const TSheetTable &t : tables)
        if (Unquoted(t.Name).compare(wanted, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

TTableContent ReadTable(TWorkbookReader &reader, const TSheetTable &table, bool headerRow)
{
    TSheetRows rows = reader.ReadSheet(table.Sheet);
    TCellRange range = table.WholeSheet ? UsedRange(rows) : table.Range;
    if (range.IsEmpty())
        range = { 0, 0, 0, 0 };    // an empty sheet still has one field
    if (!table.WholeSheet)
        range.Bottom = qMin(range.Bottom, qMax(range.Top, int(rows.size()) - 1));
    const int width = range.Right - range.Left + 1;
    const qint64 height = range.Bottom - range.Top + 1;
    if (qint64(width) * height > kMaxTableCells)
        throw Exception(QStringLiteral("The table %1 holds more cells than can be read.").arg(table.Name));

    TTableContent content;
    int firstDataRow = range.Top;
    if (headerRow) {
        const TSheetRow header = TakeRow(rows, range.Top, range.Left, width);
        for (int c = 0; c < width; ++c)
            content.FieldNames.append(UniqueFieldName(VarToStr(header[c]), c, content.FieldNames));
        ++firstDataRow;
    } else {
        for (int c = 0; c < width; ++c)
            content.FieldNames.append(UniqueFieldName(QString(), c, content.FieldNames));
    }
    content.Rows = KeepRows(std::move(rows), firstDataRow, range.Bottom, range.Left, width);
    return content;
}
