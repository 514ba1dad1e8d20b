// Dates, calendars and stopwatches of the support library.
#include "support/UGnLibre.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Stopwatch starts, one table for the whole loaded module, shared by every data module.
std::array<TDateTime, 5> gArrCronometros{};

// Stopwatches are numbered from 1: numbers 1 to 5 map to slots 0 to 4, and any other number gives
// a null pointer that callers must check.
TDateTime *SlotCronometro(quint8 pByCronometro)
{
    return pByCronometro >= 1 && pByCronometro <= gArrCronometros.size() ? &gArrCronometros[pByCronometro - 1]
                                                                          : nullptr;
}

// Day counts are 16-bit: spans beyond that range stop at its ends rather than wrap into nonsense.
qint16 ToSmallInt(qint64 value)
{
    // For example, 40000 days comes back as 32767. The clamp works on 64 bits, before the
    // narrowing.
    return qint16(std::clamp<qint64>(value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

struct TFechaPartes {
    quint16 Ano, Mes, Dia;
};

TFechaPartes Partes(TDateTime fecha)
{
    int y, m, d;
    DecodeDate(fecha, y, m, d);
    return { quint16(y), quint16(m), quint16(d) };
}

qint64 Formula360(const TFechaPartes &ini, const TFechaPartes &fin)
{
    // Every month counts 30 days and every year 360. The first day is not counted: 15 January to
    // 20 March of one year is 30 * 2 + 5 = 65, and callers add 1 when both ends count.
    return 360 * (qint64(fin.Ano) - ini.Ano) + 30 * (qint64(fin.Mes) - ini.Mes) + (qint64(fin.Dia) - ini.Dia);
}

// Row is the month number minus 1; column 0 holds the full name and column 1 the abbreviation.
const char *const NombresMes[12][2] = {
    { "ENERO", "ENE" },      { "FEBRERO", "FEB" },   { "MARZO", "MAR" },      { "ABRIL", "ABR" },
    { "MAYO", "MAY" },       { "JUNIO", "JUN" },     { "JULIO", "JUL" },      { "AGOSTO", "AGO" },
    { "SEPTIEMBRE", "SEP" }, { "OCTUBRE", "OCT" },   { "NOVIEMBRE", "NOV" },  { "DICIEMBRE", "DIC" },
};

} // namespace

quint16 TDtmGnLibre::Year(TDateTime pTDFecha) { return Partes(pTDFecha).Ano; }
quint16 TDtmGnLibre::Month(TDateTime pTDFecha) { return Partes(pTDFecha).Mes; }
quint16 TDtmGnLibre::Day(TDateTime pTDFecha) { return Partes(pTDFecha).Dia; }

TDateTime TDtmGnLibre::EneroPrimero(TDateTime pDTFecha)
{
    return EncodeDate(Year(pDTFecha), 1, 1);
}

TDateTime TDtmGnLibre::DiciembreUltimo(TDateTime pDTFecha)
{
    return EncodeDate(Year(pDTFecha), 12, 31);
}

TDateTime TDtmGnLibre::PrimerDiaDelMes(TDateTime pDTFecha)
{
    const TFechaPartes p = Partes(pDTFecha);
    return EncodeDate(p.Ano, p.Mes, 1);
}

TDateTime TDtmGnLibre::UltimoDiaDelMes(TDateTime pDTFecha)
{
    // Goes to the next month, back to its first day, then back one day. Adding the month shortens
    // the day where needed, so no month is skipped: 31 January gives 28 or 29 February, then 1
    // February, then 31 January.
    return PrimerDiaDelMes(SumaAFecha(1, 'M', pDTFecha, false)) - 1.0;
}

bool TDtmGnLibre::EsBisiesto(quint16 Year)
{
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

// Accepts months outside 1 to 12 by carrying them into the year, and shortens a day that the
// resulting month lacks, which is what lets SumaAFecha add months and years by plain addition.
TDateTime TDtmGnLibre::EncodeDateC(qint16 pSmAno, qint16 pSmMes, qint16 pSmDia)
{
    int ano = pSmAno, mes = pSmMes, dia = pSmDia;
    // The direction is fixed once from the sign of the month; 0 counts as backwards. Month 14 of
    // 2023 becomes February 2024, month 0 becomes December 2022, and month -1 becomes November
    // 2022.
    const int sentido = mes > 0 ? 1 : -1;
    while (mes < 1 || mes > 12) {
        ano += sentido;
        mes -= 12 * sentido;
    }
    // This must follow the carry, since the leap-year test needs the final year. Only days up to
    // 31 are shortened; other invalid days reach EncodeDate unchanged.
    if (mes == 2 && dia >= 29 && dia <= 31)
        dia = EsBisiesto(quint16(ano)) ? 29 : 28;
    else if ((mes == 4 || mes == 6 || mes == 9 || mes == 11) && dia == 31)
        dia = 30;
    return EncodeDate(ano, mes, dia);
}

TDateTime TDtmGnLibre::SumaAFecha(qint16 pSmCantidad, QChar pChUnidad, TDateTime pTDFecha, bool pBoAjusteUnDia)
{
    // The extra day is added before the date is split, which matters for months: 31 January plus
    // one month gives the end of February, but with the adjustment it starts from 1 February and
    // gives 1 March.
    const TDateTime fecha = pBoAjusteUnDia ? pTDFecha + 1.0 : pTDFecha;
    const TFechaPartes p = Partes(fecha);
    switch (UpCase(pChUnidad).unicode()) {
    // Days and weeks keep the time of day; months and years are rebuilt from the date parts alone
    // and lose it.
    case 'D': return fecha + pSmCantidad;
    case 'S': return fecha + 7.0 * pSmCantidad;
    case 'M': return EncodeDateC(qint16(p.Ano), qint16(p.Mes + pSmCantidad), qint16(p.Dia));
    case 'A':
    case 'Y': return EncodeDateC(qint16(p.Ano + pSmCantidad), qint16(p.Mes), qint16(p.Dia));
    default: throw Exception(QStringLiteral("Unidad de Tiempo inválida para la función SumaAFecha"));
    }
}

TDateTime TDtmGnLibre::SumaAFechaComerc(qint16 pSmCantidad, QChar pChUnidad, TDateTime pTDFecha, bool pBoAjusteUnDia,
                                        QChar pChTipoCalen)
{
    // The special count applies to days in calendar 'C' only, and that letter must be upper case,
    // while the unit may be in either case.
    if (UpCase(pChUnidad) != 'D' || pChTipoCalen != 'C')
        return SumaAFecha(pSmCantidad, pChUnidad, pTDFecha, pBoAjusteUnDia);
    // A commercial month has no 31st: every 31st on the way is stepped over once.
    const TDateTime fecha = pBoAjusteUnDia ? pTDFecha + 1.0 : pTDFecha;
    // Both the start and the day pSmCantidad later are examined. From 30 January plus 1, the 31st
    // is found once and the result is 1 February. With a negative quantity the loop does not run,
    // leaving a plain subtraction.
    int dias31 = 0;
    for (int paso = 0; paso <= pSmCantidad; ++paso)
        if (Day(fecha + paso) == 31)
            ++dias31;
    return fecha + pSmCantidad + dias31;
}

void TDtmGnLibre::ValidarLimFecCalComInic(quint16 &pWoYear, quint16 &pWoMonth, quint16 &pWoDay)
{
    Q_UNUSED(pWoYear);
    Q_UNUSED(pWoMonth);
    // For start dates: unlike ValidarLimFecCalCom, it leaves the last day of February as it is.
    if (pWoDay == 31)
        pWoDay = 30;
}

void TDtmGnLibre::ValidarLimFecCalCom(quint16 &pWoYear, quint16 &pWoMonth, quint16 &pWoDay)
{
    if (pWoMonth == 2) {
        // The last day of February counts as day 30, so a full February has 30 days. In a leap
        // year 28 February is not the last day and stays 28.
        if (pWoDay == (EsBisiesto(pWoYear) ? 29 : 28))
            pWoDay = 30;
    } else if (pWoDay == 31) {
        pWoDay = 30;
    }
}

// Counts days with both ends included. Only the first character of the type matters, in upper
// case: 'A' counts real days, 'C' counts months of 30 days, and anything else, an empty text
// included, gives 0.
qint16 TDtmGnLibre::DiasEntre(TDateTime pDTFechaIni, TDateTime pDTFechaFin, const QString &pStTipoDeCalentario)
{
    const QChar calendario = pStTipoDeCalentario.isEmpty() ? QChar() : pStTipoDeCalentario[0];
    if (calendario == 'A')
        return ToSmallInt(DaysBetween(pDTFechaIni, pDTFechaFin) + 1);
    if (calendario != 'C')
        return 0;
    TFechaPartes ini = Partes(pDTFechaIni), fin = Partes(pDTFechaFin);
    // True when the span runs from the last day of one February to the day before the last of
    // another, such as 28 February 2023 to 28 February 2024. The equality tests compare whole
    // date-times, so a time of day on either date makes it false.
    const bool aniversarioFebrero = Month(pDTFechaIni) == 2 && Month(pDTFechaFin) == 2
        && pDTFechaIni == UltimoDiaDelMes(pDTFechaIni) && pDTFechaFin + 1.0 == UltimoDiaDelMes(pDTFechaFin);
    if (aniversarioFebrero) {
        // Moving the end on by one day already counts it, so no 1 is added below. In the example
        // both days become 30 and the result is exactly 360.
        ++fin.Dia;
        ValidarLimFecCalCom(ini.Ano, ini.Mes, ini.Dia);
        ValidarLimFecCalCom(fin.Ano, fin.Mes, fin.Dia);
        return ToSmallInt(Formula360(ini, fin));
    }
    // A February start keeps its real day here: 28 February to 31 March 2023 is 30 + (30 - 28) + 1
    // = 33.
    if (ini.Mes != 2)
        ValidarLimFecCalCom(ini.Ano, ini.Mes, ini.Dia);
    ValidarLimFecCalCom(fin.Ano, fin.Mes, fin.Dia);
    return ToSmallInt(Formula360(ini, fin) + 1);
}

qint16 TDtmGnLibre::DiasEntreConsol(TDateTime pDTFechaIni, TDateTime pDTFechaFin, const QString &pStTipoDeCalentario)
{
    const QChar calendario = pStTipoDeCalentario.isEmpty() ? QChar() : pStTipoDeCalentario[0];
    // Adds 1 before cutting to whole days and keeps the sign: 10 January back to 8 January gives
    // -1.
    if (calendario == 'A')
        return ToSmallInt(qint64(std::trunc(pDTFechaFin - pDTFechaIni + 1)));
    if (calendario != 'C')
        return 0;
    TFechaPartes ini = Partes(pDTFechaIni), fin = Partes(pDTFechaFin);
    const bool aniversarioFebrero = Month(pDTFechaIni) == 2 && Month(pDTFechaFin) == 2
        && pDTFechaIni == UltimoDiaDelMes(pDTFechaIni) && pDTFechaFin + 1.0 == UltimoDiaDelMes(pDTFechaFin);
    if (aniversarioFebrero)
        ++fin.Dia;
    // The start is adjusted the same way in every case, so a February start keeps its day number
    // even in the anniversary case, where DiasEntre turns it into 30.
    ValidarLimFecCalComInic(ini.Ano, ini.Mes, ini.Dia);
    ValidarLimFecCalCom(fin.Ano, fin.Mes, fin.Dia);
    return ToSmallInt(Formula360(ini, fin) + (aniversarioFebrero ? 0 : 1));
}

TDateTime TDtmGnLibre::SumaATiempo(qint16 pSmCantidad, QChar pChUnidad, TDateTime pTDTiempo)
{
    int h, n, s, z;
    DecodeTime(pTDTiempo, h, n, s, z);
    // An unknown unit leaves this at 0, and the time comes back unchanged instead of raising.
    qint64 unidad = 0;
    switch (UpCase(pChUnidad).unicode()) {
    case 'H': unidad = 3600000; break;
    case 'M': unidad = 60000; break;
    case 'S': unidad = 1000; break;
    case 'L': unidad = 1; break;
    default: break;
    }
    // Before midnight or from 24 hours on, some part falls out of range and the encoder refuses it.
    const qint64 ms = qint64(h) * 3600000 + n * 60000 + s * 1000 + z + pSmCantidad * unidad;
    // Splits the total back into parts: 10:59:30 plus 45 seconds is 39615000 ms, which gives
    // 11:00:15.
    return EncodeTime(int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
}

QString TDtmGnLibre::TimeEllapsed(TDateTime pDtHorInic, TDateTime pDtHorFina)
{
    // To the nearest millisecond: a difference of date-times is never exact, and cutting it
    // would show a span of exactly 4 seconds as 3 about half of the time.
    const qint64 span = std::llround((pDtHorFina - pDtHorInic) * 86400000.0);
    // Each unit is taken from what the larger ones leave: 90061000 ms gives "1D:1H:1M:1S.".
    // Leftover milliseconds are dropped.
    const qint64 dias = span / 86400000;
    const qint64 horas = (span - dias * 86400000) / 3600000;
    const qint64 resto = span - dias * 86400000 - horas * 3600000;
    const qint64 minutos = resto / 60000;
    const qint64 segundos = (resto - minutos * 60000) / 1000;
    return IntToStr(dias) + "D:" + IntToStr(horas) + "H:" + IntToStr(minutos) + "M:" + IntToStr(segundos) + "S.";
}

TDateTime TDtmGnLibre::Cronometro(quint8 pByCronometro, QChar pChAccion)
{
    // A number without a slot behaves as a stopwatch that was never started.
    TDateTime *inicio = SlotCronometro(pByCronometro);
    // Starting overwrites any earlier start and returns the moment stored. Action letters must be
    // upper case.
    if (pChAccion == 'I') {
        const TDateTime ahora = Now();
        if (inicio)
            *inicio = ahora;
        return ahora;
    }
    // Reading does not stop or reset the stopwatch. The result is a fraction of days; one never
    // started counts from 0.0, so it returns the current date-time itself.
    if (pChAccion == 'R')
        return Now() - (inicio ? *inicio : 0.0);
    throw Exception(QStringLiteral("Accion inválida para la función Cronometro"));
}

void TDtmGnLibre::IniciarCronometro(quint8 pByCronometro)
{
    Cronometro(pByCronometro, 'I');
}

TDateTime TDtmGnLibre::GetTiempoCronometro(quint8 pByCronometro)
{
    return Cronometro(pByCronometro, 'R');
}

QString TDtmGnLibre::NombreMes(qint16 pSmMes, QChar pChTipo)
{
    // Guards the table index; a month outside 1 to 12 gives an empty text.
    if (pSmMes < 1 || pSmMes > 12)
        return QString();
    // Type 'C' selects the full name and any other type the abbreviation: month 9 is "SEPTIEMBRE"
    // or "SEP".
    return QString::fromLatin1(NombresMes[pSmMes - 1][pChTipo == 'C' ? 0 : 1]);
}

bool TDtmGnLibre::EsFecha(const QVariant &pVrFecha)
{
    // Only variant conversion errors mean "not a date"; any other exception still reaches the
    // caller.
    try {
        VarToDateTime(pVrFecha);
        return true;
    } catch (const EVariantError &) {
        return false;
    }
}

QString TDtmGnLibre::FormatearFecha(TDateTime pTDFecha, const QString &pStFormato)
{
    // Lower-casing lets callers write patterns such as "DD/MM/YYYY", but it also lowers any
    // literal text in the pattern.
    return FormatDateTime(LowerCase(pStFormato), pTDFecha);
}
