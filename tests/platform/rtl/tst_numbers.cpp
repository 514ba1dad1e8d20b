/*
 * Pins the text side of the runtime's number handling: trimming, parsing and printing of integers
 * and floating-point values, picture formats, and case-insensitive text functions. Most tests are
 * tables of rows with exact expected text, run with point or comma settings passed in, so the
 * machine's locale doesn't matter. One test changes the shared settings instead and resets them at
 * its end. Where Qt itself defines the right answer, the test asks Qt and holds no expected value.
 */
#include <QtTest>
#include <cmath>
#include "platform/rtl/SysUtils.h"
#include "RtlFixtures.h"

using Extended = long double;
// Lets long double be used as a column type in the data tables, which store their values by
// meta-type.
Q_DECLARE_METATYPE(Extended)

class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void trim_data();
    void trim();
    void strToInt_data();
    void strToInt();
    void floatToStr_data();
    void floatToStr();
    void strToFloat_data();
    void strToFloat();
    void formatFloat_data();
    void formatFloat();
    void settingsFollowLocale();
    void replaceIgnoreCase();
    void caseOfAsciiLettersOnly();
    void cTextToDouble_data();
    void cTextToDouble();
    void sameTextAsQtCompares_data();
    void sameTextAsQtCompares();
};

// Each row gives the input and the three results. Blanks and control characters are cut at the
// ends, while the no-break space counts as text and blanks inside the text remain.
void TestNumbers::trim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("both");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::newRow("blanks") << "  a b  " << "a b" << "a b  " << "  a b";
    QTest::newRow("control chars") << "\t\r\na\x01" << "a" << "a\x01" << "\t\r\na";
    QTest::newRow("no-break space stays") << QString::fromUtf16(u"\u00a0a ") << QString::fromUtf16(u"\u00a0a") << QString::fromUtf16(u"\u00a0a ")
                                          << QString::fromUtf16(u"\u00a0a");
    QTest::newRow("all blank") << " \t " << "" << "" << "";
}

void TestNumbers::trim()
{
    QFETCH(QString, text);
    QFETCH(QString, both);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QCOMPARE(Trim(text), both);
    QCOMPARE(TrimLeft(text), left);
    QCOMPARE(TrimRight(text), right);
}

// Rows marked invalid carry a 0 that is never compared; strToInt expects the default and the
// exception for them.
void TestNumbers::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << "12" << true << 12;
    QTest::newRow("blanks and sign") << "  -7 " << true << -7;
    QTest::newRow("plus") << "+3" << true << 3;
    // The dollar sign marks hexadecimal: $1F is 1*16 + 15 = 31, and a minus may stand before it,
    // as the next row shows.
    QTest::newRow("hex") << "$1F" << true << 31;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    // Written as a subtraction because 2147483648 doesn't fit an int, so the minimum can't be
    // written as one int literal.
    QTest::newRow("min int") << "-2147483648" << true << int(-2147483647 - 1);
    // One more than the largest int; it must be refused and not wrap to a negative number.
    QTest::newRow("overflow") << "2147483648" << false << 0;
    QTest::newRow("decimal point") << "1.0" << false << 0;
    QTest::newRow("trailing letter") << "12a" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
}

void TestNumbers::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, expected);
    // No valid row expects -99, so getting it back proves that the default was used.
    QCOMPARE(StrToIntDef(text, -99), valid ? expected : -99);
    if (valid) {
        QCOMPARE(StrToInt(text), expected);
        return;
    }
    try {
        StrToInt(text);
        QFAIL("no exception");
    } catch (const EConvertError &e) {
        // The message must quote the input exactly as it was given.
        QCOMPARE(e.Message(), QString("'%1' is not a valid integer value").arg(text));
    }
}

// Values are printed with at most 15 significant digits, without trailing zeros, and in fixed or
// exponent form according to size. Several rows sit on either side of a limit.
void TestNumbers::floatToStr_data()
{
    QTest::addColumn<Extended>("value");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tenth") << Extended(0.1) << false << "0.1";
    // 0.1L and the double 0.1 differ beyond the fifteenth digit, so both have to print alike.
    QTest::newRow("tenth extended") << 0.1L << false << "0.1";
    QTest::newRow("one and a half") << Extended(1.5) << false << "1.5";
    QTest::newRow("integer") << Extended(123) << false << "123";
    QTest::newRow("zero") << Extended(0) << false << "0";
    QTest::newRow("negative zero") << Extended(-0.0) << false << "0";
    QTest::newRow("negative") << Extended(-2.5) << false << "-2.5";
    // The double sum is 0.30000000000000004; rounding to 15 digits removes the tail.
    QTest::newRow("sum of tenths") << Extended(0.1 + 0.2) << false << "0.3";
    QTest::newRow("third") << Extended(1.0 / 3) << false << "0.333333333333333";
    QTest::newRow("two thirds rounds") << Extended(2.0 / 3) << false << "0.666666666666667";
    QTest::newRow("no thousands") << Extended(1234567.25) << false << "1234567.25";
    // 1e14 is still written in full and 1e15 in the next row switches to the exponent form, which
    // has no plus sign and no padding.
    QTest::newRow("14 digits stay fixed") << Extended(1e14) << false << "100000000000000";
    QTest::newRow("15 digits go exponent") << Extended(1e15) << false << "1E15";
    QTest::newRow("big") << Extended(1e20) << false << "1E20";
    // Eighteen digits are cut to fifteen with rounding: 1.23456789012345678 becomes
    // 1.23456789012346.
    QTest::newRow("big rounded") << Extended(123456789012345678.0) << false << "1.23456789012346E17";
    // The lower limit of the fixed form: 0.0001 stays, and a tenth of it becomes 1E-5.
    QTest::newRow("small fixed") << Extended(0.0001) << false << "0.0001";
    QTest::newRow("small exponent") << Extended(0.00001) << false << "1E-5";
    QTest::newRow("tiny") << Extended(1.5e-10) << false << "1.5E-10";
    QTest::newRow("negative tiny") << Extended(-1.5e-10) << false << "-1.5E-10";
    // Sixteen nines rounded to fifteen digits carry all the way up, so the result is 1 and not a
    // row of nines.
    QTest::newRow("nines carry") << Extended(0.9999999999999999) << false << "1";
    QTest::newRow("comma") << Extended(1.5) << true << "1,5";
    QTest::newRow("comma exponent") << Extended(1.5e-10) << true << "1,5E-10";
    QTest::newRow("nan") << Extended(NAN) << false << "NAN";
    QTest::newRow("minus infinity") << -Extended(INFINITY) << false << "-INF";
}

void TestNumbers::floatToStr()
{
    QFETCH(Extended, value);
    QFETCH(bool, comma);
    QFETCH(QString, expected);
    QCOMPARE(FloatToStr(value, comma ? CommaSettings() : PointSettings()), expected);
}

// The decimal separator of the given settings is the only one accepted, and thousands separators
// are refused even when they are the settings' own. Digits may be missing on one side of the
// separator, but not on both.
void TestNumbers::strToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Extended>("expected");
    QTest::newRow("plain") << "1.5" << false << true << Extended(1.5);
    QTest::newRow("blanks and sign") << "  -2.5 " << false << true << Extended(-2.5);
    QTest::newRow("plus, no integer part") << "+.5" << false << true << Extended(0.5);
    QTest::newRow("no decimals") << "7." << false << true << Extended(7);
    // The expected value has the L suffix, yet strToFloat narrows both sides to double.
    QTest::newRow("exponent") << "1.5E-2" << false << true << 1.5E-2L;
    QTest::newRow("small e") << "1e3" << false << true << Extended(1000);
    QTest::newRow("comma decimal") << "1,5" << true << true << Extended(1.5);
    QTest::newRow("comma where point rules") << "1,5" << false << false << Extended(0);
    QTest::newRow("point where comma rules") << "1.5" << true << false << Extended(0);
    QTest::newRow("thousands") << "1.234,5" << true << false << Extended(0);
    QTest::newRow("thousands point") << "1,234.5" << false << false << Extended(0);
    QTest::newRow("two separators") << "1.2.3" << false << false << Extended(0);
    QTest::newRow("exponent without digits") << "1E" << false << false << Extended(0);
    QTest::newRow("empty") << "" << false << false << Extended(0);
    QTest::newRow("point alone") << "." << false << false << Extended(0);
    QTest::newRow("letters") << "abc" << false << false << Extended(0);
    QTest::newRow("inner blank") << "1 5" << false << false << Extended(0);
}

void TestNumbers::strToFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, comma);
    QFETCH(bool, valid);
    QFETCH(Extended, expected);
    const TFormatSettings fs = comma ? CommaSettings() : PointSettings();
    if (valid) {
        // Compared as double, so a difference in the last extended bits doesn't fail the test.
        QCOMPARE(double(StrToFloat(text, fs)), double(expected));
        return;
    }
    try {
        StrToFloat(text, fs);
        QFAIL("no exception");
    } catch (const EConvertError &e) {
        QCOMPARE(e.Message(), QString("'%1' is not a valid floating point value").arg(text));
    }
}

// The pattern language in rows: 0 is a digit always shown, # one shown only when needed, a comma
// turns on grouping, quotes protect literal text and semicolons split positive, negative and zero
// sections. Separators in the pattern are always point and comma; the settings decide what is
// printed.
void TestNumbers::formatFloat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<Extended>("value");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("expected");
    // Halves go away from zero: 2.5 gives 3, where rounding half to even would give 2.
    QTest::newRow("0 half up") << "0" << Extended(2.5) << false << "3";
    QTest::newRow("0 half away negative") << "0" << Extended(-1.5) << false << "-2";
    QTest::newRow("0 below half") << "0" << Extended(0.4) << false << "0";
    // One section: a negative value that rounds to zero keeps its sign, as the runtime always did.
    QTest::newRow("0 negative rounds to zero") << "0" << Extended(-0.4) << false << "-0";
    QTest::newRow("0 zero") << "0" << Extended(0) << false << "0";
    // Every place from the leftmost 0 down to the units is filled, so 5 gives 005; a longer number
    // is never cut.
    QTest::newRow("00# pads") << "00#" << Extended(5) << false << "005";
    QTest::newRow("00# zero") << "00#" << Extended(0) << false << "000";
    QTest::newRow("00# longer") << "00#" << Extended(12345) << false << "12345";
    QTest::newRow("#,##0.00") << "#,##0.00" << Extended(1234567.891) << false << "1,234,567.89";
    QTest::newRow("#,##0.00 small") << "#,##0.00" << Extended(0.5) << false << "0.50";
    QTest::newRow("#,##0.00 negative") << "#,##0.00" << Extended(-1234.5) << false << "-1,234.50";
    QTest::newRow("#,##0.00 comma") << "#,##0.00" << Extended(1234.5) << true << "1.234,50";
    // Rounding has to come before grouping: 999.5 becomes 1000 first, and only then is there a
    // thousand to separate.
    QTest::newRow("#,##0 carry to thousand") << "#,##0" << Extended(999.5) << false << "1,000";
    // 0.125 is exact in binary, so this is a true half and goes up to 0.13.
    QTest::newRow("exact half away") << "0.00" << Extended(0.125) << false << "0.13";
    QTest::newRow("exact half away negative") << "0.00" << Extended(-0.125) << false << "-0.13";
    // The double nearest to 2.675 is slightly smaller, about 2.67499999999999982, so it goes down.
    // The next row uses the same digits as long double and expects 2.68; the two can both pass
    // only where long double is wider than double.
    QTest::newRow("double just below half") << "0.00" << Extended(2.675) << false << "2.67";
    QTest::newRow("extended half") << "0.00" << 2.675L << false << "2.68";
    QTest::newRow("double above half") << "0.00" << Extended(1234.565) << false << "1234.57";
    QTest::newRow("comma decimal") << "0.00" << Extended(1234.5) << true << "1234,50";
    QTest::newRow("optional decimals") << "0.##" << Extended(5) << false << "5";
    QTest::newRow("optional decimals shown") << "0.##" << Extended(5.1) << false << "5.1";
    QTest::newRow("# of zero is empty") << "#" << Extended(0) << false << "";
    // With # before the point a zero integer part vanishes, leaving .5 without a leading 0.
    QTest::newRow("#.## fraction") << "#.##" << Extended(0.5) << false << ".5";
    // 12345 is 1.2345 times ten to the fourth; two decimals leave 1.23, and 00 pads the exponent
    // to 04.
    QTest::newRow("exponent E+00") << "0.00E+00" << Extended(12345) << false << "1.23E+04";
    QTest::newRow("exponent E-0 negative") << "0.###E-0" << Extended(0.000123) << false << "1.23E-4";
    // E- writes a sign only for negative exponents, while E+ writes one in both cases.
    QTest::newRow("exponent E-0 positive no sign") << "0.0E-0" << Extended(1500) << false << "1.5E3";
    QTest::newRow("exponent lower case") << "0.0e+00" << Extended(1.5e-10) << false << "1.5e-10";
    QTest::newRow("exponent zero") << "0E+0" << Extended(0) << false << "0E+0";
    QTest::newRow("double-quoted literal") << "\"$\"#,##0.00" << Extended(1234.5) << false << "$1,234.50";
    QTest::newRow("single-quoted literal") << "0 'kg'" << Extended(5) << false << "5 kg";
    // Inside quotes the #, 0, point and semicolon are plain text, so this pattern has a single
    // section.
    QTest::newRow("quoted specials stay") << "0'#.0;'" << Extended(5) << false << "5#.0;";
    QTest::newRow("sections positive") << "0.00;(0.00);'cero'" << Extended(5) << false << "5.00";
    // The negative section is given the absolute value, so the parentheses take the place of the
    // minus sign.
    QTest::newRow("sections negative") << "0.00;(0.00);'cero'" << Extended(-5) << false << "(5.00)";
    QTest::newRow("sections zero") << "0.00;(0.00);'cero'" << Extended(0) << false << "cero";
    // The section is chosen again after rounding: -0.001 becomes 0.00 and therefore uses the zero
    // section, not the negative one.
    QTest::newRow("sections rounds to zero") << "0.00;(0.00);'cero'" << Extended(-0.001) << false << "cero";
    // A negative section with nothing in it falls back to the first section, and the minus sign
    // then returns.
    QTest::newRow("empty negative section") << "0;;'z'" << Extended(-5) << false << "-5";
    // Without a third section zero uses the first one.
    QTest::newRow("two sections zero") << "0;(0)" << Extended(0) << false << "0";
    QTest::newRow("empty pattern") << "" << Extended(1.5) << false << "1.5";
    // A value this large ignores the pattern and is written as FloatToStr would write it.
    QTest::newRow("too big for fixed") << "0" << Extended(1e20) << false << "1E20";
}

void TestNumbers::formatFloat()
{
    QFETCH(QString, format);
    QFETCH(Extended, value);
    QFETCH(bool, comma);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(format, value, comma ? CommaSettings() : PointSettings()), expected);
}

void TestNumbers::settingsFollowLocale()
{
    // FormatSettings returns a reference to shared settings, which the overloads without a
    // settings argument read on each call; the change is therefore visible in the next three
    // checks.
    FormatSettings().DecimalSeparator = ',';
    QCOMPARE(FloatToStr(2.5L), QString("2,5"));
    QCOMPARE(double(StrToFloat("2,5")), 2.5);
    QCOMPARE(FormatFloat("0.0", 2.5L), QString("2,5"));
    // Puts the shared settings back to the system locale, so the comma doesn't carry over to later
    // tests.
    ResetFormatSettings();
    QCOMPARE(FormatSettings().DecimalSeparator, TFormatSettings::FromSystemLocale().DecimalSeparator);
}

void TestNumbers::replaceIgnoreCase()
{
    QCOMPARE(StringReplaceAllIgnoreCase("aXbxc", "x", "yy"), QString("ayybyyc"));
    // Replaced text is not searched again: the first two letters become "a", the third stays, and
    // the result is "aa". Another pass would shrink it to "a".
    QCOMPARE(StringReplaceAllIgnoreCase("aaa", "aa", "a"), QString("aa"));
    QCOMPARE(StringReplaceAllIgnoreCase("abc", "", "z"), QString("abc"));
}

void TestNumbers::caseOfAsciiLettersOnly()
{
    // The ñ keeps its case in both directions, since only A to Z and a to z are converted.
    QCOMPARE(UpperCase(QString::fromUtf16(u"año Zeta")), QString::fromUtf16(u"AñO ZETA"));
    QCOMPARE(LowerCase(QString::fromUtf16(u"AÑO Zeta")), QString::fromUtf16(u"aÑo zeta"));
}

// Plain decimals take a path of their own: the result must be Qt's, to the bit.
void TestNumbers::cTextToDouble_data()
{
    QTest::addColumn<QString>("text");
    // Mixes plain decimals with text that needs fuller parsing or is no number. Fifteen nines lie
    // below 2^53 (about 9.007e15) and are exact in a double; sixteen nines lie above it and are
    // not.
    for (const char *text : { "0.1", "1234567.25", "-0", "+5", ".5", "5.", "999999999999999", "9999999999999999",
                              "0.000000000000001", "123456789012345.6", "1e5", " 7 ", "inf", "1,5", "", "-", "." })
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestNumbers::cTextToDouble()
{
    QFETCH(QString, text);
    bool ok = false;
    // Qt's own conversion supplies both the verdict and the value, so rows can be added without
    // working out a result.
    const double expected = text.toDouble(&ok);
    double value = -1;
    QCOMPARE(TryCTextToDouble(text, value), ok);
    if (!ok)
        return;
    QCOMPARE(value, expected);
    // 0.0 and -0.0 compare equal, so the sign needs a check of its own for the "-0" row.
    QCOMPARE(std::signbit(value), std::signbit(expected));
}

// The rows go beyond plain letters because a comparison that folds only ASCII would pass the first
// three and fail on accents.
void TestNumbers::sameTextAsQtCompares_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("case") << "Cod_Empl" << "COD_EMPL";
    QTest::newRow("other letters") << "COD_EMPL" << "COD_EMPR";
    QTest::newRow("lengths") << "COD" << "COD_";
    QTest::newRow("accents") << QString::fromUtf16(u"AÑO") << QString::fromUtf16(u"año");
    // U+212A, the Kelvin sign, folds to the ordinary k, so a non-ASCII character can equal an
    // ASCII one. A shortcut for ASCII text must not call the two different.
    QTest::newRow("kelvin sign") << QString::fromUtf16(u"\u212a") << "k";
    QTest::newRow("empty") << "" << "";
}

void TestNumbers::sameTextAsQtCompares()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QCOMPARE(SameText(a, b), a.compare(b, Qt::CaseInsensitive) == 0);
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
