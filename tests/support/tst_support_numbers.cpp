/*
 * Checks the rounding, number formatting, text and range methods of the support library, mostly
 * with tables that Qt Test runs row by row. Numbers travel as long double, so that conversion to
 * double does not disturb the ties and decimals under test. The separators in the global format
 * settings are shared state: init sets point and comma before each row, a test may swap them, and
 * cleanup restores them.
 */
#include <QtTest>
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "SupportFixture.h"

using Extended = long double;
// Qt Test stores table values as variants, and this registration lets a long double and the
// rounding type be used as column types.
Q_DECLARE_METATYPE(Extended)
Q_DECLARE_METATYPE(TTipoRedondeo)

class TestSupportNumbers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FFixture = std::make_unique<TSupportFixture>(); }
    void cleanupTestCase() { FFixture.reset(); }
    // The expected texts contain fixed separators, so the regional settings of the machine must
    // not reach them.
    void init() { FormatSettings().DecimalSeparator = '.'; FormatSettings().ThousandSeparator = ','; }
    void cleanup() { ResetFormatSettings(); }
    void redondearFloat_data();
    void redondearFloat();
    void redondearValor_data();
    void redondearValor();
    void redondearValorStepZero();
    void redondearVenez_data();
    void redondearVenez();
    void formatearFloat_data();
    void formatearFloat();
    void formatFloatDef_data();
    void formatFloatDef();
    void fStFormatearFlotante_data();
    void fStFormatearFlotante();
    void corregirLongitud_data();
    void corregirLongitud();
    void formatearNumero_data();
    void formatearNumero();
    void separarPalabras_data();
    void separarPalabras();
    void separarPalabrasLongText();
    void intersecRangNum_data();
    void intersecRangNum();
    void intersecRangNumIncomparable();
private:
    TDtmGnLibre &Lib() { return FFixture->Lib(); }
    std::unique_ptr<TSupportFixture> FFixture;
};

// Results are compared as the runtime shows them: 15 significant digits.
#define COMPARE_SHOWN(actual, expected) QCOMPARE(FloatToStr(actual), FloatToStr(expected))

void TestSupportNumbers::redondearFloat_data()
{
    QTest::addColumn<Extended>("numero");
    QTest::addColumn<int>("potencia");
    QTest::addColumn<Extended>("expected");
    // The second value is a power of ten: -2 rounds to hundredths, 0 to units and 2 to hundreds.
    QTest::newRow("hundredths") << 1234.5678L << -2 << 1234.57L;
    QTest::newRow("half up") << 1234.5L << 0 << 1235.0L;
    QTest::newRow("below half") << 1234.4L << 0 << 1234.0L;
    // 1250 is 12.5 hundreds. With a half added and the fraction cut it is 13 hundreds, while 1249
    // stays at 12.
    QTest::newRow("hundreds half up") << 1250.0L << 2 << 1300.0L;
    QTest::newRow("hundreds down") << 1249.0L << 2 << 1200.0L;
    // Adding a half and then cutting toward zero explains the negative rows: -2.7 becomes -2.2 and
    // ends as -2, not as the nearer -3.
    QTest::newRow("negative cut toward zero") << -2.7L << 0 << -2.0L;
    QTest::newRow("negative half cut") << -2.5L << 0 << -2.0L;
    QTest::newRow("large value at hundredths") << 1000000.0L << -2 << 1000000.0L;
}

void TestSupportNumbers::redondearFloat()
{
    QFETCH(Extended, numero);
    QFETCH(int, potencia);
    QFETCH(Extended, expected);
    COMPARE_SHOWN(Lib().RedondearFloat(numero, qint16(potencia)), expected);
}

void TestSupportNumbers::redondearValor_data()
{
    QTest::addColumn<Extended>("numero");
    QTest::addColumn<int>("paso");
    QTest::addColumn<TTipoRedondeo>("tipo");
    QTest::addColumn<Extended>("expected");
    // The remainder decides: 1234 leaves 34 over a multiple of 50, at least half the step, so it
    // goes up. 1225 leaves exactly 25 and also goes up, 1224 leaves 24 and goes down.
    QTest::newRow("normal up") << 1234.0L << 50 << trNormal << 1250.0L;
    QTest::newRow("normal half") << 1225.0L << 50 << trNormal << 1250.0L;
    QTest::newRow("normal down") << 1224.0L << 50 << trNormal << 1200.0L;
    // A remainder of 1 is enough to reach the next multiple, but an exact multiple stays where it
    // is, as the rows for 1200 show.
    QTest::newRow("up") << 1201.0L << 50 << trPorArriba << 1250.0L;
    QTest::newRow("down") << 1249.0L << 50 << trPorAbajo << 1200.0L;
    QTest::newRow("multiple normal") << 1200.0L << 50 << trNormal << 1200.0L;
    QTest::newRow("multiple up") << 1200.0L << 50 << trPorArriba << 1200.0L;
    QTest::newRow("multiple down") << 1200.0L << 50 << trPorAbajo << 1200.0L;
    // Negative numbers come back unchanged, whatever the kind of rounding.
    QTest::newRow("negative normal") << -1234.0L << 50 << trNormal << -1234.0L;
    QTest::newRow("negative up") << -1234.0L << 50 << trPorArriba << -1234.0L;
    QTest::newRow("negative down") << -1234.0L << 50 << trPorAbajo << -1234.0L;
}

void TestSupportNumbers::redondearValor()
{
    QFETCH(Extended, numero);
    QFETCH(int, paso);
    QFETCH(TTipoRedondeo, tipo);
    QFETCH(Extended, expected);
    COMPARE_SHOWN(Lib().RedondearValor(numero, paso, tipo), expected);
}

void TestSupportNumbers::redondearValorStepZero()
{
    // A step of 0 has no multiples. The call must raise EZeroDivide instead of returning the
    // number or an infinity.
    QVERIFY_THROWS_EXCEPTION(EZeroDivide, Lib().RedondearValor(10, 0, trNormal));
}

void TestSupportNumbers::redondearVenez_data()
{
    QTest::addColumn<Extended>("numero");
    QTest::addColumn<Extended>("expected");
    // Rounding runs in two stages, first to three decimals and then to two: 1.2349 becomes 1.235
    // and then 1.24. Rounding once would give 1.23.
    QTest::newRow("third decimal from the fourth") << 1.2349L << 1.24L;
    // Here the fourth decimal is too small to lift the third: 1.2341 becomes 1.234 and then 1.23.
    QTest::newRow("third decimal stays") << 1.2341L << 1.23L;
    QTest::newRow("1.2344") << 1.2344L << 1.23L;
    QTest::newRow("12.3449") << 12.3449L << 12.35L;
    QTest::newRow("0.0049") << 0.0049L << 0.01L;
    QTest::newRow("carry to unit") << 1.999L << 2.0L;
    QTest::newRow("half hundredth") << 0.005L << 0.01L;
    // Negative numbers skip the first stage. Rounded once, -1.2349 gives -1.23, while two stages
    // would give -1.24.
    QTest::newRow("negative first stage never applies") << -1.2349L << -1.23L;
    QTest::newRow("negative second stage") << -1.237L << -1.24L;
    // The value passes through a double and carries its error into the long double, and the result
    // must still match the first row.
    QTest::newRow("from a double") << Extended(1.2349) << 1.24L;
    // Fourth decimal 5: the third decimal is rounded from a product of extended precision.
    QTest::newRow("1.2345") << 1.2345L << 1.24L;
    // The fourth decimal lifts the third to 1.225, and the second stage lifts that to 1.23.
    QTest::newRow("1.2245") << 1.2245L << 1.23L;
    QTest::newRow("2.0045") << 2.0045L << 2.01L;
    QTest::newRow("7.4345") << 7.4345L << 7.44L;
    // Exact ties of the third decimal go to the even neighbour, of the second away from zero.
    QTest::newRow("tie 2.5 to even") << 0.0625L << 0.06L;
    QTest::newRow("tie 7.5 to even") << 0.1875L << 0.19L;
    // 0.125 is exact in binary, so this is a true tie and not the effect of an inexact decimal.
    QTest::newRow("tie of the hundredth") << 0.125L << 0.13L;
    QTest::newRow("negative tie of the hundredth") << -0.125L << -0.13L;
}

void TestSupportNumbers::redondearVenez()
{
    QFETCH(Extended, numero);
    QFETCH(Extended, expected);
    COMPARE_SHOWN(Lib().RedondearVenez(numero), expected);
}

void TestSupportNumbers::formatearFloat_data()
{
    QTest::addColumn<QString>("formato");
    QTest::addColumn<Extended>("numero");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<Extended>("expected");
    QTest::newRow("two decimals") << "0.00" << 2.675L << false << 2.68L;
    QTest::newRow("half away from zero") << "0.00" << -0.125L << false << -0.13L;
    QTest::newRow("integer") << "0" << 1234.5L << false << 1235.0L;
    // The point in the pattern marks the decimals whatever the regional separator is. The number
    // must survive the way through a text such as 2,3, so writing and reading have to use the same
    // separator.
    QTest::newRow("regional comma") << "0.0" << 2.25L << true << 2.3L;
}

void TestSupportNumbers::formatearFloat()
{
    QFETCH(QString, formato);
    QFETCH(Extended, numero);
    QFETCH(bool, comma);
    QFETCH(Extended, expected);
    // Swapping the separators here touches only this row, because cleanup resets them.
    if (comma) {
        FormatSettings().DecimalSeparator = ',';
        FormatSettings().ThousandSeparator = '.';
    }
    COMPARE_SHOWN(Lib().FormatearFloat(formato, numero), expected);
}

void TestSupportNumbers::formatFloatDef_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << QVariant(1234.5) << "1,234.50";
    QTest::newRow("number text") << QVariant("12.5") << "12.50";
    // A value that cannot be converted is replaced by the default, and that default goes through
    // the same pattern: -7 shows as -7.00.
    QTest::newRow("text that is no number") << QVariant("abc") << "-7.00";
    QTest::newRow("null") << Null() << "-7.00";
}

void TestSupportNumbers::formatFloatDef()
{
    QFETCH(QVariant, valor);
    QFETCH(QString, expected);
    QCOMPARE(Lib().FormatFloatDef("#,##0.00", valor, -7), expected);
}

void TestSupportNumbers::fStFormatearFlotante_data()
{
    QTest::addColumn<Extended>("numero");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("expected");
    // The text has a decimal point and no thousands separator even where the regional settings use
    // a comma.
    QTest::newRow("comma workstation") << 1234.5L << true << "1234.5";
    QTest::newRow("point workstation") << 1234.5L << false << "1234.5";
    // The double nearest to 0.1 is not exactly 0.1. As a long double it still has to show as 0.1,
    // without the trailing digits of the error.
    QTest::newRow("tenth") << Extended(0.1) << true << "0.1";
    QTest::newRow("whole number") << 12.0L << true << "12";
    QTest::newRow("exponent form") << 1.5e-10L << true << "1.5E-10";
}

void TestSupportNumbers::fStFormatearFlotante()
{
    QFETCH(Extended, numero);
    QFETCH(bool, comma);
    QFETCH(QString, expected);
    if (comma) {
        FormatSettings().DecimalSeparator = ',';
        FormatSettings().ThousandSeparator = '.';
    }
    QCOMPARE(Lib().FStFormatearFlotante(numero), expected);
}

void TestSupportNumbers::corregirLongitud_data()
{
    QTest::addColumn<int>("longitud");
    QTest::addColumn<QString>("cadena");
    QTest::addColumn<QString>("codes");   // truncation, fill, justification
    QTest::addColumn<QString>("expected");
    QTest::newRow("fill in front") << 5 << "abc" << "X0D" << "00abc";
    QTest::newRow("fill behind") << 5 << "abc" << "X*I" << "abc**";
    // The codes are case-sensitive, and an unknown one gives an empty text instead of the
    // unchanged one.
    QTest::newRow("other justification") << 5 << "abc" << "D0d" << "";
    QTest::newRow("cut on the right") << 2 << "abcd" << "DXX" << "ab";
    QTest::newRow("cut on the left") << 2 << "abcd" << "IXX" << "cd";
    QTest::newRow("other truncation") << 2 << "abcd" << "iXD" << "";
    // A text that already has the wanted length is returned before the codes matter.
    QTest::newRow("exact length, any codes") << 3 << "abc" << "XXX" << "abc";
    QTest::newRow("length 0") << 0 << "abc" << "D0D" << "";
    QTest::newRow("negative length") << -3 << "abc" << "I0D" << "";
    QTest::newRow("empty text") << 3 << "" << "X D" << "   ";
}

void TestSupportNumbers::corregirLongitud()
{
    QFETCH(int, longitud);
    QFETCH(QString, cadena);
    QFETCH(QString, codes);
    QFETCH(QString, expected);
    QCOMPARE(Lib().CorregirLongitud(qint16(longitud), cadena, codes[0], codes[1], codes[2]), expected);
}

void TestSupportNumbers::formatearNumero_data()
{
    QTest::addColumn<Extended>("numero");
    QTest::addColumn<QString>("separador");
    QTest::addColumn<int>("decimales");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1234.5") << 1234.5L << "," << 2 << "1234,50";
    QTest::newRow("2.75") << 2.75L << "," << 2 << "2,75";
    // The double for 2.05 lies slightly below it, so cutting the decimals would show 2,04. The row
    // needs them rounded.
    QTest::newRow("2.05 from a double") << Extended(2.05) << "," << 2 << "2,05";
    // The rounded decimals reach 100 hundredths and must carry into the whole part, giving 3,00
    // and not 2,100.
    QTest::newRow("decimals carry") << 2.999L << "," << 2 << "3,00";
    QTest::newRow("negative") << -2.75L << "," << 2 << "-2,75";
    QTest::newRow("implied point") << 12.5L << "" << 2 << "1250";
    // The separator is written even when no decimals follow. The whole part is rounded, so 2.25
    // gives 2 and 2.75 gives 3.
    QTest::newRow("no decimals down") << 2.25L << "," << 0 << "2,";
    QTest::newRow("no decimals up") << 2.75L << "," << 0 << "3,";
    QTest::newRow("small") << 0.004L << "," << 2 << "0,00";
    // The decimals are padded with zeros in front: without that, 7.004 would show as 7.4.
    QTest::newRow("leading zero decimals") << 7.004L << "." << 3 << "7.004";
    // A value that shows as zero shows no sign.
    QTest::newRow("negative rounds to zero") << -0.004L << "," << 2 << "0,00";
    // The sign follows the rounded value: -0.996 becomes -1,00 and keeps it.
    QTest::newRow("negative carries") << -0.996L << "," << 2 << "-1,00";
    // Fewer than no decimals count as none.
    QTest::newRow("negative decimals") << 2.75L << "," << -2 << "3,";
}

void TestSupportNumbers::formatearNumero()
{
    QFETCH(Extended, numero);
    QFETCH(QString, separador);
    QFETCH(int, decimales);
    QFETCH(QString, expected);
    QCOMPARE(Lib().FormatearNumero(numero, separador, qint16(decimales)), expected);
}

void TestSupportNumbers::separarPalabras_data()
{
    QTest::addColumn<QString>("frase");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("blanks around") << "  uno  dos tres " << QStringList{ "uno", "dos", "tres" };
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks only") << "    " << QStringList();
    // Only the blank separates words, so a tab inside a piece stays part of it.
    QTest::newRow("tab joins") << "uno\tdos" << QStringList{ "uno\tdos" };
    // Pieces are not trimmed: the tab stays at the end of uno.
    QTest::newRow("tab at the edge stays") << "uno\t dos" << QStringList{ "uno\t", "dos" };
    // A piece made up of control characters alone does not count as a word, although such
    // characters are kept beside other text.
    QTest::newRow("control-only piece dropped") << "uno \t\r dos" << QStringList{ "uno", "dos" };
    QTest::newRow("no-break space is no separator") << QString::fromUtf16(u"a\u00a0b c")
                                                    << QStringList{ QString::fromUtf16(u"a\u00a0b"), "c" };
}

void TestSupportNumbers::separarPalabras()
{
    QFETCH(QString, frase);
    QFETCH(QStringList, expected);
    QCOMPARE(Lib().SepararPalabras(frase), expected);
}

void TestSupportNumbers::separarPalabrasLongText()
{
    // Longer than a 16-bit count: read to the end all the same.
    const QString frase = QString(40000, 'x') + " fin";
    // 40000 is beyond the 32767 of a signed 16-bit counter, so finding the last word shows that
    // the scan does not stop or wrap there.
    QCOMPARE(Lib().SepararPalabras(frase), QStringList({ QString(40000, 'x'), "fin" }));
}

void TestSupportNumbers::intersecRangNum_data()
{
    QTest::addColumn<QVariantList>("ends");
    QTest::addColumn<QVariantList>("expected");
    const QVariantList nulls{ Null(), Null() };
    // The common range runs from the larger start to the smaller end: 5 out of 1 and 5, 10 out of
    // 10 and 20.
    QTest::newRow("overlap") << QVariantList{ 1, 10, 5, 20 } << QVariantList{ 5, 10 };
    // The larger start 5 lies above the smaller end 4, so nothing is shared and both ends come
    // back null. Ranges that touch in one point, as in the next row, do share it.
    QTest::newRow("apart") << QVariantList{ 1, 4, 5, 20 } << nulls;
    QTest::newRow("one point") << QVariantList{ 1, 5, 5, 20 } << QVariantList{ 5, 5 };
    QTest::newRow("swapped") << QVariantList{ 5, 20, 1, 10 } << QVariantList{ 5, 10 };
    QTest::newRow("inside") << QVariantList{ 1, 100, 5, 20 } << QVariantList{ 5, 20 };
    // Ends are compared by value across types but returned as the caller passed them: the text 5
    // stays a text and 10 stays an integer.
    QTest::newRow("mixed kinds keep the caller's") << QVariantList{ 1.5, 10, "5", 20.0 } << QVariantList{ "5", 10 };
}

void TestSupportNumbers::intersecRangNum()
{
    QFETCH(QVariantList, ends);
    QFETCH(QVariantList, expected);
    const TArrayVar r = Lib().IntersecRangNum(ends[0], ends[1], ends[2], ends[3]);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(VarIsNull(r[i]), VarIsNull(expected[i]));
        if (!VarIsNull(expected[i])) {
            // Variants holding different numeric types can compare equal, so the type is checked
            // before the value.
            QCOMPARE(r[i].metaType(), expected[i].metaType());
            QCOMPARE(r[i], expected[i]);
        }
    }
}

void TestSupportNumbers::intersecRangNumIncomparable()
{
    // The text abc cannot be compared with a number, and the call must raise an error instead of
    // returning nulls, which would mean ranges that lie apart.
    QVERIFY_THROWS_EXCEPTION(EVariantError, Lib().IntersecRangNum(1, 10, "abc", 20));
}

QTEST_MAIN(TestSupportNumbers)
#include "tst_support_numbers.moc"
