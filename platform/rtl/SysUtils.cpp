/*
 * Converts between text and integers, floating point numbers, dates and times by the rules of the
 * runtime's format settings. Numbers going out pass through FloatToDecimal, which yields decimal
 * digits and an exponent, and then through FixedNotation or a pattern's TSectionWriter; dates go
 * through TDateTimeWriter. Text coming in is scanned by hand: the Try functions return false and
 * leave the caller's value alone, while most of the others raise EConvertError through
 * RaiseInvalid. Overloads without a settings argument use the shared FormatSettings() object, so a
 * change there affects them at once.
 */
#include "platform/rtl/SysUtils.h"
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Takes in tabs, carriage returns and other control characters, but not the no-break space (160).
bool IsBlank(QChar c) { return c.unicode() <= 32; }

[[noreturn]] void RaiseInvalid(const QString &s, const char *what)
{
    throw EConvertError(QString("'%1' is not a valid %2").arg(s, QString::fromLatin1(what)));
}

} // namespace

// ---------------------------------------------------------------- trimming and case

QString Trim(const QString &s)
{
    return TrimRight(TrimLeft(s));
}

QString TrimLeft(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.left(n);
}

QChar UpCase(QChar c)
{
    // Only a to z change; accented letters come back as they are.
    return c >= 'a' && c <= 'z' ? QChar(c.unicode() - 'a' + 'A') : c;
}

QString UpperCase(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        c = UpCase(c);
    return out;
}

QString LowerCase(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c >= 'A' && c <= 'Z')
            c = QChar(c.unicode() - 'A' + 'a');
    return out;
}

bool SameText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : c; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)   // Unicode case folding from here on: Qt's comparison decides
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

QString StringReplaceAllIgnoreCase(const QString &s, const QString &oldPattern, const QString &newPattern)
{
    // An empty pattern would match at every position without moving on, and the loop below would
    // not end.
    if (oldPattern.isEmpty())
        return s;
    QString out;
    qsizetype from = 0;
    // The search runs over the original text and resumes after each match, so inserted text is not
    // searched again.
    for (qsizetype at; (at = s.indexOf(oldPattern, from, Qt::CaseInsensitive)) >= 0; from = at + oldPattern.size())
        out += s.mid(from, at - from) + newPattern;
    return out + s.mid(from);
}

// ---------------------------------------------------------------- integers

QString IntToStr(qint64 value) { return QString::number(value); }

namespace {

// Accepts blanks around the number, one sign and a $ for hexadecimal: "-$10" is -16. The value is
// written only on success.
bool ParseInt64(const QString &text, qint64 &value)
{
    const QString s = Trim(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    }
    if (i >= s.size())
        return false;
    // The negative range reaches one further than the positive one, so the limit on the magnitude
    // depends on the sign.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 acc = 0;
    for (; i < s.size(); ++i) {
        const int digit = s[i].isDigit() && s[i].unicode() < 128 ? s[i].unicode() - '0'
                        : base == 16 && s[i].toLower() >= 'a' && s[i].toLower() <= 'f' ? s[i].toLower().unicode() - 'a' + 10
                        : -1;
        // Tested before multiplying, so acc cannot overflow. For a positive number and a last
        // digit of 8 the quotient is 922337203685477579, so 9223372036854775808 is refused; a last
        // digit of 7 allows 922337203685477580 and passes.
        if (digit < 0 || acc > (limit - digit) / base)
            return false;
        acc = acc * base + digit;
    }
    // Negated as an unsigned number, which also yields the lowest qint64 without a signed
    // overflow.
    value = negative ? qint64(0 - acc) : qint64(acc);
    return true;
}

} // namespace

bool TryStrToInt64(const QString &s, qint64 &value)
{
    return ParseInt64(s, value);
}

qint64 StrToInt64(const QString &s)
{
    qint64 value = 0;
    if (!ParseInt64(s, value))
        RaiseInvalid(s, "integer value");
    return value;
}

bool TryStrToInt(const QString &s, int &value)
{
    qint64 wide = 0;
    // Parsed wide, then checked: "$FFFFFFFF" is 4294967295 and is refused, not wrapped to -1.
    if (!ParseInt64(s, wide) || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return false;
    value = int(wide);
    return true;
}

int StrToInt(const QString &s)
{
    int value = 0;
    if (!TryStrToInt(s, value))
        RaiseInvalid(s, "integer value");
    return value;
}

int StrToIntDef(const QString &s, int def)
{
    int value = 0;
    return TryStrToInt(s, value) ? value : def;
}

// Stricter than StrToInt: no blanks and no $ are accepted. The size of the number is not checked
// here; StrToDecimalInt leaves that to StrToInt.
bool IsDecimalInteger(const QString &s)
{
    const qsizetype first = (s.startsWith(u'+') || s.startsWith(u'-')) ? 1 : 0;
    if (first == s.size())
        return false;
    for (qsizetype i = first; i < s.size(); ++i)
        if (s[i] < u'0' || s[i] > u'9')
            return false;
    return true;
}

int StrToDecimalInt(const QString &s)
{
    if (!IsDecimalInteger(s))
        RaiseInvalid(s, "integer value");
    return StrToInt(s);
}

// ---------------------------------------------------------------- floating point: decimal digits

namespace {

// value = 0.Digits x 10^Exponent; Digits without trailing zeros, empty for zero.
struct TFloatRec {
    // 123.45 is held as Digits "12345" with Exponent 3, and 0.05 as "5" with Exponent -1. Exponent
    // is thus the number of digits before the point when it is positive.
    int Exponent = 0;
    bool Negative = false;
    QString Digits;
};

constexpr int ExtendedDigits = 18;

// The whole number of the magnitude's exact decimal expansion and the count of its decimal places,
// when that number has no more than 18 digits.
bool ExactDecimalExpansion(long double magnitude, quint64 &number, int &places)
{
    constexpr quint64 Limit = 1000000000000000000ULL;   // 10^18
    int exponent = 0;
    // The magnitude must be finite and not zero, which the callers check first: a zero mantissa
    // would be shifted by its full width below. For 0.75 the reduced mantissa is 3 and the
    // exponent -2, which gives 3 * 25 = 75 with 2 places.
    quint64 mantissa = quint64(std::ldexp(std::frexp(magnitude, &exponent), 64));   // magnitude = mantissa * 2^(exponent - 64)
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    exponent += zeros - 64;
    if (exponent >= 0) {   // a whole number
        // The exponent is tested first because shifting by 64 or more is undefined. The second
        // test keeps the shifted number below the limit.
        if (exponent >= 64 || mantissa > (Limit - 1) >> exponent)
            return false;
        number = mantissa << exponent;
        places = 0;
        return true;
    }
    places = -exponent;   // mantissa / 2^places = mantissa * 5^places / 10^places
    number = mantissa;
    for (int i = 0; i < places; ++i) {
        // Checked before each multiplication, so the product stays below 10^18. A value such as
        // 0.1, whose binary form has a long tail, drops out here within a few rounds.
        if (number >= Limit / 5)
            return false;
        number *= 5;
    }
    return true;
}

// Halves, quarters and whole numbers, as most cells hold: the digits are the exact expansion's,
// when it is short enough that the rounding below would change none of them.
bool ShortExactDecimal(long double magnitude, int precision, int decimals, TFloatRec &rec)
{
    quint64 number = 0;
    int places = 0;
    if (!std::isfinite(magnitude) || !ExactDecimalExpansion(magnitude, number, places))
        return false;
    // At most 18 digits, written from the end backwards without a terminator.
    char text[20];
    char *first = std::end(text);
    for (; number > 0; number /= 10)
        *--first = char('0' + number % 10);
    const int length = int(std::end(text) - first);
    const int exponent = length - places;
    // Too many digits for the precision or the decimals means that rounding is needed. 12.5 with
    // no decimals has length 3 and exponent 2, so it is left to FloatToDecimal.
    if (length > std::min({ precision, exponent + decimals, ExtendedDigits }))
        return false;
    int kept = length;
    // The number is above zero, so a digit other than 0 stops this loop. 1500 keeps "15" with
    // Exponent 4.
    while (first[kept - 1] == '0')
        --kept;
    rec.Digits = QString::fromLatin1(first, kept);
    rec.Exponent = exponent;
    return true;
}

// The value's first 18 significant digits, then rounded half away from zero to `precision`
// significant digits and to no more than `decimals` decimal places.
TFloatRec FloatToDecimal(long double value, int precision, int decimals)
{
    TFloatRec rec;
    // Negative zero counts as plain zero and gets no minus sign.
    rec.Negative = std::signbit(value) && value != 0;
    if (value == 0 || ShortExactDecimal(std::fabs(value), precision, decimals, rec))
        return rec;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Le", ExtendedDigits - 1, std::fabs(value));
    QString digits;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits += QChar(*p);
    // printf puts one digit before the point, the record none, hence the 1 added.
    int exponent = std::atoi(p + 1) + 1;

    // How many digits survive. A negative count means the value lies below a tenth of the last
    // decimal place, as 0.0004 does with two decimals, and the record stays without digits.
    const int keep = std::min({ precision, exponent + decimals, ExtendedDigits });
    if (keep < 0)
        return rec;
    const bool roundUp = keep < digits.size() && digits[keep] >= '5';
    digits.truncate(keep);
    if (roundUp) {
        // Carries through the nines. 9.99 to one decimal keeps "99", which turns to "00" and then
        // to "10" with the exponent raised from 1 to 2, so it reads 10.
        int i = keep - 1;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0) {
            digits[i] = QChar(digits[i].unicode() + 1);
        } else {
            digits.prepend('1');
            digits.chop(1);
            ++exponent;
            // With no digits kept, the rounding itself creates the first one: 0.006 to two
            // decimals has exponent -2 and keeps 0 digits, then becomes "1" with exponent -1,
            // which is 0.01.
            if (digits.isEmpty())
                digits = "1";
        }
    }
    while (!digits.isEmpty() && digits.back() == '0')
        digits.chop(1);
    // When nothing is left, Exponent stays 0. Callers recognise zero by the empty Digits.
    if (!digits.isEmpty()) {
        rec.Digits = digits;
        rec.Exponent = exponent;
    }
    return rec;
}

QString NonFiniteText(long double value)
{
    return std::isnan(value) ? "NAN" : value > 0 ? "INF" : "-INF";
}

QString ExponentText(int exponent, bool alwaysSign, int minDigits)
{
    const QString sign = exponent < 0 ? "-" : alwaysSign ? "+" : "";
    // The digits are padded but not cut: 5 with a forced sign and two digits gives "+05".
    return sign + QString::number(std::abs(exponent)).rightJustified(minDigits, '0');
}

} // namespace

// ---------------------------------------------------------------- FloatToStr

QString FloatToStr(long double value)
{
    return FloatToStr(value, FormatSettings());
}

namespace {

// Fixed notation, the common case, written in one go: the digits with zeros padding them to the
// point or leading them after it.
QString FixedNotation(const TFloatRec &rec, QChar separator)
{
    // Sized for what FloatToStr lets through, at most 15 digits and an Exponent from -3 to 15. The
    // longest text has 21 characters: sign, zero, separator, three zeros and 15 digits.
    char16_t text[40];
    int n = 0;
    if (rec.Negative)
        text[n++] = u'-';
    const int digits = int(rec.Digits.size());
    if (rec.Exponent <= 0) {
        text[n++] = u'0';
        text[n++] = separator.unicode();
        for (int i = 0; i < -rec.Exponent; ++i)
            text[n++] = u'0';
        for (int i = 0; i < digits; ++i)
            text[n++] = rec.Digits[i].unicode();
    } else {
        // Runs to the longer of the two: "15" with Exponent 4 is padded to 1500, while "12345"
        // with Exponent 3 gets its separator before the fourth digit. A whole number ends before
        // the separator's turn.
        for (int i = 0; i < std::max(digits, rec.Exponent); ++i) {
            if (i == rec.Exponent)
                text[n++] = separator.unicode();
            text[n++] = i < digits ? rec.Digits[i].unicode() : u'0';
        }
    }
    return QString(reinterpret_cast<const QChar *>(text), n);
}

} // namespace

QString FloatToStr(long double value, const TFormatSettings &fs)
{
    // Fifteen digits hide the binary tail of a double: the sum of 0.1 and 0.2 prints as 0.3.
    constexpr int Precision = 15;
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const TFloatRec rec = FloatToDecimal(value, Precision, 9999);
    if (rec.Digits.isEmpty())
        return "0";
    // 0.0001 has Exponent -3 and is still written in fixed notation; 0.00001 becomes 1E-5. At the
    // other end 10^15 has Exponent 16 and becomes 1E15.
    if (rec.Exponent <= Precision && rec.Exponent >= -3)
        return FixedNotation(rec, fs.DecimalSeparator);
    QString out = rec.Negative ? "-" : "";
    out += rec.Digits[0];
    if (rec.Digits.size() > 1)
        out += fs.DecimalSeparator + rec.Digits.mid(1);
    return out + 'E' + ExponentText(rec.Exponent - 1, false, 0);
}

// ---------------------------------------------------------------- StrToFloat

bool TryStrToFloat(const QString &s, long double &value)
{
    return TryStrToFloat(s, value, FormatSettings());
}

namespace {

// [+-]digits[separator digits], digits on at least one side: the digits as one whole number.
struct TPlainDecimal {
    bool Negative = false;
    quint64 Number = 0;
    int Digits = 0;
    int Decimals = 0;
};

constexpr int MaxPlainDigits = 19;   // below 2^64

// Expects trimmed text, and a scan starting from its default values. "12.50" gives Number 1250,
// Digits 4 and Decimals 2; leading zeros count as digits too. After a false result the scan is
// partly filled and must not be used.
bool ScanPlainDecimal(QStringView s, QChar separator, TPlainDecimal &scan)
{
    qsizetype i = 0;
    scan.Negative = !s.isEmpty() && s[0] == u'-';
    if (!s.isEmpty() && (s[0] == u'+' || scan.Negative))
        ++i;
    bool afterSeparator = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= '0' && c <= '9') {
            if (++scan.Digits > MaxPlainDigits)
                return false;
            scan.Number = scan.Number * 10 + (c - '0');
            scan.Decimals += afterSeparator ? 1 : 0;
        } else if (s[i] == separator && !afterSeparator) {
            afterSeparator = true;
        } else {
            return false;
        }
    }
    return scan.Digits > 0;
}

// A whole number and a power of ten both exact in the type, one division rounds as correctly as
// strtold or QString::toDouble do.
template <class T> T PlainDecimalValue(const TPlainDecimal &scan)
{
    // Decimals cannot exceed Digits, which ScanPlainDecimal holds to 19, so the index stays within
    // these 20 entries.
    static constexpr long double PowersOfTen[] = { 1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                                   1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                                   1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L };
    const T magnitude = static_cast<T>(scan.Number) / static_cast<T>(PowersOfTen[scan.Decimals]);
    return scan.Negative ? -magnitude : magnitude;
}

} // namespace

bool TryCTextToDouble(QStringView text, double &value)
{
    constexpr int ExactDoubleDigits = 15;   // below 2^53
    TPlainDecimal scan;
    // The point is the separator here whatever the settings say. Longer numbers and those with an
    // exponent go to Qt's parser, since their digits might not fit a double exactly.
    if (ScanPlainDecimal(text, u'.', scan) && scan.Digits <= ExactDoubleDigits) {
        value = PlainDecimalValue<double>(scan);
        return true;
    }
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    if (ok)
        value = parsed;
    return ok;
}

bool TryStrToFloat(const QString &text, long double &value, const TFormatSettings &fs)
{
    const QString s = Trim(text);
    TPlainDecimal plain;
    // Settles ordinary numbers. What gets past it is text with an exponent, more than 19 digits,
    // or an error.
    if (ScanPlainDecimal(s, fs.DecimalSeparator, plain)) {
        value = PlainDecimalValue<long double>(plain);
        return true;
    }
    // The text is rebuilt in C notation with a point for the settings' separator, so strtold is
    // given only characters checked here.
    QByteArray c;
    qsizetype i = 0;
    auto isDigit = [&](qsizetype k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        c += char(s[i++].unicode());
    int mantissaDigits = 0;
    for (; isDigit(i); ++i, ++mantissaDigits)
        c += char(s[i].unicode());
    if (i < s.size() && s[i] == fs.DecimalSeparator) {
        c += '.';
        for (++i; isDigit(i); ++i, ++mantissaDigits)
            c += char(s[i].unicode());
    }
    // Refuses a lone sign or separator.
    if (mantissaDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            c += char(s[i++].unicode());
        // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused.
        if (!isDigit(i))
            return false;
        for (; isDigit(i); ++i)
            c += char(s[i].unicode());
    }
    // Anything left over makes the text invalid, thousands separators included.
    if (i != s.size())
        return false;
    const long double parsed = std::strtold(c.constData(), nullptr);
    // A number too large for the type comes back infinite and is refused.
    if (!std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

long double StrToFloat(const QString &s)
{
    return StrToFloat(s, FormatSettings());
}

double ToDouble(long double value)
{
    const double narrowed = double(value);
    // Raises only when the narrowing itself loses the value, as for 1e400 where long double can
    // hold it; an infinity or NaN passed in goes through.
    if (std::isfinite(value) && !std::isfinite(narrowed))
        throw EConvertError(QStringLiteral("Floating point overflow"));
    return narrowed;
}

long double StrToFloat(const QString &s, const TFormatSettings &fs)
{
    long double value = 0;
    if (!TryStrToFloat(s, value, fs))
        RaiseInvalid(s, "floating point value");
    return value;
}

// ---------------------------------------------------------------- FormatFloat

namespace {

// The sections of a pattern, split at the semicolons outside quotes.
QStringList FormatSections(const QString &format)
{
    // There is at least one section, so index 0 exists even for an empty format. Quotes stay in
    // the text, because ScanSection and TSectionWriter have to recognise literals themselves.
    QStringList sections{ QString() };
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections << QString();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// What a section asks for: placeholders, where the point goes, mandatory digits, thousands, exponent.
struct TSectionScan {
    int DigitCount = 0;
    // Counted in placeholders before the point, not in characters.
    int DecimalIndex = -1;
    int FirstDigit = 0;      // integer positions that must show, counted from the point
    int LastDigit = 0;       // minus the decimal positions that must show
    bool ThousandSep = false;
    bool Scientific = false;
};

TSectionScan ScanSection(const QString &section)
{
    TSectionScan scan;
    // Starting values for a section without any 0: after the clamping below, both FirstDigit and
    // LastDigit come out as 0 and no digit is mandatory.
    int firstZero = std::numeric_limits<int>::max();
    int lastZero = 0;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == '"' || c == '\'') {
            const qsizetype end = section.indexOf(c, i + 1);
            i = end < 0 ? section.size() : end;
        } else if (c == '#') {
            ++scan.DigitCount;
        } else if (c == '0') {
            firstZero = std::min(firstZero, scan.DigitCount);
            ++scan.DigitCount;
            lastZero = scan.DigitCount;
        } else if (c == '.') {
            if (scan.DecimalIndex < 0)
                scan.DecimalIndex = scan.DigitCount;
        } else if (c == ',') {
            scan.ThousandSep = true;
        } else if ((c == 'e' || c == 'E') && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) {
            scan.Scientific = true;
            // The zeros of an exponent set its width and must not count as placeholders. The step
            // back leaves the next character to the loop.
            for (i += 2; i < section.size() && section[i] == '0'; ++i) {}
            --i;
        }
    }
    if (scan.DecimalIndex < 0)
        scan.DecimalIndex = scan.DigitCount;
    // "#,##0.00" has DecimalIndex 4, its first 0 after 3 placeholders and its last as the 6th.
    // LastDigit is then -2 and FirstDigit 1: one integer digit and two decimals always show.
    scan.LastDigit = std::min(scan.DecimalIndex - lastZero, 0);
    scan.FirstDigit = std::max(scan.DecimalIndex - firstZero, 0);
    return scan;
}

// Writes the value's digits into a section's placeholders, left to right.
class TSectionWriter {
public:
    // Keeps references only, so scan, record and settings must outlive the writer.
    TSectionWriter(const TSectionScan &scan, const TFloatRec &rec, const TFormatSettings &fs)
        : FScan(scan), FRec(rec), FFs(fs)
    {
        if (scan.Scientific) {
            FDigitPlace = scan.DecimalIndex;
            // Shifts the exponent so that the leading digits fill the integer placeholders: 1234
            // in "0.00E+00" has Exponent 4 and DecimalIndex 1, which gives 1.23E+03.
            FExponent = rec.Digits.isEmpty() ? 0 : rec.Exponent - scan.DecimalIndex;
        } else {
            // The number's integer digits minus the integer placeholders. Above zero the first
            // placeholder has to write the surplus, below zero the first placeholders have no
            // digit of their own.
            FDigitDelta = rec.Exponent - scan.DecimalIndex;
            FDigitPlace = FDigitDelta > 0 ? rec.Exponent : scan.DecimalIndex;
        }
    }

    QString Apply(const QString &section, bool withSign)
    {
        if (withSign)
            FOut += '-';
        for (qsizetype i = 0; i < section.size(); ++i) {
            const QChar c = section[i];
            if (c == '"' || c == '\'') {
                const qsizetype end = section.indexOf(c, i + 1);
                const qsizetype last = end < 0 ? section.size() : end;
                // Literals are copied without their quotes.
                FOut += section.mid(i + 1, last - i - 1);
                i = last;
            } else if (c == '0' || c == '#') {
                PutFmtDigit();
            } else if (c == '.' || c == ',') {
                // the point and the thousands come with the digits
            } else if ((c == 'e' || c == 'E') && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) {
                const bool alwaysSign = section[i + 1] == '+';
                int zeros = 0;
                for (i += 2; i < section.size() && section[i] == '0'; ++i)
                    ++zeros;
                --i;
                FOut += c + ExponentText(FExponent, alwaysSign, std::min(zeros, 4));
            } else {
                FOut += c;
            }
        }
        return FOut;
    }

private:
    void WriteDigit(QChar d)
    {
        // The place counts down to the point: 1 is the units, 0 the first decimal. The separator
        // is written together with the first decimal, so "0.##" shows 5 without a trailing point.
        if (FDigitPlace == 0) {
            FOut += FFs.DecimalSeparator;
            FOut += d;
        } else {
            FOut += d;
            // At place 4, 7 and so on a multiple of three integer digits still follows: 1234 gets
            // its separator after the 1.
            if (FScan.ThousandSep && FDigitPlace > 1 && FDigitPlace % 3 == 1)
                FOut += FFs.ThousandSeparator;
        }
        --FDigitPlace;
    }

    void PutDigit()
    {
        // Once the digits run out, optional decimals are skipped and other places get a zero.
        // LastDigit is not above 0, so integer places are filled: "15" with Exponent 4 still gives
        // 1500.
        if (FNext < FRec.Digits.size())
            WriteDigit(FRec.Digits[FNext++]);
        else if (FDigitPlace <= FScan.LastDigit)
            --FDigitPlace;
        else
            WriteDigit('0');
    }

    void PutFmtDigit()
    {
        // The pattern has more integer placeholders than the number has digits. In "000" the value
        // 5 starts with a difference of -2: two placeholders write zeros and the third the 5. In
        // "#,##0" the first three only move the place on.
        if (FDigitDelta < 0) {
            ++FDigitDelta;
            if (FDigitPlace <= FScan.FirstDigit)
                WriteDigit('0');
            else
                --FDigitPlace;
            return;
        }
        // 1234 in "0.00" has a surplus of 3, so the first placeholder writes 1, 2 and 3 here and
        // the 4 below.
        for (; FDigitDelta > 0; --FDigitDelta)
            PutDigit();
        PutDigit();
    }

    const TSectionScan &FScan;
    const TFloatRec &FRec;
    const TFormatSettings &FFs;
    QString FOut;
    int FDigitPlace = 0;
    int FDigitDelta = 0;
    int FExponent = 0;
    qsizetype FNext = 0;
};

constexpr int MaxFixedIntegerDigits = 18;

} // namespace

QString FormatFloat(const QString &format, long double value)
{
    return FormatFloat(format, value, FormatSettings());
}

QString FormatFloat(const QString &format, long double value, const TFormatSettings &fs)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const QStringList sections = FormatSections(format);
    // A missing or empty section falls back to the first one.
    auto sectionAt = [&](int index) {
        return index < sections.size() && !sections[index].isEmpty() ? index : 0;
    };
    int index = sectionAt(value > 0 ? 0 : value < 0 ? 1 : 2);
    if (sections[index].isEmpty())
        return FloatToStr(value, fs);

    TSectionScan scan = ScanSection(sections[index]);
    // Scientific notation rounds to as many significant digits as there are placeholders, fixed
    // notation to the number of placeholders after the point.
    TFloatRec rec = scan.Scientific ? FloatToDecimal(value, scan.DigitCount, 9999)
                                    : FloatToDecimal(value, ExtendedDigits, scan.DigitCount - scan.DecimalIndex);
    // FloatToDecimal yields at most 18 digits, so larger numbers are not laid out by the pattern.
    if (!scan.Scientific && rec.Exponent > MaxFixedIntegerDigits)
        return FloatToStr(value, fs);
    // A value that rounds to nothing takes the zero section when there is one.
    if (rec.Digits.isEmpty() && index != 2 && sectionAt(2) == 2) {
        index = 2;
        // The new section has its own placeholders, so the old scan no longer applies.
        scan = ScanSection(sections[index]);
        rec = TFloatRec();
    }
    // A negative value in the first section gets its minus sign here. A negative section of its
    // own has to spell out whatever sign it wants.
    return TSectionWriter(scan, rec, fs).Apply(sections[index], rec.Negative && index == 0);
}

// ---------------------------------------------------------------- FormatDateTime

namespace {

bool IsLetter(QChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether the pattern marks am/pm, which puts every hour of it on the 12-hour clock.
bool UsesTwelveHours(const QString &format)
{
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == '"' || c == '\'') {
            const qsizetype end = format.indexOf(c, i + 1);
            // Skips quoted text, whose letters are no specifiers.
            i = end < 0 ? format.size() : end;
        } else if (c.toLower() == 'a') {
            const QString rest = format.mid(i);
            if (rest.startsWith("am/pm", Qt::CaseInsensitive) || rest.startsWith("a/p", Qt::CaseInsensitive)
                || rest.startsWith("ampm", Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

// Whether the next specifier after position `from` is seconds (then m stands for minutes).
bool SecondsFollow(const QString &format, qsizetype from)
{
    for (qsizetype i = from; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == '"' || c == '\'') {
            const qsizetype end = format.indexOf(c, i + 1);
            i = end < 0 ? format.size() : end;
        } else if (IsLetter(c)) {
            // The first letter outside quotes decides: in "mm:ss" it is s, in "mm/yyyy" it is y.
            return c.toLower() == 's';
        }
    }
    return false;
}

class TDateTimeWriter {
public:
    TDateTimeWriter(TDateTime value, const TFormatSettings &fs) : FFs(fs)
    {
        DecodeDate(value, FYear, FMonth, FDay);
        DecodeTime(value, FHour, FMin, FSec, FMSec);
        FDayOfWeek = DayOfWeek(value);
    }

    QString Write(const QString &format)
    {
        Append(format.isEmpty() ? QString("c") : format, 0);
        return FOut;
    }

private:
    void Number(int value, int digits) { FOut += QString::number(value).rightJustified(digits, '0'); }

    // Consumes the whole run and leaves i on its last letter for the loop's step. Only the result
    // is capped at max: six y count as 4 but are all used up.
    int Count(const QString &f, qsizetype &i, QChar letter, int max)
    {
        int n = 1;
        while (i + 1 < f.size() && f[i + 1].toLower() == letter) {
            ++i;
            ++n;
        }
        return std::min(n, max);
    }

    void Append(const QString &f, int depth)
    {
        // The settings' own patterns may contain ddddd, t or c and so refer back to themselves.
        // The depth limit ends such a circle.
        if (depth > 2)
            return;
        const bool twelve = UsesTwelveHours(f);
        QChar lastToken;
        for (qsizetype i = 0; i < f.size(); ++i) {
            const QChar c = f[i];
            QChar token = c.toLower();
            if (IsLetter(c)) {
                // After an hour, m means minutes, as in "hh:mm". The token becomes n and is
                // remembered as such, so a later m is judged afresh.
                if (token == 'm' && lastToken == 'h')
                    token = 'n';
                lastToken = token;
            }
            switch (token.unicode()) {
            case '"': case '\'': {
                const qsizetype end = f.indexOf(c, i + 1);
                const qsizetype last = end < 0 ? f.size() : end;
                FOut += f.mid(i + 1, last - i - 1);
                i = last;
                break;
            }
            case 'y': {
                const int n = Count(f, i, 'y', 4);
                // One or two letters give the year's last two digits, three or four the full year.
                if (n <= 2) Number(FYear % 100, 2); else Number(FYear, 4);
                break;
            }
            case 'm': {
                const int n = Count(f, i, 'm', 4);
                if (n <= 2 && SecondsFollow(f, i + 1)) Number(FMin, n);
                else if (n <= 2) Number(FMonth, n);
                else FOut += (n == 3 ? FFs.ShortMonthNames : FFs.LongMonthNames).value(FMonth - 1);
                break;
            }
            // Counts the letter as written: the token may be an m turned into n, and counting n
            // would miss the second letter of "mm".
            case 'n': Number(FMin, Count(f, i, c.toLower(), 2)); break;
            case 's': Number(FSec, Count(f, i, 's', 2)); break;
            case 'h': {
                const int n = Count(f, i, 'h', 2);
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                const int hour = twelve ? (FHour % 12 == 0 ? 12 : FHour % 12) : FHour;
                Number(hour, n);
                break;
            }
            // Seven milliseconds are written as 7 for z or zz and as 007 for zzz.
            case 'z': Number(FMSec, Count(f, i, 'z', 3) <= 2 ? 0 : 3); break;
            case 'd': {
                const int n = Count(f, i, 'd', 6);
                switch (n) {
                case 1: case 2: Number(FDay, n); break;
                case 3: FOut += FFs.ShortDayNames.value(FDayOfWeek - 1); break;
                case 4: FOut += FFs.LongDayNames.value(FDayOfWeek - 1); break;
                case 5: Append(FFs.ShortDateFormat, depth + 1); break;
                default: Append(FFs.LongDateFormat, depth + 1); break;
                }
                break;
            }
            case 't':
                Append(Count(f, i, 't', 2) == 1 ? FFs.ShortTimeFormat : FFs.LongTimeFormat, depth + 1);
                break;
            case 'c':
                // Called to step over repeated letters; the count itself is not needed.
                Count(f, i, 'c', 1);
                Append(FFs.ShortDateFormat, depth + 1);
                // A value at exactly midnight shows its date alone.
                if (FHour || FMin || FSec || FMSec) {
                    FOut += ' ';
                    Append(FFs.LongTimeFormat, depth + 1);
                }
                break;
            case 'a':
                AmPm(f, i);
                break;
            case '/':
                FOut += FFs.DateSeparator;
                break;
            case ':':
                FOut += FFs.TimeSeparator;
                break;
            default:
                // Writes the character as it was typed, not the lower-cased token.
                FOut += c;
            }
        }
    }

    // am/pm and a/p keep the letter case of the pattern; ampm writes the settings' texts.
    void AmPm(const QString &f, qsizetype &i)
    {
        const QString rest = f.mid(i);
        const bool pm = FHour >= 12;
        if (rest.startsWith("am/pm", Qt::CaseInsensitive)) {
            FOut += pm ? rest.mid(3, 2) : rest.left(2);
            // One less than the marker's length, as the loop adds the last step; the branches
            // below do the same.
            i += 4;
        } else if (rest.startsWith("a/p", Qt::CaseInsensitive)) {
            FOut += pm ? rest[2] : rest[0];
            i += 2;
        } else if (rest.startsWith("ampm", Qt::CaseInsensitive)) {
            FOut += pm ? FFs.TimePMString : FFs.TimeAMString;
            i += 3;
        } else {
            FOut += f[i];
        }
    }

    const TFormatSettings &FFs;
    QString FOut;
    int FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMin = 0, FSec = 0, FMSec = 0, FDayOfWeek = 0;
};

} // namespace

QString FormatDateTime(const QString &format, TDateTime value)
{
    return FormatDateTime(format, value, FormatSettings());
}

QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &fs)
{
    return TDateTimeWriter(value, fs).Write(format);
}

QString DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }
QString DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }
QString TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }

// ---------------------------------------------------------------- StrToDate, StrToTime

namespace {

class TDateScanner {
public:
    // Keeps a reference to the text, which must outlive the scanner. Scans move the position
    // forward and do not restore it on failure, so a second attempt needs Rewind first.
    TDateScanner(const QString &s, const TFormatSettings &fs) : FS(s), FFs(fs) {}

    bool AtEnd() { SkipBlanks(); return FPos >= FS.size(); }
    qsizetype Pos() const { return FPos; }
    void Rewind() { FPos = 0; }

    bool ScanDate(TDateTime &date)
    {
        int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
        // At least two numbers with the date separator between them; blanks may stand around each
        // part.
        if (!Number(n1, l1) || !Char(FFs.DateSeparator) || !Number(n2, l2))
            return false;
        int y = 0, m = 0, d = 0;
        const QChar order = DateOrder();
        if (Char(FFs.DateSeparator)) {
            if (!Number(n3, l3))
                return false;
            int yearLength;
            if (order == 'y') { y = n1; yearLength = l1; m = n2; d = n3; }
            else if (order == 'd') { y = n3; yearLength = l3; m = n2; d = n1; }
            else { y = n3; yearLength = l3; m = n1; d = n2; }
            // Decided by the digits typed, not by the value: "24" is moved into the century
            // window, "0024" stays the year 24.
            if (yearLength <= 2)
                y = WindowedYear(y);
        } else {
            int unused;
            // Two numbers alone are a day and a month of the current year.
            DecodeDate(Date(), y, unused, unused);
            if (order == 'd') { d = n1; m = n2; } else { m = n1; d = n2; }
        }
        // Swallows an optional separator at the end, so the result does not matter.
        Char(FFs.DateSeparator);
        return TryEncodeDate(y, m, d, date);
    }

    bool ScanTime(TDateTime &time)
    {
        // The marker may stand before or after the time; the end is looked at only when none was
        // found in front.
        int baseHour = AmPm();
        int hour = 0, min = 0, sec = 0, msec = 0, len = 0;
        if (!Number(hour, len))
            return false;
        if (Char(FFs.TimeSeparator)) {
            if (!Number(min, len))
                return false;
            if (Char(FFs.TimeSeparator)) {
                if (!Number(sec, len))
                    return false;
                if (Char(FFs.DecimalSeparator) && !Number(msec, len))
                    return false;
            }
        }
        if (baseHour < 0)
            baseHour = AmPm();
        if (baseHour >= 0) {
            // With a marker the hour must lie between 1 and 12. The remainder then turns 12 am
            // into 0, 12 pm into 12 and 3 pm into 15.
            if (hour == 0 || hour > 12)
                return false;
            hour = hour % 12 + baseHour;
        }
        return TryEncodeTime(hour, min, sec, msec, time);
    }

private:
    void SkipBlanks()
    {
        while (FPos < FS.size() && FS[FPos] == ' ')
            ++FPos;
    }

    bool Number(int &value, int &length)
    {
        SkipBlanks();
        value = 0;
        length = 0;
        // Stops after four digits. A fifth stays in the text, where the next separator or end
        // check fails on it.
        while (FPos < FS.size() && FS[FPos] >= '0' && FS[FPos] <= '9' && length < 4) {
            value = value * 10 + (FS[FPos++].unicode() - '0');
            ++length;
        }
        return length > 0;
    }

    bool Char(QChar c)
    {
        SkipBlanks();
        if (FPos < FS.size() && FS[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }

    bool Text(const QString &t)
    {
        // An empty marker in the settings must not match, or every time would be read as marked.
        if (!t.isEmpty() && FS.mid(FPos, t.size()).compare(t, Qt::CaseInsensitive) == 0) {
            FPos += t.size();
            return true;
        }
        return false;
    }

    int AmPm()
    {
        SkipBlanks();
        // The settings' marker and the plain English one are both accepted, in any letter case.
        if (Text(FFs.TimeAMString) || Text("AM"))
            return 0;
        if (Text(FFs.TimePMString) || Text("PM"))
            return 12;
        return -1;
    }

    // The first of d, m and y in the short date format; month first when none is there.
    QChar DateOrder() const
    {
        for (QChar c : FFs.ShortDateFormat) {
            const QChar l = c.toLower();
            if (l == 'd' || l == 'm' || l == 'y')
                return l;
        }
        return 'm';
    }

    int WindowedYear(int y) const
    {
        int currentYear, unused;
        DecodeDate(Date(), currentYear, unused, unused);
        // With 2024 as the current year and a window of 50 the start is 1974. 80 becomes 1980; 30
        // first becomes 1930, which lies before the start, and so moves to 2030.
        const int start = currentYear - FFs.TwoDigitYearCenturyWindow;
        y += start / 100 * 100;
        if (FFs.TwoDigitYearCenturyWindow > 0 && y < start)
            y += 100;
        return y;
    }

    const QString &FS;
    const TFormatSettings &FFs;
    qsizetype FPos = 0;
};

// In a negative date the time counts away from zero: day -2 at six in the morning is -2.25, not
// -1.75.
TDateTime Compose(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

} // namespace

bool TryStrToDate(const QString &s, TDateTime &value)
{
    return TryStrToDate(s, value, FormatSettings());
}

bool TryStrToDate(const QString &s, TDateTime &value, const TFormatSettings &fs)
{
    TDateScanner scan(s, fs);
    TDateTime date = 0;
    // Text after the date, other than blanks, makes the whole input invalid.
    if (!scan.ScanDate(date) || !scan.AtEnd())
        return false;
    value = date;
    return true;
}

TDateTime StrToDate(const QString &s)
{
    return StrToDate(s, FormatSettings());
}

TDateTime StrToDate(const QString &s, const TFormatSettings &fs)
{
    TDateTime value = 0;
    if (!TryStrToDate(s, value, fs))
        RaiseInvalid(s, "date");
    return value;
}

TDateTime StrToTime(const QString &s)
{
    TDateScanner scan(s, FormatSettings());
    TDateTime time = 0;
    if (!scan.ScanTime(time) || !scan.AtEnd())
        RaiseInvalid(s, "time");
    return time;
}

TDateTime StrToDateTime(const QString &s)
{
    TDateScanner scan(s, FormatSettings());
    TDateTime date = 0, time = 0;
    // A date may stand alone or be followed by a time. AtEnd is asked first, so that a missing
    // time is not taken for a faulty one.
    if (scan.ScanDate(date) && (scan.AtEnd() || (scan.ScanTime(time) && scan.AtEnd())))
        return Compose(date, time);
    // "10:30" fails as a date after its first number has been read, so the time scan has to start
    // again from the beginning.
    scan.Rewind();
    if (scan.ScanTime(time) && scan.AtEnd())
        return time;
    RaiseInvalid(s, "date and time");
}
