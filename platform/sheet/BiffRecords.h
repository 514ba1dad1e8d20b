#pragma once
// The records of a BIFF8 (and BIFF5) workbook stream, each kind read by one function: the workbook
// globals into the sheets, names and formats they declare, a sheet's cell records into its cells.
#include "platform/sheet/FileFormat.h"
#include "platform/sheet/StringPool.h"
#include "platform/sheet/Workbook.h"
#include <QByteArray>

// Record numbers.
enum : quint16 {
    rtFormula = 0x0006, rtEof = 0x000A, rtExternSheet = 0x0017, rtName = 0x0018, rtDateMode = 0x0022,
    rtFilePass = 0x002F, rtContinue = 0x003C, rtCodePage = 0x0042, rtBoundSheet = 0x0085, rtMulRk = 0x00BD,
    rtRString = 0x00D6, rtXf = 0x00E0, rtSst = 0x00FC, rtLabelSst = 0x00FD, rtSupBook = 0x01AE,
    rtNumber = 0x0203, rtLabel = 0x0204, rtBoolErr = 0x0205, rtString = 0x0207,
    rtRk = 0x027E, rtFormat = 0x041E, rtBof = 0x0809
};

constexpr const char kBiffLayer[] = "BIFF";
constexpr quint16 kCodePageUtf16 = 1200;
constexpr quint16 kCodePageWindowsLatin = 1252;

constexpr int kRecordHeaderBytes = 4;    // record number and data length

struct TRecord {
    quint16 Type = 0;
    const char *Data = nullptr;
    int Length = 0;
    bool Has(int bytes) const { return Length >= bytes; }
};

// Walks the records of a workbook stream from an offset; a record cut short ends the walk with Exception.
class TRecordReader {
public:
    TRecordReader(const QByteArray &stream, qsizetype offset) : FStream(stream), FOffset(offset) {}
    bool Next(TRecord &record)
    {
        if (FOffset + kRecordHeaderBytes > FStream.size())
            return false;
        const char *p = FStream.constData() + FOffset;
        record.Type = U16(p);
        record.Length = U16(p + 2);
        if (FOffset + kRecordHeaderBytes + record.Length > FStream.size())
            Malformed(kBiffLayer, "record cut short");
        record.Data = p + kRecordHeaderBytes;
        FOffset += kRecordHeaderBytes + record.Length;
        return true;
    }
    bool NextIsContinue() const
    {
        return FOffset + kRecordHeaderBytes <= FStream.size() && U16(FStream.constData() + FOffset) == rtContinue;
    }

private:
    const QByteArray &FStream;
    qsizetype FOffset;
};

// How the workbook writes its text: BIFF8 in Unicode strings, BIFF5 in bytes of its code page
// (Windows-1252, or read as Latin-1).
struct TBiffText {
    bool Biff8 = true;
    quint16 CodePage = kCodePageUtf16;
};

// The number formats of the cells: which of them show a date, and where the workbook's days begin.
struct TCellFormats {
    QVector<bool> DateXf;
    bool Date1904 = false;
    // A number in a cell of that format: a date when the format shows one, its text when it is no
    // finite number (never 0).
    QVariant Number(int xf, double value) const;
};

// What the workbook globals declare, read up to their EOF: all that a sheet's cells are read with.
struct TWorkbookGlobals {
    TBiffText Text;
    TCellFormats Formats;
    TStringPool SharedStrings;
    QVector<TSheetInfo> Sheets;       // worksheets only
    QVector<quint32> SheetOffsets;    // where each worksheet's BOF stands in the stream
    QVector<TDefinedName> Names;
};

// The globals at the start of the stream, their shared strings within that budget (TStringPool).
// Raises Exception for an unsupported version, an encrypted workbook, or globals cut short.
TWorkbookGlobals ReadWorkbookGlobals(const QByteArray &stream, qint64 sharedStringBudget);

inline bool IsCellRecord(quint16 type)
{
    switch (type) {
    case rtNumber: case rtRk: case rtMulRk: case rtLabelSst: case rtLabel: case rtRString: case rtBoolErr:
    case rtFormula:
        return true;
    default:
        return false;
    }
}

// The values of the cell record at that offset of the stream, appended to cells; the record's
// row, or -1 for a record that holds no value (one too short for its value holds none).
int ReadCellRecord(const QByteArray &stream, qsizetype offset, const TWorkbookGlobals &with, TSheetCells &cells);
