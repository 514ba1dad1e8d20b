// Loads 10,000 rows of 10 service columns through the form, offscreen, and compares the rate with
// the physical limit measured in the same run: the same NM_NOVED and NM_QORVA rows inserted
// straight through QtSql, one committed transaction per row. Runs on the embedded SQLite database,
// then, when ZORBIX_TEST_PG names a cluster ("host=...;port=...;user=..."), on a new database of it.
// Usage: bench_load [rows]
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

namespace {

constexpr int ServiceColumns = 10;
// Paired by index with Contracts: row r takes entry r % 3 of both, so the two arrays must keep the
// same length and order.
const double Employees[] = {1001, 1003, 1004};
const char *const Contracts[] = {"C-1001-1", "C-1003-1", "C-1004-2"};

// Writes twelve cells a row: the employee, ten services and their total. The header must list them
// in the same order as the loop below adds them.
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
            // Values vary a little from row to row: for r = 8 and c = 3 the cell is 300 + 1 = 301,
            // and that row's total is 5500 + 10 * 1 = 5510.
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

// The table name is joined into the text because an SQL parameter can stand for a value but not
// for an identifier.
int Count(QSqlDatabase db, const QString &table) {
    QSqlQuery q(db);
    if (!q.exec("SELECT COUNT(*) FROM " + table) || !q.next())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

// The same rows as the load writes, each row in its own committed transaction.
double InsertStraight(QSqlDatabase db, int rows) {
    // Clears what the load wrote, so that numbering can restart at 1. Run must therefore count the
    // load's rows before calling this, and the clock starts only after the deletes.
    QSqlQuery(db).exec("DELETE FROM NM_QORVA");
    QSqlQuery(db).exec("DELETE FROM NM_NOVED");
    QSqlQuery nov(db), serv(db);
    // Whatever is the same for all rows stands in the text, leaving seven values to bind in column
    // order. Both statements are prepared before the clock starts.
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
        // Taken once a row, so the novelty and its lines carry the same time.
        const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz");
        // One transaction covers a novelty and its lines, so each row pays for one commit. A
        // larger batch would spread that cost and no longer be the limit for a load that commits
        // row by row.
        db.transaction();
        nov.addBindValue(r + 1);
        nov.addBindValue(Employees[r % 3]);
        nov.addBindValue(QString::fromLatin1(Contracts[r % 3]));
        // VAL_CUOT, VAL_TOTA and SAL_NOVE all get 5500, the sum of the service values 100 to 1000
        // bound below.
        for (int i = 0; i < 3; ++i)
            nov.addBindValue(5500.0);
        nov.addBindValue(now);
        Exec(nov);
        // Starts at 0 for the extra UNKNOWN line, whose value and remark are null. That makes
        // eleven lines a novelty, the number Run expects from the load.
        for (int c = 0; c <= ServiceColumns; ++c) {
            serv.addBindValue(now);
            serv.addBindValue(Employees[r % 3]);
            serv.addBindValue(QString::fromLatin1(Contracts[r % 3]));
            serv.addBindValue(r + 1);
            serv.addBindValue(c == 0 ? QStringLiteral("UNKNOWN") : QStringLiteral("SERVICIO_%1").arg(c));
            serv.addBindValue(c == 0 ? QVariant() : QVariant(double(c * 100)));
            serv.addBindValue(c == 0 ? QVariant() : QVariant(QStringLiteral("Servicios del mes")));
            // Executing resets the position for addBindValue, so the next pass starts again at the
            // first placeholder.
            Exec(serv);
        }
        db.commit();
    }
    return clock.nsecsElapsed() / 1e9;
}

// Keys are trimmed and lower-cased, so " Port = 5433 " gives port and 5433. The split is at the
// first equals sign, so a value may contain others. Parts without a key are skipped, and a
// repeated key keeps its last value.
QHash<QString, QString> PgCluster() {
    QHash<QString, QString> values;
    for (const QString &part : qEnvironmentVariable("ZORBIX_TEST_PG").split(';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf('=');
        if (eq > 0)
            values.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
    }
    return values;
}

// The connection stays registered under the given name. The caller removes it once its own handles
// and queries are gone.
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

// Works from another database of the cluster, because PostgreSQL cannot drop the one a session is
// connected to. The inner block releases the query and the handle before the connection is
// removed.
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
    // The process number keeps simultaneous runs apart, and the drop below clears a database left
    // under a reused number.
    const QString name = QStringLiteral("zorbix_bench_%1").arg(QCoreApplication::applicationPid());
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
    // The user is not written here: Run passes it to Abrir. The file is flushed and closed when
    // ini goes out of scope on return, before the fixture opens.
    ini.write(QStringLiteral("[ZORBIX]\nDriver=PostgreSQL\nHost=%1\nPort=%2\nDatabase=%3\n")
                  .arg(settings.Host).arg(settings.Port).arg(name).toUtf8());
    return name;
}

bool Run(const char *engine, int rows) {
    const bool postgres = qstrcmp(engine, "PostgreSQL") == 0;
    TLoadFixture fx;
    // Has to come before Abrir, which opens the connection these settings describe.
    const QString pgName = postgres ? PreparePg(fx) : QString();
    const QString user = postgres ? PgCluster().value("user") : QStringLiteral("CARGUE01");
    fx.Abrir(1, user);
    const QString path = Workbook(fx, rows);
    fx.Preparar("501", "15/01/2024", "Servicios del mes", path);
    QElapsedTimer clock;
    // Only Aceptar is timed. Writing the workbook and filling in the form are already done, and
    // closing comes after the reading.
    clock.start();
    fx.Aceptar();
    const double loadSeconds = clock.nsecsElapsed() / 1e9;
    fx.Cerrar();
    bool ok = true;
    {
        QSqlDatabase db = postgres ? PgDatabase("bench-pg", pgName) : fx.Db();
        if (!postgres)
            QSqlQuery(db).exec("PRAGMA synchronous=NORMAL");   // as the application server runs its connections
        const int novelties = Count(db, "NM_NOVED");
        const int lines = Count(db, "NM_QORVA");
        // For 10,000 rows the load must leave 10,000 novelties and 110,000 lines. Otherwise no
        // rates are printed, since they would compare unequal work.
        if (!fx.Errores.isEmpty() || novelties != rows || lines != rows * (ServiceColumns + 1)) {
            std::fprintf(stderr, "%s: load failed: %s (%d novelties, %d lines)\n", engine,
                         qPrintable(fx.Errores.join(" | ")), novelties, lines);
            ok = false;
        } else {
            const double limitSeconds = InsertStraight(db, rows);
            const double loadRate = rows / loadSeconds;
            const double limitRate = rows / limitSeconds;
            std::printf("%s, rows: %d x %d service columns\n", engine, rows, ServiceColumns);
            std::printf("  load through the form:  %8.0f rows/s (%.2f s)\n", loadRate, loadSeconds);
            std::printf("  straight QtSql inserts: %8.0f rows/s (%.2f s)\n", limitRate, limitSeconds);
            // Above 1 the form is slower than the limit: 10,000 rows in 4 s against 2 s are 2500
            // and 5000 rows/s, printed as 2.00x.
            std::printf("  limit / load: %.2fx\n", limitRate / loadRate);
        }
    }
    // Also done after a failed load. The block above has released the handle by now, and FORCE
    // ends sessions still connected, which would otherwise block the drop.
    if (postgres) {
        QSqlDatabase::removeDatabase("bench-pg");
        AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName));
    }
    return ok;
}

}   // namespace

int main(int argc, char **argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    // The form is given its date as 15/01/2024, so day-first order and the slash must be in force
    // before Run.
    FormatSettings().ShortDateFormat = "dd/MM/yyyy";
    FormatSettings().DateSeparator = u'/';
    bool ok = Run("SQLite", rows);
    // Run stands first in the conjunction, so PostgreSQL is measured even when SQLite failed, and
    // either failure gives exit code 1.
    if (!qEnvironmentVariableIsEmpty("ZORBIX_TEST_PG"))
        ok = Run("PostgreSQL", rows) && ok;
    return ok ? 0 : 1;
}
