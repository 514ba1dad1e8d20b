#pragma once
// .xls workbooks: the BIFF8 (and BIFF5) records of the compound document's workbook stream.
#include "platform/sheet/Workbook.h"
#include <QByteArray>

class TXlsReader : public TWorkbookReader {
public:
    // Reads the workbook globals (sheets, names, formats, shared strings); raises Exception on a bad file.
    explicit TXlsReader(const QString &path);
    // The same from a file's bytes, for callers that hold them already.
    explicit TXlsReader(QByteArray file);
    QVector<TSheetInfo> Sheets() const override { return FSheets; }
    QVector<TDefinedName> DefinedNames() const override { return FNames; }
    TSheetRows ReadSheet(int sheetIndex) override;

private:
    void Load(QByteArray file);
    void ReadGlobals();
    QString Text8(const char *data, qsizetype length) const;

    QByteArray FStream;
    bool FBiff8 = true;
    bool FDate1904 = false;
    quint16 FCodePage = 1252;
    QVector<TSheetInfo> FSheets;
    QVector<quint32> FSheetOffsets;
    QVector<TDefinedName> FNames;
    QVector<bool> FDateXf;
    QStringList FSharedStrings;
};
