#pragma once
// What both workbook readers hand over: sheets, defined names and a sheet's rows, one at a time.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <string_view>

// A cell holds its own type: double, QString, bool, a date-time variant, or nothing (invalid).
using TSheetRow = QVector<QVariant>;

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

// The workbook's own limits, and what one row or table may cost: within them a file is read,
// past them it is refused, so that a small hostile file never takes the machine.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;
constexpr int kMaxCellChars = 32767;
constexpr qint64 kMaxRowTextBytes = qint64(16) * 1024 * 1024;
constexpr qint64 kMaxTableCells = qint64(16) * 1024 * 1024;
constexpr qint64 kMaxWorkbookFileBytes = qint64(512) * 1024 * 1024;

// One value of a row and the column it stands in.
struct TSheetCell {
    int Column = 0;
    QVariant Value;
};
using TSheetCells = QVector<TSheetCell>;

// A sheet's rows in ascending order, each once; rows without any value are left out.
class TSheetCursor {
public:
    virtual ~TSheetCursor() = default;
    // The next row: its number from 0 and its values in the order written (a column written twice
    // keeps its last value). False at the end of the sheet.
    virtual bool NextRow(int &row, TSheetCells &cells) = 0;
};

class TWorkbookReader {
public:
    virtual ~TWorkbookReader() = default;
    virtual QVector<TSheetInfo> Sheets() const = 0;
    virtual QVector<TDefinedName> DefinedNames() const = 0;
    // The first pass over a sheet: the smallest range that holds every value (empty when none).
    // Every fault of the sheet is found here, so that its rows then read without one.
    virtual TCellRange UsedRange(int sheetIndex) = 0;
    virtual std::unique_ptr<TSheetCursor> OpenSheet(int sheetIndex) = 0;
};

// Which reader a file is opened with.
enum class TWorkbookFormat { Biff, OpenXml };

// Raises Exception when the file is missing, unreadable or not of that format.
std::unique_ptr<TWorkbookReader> OpenWorkbook(const QString &path, TWorkbookFormat format);

// Whether a cell may stand at that place of a sheet.
bool InSheet(int row, int column);
// A "A1", "$B$7", "AB12" reference to row and column; false when it is none.
bool ParseCellReference(QStringView text, int &row, int &column);
bool ParseCellReference(std::string_view text, int &row, int &column);
// "Sheet1!$A$1:$C$9", "'My sheet'!A1", "A1:B2" to a sheet name (may be empty) and range.
bool ParseAreaReference(QStringView text, QString &sheet, TCellRange &range);
