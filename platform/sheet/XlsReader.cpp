#include "platform/sheet/XlsReader.h"
#include "platform/sheet/CellValues.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/rtl/SysUtils.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <QHash>
#include <QtEndian>
#include <cstring>

namespace {

enum : quint16 {
    rtFormula = 0x0006, rtEof = 0x000A, rtExternSheet = 0x0017, rtName = 0x0018, rtDateMode = 0x0022,
    rtFilePass = 0x002F, rtContinue = 0x003C, rtCodePage = 0x0042, rtBoundSheet = 0x0085, rtMulRk = 0x00BD,
    rtRString = 0x00D6, rtXf = 0x00E0, rtSst = 0x00FC, rtLabelSst = 0x00FD, rtSupBook = 0x01AE,
    rtDimension = 0x0200, rtNumber = 0x0203, rtLabel = 0x0204, rtBoolErr = 0x0205, rtString = 0x0207,
    rtRk = 0x027E, rtFormat = 0x041E, rtBof = 0x0809
};
constexpr quint16 kBiff8Version = 0x0600;
constexpr quint16 kBiff5Version = 0x0500;
constexpr quint8 kWorksheetType = 0;
constexpr quint16 kCodePageUtf16 = 1200;
constexpr quint16 kCodePageWindowsLatin = 1252;
constexpr quint8 kBuiltInNameFlag = 0x20;
constexpr quint8 kHiddenNameFlag = 0x01;

[[noreturn]] void Damaged(const char *what)
{
    throw Exception(
        QStringLiteral("External table is not in the expected format (BIFF: %1).").arg(QLatin1String(what)));
}

quint16 U16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 U32(const char *p) { return qFromLittleEndian<quint32>(p); }

double F64(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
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
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100.0 : value;
}

struct TRecord {
    quint16 Type = 0;
    const char *Data = nullptr;
    int Length = 0;
    bool Has(int bytes) const { return Length >= bytes; }
};

// Walks the records of the workbook stream from an offset; a record cut short ends the walk with Exception.
class TRecordReader {
public:
    TRecordReader(const QByteArray &stream, qsizetype offset) : FStream(stream), FOffset(offset) {}
    bool Next(TRecord &record)
    {
        if (FOffset + 4 > FStream.size())
            return false;
        const char *p = FStream.constData() + FOffset;
        record.Type = U16(p);
        record.Length = U16(p + 2);
        if (FOffset + 4 + record.Length > FStream.size())
            Damaged("record cut short");
        record.Data = p + 4;
        FOffset += 4 + record.Length;
        return true;
    }
    bool NextIsContinue() const
    {
        return FOffset + 4 <= FStream.size() && U16(FStream.constData() + FOffset) == rtContinue;
    }
private:
    const QByteArray &FStream;
    qsizetype FOffset;
};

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
            Damaged("data cut short");
        return quint8(FPieces[FPiece].Data[FPos++]);
    }
    quint16 U16() { const quint16 low = U8(); return quint16(low | (U8() << 8)); }
    quint32 U32() { const quint32 low = U16(); return low | (quint32(U16()) << 16); }
    void Skip(qint64 bytes)
    {
        while (bytes > 0) {
            SkipExhaustedPieces();
            if (FPiece >= FPieces.size())
                Damaged("data cut short");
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
        const int runs = (options & 0x08) ? U16() : 0;
        const quint32 phonetic = (options & 0x04) ? U32() : 0;
        bool wide = options & 0x01;
        QString text;
        text.reserve(count);
        while (text.size() < count) {
            if (FPiece < FPieces.size() && FPos >= FPieces[FPiece].Length) {
                SkipExhaustedPieces();
                if (FPiece >= FPieces.size())
                    Damaged("string cut short");
                wide = quint8(FPieces[FPiece].Data[FPos++]) & 0x01;
                continue;
            }
            if (FPiece >= FPieces.size())
                Damaged("string cut short");
            if (!AppendWholeCharacters(text, count, wide))
                text += wide ? QChar(char16_t(U16())) : QChar(char16_t(U8()));
        }
        Skip(qint64(runs) * 4);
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

// Windows-1252 positions 0x80 to 0x9F; the rest of the page matches Latin-1.
const char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178
};

const char *BuiltInName(quint8 code)
{
    static const char *const names[] = {
        "Consolidate_Area", "Auto_Open", "Auto_Close", "Extract", "Database", "Criteria", "Print_Area",
        "Print_Titles", "Recorder", "Data_Form", "Auto_Activate", "Auto_Deactivate", "Sheet_Title",
        "_FilterDatabase"
    };
    return code < std::size(names) ? names[code] : "Unknown";
}

struct TXti { int SupBook; int FirstSheet; int LastSheet; };

// One area of one sheet (a 3-D reference or area alone in the formula), or false.
bool NameArea(const QByteArray &formula, const QVector<TXti> &xtis, int selfSupBook, int &sheetPosition,
              TCellRange &range)
{
    if (formula.isEmpty())
        return false;
    const quint8 token = quint8(formula[0]) & 0x1F;
    const char *p = formula.constData() + 1;
    int xti, top, bottom, left, right;
    if (token == 0x1B && formula.size() == 11) {          // area
        xti = U16(p);
        top = U16(p + 2);
        bottom = U16(p + 4);
        left = U16(p + 6) & 0x3FFF;
        right = U16(p + 8) & 0x3FFF;
    } else if (token == 0x1A && formula.size() == 7) {    // single cell
        xti = U16(p);
        top = bottom = U16(p + 2);
        left = right = U16(p + 4) & 0x3FFF;
    } else {
        return false;
    }
    if (xti >= xtis.size() || xtis[xti].SupBook != selfSupBook || xtis[xti].FirstSheet != xtis[xti].LastSheet)
        return false;
    sheetPosition = xtis[xti].FirstSheet;
    range = { qMin(top, bottom), qMin(left, right), qMax(top, bottom), qMax(left, right) };
    return true;
}

} // namespace

QString TXlsReader::Text8(const char *data, qsizetype length) const
{
    QString text;
    text.reserve(length);
    const bool windowsLatin = FCodePage == kCodePageWindowsLatin;
    for (qsizetype i = 0; i < length; ++i) {
        const quint8 b = quint8(data[i]);
        text += QChar(windowsLatin && b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

TXlsReader::TXlsReader(const QString &path) : FSharedStrings(SharedStringBudget(QFileInfo(path).size()))
{
    QFile file(path);
    if (!file.exists())
        throw Exception(QStringLiteral("Could not find file '%1'.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file '%1': %2").arg(path, file.errorString()));
    if (file.size() > kMaxWorkbookFileBytes)
        Damaged("file too large");
    Load(file.readAll());
}

TXlsReader::TXlsReader(QByteArray file) : FSharedStrings(SharedStringBudget(file.size()))
{
    Load(std::move(file));
}

void TXlsReader::Load(QByteArray file)
{
    {
        const TCompoundFile container(std::move(file));
        if (!container.ReadStream(QStringLiteral("Workbook"), FStream)
            && !container.ReadStream(QStringLiteral("Book"), FStream))
            Damaged("no workbook stream");
    }
    ReadGlobals();
}

void TXlsReader::ReadGlobals()
{
    TRecordReader records(FStream, 0);
    TRecord r;
    if (!records.Next(r) || r.Type != rtBof || !r.Has(4))
        Damaged("no BOF");
    const quint16 version = U16(r.Data);
    if (version != kBiff8Version && version != kBiff5Version)
        Damaged("unsupported version");
    FBiff8 = version == kBiff8Version;
    if (FBiff8)
        FCodePage = kCodePageUtf16;

    QHash<int, QString> formats;
    QVector<int> xfFormats;
    QVector<int> sheetOfPosition;
    QVector<TXti> xtis;
    int supBooks = 0;
    int selfSupBook = -1;
    struct TPendingName { TDefinedName Name; QByteArray Formula; };
    QVector<TPendingName> names;

    bool ended = false;
    while (!ended && records.Next(r)) {
        switch (r.Type) {
        case rtEof:
            ended = true;
            break;
        case rtFilePass:
            Damaged("encrypted workbook");
        case rtCodePage:
            if (r.Has(2) && !FBiff8)
                FCodePage = U16(r.Data);
            break;
        case rtDateMode:
            FDate1904 = r.Has(2) && U16(r.Data) == 1;
            break;
        case rtFormat:
            if (r.Has(3)) {
                if (FBiff8) {
                    TContinuedData d(r);
                    const int id = d.U16();
                    formats.insert(id, d.UnicodeString(true));
                } else {
                    const int length = quint8(r.Data[2]);
                    formats.insert(U16(r.Data), Text8(r.Data + 3, qMin(length, r.Length - 3)));
                }
            }
            break;
        case rtXf:
            if (r.Has(4))
                xfFormats.append(U16(r.Data + 2));
            break;
        case rtBoundSheet: {
            if (!r.Has(8))
                Damaged("BOUNDSHEET");
            const quint32 offset = U32(r.Data);
            const quint8 type = quint8(r.Data[5]);
            QString name;
            if (FBiff8) {
                TContinuedData d(r);
                d.Skip(6);
                name = d.UnicodeString(false);
            } else {
                name = Text8(r.Data + 7, qMin<int>(quint8(r.Data[6]), r.Length - 7));
            }
            if (type == kWorksheetType) {
                sheetOfPosition.append(FSheets.size());
                FSheets.append(TSheetInfo{ name });
                FSheetOffsets.append(offset);
            } else {
                sheetOfPosition.append(-1);
            }
            break;
        }
        case rtSst: {
            TContinuedData d(r);
            while (records.NextIsContinue()) {
                TRecord more;
                records.Next(more);
                d.Append(more);
            }
            d.Skip(4);
            const quint32 unique = d.U32();
            for (quint32 i = 0; i < unique && !d.AtEnd(); ++i)
                FSharedStrings.Add(d.UnicodeString(true));
            break;
        }
        case rtSupBook:
            if (r.Length == 4 && U16(r.Data + 2) == 0x0401)
                selfSupBook = supBooks;
            ++supBooks;
            break;
        case rtExternSheet:
            if (FBiff8 && r.Has(2)) {
                const int count = qMin<int>(U16(r.Data), (r.Length - 2) / 6);
                for (int i = 0; i < count; ++i) {
                    const char *p = r.Data + 2 + 6 * i;
                    xtis.append({ U16(p), qint16(U16(p + 2)), qint16(U16(p + 4)) });
                }
            }
            break;
        case rtName:
            if (FBiff8 && r.Has(15)) {
                TPendingName pending;
                const quint16 flags = U16(r.Data);
                const int length = quint8(r.Data[3]);
                const int formulaLength = U16(r.Data + 4);
                const int sheet = U16(r.Data + 8);
                pending.Name.Hidden = flags & kHiddenNameFlag;
                pending.Name.BuiltIn = flags & kBuiltInNameFlag;
                pending.Name.LocalSheet = sheet - 1;
                TContinuedData d(r);
                d.Skip(14);
                pending.Name.Name = d.UnicodeCharacters(length);
                if (pending.Name.BuiltIn && !pending.Name.Name.isEmpty())
                    pending.Name.Name = QLatin1String(BuiltInName(quint8(pending.Name.Name[0].unicode())));
                for (int i = 0; i < formulaLength && !d.AtEnd(); ++i)
                    pending.Formula.append(char(d.U8()));
                names.append(pending);
            }
            break;
        default:
            break;
        }
    }

    if (!ended)
        Damaged("workbook globals without EOF");
    for (int format : xfFormats)
        FDateXf.append(IsDateFormat(format, formats.value(format)));
    for (TPendingName &pending : names) {
        TDefinedName name = pending.Name;
        name.LocalSheet = sheetOfPosition.value(name.LocalSheet, -1);
        int position = -1;
        if (NameArea(pending.Formula, xtis, selfSupBook, position, name.Range))
            name.TargetSheet = sheetOfPosition.value(position, -1);
        FNames.append(name);
    }
}

namespace {

bool IsCellRecord(quint16 type)
{
    switch (type) {
    case rtNumber: case rtRk: case rtMulRk: case rtLabelSst: case rtLabel: case rtRString: case rtBoolErr:
    case rtFormula:
        return true;
    default:
        return false;
    }
}

// Rows of the sheet from its first pass: the cell records of each row, in the order written.
class TXlsSheetCursor : public TSheetCursor {
public:
    TXlsSheetCursor(const TXlsReader &reader, std::shared_ptr<const TXlsReader::TSheetScan> scan)
        : FReader(reader), FScan(std::move(scan))
    {
    }
    bool NextRow(int &row, TSheetCells &cells) override
    {
        const QVector<TXlsReader::TCellRecord> &records = FScan->Records;
        if (FNext >= records.size())
            return false;
        row = records[FNext].Row;
        cells.clear();
        for (; FNext < records.size() && records[FNext].Row == row; ++FNext)
            FReader.ReadCellRecord(records[FNext].Offset, cells);
        return true;
    }

private:
    const TXlsReader &FReader;
    std::shared_ptr<const TXlsReader::TSheetScan> FScan;
    qsizetype FNext = 0;
};

} // namespace

QVariant TXlsReader::NumberCell(int xf, double value) const
{
    if (!std::isfinite(value))
        return FloatToStr(value);    // a damaged number is kept as its text, never as 0
    return FDateXf.value(xf, false) ? DateCell(value, FDate1904) : QVariant(value);
}

int TXlsReader::ReadCellRecord(qsizetype offset, TSheetCells &cells) const
{
    TRecordReader records(FStream, offset);
    TRecord r;
    if (!records.Next(r) || !IsCellRecord(r.Type) || r.Length < 6)
        return -1;
    const int row = U16(r.Data);
    const int column = U16(r.Data + 2);
    const int xf = U16(r.Data + 4);
    const qsizetype before = cells.size();
    auto put = [&](int at, QVariant value) {
        if (!InSheet(row, at))
            Damaged("cell outside the sheet");
        cells.append({ at, std::move(value) });
    };
    auto text = [&](const QString &value) {
        if (value.size() > kMaxCellChars)
            Damaged("cell text too long");
        if (!value.isEmpty())
            put(column, value);
    };
    auto continued = [&](const TRecord &first) {
        TContinuedData d(first);
        while (records.NextIsContinue()) {
            TRecord more;
            records.Next(more);
            d.Append(more);
        }
        return d;
    };
    switch (r.Type) {
    case rtNumber:
        if (r.Has(14))
            put(column, NumberCell(xf, F64(r.Data + 6)));
        break;
    case rtRk:
        if (r.Has(10))
            put(column, NumberCell(xf, RkValue(U32(r.Data + 6))));
        break;
    case rtMulRk:
        for (int i = 0; i < (r.Length - 6) / 6; ++i) {
            const char *p = r.Data + 4 + 6 * i;
            put(column + i, NumberCell(U16(p), RkValue(U32(p + 2))));
        }
        break;
    case rtLabelSst:
        if (r.Has(10))
            text(FSharedStrings.Text(U32(r.Data + 6)));
        break;
    case rtLabel:
    case rtRString:
        if (FBiff8) {
            TContinuedData d = continued(r);
            d.Skip(6);
            text(d.UnicodeString(true));
        } else if (r.Has(8)) {
            text(Text8(r.Data + 8, qMin<int>(U16(r.Data + 6), r.Length - 8)));
        }
        break;
    case rtBoolErr:
        if (r.Has(8))
            put(column, r.Data[7] == 0 ? QVariant(r.Data[6] != 0) : QVariant(ErrorText(quint8(r.Data[6]))));
        break;
    case rtFormula:
        if (!r.Has(14))
            break;
        if (quint8(r.Data[12]) != 0xFF || quint8(r.Data[13]) != 0xFF) {
            put(column, NumberCell(xf, F64(r.Data + 6)));
        } else if (r.Data[6] == 1) {
            put(column, r.Data[8] != 0);
        } else if (r.Data[6] == 2) {
            put(column, ErrorText(quint8(r.Data[8])));
        } else if (r.Data[6] == 0) {
            // the text result stands in the STRING record that follows the formula's own records
            TRecord next;
            while (records.Next(next) && next.Type != rtString && !IsCellRecord(next.Type) && next.Type != rtEof
                   && next.Type != rtBof) {
            }
            if (next.Type != rtString)
                break;
            if (FBiff8)
                text(continued(next).UnicodeString(true));
            else if (next.Has(2))
                text(Text8(next.Data + 2, qMin<int>(U16(next.Data), next.Length - 2)));
        }
        break;
    default:
        break;
    }
    return cells.size() > before ? row : -1;
}

// A sheet stream must end in its own EOF: one cut short would read as a shorter sheet.
std::shared_ptr<const TXlsReader::TSheetScan> TXlsReader::Scan(int sheetIndex)
{
    const auto known = FScans.constFind(sheetIndex);
    if (known != FScans.constEnd())
        return *known;
    if (sheetIndex < 0 || sheetIndex >= FSheetOffsets.size())
        Damaged("no such sheet");
    TRecordReader records(FStream, FSheetOffsets[sheetIndex]);
    TRecord r;
    if (!records.Next(r) || r.Type != rtBof)
        Damaged("sheet without BOF");
    auto made = std::make_shared<TSheetScan>();
    TSheetScan &scan = *made;
    scan.Used = { kMaxSheetRows, kMaxSheetColumns, -1, -1 };
    bool sorted = true;
    int depth = 0;    // an embedded chart's records stand between BOF and EOF of their own
    bool ended = false;
    TSheetCells cells;
    qsizetype offset = FSheetOffsets[sheetIndex] + 4 + r.Length;
    while (!ended && records.Next(r)) {
        const qsizetype at = offset;
        offset += 4 + r.Length;
        if (r.Type == rtBof) {
            ++depth;
        } else if (r.Type == rtEof) {
            ended = depth-- == 0;
        } else if (depth == 0 && IsCellRecord(r.Type)) {
            cells.clear();
            const int row = ReadCellRecord(at, cells);
            if (row < 0)
                continue;
            sorted = sorted && (scan.Records.isEmpty() || scan.Records.last().Row <= row);
            scan.Records.append({ row, quint32(at) });
            TCellRange &used = scan.Used;
            used.Top = qMin(used.Top, row);
            used.Bottom = qMax(used.Bottom, row);
            for (const TSheetCell &cell : std::as_const(cells)) {
                used.Left = qMin(used.Left, cell.Column);
                used.Right = qMax(used.Right, cell.Column);
            }
        }
    }
    if (!ended)
        Damaged("sheet without EOF");
    if (!sorted)
        std::stable_sort(scan.Records.begin(), scan.Records.end(),
                         [](const TCellRecord &a, const TCellRecord &b) { return a.Row < b.Row; });
    scan.Records.squeeze();
    FScans.insert(sheetIndex, made);
    return made;
}

TCellRange TXlsReader::UsedRange(int sheetIndex)
{
    return Scan(sheetIndex)->Used;
}

std::unique_ptr<TSheetCursor> TXlsReader::OpenSheet(int sheetIndex)
{
    return std::make_unique<TXlsSheetCursor>(*this, Scan(sheetIndex));
}
