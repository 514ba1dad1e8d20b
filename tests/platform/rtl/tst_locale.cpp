/*
 * Checks that the shared format settings are taken from a Colombian Spanish locale, and that
 * conversions called without explicit settings then use them.
 */
#include <QtTest>
#include "platform/rtl/SysUtils.h"

// Run under LC_ALL=es_CO.UTF-8 (see CMakeLists.txt).
class TestLocale : public QObject {
    Q_OBJECT
private slots:
    void settingsFromLocale();
    void conversionsFollowIt();
};

void TestLocale::settingsFromLocale()
{
    const TFormatSettings &fs = FormatSettings();
    QCOMPARE(fs.DecimalSeparator, QChar(','));
    QCOMPARE(fs.ThousandSeparator, QChar('.'));
    QCOMPARE(fs.DateSeparator, QChar('/'));
    QCOMPARE(fs.TimeSeparator, QChar(':'));
    // Qt's M (month) and m (minute) become the runtime's m and n.
    QCOMPARE(fs.ShortDateFormat, QString("d/mm/yy"));
    QCOMPARE(fs.ShortTimeFormat, QString("h:nn ampm"));
    QCOMPARE(fs.LongDateFormat, QString("dddd, d \"de\" mmmm \"de\" yyyy"));
    QCOMPARE(fs.ShortMonthNames.size(), 12);
    // Lists count from 0, so index 2 is March.
    QCOMPARE(fs.LongMonthNames.at(2), QString("marzo"));
    QCOMPARE(fs.LongDayNames.size(), 7);
    // The week starts with Sunday at index 0.
    QCOMPARE(fs.LongDayNames.at(0), QString("domingo"));
}

void TestLocale::conversionsFollowIt()
{
    QCOMPARE(FloatToStr(1234.5L), QString("1234,5"));
    QCOMPARE(FormatFloat("#,##0.00", 1234.5L), QString("1.234,50"));
    QCOMPARE(double(StrToFloat("1234,5")), 1234.5);
    // The point is the thousands separator here, and input with one is refused, not skipped.
    QVERIFY_THROWS_EXCEPTION(EConvertError, StrToFloat("1234.5"));
    // Day comes first, and the two-digit year 24 becomes 2024.
    QCOMPARE(StrToDate("5/3/24"), EncodeDate(2024, 3, 5));
    // "dddddd" stands for the whole LongDateFormat, whose quoted "de" comes out literally.
    QCOMPARE(FormatDateTime("dddddd", EncodeDate(2024, 3, 5)), QString("martes, 5 de marzo de 2024"));
}

QTEST_GUILESS_MAIN(TestLocale)
#include "tst_locale.moc"
