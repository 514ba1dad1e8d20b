/*
 * Sorts a QVariant into Empty, Null, text, date or number and converts it to the type a caller
 * asks for. The conversions share one order: Empty and Null are settled first, then text is
 * parsed, and what remains goes through NumberOf. Kinds with no conversion end in RaiseCast, which
 * puts the variant's type name in an EVariantError. Comparison is built on the same conversions,
 * and VarSameValue turns their errors into a plain "not equal".
 */
#include "platform/rtl/Variants.h"
#include "platform/rtl/SysUtils.h"
#include <cmath>

namespace {

bool IsText(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QChar || id == QMetaType::QByteArray;
}

bool IsDateLike(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime;
}

QString TypeName(const QVariant &v)
{
    if (VarIsEmpty(v)) return "Empty";
    if (VarIsNull(v)) return "Null";
    if (IsText(v)) return "String";
    if (IsDateLike(v)) return "Date";
    // Boolean and Double are tested before VarIsNumeric, which accepts them too and would name
    // them Int64.
    if (v.metaType().id() == QMetaType::Bool) return "Boolean";
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) return "Double";
    return VarIsNumeric(v) ? "Int64" : QString::fromLatin1(v.metaType().name());
}

[[noreturn]] void RaiseCast(const QVariant &v, const char *target)
{
    throw EVariantError(QString("Could not convert variant of type (%1) into type (%2)")
                            .arg(TypeName(v), QString::fromLatin1(target)));
}

TDateTime DateLikeToDateTime(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate: return QDateToDateTime(v.toDate());
    // A time alone is set on 30 December 1899, day zero of TDateTime, so that 18:00 becomes 0.75.
    case QMetaType::QTime: return QDateTimeToDateTime(QDateTime(QDate(1899, 12, 30), v.toTime()));
    default: return QDateTimeToDateTime(v.toDateTime());
    }
}

// The variant's own number, for the numeric, boolean and date kinds (true counts as -1).
long double NumberOf(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool() ? -1 : 0;
    case QMetaType::LongLong: return v.toLongLong();
    case QMetaType::ULongLong: return v.toULongLong();
    default: return IsDateLike(v) ? DateLikeToDateTime(v) : v.toDouble();
    }
}

} // namespace

QVariant Unassigned() { return QVariant(); }
// A variant holding nullptr is valid and yet isNull(), which is what tells Null from the invalid
// variant used for Empty.
QVariant Null() { return QVariant::fromValue(nullptr); }

bool VarIsEmpty(const QVariant &v) { return !v.isValid(); }
bool VarIsNull(const QVariant &v) { return v.isValid() && v.isNull(); }
bool VarIsClear(const QVariant &v) { return !v.isValid() || v.isNull(); }

// Booleans count as numbers but dates do not, so conversions that also accept dates test
// IsDateLike beside this.
bool VarIsNumeric(const QVariant &v)
{
    if (VarIsClear(v))
        return false;
    switch (v.metaType().id()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool VarIsStr(const QVariant &v) { return !VarIsClear(v) && IsText(v); }

QString VarToStr(const QVariant &v)
{
    if (VarIsClear(v))
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool() ? "True" : "False";
    // Floating-point values go through FloatToStr to get the settings' decimal separator, which
    // toString() would ignore: 1.5 can give "1,5".
    case QMetaType::Double: case QMetaType::Float: return FloatToStr(v.toDouble());
    case QMetaType::QDate: return DateToStr(DateLikeToDateTime(v));
    case QMetaType::QTime: return TimeToStr(DateLikeToDateTime(v));
    case QMetaType::QDateTime: return DateTimeToStr(DateLikeToDateTime(v));
    default: return v.toString();
    }
}

long double VarToFloat(const QVariant &v)
{
    if (VarIsEmpty(v))
        return 0;
    if (VarIsNull(v))
        RaiseCast(v, "Double");
    if (IsText(v)) {
        long double value = 0;
        if (!TryStrToFloat(v.toString(), value))
            RaiseCast(v, "Double");
        return value;
    }
    if (!VarIsNumeric(v) && !IsDateLike(v))
        RaiseCast(v, "Double");
    return NumberOf(v);
}

qint64 VarToInt(const QVariant &v)
{
    if (VarIsEmpty(v))
        return 0;
    if (VarIsNull(v))
        RaiseCast(v, "Int64");
    const int id = v.metaType().id();
    // These are returned directly, with no detour through floating point.
    if (id == QMetaType::LongLong || id == QMetaType::ULongLong)
        return v.toLongLong();
    if (IsText(v)) {
        qint64 value = 0;
        long double f = 0;
        // Whole numbers are tried first to keep every digit of a long one. Other numeric text is
        // rounded: with "." as the decimal separator, "2.5" gives 2 and "3.5" gives 4.
        if (TryStrToInt64(v.toString(), value))
            return value;
        if (!TryStrToFloat(v.toString(), f))
            RaiseCast(v, "Int64");
        return std::llrint(f);
    }
    if (!VarIsNumeric(v) && !IsDateLike(v))
        RaiseCast(v, "Int64");
    // Fractions round to the nearest even integer, as variant casts do.
    return std::llrint(NumberOf(v));
}

TDateTime VarToDateTime(const QVariant &v)
{
    if (VarIsEmpty(v))
        return 0;
    if (VarIsNull(v))
        RaiseCast(v, "Date");
    if (IsText(v)) {
        try {
            return StrToDateTime(v.toString());
        } catch (const EConvertError &) {
            // The parser's EConvertError is replaced, so callers have one exception class to catch
            // for a failed cast.
            RaiseCast(v, "Date");
        }
    }
    if (!VarIsNumeric(v) && !IsDateLike(v))
        RaiseCast(v, "Date");
    // A number is taken as a count of days: 1.5 is noon on 31 December 1899.
    return double(NumberOf(v));
}

bool VarToBool(const QVariant &v)
{
    if (VarIsEmpty(v))
        return false;
    if (VarIsNull(v))
        RaiseCast(v, "Boolean");
    if (IsText(v)) {
        const QString s = Trim(v.toString());
        // The words are matched before any number is tried; after that "0" is false and "2" is
        // true. Other text raises.
        if (s.compare("True", Qt::CaseInsensitive) == 0) return true;
        if (s.compare("False", Qt::CaseInsensitive) == 0) return false;
        long double f = 0;
        if (!TryStrToFloat(s, f))
            RaiseCast(v, "Boolean");
        return f != 0;
    }
    // Dates are refused here, unlike in the number conversions, because IsDateLike is not
    // consulted.
    if (!VarIsNumeric(v))
        RaiseCast(v, "Boolean");
    return NumberOf(v) != 0;
}

QVariant VarFromDateTime(TDateTime value)
{
    return QVariant(DateTimeToQDateTime(value));
}

bool VarSameValue(const QVariant &a, const QVariant &b)
{
    // Empty and Null are told apart here, while VarCompareValue returns 0 for that pair.
    if (VarIsEmpty(a) || VarIsEmpty(b))
        return VarIsEmpty(a) && VarIsEmpty(b);
    if (VarIsNull(a) || VarIsNull(b))
        return VarIsNull(a) && VarIsNull(b);
    try {
        return VarCompareValue(a, b) == 0;
    } catch (const EVariantError &) {
        // Values that cannot be compared, such as "abc" and 5, are simply different.
        return false;
    }
}

int VarCompareValue(const QVariant &a, const QVariant &b)
{
    // Empty and Null sort before every value and equal each other.
    if (VarIsClear(a) || VarIsClear(b))
        return VarIsClear(a) == VarIsClear(b) ? 0 : VarIsClear(a) ? -1 : 1;
    // Two texts are compared by character code and case, even when both look like numbers: "10"
    // sorts before "9". With a number on one side both are converted, so "10" against 9 gives 1.
    if (IsText(a) && IsText(b)) {
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const long double x = VarToFloat(a);
    const long double y = VarToFloat(b);
    return x < y ? -1 : x > y ? 1 : 0;
}
