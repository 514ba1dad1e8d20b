/*
 * Tells date formats from plain number formats, and turns serial numbers or ISO text into date
 * variants. IsDateFormat gives the verdict on a format, DateCell converts a number, and
 * IsoDateCell takes text that already spells out a date. Both converters reach the same day count,
 * in which day 0 is 30 December 1899 and the fraction is the time of day, and both refuse a count
 * outside 0 to MaxDateTime.
 */
#include "platform/sheet/CellValues.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variants.h"
#include <QDateTime>

namespace {

// The first serial past 28 February 1900, which the workbook's calendar takes for a leap day.
constexpr double kFirstSerialAfterFakeLeapDay = 60.0;
constexpr double kDaysFrom1900To1904 = 1462.0;

bool IsDateLetter(QChar c)
{
    switch (c.toLower().unicode()) {
    case 'd': case 'm': case 'y': case 'h': case 's':
        return true;
    default:
        return false;
    }
}

bool IsBuiltInDateFormat(int formatId)
{
    return (formatId >= 14 && formatId <= 22) || (formatId >= 45 && formatId <= 47);
}

} // namespace

bool IsDateFormat(int formatId, const QString &formatCode)
{
    if (IsBuiltInDateFormat(formatId))
        return true;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode[i];
        if (c == '"') {
            const qsizetype end = formatCode.indexOf('"', i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (c == '[') {
            // Bracketed parts are skipped whole, so the "d" in "[Red]0.00" does not make a date of
            // it.
            const qsizetype end = formatCode.indexOf(']', i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;    // an escaped, padding or fill character is shown, not read
        } else if (IsDateLetter(c)) {
            return true;
        }
    }
    return false;
}

QVariant DateCell(double serial, bool date1904)
{
    double days = serial;
    // Serial 1 is 1 January 1900 but day 2 of the variant's count, so 1 to 59 move up by one. From
    // 61 on the two counts agree, and a bare time below 1 needs no shift.
    if (date1904)
        days += kDaysFrom1900To1904;
    else if (serial >= 1.0 && serial < kFirstSerialAfterFakeLeapDay)
        days += 1.0;
    // Put as a negation so that NaN, which fails both comparisons, also stays a number.
    if (!(days >= 0.0 && days <= MaxDateTime))
        return serial;
    return VarFromDateTime(days);
}

QVariant IsoDateCell(const QString &text)
{
    QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid())
            return QVariant();
        value = QDateTime(day, QTime(0, 0), Qt::UTC);
    }
    // the wall-clock text as written, whatever zone it names
    const QDate day = value.date();
    // "2024-03-15T08:30:00Z" gives 45366 + 30600000 / 86400000, about 45366.354.
    const double days = QDate(1899, 12, 30).daysTo(day) + value.time().msecsSinceStartOfDay() / 86400000.0;
    if (!(days >= 0.0 && days <= MaxDateTime))
        return QVariant();
    return VarFromDateTime(days);
}
