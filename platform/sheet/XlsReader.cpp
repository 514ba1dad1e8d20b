/*
 * Loads the container's workbook stream into memory, parses the workbook globals once, and then
 * serves sheets from an index of their cell records. UsedRange and OpenSheet both go through Scan,
 * which walks a sheet on first use and keeps the result. A cursor decodes its row's records
 * straight from the stream by their offsets. It shares ownership of the index but merely refers to
 * the reader's stream and globals, so the reader must outlive its cursors.
 */
#include "platform/sheet/XlsReader.h"
#include "platform/sheet/CompoundFile.h"
#include <QFile>
#include <algorithm>

TXlsReader::TXlsReader(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw Exception(QStringLiteral("Could not find file '%1'.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file '%1': %2").arg(path, file.errorString()));
    // Checked before readAll, so that an oversized file is refused without being loaded.
    if (file.size() > kMaxWorkbookFileBytes)
        Malformed(kBiffLayer, "file too large");
    Load(file.readAll(), SharedStringBudget(file.size()));
}

TXlsReader::TXlsReader(QByteArray file)
{
    // Taken before the move, after which the size of file can no longer be relied on.
    const qint64 budget = SharedStringBudget(file.size());
    Load(std::move(file), budget);
}

void TXlsReader::Load(QByteArray file, qint64 sharedStringBudget)
{
    {
        // The block ends the container's life before the globals are parsed from the stream.
        const TCompoundFile container(std::move(file));
        if (!container.ReadStream(QStringLiteral("Workbook"), FStream)
            && !container.ReadStream(QStringLiteral("Book"), FStream))
            Malformed(kBiffLayer, "no workbook stream");
    }
    FGlobals = ReadWorkbookGlobals(FStream, sharedStringBudget);
}

namespace {

// Rows of the sheet from its first pass: the cell records of each row, in the order written.
class TXlsSheetCursor : public TSheetCursor {
public:
    TXlsSheetCursor(const QByteArray &stream, const TWorkbookGlobals &globals,
                    std::shared_ptr<const TXlsReader::TSheetScan> scan)
        : FStream(stream), FGlobals(globals), FScan(std::move(scan))
    {
    }
    bool NextRow(int &row, TSheetCells &cells) override
    {
        // Scan leaves the records sorted by row, so a row is one run of equal numbers: records of
        // rows 0, 0 and 3 give two calls, the first decoding two records.
        const QVector<TXlsReader::TCellRecord> &records = FScan->Records;
        if (FNext >= records.size())
            return false;
        row = records[FNext].Row;
        cells.clear();
        for (; FNext < records.size() && records[FNext].Row == row; ++FNext)
            ReadCellRecord(FStream, records[FNext].Offset, FGlobals, cells);
        return true;
    }

private:
    const QByteArray &FStream;
    const TWorkbookGlobals &FGlobals;
    std::shared_ptr<const TXlsReader::TSheetScan> FScan;
    qsizetype FNext = 0;
};

} // namespace

// A sheet stream must end in its own EOF: one cut short would read as a shorter sheet.
std::shared_ptr<const TXlsReader::TSheetScan> TXlsReader::Scan(int sheetIndex)
{
    const auto known = FScans.constFind(sheetIndex);
    if (known != FScans.constEnd())
        return *known;
    if (sheetIndex < 0 || sheetIndex >= FGlobals.SheetOffsets.size())
        Malformed(kBiffLayer, "no such sheet");
    TRecordReader records(FStream, FGlobals.SheetOffsets[sheetIndex]);
    TRecord r;
    if (!records.Next(r) || r.Type != rtBof)
        Malformed(kBiffLayer, "sheet without BOF");
    auto made = std::make_shared<TSheetScan>();
    TSheetScan &scan = *made;
    // The range starts inside out, so the first value sets all four bounds; with no values Bottom
    // stays below Top and IsEmpty holds.
    scan.Used = { kMaxSheetRows, kMaxSheetColumns, -1, -1 };
    bool sorted = true;
    int depth = 0;    // an embedded chart's records stand between BOF and EOF of their own
    bool ended = false;
    TSheetCells cells;
    qsizetype offset = FGlobals.SheetOffsets[sheetIndex] + kRecordHeaderBytes + r.Length;
    while (!ended && records.Next(r)) {
        const qsizetype at = offset;
        offset += kRecordHeaderBytes + r.Length;
        if (r.Type == rtBof) {
            ++depth;
        } else if (r.Type == rtEof) {
            // Tested before the decrement: an EOF at depth 1 closes an embedded block, one at
            // depth 0 ends the sheet.
            ended = depth-- == 0;
        } else if (depth == 0 && IsCellRecord(r.Type)) {
            cells.clear();
            const int row = ReadCellRecord(FStream, at, FGlobals, cells);
            // A negative row keeps the record out of both the index and the range.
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
        Malformed(kBiffLayer, "sheet without EOF");
    // The sort must be stable: cells of one row keep their written order, on which the last value
    // of a repeated column depends.
    if (!sorted)
        std::stable_sort(scan.Records.begin(), scan.Records.end(),
                         [](const TCellRecord &a, const TCellRecord &b) { return a.Row < b.Row; });
    scan.Records.squeeze();
    // Reached after a complete pass only, so a faulty sheet never enters the cache.
    FScans.insert(sheetIndex, made);
    return made;
}

TCellRange TXlsReader::UsedRange(int sheetIndex)
{
    return Scan(sheetIndex)->Used;
}

std::unique_ptr<TSheetCursor> TXlsReader::OpenSheet(int sheetIndex)
{
    return std::make_unique<TXlsSheetCursor>(FStream, FGlobals, Scan(sheetIndex));
}
