/*
 * Covers the rules that the runtime's variant functions lay over QVariant: telling unassigned from
 * null, converting to numbers, text and dates, and comparing values of different types. Dates are
 * day counts with the time as a fraction, and text is read and written through the shared format
 * settings. Those settings are fixed before each test and reset after it, so the expected texts
 * don't depend on the machine.
 */
#include <QtTest>
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "RtlFixtures.h"

class TestVariants : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row, not just once for each test function, and overwrites the settings
    // shared by the whole process.
    void init() { FormatSettings() = PointSettings(); }
    // Qt Test calls this after a failed row too, so changed settings don't outlive a failure.
    void cleanup() { ResetFormatSettings(); }
    void kinds_data();
    void kinds();
    void toFloat_data();
    void toFloat();
    void toStr_data();
    void toStr();
    void toIntAndDate();
    void compare_data();
    void compare();
};

namespace {
// Such a variant has a type but no value, so its type alone would make it look like a number.
QVariant DbNull() { return QVariant(QMetaType::fromType<int>()); }   // how QtSql hands out a NULL column
}

void TestVariants::kinds_data()
{
    QTest::addColumn<QVariant>("v");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("null");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<bool>("text");
    QTest::newRow("unassigned") << Unassigned() << true << false << false << false;
    QTest::newRow("null") << Null() << false << true << false << false;
    // The stored type is int, yet the row expects null and not numeric: nullness has to be tested
    // before the type.
    QTest::newRow("database null") << DbNull() << false << true << false << false;
    QTest::newRow("int") << QVariant(3) << false << false << true << false;
    QTest::newRow("double") << QVariant(1.5) << false << false << true << false;
    QTest::newRow("text") << QVariant("x") << false << false << false << true;
    QTest::newRow("empty text is not null") << QVariant(QString("")) << false << false << false << true;
}

void TestVariants::kinds()
{
    QFETCH(QVariant, v);
    QFETCH(bool, empty);
    QFETCH(bool, null);
    QFETCH(bool, numeric);
    QFETCH(bool, text);
    QCOMPARE(VarIsEmpty(v), empty);
    QCOMPARE(VarIsNull(v), null);
    // Clear means either state, unassigned or null.
    QCOMPARE(VarIsClear(v), empty || null);
    QCOMPARE(VarIsNumeric(v), numeric);
    QCOMPARE(VarIsStr(v), text);
}

void TestVariants::toFloat_data()
{
    QTest::addColumn<QVariant>("v");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty is zero") << Unassigned() << 0.0 << "";
    // Null raises, while an unassigned variant counts as 0. The database null must give the same
    // message, with Null as its type and not int.
    QTest::newRow("null") << Null() << 0.0 << "Could not convert variant of type (Null) into type (Double)";
    QTest::newRow("database null") << DbNull() << 0.0 << "Could not convert variant of type (Null) into type (Double)";
    QTest::newRow("text") << QVariant(" 1.5 ") << 1.5 << "";
    // The decimal separator is a point under these settings, so text with a comma is no number.
    QTest::newRow("bad text") << QVariant("1,5") << 0.0 << "Could not convert variant of type (String) into type (Double)";
    QTest::newRow("int") << QVariant(7) << 7.0 << "";
    // True converts to -1, not to 1.
    QTest::newRow("true is minus one") << QVariant(true) << -1.0 << "";
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2, and noon adds half a day: 2.5.
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(1900, 1, 1), QTime(12, 0))) << 2.5 << "";
    QTest::newRow("date") << QVariant(QDate(1900, 1, 1)) << 2.0 << "";
}

void TestVariants::toFloat()
{
    QFETCH(QVariant, v);
    QFETCH(double, expected);
    QFETCH(QString, error);
    try {
        QCOMPARE(double(VarToFloat(v)), expected);
        // Catches a conversion that should have raised but returned 0.0, the value that error rows
        // hold in the expected column.
        QVERIFY(error.isEmpty());
    } catch (const EVariantError &e) {
        QCOMPARE(e.Message(), error);
    }
}

void TestVariants::toStr_data()
{
    QTest::addColumn<QVariant>("v");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << Unassigned() << "";
    QTest::newRow("null") << Null() << "";
    // A null gives empty text here and no exception, unlike the conversion to a number.
    QTest::newRow("database null") << QVariant(QMetaType::fromType<QString>()) << "";
    QTest::newRow("double") << QVariant(0.1) << "0.1";
    QTest::newRow("int") << QVariant(-42) << "-42";
    QTest::newRow("bool") << QVariant(true) << "True";
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 0))) << "05/03/2024 08:00:00";
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "05/03/2024";
}

void TestVariants::toStr()
{
    QFETCH(QVariant, v);
    QFETCH(QString, expected);
    QCOMPARE(VarToStr(v), expected);
}

void TestVariants::toIntAndDate()
{
    // 2.5 lies between 2 and 3 and goes to the even 2; 3.5 goes to the even 4. FormatFloat differs
    // and sends halves away from zero.
    QCOMPARE(VarToInt(QVariant(2.5)), 2);     // variant casts round half to even
    QCOMPARE(VarToInt(QVariant(3.5)), 4);
    QCOMPARE(VarToInt(QVariant("12")), 12);
    QCOMPARE(VarToInt(Unassigned()), 0);
    QVERIFY_THROWS_EXCEPTION(EVariantError, VarToInt(Null()));
    QVERIFY_THROWS_EXCEPTION(EVariantError, VarToInt(QVariant("x")));
    QCOMPARE(VarToDateTime(QVariant("05/03/2024")), EncodeDate(2024, 3, 5));
    // 36585 is 29 February 2000 and .75 is 18:00, so the round trip covers a leap day and a time
    // that binary stores exactly.
    QCOMPARE(VarToDateTime(VarFromDateTime(36585.75)), 36585.75);
    QVERIFY_THROWS_EXCEPTION(EVariantError, VarToDateTime(Null()));
    QCOMPARE(VarToBool(QVariant("true")), true);
    QCOMPARE(VarToBool(QVariant(0)), false);
}

// Order and equality are separate columns because they don't always agree.
void TestVariants::compare_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("same");
    QTest::newRow("numbers") << QVariant(1) << QVariant(2.5) << -1 << false;
    // The text is converted and compared as a number: 10 is above 9, although as text "10" would
    // come before "9".
    QTest::newRow("number and text") << QVariant(10) << QVariant("9") << 1 << false;
    QTest::newRow("equal across types") << QVariant(2) << QVariant(2.0) << 0 << true;
    QTest::newRow("texts") << QVariant("b") << QVariant("a") << 1 << false;
    QTest::newRow("null and null") << Null() << DbNull() << 0 << true;
    // The two have no order between them, giving 0, and still are not the same value.
    QTest::newRow("empty and null") << Unassigned() << Null() << 0 << false;
    // Null sorts below any value here, even 0, and is not taken for 0.
    QTest::newRow("null before value") << Null() << QVariant(0) << -1 << false;
}

void TestVariants::compare()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(int, order);
    QFETCH(bool, same);
    QCOMPARE(VarCompareValue(a, b), order);
    QCOMPARE(VarSameValue(a, b), same);
}

QTEST_GUILESS_MAIN(TestVariants)
#include "tst_variants.moc"
