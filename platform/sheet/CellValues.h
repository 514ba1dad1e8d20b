#pragma once
// Cell values shared by both readers: dates are numbers that only their number format tells apart.
#include <QString>
#include <QVariant>

// Built-in date formats and format codes that show a day, month, year, hour or second.
bool IsDateFormat(int formatId, const QString &formatCode);

// The workbook's serial number as a date variant; date1904 for workbooks counted from 1904.
// A serial that is no date (negative, past year 9999) stays a number.
QVariant DateCell(double serial, bool date1904);
// ISO 8601 text ("2024-03-15", "2024-03-15T08:30:00Z") as a date variant; invalid when it is none.
QVariant IsoDateCell(const QString &text);
