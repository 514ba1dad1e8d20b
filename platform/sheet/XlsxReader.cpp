/*
 * Reads .xlsx workbooks out of a zip package, feeding its XML parts to small handlers. The
 * constructor follows the relationships to the workbook part and gathers sheets, defined names and
 * date styles, while the shared strings wait until a sheet needs them. A sheet is parsed by the
 * same TSheetXml rules twice: TUsedRangeScan measures it, then TXlsxSheetCursor turns it into rows
 * piece by piece. Cursors work on the reader's archive, strings and styles, so the reader must
 * outlive them.
 */
#include "platform/sheet/XlsxReader.h"
#include "platform/sheet/CellValues.h"
#include "platform/sheet/FileFormat.h"
#include "platform/sheet/XmlPart.h"
#include <QDir>
#include <QFileInfo>
#include <cctype>
#include <charconv>
#include <cmath>
#include <deque>
#include <functional>
#include <zip.h>

namespace {

// An escape (_xHHHH_) is the longest that one character of a cell is written.
constexpr qint64 kMaxCellTextBytes = qint64(kMaxCellChars) * 7;
// Limits the text of a defined name, checked while that text is still being gathered.
constexpr int kMaxNameChars = 32767;

QString Utf8Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The two spellings of true in XML; a missing attribute or other text counts as false.
bool IsTrue(std::string_view value) { return value == "1" || value == "true"; }

// Succeeds when the whole text is one number in int's range. On "12a" it returns false although
// value has already become 12, so callers that carry on after a failure set their own default
// again.
bool ToInt(std::string_view text, int &value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The result is a view into the caller's text and lives no longer than that does.
std::string_view TrimmedAscii(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The xsd:double forms a writer puts in a cell, finite only: infinities, NaN, hexadecimal and
// numbers past the double's range are no number.
bool ToFiniteDouble(std::string_view text, double &value)
{
    text = TrimmedAscii(text);
    // std::from_chars takes a leading minus but no plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
    // Asking for a digit or a point first keeps out "inf" and "nan", which std::from_chars would
    // accept. "0x10" passes here but fails below, because parsing stops at the x.
    if (text.size() <= first || !(std::isdigit(uchar(text[first])) || text[first] == '.'))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

int HexDigit(QChar c)
{
    if (c >= '0' && c <= '9')
        return c.unicode() - '0';
    const QChar lower = c.toLower();
    if (lower >= 'a' && lower <= 'f')
        return lower.unicode() - 'a' + 10;
    return -1;
}

// The escape takes seven bytes, i to i + 6: underscore, x, four hex digits, underscore. This must
// agree with DecodeEscapes, or texts would be measured differently from how they are decoded.
bool IsEscapeAt(std::string_view text, size_t i)
{
    if (i + 6 >= text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_')
        return false;
    for (size_t k = i + 2; k < i + 6; ++k)
        if (!std::isxdigit(uchar(text[k])))
            return false;
    return true;
}

// Characters that XML cannot carry are written as _xHHHH_.
QString DecodeEscapes(QString text)
{
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The closing underscore is used up with its escape and cannot open another. So
        // "_x005F_x000D_" gives an underscore followed by the plain text "x000D_", which is how a
        // literal "_x000D_" is written.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            int code = 0;
            bool hex = true;
            for (int k = 2; k < 6 && hex; ++k) {
                const int d = HexDigit(text[i + k]);
                hex = d >= 0;
                code = code * 16 + d;
            }
            // With a bad digit the code is worthless and unused; the underscore is then copied as
            // an ordinary character.
            if (hex) {
                // One escape gives one UTF-16 unit, so a character outside the basic plane needs
                // two escapes in a row.
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString DecodedText(std::string_view utf8)
{
    return DecodeEscapes(Utf8Text(utf8));
}

// The characters of a cell's text as the workbook counts them: an escape counts as one.
qint64 TextChars(std::string_view utf8)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are passed over. "é_x000D_" has
    // nine bytes and counts as two characters.
    qint64 chars = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (IsEscapeAt(utf8, i)) {
            i += 6;
            ++chars;
        } else if ((uchar(utf8[i]) & 0xC0) != 0x80) {
            ++chars;
        }
    }
    return chars;
}

// Text gathered from character data, refused as soon as no cell could hold it.
class TCellText {
public:
    void Clear() { FText.clear(); }
    void Append(std::string_view text)
    {
        // Tested before appending, so the buffer never grows past 32767 * 7 = 229369 bytes,
        // however long the character data runs on.
        if (qint64(FText.size() + text.size()) > kMaxCellTextBytes)
            Malformed(QStringLiteral("a cell of more than %1 characters").arg(kMaxCellChars));
        FText.append(text);
    }
    // Raises when the whole text is longer than a cell holds.
    std::string_view Checked() const
    {
        // A text has at least as many bytes as characters, so the slower count is needed only when
        // the bytes exceed the limit. The returned view holds until the next Append or Clear.
        if (qint64(FText.size()) > kMaxCellChars && TextChars(FText) > kMaxCellChars)
            Malformed(QStringLiteral("a cell of more than %1 characters").arg(kMaxCellChars));
        return FText;
    }
    bool Empty() const { return FText.empty(); }

private:
    std::string FText;
};

// A <si> or <is> item: its <t> texts, phonetic runs left out.
class TStringItem {
public:
    // Makes the item ready for reuse, so one object serves string after string.
    void Begin()
    {
        FText.Clear();
        FPhoneticDepth = 0;
        FInText = false;
    }
    void Start(std::string_view name)
    {
        // Text is taken up only at depth 0: a <t> inside <rPh> is a reading aid and not part of
        // the cell's value.
        if (name == "rPh")
            ++FPhoneticDepth;
        else if (name == "t" && FPhoneticDepth == 0)
            FInText = true;
    }
    void End(std::string_view name)
    {
        if (name == "rPh")
            --FPhoneticDepth;
        else if (name == "t")
            FInText = false;
    }
    void Text(std::string_view text)
    {
        if (FInText)
            FText.Append(text);
    }
    std::string_view Checked() const { return FText.Checked(); }

private:
    TCellText FText;
    int FPhoneticDepth = 0;
    bool FInText = false;
};

// The <si> items of the shared strings part, in order, into the pool.
class TSharedStringsXml : public TXmlHandler {
public:
    explicit TSharedStringsXml(TStringPool &strings) : FStrings(strings) {}
    void StartElement(std::string_view name, TXmlAttributes) override
    {
        // Inside an item its elements belong to FItem; outside, nothing but <si> matters.
        if (FInItem) {
            FItem.Start(name);
        } else if (name == "si") {
            FInItem = true;
            FItem.Begin();
        }
    }
    void EndElement(std::string_view name) override
    {
        if (!FInItem)
            return;
        if (name != "si") {
            FItem.End(name);
            return;
        }
        FInItem = false;
        // An empty item is added too, since cells refer to strings by their position and a gap
        // would shift the later ones. Text without "_x" can hold no escape and goes in as UTF-8,
        // sparing the conversion to QString and back.
        const std::string_view text = FItem.Checked();
        if (text.find("_x") == std::string_view::npos)
            FStrings.Add(text);
        else
            FStrings.Add(DecodedText(text));
    }
    void Text(std::string_view text) override
    {
        if (FInItem)
            FItem.Text(text);
    }

private:
    TStringPool &FStrings;
    TStringItem FItem;
    bool FInItem = false;
};

// A handler of plain callbacks, for the small parts.
class TElements : public TXmlHandler {
public:
    std::function<void(std::string_view, TXmlAttributes)> OnStart;
    std::function<void(std::string_view)> OnEnd;
    std::function<void(std::string_view)> OnText;
    void StartElement(std::string_view name, TXmlAttributes attributes) override
    {
        // A callback left unset means that the event is ignored.
        if (OnStart)
            OnStart(name, attributes);
    }
    void EndElement(std::string_view name) override
    {
        if (OnEnd)
            OnEnd(name);
    }
    void Text(std::string_view text) override
    {
        if (OnText)
            OnText(text);
    }
};

void ReadPart(zip *archive, const QString &part, TXmlHandler &handler)
{
    TXmlPart(archive, part, handler).ReadAll();
}

QString AttributeText(TXmlAttributes attributes, std::string_view name)
{
    return Utf8Text(AttributeValue(attributes, name));
}

// The r:id attribute, whichever relationships namespace (transitional or strict) the writer used.
QString RelationshipId(TXmlAttributes attributes)
{
    // The prefix is required, so that a plain id attribute is not mistaken for the relationship's.
    for (const TXmlAttribute &a : attributes)
        if (a.Name == "id" && a.Prefixed)
            return Utf8Text(a.Value);
    return QString();
}

// Keeps the trailing slash: "xl/workbook.xml" gives "xl/", and a part at the top level gives an
// empty string.
QString FolderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf('/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// Targets are relative to the source part's folder unless they start with a slash. From
// "xl/workbook.xml", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and "../a.xml"
// becomes "a.xml". Leading slashes go, as zip entries are named without them.
QString ResolveTarget(const QString &sourcePart, const QString &target)
{
    const QString joined = target.startsWith('/') ? target : FolderOf(sourcePart) + target;
    QString clean = QDir::cleanPath(joined);
    while (clean.startsWith('/'))
        clean.remove(0, 1);
    return clean;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; an empty part name gives "_rels/.rels",
// the relationships of the package itself.
QString RelationshipsPartOf(const QString &part)
{
    return FolderOf(part) + QStringLiteral("_rels/") + part.mid(FolderOf(part).size()) + QStringLiteral(".rels");
}

// Compares just the last segment of the type's URI, which the transitional and strict forms share.
// The slash stops a longer word with the same ending from matching.
bool TypeIs(const QString &relationshipType, QStringView kind)
{
    return relationshipType.endsWith(u'/' + kind.toString());
}

enum class TCellType { Number, Shared, Text, Inline, Boolean, Date, Error };

// A cell without a type is a number. Types not listed here fall to Error, whose text is kept as
// written.
TCellType CellTypeOf(std::string_view t)
{
    if (t.empty() || t == "n")
        return TCellType::Number;
    if (t == "s")
        return TCellType::Shared;
    if (t == "str")
        return TCellType::Text;
    if (t == "inlineStr")
        return TCellType::Inline;
    if (t == "b")
        return TCellType::Boolean;
    if (t == "d")
        return TCellType::Date;
    return TCellType::Error;
}

// One cell as written: where it stands, its type and style, and its text.
struct TRawCell {
    int Row = -1;
    int Column = -1;
    int Style = 0;
    TCellType Type = TCellType::Number;
    // Both views point into the handler's buffers, which the next cell clears; Take must copy what
    // it wants to keep.
    std::string_view Value;    // the <v> text
    std::string_view Inline;   // the <is> text
};

// The sheet part's cells in the order written, for both passes alike: every fault is found by the
// first, so the second reads what the first has checked. Cells come to Take only when they hold a
// value (a shared string that is empty or missing holds none).
class TSheetXml : public TXmlHandler {
public:
    explicit TSheetXml(const TStringPool &strings) : FStrings(strings) {}

    void StartElement(std::string_view name, TXmlAttributes attributes) override
    {
        // Tested first, so that elements within an inline string are not taken for those of the
        // sheet.
        if (FInInline)
            FInline.Start(name);
        else if (name == "c")
            StartCell(attributes);
        else if (name == "v")
            FInValue = FInCell;
        else if (name == "is")
            StartInline();
        else if (name == "row")
            StartRow(attributes);
    }
    void EndElement(std::string_view name) override
    {
        // The closing </is> ends the inline text; other end tags until then belong to the string
        // item.
        if (FInInline) {
            if (name == "is")
                FInInline = false;
            else
                FInline.End(name);
        } else if (name == "c") {
            if (FInCell)
                EndCell();
            FInCell = false;
        } else if (name == "v") {
            FInValue = false;
        }
    }
    // Appends, so that text arriving in several pieces stays whole.
    void Text(std::string_view text) override
    {
        if (FInInline)
            FInline.Text(text);
        else if (FInValue)
            FValue.Append(text);
    }

protected:
    // Called by EndCell with rows that never go down. sharedIndex is -1 for cells that are not
    // shared strings; the views in cell are valid during the call.
    virtual void Take(const TRawCell &cell, qint64 sharedIndex) = 0;
    const TStringPool &FStrings;

private:
    void StartRow(TXmlAttributes attributes)
    {
        const std::string_view number = AttributeValue(attributes, "r");
        // The row number is optional and counts from 1, FRow from 0: after FRow 4 (row 5) the
        // default is 6, and at the start, with FRow -1, it is 1.
        int row = FRow + 2;
        if (!number.empty() && !ToInt(number, row))
            Malformed(QStringLiteral("bad row number"));
        if (row < 1 || row > kMaxSheetRows)
            Malformed(QStringLiteral("row %1 outside the sheet").arg(row));
        FRow = row - 1;
        // A first cell without a reference then lands in column 0.
        FColumn = -1;
    }
    void StartInline()
    {
        // An <is> outside a cell is passed over.
        FInInline = FInCell;
        FInline.Begin();
    }
    void StartCell(TXmlAttributes attributes)
    {
        std::string_view reference, style, type;
        for (const TXmlAttribute &a : attributes) {
            // The three attributes wanted here have names of one letter, so the length sorts out
            // the rest.
            if (a.Name.size() != 1)
                continue;
            if (a.Name[0] == 'r')
                reference = a.Value;
            else if (a.Name[0] == 's')
                style = a.Value;
            else if (a.Name[0] == 't')
                type = a.Value;
        }
        // A cell without a reference stands right of the one before. A reference sets both FRow
        // and FColumn, so after "C5" such a cell is D5, row 4 and column 3.
        if (reference.empty()) {
            ++FColumn;
        } else if (!ParseCellReference(reference, FRow, FColumn)) {
            Malformed(QStringLiteral("bad cell reference"));
        }
        // A counted column has no reference that was checked, and may run past the last one.
        if (!InSheet(FRow, FColumn))
            Malformed(QStringLiteral("a cell outside the sheet"));
        FCell = TRawCell();
        FCell.Row = FRow;
        FCell.Column = FColumn;
        // Set again because ToInt may leave part of a bad number behind.
        if (!ToInt(style, FCell.Style))
            FCell.Style = 0;
        FCell.Type = CellTypeOf(type);
        FValue.Clear();
        FInline.Begin();
        FInCell = true;
    }
    void EndCell()
    {
        // Both texts are checked whatever the cell's type, so one that is too long is refused even
        // where it would not be used.
        FCell.Value = FValue.Checked();
        FCell.Inline = FInline.Checked();
        qint64 sharedIndex = -1;
        qint64 bytes = 0;
        switch (FCell.Type) {
        case TCellType::Shared:
            // An index that names no string becomes -1; the code relies on Utf8 giving empty text
            // for it, which leaves the cell without a value.
            sharedIndex = SharedIndex(FCell.Value);
            bytes = qint64(FStrings.Utf8(sharedIndex).size());
            break;
        case TCellType::Inline:
            bytes = qint64(FCell.Inline.size());
            break;
        case TCellType::Number:
            // Trimmed before measuring, so a number of nothing but blanks counts as no value.
            FCell.Value = TrimmedAscii(FCell.Value);
            bytes = qint64(FCell.Value.size());
            break;
        case TCellType::Text: case TCellType::Boolean: case TCellType::Date: case TCellType::Error:
            bytes = qint64(FCell.Value.size());
            break;
        }
        // Cells without a value, such as those that carry just a style, leave before the order and
        // size checks and never reach Take.
        if (bytes == 0)
            return;
        // The cursor hands a row out once a later one begins, so a return to an earlier row would
        // yield that row twice.
        if (FCell.Row < FLastRow)
            Malformed(QStringLiteral("rows out of order"));
        // The sum starts afresh with a new row: 10 and 20 bytes in one row make 30, then 5 in the
        // next make 5. A shared string counts each time a cell uses it.
        FRowBytes = FCell.Row == FLastRow ? FRowBytes + bytes : bytes;
        FLastRow = FCell.Row;
        if (FRowBytes > kMaxRowTextBytes)
            Malformed(QStringLiteral("row %1 holds more text than can be read").arg(FCell.Row + 1));
        Take(FCell, sharedIndex);
    }
    qint64 SharedIndex(std::string_view text) const
    {
        int index = -1;
        return ToInt(TrimmedAscii(text), index) && index >= 0 && index < FStrings.Count() ? index : -1;
    }

    TRawCell FCell;
    TCellText FValue;
    TStringItem FInline;
    int FRow = -1;
    int FColumn = -1;
    int FLastRow = -1;
    qint64 FRowBytes = 0;
    bool FInCell = false;
    bool FInValue = false;
    bool FInInline = false;
};

class TUsedRangeScan : public TSheetXml {
public:
    using TSheetXml::TSheetXml;
    // Starts inside out, so a sheet without values is left with Bottom below Top and is empty.
    TCellRange Used{ kMaxSheetRows, kMaxSheetColumns, -1, -1 };

protected:
    void Take(const TRawCell &cell, qint64) override
    {
        Used.Top = qMin(Used.Top, cell.Row);
        // No maximum is needed, since EndCell has refused any row lower than the last.
        Used.Bottom = cell.Row;
        Used.Left = qMin(Used.Left, cell.Column);
        Used.Right = qMax(Used.Right, cell.Column);
    }
};

// The second pass: the part is parsed a piece at a time as rows are asked for, so only the rows
// of one piece are ever held.
class TXlsxSheetCursor : public TSheetCursor, private TSheetXml {
public:
    // The base is built before FPart, so the shared strings are loaded before the sheet part is
    // set up. The cursor itself is the handler that FPart feeds.
    TXlsxSheetCursor(TXlsxReader &reader, zip *archive, const QString &part)
        : TSheetXml(reader.SharedStrings()), FReader(reader), FPart(archive, part, *this)
    {
    }
    bool NextRow(int &row, TSheetCells &cells) override
    {
        // ReadMore calls back into Take, which fills FRows. One piece may complete no row or
        // several, so reading goes on until a row is ready or the part ends.
        while (FRows.empty() && FPart.ReadMore()) {
        }
        // No later row follows the last one to push it out, so it is queued here, after the part
        // has ended. FBuilding is cleared, so the next call finds nothing and returns false.
        if (FRows.empty() && !FBuilding.isEmpty()) {
            FRows.emplace_back(FBuildingRow, std::move(FBuilding));
            FBuilding.clear();
        }
        if (FRows.empty())
            return false;
        row = FRows.front().first;
        cells = std::move(FRows.front().second);
        FRows.pop_front();
        return true;
    }

private:
    void Take(const TRawCell &cell, qint64 sharedIndex) override
    {
        // A cell of another row completes the one being built. The clear puts the moved-from
        // vector back into a known state before it is filled again.
        if (cell.Row != FBuildingRow && !FBuilding.isEmpty()) {
            FRows.emplace_back(FBuildingRow, std::move(FBuilding));
            FBuilding.clear();
        }
        if (FBuilding.isEmpty())
            FBuilding.reserve(FLastWidth);
        FBuildingRow = cell.Row;
        // Remembers the widest row so far, so that later rows reserve their room at once.
        FLastWidth = qMax(FLastWidth, int(FBuilding.size()) + 1);
        FBuilding.append({ cell.Column, Value(cell, sharedIndex) });
    }
    QVariant Value(const TRawCell &cell, qint64 sharedIndex) const
    {
        switch (cell.Type) {
        case TCellType::Shared:
            return FStrings.Text(sharedIndex);
        case TCellType::Inline:
            return DecodedText(cell.Inline);
        case TCellType::Text:
        case TCellType::Error:   // "#DIV/0!" and the like: never read as an empty cell, so never as 0
            return DecodedText(cell.Value);
        case TCellType::Boolean:
            return IsTrue(cell.Value);
        case TCellType::Date: {
            const QString text = Utf8Text(cell.Value);
            const QVariant date = IsoDateCell(text);
            // A date that cannot be read stays as its text and is not dropped.
            return date.isValid() ? date : QVariant(text);
        }
        case TCellType::Number:
            break;
        }
        double number = 0;
        if (!ToFiniteDouble(cell.Value, number))
            return Utf8Text(cell.Value);    // a damaged number is kept as written, never as 0
        // Dates are stored as plain numbers; the cell's style alone marks them, and the workbook's
        // date system sets the day they count from.
        if (FReader.IsDateStyle(cell.Style))
            return DateCell(number, FReader.Date1904());
        return number;
    }

    TXlsxReader &FReader;
    TXmlPart FPart;
    // Completed rows waiting for NextRow; the row still being gathered is in FBuilding.
    std::deque<std::pair<int, TSheetCells>> FRows;
    TSheetCells FBuilding;
    int FBuildingRow = -1;
    int FLastWidth = 0;    // rows tend to hold as many values as the one before
};

} // namespace

TXlsxReader::TXlsxReader(const QString &path)
{
    if (!QFile::exists(path))
        throw Exception(QStringLiteral("Could not find file '%1'.").arg(path));
    // Kept for the shared strings, whose budget is worked out from the file's size when they are
    // first read.
    FFileBytes = QFileInfo(path).size();
    int error = 0;
    FZip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!FZip)
        Malformed(QStringLiteral("not a zip package"));
    // The destructor does not run when a constructor throws, so the archive has to be released
    // here.
    try {
        ReadWorkbook(OfficeDocumentPart());
    } catch (...) {
        zip_discard(FZip);
        throw;
    }
}

TXlsxReader::~TXlsxReader()
{
    // Closes the archive without writing anything; cursors still reading from it must be gone by
    // now.
    zip_discard(FZip);
}

QHash<QString, TXlsxReader::TRelationship> TXlsxReader::ReadRelationships(const QString &part)
{
    QHash<QString, TRelationship> relationships;
    TElements handler;
    handler.OnStart = [&](std::string_view name, TXmlAttributes a) {
        // External targets lie outside the package and name no part of it.
        if (name != "Relationship" || AttributeValue(a, "TargetMode") == "External")
            return;
        const QString target = ResolveTarget(part, AttributeText(a, "Target"));
        relationships.insert(AttributeText(a, "Id"), { AttributeText(a, "Type"), target });
    };
    ReadPart(FZip, RelationshipsPartOf(part), handler);
    return relationships;
}

QString TXlsxReader::OfficeDocumentPart()
{
    const QHash<QString, TRelationship> root = ReadRelationships(QStringLiteral(""));
    for (const TRelationship &r : root)
        if (TypeIs(r.Type, u"officeDocument"))
            return r.Target;
    Malformed(QStringLiteral("no workbook part"));
}

void TXlsxReader::ReadWorkbook(const QString &part)
{
    const QHash<QString, TRelationship> relationships = ReadRelationships(part);
    QVector<int> sheetOfPosition;   // <sheets> position to our sheet index; -1 for a chart sheet
    QVector<TDefinedName> names;
    QStringList nameTargets;
    bool inName = false;
    TElements handler;
    handler.OnStart = [&](std::string_view name, TXmlAttributes a) {
        if (name == "workbookPr") {
            FDate1904 = IsTrue(AttributeValue(a, "date1904"));
        } else if (name == "sheet") {
            // An unknown id gives an empty relationship, whose type matches nothing, so that sheet
            // is treated like a chart sheet.
            const TRelationship r = relationships.value(RelationshipId(a));
            if (TypeIs(r.Type, u"worksheet")) {
                // Positions count chart sheets, our indexes do not: worksheet, chart, worksheet
                // gives 0, -1, 1.
                sheetOfPosition.append(FSheets.size());
                FSheets.append(TSheetInfo{ AttributeText(a, "name") });
                FSheetParts.append(r.Target);
            } else {
                sheetOfPosition.append(-1);
            }
        } else if (name == "definedName") {
            TDefinedName defined;
            defined.Name = AttributeText(a, "name");
            defined.Hidden = IsTrue(AttributeValue(a, "hidden"));
            if (!ToInt(AttributeValue(a, "localSheetId"), defined.LocalSheet))
                defined.LocalSheet = -1;
            names.append(defined);
            // Grows in step with names, so that one index serves both and OnText can add to the
            // last entry.
            nameTargets.append(QString());
            inName = true;
        }
    };
    handler.OnEnd = [&](std::string_view name) {
        if (name == "definedName")
            inName = false;
    };
    handler.OnText = [&](std::string_view text) {
        if (!inName)
            return;
        nameTargets.last() += Utf8Text(text);
        if (nameTargets.last().size() > kMaxNameChars)
            Malformed(QStringLiteral("a defined name too long"));
    };
    ReadPart(FZip, part, handler);

    const QString builtInPrefix = QStringLiteral("_xlnm.");
    // Names are resolved once the whole part is read, because both the position table and the
    // sheet list must be complete.
    for (qsizetype i = 0; i < names.size(); ++i) {
        TDefinedName name = names[i];
        // A position outside the table gives -1, which also keeps workbook-wide names at -1.
        name.LocalSheet = sheetOfPosition.value(name.LocalSheet, -1);
        if (name.Name.startsWith(builtInPrefix)) {
            name.BuiltIn = true;
            name.Name.remove(0, builtInPrefix.size());
        }
        QString sheet;
        // TargetSheet stays -1 when the text is not a single area or names no worksheet. Sheet
        // names are compared without regard to case.
        if (ParseAreaReference(nameTargets[i], sheet, name.Range)) {
            for (int s = 0; s < FSheets.size(); ++s)
                if (FSheets[s].Name.compare(sheet, Qt::CaseInsensitive) == 0)
                    name.TargetSheet = s;
        }
        FNames.append(name);
    }
    // Styles are read right away; for the shared strings just the part's name is noted, as
    // SharedStrings loads them on demand.
    for (const TRelationship &r : relationships) {
        if (TypeIs(r.Type, u"styles"))
            ReadStyles(r.Target);
        else if (TypeIs(r.Type, u"sharedStrings"))
            FSharedStringsPart = r.Target;
    }
}

void TXlsxReader::ReadStyles(const QString &part)
{
    QHash<int, QString> formatCodes;
    bool inCellXfs = false;
    TElements handler;
    handler.OnStart = [&](std::string_view name, TXmlAttributes a) {
        int id = 0;
        // A missing or bad format id counts as 0.
        if ((name == "numFmt" || name == "xf") && !ToInt(AttributeValue(a, "numFmtId"), id))
            id = 0;
        if (name == "numFmt") {
            formatCodes.insert(id, AttributeText(a, "formatCode"));
        } else if (name == "cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && name == "xf") {
            // Adds one entry for each xf, even one that is no date, since a cell's style number is
            // a position in this list. The format code is looked up now, so the numFmt elements
            // must come before cellXfs. Elements named xf outside cellXfs would shift the
            // positions and are skipped.
            FDateStyles.append(IsDateFormat(id, formatCodes.value(id)));
        }
    };
    handler.OnEnd = [&](std::string_view name) {
        if (name == "cellXfs")
            inCellXfs = false;
    };
    ReadPart(FZip, part, handler);
}

const TStringPool &TXlsxReader::SharedStrings()
{
    if (FStrings)
        return *FStrings;
    // The pool is filled as a local and stored once complete, so a failed read leaves nothing half
    // loaded behind. A workbook without the part gets an empty pool.
    auto strings = std::make_unique<TStringPool>(SharedStringBudget(FFileBytes));
    if (!FSharedStringsPart.isEmpty()) {
        TSharedStringsXml handler(*strings);
        ReadPart(FZip, FSharedStringsPart, handler);
    }
    FStrings = std::move(strings);
    return *FStrings;
}

QString TXlsxReader::SheetPart(int sheetIndex) const
{
    if (sheetIndex < 0 || sheetIndex >= FSheetParts.size())
        Malformed(QStringLiteral("no such sheet"));
    return FSheetParts[sheetIndex];
}

TCellRange TXlsxReader::UsedRange(int sheetIndex)
{
    const auto known = FUsedRanges.constFind(sheetIndex);
    if (known != FUsedRanges.constEnd())
        return *known;
    // Loads the shared strings first if need be, because the scan must know which shared cells
    // hold text.
    TUsedRangeScan scan(SharedStrings());
    ReadPart(FZip, SheetPart(sheetIndex), scan);
    // Stored after the whole part has been read without a fault; a sheet that raised is scanned
    // again when next asked for.
    FUsedRanges.insert(sheetIndex, scan.Used);
    return scan.Used;
}

std::unique_ptr<TSheetCursor> TXlsxReader::OpenSheet(int sheetIndex)
{
    return std::make_unique<TXlsxSheetCursor>(*this, FZip, SheetPart(sheetIndex));
}
