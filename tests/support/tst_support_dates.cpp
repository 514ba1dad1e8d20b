/*
 * Checks the date, time and stopwatch methods of the support library through one fixture that
 * lives for the whole run. Each slot ending in _data fills a table, and Qt Test runs the slot of
 * the same name once per row. Where a row expects Fails, the test takes a second path that calls
 * the method in a try block and compares the message of the exception. The stopwatch tests have no
 * tables and share the start times held by the library, so they depend on no test starting
 * stopwatch 5.
 */
#include <QtTest>
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "SupportFixture.h"

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }
// A date-time is a count of days whose fraction is the time of day, so date and time are simply
// added.
TDateTime DT(int y, int m, int d, int h, int n) { return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0); }
TDateTime T(int h, int n, int s) { return EncodeTime(h, n, s, 0); }
// Marks a row that must end in an exception. NaN is unequal even to itself, so the tests have to
// detect it with std::isnan and not with a comparison.
constexpr double Fails = NAN;
const QString UnidadInvalida = QStringLiteral("Unidad de Tiempo inválida para la función SumaAFecha");
const QString AccionInvalida = QStringLiteral("Accion inválida para la función Cronometro");

} // namespace

// Qt Test runs the slots in the order they are declared here, and the library object is not
// renewed between them. A stopwatch started in one test is therefore still running in the next.
class TestSupportDates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FFixture = std::make_unique<TSupportFixture>(); }
    void cleanupTestCase() { FFixture.reset(); }
    void parts_data();
    void parts();
    void esBisiesto_data();
    void esBisiesto();
    void encodeDateC_data();
    void encodeDateC();
    void sumaAFecha_data();
    void sumaAFecha();
    void sumaAFechaComerc_data();
    void sumaAFechaComerc();
    void dayRules_data();
    void dayRules();
    void diasEntre_data();
    void diasEntre();
    void sumaATiempo_data();
    void sumaATiempo();
    void timeEllapsed_data();
    void timeEllapsed();
    void cronometroNeverStarted();
    void cronometro();
    void cronometroOutsideTable();
    void nombreMes_data();
    void nombreMes();
    void esFecha_data();
    void esFecha();
    void formatearFecha();
private:
    TDtmGnLibre &Lib() { return FFixture->Lib(); }
    std::unique_ptr<TSupportFixture> FFixture;
};

void TestSupportDates::parts_data()
{
    QTest::addColumn<double>("fecha");
    QTest::addColumn<QString>("expected");   // Year Month Day | EneroPrimero DiciembreUltimo PrimerDia UltimoDia
    // The time of 15:00 must vanish from all four limits, and the leap year moves the end of
    // February to the 29th.
    QTest::newRow("leap February afternoon") << DT(2024, 2, 10, 15, 0)
                                             << "2024 2 10 | 2024-01-01 2024-12-31 2024-02-01 2024-02-29";
    QTest::newRow("December") << D(2021, 12, 10) << "2021 12 10 | 2021-01-01 2021-12-31 2021-12-01 2021-12-31";
    QTest::newRow("31st of a 31-day month") << DT(2021, 1, 31, 10, 30)
                                            << "2021 1 31 | 2021-01-01 2021-12-31 2021-01-01 2021-01-31";
    QTest::newRow("April") << D(2023, 4, 30) << "2023 4 30 | 2023-01-01 2023-12-31 2023-04-01 2023-04-30";
}

void TestSupportDates::parts()
{
    QFETCH(double, fecha);
    QFETCH(QString, expected);
    const QList<TDateTime> limites = { Lib().EneroPrimero(fecha), Lib().DiciembreUltimo(fecha),
                                       Lib().PrimerDiaDelMes(fecha), Lib().UltimoDiaDelMes(fecha) };
    // The text comparison further down shows only the date and would hide a leftover time, so each
    // limit is first compared with its own whole part.
    for (TDateTime v : limites)
        QCOMPARE(v, std::trunc(v));   // at midnight
    auto text = [](TDateTime v) { return FormatDateTime("yyyy-mm-dd", v); };
    // The single-argument calls fill the first three places one after another. The last call fills
    // the remaining four together, so a percent sign in one text could not be taken for a place.
    const QString got = QString("%1 %2 %3 | %4 %5 %6 %7")
                            .arg(Lib().Year(fecha)).arg(Lib().Month(fecha)).arg(Lib().Day(fecha))
                            .arg(text(Lib().EneroPrimero(fecha)), text(Lib().DiciembreUltimo(fecha)),
                                 text(Lib().PrimerDiaDelMes(fecha)), text(Lib().UltimoDiaDelMes(fecha)));
    QCOMPARE(got, expected);
}

void TestSupportDates::esBisiesto_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    QTest::newRow("2000") << 2000 << true;
    QTest::newRow("2024") << 2024 << true;
    // Centuries are leap years only when 400 divides them: 2000 is one, 1900 and 2100 are not,
    // though 4 divides all three.
    QTest::newRow("1900") << 1900 << false;
    QTest::newRow("2021") << 2021 << false;
    QTest::newRow("2100") << 2100 << false;
}

void TestSupportDates::esBisiesto()
{
    QFETCH(int, year);
    QFETCH(bool, leap);
    QCOMPARE(Lib().EsBisiesto(quint16(year)), leap);
}

void TestSupportDates::encodeDateC_data()
{
    QTest::addColumn<int>("ano");
    QTest::addColumn<int>("mes");
    QTest::addColumn<int>("dia");
    QTest::addColumn<double>("expected");
    // The month is carried first and the day is then cut to the length of the month reached: month
    // 14 of 2021 is February 2022, so day 31 becomes 28.
    QTest::newRow("month 14, day 31") << 2021 << 14 << 31 << D(2022, 2, 28);
    QTest::newRow("30 February of a leap year") << 2024 << 2 << 30 << D(2024, 2, 29);
    // Months below 1 count back from December of the year before: 0 is December 2020, -1 is
    // November 2020, and -12 is December 2019.
    QTest::newRow("month 0") << 2021 << 0 << 15 << D(2020, 12, 15);
    QTest::newRow("month -1, day 31") << 2021 << -1 << 31 << D(2020, 11, 30);
    QTest::newRow("month -12") << 2021 << -12 << 5 << D(2019, 12, 5);
    // 25 months are two full years and one month, which leads to January 2023.
    QTest::newRow("month 25") << 2021 << 25 << 5 << D(2023, 1, 5);
    QTest::newRow("29 February 2100") << 2100 << 2 << 29 << D(2100, 2, 28);
    QTest::newRow("31 June") << 2021 << 6 << 31 << D(2021, 6, 30);
    // Only days from 1 to 31 are fitted to the month. Day 32 is refused even in January, where
    // cutting it to 31 would have been possible.
    QTest::newRow("day 32 fails") << 2021 << 1 << 32 << Fails;
    QTest::newRow("31 February") << 2021 << 2 << 31 << D(2021, 2, 28);
    QTest::newRow("day 32 of February fails") << 2021 << 2 << 32 << Fails;
    QTest::newRow("day 32 of a leap February fails") << 2024 << 2 << 32 << Fails;
    QTest::newRow("day 32 of February carried from month 14 fails") << 2020 << 14 << 32 << Fails;
    QTest::newRow("day 0 fails") << 2021 << 1 << 0 << Fails;
    // Month 13 carries 9999 into year 10000, which a date cannot hold, so the carried year is
    // checked as well.
    QTest::newRow("year 10000 fails") << 9999 << 13 << 1 << Fails;
}

void TestSupportDates::encodeDateC()
{
    QFETCH(int, ano);
    QFETCH(int, mes);
    QFETCH(int, dia);
    QFETCH(double, expected);
    // The value path returns early, so what follows runs only for rows marked Fails.
    if (!std::isnan(expected)) {
        QCOMPARE(Lib().EncodeDateC(qint16(ano), qint16(mes), qint16(dia)), expected);
        return;
    }
    try {
        Lib().EncodeDateC(qint16(ano), qint16(mes), qint16(dia));
        QFAIL("no exception");
    } catch (const EConvertError &e) {
        QCOMPARE(e.Message(), QString("Invalid argument to date encode"));
    }
}

void TestSupportDates::sumaAFecha_data()
{
    QTest::addColumn<int>("cantidad");
    QTest::addColumn<QString>("unidad");
    QTest::addColumn<double>("fecha");
    QTest::addColumn<bool>("ajuste");
    QTest::addColumn<double>("expected");
    // Adding months gives a date without the time: 10:30 is gone, and 31 January falls back to 28
    // February.
    QTest::newRow("month, lower-case letter") << 1 << "m" << DT(2021, 1, 31, 10, 30) << false << D(2021, 2, 28);
    // Days are added to the whole value, so unlike months and years they keep 10:30.
    QTest::newRow("day keeps the time") << 1 << "D" << DT(2021, 1, 31, 10, 30) << false << DT(2021, 2, 1, 10, 30);
    // 29 February has no counterpart in 2025, so the day is cut to the 28th and does not run over
    // into March.
    QTest::newRow("year Y from 29 February") << 1 << "Y" << D(2024, 2, 29) << false << D(2025, 2, 28);
    QTest::newRow("year A drops the time") << -1 << "a" << DT(2024, 3, 1, 8, 0) << false << D(2023, 3, 1);
    QTest::newRow("month after one-day adjustment") << 1 << "M" << D(2021, 1, 31) << true << D(2021, 3, 1);
    // S counts weeks of seven days: 15 March minus 14 days is 1 March.
    QTest::newRow("minus two weeks") << -2 << "S" << D(2021, 3, 15) << false << D(2021, 3, 1);
    // The adjustment is worth one day more: 2 plus 1 days from 15 March give 18 March.
    QTest::newRow("days with adjustment") << 2 << "d" << D(2021, 3, 15) << true << D(2021, 3, 18);
    QTest::newRow("month back over the year") << -3 << "M" << D(2021, 2, 15) << false << D(2020, 11, 15);
    QTest::newRow("unknown letter") << 1 << "X" << D(2021, 3, 15) << false << Fails;
    // Only a to z are upper-cased: a long s, which full Unicode rules make an S, is no week.
    QTest::newRow("long s is no week") << 1 << "ſ" << D(2021, 3, 15) << false << Fails;
}

void TestSupportDates::sumaAFecha()
{
    QFETCH(int, cantidad);
    QFETCH(QString, unidad);
    QFETCH(double, fecha);
    QFETCH(bool, ajuste);
    QFETCH(double, expected);
    if (!std::isnan(expected)) {
        // The table carries the unit as text, and its first character is what the method receives.
        // The count is narrowed to the 16-bit parameter.
        QCOMPARE(Lib().SumaAFecha(qint16(cantidad), unidad[0], fecha, ajuste), expected);
        return;
    }
    try {
        Lib().SumaAFecha(qint16(cantidad), unidad[0], fecha, ajuste);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), UnidadInvalida);
    }
}

void TestSupportDates::sumaAFechaComerc_data()
{
    QTest::addColumn<int>("cantidad");
    QTest::addColumn<QString>("unidad");
    QTest::addColumn<double>("fecha");
    QTest::addColumn<bool>("ajuste");
    QTest::addColumn<QString>("calendario");
    QTest::addColumn<double>("expected");
    // Thirty real days from 15 January end on 14 February. The 31st passed on the way does not
    // count as a day, so the commercial result is one day later.
    QTest::newRow("commercial skips 31 January") << 30 << "D" << D(2021, 1, 15) << false << "C" << D(2021, 2, 15);
    QTest::newRow("actual calendar") << 30 << "D" << D(2021, 1, 15) << false << "A" << D(2021, 2, 14);
    // Only a capital C selects the commercial count. Unlike the unit letter, the calendar letter
    // is not upper-cased, so this row gives the actual date.
    QTest::newRow("lower-case calendar is not commercial") << 30 << "D" << D(2021, 1, 15) << false << "c"
                                                           << D(2021, 2, 14);
    QTest::newRow("lower-case unit still days") << 30 << "d" << D(2021, 1, 15) << false << "C" << D(2021, 2, 15);
    // One real day leads to 1 February, and the 31st on which the count starts adds another.
    QTest::newRow("starting on a 31st counts it") << 1 << "D" << D(2021, 1, 31) << false << "C" << D(2021, 2, 2);
    // Thirty real days lead to 30 January, and the starting 31st adds one more. The date then
    // lands on 31 January, and that day brings no further correction, or the result would be 1
    // February.
    QTest::newRow("31st reached by the count is not counted again") << 30 << "D" << D(2020, 12, 31) << false << "C"
                                                                    << D(2021, 1, 31);
    // The adjustment moves the start to 31 January before the days are counted. One day and the
    // correction for that 31st then give 2 February.
    QTest::newRow("adjustment then commercial") << 1 << "D" << D(2021, 1, 30) << true << "C" << D(2021, 2, 2);
    // Going back five days passes 31 January, yet the result is the plain 28 January: the
    // correction belongs to forward counts.
    QTest::newRow("negative counts nothing") << -5 << "D" << D(2021, 2, 2) << false << "C" << D(2021, 1, 28);
    // The commercial calendar matters to day counts. A month added to 31 January ends on 28
    // February, as it does in SumaAFecha.
    QTest::newRow("months as SumaAFecha") << 1 << "M" << D(2021, 1, 31) << false << "C" << D(2021, 2, 28);
    QTest::newRow("unknown letter") << 1 << "Q" << D(2021, 1, 31) << false << "C" << Fails;
    QTest::newRow("long s is no week") << 1 << "ſ" << D(2021, 1, 31) << false << "C" << Fails;
}

void TestSupportDates::sumaAFechaComerc()
{
    QFETCH(int, cantidad);
    QFETCH(QString, unidad);
    QFETCH(double, fecha);
    QFETCH(bool, ajuste);
    QFETCH(QString, calendario);
    QFETCH(double, expected);
    if (!std::isnan(expected)) {
        QCOMPARE(Lib().SumaAFechaComerc(qint16(cantidad), unidad[0], fecha, ajuste, calendario[0]), expected);
        return;
    }
    try {
        Lib().SumaAFechaComerc(qint16(cantidad), unidad[0], fecha, ajuste, calendario[0]);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), UnidadInvalida);
    }
}

void TestSupportDates::dayRules_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("startDay");
    QTest::addColumn<int>("endDay");
    // In the 30-day month a 31st becomes the 30th, both at the start and at the end of a period.
    QTest::newRow("31 January") << 2021 << 1 << 31 << 30 << 30;
    // The last day of February counts as the 30th only when it ends a period. As a start it stays
    // 28.
    QTest::newRow("28 February") << 2021 << 2 << 28 << 28 << 30;
    // In a leap year the 28th is not the last day of February, so it stays as it is at both ends.
    // The 29th takes over the rule in the next row.
    QTest::newRow("28 February, leap year") << 2024 << 2 << 28 << 28 << 28;
    QTest::newRow("29 February, leap year") << 2024 << 2 << 29 << 29 << 30;
    QTest::newRow("30 April") << 2021 << 4 << 30 << 30 << 30;
    QTest::newRow("15 March") << 2021 << 3 << 15 << 15 << 15;
}

void TestSupportDates::dayRules()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, startDay);
    QFETCH(int, endDay);
    quint16 y = quint16(year), m = quint16(month), d = quint16(day);
    // The arguments are changed in place. The comparison covers year and month too, which must
    // come back untouched.
    Lib().ValidarLimFecCalComInic(y, m, d);
    QCOMPARE(QList<int>({ y, m, d }), QList<int>({ year, month, startDay }));
    // The first call may have changed the day, for example 31 to 30, so it is restored before the
    // rule for the end of a period is tried.
    d = quint16(day);
    Lib().ValidarLimFecCalCom(y, m, d);
    QCOMPARE(QList<int>({ y, m, d }), QList<int>({ year, month, endDay }));
}

void TestSupportDates::diasEntre_data()
{
    QTest::addColumn<double>("ini");
    QTest::addColumn<double>("fin");
    QTest::addColumn<QString>("calendario");
    QTest::addColumn<int>("dias");
    QTest::addColumn<int>("consol");
    // Both ends count: the end day 28 is taken as 30, and 30 minus 1 plus 1 gives 30.
    QTest::newRow("C 1 to 28 February") << D(2021, 2, 1) << D(2021, 2, 28) << "C" << 30 << 30;
    QTest::newRow("C 1 to 31 January") << D(2021, 1, 1) << D(2021, 1, 31) << "C" << 30 << 30;
    // Two months make 60, the start day 31 is taken as 30, and 60 plus 1 minus 30 plus 1 gives 32.
    QTest::newRow("C 31 January to 1 March") << D(2021, 1, 31) << D(2021, 3, 1) << "C" << 32 << 32;
    // The two methods differ here. Twelve months of 30 days, plus 27 minus 28 plus 1, give 360,
    // while DiasEntreConsol returns two more for a period that closes the day before its February
    // anniversary.
    QTest::newRow("C February anniversary") << D(2021, 2, 28) << D(2022, 2, 27) << "C" << 360 << 362;
    // With the end day 31 taken as 30, one month plus 30 minus 28 plus 1 gives 33. The end is no
    // anniversary, so both methods agree.
    QTest::newRow("C February start, later month") << D(2021, 2, 28) << D(2021, 3, 31) << "C" << 33 << 33;
    // The start at 8:00 no longer matches the anniversary exactly, so DiasEntreConsol falls back
    // to the ordinary 360.
    QTest::newRow("C anniversary missed by a time of day") << DT(2021, 2, 28, 8, 0) << D(2022, 2, 27) << "C"
                                                           << 360 << 360;
    QTest::newRow("C only first character counts") << D(2021, 1, 1) << D(2021, 1, 31) << "Comercial" << 30 << 30;
    QTest::newRow("A same day") << DT(2021, 3, 12, 9, 0) << DT(2021, 3, 12, 9, 0) << "A" << 1 << 1;
    // The difference is -2. DiasEntre drops the sign before adding the inclusive day and gets 3,
    // while DiasEntreConsol keeps it and gets -1.
    QTest::newRow("A reversed") << D(2021, 3, 12) << D(2021, 3, 10) << "A" << 3 << -1;
    // From 18:00 to 6:00 two days later is 1.5 days. The half is cut off, not rounded, and the
    // inclusive day makes it 2.
    QTest::newRow("A fraction") << DT(2021, 3, 10, 18, 0) << DT(2021, 3, 12, 6, 0) << "A" << 2 << 2;
    // A calendar code other than capital C or A gives 0 and no exception.
    QTest::newRow("lower case") << D(2021, 1, 1) << D(2021, 1, 31) << "c" << 0 << 0;
    QTest::newRow("empty") << D(2021, 1, 1) << D(2021, 1, 31) << "" << 0 << 0;
    QTest::newRow("other letter") << D(2021, 1, 1) << D(2021, 1, 31) << "X" << 0 << 0;
    // Beyond the 16-bit range the count stops at its ends.
    QTest::newRow("A over 89 years") << D(1900, 1, 1) << D(2000, 1, 1) << "A" << 32767 << 32767;
    // The real count is above 36000 days either way. DiasEntre has dropped the sign and stops at
    // the upper end, DiasEntreConsol keeps it and stops at the lower one.
    QTest::newRow("A over 89 years back") << D(2000, 1, 1) << D(1900, 1, 1) << "A" << 32767 << -32768;
    QTest::newRow("C over 91 years") << D(1900, 1, 1) << D(2000, 1, 1) << "C" << 32767 << 32767;
}

void TestSupportDates::diasEntre()
{
    QFETCH(double, ini);
    QFETCH(double, fin);
    QFETCH(QString, calendario);
    QFETCH(int, dias);
    QFETCH(int, consol);
    // Both results are widened to int so that they have the type of the table columns.
    QCOMPARE(int(Lib().DiasEntre(ini, fin, calendario)), dias);
    QCOMPARE(int(Lib().DiasEntreConsol(ini, fin, calendario)), consol);
}

void TestSupportDates::sumaATiempo_data()
{
    QTest::addColumn<int>("cantidad");
    QTest::addColumn<QString>("unidad");
    QTest::addColumn<double>("tiempo");
    QTest::addColumn<double>("expected");
    // The result is a time of day alone: 90 seconds after 10:00:00 is 10:01:30, and the day in the
    // argument is gone.
    QTest::newRow("seconds drop the date") << 90 << "S" << D(2021, 5, 1) + T(10, 0, 0) << T(10, 1, 30);
    // Five seconds minus ten borrow from the minute, and minute 0 in turn borrows from the hour.
    QTest::newRow("minus seconds borrow") << -10 << "s" << T(1, 0, 5) << T(0, 59, 55);
    QTest::newRow("hours") << 3 << "h" << T(20, 0, 0) << T(23, 0, 0);
    QTest::newRow("minutes carry") << 25 << "M" << T(10, 40, 0) << T(11, 5, 0);
    // 1500 milliseconds carry one second and leave 500.
    QTest::newRow("milliseconds") << 1500 << "L" << T(10, 0, 0) << EncodeTime(10, 0, 1, 500);
    // Unlike SumaAFecha, an unknown unit raises nothing here. The amount is ignored, but the date
    // is still dropped.
    QTest::newRow("unknown letter keeps the time") << 5 << "X" << D(2021, 5, 1) + T(10, 0, 0) << T(10, 0, 0);
    QTest::newRow("long s is no second") << 5 << "ſ" << T(10, 0, 0) << T(10, 0, 0);
    // 23:40 plus 30 minutes would be 24:10. It does not wrap round to 0:10 but raises the time
    // encoding error.
    QTest::newRow("past midnight fails") << 30 << "M" << T(23, 40, 0) << Fails;
    // Before midnight is refused the same way as past it: a time of day has no previous day.
    QTest::newRow("before midnight fails") << -10 << "M" << T(0, 5, 0) << Fails;
    QTest::newRow("one millisecond before midnight fails") << -1 << "L" << 0.0 << Fails;
}

void TestSupportDates::sumaATiempo()
{
    QFETCH(int, cantidad);
    QFETCH(QString, unidad);
    QFETCH(double, tiempo);
    QFETCH(double, expected);
    if (!std::isnan(expected)) {
        // QCOMPARE allows doubles a tiny relative difference, which absorbs the rounding in these
        // fractions of a day.
        QCOMPARE(Lib().SumaATiempo(qint16(cantidad), unidad[0], tiempo), expected);
        return;
    }
    try {
        Lib().SumaATiempo(qint16(cantidad), unidad[0], tiempo);
        QFAIL("no exception");
    } catch (const EConvertError &e) {
        QCOMPARE(e.Message(), QString("Invalid argument to time encode"));
    }
}

void TestSupportDates::timeEllapsed_data()
{
    QTest::addColumn<double>("ini");
    QTest::addColumn<double>("fin");
    QTest::addColumn<QString>("expected");
    const double base = D(2021, 5, 1) + T(8, 0, 0);
    // The half second left after 2:03:04 is cut off, just as 59.9 seconds in the next row show as
    // 59 and not as a full minute.
    QTest::newRow("days to seconds") << base << base + 1 + T(2, 3, 4) + EncodeTime(0, 0, 0, 500) << "1D:2H:3M:4S.";
    QTest::newRow("59.9 seconds") << base << base + EncodeTime(0, 0, 59, 900) << "0D:0H:0M:59S.";
    QTest::newRow("nothing") << base << base << "0D:0H:0M:0S.";
    // Each part carries its own sign: minus one and a half hours is -1H and -30M, while parts that
    // are zero show none.
    QTest::newRow("negative") << base << base - T(1, 30, 0) << "0D:-1H:-30M:0S.";
    // Whole seconds between two date-times are shown whole, though their difference is never exact.
    QTest::newRow("exactly 4 seconds") << base << D(2021, 5, 1) + T(8, 0, 4) << "0D:0H:0M:4S.";
    QTest::newRow("exactly 1 minute") << base + T(0, 0, 59) << D(2021, 5, 1) + T(8, 1, 59) << "0D:0H:1M:0S.";
}

void TestSupportDates::timeEllapsed()
{
    QFETCH(double, ini);
    QFETCH(double, fin);
    QFETCH(QString, expected);
    QCOMPARE(Lib().TimeEllapsed(ini, fin), expected);
}

void TestSupportDates::cronometroNeverStarted()
{
    const TDateTime before = Now();
    // A stopwatch without a start measures from zero, so its reading is the current date-time
    // itself and lies between two readings of the clock.
    const TDateTime read = Lib().GetTiempoCronometro(5);
    QVERIFY(read >= before && read <= Now());
}

void TestSupportDates::cronometro()
{
    const TDateTime before = Now();
    const TDateTime start1 = Lib().Cronometro(1, 'I');
    Lib().IniciarCronometro(2);
    const TDateTime start2 = Now();
    QVERIFY(start1 >= before && start1 <= start2);

    const TDateTime read1 = Lib().Cronometro(1, 'R');
    // Action R returns elapsed time. The clock on the right is read after the stopwatch, so it
    // gives an upper limit.
    QVERIFY(read1 >= 0 && read1 <= Now() - start1);
    // Reading does not restart: a later read measures from the same start.
    QVERIFY(Lib().GetTiempoCronometro(1) >= read1);
    QVERIFY(Lib().GetTiempoCronometro(2) <= Now() - before);
    // Stopwatch 2 was started after stopwatch 1 and keeps its own start, so it cannot have run
    // longer.
    QVERIFY(Lib().GetTiempoCronometro(2) <= Lib().GetTiempoCronometro(1));

    // Actions are case-sensitive, so small i and r are refused like any unknown letter. The try
    // block sits inside the loop so that each letter is tried.
    for (QChar accion : { QChar('i'), QChar('r'), QChar('X') }) {
        try {
            Lib().Cronometro(1, accion);
            QFAIL("no exception");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), AccionInvalida);
        }
    }
    QVERIFY(Lib().GetTiempoCronometro(1) >= read1);   // the refused actions left the start alone
}

void TestSupportDates::cronometroOutsideTable()
{
    // Numbers without a slot start nothing and read as a stopwatch never started.
    for (quint8 numero : { quint8(0), quint8(6), quint8(255) }) {
        const TDateTime before = Now();
        const TDateTime start = Lib().Cronometro(numero, 'I');
        QVERIFY(start >= before);
        // A running stopwatch would read a tiny fraction of a day. A reading as large as the clock
        // itself shows that the start above stored nothing.
        QVERIFY(Lib().Cronometro(numero, 'R') >= start);
    }
    // Number 6 lies just past the last slot, so this checks that it did not start its neighbour. A
    // started slot would read close to 0, far below the clock minus one day.
    QVERIFY(Lib().GetTiempoCronometro(5) >= Now() - 1.0);   // slot 5 still never started
}

void TestSupportDates::nombreMes_data()
{
    QTest::addColumn<int>("mes");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("September full") << 9 << "C" << "SEPTIEMBRE";
    // Only a capital C asks for the full name. Other letters, small c included, give the first
    // three letters.
    QTest::newRow("September, lower-case type") << 9 << "c" << "SEP";
    QTest::newRow("January short") << 1 << "X" << "ENE";
    QTest::newRow("December full") << 12 << "C" << "DICIEMBRE";
    // Months outside 1 to 12 give an empty text and no exception.
    QTest::newRow("month 13") << 13 << "C" << "";
    QTest::newRow("month 0") << 0 << "X" << "";
}

void TestSupportDates::nombreMes()
{
    QFETCH(int, mes);
    QFETCH(QString, tipo);
    QFETCH(QString, expected);
    QCOMPARE(Lib().NombreMes(qint16(mes), tipo[0]), expected);
}

void TestSupportDates::esFecha_data()
{
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<bool>("expected");
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2021, 5, 1), QTime(8, 0))) << true;
    // A number is accepted as a day count with a fraction: 44317.5 is noon on 1 May 2021.
    QTest::newRow("number") << QVariant(44317.5) << true;
    // The text is made with the regional short date format, so the row does not depend on the
    // order of day and month on the machine.
    QTest::newRow("date text") << QVariant(FormatDateTime("ddddd", D(2021, 5, 1))) << true;
    QTest::newRow("other text") << QVariant("hola") << false;
    QTest::newRow("null") << Null() << false;
    // Unassigned and null part ways: the first converts to day 0 and passes as a date, the second
    // is refused.
    QTest::newRow("unassigned converts to 0") << Unassigned() << true;
}

void TestSupportDates::esFecha()
{
    QFETCH(QVariant, valor);
    QFETCH(bool, expected);
    QCOMPARE(Lib().EsFecha(valor), expected);
}

void TestSupportDates::formatearFecha()
{
    const TDateTime v = DT(2021, 5, 1, 14, 7);
    // The pattern is lower-cased before use, so capitals from the caller give the same text as the
    // ordinary small letters.
    QCOMPARE(Lib().FormatearFecha(v, "DD/MM/YYYY"), FormatDateTime("dd/mm/yyyy", v));
    QCOMPARE(Lib().FormatearFecha(v, "YYYY-MM-DD HH:NN"), FormatDateTime("yyyy-mm-dd hh:nn", v));
    // The lower-casing covers the whole pattern, quoted text included, so 'DIA' comes out as dia.
    // The single D gives the day without a leading zero.
    QCOMPARE(Lib().FormatearFecha(v, "'DIA' D"), QString("dia 1"));
}

QTEST_MAIN(TestSupportDates)
#include "tst_support_dates.moc"
