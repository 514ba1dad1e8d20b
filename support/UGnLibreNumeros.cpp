// Number and text utilities of the support library.
#include "support/UGnLibre.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include <cmath>

namespace {

// The whole part cut toward zero; the fraction keeps the value's sign.
long double Int(long double x) { return std::trunc(x); }
// For -2.75 this gives -0.75.
long double Frac(long double x) { return x - std::trunc(x); }

} // namespace

long double TDtmGnLibre::RedondearFloat(long double pExNumero, qint16 pSmPotenciaDiez)
{
    // The power names the digit to round to: 1260 with power 2 becomes 12.6, then 13, and returns
    // 1300. A negative power rounds to decimals.
    const long double potencia = std::pow(10.0L, (long double)pSmPotenciaDiez);
    long double q = pExNumero / potencia;
    q = Frac(q) >= 0.5L ? Int(q) + 1 : Int(q);
    return q * potencia;
}

long double TDtmGnLibre::RedondearValor(long double pNumeroARedondear, qint32 pNumeroDeRedondeo,
                                        TTipoRedondeo pTipoRedondeo)
{
    // The divisor is an integer, so the test is exact and comes before the division, which in
    // floating point would give infinity or NaN without an error.
    if (pNumeroDeRedondeo == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    double q = double(pNumeroARedondear / pNumeroDeRedondeo);
    const double fraccion = q - std::trunc(q);
    // A value that is already a multiple stays as it is, even when rounding up. With 17 and a step
    // of 5 the quotient is 3.4: trNormal and trPorAbajo give 15, trPorArriba gives 20.
    if (fraccion > 0) {
        switch (pTipoRedondeo) {
        case trNormal: q = fraccion >= 0.5 ? std::trunc(q) + 1 : std::trunc(q); break;
        case trPorArriba: q = std::trunc(q) + 1; break;
        case trPorAbajo: q = std::trunc(q); break;
        }
    }
    return (long double)pNumeroDeRedondeo * q;
}

long double TDtmGnLibre::RedondearVenez(long double pExNumero)
{
    // Rounds to two decimals in two stages, the third decimal first. For 2.3446 the hundredths are
    // 34.46, the third decimal rounds to 5, and the result is 2.35, where a single rounding would
    // give 2.34. The whole part must fit in 64 bits.
    long double valor = pExNumero;
    const qint64 entero = qint64(Int(valor));
    const long double centesimas = (valor - entero) * 100;
    // The third decimal as the digits behind it round it: the fraction is held as a double, but
    // the product is formed in extended precision, as every step of the rounding is.
    const long double fraccion = double(Frac(centesimas));
    const long double tercerDecimal = std::nearbyintl(fraccion * 10);
    if (tercerDecimal >= 5)
        valor = entero + (Int(centesimas) + 1) / 100;
    const long double y = valor * 100;
    // Rounds the hundredths once more, so a product that lands just under a whole number, such as
    // 234.9999, still ends as 235.
    return (Int(y) + Int(Frac(y) * 2)) / 100;
}

long double TDtmGnLibre::FormatearFloat(const QString &pStFormato, long double pExNumero)
{
    // The format does the rounding, and the result is read back from its text, so it must produce
    // something StrToFloat can parse.
    return StrToFloat(FormatFloat(pStFormato, pExNumero));
}

QString TDtmGnLibre::FormatFloatDef(const QString &Format, const QVariant &Value, long double Default)
{
    // Value is converted only once EsNumero accepts it; anything else shows as Default.
    return FormatFloat(Format, EsNumero(Value) ? VarToFloat(Value) : Default);
}

QString TDtmGnLibre::FStFormatearFlotante(long double PExValFlot)
{
    QString texto = FloatToStr(PExValFlot);
    const qsizetype coma = texto.indexOf(',');
    if (coma >= 0)
        texto[coma] = '.';
    return texto;
}

QString TDtmGnLibre::CorregirLongitud(qint16 pSmLongitud, const QString &pStCadena, QChar pChTruncamiento,
                                      QChar pChRelleno, QChar pChJustificacion)
{
    // Cuts or pads to an exact length. "12345" to 3 keeps "123" with 'D' and "345" with 'I'; "7"
    // to 3 with '0' becomes "007" with 'D' and "700" with 'I'. Any other letter gives an empty
    // text when cutting or padding is needed.
    const qsizetype longitud = pSmLongitud;
    const qsizetype n = pStCadena.size();
    if (n == longitud)
        return pStCadena;
    if (n > longitud) {
        // Needed because left() returns the whole text for a negative length.
        if (longitud <= 0)
            return QString();
        return pChTruncamiento == 'D' ? pStCadena.left(longitud)
             : pChTruncamiento == 'I' ? pStCadena.right(longitud)
             : QString();
    }
    const QString relleno(longitud - n, pChRelleno);
    return pChJustificacion == 'D' ? relleno + pStCadena
         : pChJustificacion == 'I' ? pStCadena + relleno
         : QString();
}

QString TDtmGnLibre::FormatearNumero(long double pExNumero, const QString &pStSeparador, qint16 pSmDecimales)
{
    // No decimals asked, or fewer than none: the whole part, rounded, and the separator.
    const int decimales = std::max<int>(pSmDecimales, 0);
    const long double tamano = std::fabs(pExNumero);
    long double entero = Int(tamano);
    const long double escala = std::pow(10.0L, (long double)decimales);
    long double fraccion = StrToFloat(FormatFloat(QStringLiteral("0"), Frac(tamano) * escala));
    // Rounding the decimals can fill a whole unit: 9.996 with two decimals gives 100 hundredths,
    // which carries to "10.00". With no decimals the scale is 1, so 2.7 carries to 3 in the same
    // way.
    if (fraccion >= escala) {
        entero += 1;
        fraccion = 0;
    }
    // Restores the leading zeros the number lost: 5.07 has 7 hundredths and must show "07".
    const QString textoDecimales = CorregirLongitud(qint16(decimales), FormatFloat(QStringLiteral("0"), fraccion),
                                                    'D', '0', 'D');
    // A value that shows as zero shows no sign.
    const bool negativo = pExNumero < 0 && (entero != 0 || fraccion != 0);
    return (negativo ? QStringLiteral("-") : QString()) + FormatFloat(QStringLiteral("0"), entero) + pStSeparador
         + textoDecimales;
}

TArrayPalabras TDtmGnLibre::SepararPalabras(const QString &pStFrase)
{
    TArrayPalabras palabras;
    QString pieza;
    auto agregar = [&] {
        // Two blanks in a row leave an empty piece, which is dropped here. Only the space
        // character separates words, and a kept piece is not trimmed.
        if (!Trim(pieza).isEmpty())
            palabras.append(pieza);
        pieza.clear();
    };
    // The whole text, however long: the 16-bit count of the original would have left long texts unread.
    for (QChar c : pStFrase) {
        if (c == ' ')
            agregar();
        else
            pieza += c;
    }
    // The last word has no blank after it, so it is added here.
    agregar();
    return palabras;
}

TArrayVar TDtmGnLibre::IntersecRangNum(const QVariant &pVrRango1Izq, const QVariant &pVrRango1Der,
                                       const QVariant &pVrRango2Izq, const QVariant &pVrRango2Der)
{
    // The overlap runs from the larger left end to the smaller right end, ends included: 1 to 5
    // with 3 to 9 gives 3 and 5, and 1 to 5 with 5 to 9 gives 5 and 5. Ranges that do not meet,
    // such as 1 to 2 and 4 to 9, give two Nulls.
    const QVariant izquierda = VarCompareValue(pVrRango1Izq, pVrRango2Izq) > 0 ? pVrRango1Izq : pVrRango2Izq;
    const QVariant derecha = VarCompareValue(pVrRango1Der, pVrRango2Der) < 0 ? pVrRango1Der : pVrRango2Der;
    if (VarCompareValue(izquierda, derecha) <= 0)
        return { izquierda, derecha };
    return { Null(), Null() };
}
