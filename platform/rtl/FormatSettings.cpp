/*
 * Builds the process-wide format settings from the workstation's locale and hands them out as one
 * shared object. Qt's patterns are rewritten letter by letter into the runtime's, and in the short
 * date and both time patterns the locale's separator becomes the placeholder / or :, which
 * FormatDateTime turns back into the separator stored beside it. The first call of
 * FormatSettings() reads the locale; ResetFormatSettings() reads it again into the same object.
 */
#include "platform/rtl/FormatSettings.h"
#include <QLocale>

namespace {

bool IsFormatLetter(QChar c) { return c.isLetter(); }

// Qt's pattern letters to the runtime's: M is the month, m the minute (n here), AP the am/pm marker.
QString QtToRuntimePattern(const QString &qt, QChar separator, QChar placeholder)
{
    QString out;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        const QChar c = qt[i];
        if (c == '\'') {
            const qsizetype end = qt.indexOf('\'', i + 1);
            const qsizetype last = end < 0 ? qt.size() - 1 : end;
            out += '"' + qt.mid(i + 1, last - i - 1) + '"';
            // Lands on the closing quote, so the loop's own step moves past it and quoted letters
            // are not translated.
            i = last;
        } else if (c == 'M') {
            out += 'm';
        } else if (c == 'm') {
            out += 'n';
        } else if (c == 'H') {
            // The runtime picks the 12-hour clock by the am/pm marker in the pattern, so H and h
            // can share one letter.
            out += 'h';
        } else if (c == 'A' || c == 'a') {
            out += "ampm";
            if (i + 1 < qt.size() && (qt[i + 1] == 'P' || qt[i + 1] == 'p'))
                ++i;
        } else if (c == 't') {
            // time zones have no place in these formats
        } else if (!separator.isNull() && c == separator) {
            out += placeholder;
        } else {
            out += c;
        }
    }
    // Dropping a time zone letter can leave a blank behind: "HH:mm:ss t" gives "hh:nn:ss ".
    return out.trimmed();
}

QChar FirstSeparator(const QString &pattern)
{
    for (QChar c : pattern)
        if (!IsFormatLetter(c) && c != '\'' && c != ' ')
            return c;
    return {};
}

bool HasNumericMonth(const QString &pattern)
{
    // "d/M/yy" and "dd/MM/yyyy" pass; "d MMM yyyy" does not, as its month is a name.
    const qsizetype at = pattern.indexOf('M');
    return at >= 0 && !pattern.mid(at).startsWith("MMM");
}

} // namespace

TFormatSettings TFormatSettings::FromSystemLocale()
{
    const QLocale locale = QLocale::system();
    TFormatSettings fs;
    if (!locale.decimalPoint().isEmpty())
        fs.DecimalSeparator = locale.decimalPoint().at(0);
    if (!locale.groupSeparator().isEmpty())
        fs.ThousandSeparator = locale.groupSeparator().at(0);

    // A locale without a numeric short date (the C locale) keeps the defaults: dates are typed as numbers.
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    if (HasNumericMonth(shortDate) && !FirstSeparator(shortDate).isNull()) {
        fs.DateSeparator = FirstSeparator(shortDate);
        fs.ShortDateFormat = QtToRuntimePattern(shortDate, fs.DateSeparator, '/');
    }
    // The null separator switches the placeholder branch off, so punctuation in the long date is
    // copied as it stands.
    fs.LongDateFormat = QtToRuntimePattern(locale.dateFormat(QLocale::LongFormat), {}, {});

    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    if (!FirstSeparator(shortTime).isNull())
        fs.TimeSeparator = FirstSeparator(shortTime);
    fs.ShortTimeFormat = QtToRuntimePattern(shortTime, fs.TimeSeparator, ':');
    fs.LongTimeFormat = QtToRuntimePattern(locale.timeFormat(QLocale::LongFormat), fs.TimeSeparator, ':');
    fs.TimeAMString = locale.amText();
    fs.TimePMString = locale.pmText();

    for (int m = 1; m <= 12; ++m) {
        fs.ShortMonthNames << locale.monthName(m, QLocale::ShortFormat);
        fs.LongMonthNames << locale.monthName(m, QLocale::LongFormat);
    }
    // Qt counts Monday as 1 and Sunday as 7; the runtime's lists start on Sunday.
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;
        fs.ShortDayNames << locale.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames << locale.dayName(qtDay, QLocale::LongFormat);
    }
    return fs;
}

TFormatSettings &FormatSettings()
{
    static TFormatSettings settings = TFormatSettings::FromSystemLocale();
    return settings;
}

void ResetFormatSettings()
{
    // Assigns into the existing object, so references taken earlier stay valid and see the new
    // values.
    FormatSettings() = TFormatSettings::FromSystemLocale();
}
