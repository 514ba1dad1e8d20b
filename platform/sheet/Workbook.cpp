/*
 * Reads cell and area references and opens the reader for a workbook format. ParseAreaReference
 * strips the sheet name, splits the rest at the colon and passes each corner to
 * ParseCellReference, whose two overloads share one template. Rows and columns count from 0 in the
 * results but from 1 in the text, and the cell outputs are written only on success.
 */
#include "platform/sheet/Workbook.h"
#include "platform/sheet/XlsReader.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/rtl/SysUtils.h"
#include <type_traits>

bool InSheet(int row, int column)
{
    return row >= 0 && row < kMaxSheetRows && column >= 0 && column < kMaxSheetColumns;
}

namespace {

// Made unsigned so that bytes above 127 in UTF-8 text come out as 128 to 255, not as negative
// numbers.
template <class Char> int Code(Char c) { return int(std::make_unsigned_t<Char>(c)); }
int Code(QChar c) { return c.unicode(); }

// Letters, then digits, each optionally after a "$"; both texts alike, for the readers that keep
// the workbook's bytes and for those that hold text.
template <class Text> bool ParseReference(const Text &text, int &row, int &column)
{
    qsizetype i = 0;
    const qsizetype size = qsizetype(text.size());
    if (i < size && Code(text[i]) == '$')
        ++i;
    int letters = 0;
    int columnNumber = 0;
    for (; i < size; ++i, ++letters) {
        // Setting this bit turns capital letters into small ones, so both cases are accepted.
        const int c = Code(text[i]) | 0x20;
        if (c < 'a' || c > 'z')
            break;
        // The caps of three letters here and seven digits below keep both numbers well within an
        // int before the sheet limits are checked.
        if (letters == 3)
            return false;
        // Letters are digits of base 26 that start at A = 1: "BC12" gives 2 * 26 + 3 = 55, stored
        // as column 54 and row 11.
        columnNumber = columnNumber * 26 + (c - 'a' + 1);
    }
    if (letters == 0)
        return false;
    if (i < size && Code(text[i]) == '$')
        ++i;
    int digits = 0;
    int number = 0;
    for (; i < size; ++i, ++digits) {
        const int c = Code(text[i]);
        if (c < '0' || c > '9' || digits == 7)
            return false;
        number = number * 10 + (c - '0');
    }
    if (digits == 0 || columnNumber > kMaxSheetColumns || number < 1 || number > kMaxSheetRows)
        return false;
    column = columnNumber - 1;
    row = number - 1;
    return true;
}

QStringView StripSheetPrefix(QStringView text, QString &sheet)
{
    // The last "!" is the separator, since a quoted sheet name may contain one itself.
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
    return ParseReference(text, row, column);
}

bool ParseCellReference(std::string_view text, int &row, int &column)
{
    return ParseReference(text, row, column);
}

bool ParseAreaReference(QStringView text, QString &sheet, TCellRange &range)
{
    const QStringView area = StripSheetPrefix(text.trimmed(), sheet);
    const qsizetype colon = area.indexOf(':');
    const QStringView first = colon < 0 ? area : area.left(colon);
    // Without a colon the single cell serves as both corners.
    const QStringView last = colon < 0 ? area : area.mid(colon + 1);
    int top, left, bottom, right;
    if (!ParseCellReference(first, top, left) || !ParseCellReference(last, bottom, right))
        return false;
    // The corners may come in any order: "B5:A2" gives rows 1 to 4 and columns 0 to 1.
    range = { qMin(top, bottom), qMin(left, right), qMax(top, bottom), qMax(left, right) };
    return true;
}

std::unique_ptr<TWorkbookReader> OpenWorkbook(const QString &path, TWorkbookFormat format)
{
    // The format argument alone decides; the path's extension is not looked at.
    if (format == TWorkbookFormat::Biff)
        return std::make_unique<TXlsReader>(path);
    return std::make_unique<TXlsxReader>(path);
}
