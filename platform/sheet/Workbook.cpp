#include "platform/sheet/Workbook.h"
#include "platform/sheet/XlsReader.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/rtl/SysUtils.h"

bool TSheetRowsBuilder::InSheet(int row, int column)
{
    return row >= 0 && row < kMaxSheetRows && column >= 0 && column < kMaxSheetColumns;
}

void TSheetRowsBuilder::SetCell(int row, int column, QVariant value)
{
    if (!InSheet(row, column))
        throw Exception(QStringLiteral("The cell at row %1, column %2 is outside the sheet.")
                            .arg(row + 1)
                            .arg(column + 1));
    if (row >= FRows.size())
        FRows.resize(row + 1);
    TSheetRow &cells = FRows[row];
    if (cells.capacity() == 0)
        cells.reserve(qMax(FLastWidth, column + 1));    // rows tend to be as wide as the one before
    if (column >= cells.size()) {
        FCells += column + 1 - cells.size();
        if (FCells > kMaxTableCells)
            throw Exception(QStringLiteral("The sheet holds more cells than can be read."));
        cells.resize(column + 1);
        FLastWidth = qMax(FLastWidth, column + 1);
    }
    cells[column] = std::move(value);
}

namespace {

int ColumnFromLetters(QStringView letters)
{
    int column = 0;
    for (QChar c : letters) {
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
        if (column > kMaxSheetColumns)
            return -1;
    }
    return column - 1;
}

QStringView StripSheetPrefix(QStringView text, QString &sheet)
{
    const qsizetype bang = text.lastIndexOf('!');
    if (bang < 0) {
        sheet.clear();
        return text;
    }
    QStringView name = text.left(bang);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
        sheet = name.mid(1, name.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
    else
        sheet = name.toString();
    return text.mid(bang + 1);
}

} // namespace

bool ParseCellReference(QStringView text, int &row, int &column)
{
    qsizetype i = 0;
    if (i < text.size() && text[i] == '$')
        ++i;
    const qsizetype lettersStart = i;
    while (i < text.size() && text[i].isLetter() && text[i].unicode() < 128)
        ++i;
    const QStringView letters = text.mid(lettersStart, i - lettersStart);
    if (letters.isEmpty() || letters.size() > 3)
        return false;
    if (i < text.size() && text[i] == '$')
        ++i;
    const QStringView digits = text.mid(i);
    if (digits.isEmpty() || digits.size() > 7)
        return false;
    int number = 0;
    for (QChar c : digits) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c.unicode() - '0');
    }
    column = ColumnFromLetters(letters);
    row = number - 1;
    return column >= 0 && row >= 0 && row < kMaxSheetRows;
}

bool ParseAreaReference(QStringView text, QString &sheet, TCellRange &range)
{
    const QStringView area = StripSheetPrefix(text.trimmed(), sheet);
    const qsizetype colon = area.indexOf(':');
    const QStringView first = colon < 0 ? area : area.left(colon);
    const QStringView last = colon < 0 ? area : area.mid(colon + 1);
    int top, left, bottom, right;
    if (!ParseCellReference(first, top, left) || !ParseCellReference(last, bottom, right))
        return false;
    range = { qMin(top, bottom), qMin(left, right), qMax(top, bottom), qMax(left, right) };
    return true;
}

std::unique_ptr<TWorkbookReader> OpenWorkbook(const QString &path, TWorkbookFormat format)
{
    if (format == TWorkbookFormat::Biff)
        return std::make_unique<TXlsReader>(path);
    return std::make_unique<TXlsxReader>(path);
}
