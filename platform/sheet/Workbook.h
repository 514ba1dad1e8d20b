#pragma once
// What both workbook readers hand over: sheets, defined names and a sheet's cells.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

// A cell holds its own type: double, QString, bool, a date-time variant, or nothing (invalid).
using TSheetRow = QVector<QVariant>;
using TSheetRows = QVector<TSheetRow>;

// Inclusive bounds, counted from 0.
struct TCellRange {
    int Top = 0;
    int Left = 0;
    int Bottom = -1;
    int Right = -1;
    bool IsEmpty() const { return Bottom < Top || Right < Left; }
};

struct TSheetInfo {
    QString Name;
};

struct TDefinedName {
    QString Name;
    int LocalSheet = -1;      // the sheet the name belongs to; -1 for a workbook-wide name
    bool Hidden = false;
    bool BuiltIn = false;     // Print_Area, Print_Titles, _FilterDatabase ...
    int TargetSheet = -1;     // -1 when the name does not stand for one area of one sheet
    TCellRange Range;
};

// Limits that keep a damaged or hostile file from taking the machine.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;
constexpr qint64 kMaxTableCells = 16 * 1024 * 1024;
constexpr qint64 kMaxWorkbookFileBytes = qint64(512) * 1024 * 1024;

// Grows rows as cells arrive, within the cell budget; raises Exception past it.
class TSheetRowsBuilder {
public:
    void SetCell(int row, int column, QVariant value);
    // Whether SetCell takes the place; it raises Exception for any other.
    static bool InSheet(int row, int column);
    // A cell that will be set later: the rows that come are made room for it.
    void Expect(int column) { FLastWidth = qMax(FLastWidth, column + 1); }
    TSheetRows Take() { return std::move(FRows); }
private:
    TSheetRows FRows;
    qint64 FCells = 0;
    int FLastWidth = 0;
};

class TWorkbookReader {
public:
    virtual ~TWorkbookReader() = default;
    virtual QVector<TSheetInfo> Sheets() const = 0;
    virtual QVector<TDefinedName> DefinedNames() const = 0;
    // Every cell of the sheet, row and column counted from 0; rows may be shorter than others.
    virtual TSheetRows ReadSheet(int sheetIndex) = 0;
};

// Which reader a file is opened with.
enum class TWorkbookFormat { Biff, OpenXml };

// Raises Exception when the file is missing, unreadable or not of that format.
std::unique_ptr<TWorkbookReader> OpenWorkbook(const QString &path, TWorkbookFormat format);

// A "A1", "$B$7", "AB12" reference to row and column; false when it is none.
bool ParseCellReference(QStringView text, int &row, int &column);
// "Sheet1!$A$1:$C$9", "'My sheet'!A1", "A1:B2" to a sheet name (may be empty) and range.
bool ParseAreaReference(QStringView text, QString &sheet, TCellRange &range);
