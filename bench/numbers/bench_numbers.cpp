// Running numbers drawn with GenerarRMT on the embedded SQLite database, against the limit: the
// statements a draw sends (the stored number, the table's highest, the update) prepared once in
// QtSql, one write transaction each. Prints numbers per second of both and their ratio.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "suite/components/VQuery.h"
#include "support/UGnLibre.h"

namespace {

constexpr int Numbers = 10000;
// 10,000 / 20 gives 500 draws a round. The division must stay exact, because the rates count all
// of Numbers.
constexpr int Rounds = 20;

void NewDatabase(const QString &file) {
    TDatabaseSettings settings;
    settings.File = file;
    TAppServer(settings, QString(), QString()).InstallSchema(false);
}

// The connection name is fixed, so only one instance may exist at a time.
class TRawNumbers {
public:
    explicit TRawNumbers(const QString &file) {
        FDb = QSqlDatabase::addDatabase("QSQLITE", "bench-numbers");
        FDb.setDatabaseName(file);
        FDb.setConnectOptions("QSQLITE_BUSY_TIMEOUT=30000");
        if (!FDb.open())
            qFatal("%s", qPrintable(FDb.lastError().text()));
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec("PRAGMA foreign_keys=ON");
        // Puts the counter's row in place at 0, so that Draw can always update and needs no insert
        // branch.
        Exec("INSERT INTO GN_CORMT VALUES (1, 'GN_DLOGF', 0)");
        FStored = Prepare("SELECT RMT_MAXI FROM GN_CORMT WHERE (COD_EMPR = ?) AND (UPPER (NOM_TABL) = UPPER (?))");
        FTop = Prepare("SELECT MAX (RMT_FLAG) AS SECUENCIAL FROM GN_DLOGF WHERE (COD_EMPR = ?)");
        FUpdate = Prepare("UPDATE GN_CORMT SET RMT_MAXI = ? WHERE (COD_EMPR = ?) AND (UPPER (NOM_TABL) = UPPER (?))");
    }
    // Members are destroyed only after this body has run, so the queries and the handle are
    // emptied by hand first. removeDatabase would otherwise find the connection still in use.
    ~TRawNumbers() {
        FStored = QSqlQuery();
        FTop = QSqlQuery();
        FUpdate = QSqlQuery();
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase("bench-numbers");
    }
    int Draw() {
        // The write lock is taken before the reads, so no other writer can draw the same number
        // before the commit.
        Exec("BEGIN IMMEDIATE");
        Run(FStored, {1, "GN_DLOGF"});
        FStored.next();
        const int stored = FStored.value(0).toInt();
        FStored.finish();
        Run(FTop, {1});
        FTop.next();
        // With 41 stored and an empty table, whose null MAX converts to 0, the draw gives 42. Draw
        // adds no rows to GN_DLOGF, so it is the stored number that advances.
        const int number = qMax(stored, FTop.value(0).toInt()) + 1;
        // Both reads are reset before the update and the commit, leaving no SELECT active on the
        // connection.
        FTop.finish();
        Run(FUpdate, {number, 1, "GN_DLOGF"});
        Exec("COMMIT");
        return number;
    }

private:
    void Exec(const QString &sql) {
        QSqlQuery q(FDb);
        if (!q.exec(sql))
            qFatal("%s", qPrintable(q.lastError().text()));
    }
    QSqlQuery Prepare(const QString &sql) {
        QSqlQuery q(FDb);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            qFatal("%s", qPrintable(q.lastError().text()));
        return q;
    }
    // Values go to the placeholders in list order, from index 0. A failure ends the process, so
    // Draw needs no rollback path.
    void Run(QSqlQuery &q, const QVariantList &values) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
    }
    QSqlDatabase FDb;
    QSqlQuery FStored, FTop, FUpdate;
};

// Alternating rounds, so that whatever else the machine does weighs on both alike.
template <class A, class B> std::pair<double, double> NumbersPerSecond(A library, B raw) {
    // These draws are real and advance both counters, but fall outside the timing.
    for (int i = 0; i < 100; ++i) {   // warm up caches and statements
        library();
        raw();
    }
    qint64 libraryNs = 0, rawNs = 0;
    QElapsedTimer timer;
    for (int round = 0; round < Rounds; ++round) {
        timer.start();
        for (int i = 0; i < Numbers / Rounds; ++i)
            library();
        libraryNs += timer.nsecsElapsed();
        timer.start();
        for (int i = 0; i < Numbers / Rounds; ++i)
            raw();
        rawNs += timer.nsecsElapsed();
    }
    // 10,000 numbers in 2,000,000,000 ns are 5000 a second. The factor 1e9 makes the product a
    // double, so it cannot overflow an int.
    return {Numbers * 1e9 / libraryNs, Numbers * 1e9 / rawNs};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Set before the first library object is created, so that the library finds the temporary
    // folder.
    qputenv("ZORBIX_HOME", dir.path().toUtf8());
    try {
        NewDatabase(dir.filePath("library.db"));
        NewDatabase(dir.filePath("raw.db"));
        TDtmGnLibre lib;
        lib.DBGnLibre->setParams({"DriverID=SQLite", "DATABASE=" + dir.filePath("library.db")});
        // Names the same company value, table and column as the raw statements. Both sides must
        // draw from the same kind of counter to be comparable.
        const QVariant block = QVariantList{1, "GN_DLOGF", "RMT_FLAG"};
        TRawNumbers raw(dir.filePath("raw.db"));
        const auto [library, limit] = NumbersPerSecond([&] { lib.GenerarRMT(block); }, [&] { raw.Draw(); });
        std::printf("numbers per run:          %d\n", Numbers);
        std::printf("GenerarRMT:               %.0f numbers/s\n", library);
        std::printf("QtSql prepared directly:  %.0f numbers/s\n", limit);
        // These are rates, not times, so the limit is divided by the library: 10,000 against 5000
        // numbers/s gives 2.00. The exit code does not depend on it.
        std::printf("ratio (aim: within 2):    %.2f\n", limit / library);
        return 0;
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
}
