// Per-row server round trips of the load on the embedded SQLite database, against the same
// statements sent straight through QtSql, prepared once. Prints both times and their ratio.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "suite/appserver/AppServer.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"

namespace {

// The raw side reads NRO_CONT as value(3), so the column order matters there, while the client
// side asks by name. COD_EMPR comes before COD_EMPL among the parameters, and TRawLoad::Row binds
// its two values in that order.
const QStringList ContractLines = {"SELECT C.COD_EMPL, E.NOM_EMPL, E.APE_EMPL, C.NRO_CONT,", "C.COD_CCOS",
                                   "FROM NM_CONTR C, BI_EMPLE E", "WHERE (C.COD_EMPR = E.COD_EMPR) AND",
                                   "(C.COD_EMPL = E.COD_EMPL) AND", "(C.IND_ACTI <> 'I') AND",
                                   "(C.COD_EMPR = :P_COD_EMPR) AND", "(C.COD_EMPL = :P_COD_EMPL)"};
// The condition matches no row, so the data set opens empty however many novelties the run has
// already posted.
const QStringList NovedLines = {"SELECT * FROM NM_NOVED", "WHERE 1 = 0"};
// The persistent fields of the load's data sets.
const QVector<TFieldDesc> ContractFields = {{"COD_EMPL", ftFloat, 0, false}, {"NOM_EMPL", ftString, 25, false},
                                           {"APE_EMPL", ftString, 40, false}, {"NRO_CONT", ftString, 12, false},
                                           {"COD_CCOS", ftSmallint, 0, false}};
const QVector<TFieldDesc> NovedFields = {
    {"cod_empr", ftSmallint, 0, false}, {"rmt_nove", ftInteger, 0, false},  {"cod_empl", ftFloat, 0, false},
    {"nro_cont", ftString, 12, false},  {"cod_conc", ftSmallint, 0, false}, {"sec_conc", ftSmallint, 0, false},
    {"fec_pago", ftDateTime, 0, false}, {"fec_real", ftDateTime, 0, false}, {"tip_nove", ftString, 1, false},
    {"can_nove", ftFloat, 0, false},    {"val_cuot", ftFloat, 0, false},    {"num_cuot", ftSmallint, 0, false},
    {"val_tota", ftFloat, 0, false},    {"sal_nove", ftFloat, 0, false},    {"for_vaca", ftString, 25, false},
    {"for_pri1", ftString, 25, false},  {"for_pri2", ftString, 25, false},  {"for_cesa", ftString, 25, false},
    {"cod_ccos", ftSmallint, 0, false}, {"cod_terc", ftFloat, 0, false},    {"abr_apli", ftString, 2, false},
    {"sec_apli", ftInteger, 0, false},  {"obs_erva", ftString, 40, false},  {"est_nove", ftString, 1, false},
    {"act_usua", ftString, 8, false},   {"act_hora", ftDateTime, 0, false}, {"act_esta", ftString, 1, false}};
// MAX without GROUP BY gives one row even when nothing matches, with a null in it. The raw side
// binds by position, so its seven values must follow the order of the conditions here.
const QString ReadBack =
    " SELECT MAX (RMT_NOVE) AS RMT_NOVE   FROM NM_NOVED                       WHERE (COD_EMPR = :P_COD_EMPR) AND  "
    "(COD_EMPL = :P_COD_EMPL) AND        (NRO_CONT = :P_NRO_CONT) AND        (FEC_PAGO = :P_FEC_PAGO) AND        "
    "(COD_CONC = :P_COD_CONC) AND        (TIP_NOVE = :P_TIP_NOVE) AND        (EST_NOVE = :P_EST_NOVE)           ";
const QString ServerNow = "SELECT strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')";
// A whole number of days, so it has no time of day. FEC_PAGO is posted through setAsDateTime and
// searched through setAsDate, and a fraction here could keep the two from matching.
const TDateTime Day = 45356;
constexpr int Rows = 3000;
// 3000 / 15 gives 200 rows a round. Rows must stay a multiple of Rounds, or the integer division
// drops rows that the averages still count.
constexpr int Rounds = 15;

QString Lines(const QStringList &lines) { return lines.join("\r\n") + "\r\n"; }

// The caller owns the server returned. Employee 1001, which both loads look up, has to come from
// this installation, because neither load creates it.
TAppServer *NewDatabase(const QString &file) {
    TDatabaseSettings settings;
    settings.File = file;
    auto *server = new TAppServer(settings, QString(), QString());
    server->InstallSchema(true);
    return server;
}

// One spreadsheet row as the load sends it: contract lookup, novelty post with the server's
// date-time, read-back of the novelty's number.
class TClientLoad {
public:
    // BeforePost captures this, so the object must stay where it was built and not be copied or
    // moved. The connection is borrowed and must outlive it.
    explicit TClientLoad(TCustomRemoteServer *connection) : FConnection(connection) {
        for (VClientDataSet *ds : {&Contract, &Noved, &General}) {
            ds->setRemoteServer(connection);
        }
        Contract.setProviderName("DtsPNmContr");
        Contract.setSQL(ContractLines);
        for (const TFieldDesc &f : ContractFields)
            Contract.AddField(QString(), f.Name, f.Type, f.Size);
        Noved.setProviderName("DtsPNmNoved");
        Noved.setSQL(NovedLines);
        for (const TFieldDesc &f : NovedFields)
            Noved.AddField(QString(), f.Name, f.Type, f.Size);
        General.setProviderName("DtsPGeneral");
        // Called by Post before the row is sent, so Row leaves these four fields alone. The
        // date-time costs a server call of its own for each row, which the raw side matches with
        // its Now query.
        Noved.BeforePost = [this](TDataSet *ds) {
            QVariantList none;
            ds->FieldByName("ACT_ESTA")->setAsString("A");
            ds->FieldByName("COD_EMPR")->setAsInteger(1);
            ds->FieldByName("ACT_HORA")->setAsDateTime(VarToDateTime(FConnection->AppServer()->Invoke("BuscarFechaServidor", none)));
            ds->FieldByName("ACT_USUA")->setAsString("BENCH");
        };
    }
    // Returns the number found by the read-back. RMT_NOVE is posted as 0, so the novelty's real
    // number is known only after the last of the three steps.
    int Row() {
        // Closed first so that Open asks the server again. Without it the lookup would be paid for
        // once instead of once a row.
        Contract.Close();
        Contract.Params().ParamByName("P_COD_EMPR")->setAsInteger(1);
        Contract.Params().ParamByName("P_COD_EMPL")->setAsFloat(1001);
        Contract.Open();
        const QString contract = Contract.FieldByName("NRO_CONT")->AsString();

        Noved.Close();
        Noved.Open();
        Noved.Append();
        Noved.FieldByName("RMT_NOVE")->setAsInteger(0);
        Noved.FieldByName("COD_EMPL")->setAsFloat(1001);
        Noved.FieldByName("NRO_CONT")->setAsString(contract);
        Noved.FieldByName("COD_CONC")->setAsInteger(501);
        Noved.FieldByName("FEC_PAGO")->setAsDateTime(Day);
        Noved.FieldByName("FEC_REAL")->setAsDateTime(Day);
        Noved.FieldByName("TIP_NOVE")->setAsString("V");
        Noved.FieldByName("EST_NOVE")->setAsString("D");
        Noved.FieldByName("VAL_TOTA")->setAsFloat(100);
        Noved.Post();

        General.Close();
        // The text has to come before the parameters, which are looked up by the names it
        // contains.
        General.setCommandText(ReadBack);
        General.Params().ParamByName("P_COD_EMPR")->setAsInteger(1);
        General.Params().ParamByName("P_COD_EMPL")->setAsFloat(1001);
        General.Params().ParamByName("P_NRO_CONT")->setAsString(contract);
        General.Params().ParamByName("P_FEC_PAGO")->setAsDate(Day);
        General.Params().ParamByName("P_COD_CONC")->setAsInteger(501);
        General.Params().ParamByName("P_TIP_NOVE")->setAsString("V");
        General.Params().ParamByName("P_EST_NOVE")->setAsString("D");
        General.Open();
        return General.FieldByName("RMT_NOVE")->AsInteger();
    }
    VClientDataSet Contract, Noved, General;

private:
    TCustomRemoteServer *FConnection;
};

// The same statements straight through QtSql.
class TRawLoad {
public:
    explicit TRawLoad(const QString &file) {
        FDb = QSqlDatabase::addDatabase("QSQLITE", "bench-raw");
        FDb.setDatabaseName(file);
        FDb.setConnectOptions("QSQLITE_BUSY_TIMEOUT=30000");
        if (!FDb.open())
            qFatal("%s", qPrintable(FDb.lastError().text()));
        // WAL mode is kept in the database file, but synchronous and foreign_keys hold only for
        // the connection that sets them, so they are set here again.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec("PRAGMA foreign_keys=ON");
        // Named parameters become question marks, so that Run can bind by index like the
        // statements written by hand below.
        Contract = Prepare(ToPositionalSql(Lines(ContractLines)).Text);
        Noved = Prepare(Lines(NovedLines));
        Now = Prepare(ServerNow);
        Stored = Prepare("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = ? AND UPPER(NOM_TABL) = UPPER(?)");
        Top = Prepare("SELECT MAX(RMT_NOVE) FROM NM_NOVED WHERE COD_EMPR = ?");
        // There is no column list, so the values depend on the table's own order: COD_EMPR,
        // NOM_TABL, RMT_MAXI.
        Insert = Prepare("INSERT INTO GN_CORMT VALUES (?, UPPER(?), ?)");
        Update = Prepare("UPDATE GN_CORMT SET RMT_MAXI = ? WHERE COD_EMPR = ? AND UPPER(NOM_TABL) = UPPER(?)");
        Post = Prepare("INSERT INTO NM_NOVED (COD_EMPR, RMT_NOVE, COD_EMPL, NRO_CONT, COD_CONC, FEC_PAGO, FEC_REAL, "
                       "TIP_NOVE, VAL_TOTA, EST_NOVE, ACT_USUA, ACT_HORA, ACT_ESTA) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Back = Prepare(ToPositionalSql(ReadBack).Text);
    }
    int Row() {
        Run(Contract, {1, 1001.0});
        Contract.next();
        const QString contract = Contract.value(3).toString();
        // finish resets the statement. A SELECT left active would hold its read open on this
        // connection, into the write transaction that follows.
        Contract.finish();
        Run(Noved, {});
        Noved.finish();
        Run(Now, {});
        Now.next();
        const QString now = Now.value(0).toString();
        Now.finish();
        // SQLite compares these dates as text. The insert and the read-back share this one string,
        // so the equality on FEC_PAGO holds.
        const QString day = TQtSqlBackend::DateTimeText(DateTimeToQDateTime(Day));
        // Takes the write lock before the number is read. With a plain BEGIN another writer could
        // read the same highest number before this one stores its own.
        Exec("BEGIN IMMEDIATE");
        Run(Stored, {1, "NM_NOVED"});
        const bool hasRow = Stored.next();
        const int stored = hasRow ? Stored.value(0).toInt() : 0;
        Stored.finish();
        Run(Top, {1});
        Top.next();
        // The larger of the two sources wins: with 7 stored and 9 in the table, the new number is
        // 10. A null MAX from an empty table converts to 0, so with no stored row either,
        // numbering starts at 1.
        const int number = qMax(stored, Top.value(0).toInt()) + 1;
        Top.finish();
        // An UPDATE would touch nothing while GN_CORMT has no row for the table, so the first draw
        // inserts one and later draws update it.
        if (hasRow)
            Run(Update, {number, 1, "NM_NOVED"});
        else
            Run(Insert, {1, "NM_NOVED", number});
        Run(Post, {1, number, 1001.0, contract, 501, day, day, "V", 100.0, "D", "BENCH", now, "A"});
        // The counter and the novelty become permanent together. The read-back runs after the
        // commit, outside the transaction.
        Exec("COMMIT");
        Run(Back, {1, 1001.0, contract, day, 501, "V", "D"});
        Back.next();
        const int found = Back.value(0).toInt();
        Back.finish();
        return found;
    }

private:
    void Exec(const QString &sql) {
        QSqlQuery q(FDb);
        if (!q.exec(sql))
            qFatal("%s", qPrintable(q.lastError().text()));
    }
    QSqlQuery Prepare(const QString &sql) {
        QSqlQuery q(FDb);
        // Forward-only has to be set before the query runs. It spares the driver from keeping rows
        // already passed, and the callers here only step forward.
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            qFatal("%s", qPrintable(q.lastError().text()));
        return q;
    }
    // Binds from index 0 in list order, and an empty list binds nothing. The query is left before
    // its first row, so callers need next() before value().
    void Run(QSqlQuery &q, const QVariantList &values) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
    }
    // Declared before the queries, so it is destroyed after them. main relies on all these handles
    // being gone before it removes the connection.
    QSqlDatabase FDb;
    QSqlQuery Contract, Noved, Now, Stored, Top, Insert, Update, Post, Back;
};

// Both loads run in alternating rounds, so that whatever else the machine does weighs on both alike.
template <class A, class B> std::pair<double, double> PerRowMicroseconds(A client, B raw) {
    for (int i = 0; i < 50; ++i) {   // warm up caches and statements
        client();
        raw();
    }
    qint64 clientNs = 0, rawNs = 0;
    QElapsedTimer timer;
    // Each side adds up its own time over the rounds, and the timer restarts between them so that
    // neither pays for the other.
    for (int round = 0; round < Rounds; ++round) {
        timer.start();
        for (int i = 0; i < Rows / Rounds; ++i)
            client();
        clientNs += timer.nsecsElapsed();
        timer.start();
        for (int i = 0; i < Rows / Rounds; ++i)
            raw();
        rawNs += timer.nsecsElapsed();
    }
    // Nanoseconds to microseconds, then per row: 600,000,000 ns over 3000 rows is 200 us.
    return {clientNs / 1000.0 / Rows, rawNs / 1000.0 / Rows};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    try {
        // Declared before the connection and the client, so it is destroyed after both, and the
        // temporary folder goes last.
        std::unique_ptr<TAppServer> server(NewDatabase(dir.filePath("client.db")));
        // Only the file is needed here, so the server is deleted at once. With separate files,
        // each side's table grows by its own rows alone.
        delete NewDatabase(dir.filePath("raw.db"));
        VDCOMConnection connection;
        connection.setAppServer(server.get());
        TClientLoad client(&connection);
        std::pair<double, double> us;
        {
            // The inner block ends the life of raw and its queries before removeDatabase, since Qt
            // requires that no handle still uses a connection being removed. The result is
            // declared outside to survive it.
            TRawLoad raw(dir.filePath("raw.db"));
            us = PerRowMicroseconds([&] { client.Row(); }, [&] { raw.Row(); });
        }
        QSqlDatabase::removeDatabase("bench-raw");
        const double clientUs = us.first, rawUs = us.second;
        std::printf("rows per run:            %d\n", Rows);
        std::printf("client data sets:        %.1f us per row\n", clientUs);
        std::printf("QtSql prepared directly: %.1f us per row\n", rawUs);
        // The limit is only printed: the exit code is 0 whatever the ratio.
        std::printf("ratio (limit 1.5):       %.2f\n", clientUs / rawUs);
        return 0;
    } catch (const Exception &e) {
        // Reached by exceptions from the library side. SQL errors on the raw side end the process
        // through qFatal instead.
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
}
