/*
 * Builds complete settings with Spanish names for the conversion tests; CommaSettings() starts
 * from PointSettings() and swaps the two number separators.
 */
#pragma once
// Fixed format settings, so that no case depends on the workstation's locale.
#include "platform/rtl/FormatSettings.h"

inline TFormatSettings PointSettings()
{
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ',';
    fs.DateSeparator = '/';
    fs.TimeSeparator = ':';
    // In the date patterns mm is the month; the time patterns below write minutes as nn.
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.LongDateFormat = "dddd, d 'de' mmmm 'de' yyyy";
    fs.ShortTimeFormat = "hh:nn";
    fs.LongTimeFormat = "hh:nn:ss";
    fs.TimeAMString = "a.m.";
    fs.TimePMString = "p.m.";
    fs.ShortMonthNames = QStringList{ "ene", "feb", "mar", "abr", "may", "jun",
                                      "jul", "ago", "sep", "oct", "nov", "dic" };
    fs.LongMonthNames = QStringList{ "enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                     "agosto", "septiembre", "octubre", "noviembre", "diciembre" };
    // Both day lists start on Sunday, in step with DayOfWeek(), where Sunday is 1: entry 0 belongs
    // to day 1.
    fs.ShortDayNames = QStringList{ "dom", "lun", "mar", "mié", "jue", "vie", "sáb" };
    fs.LongDayNames = QStringList{ "domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado" };
    return fs;
}

inline TFormatSettings CommaSettings()
{
    TFormatSettings fs = PointSettings();
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    return fs;
}
