// Loads workbooks of 10 service columns through the form, offscreen, and compares each rate with
// the physical limit measured in the same run on the same database: the same NM_NOVED and NM_QORVA
// rows inserted straight through QtSql, one committed transaction per row. Runs on the embedded
// SQLite database, then, when ZORBIX_TEST_PG names a cluster ("host=...;port=...;user=..."), on a
// new database of it; each at 1,000, 10,000 and 50,000 rows unless told other counts. The database
// holds an earlier month's rows, as many as the run loads, unless --fresh is given.
// Usage: bench_load [--fresh] [sqlite|postgresql] [rows...]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include "LoadFixture.h"
#include "Workbooks.h"
#include "load/UNmQorva.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/AppSession.h"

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

// Novelty day of the load, of the rows already in the database, and of the straight inserts.
const char *const LoadDay = "2024-01-15 00:00:00.000";
const char *const HistoryDay = "2023-12-15 00:00:00.000";
const char *const LimitDay = "2024-02-15 00:00:00.000";

QVariant Value(QSqlDatabase db, const QString &sql) {
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.value(0);
}

int Count(QSqlDatabase db, const QString &table, const QString &dayColumn) {
    return Value(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'").arg(table, dayColumn, LoadDay)).toInt();
}

// The same rows as the load writes, each row in its own committed transaction, numbered from
// first on, for the day given.
double InsertStraight(QSqlDatabase db, int rows, int first, const char *day) {
    QSqlQuery nov(db), serv(db);
    nov.prepare(QStringLiteral("INSERT INTO NM_NOVED (COD_EMPR, RMT_NOVE, COD_EMPL, NRO_CONT, COD_CONC, SEC_CONC, FEC_PAGO, "
                               "FEC_REAL, TIP_NOVE, CAN_NOVE, VAL_CUOT, NUM_CUOT, VAL_TOTA, SAL_NOVE, COD_CCOS, EST_NOVE, "
                               "ACT_USUA, ACT_HORA, ACT_ESTA) VALUES (1, ?, ?, ?, 501, 0, '%1', '%1', 'V', 0, ?, 0, ?, ?, 10, "
                               "'D', 'CARGUE01', ?, 'A')")
                    .arg(day));
    serv.prepare(QStringLiteral("INSERT INTO NM_QORVA (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, RMT_NOVE, "
                                "FEC_NOVE, COD_CONC, SER_VICI, VAL_SERV, OBS_ERVA) VALUES ('CARGUE01', ?, 'A', 1, ?, ?, ?, "
                                "'%1', 501, ?, ?, ?)")
                     .arg(day));
    QElapsedTimer clock;
    clock.start();
    for (int r = 0; r < rows; ++r) {
        const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz");
        db.transaction();
        nov.addBindValue(first + r);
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
            serv.addBindValue(first + r);
            serv.addBindValue(c == 0 ? QStringLiteral("UNKNOWN") : QStringLiteral("SERVICIO_%1").arg(c));
            serv.addBindValue(c == 0 ? QVariant() : QVariant(double(c * 100)));
            serv.addBindValue(c == 0 ? QVariant() : QVariant(QStringLiteral("Servicios del mes")));
            Exec(serv);
        }
        db.commit();
    }
    return clock.nsecsElapsed() / 1e9;
}

QHash<QString, QString> PgCluster() {
    QHash<QString, QString> values;
    for (const QString &part : qEnvironmentVariable("ZORBIX_TEST_PG").split(';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf('=');
        if (eq > 0)
            values.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
    }
    return values;
}

QSqlDatabase PgDatabase(const QString &connection, const QString &database) {
    const QHash<QString, QString> pg = PgCluster();
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", connection);
    db.setHostName(pg.value("host"));
    db.setPort(pg.value("port", "5432").toInt());
    db.setUserName(pg.value("user"));
    db.setPassword(pg.value("password"));
    db.setDatabaseName(database);
    if (!db.open())
        qFatal("PostgreSQL: %s", qPrintable(db.lastError().text()));
    return db;
}

void AdminExec(const QString &sql) {
    {
        QSqlDatabase db = PgDatabase("bench-admin", PgCluster().value("dbname", "postgres"));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("PostgreSQL: %s", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase("bench-admin");
}

// A new database of the cluster with the schema and demo data, named in the fixture's connection
// settings under the alias the fixture opens.
QString PreparePg(TLoadFixture &fx) {
    const QHash<QString, QString> pg = PgCluster();
    static int runs = 0;
    const QString name = QStringLiteral("zorbix_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++runs);
    AdminExec("DROP DATABASE IF EXISTS " + name);
    AdminExec("CREATE DATABASE " + name);
    TDatabaseSettings settings;
    settings.Driver = TDatabaseSettings::PostgreSQL;
    settings.Host = pg.value("host");
    settings.Port = pg.value("port", "5432").toInt();
    settings.Database = name;
    TAppServer(settings, pg.value("user"), pg.value("password")).InstallSchema(true);
    QDir().mkpath(fx.Ruta("Version"));
    QFile ini(fx.Ruta("Version/Conexiones.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        qFatal("cannot write the connection settings");
    ini.write(QStringLiteral("[ZORBIX]\nDriver=PostgreSQL\nHost=%1\nPort=%2\nDatabase=%3\n")
                  .arg(settings.Host).arg(settings.Port).arg(name).toUtf8());
    return name;
}

struct TFigures {
    double LoadRate = 0;
    double LimitRate = 0;
};

// A database in use: as many rows of an earlier month as the run loads, with the statistics the
// database keeps of them. A fresh one has neither, and PostgreSQL then plans for empty tables.
void AddHistory(QSqlDatabase db, int rows) {
    InsertStraight(db, rows, 1, HistoryDay);
    QSqlQuery analyze(db);
    if (!analyze.exec("ANALYZE"))
        qFatal("%s", qPrintable(analyze.lastError().text()));
}

bool Run(const char *engine, int rows, bool fresh, TFigures &figures) {
    const bool postgres = qstrcmp(engine, "PostgreSQL") == 0;
    TLoadFixture fx;
    const QString pgName = postgres ? PreparePg(fx) : QString();
    const QString user = postgres ? PgCluster().value("user") : QStringLiteral("CARGUE01");
    fx.Abrir(1, user);
    bool ok = true;
    {
        QSqlDatabase db = postgres ? PgDatabase("bench-pg", pgName) : fx.Db();
        if (!postgres)
            QSqlQuery(db).exec("PRAGMA synchronous=NORMAL");   // as the application server runs its connections
        if (!fresh)
            AddHistory(db, rows);
        const QString path = Workbook(fx, rows);
        fx.Preparar("501", "15/01/2024", "Servicios del mes", path);
        QElapsedTimer clock;
        clock.start();
        fx.Aceptar();
        const double loadSeconds = clock.nsecsElapsed() / 1e9;
        fx.Cerrar();
        CloseSessionAppServer();   // the next run has a database of its own
        const int novelties = Count(db, "NM_NOVED", "FEC_PAGO");
        const int lines = Count(db, "NM_QORVA", "FEC_NOVE");
        if (!fx.Errores.isEmpty() || novelties != rows || lines != rows * (ServiceColumns + 1)) {
            std::fprintf(stderr, "%s: load failed: %s (%d novelties, %d lines)\n", engine,
                         qPrintable(fx.Errores.join(" | ")), novelties, lines);
            ok = false;
        } else {
            const int highest = Value(db, "SELECT MAX(RMT_NOVE) FROM NM_NOVED").toInt();
            const double limitSeconds = InsertStraight(db, rows, highest + 1, LimitDay);
            figures = {rows / loadSeconds, rows / limitSeconds};
            std::printf("%s, rows: %d x %d service columns, %s database\n", engine, rows, ServiceColumns,
                        fresh ? "a fresh" : "an earlier month's rows in the");
            std::printf("  load through the form:  %8.0f rows/s (%.2f s)\n", figures.LoadRate, loadSeconds);
            std::printf("  straight QtSql inserts: %8.0f rows/s (%.2f s)\n", figures.LimitRate, limitSeconds);
            std::printf("  limit / load: %.2fx\n", figures.LimitRate / figures.LoadRate);
            std::fflush(stdout);
        }
    }
    if (postgres) {
        QSqlDatabase::removeDatabase("bench-pg");
        AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName));
    }
    return ok;
}

}   // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList engines;
    QList<int> counts;
    bool fresh = false;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg == "--fresh")
            fresh = true;
        else if (arg.compare("sqlite", Qt::CaseInsensitive) == 0)
            engines << "SQLite";
        else if (arg.compare("postgresql", Qt::CaseInsensitive) == 0)
            engines << "PostgreSQL";
        else if (arg.toInt() > 0)
            counts << arg.toInt();
        else
            qFatal("usage: bench_load [--fresh] [sqlite|postgresql] [rows...]");
    }
    if (engines.isEmpty()) {
        engines << "SQLite";
        if (!qEnvironmentVariableIsEmpty("ZORBIX_TEST_PG"))
            engines << "PostgreSQL";
    }
    if (counts.isEmpty())
        counts = {1000, 10000, 50000};
    FormatSettings().ShortDateFormat = "dd/MM/yyyy";
    FormatSettings().DateSeparator = u'/';
    bool ok = true;
    QStringList summary;
    for (const QString &engine : engines) {
        for (int rows : counts) {
            TFigures figures;
            if (Run(qPrintable(engine), rows, fresh, figures))
                summary << QString::asprintf("%-10s %7d %10.0f %10.0f %8.2fx", qPrintable(engine), rows, figures.LoadRate,
                                             figures.LimitRate, figures.LimitRate / figures.LoadRate);
            else
                ok = false;
        }
    }
    std::printf("\n%-10s %7s %10s %10s %9s\n", "engine", "rows", "load/s", "limit/s", "ratio");
    for (const QString &line : summary)
        std::printf("%s\n", qPrintable(line));
    return ok ? 0 : 1;
}
