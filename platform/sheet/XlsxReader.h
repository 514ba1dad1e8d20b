#pragma once
// .xlsx workbooks: parts read from the zip one at a time, each streamed through the XML reader.
#include "platform/sheet/Workbook.h"
#include <QHash>
#include <functional>

struct zip;

class TXlsxReader : public TWorkbookReader {
public:
    // Reads the workbook part, its relationships and the styles; raises Exception on a bad file.
    explicit TXlsxReader(const QString &path);
    ~TXlsxReader() override;
    QVector<TSheetInfo> Sheets() const override { return FSheets; }
    QVector<TDefinedName> DefinedNames() const override { return FNames; }
    TSheetRows ReadSheet(int sheetIndex) override;

private:
    struct TRelationship { QString Type; QString Target; };
    QHash<QString, TRelationship> ReadRelationships(const QString &part);
    QString OfficeDocumentPart();
    void ReadWorkbook(const QString &part);
    void ReadStyles(const QString &part);
    // Each item of the shared strings part, in order, from 0; nothing when there is no such part.
    void ReadSharedStrings(const std::function<void(int index, const QString &text)> &take);
    // The cells of a sheet; those naming a shared string are handed to onShared instead. False when
    // the cells did not come in order, so that one of them may stand in the place of another.
    using TSharedCellHandler = std::function<void(int index, int row, int column)>;
    bool ReadCells(int sheetIndex, TSheetRowsBuilder &rows, const TSharedCellHandler &onShared);
    void ReadSheetWithStringList(int sheetIndex, TSheetRowsBuilder &rows);
    enum class TCellType { Number, Shared, Text, Inline, Boolean, Date, Error };
    static TCellType CellTypeOf(QStringView t);
    QVariant CellValue(TCellType type, int style, const QString &value, const QString &inlineText) const;

    zip *FZip = nullptr;
    QVector<TSheetInfo> FSheets;
    QStringList FSheetParts;
    QVector<TDefinedName> FNames;
    QVector<bool> FDateStyles;
    QString FSharedStringsPart;
    bool FDate1904 = false;
};
