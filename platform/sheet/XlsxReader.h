#pragma once
// .xlsx workbooks: parts read from the zip one at a time, each streamed through our scanner; a sheet
// is read twice, once for its extent and once row by row as its rows are asked for.
#include "platform/sheet/StringPool.h"
#include "platform/sheet/Workbook.h"
#include <QHash>

struct zip;

class TXlsxReader : public TWorkbookReader {
public:
    // Reads the workbook part, its relationships and the styles; raises Exception on a bad file.
    explicit TXlsxReader(const QString &path);
    ~TXlsxReader() override;
    QVector<TSheetInfo> Sheets() const override { return FSheets; }
    QVector<TDefinedName> DefinedNames() const override { return FNames; }
    TCellRange UsedRange(int sheetIndex) override;
    std::unique_ptr<TSheetCursor> OpenSheet(int sheetIndex) override;

    bool IsDateStyle(int style) const { return FDateStyles.value(style, false); }
    bool Date1904() const { return FDate1904; }
    // The shared strings part, read at the first sheet that needs it.
    const TStringPool &SharedStrings();

private:
    struct TRelationship { QString Type; QString Target; };
    QHash<QString, TRelationship> ReadRelationships(const QString &part);
    QString OfficeDocumentPart();
    void ReadWorkbook(const QString &part);
    void ReadStyles(const QString &part);
    QString SheetPart(int sheetIndex) const;

    zip *FZip = nullptr;
    qint64 FFileBytes = 0;
    QVector<TSheetInfo> FSheets;
    QStringList FSheetParts;
    QVector<TDefinedName> FNames;
    QVector<bool> FDateStyles;
    QString FSharedStringsPart;
    std::unique_ptr<TStringPool> FStrings;
    QHash<int, TCellRange> FUsedRanges;
    bool FDate1904 = false;
};
