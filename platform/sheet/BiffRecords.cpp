#include "platform/sheet/BiffRecords.h"
#include "platform/sheet/CellValues.h"
#include <QHash>
#include <cmath>

namespace {

constexpr quint16 kBiff8Version = 0x0600;
constexpr quint16 kBiff5Version = 0x0500;
constexpr int kBofBytes = 4;

// XLUnicodeString option bits.
constexpr quint8 kStringHighBytes = 0x01;    // two bytes a character, else one
constexpr quint8 kStringPhonetic = 0x04;     // a phonetic part follows the characters
constexpr quint8 kStringRichText = 0x08;     // formatting runs follow the characters
constexpr int kRichTextRunBytes = 4;

// RK numbers: 30 bits of an integer or of a double's high word, and two flags.
constexpr quint32 kRkTimes100 = 0x01;
constexpr quint32 kRkInteger = 0x02;
constexpr quint32 kRkValueBits = 0xFFFFFFFC;

constexpr int kBoundSheetBytes = 8;
constexpr quint8 kWorksheetType = 0;

constexpr int kNameHeaderBytes = 14;
constexpr quint16 kHiddenNameFlag = 0x0001;
constexpr quint16 kBuiltInNameFlag = 0x0020;

// The SUPBOOK record that stands for this workbook's own sheets.
constexpr int kSelfSupBookBytes = 4;
constexpr quint16 kSelfSupBookMarker = 0x0401;

constexpr int kXtiBytes = 6;

// Formula tokens, their class bits off; a 3-D reference or area names its sheets by XTI.
constexpr quint8 kTokenBaseMask = 0x1F;
constexpr quint8 ptgRef3d = 0x1A;
constexpr quint8 ptgArea3d = 0x1B;
constexpr int kRef3dBytes = 7;
constexpr int kArea3dBytes = 11;
constexpr quint16 kColumnBits = 0x3FFF;    // the rest marks a relative row or column

constexpr int kCellHeaderBytes = 6;    // row, column, cell format
constexpr int kNumberBytes = 14;
constexpr int kRkBytes = 10;
constexpr int kLabelSstBytes = 10;
constexpr int kBoolErrBytes = 8;
constexpr int kMulRkCellBytes = 6;
constexpr int kMulRkOtherBytes = 6;        // row, first column and last column

// FORMULA: its cached result stands in 8 bytes after the cell header; one that is no number
// ends in 0xFFFF and says its kind in the first byte.
constexpr int kFormulaResultBytes = 14;
constexpr quint16 kNonNumberResult = 0xFFFF;
enum : quint8 { frString = 0, frBoolean = 1, frError = 2 };

// A record's data with the CONTINUE records after it: strings split across them carry a new
// option byte at each split, everything else just goes on.
class TContinuedData {
public:
    explicit TContinuedData(const TRecord &first) { FPieces.append({ first.Data, first.Length }); }
    void Append(const TRecord &more) { FPieces.append({ more.Data, more.Length }); }
    bool AtEnd()
    {
        SkipExhaustedPieces();
        return FPiece >= FPieces.size();
    }
    quint8 U8()
    {
        SkipExhaustedPieces();
        if (FPiece >= FPieces.size())
            Malformed(kBiffLayer, "data cut short");
        return quint8(FPieces[FPiece].Data[FPos++]);
    }
    quint16 U16() { const quint16 low = U8(); return quint16(low | (U8() << 8)); }
    quint32 U32() { const quint32 low = U16(); return low | (quint32(U16()) << 16); }
    void Skip(qint64 bytes)
    {
        while (bytes > 0) {
            SkipExhaustedPieces();
            if (FPiece >= FPieces.size())
                Malformed(kBiffLayer, "data cut short");
            const qint64 take = qMin<qint64>(bytes, FPieces[FPiece].Length - FPos);
            FPos += int(take);
            bytes -= take;
        }
    }
    // XLUnicodeString: character count (8 or 16 bits), option byte, rich-text and phonetic parts skipped.
    QString UnicodeString(bool countIs16Bit)
    {
        const int count = countIs16Bit ? U16() : U8();
        return UnicodeCharacters(count);
    }
    QString UnicodeCharacters(int count)
    {
        const quint8 options = U8();
        const int runs = (options & kStringRichText) ? U16() : 0;
        const quint32 phonetic = (options & kStringPhonetic) ? U32() : 0;
        bool wide = options & kStringHighBytes;
        QString text;
        text.reserve(count);
        while (text.size() < count) {
            if (FPiece < FPieces.size() && FPos >= FPieces[FPiece].Length) {
                SkipExhaustedPieces();
                if (FPiece >= FPieces.size())
                    Malformed(kBiffLayer, "string cut short");
                wide = quint8(FPieces[FPiece].Data[FPos++]) & kStringHighBytes;
                continue;
            }
            if (FPiece >= FPieces.size())
                Malformed(kBiffLayer, "string cut short");
            if (!AppendWholeCharacters(text, count, wide))
                text += wide ? QChar(char16_t(U16())) : QChar(char16_t(U8()));
        }
        Skip(qint64(runs) * kRichTextRunBytes);
        Skip(phonetic);
        return text;
    }
    // As many of the string's characters as the current piece holds whole, in one copy; false
    // when it holds none.
    bool AppendWholeCharacters(QString &text, int count, bool wide)
    {
        const TPiece &piece = FPieces[FPiece];
        const int width = wide ? 2 : 1;
        const int n = qMin(count - int(text.size()), (piece.Length - FPos) / width);
        if (n <= 0)
            return false;
        const char *from = piece.Data + FPos;
        if (wide) {
            const qsizetype at = text.size();
            text.resize(at + n);
            qFromLittleEndian<quint16>(from, n, text.data() + at);
        } else {
            text.append(QLatin1StringView(from, n));
        }
        FPos += n * width;
        return true;
    }

private:
    struct TPiece { const char *Data; int Length; };
    void SkipExhaustedPieces()
    {
        while (FPiece < FPieces.size() && FPos >= FPieces[FPiece].Length) {
            ++FPiece;
            FPos = 0;
        }
    }
    QVector<TPiece> FPieces;
    qsizetype FPiece = 0;
    int FPos = 0;
};

// The record's data and that of the CONTINUE records after it, which following then stands after.
TContinuedData Continued(const TRecord &first, TRecordReader &following)
{
    TContinuedData data(first);
    TRecord more;
    while (following.NextIsContinue()) {
        following.Next(more);
        data.Append(more);
    }
    return data;
}

// Windows-1252 positions 0x80 to 0x9F; the rest of the page matches Latin-1.
const char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178
};

QString CodePageText(const TBiffText &text, const char *data, qsizetype length)
{
    QString result;
    result.reserve(length);
    const bool windowsLatin = text.CodePage == kCodePageWindowsLatin;
    for (qsizetype i = 0; i < length; ++i) {
        const quint8 b = quint8(data[i]);
        result += QChar(windowsLatin && b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b));
    }
    return result;
}

// The string that stands at offset of the record, its character count in 16 bits or 8. A BIFF8
// string goes on into the CONTINUE records after the record when following is given; a BIFF5 one
// ends with its record.
QString RecordString(const TBiffText &text, const TRecord &record, int offset, bool count16,
                     TRecordReader *following = nullptr)
{
    if (text.Biff8) {
        TContinuedData data = following ? Continued(record, *following) : TContinuedData(record);
        data.Skip(offset);
        return data.UnicodeString(count16);
    }
    const int countBytes = count16 ? 2 : 1;
    if (!record.Has(offset + countBytes))
        return QString();
    const int count = count16 ? U16(record.Data + offset) : quint8(record.Data[offset]);
    const int start = offset + countBytes;
    return CodePageText(text, record.Data + start, qMin(count, record.Length - start));
}

// The text Excel shows for an error value; an unknown code still reads as an error, never as empty.
QString ErrorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#ERROR!");
    }
}

double RkValue(quint32 rk)
{
    double value;
    if (rk & kRkInteger) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & kRkValueBits) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & kRkTimes100) ? value / 100.0 : value;
}

const char *BuiltInName(quint8 code)
{
    static const char *const names[] = {
        "Consolidate_Area", "Auto_Open", "Auto_Close", "Extract", "Database", "Criteria", "Print_Area",
        "Print_Titles", "Recorder", "Data_Form", "Auto_Activate", "Auto_Deactivate", "Sheet_Title",
        "_FilterDatabase"
    };
    return code < std::size(names) ? names[code] : "Unknown";
}

// ---------------------------------------------------------------------------------------------
// The workbook globals

struct TXti { int SupBook; int FirstSheet; int LastSheet; };
struct TBoundSheet { quint32 Offset; bool Worksheet; QString Name; };
// A NAME record: what it names is known only once every sheet and reference has been read.
struct TNameRecord { TDefinedName Name; QByteArray Formula; };

// The globals as their records come.
struct TGlobalsReading {
    TBiffText Text;
    bool Date1904 = false;
    QHash<int, QString> Formats;
    QVector<int> XfFormats;
    QVector<TBoundSheet> Sheets;    // worksheets, charts and macro sheets, in their order
    QVector<TXti> Xtis;
    int SupBooks = 0;
    int SelfSupBook = -1;
    QVector<TNameRecord> Names;
};

TBiffText ReadBof(TRecordReader &records)
{
    TRecord r;
    if (!records.Next(r) || r.Type != rtBof || !r.Has(kBofBytes))
        Malformed(kBiffLayer, "no BOF");
    const quint16 version = U16(r.Data);
    if (version != kBiff8Version && version != kBiff5Version)
        Malformed(kBiffLayer, "unsupported version");
    TBiffText text;
    text.Biff8 = version == kBiff8Version;
    text.CodePage = text.Biff8 ? kCodePageUtf16 : kCodePageWindowsLatin;
    return text;
}

// BIFF8 text is UTF-16 whatever the record says.
void ReadCodePage(const TRecord &r, TGlobalsReading &g)
{
    if (r.Has(2) && !g.Text.Biff8)
        g.Text.CodePage = U16(r.Data);
}

void ReadDateMode(const TRecord &r, TGlobalsReading &g)
{
    g.Date1904 = r.Has(2) && U16(r.Data) == 1;
}

// A number format's code by its number; the code's character count takes 16 bits in BIFF8, 8 in BIFF5.
void ReadFormat(const TRecord &r, TGlobalsReading &g)
{
    if (r.Has(3))
        g.Formats.insert(U16(r.Data), RecordString(g.Text, r, 2, g.Text.Biff8));
}

// The number format of the next cell format.
void ReadXf(const TRecord &r, TGlobalsReading &g)
{
    if (r.Has(4))
        g.XfFormats.append(U16(r.Data + 2));
}

void ReadBoundSheet(const TRecord &r, TGlobalsReading &g)
{
    if (!r.Has(kBoundSheetBytes))
        Malformed(kBiffLayer, "BOUNDSHEET");
    const quint32 offset = U32(r.Data);
    const bool worksheet = quint8(r.Data[5]) == kWorksheetType;
    g.Sheets.append({ offset, worksheet, RecordString(g.Text, r, 6, false) });
}

void ReadSharedStrings(const TRecord &r, TRecordReader &following, TStringPool &sharedStrings)
{
    TContinuedData d = Continued(r, following);
    d.Skip(4);    // the count of the cells that use them
    const quint32 unique = d.U32();
    for (quint32 i = 0; i < unique && !d.AtEnd(); ++i)
        sharedStrings.Add(d.UnicodeString(true));
}

void ReadSupBook(const TRecord &r, TGlobalsReading &g)
{
    if (r.Length == kSelfSupBookBytes && U16(r.Data + 2) == kSelfSupBookMarker)
        g.SelfSupBook = g.SupBooks;
    ++g.SupBooks;
}

// BIFF5 names its sheets otherwise, and its names are not read.
void ReadExternSheet(const TRecord &r, TGlobalsReading &g)
{
    if (!g.Text.Biff8 || !r.Has(2))
        return;
    const int count = qMin<int>(U16(r.Data), (r.Length - 2) / kXtiBytes);
    for (int i = 0; i < count; ++i) {
        const char *p = r.Data + 2 + kXtiBytes * i;
        g.Xtis.append({ U16(p), qint16(U16(p + 2)), qint16(U16(p + 4)) });
    }
}

void ReadName(const TRecord &r, TGlobalsReading &g)
{
    if (!g.Text.Biff8 || !r.Has(kNameHeaderBytes + 1))
        return;
    TNameRecord record;
    TDefinedName &name = record.Name;
    const quint16 flags = U16(r.Data);
    const int length = quint8(r.Data[3]);
    const int formulaLength = U16(r.Data + 4);
    name.Hidden = flags & kHiddenNameFlag;
    name.BuiltIn = flags & kBuiltInNameFlag;
    name.LocalSheet = U16(r.Data + 8) - 1;
    TContinuedData d(r);
    d.Skip(kNameHeaderBytes);
    name.Name = d.UnicodeCharacters(length);
    if (name.BuiltIn && !name.Name.isEmpty())
        name.Name = QLatin1String(BuiltInName(quint8(name.Name[0].unicode())));
    for (int i = 0; i < formulaLength && !d.AtEnd(); ++i)
        record.Formula.append(char(d.U8()));
    g.Names.append(record);
}

void ReadGlobalsRecord(const TRecord &r, TRecordReader &following, TGlobalsReading &g, TStringPool &sharedStrings)
{
    switch (r.Type) {
    case rtFilePass: Malformed(kBiffLayer, "encrypted workbook");
    case rtCodePage: ReadCodePage(r, g); break;
    case rtDateMode: ReadDateMode(r, g); break;
    case rtFormat: ReadFormat(r, g); break;
    case rtXf: ReadXf(r, g); break;
    case rtBoundSheet: ReadBoundSheet(r, g); break;
    case rtSst: ReadSharedStrings(r, following, sharedStrings); break;
    case rtSupBook: ReadSupBook(r, g); break;
    case rtExternSheet: ReadExternSheet(r, g); break;
    case rtName: ReadName(r, g); break;
    default: break;
    }
}

// One area of one sheet (a 3-D reference or area alone in the formula), or false.
bool NameArea(const QByteArray &formula, const QVector<TXti> &xtis, int selfSupBook, int &sheetPosition,
              TCellRange &range)
{
    if (formula.isEmpty())
        return false;
    const quint8 token = quint8(formula[0]) & kTokenBaseMask;
    const char *p = formula.constData() + 1;
    int xti, top, bottom, left, right;
    if (token == ptgArea3d && formula.size() == kArea3dBytes) {
        xti = U16(p);
        top = U16(p + 2);
        bottom = U16(p + 4);
        left = U16(p + 6) & kColumnBits;
        right = U16(p + 8) & kColumnBits;
    } else if (token == ptgRef3d && formula.size() == kRef3dBytes) {
        xti = U16(p);
        top = bottom = U16(p + 2);
        left = right = U16(p + 4) & kColumnBits;
    } else {
        return false;
    }
    if (xti >= xtis.size() || xtis[xti].SupBook != selfSupBook || xtis[xti].FirstSheet != xtis[xti].LastSheet)
        return false;
    sheetPosition = xtis[xti].FirstSheet;
    range = { qMin(top, bottom), qMin(left, right), qMax(top, bottom), qMax(left, right) };
    return true;
}

// A name's sheets are BOUNDSHEET positions; the workbook's sheets are its worksheets alone.
TDefinedName DefinedName(const TNameRecord &record, const TGlobalsReading &g, const QVector<int> &sheetOfPosition)
{
    TDefinedName name = record.Name;
    name.LocalSheet = sheetOfPosition.value(name.LocalSheet, -1);
    int position = -1;
    if (NameArea(record.Formula, g.Xtis, g.SelfSupBook, position, name.Range))
        name.TargetSheet = sheetOfPosition.value(position, -1);
    return name;
}

void Resolve(const TGlobalsReading &g, TWorkbookGlobals &globals)
{
    globals.Text = g.Text;
    globals.Formats.Date1904 = g.Date1904;
    for (int format : g.XfFormats)
        globals.Formats.DateXf.append(IsDateFormat(format, g.Formats.value(format)));
    QVector<int> sheetOfPosition;
    for (const TBoundSheet &sheet : g.Sheets) {
        sheetOfPosition.append(sheet.Worksheet ? int(globals.Sheets.size()) : -1);
        if (sheet.Worksheet) {
            globals.Sheets.append(TSheetInfo{ sheet.Name });
            globals.SheetOffsets.append(sheet.Offset);
        }
    }
    for (const TNameRecord &record : g.Names)
        globals.Names.append(DefinedName(record, g, sheetOfPosition));
}

// ---------------------------------------------------------------------------------------------
// A sheet's cell records

// The values of one cell record: the place its header names, checked against the sheet's limits.
class TCellValues {
public:
    // record holds kCellHeaderBytes at least.
    TCellValues(const TRecord &record, TSheetCells &cells)
        : FRow(U16(record.Data)), FColumn(U16(record.Data + 2)), FXf(U16(record.Data + 4)), FCells(cells),
          FBefore(cells.size())
    {
    }
    int Row() const { return FRow; }
    int Column() const { return FColumn; }
    int Xf() const { return FXf; }
    bool Any() const { return FCells.size() > FBefore; }
    void Put(int column, QVariant value)
    {
        if (!InSheet(FRow, column))
            Malformed(kBiffLayer, "cell outside the sheet");
        FCells.append({ column, std::move(value) });
    }
    // Text in the header's column; empty text is no value.
    void PutText(QString text)
    {
        if (text.size() > kMaxCellChars)
            Malformed(kBiffLayer, "cell text too long");
        if (!text.isEmpty())
            Put(FColumn, QVariant(std::move(text)));
    }

private:
    int FRow;
    int FColumn;
    int FXf;
    TSheetCells &FCells;
    qsizetype FBefore;
};

void ReadNumber(const TRecord &r, const TWorkbookGlobals &with, TCellValues &values)
{
    if (r.Has(kNumberBytes))
        values.Put(values.Column(), with.Formats.Number(values.Xf(), F64(r.Data + 6)));
}

void ReadRk(const TRecord &r, const TWorkbookGlobals &with, TCellValues &values)
{
    if (r.Has(kRkBytes))
        values.Put(values.Column(), with.Formats.Number(values.Xf(), RkValue(U32(r.Data + 6))));
}

// Cells side by side from the header's column, each with its own format.
void ReadMulRk(const TRecord &r, const TWorkbookGlobals &with, TCellValues &values)
{
    for (int i = 0; i < (r.Length - kMulRkOtherBytes) / kMulRkCellBytes; ++i) {
        const char *p = r.Data + 4 + kMulRkCellBytes * i;
        values.Put(values.Column() + i, with.Formats.Number(U16(p), RkValue(U32(p + 2))));
    }
}

void ReadLabelSst(const TRecord &r, const TWorkbookGlobals &with, TCellValues &values)
{
    if (r.Has(kLabelSstBytes))
        values.PutText(with.SharedStrings.Text(U32(r.Data + 6)));
}

// LABEL and RSTRING: the text in the record itself (its formatting runs are skipped).
void ReadLabel(const TRecord &r, TRecordReader &following, const TWorkbookGlobals &with, TCellValues &values)
{
    values.PutText(RecordString(with.Text, r, 6, true, &following));
}

void ReadBoolErr(const TRecord &r, TCellValues &values)
{
    if (!r.Has(kBoolErrBytes))
        return;
    const bool error = r.Data[7] != 0;
    values.Put(values.Column(), error ? QVariant(ErrorText(quint8(r.Data[6]))) : QVariant(r.Data[6] != 0));
}

// A formula's text result stands in the STRING record that follows the formula's own records.
void ReadFormulaString(TRecordReader &following, const TWorkbookGlobals &with, TCellValues &values)
{
    TRecord next;
    while (following.Next(next) && next.Type != rtString && !IsCellRecord(next.Type) && next.Type != rtEof
           && next.Type != rtBof) {
    }
    if (next.Type == rtString)
        values.PutText(RecordString(with.Text, next, 0, true, &following));
}

// The formula's cached result; an empty text result is no value.
void ReadFormula(const TRecord &r, TRecordReader &following, const TWorkbookGlobals &with, TCellValues &values)
{
    if (!r.Has(kFormulaResultBytes))
        return;
    if (U16(r.Data + 12) != kNonNumberResult) {
        values.Put(values.Column(), with.Formats.Number(values.Xf(), F64(r.Data + 6)));
        return;
    }
    switch (quint8(r.Data[6])) {
    case frBoolean: values.Put(values.Column(), r.Data[8] != 0); break;
    case frError: values.Put(values.Column(), ErrorText(quint8(r.Data[8]))); break;
    case frString: ReadFormulaString(following, with, values); break;
    default: break;
    }
}

} // namespace

QVariant TCellFormats::Number(int xf, double value) const
{
    if (!std::isfinite(value))
        return FloatToStr(value);    // a damaged number is kept as its text, never as 0
    return DateXf.value(xf, false) ? DateCell(value, Date1904) : QVariant(value);
}

TWorkbookGlobals ReadWorkbookGlobals(const QByteArray &stream, qint64 sharedStringBudget)
{
    TRecordReader records(stream, 0);
    TGlobalsReading g;
    g.Text = ReadBof(records);
    TWorkbookGlobals globals;
    globals.SharedStrings = TStringPool(sharedStringBudget);
    TRecord r;
    while (records.Next(r)) {
        if (r.Type == rtEof) {
            Resolve(g, globals);
            return globals;
        }
        ReadGlobalsRecord(r, records, g, globals.SharedStrings);
    }
    Malformed(kBiffLayer, "workbook globals without EOF");
}

int ReadCellRecord(const QByteArray &stream, qsizetype offset, const TWorkbookGlobals &with, TSheetCells &cells)
{
    TRecordReader following(stream, offset);
    TRecord record;
    if (!following.Next(record) || !IsCellRecord(record.Type) || !record.Has(kCellHeaderBytes))
        return -1;
    TCellValues values(record, cells);
    switch (record.Type) {
    case rtNumber: ReadNumber(record, with, values); break;
    case rtRk: ReadRk(record, with, values); break;
    case rtMulRk: ReadMulRk(record, with, values); break;
    case rtLabelSst: ReadLabelSst(record, with, values); break;
    case rtLabel:
    case rtRString: ReadLabel(record, following, with, values); break;
    case rtBoolErr: ReadBoolErr(record, values); break;
    case rtFormula: ReadFormula(record, following, with, values); break;
    default: break;
    }
    return values.Any() ? values.Row() : -1;
}
