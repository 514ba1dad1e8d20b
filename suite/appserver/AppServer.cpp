#include "suite/appserver/AppServer.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>
#include <optional>
#include "platform/db/RunningNumbers.h"
#include "platform/db/SqlScanner.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

struct TAppServer::TProvider {
    QString Name;
    QString Table;              // where inserted rows go; empty: the provider only reads
    QStringList Columns;        // the table's columns: the only names an insert may use
    bool NumbersNovelties = false;
    QString Statement;          // the provider's own SELECT, run instead of a client text
};

namespace {

const QStringList NovedColumns = {
    "COD_EMPR", "RMT_NOVE", "COD_EMPL", "NRO_CONT", "COD_CONC", "SEC_CONC", "FEC_PAGO", "FEC_REAL", "TIP_NOVE",
    "CAN_NOVE", "VAL_CUOT", "NUM_CUOT", "VAL_TOTA", "SAL_NOVE", "FOR_VACA", "FOR_PRI1", "FOR_PRI2", "FOR_CESA",
    "COD_CCOS", "COD_TERC", "ABR_APLI", "SEC_APLI", "OBS_ERVA", "EST_NOVE", "ACT_USUA", "ACT_HORA", "ACT_ESTA"};
const QStringList QorvaColumns = {"ACT_USUA", "ACT_HORA", "ACT_ESTA", "COD_EMPR", "COD_EMPL", "NRO_CONT",
                                  "RMT_NOVE", "FEC_NOVE", "COD_CONC", "SER_VICI", "VAL_SERV", "OBS_ERVA"};

// The error-log rows of a log number; without a program code, those of every program.
const char *const DlogeStatement =
    "SELECT COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, FEC_PROC, RMT_ERRO, TXT_ERRO FROM GN_DLOGE "
    "WHERE COD_EMPR = :PSM_COD_EMPR AND RMT_LOGP = :PIN_RMT_LOGP "
    "AND (CAST(:PST_COD_PROG AS VARCHAR(8)) IS NULL "
    "OR UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(CAST(:PST_COD_PROG AS VARCHAR(8))))) "
    "ORDER BY RMT_ERRO";

const QVector<TAppServer::TProvider> &Providers() {
    static const QVector<TAppServer::TProvider> providers = {
        {"DtsPBiEmple", {}, {}, false, {}},
        {"DtsPNmConce", {}, {}, false, {}},
        {"DtsPNmContr", {}, {}, false, {}},
        {"DtsPNmNoved", "NM_NOVED", NovedColumns, true, {}},
        {"DtsPNmQorva", "NM_QORVA", QorvaColumns, false, {}},
        {"DtsPGnDloge", {}, {}, false, DlogeStatement},
        {"DtsPTemporal", {}, {}, false, {}},
        {"DtsPGeneral", {}, {}, false, {}},
    };
    return providers;
}

// Clients name a provider as it is written, nearly always.
const TAppServer::TProvider &FindProvider(const QString &name) {
    for (const TAppServer::TProvider &p : Providers())
        if (p.Name == name)
            return p;
    for (const TAppServer::TProvider &p : Providers())
        if (SameText(p.Name, name))
            return p;
    throw EDatabaseError(QString("Provider '%1' not found").arg(name));
}

QString ColumnOf(const TAppServer::TProvider &provider, const QString &fieldName) {
    for (const QString &c : provider.Columns)
        if (SameText(c, fieldName))
            return c;
    throw EDatabaseError(QString("%1 is not a column of %2").arg(fieldName, provider.Table));
}

// A client statement may run this long on PostgreSQL.
constexpr int ClientStatementTimeoutMs = 30000;

QVariant FirstValue(const TSqlResult &result) {
    return result.Rows.isEmpty() || result.Rows[0].isEmpty() ? Null() : result.Rows[0][0];
}

// The table that an INSERT INTO, UPDATE or DELETE FROM writes to; empty for any other statement.
QString TargetTable(const QString &sql) {
    const QStringList words = SqlLeadingTokens(sql, 3);
    const auto is = [&](int i, const char *word) {
        return words.value(i).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    const int at = (is(0, "DELETE") && is(1, "FROM")) || (is(0, "INSERT") && is(1, "INTO")) ? 2 : is(0, "UPDATE") ? 1 : -1;
    return at < 0 ? QString() : words.value(at);
}

EDatabaseError NeedsArguments(const QString &method) {
    return EDatabaseError(QString("%1 takes the arguments DataIn, DataOut and Mensaje").arg(method));
}

} // namespace

TAppServer::TAppServer(TDatabaseSettings settings, QString user, QString password)
    : FSettings(std::move(settings)), FUser(std::move(user)), FPassword(std::move(password)) {}

TAppServer::~TAppServer() { Close(); }

QString TAppServer::DriverName() const { return FSettings.Driver == TDatabaseSettings::SQLite ? "SQLite" : "PG"; }

bool TAppServer::IsOpen() const {
    return FWriter && FWriter->Connected() && (FWriter->IsSQLite() || (FReader && FReader->Connected()));
}

// PostgreSQL: a connection that the server ended (a statement of a client can end another
// session) is made anew, but not inside a row's transaction: its rows are gone, and the posts that
// remain must fail rather than go in on their own.
bool TAppServer::ConnectionsLost() const {
    return FUnit != TUnit::Begun && (FWriter->ConnectionLost() || (FReader && FReader->ConnectionLost()));
}

void TAppServer::Open() {
    if (IsOpen() && !ConnectionsLost())
        return;
    Disconnect();
    TConnectionParams params;
    if (FSettings.Driver == TDatabaseSettings::SQLite) {
        if (FSettings.Embedded)
            QDir().mkpath(QFileInfo(FSettings.File).absolutePath());
        params.insert("DATABASE", FSettings.File);
    } else {
        params.insert("SERVER", FSettings.Host);
        params.insert("Port", QString::number(FSettings.Port));
        params.insert("DATABASE", FSettings.Database);
        params.insert("USER_NAME", FUser);
        params.insert("PASSWORD", FPassword);
    }
    try {
        FWriter = std::make_unique<TQtSqlBackend>(DriverName());
        FWriter->Connect(params);
        if (FSettings.Embedded && !HasSchema())
            InstallSchema(true);
        if (!FWriter->IsSQLite()) {
            params.insert("ReadOnly", "True");
            params.insert("StatementTimeout", QString::number(ClientStatementTimeoutMs));
            FReader = std::make_unique<TQtSqlBackend>(DriverName());
            FReader->Connect(params);
        }
    } catch (...) {
        Disconnect();
        throw;
    }
}

void TAppServer::Disconnect() {
    if (FUnit == TUnit::Begun)   // its rows went with the connection
        FUnit = TUnit::None;
    FReader.reset();
    FWriter.reset();
}

void TAppServer::Close() {
    Disconnect();
    FClientTexts.clear();
    FInsertPlans.clear();
}

bool TAppServer::HasSchema() {
    const QString sql = FWriter->IsSQLite()
                            ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'NM_NOVED'"
                            : "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                              "AND table_name = 'nm_noved'";
    return VarToInt(FirstValue(FWriter->Execute(sql, {}))) > 0;
}

void TAppServer::RunScript(const QString &resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QString("Cannot read %1").arg(resource));
    for (const QString &statement : SqlScriptStatements(QString::fromUtf8(file.readAll())))
        FWriter->Execute(statement, {});
}

void TAppServer::InstallSchema(bool withDemoData) {
    if (!FWriter || !FWriter->Connected())
        Open();
    WriteTransaction([&] {
        if (HasSchema())   // another workstation was first
            return;
        RunScript(FWriter->IsSQLite() ? ":/db/schema-sqlite.sql" : ":/db/schema-pg.sql");
        if (withDemoData)
            RunScript(":/db/demo.sql");
    });
}

// Outside a row's transaction, work runs in a transaction of its own. Inside one, work runs after a
// savepoint: a failure takes back what work did and nothing else, and the row's transaction goes on.
template <class F> void TAppServer::WriteTransaction(F work) {
    if (FUnit != TUnit::None) {
        InRowTransaction(work);
        return;
    }
    FWriter->StartWriteTransaction();
    try {
        work();
        FWriter->Commit();
    } catch (...) {
        try {
            FWriter->Rollback();
        } catch (const EDatabaseError &) {   // the first failure is the one to report
        }
        throw;
    }
}

// One statement: on its own outside a row's transaction, after a savepoint inside one.
template <class F> void TAppServer::Write(F work) {
    if (FUnit == TUnit::None)
        work();
    else
        InRowTransaction(work);
}

template <class F> void TAppServer::InRowTransaction(F work) {
    if (FUnit == TUnit::Requested) {   // begun at the first write, so a row that posts nothing locks nothing
        FWriter->StartWriteTransaction();
        FUnit = TUnit::Begun;
    }
    FWriter->Savepoint();
    try {
        work();
    } catch (...) {
        try {
            FWriter->RollbackToSavepoint();
        } catch (const EDatabaseError &) {   // the first failure is the one to report
        }
        throw;
    }
    FWriter->ReleaseSavepoint();   // SQLite would otherwise keep, for every open mark, the pages each later post changes
}

void TAppServer::AS_StartTransaction() {
    if (FUnit != TUnit::None)
        throw EDatabaseError("A transaction of the client is open already");
    FUnit = TUnit::Requested;   // connects with the first write, whose failure is that row's
}

void TAppServer::AS_Commit() {
    const bool begun = FUnit == TUnit::Begun;
    FUnit = TUnit::None;
    if (!begun)
        return;
    try {
        FWriter->Commit();
    } catch (...) {
        try {
            FWriter->Rollback();
        } catch (const EDatabaseError &) {
        }
        throw;
    }
}

// PostgreSQL reads on a connection of its own, read-only by default and with a statement timeout.
// SQLite keeps one connection, and its page cache, for both. Either way the engine itself checks
// what the text does (TQtSqlBackend::ExecuteReadOnly).
TSqlResult TAppServer::ClientRead(const QString &sql, const QVariantList &values) {
    return (FReader ? FReader : FWriter)->ExecuteReadOnly(sql, values);
}

// ---------------------------------------------------------------------------------------------
// Providers

// The first word tells a text that cannot be a query at once; that it is one statement which reads
// only is for the engine to tell when it prepares it.
const TPositionalSql &TAppServer::ClientSelect(const QString &providerName, const QString &text) {
    auto it = FClientTexts.find(text);
    if (it != FClientTexts.end())
        return *it;
    if (!SqlStartsWithWord(text, QLatin1String("SELECT")))
        throw EDatabaseError(QString("Provider %1 runs a single SELECT statement only").arg(providerName));
    if (FClientTexts.size() >= 512)
        FClientTexts.clear();
    return *FClientTexts.insert(text, ToPositionalSql(text));
}

TDataPacket TAppServer::AS_GetRecords(const QString &providerName, const QString &commandText, const TParams &params) {
    const TProvider &provider = FindProvider(providerName);
    Open();
    const TPositionalSql &sql =
        ClientSelect(provider.Name, provider.Statement.isEmpty() ? commandText : provider.Statement);
    QVariantList values;
    values.reserve(sql.Names.size());
    for (const QString &name : sql.Names)
        values.append(params.ParamByName(name)->Value());
    TSqlResult result = ClientRead(sql.Text, values);
    return TDataPacket{std::move(result.Fields), std::move(result.Rows)};
}

// How a provider inserts the rows of one list of client fields, worked out once per list.
const TAppServer::TInsertPlan &TAppServer::InsertPlan(const TProvider &provider, const QVector<TFieldDesc> &fields) {
    QVector<TInsertPlan> &plans = FInsertPlans[provider.Name];
    const auto sameFields = [&](const TInsertPlan &plan) {
        if (plan.FieldNames.size() != fields.size())
            return false;
        for (int i = 0; i < fields.size(); ++i)
            if (plan.FieldNames[i] != fields[i].Name)
                return false;
        return true;
    };
    for (const TInsertPlan &plan : plans)
        if (sameFields(plan))
            return plan;
    TInsertPlan plan;
    QStringList columns;
    for (int i = 0; i < fields.size(); ++i) {
        plan.FieldNames << fields[i].Name;
        const QString column = ColumnOf(provider, fields[i].Name);
        if (column == "RMT_NOVE")
            plan.NumberAt = i;
        if (column == "COD_EMPR")
            plan.CompanyAt = i;
        columns << column;
    }
    if (columns.isEmpty())
        throw EDatabaseError(QString("Provider %1: the row has no fields").arg(provider.Name));
    if (provider.NumbersNovelties && (plan.NumberAt < 0 || plan.CompanyAt < 0))
        throw EDatabaseError("A novelty needs its COD_EMPR and RMT_NOVE fields");
    const QStringList marks(columns.size(), "?");
    plan.Sql = QString("INSERT INTO %1 (%2) VALUES (%3)").arg(provider.Table, columns.join(", "), marks.join(", "));
    plans.append(std::move(plan));
    return plans.constLast();
}

void TAppServer::AS_ApplyInsert(const QString &providerName, const QVector<TFieldDesc> &fields,
                                QVector<QVariant> &values) {
    const TProvider &provider = FindProvider(providerName);
    if (provider.Table.isEmpty())
        throw EDatabaseError(QString("Provider %1 does not insert rows").arg(provider.Name));
    const TInsertPlan &plan = InsertPlan(provider, fields);
    QVariantList bound;
    bound.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        bound.append(values.value(i));
    Open();
    if (!provider.NumbersNovelties) {
        Write([&] { FWriter->Execute(plan.Sql, bound); });
        return;
    }
    if (VarIsClear(values[plan.CompanyAt]))
        throw EDatabaseError("A novelty needs its COD_EMPR");
    const int company = int(VarToInt(values[plan.CompanyAt]));
    int number = 0;
    WriteTransaction([&] {
        number = NextRunningNumber(*FWriter, {company, "NM_NOVED", "RMT_NOVE"});
        bound[plan.NumberAt] = number;
        FWriter->Execute(plan.Sql, bound);
    });
    values[plan.NumberAt] = number;
}

// ---------------------------------------------------------------------------------------------
// Methods

// The database's clock, shared by every workstation on a server: audit times must agree.
TDateTime TAppServer::BuscarFechaServidor() {
    Open();
    return (FReader ? FReader : FWriter)->ServerNow();
}

int TAppServer::NuevaSesion(int codEmpr, const QString &codUsua, const QString &codProg) {
    Open();
    const QVariant now = VarFromDateTime(BuscarFechaServidor());
    int session = 0;
    WriteTransaction([&] {
        session = NextRunningNumber(*FWriter, {codEmpr, "GN_LOGPR", "RMT_LOGP"});
        FWriter->Execute("INSERT INTO GN_LOGPR (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, "
                         "FEC_INIC) VALUES (?, ?, 'A', ?, ?, ?, ?, ?)",
                         {codUsua.left(8), now, codEmpr, session, codUsua.left(8), codProg.left(8), now});
    });
    return session;
}

// Statements sent by the suite's log clean-up; nothing else may write through this method.
QVariant TAppServer::EjecutarSQL(QVariantList &args) {
    static const QStringList logTables = {"GN_DLOGE", "GN_LOGPR", "GN_RGPRO", "GN_DLOGF"};
    if (args.size() < 3)
        throw NeedsArguments("EjecutarSQL");
    try {
        const QVariantList in = args[0].toList();
        const QString text = in.isEmpty() ? QString() : VarToStr(in[0]);
        if (!logTables.contains(TargetTable(text).toUpper()))
            throw EDatabaseError("EjecutarSQL runs one INSERT, UPDATE or DELETE on the log tables only");
        // The values stand in the order the parameters first appear; a repeated name takes its value again.
        const TPositionalSql sql = ToPositionalSql(text);
        QHash<QString, int> position;
        for (const QString &name : sql.Names)
            if (!position.contains(name.toUpper()))
                position.insert(name.toUpper(), position.size());
        QVariantList values;
        for (const QString &name : sql.Names) {
            const int at = position.value(name.toUpper());
            if (at + 1 >= in.size())
                throw EDatabaseError(QString("Parameter '%1' has no value").arg(name));
            values << in[at + 1];
        }
        Open();
        Write([&] { FWriter->Execute(sql.Text, values); });
        return 0;
    } catch (const Exception &e) {
        args[2] = e.Message();
        return 1;
    }
}

// Name of the division at level 0 (country) to 3 (locality) of the codes, as the support library
// finds it in its own lists of the same tables: only rows whose own code is above 0, "NO EXISTE"
// for codes that no row matches (a code that is no number, or that the 16-bit code columns cannot
// hold, included), and no name for locality 0. A Null code counts as 0, as clients send it.
QString TAppServer::DivisionName(const QVariantList &codes, int level) {
    static const char *const statements[] = {
        "SELECT NOM_PAIS FROM GN_PAISE WHERE COD_PAIS = ?",
        // a department is any row of municipality 0; its own row, of locality 0, comes first
        "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = ? AND COD_DPTO = ? AND COD_MPIO = 0 ORDER BY COD_LOCA",
        "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = ? AND COD_DPTO = ? AND COD_MPIO = ? AND COD_LOCA = 0",
        "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = ? AND COD_DPTO = ? AND COD_MPIO = ? AND COD_LOCA = ?"};
    const QString noName = "NO EXISTE";
    auto code = [&](int i) -> std::optional<qint64> {
        if (VarIsClear(codes[i]))
            return 0;
        try {
            const qint64 value = VarToInt(codes[i]);
            if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
                return std::nullopt;
            return value;
        } catch (const EVariantError &) {
            return std::nullopt;
        }
    };
    if (level == 3 && (VarIsClear(codes[3]) || VarSameValue(codes[3], 0)))
        return QString();
    QVariantList values;
    for (int i = 0; i <= level; ++i) {
        const std::optional<qint64> value = code(i);
        if (!value)
            return noName;
        values << QVariant(qlonglong(*value));
    }
    if (values[level].toLongLong() <= 0)
        return noName;
    Open();
    const QVariant name = FirstValue(FWriter->Execute(statements[level], values));
    return VarIsClear(name) ? noName : VarToStr(name);
}

QVariant TAppServer::DiviPol(QVariantList &args) {
    if (args.size() < 3)
        throw NeedsArguments("DiviPol");
    try {
        const QVariantList codes = args[0].toList();
        QVariantList names;
        for (int level = 0; level < qMin(4, int(codes.size())); ++level)
            names << DivisionName(codes, level);
        args[1] = names;
        return 0;
    } catch (const Exception &e) {
        args[2] = e.Message();
        return 1;
    }
}

QVariant TAppServer::Invoke(const QString &methodName, QVariantList &args) {
    auto is = [&](const char *name) { return methodName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("BuscarFechaServidor"))
        return VarFromDateTime(BuscarFechaServidor());
    if (is("EjecutarSQL"))
        return EjecutarSQL(args);
    if (is("DiviPol"))
        return DiviPol(args);
    if (is("NuevaSesion")) {
        if (args.size() < 3)
            throw EDatabaseError("NuevaSesion takes the company, the user and the program");
        return NuevaSesion(int(VarToInt(args[0])), VarToStr(args[1]), VarToStr(args[2]));
    }
    throw Exception(QString("The application server has no method '%1'").arg(methodName));
}
