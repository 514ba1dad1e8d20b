/*
 * Checks the conversions between calendar fields, text, Qt's date types and day numbers, which
 * count days from 30 December 1899 and hold the time of day as a fraction. Each _data slot fills a
 * table, and the slot of the same name runs once for each of its rows. In the encoding and parsing
 * tables an expected NAN marks input that must raise EConvertError. Formatting and parsing use
 * PointSettings(), passed as an argument, except in strToDateTime(), which installs it as the
 * shared settings and resets them at its end.
 */
#include <QtTest>
#include "platform/rtl/SysUtils.h"
#include "RtlFixtures.h"

class TestDates : public QObject {
    Q_OBJECT
private slots:
    void encodeDate_data();
    void encodeDate();
    void encodeTime_data();
    void encodeTime();
    void decode_data();
    void decode();
    void daysBetween_data();
    void daysBetween();
    void formatDateTime_data();
    void formatDateTime();
    void strToDate_data();
    void strToDate();
    void strToDateWithoutYear();
    void strToDateTime();
    void qDateTimeRoundTrip();
};

void TestDates::encodeDate_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<double>("expected");   // NAN: raises
    QTest::newRow("epoch") << 1899 << 12 << 30 << 0.0;
    // Day 0 is 30 December 1899 and day 1 is the 31st, so the new year starts at 2.
    QTest::newRow("1900-01-01") << 1900 << 1 << 1 << 2.0;
    QTest::newRow("leap day 2000") << 2000 << 2 << 29 << 36585.0;
    QTest::newRow("before epoch") << 1899 << 12 << 29 << -1.0;
    QTest::newRow("first day") << 1 << 1 << 1 << -693593.0;
    QTest::newRow("no leap day 2001") << 2001 << 2 << 29 << double(NAN);
    // A century year is a leap year only if 400 divides it: 2000 passes, 1900 does not.
    QTest::newRow("no leap day 1900") << 1900 << 2 << 29 << double(NAN);
    QTest::newRow("month 13") << 2024 << 13 << 1 << double(NAN);
    QTest::newRow("day 0") << 2024 << 1 << 0 << double(NAN);
    // Years start at 1.
    QTest::newRow("year 0") << 0 << 1 << 1 << double(NAN);
}

void TestDates::encodeDate()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(double, expected);
    // NAN is unequal even to itself, so only isnan() can pick out the cases that must raise.
    if (!std::isnan(expected)) {
        QCOMPARE(EncodeDate(year, month, day), expected);
        return;
    }
    try {
        EncodeDate(year, month, day);
        QFAIL("no exception");
    } catch (const EConvertError &e) {
        // The message names no field: a bad day, month or year gives the same text.
        QCOMPARE(e.Message(), QString("Invalid argument to date encode"));
    }
}

void TestDates::encodeTime_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("sec");
    QTest::addColumn<int>("msec");
    QTest::addColumn<double>("expected");
    // Twelve of 24 hours make 0.5.
    QTest::newRow("noon") << 12 << 0 << 0 << 0 << 0.5;
    QTest::newRow("six") << 6 << 0 << 0 << 0 << 0.25;
    // Hour 24 is refused, not carried over into the next day.
    QTest::newRow("hour 24") << 24 << 0 << 0 << 0 << double(NAN);
    QTest::newRow("minute 60") << 1 << 60 << 0 << 0 << double(NAN);
    QTest::newRow("msec 1000") << 1 << 0 << 0 << 1000 << double(NAN);
    QTest::newRow("negative") << -1 << 0 << 0 << 0 << double(NAN);
}

void TestDates::encodeTime()
{
    QFETCH(int, hour);
    QFETCH(int, min);
    QFETCH(int, sec);
    QFETCH(int, msec);
    QFETCH(double, expected);
    if (!std::isnan(expected)) {
        QCOMPARE(EncodeTime(hour, min, sec, msec), expected);
        return;
    }
    try {
        EncodeTime(hour, min, sec, msec);
        QFAIL("no exception");
    } catch (const EConvertError &e) {
        QCOMPARE(e.Message(), QString("Invalid argument to time encode"));
    }
}

void TestDates::decode_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");   // yyyy-mm-dd hh:nn:ss.zzz
    QTest::addColumn<int>("dayOfWeek");
    QTest::newRow("epoch is a Saturday") << 0.0 << "1899-12-30 00:00:00.000" << 7;
    // 0.75 of a day is 18 hours. Weekdays count from Sunday as 1, so 3 is a Tuesday.
    QTest::newRow("leap day") << 36585.75 << "2000-02-29 18:00:00.000" << 3;
    // Before the epoch the whole part is the day and the fraction, taken positive, the time.
    QTest::newRow("negative keeps time apart") << -1.25 << "1899-12-29 06:00:00.000" << 6;
    // The largest time of day must not be rounded up into the new year.
    QTest::newRow("last millisecond") << EncodeDate(2024, 12, 31) + EncodeTime(23, 59, 59, 999)
                                      << "2024-12-31 23:59:59.999" << 3;
    // The value is about 9 microseconds short of midnight. To the nearest millisecond that is a
    // full day, so the date must move on to 1 January as the time returns to zero.
    QTest::newRow("rounds to next day") << 45657.9999999999 << "2025-01-01 00:00:00.000" << 4;
    QTest::newRow("31 Dec 9999") << EncodeDate(9999, 12, 31) << "9999-12-31 00:00:00.000" << 6;
    QTest::newRow("1 Jan 0001") << MinDateTime << "0001-01-01 00:00:00.000" << 2;
}

void TestDates::decode()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QFETCH(int, dayOfWeek);
    int y, m, d, h, n, s, z;
    // Date and time are decoded by separate calls. Joining them into one text shows up a pair that
    // disagrees, such as the old date beside a time already rounded to midnight.
    DecodeDate(value, y, m, d);
    DecodeTime(value, h, n, s, z);
    const QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, n, s, z);
    QCOMPARE(text, expected);
    QCOMPARE(DayOfWeek(value), dayOfWeek);
}

void TestDates::daysBetween_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<qint64>("days");
    const double d = EncodeDate(2021, 3, 10);
    QTest::newRow("same day") << d << d << qint64(0);
    // The result has no sign: the later date may come first.
    QTest::newRow("either order") << d << d - 2 << qint64(2);
    QTest::newRow("fraction dropped") << d << d + 2.9 << qint64(2);
    // Ten hours are no exact binary fraction, so the difference may come out a hair below 3. Plain
    // truncation would then give 2.
    QTest::newRow("whole days despite rounding") << d + EncodeTime(10, 0, 0, 0) << d + 3 + EncodeTime(10, 0, 0, 0) << qint64(3);
    // 1899-12-29 06:00 is 18 hours before the epoch, not a day and a quarter.
    QTest::newRow("before epoch") << -1.25 << 0.0 << qint64(0);
}

void TestDates::daysBetween()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(qint64, days);
    QCOMPARE(DaysBetween(a, b), days);
}

void TestDates::formatDateTime_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // A Tuesday, 14:07:09.045. Day, month, hour, minute and second all differ, so a mixed-up unit
    // shows in the text.
    const double tuesday = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
    const double morning = EncodeDate(2024, 3, 5) + EncodeTime(0, 30, 0, 0);
    QTest::newRow("dd/mm/yyyy") << "dd/mm/yyyy" << tuesday << "05/03/2024";
    QTest::newRow("d/m/yy") << "d/m/yy" << tuesday << "5/3/24";
    QTest::newRow("y is two digits") << "y" << tuesday << "24";
    // "mar" is short for both martes and marzo, so the full names are what tell day from month
    // here.
    QTest::newRow("names") << "ddd dddd mmm mmmm" << tuesday << "mar martes mar marzo";
    QTest::newRow("short date") << "ddddd" << tuesday << "05/03/2024";
    QTest::newRow("long date") << "dddddd" << tuesday << "martes, 5 de marzo de 2024";
    QTest::newRow("hh:nn:ss") << "hh:nn:ss" << tuesday << "14:07:09";
    // The letter m stands for month or minute depending on its neighbours; this case and the next
    // two fix the rule.
    QTest::newRow("m after h is minutes") << "h:mm" << tuesday << "14:07";
    QTest::newRow("m before s is minutes") << "mm:ss" << tuesday << "07:09";
    QTest::newRow("m alone is month") << "mm" << tuesday << "03";
    QTest::newRow("milliseconds") << "hh:nn:ss.zzz z" << tuesday << "14:07:09.045 45";
    // Letters in quotes are copied, even those that are units outside them.
    QTest::newRow("quoted units") << "h\"h\":nn\"m\":ss\"s\"" << tuesday << "14h:07m:09s";
    QTest::newRow("single-quoted literal") << "'Fecha: 'dd" << tuesday << "Fecha: 05";
    QTest::newRow("am/pm") << "h:nn am/pm" << tuesday << "2:07 pm";
    // Half past midnight is 12:30 on a twelve-hour clock, not 0:30. The mark follows the case of
    // the pattern.
    QTest::newRow("AM/PM") << "h:nn AM/PM" << morning << "12:30 AM";
    QTest::newRow("a/p") << "h a/p" << tuesday << "2 p";
    // Unlike am/pm, ampm takes its text from the settings, here "p.m.".
    QTest::newRow("ampm") << "hh ampm" << tuesday << "02 p.m.";
    // One t uses the short time pattern of the settings, two the long one.
    QTest::newRow("t and tt") << "t|tt" << tuesday << "14:07|14:07:09";
    QTest::newRow("c") << "c" << tuesday << "05/03/2024 14:07:09";
    // The time is left out when the fraction is zero.
    QTest::newRow("c without time") << "c" << EncodeDate(2024, 3, 5) << "05/03/2024";
    QTest::newRow("empty is c") << "" << tuesday << "05/03/2024 14:07:09";
    QTest::newRow("before epoch") << "dd/mm/yyyy hh:nn" << -1.25 << "29/12/1899 06:00";
    QTest::newRow("other characters") << "yyyy-mm-dd[x]" << tuesday << "2024-03-05[x]";
}

void TestDates::formatDateTime()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatDateTime(format, value, PointSettings()), expected);
}

void TestDates::strToDate_data()
{
    QTest::addColumn<QString>("shortFormat");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");   // NAN: not a date
    QTest::newRow("dd/mm/yyyy") << "dd/mm/yyyy" << "/" << "05/03/2024" << EncodeDate(2024, 3, 5);
    QTest::newRow("dd/MM/yyyy upper-case month") << "dd/MM/yyyy" << "/" << "5/3/2024" << EncodeDate(2024, 3, 5);
    QTest::newRow("blanks") << "dd/mm/yyyy" << "/" << " 5 / 3 / 2024 " << EncodeDate(2024, 3, 5);
    // Two-digit years can fall in either century: 24 is read as 2024 here, and 99 as 1999 in the
    // next case.
    QTest::newRow("two-digit year") << "dd/mm/yyyy" << "/" << "05/03/24" << EncodeDate(2024, 3, 5);
    QTest::newRow("MM/dd/yy") << "MM/dd/yy" << "/" << "03/05/99" << EncodeDate(1999, 3, 5);
    QTest::newRow("yyyy-mm-dd") << "yyyy-mm-dd" << "-" << "2024-03-05" << EncodeDate(2024, 3, 5);
    QTest::newRow("dotted") << "dd.mm.yyyy" << "." << "29.02.2024" << EncodeDate(2024, 2, 29);
    QTest::newRow("month 13") << "dd/mm/yyyy" << "/" << "05/13/2024" << double(NAN);
    QTest::newRow("31 February") << "dd/mm/yyyy" << "/" << "31/02/2024" << double(NAN);
    // Only the separator from the settings is accepted; a dash does not stand in for a slash.
    QTest::newRow("wrong separator") << "dd/mm/yyyy" << "/" << "05-03-2024" << double(NAN);
    QTest::newRow("trailing text") << "dd/mm/yyyy" << "/" << "05/03/2024x" << double(NAN);
    // A fifth digit makes the text invalid; it is not cut off to give 2024.
    QTest::newRow("five-digit year") << "dd/mm/yyyy" << "/" << "05/03/20240" << double(NAN);
    QTest::newRow("empty") << "dd/mm/yyyy" << "/" << "" << double(NAN);
}

void TestDates::strToDate()
{
    QFETCH(QString, shortFormat);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(double, expected);
    TFormatSettings fs = PointSettings();
    // Only the field order and the separator vary; the rest stays fixed. Each row must give a
    // separator, since its first character is taken.
    fs.ShortDateFormat = shortFormat;
    fs.DateSeparator = separator[0];
    if (!std::isnan(expected)) {
        QCOMPARE(StrToDate(text, fs), expected);
        return;
    }
    try {
        StrToDate(text, fs);
        QFAIL("no exception");
    } catch (const EConvertError &e) {
        // The message quotes the text as it was given, even when it is empty.
        QCOMPARE(e.Message(), QString("'%1' is not a valid date").arg(text));
    }
}

void TestDates::strToDateWithoutYear()
{
    int year, month, day;
    // The missing year is taken from today's date, so the expected value has to be worked out at
    // run time.
    DecodeDate(Date(), year, month, day);
    QCOMPARE(StrToDate("05/03", PointSettings()), EncodeDate(year, 3, 5));
}

void TestDates::strToDateTime()
{
    // The calls below pass no settings and so read the shared ones, which are overwritten here.
    FormatSettings() = PointSettings();
    QCOMPARE(StrToDateTime("05/03/2024 14:07:09"), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
    QCOMPARE(StrToDateTime("05/03/2024"), EncodeDate(2024, 3, 5));
    // A time alone belongs to day 0, so the value is just the fraction, 14.5 / 24. The plain "pm"
    // is accepted although the settings say "p.m.".
    QCOMPARE(StrToDateTime("2:30 pm"), EncodeTime(14, 30, 0, 0));
    QCOMPARE(StrToTime("12:00 a.m."), 0.0);
    // Digits after the point are a count of milliseconds: .5 means 5 ms, not half a second.
    QCOMPARE(StrToTime("10:20:30.5"), EncodeTime(10, 20, 30, 5));
    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToTime("25:00"));
    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToDateTime("05/03/2024 x"));
    // The shared settings would otherwise stay changed for the slots that run after this one.
    ResetFormatSettings();
}

void TestDates::qDateTimeRoundTrip()
{
    const QDateTime qt(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    const TDateTime value = QDateTimeToDateTime(qt);
    QCOMPARE(value, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45));
    // This comparison is exact to the millisecond. The one above, between doubles of this size,
    // tolerates a difference of about 4 ms.
    QCOMPARE(DateTimeToQDateTime(value), qt);
    QCOMPARE(QDateTimeToDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    // An invalid QDate becomes 0.0, the same value as 30 December 1899.
    QCOMPARE(QDateToDateTime(QDate()), 0.0);
    // The day is cut towards zero, giving -1 and not -2, and the fraction is returned as positive:
    // 0.25, or 06:00.
    QCOMPARE(DateOf(-1.25), -1.0);
    QCOMPARE(TimeOf(-1.25), 0.25);
}

// Nothing here needs a window, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
