#pragma once
// .xls workbooks: the BIFF8 (and BIFF5) records of the compound document's workbook stream. The
// stream is held; a sheet's first pass keeps where each cell record stands, in row order, and its
// rows are then decoded from there as they are asked for.
#include "platform/sheet/StringPool.h"
#include "platform/sheet/Workbook.h"
#include <QByteArray>
#include <QHash>

class TXlsReader : public TWorkbookReader {
public:
    // Reads the workbook globals (sheets, names, formats, shared strings); raises Exception on a bad file.
    explicit TXlsReader(const QString &path);
    // The same from a file's bytes, for callers that hold them already.
    explicit TXlsReader(QByteArray file);
    QVector<TSheetInfo> Sheets() const override { return FSheets; }
    QVector<TDefinedName> DefinedNames() const override { return FNames; }
    TCellRange UsedRange(int sheetIndex) override;
    std::unique_ptr<TSheetCursor> OpenSheet(int sheetIndex) override;

    struct TCellRecord { int Row; quint32 Offset; };
    struct TSheetScan { TCellRange Used; QVector<TCellRecord> Records; };
    // The values of the cell record at that offset of the stream, appended to cells; the record's
    // row, or -1 for a record that holds no cell.
    int ReadCellRecord(qsizetype offset, TSheetCells &cells) const;

private:
    void Load(QByteArray file);
    void ReadGlobals();
    std::shared_ptr<const TSheetScan> Scan(int sheetIndex);
    QString Text8(const char *data, qsizetype length) const;
    QVariant NumberCell(int xf, double value) const;

    QByteArray FStream;
    bool FBiff8 = true;
    bool FDate1904 = false;
    quint16 FCodePage = 1252;
    QVector<TSheetInfo> FSheets;
    QVector<quint32> FSheetOffsets;
    QVector<TDefinedName> FNames;
    QVector<bool> FDateXf;
    TStringPool FSharedStrings;
    QHash<int, std::shared_ptr<const TSheetScan>> FScans;    // held by the cursors too
};
