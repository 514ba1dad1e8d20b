// Loads 10,000 rows of 10 service columns through the form, offscreen, on the embedded SQLite
// database, and compares the rate with the physical limit measured in the same run: the same
// NM_NOVED and NM_QORVA rows inserted straight through QtSql, one committed transaction per row.
// Usage: bench_load [rows]
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include "LoadFixture.h"
#include "Workbooks.h"
#include "load/UNmQorva.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int ServiceColumns = 10;
const double Employees[] = {1001, 1003, 1004};
const char *const Contracts[] = {"C-1001-1", "C-1003-1", "C-1004-2"};

QString Workbook(TLoadFixture &fx, int rows) {
    QStringList header{"COD_EMPL"};
    for (int c = 1; c <= ServiceColumns; ++c)
        header << QStringLiteral("SERVICIO_%1").arg(c);
    header << "TOTAL";
    QList<TFilaLibro> data;
    for (int r = 0; r < rows; ++r) {
        TFilaLibro row{Employees[r % 3]};
        double total = 0;
        for (int c = 1; c <= ServiceColumns; ++c) {
            row << double(c * 100 + r % 7);
            total += c * 100 + r % 7;
        }
        row << total;
        data << row;
    }
    const QString path = fx.Ruta("Bench.xlsx");
    EscribirXlsx(path, {{"Servicios", header, data}});
    return path;
}

void Exec(QSqlQuery &q) {
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
}

// The same rows as the load writes, each row in its own committed transaction.
double InsertStraight(TLoadFixture &fx, int rows) {
    QSqlDatabase db = fx.Db();
    QSqlQuery(db).exec("PRAGMA synchronous=NORMAL");   // as the application server runs its connections
    QSqlQuery(db).exec("DELETE FROM NM_QORVA");
    QSqlQuery(db).exec("DELETE FROM NM_NOVED");
    QSqlQuery nov(db), serv(db);
    nov.prepare("INSERT INTO NM_NOVED (COD_EMPR, RMT_NOVE, COD_EMPL, NRO_CONT, COD_CONC, SEC_CONC, FEC_PAGO, FEC_REAL, "
                "TIP_NOVE, CAN_NOVE, VAL_CUOT, NUM_CUOT, VAL_TOTA, SAL_NOVE, COD_CCOS, EST_NOVE, ACT_USUA, ACT_HORA, ACT_ESTA) "
                "VALUES (1, ?, ?, ?, 501, 0, '2024-01-15 00:00:00.000', '2024-01-15 00:00:00.000', 'V', 0, ?, 0, ?, ?, 10, "
                "'D', 'CARGUE01', ?, 'A')");
    serv.prepare("INSERT INTO NM_QORVA (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, RMT_NOVE, FEC_NOVE, "
                 "COD_CONC, SER_VICI, VAL_SERV, OBS_ERVA) VALUES ('CARGUE01', ?, 'A', 1, ?, ?, ?, "
                 "'2024-01-15 00:00:00.000', 501, ?, ?, ?)");
    QElapsedTimer clock;
    clock.start();
    for (int r = 0; r < rows; ++r) {
        const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz");
        db.transaction();
        nov.addBindValue(r + 1);
        nov.addBindValue(Employees[r % 3]);
        nov.addBindValue(QString::fromLatin1(Contracts[r % 3]));
        for (int i = 0; i < 3; ++i)
            nov.addBindValue(5500.0);
        nov.addBindValue(now);
        Exec(nov);
        for (int c = 0; c <= ServiceColumns; ++c) {
            serv.addBindValue(now);
            serv.addBindValue(Employees[r % 3]);
            serv.addBindValue(QString::fromLatin1(Contracts[r % 3]));
            serv.addBindValue(r + 1);
            serv.addBindValue(c == 0 ? QStringLiteral("UNKNOWN") : QStringLiteral("SERVICIO_%1").arg(c));
            serv.addBindValue(c == 0 ? QVariant() : QVariant(double(c * 100)));
            serv.addBindValue(c == 0 ? QVariant() : QVariant(QStringLiteral("Servicios del mes")));
            Exec(serv);
        }
        db.commit();
    }
    return clock.nsecsElapsed() / 1e9;
}

}   // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    FormatSettings().ShortDateFormat = "dd/MM/yyyy";
    FormatSettings().DateSeparator = u'/';

    TLoadFixture fx;
    fx.Abrir(1);
    const QString path = Workbook(fx, rows);
    fx.Preparar("501", "15/01/2024", "Servicios del mes", path);
    QElapsedTimer clock;
    clock.start();
    fx.Aceptar();
    const double loadSeconds = clock.nsecsElapsed() / 1e9;
    const int novelties = fx.Contar("NM_NOVED");
    const int lines = fx.Contar("NM_QORVA");
    if (!fx.Errores.isEmpty() || novelties != rows || lines != rows * (ServiceColumns + 1)) {
        std::fprintf(stderr, "load failed: %s (%d novelties, %d lines)\n", qPrintable(fx.Errores.join(" | ")), novelties, lines);
        return 1;
    }
    fx.Cerrar();

    const double limitSeconds = InsertStraight(fx, rows);
    const double loadRate = rows / loadSeconds;
    const double limitRate = rows / limitSeconds;
    std::printf("rows: %d x %d service columns\n", rows, ServiceColumns);
    std::printf("load through the form:  %8.0f rows/s (%.2f s)\n", loadRate, loadSeconds);
    std::printf("straight QtSql inserts: %8.0f rows/s (%.2f s)\n", limitRate, limitSeconds);
    std::printf("limit / load: %.2fx\n", limitRate / loadRate);
    return 0;
}
