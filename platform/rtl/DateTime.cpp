/*
 * Converts between day-count doubles, calendar parts, the system clock and Qt's date types.
 * Decoding goes through a time stamp rounded to the millisecond, so the date and the time of one
 * value roll over together. Encoding rejects parts out of range, and the raising forms are thin
 * covers over the Try forms. Conversions to local QDateTime use a per-thread zone check whose
 * count keys a small per-thread cache, so results learnt before a check are not reused after it.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include <array>
#include <cmath>
#include <ctime>

namespace {

constexpr qint64 MSecsPerDay = 86400000;
constexpr int DateDelta = 693594;   // days from 0001-01-01 to 1899-12-30, plus one

// Days since 0001-01-01 (that day being 1) and milliseconds of the day, the time rounded to the millisecond first.
struct TTimeStamp { qint64 Date; qint64 Time; };

// The sign belongs to the date alone: -1.25 is -108000000 ms, which gives day -1 and 21600000 ms,
// that is 1899-12-29 06:00. The division truncates toward zero, and the absolute value keeps the
// time running forward.
TTimeStamp DateTimeToTimeStamp(TDateTime value)
{
    const qint64 msecs = std::llround(value * MSecsPerDay);
    return { DateDelta + msecs / MSecsPerDay, std::llabs(msecs) % MSecsPerDay };
}

// Row 1 is for leap years. Entry m holds the days up to the end of month m, so entry month - 1 is
// what precedes a month, and the difference of neighbours is its length.
const int CumulativeDays[2][13] = {
    { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365 },
    { 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366 },
};

// Days of a date with the time of day, kept apart for dates before 1899-12-30.
TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    return date < 0 ? date - time : date + time;
}

// glibc looks at /etc/localtime again on every tzset(), which Qt calls on each local-time
// conversion, and that look is most of the conversion's cost. Here the zone is asked again once a
// second; the count returned tells what was learnt of the zone before from what is learnt after.
quint64 AskZoneOnceASecond(qint64 nowMs)
{
    constexpr qint64 ZoneCheckMs = 1000;
    thread_local qint64 askedAt = 0;
    thread_local quint64 generation = 0;
    // The count starts at 1, leaving 0 to mark unused cache entries; a clock set back also forces
    // a new check.
    if (generation == 0 || nowMs - askedAt >= ZoneCheckMs || nowMs < askedAt) {
        tzset();
        askedAt = nowMs;
        ++generation;
    }
    return generation;
}

// Callers convert the same few moments (a day, the server's time) again and again; each
// QDateTime built anew would ask the zone.
class TRecentLocalTimes {
public:
    // The pointer refers into the ring and its value holds until an Add reuses the entry, so the
    // caller copies it at once.
    const QDateTime *Find(quint64 generation, qint64 msecs) const
    {
        for (const TEntry &e : FEntries)
            if (e.Generation == generation && e.Msecs == msecs)
                return &e.Value;
        return nullptr;
    }
    void Add(quint64 generation, qint64 msecs, const QDateTime &value)
    {
        FEntries[FNext] = { generation, msecs, value };
        FNext = (FNext + 1) % FEntries.size();
    }

private:
    struct TEntry { quint64 Generation = 0; qint64 Msecs = 0; QDateTime Value; };
    std::array<TEntry, 4> FEntries;
    size_t FNext = 0;
};

QDateTime BuildLocal(TDateTime value)
{
    int y, m, d, h, n, s, z;
    DecodeDate(value, y, m, d);
    DecodeTime(value, h, n, s, z);
    return QDateTime(QDate(y, m, d), QTime(h, n, s, z));
}

} // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    const int leap = IsLeapYear(year) ? 1 : 0;
    return CumulativeDays[leap][month] - CumulativeDays[leap][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime &value)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    const qint64 y = year - 1;
    // For 1900-01-01: 693135 + 474 - 18 + 4 + 0 + 1 = 693596, less 693594 gives 2.
    const qint64 days = y * 365 + y / 4 - y / 100 + y / 400 + CumulativeDays[IsLeapYear(year) ? 1 : 0][month - 1] + day;
    value = double(days - DateDelta);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &value)
{
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
    value = double((qint64(hour) * 3600000 + min * 60000 + sec * 1000 + msec)) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value))
        throw EConvertError("Invalid argument to date encode");
    return value;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime value = 0;
    if (!TryEncodeTime(hour, min, sec, msec, value))
        throw EConvertError("Invalid argument to time encode");
    return value;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    qint64 days = DateTimeToTimeStamp(value).Date;
    // Before year 1 the parts are all 0, which is no valid date; BuildLocal then yields an invalid
    // QDateTime.
    if (days <= 0) {
        year = month = day = 0;
        return;
    }
    // Count whole 400-, 100-, 4- and 1-year cycles from 0001-01-01.
    --days;
    qint64 y = 1;
    y += 400 * (days / 146097);
    days %= 146097;
    qint64 c = days / 36524;
    // The last day of a 400-year cycle would count as a fifth century, and the last day of a
    // four-year cycle as a fifth year below. 2000-12-31 leaves 146096 days here, and 146096 /
    // 36524 is 4, so 3 is kept and the day stays in 2000.
    if (c == 4) c = 3;
    y += 100 * c;
    days -= c * 36524;
    y += 4 * (days / 1461);
    days %= 1461;
    qint64 d = days / 365;
    if (d == 4) d = 3;
    y += d;
    days -= d * 365;
    const int leap = IsLeapYear(int(y)) ? 1 : 0;
    int m = 1;
    while (days >= CumulativeDays[leap][m])
        ++m;
    year = int(y);
    month = m;
    day = int(days - CumulativeDays[leap][m - 1]) + 1;
}

void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec)
{
    const qint64 ms = DateTimeToTimeStamp(value).Time;
    hour = int(ms / 3600000);
    min = int(ms / 60000 % 60);
    sec = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

int DayOfWeek(TDateTime value)
{
    // Day 1, 0001-01-01, is a Monday: 1 % 7 + 1 = 2.
    return int(DateTimeToTimeStamp(value).Date % 7) + 1;
}

TDateTime Now()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // localtime_r need not reread the zone itself, so this call is what lets a zone change be
    // noticed.
    AskZoneOnceASecond(ms);
    const time_t seconds = time_t(ms / 1000);
    tm local {};
    localtime_r(&seconds, &local);   // unlike Qt's conversions, asks nothing of the file system
    TDateTime date = 0, time = 0;
    TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec, int(ms % 1000), time);
    return ComposeDateTime(date, time);
}
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

TDateTime DateOf(TDateTime value)
{
    return double(DateTimeToTimeStamp(value).Date - DateDelta);
}

TDateTime TimeOf(TDateTime value)
{
    return double(DateTimeToTimeStamp(value).Time) / MSecsPerDay;
}

qint64 DaysBetween(TDateTime now, TDateTime then)
{
    auto msecs = [](TDateTime v) {
        const TTimeStamp ts = DateTimeToTimeStamp(v);
        // Stamps lie on an even time line, while raw values before 1899-12-30 do not: from -1.25
        // to 0.25 is one day here, though the doubles differ by 1.5.
        return ts.Date * MSecsPerDay + ts.Time;
    };
    return std::llabs(msecs(now) - msecs(then)) / MSecsPerDay;
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    thread_local TRecentLocalTimes recent;
    const quint64 generation = AskZoneOnceASecond(QDateTime::currentMSecsSinceEpoch());
    // Rounded as the decoding rounds, so doubles that mean the same millisecond share one entry.
    const qint64 msecs = std::llround(value * MSecsPerDay);
    if (const QDateTime *known = recent.Find(generation, msecs))
        return *known;
    const QDateTime built = BuildLocal(value);
    recent.Add(generation, msecs, built);
    return built;
}

TDateTime QDateTimeToDateTime(const QDateTime &value)
{
    // 0 is also midnight of 1899-12-30, so the result alone does not tell an invalid input from
    // that moment.
    if (!value.isValid())
        return 0;
    const QTime t = value.time();
    TDateTime time = 0;
    TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), time);
    return ComposeDateTime(QDateToDateTime(value.date()), time);
}

TDateTime QDateToDateTime(const QDate &value)
{
    TDateTime date = 0;
    if (value.isValid())
        TryEncodeDate(value.year(), value.month(), value.day(), date);
    return date;
}
