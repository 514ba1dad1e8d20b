#pragma once
// The runtime's general rules: exceptions, number and date conversions, trimming.
// Every conversion reads the process-wide format settings unless given its own.
#include <QString>
#include <QStringList>
#include <exception>
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/DateTime.h"

// The general exception class: one message, nothing else.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }
private:
    QString FMessage;
    QByteArray FUtf8;
};

class EConvertError : public Exception { public: using Exception::Exception; };
class EVariantError : public Exception { public: using Exception::Exception; };
class EInOutError : public Exception { public: using Exception::Exception; };
class EDatabaseError : public Exception { public: using Exception::Exception; };
// Floating-point division by zero, raised where the division would otherwise give an infinity.
class EZeroDivide : public Exception { public: using Exception::Exception; };
// A position outside a list (parameters, grid columns).
class EListError : public Exception { public: using Exception::Exception; };
inline EListError ListIndexError(int index) { return EListError(QString("List index out of bounds (%1)").arg(index)); }
// An object taken as a class it is not of.
class EInvalidCast : public Exception { public: using Exception::Exception; };

// Characters up to 32 (blanks and control characters) count as blank.
QString Trim(const QString &s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);

QString IntToStr(qint64 value);
// Optional sign and decimal digits, surrounding blanks allowed; "$"-prefixed hex too. Else EConvertError.
int StrToInt(const QString &s);
qint64 StrToInt64(const QString &s);
bool TryStrToInt64(const QString &s, qint64 &value);
bool TryStrToInt(const QString &s, int &value);
int StrToIntDef(const QString &s, int def);
// An optional sign and decimal digits, nothing else (no blanks, no "$" hexadecimal).
bool IsDecimalInteger(const QString &s);
// StrToInt restricted to decimal integers; anything else raises EConvertError.
int StrToDecimalInt(const QString &s);

// General format, 15 significant digits, the settings' decimal separator, no thousands separators.
QString FloatToStr(long double value);
QString FloatToStr(long double value, const TFormatSettings &fs);
// Text to number under the settings' decimal separator; anything else raises EConvertError.
long double StrToFloat(const QString &s);
long double StrToFloat(const QString &s, const TFormatSettings &fs);
// A value narrowed to a Double; one past a double's range raises EConvertError, as the assignment
// to a Double overflows.
double ToDouble(long double value);
bool TryStrToFloat(const QString &s, long double &value);
bool TryStrToFloat(const QString &s, long double &value, const TFormatSettings &fs);
// Text in the C locale ("1.5", "-2e3", " 7 ", "inf") to a double, exactly as QStringView::toDouble
// reads it; quicker for plain decimals.
bool TryCTextToDouble(QStringView text, double &value);

// Patterns of "0", "#", ".", ",", "E+", quoted literals and up to three ";" sections.
QString FormatFloat(const QString &format, long double value);
QString FormatFloat(const QString &format, long double value, const TFormatSettings &fs);

// d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes after h), yy yyyy, h hh, n nn, s ss, z zzz,
// am/pm a/p ampm, c t tt, quoted literals, "/" and ":" as the settings' separators.
QString FormatDateTime(const QString &format, TDateTime value);
QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &fs);

// Driven by the short date format's order of day, month and year and the date separator.
TDateTime StrToDate(const QString &s);
TDateTime StrToDate(const QString &s, const TFormatSettings &fs);
bool TryStrToDate(const QString &s, TDateTime &value);
bool TryStrToDate(const QString &s, TDateTime &value, const TFormatSettings &fs);
TDateTime StrToDateTime(const QString &s);
TDateTime StrToTime(const QString &s);
QString DateToStr(TDateTime value);
QString DateTimeToStr(TDateTime value);
QString TimeToStr(TDateTime value);

// Only the letters a to z and A to Z change; every other character stays as it is.
QChar UpCase(QChar c);
QString UpperCase(const QString &s);
QString LowerCase(const QString &s);
// Case-insensitive replacement of every occurrence, scanning once left to right.
QString StringReplaceAllIgnoreCase(const QString &s, const QString &oldPattern, const QString &newPattern);
// a equals b without regard to case, exactly as QString::compare with Qt::CaseInsensitive tells;
// quicker for the ASCII names of fields, parameters and providers.
bool SameText(QStringView a, QStringView b);
