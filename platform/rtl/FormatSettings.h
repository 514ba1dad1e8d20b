#pragma once
// The process-wide format settings: one object, read by every conversion of the runtime.
#include <QChar>
#include <QString>
#include <QStringList>

struct TFormatSettings {
    QChar DecimalSeparator = '.';
    QChar ThousandSeparator = ',';
    QChar DateSeparator = '/';
    QChar TimeSeparator = ':';
    QString ShortDateFormat = "dd/MM/yyyy";
    QString LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
    QString ShortTimeFormat = "hh:nn";
    QString LongTimeFormat = "hh:nn:ss";
    QString TimeAMString = "a.m.";
    QString TimePMString = "p.m.";
    QStringList ShortMonthNames;   // 12 entries, January first
    QStringList LongMonthNames;
    QStringList ShortDayNames;     // 7 entries, Sunday first
    QStringList LongDayNames;
    int TwoDigitYearCenturyWindow = 50;   // two-digit years fall within this many years before today

    // The workstation's locale, as the process starts with it.
    static TFormatSettings FromSystemLocale();
};

TFormatSettings &FormatSettings();
// Back to the workstation's locale (tests change the settings and restore them).
void ResetFormatSettings();
