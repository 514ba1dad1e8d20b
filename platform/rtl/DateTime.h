#pragma once
// Date-time values: days since 1899-12-30 as a double, the fraction being the time of day.
#include <QDateTime>
#include <cstdint>

using TDateTime = double;

constexpr TDateTime MinDateTime = -693593.0;   // 0001-01-01
constexpr TDateTime MaxDateTime = 2958465.99999999;

// Out-of-range parts raise EConvertError with the runtime's encoding message.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime &value);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &value);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec);
int DayOfWeek(TDateTime value);           // 1 = Sunday
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime DateOf(TDateTime value);        // the time of day dropped
TDateTime TimeOf(TDateTime value);
// Whole days between two date-times in either order, counted to the millisecond.
qint64 DaysBetween(TDateTime now, TDateTime then);

// Local time, to the millisecond.
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime &value);
TDateTime QDateToDateTime(const QDate &value);
