#pragma once
// .xls workbooks: the BIFF8 (and BIFF5) records of the compound document's workbook stream. The
// stream is held; a sheet's first pass keeps where each cell record stands, in row order, and its
// rows are then decoded from there as they are asked for.
#include "platform/sheet/BiffRecords.h"
#include <QHash>

class TXlsReader : public TWorkbookReader {
public:
    // Reads the workbook globals (sheets, names, formats, shared strings); raises Exception on a bad file.
    explicit TXlsReader(const QString &path);
    // The same from a file's bytes, for callers that hold them already.
    explicit TXlsReader(QByteArray file);
    QVector<TSheetInfo> Sheets() const override { return FGlobals.Sheets; }
    QVector<TDefinedName> DefinedNames() const override { return FGlobals.Names; }
    TCellRange UsedRange(int sheetIndex) override;
    std::unique_ptr<TSheetCursor> OpenSheet(int sheetIndex) override;

    struct TCellRecord { int Row; quint32 Offset; };
    struct TSheetScan { TCellRange Used; QVector<TCellRecord> Records; };

private:
    void Load(QByteArray file, qint64 sharedStringBudget);
    std::shared_ptr<const TSheetScan> Scan(int sheetIndex);

    QByteArray FStream;
    TWorkbookGlobals FGlobals;
    QHash<int, std::shared_ptr<const TSheetScan>> FScans;    // held by the cursors too
};
