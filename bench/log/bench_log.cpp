// The server error log on the embedded SQLite database: 10,000 lines in direct mode (a count and an
// insert or append per line) and in cache mode (one row per line, sent in batches), each mode on a
// log of its own. Prints lines per second of each, their ratio, how many lines each apply sent and
// the statements per line. Rounds alternate the modes; the figures are medians.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include "platform/db/ADSql.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "suite/components/VQuery.h"
#include "support/UGnLibre.h"

namespace {

constexpr int Lines = 10000;
constexpr int Rounds = 3;
constexpr int TargetRatio = 5;

// Counts what reaches the database.
class TCountingBackend : public TQtSqlBackend {
public:
    TCountingBackend() : TQtSqlBackend("SQLite") {}
    TSqlResult Execute(const QString &sql, const QVariantList &values) override {
        ++Statements;
        return TQtSqlBackend::Execute(sql, values);
    }
    qint64 Statements = 0;
};

struct TRun {
    double LinesPerSecond = 0;
    int Applies = 0;
    double StatementsPerLine = 0;
};

TRun LogLines(const QString &file, bool cache, int session) {
    VDatabase conexion;
    auto backend = std::make_unique<TCountingBackend>();
    TCountingBackend *counter = backend.get();
    conexion.setBackend(std::move(backend));
    conexion.setParams({"DriverID=SQLite", "DATABASE=" + file});
    TDtmGnLibre lib;
    const TDateTime today = Date();
    if (cache)
        lib.InicLogCache("ZNmQorva", 1, session, &conexion, "BENCH", today, QString(), 0);
    else
        lib.InicLog("ZNmQorva", 1, session, &conexion, "BENCH", today, QString(), 0);
    const qint64 before = counter->Statements;
    TRun run;
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= Lines; ++i) {
        const int pending = lib.QryInsGnDlogeCache->ChangeCount();
        lib.GrabarLog(1000.0 + i, QStringLiteral("El empleado %1 no tiene contrato activo").arg(1000 + i));
        if (lib.QryInsGnDlogeCache->ChangeCount() < pending)
            ++run.Applies;
    }
    if (lib.QryInsGnDlogeCache->ChangeCount() > 0) {
        lib.AplicarLogCache();
        ++run.Applies;
    }
    run.LinesPerSecond = Lines / (timer.nsecsElapsed() / 1e9);
    run.StatementsPerLine = double(counter->Statements - before) / Lines;
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}   // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("ZORBIX_HOME", home.path().toUtf8());
    const QString file = home.filePath("bench.db");
    {
        TDatabaseSettings settings;
        settings.File = file;
        TAppServer server(settings, QString(), QString());
        server.InstallSchema(true);
    }
    std::vector<double> direct, cached, ratios;
    TRun lastDirect, lastCache;
    for (int round = 0; round < Rounds; ++round) {
        lastDirect = LogLines(file, false, 2 * round + 1);
        lastCache = LogLines(file, true, 2 * round + 2);
        direct.push_back(lastDirect.LinesPerSecond);
        cached.push_back(lastCache.LinesPerSecond);
        ratios.push_back(lastCache.LinesPerSecond / lastDirect.LinesPerSecond);
        std::printf("round %d: direct %.0f lines/s, cache %.0f lines/s, ratio %.1f\n", round + 1,
                    lastDirect.LinesPerSecond, lastCache.LinesPerSecond, ratios.back());
    }
    const double ratio = Median(ratios);
    std::printf("direct mode: %.0f lines/s (%.2f statements a line)\n", Median(direct), lastDirect.StatementsPerLine);
    std::printf("cache mode:  %.0f lines/s (%.2f statements a line, %d applies, %.1f lines an apply)\n",
                Median(cached), lastCache.StatementsPerLine, lastCache.Applies, double(Lines) / lastCache.Applies);
    std::printf("cache / direct: %.1f (goal at least %d): %s\n", ratio, TargetRatio,
                ratio >= TargetRatio ? "met" : "missed");
    return 0;
}
