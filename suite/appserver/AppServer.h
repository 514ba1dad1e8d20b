#pragma once
// The in-process application server: providers by name and late-bound methods, on one database
// (the embedded SQLite file or a PostgreSQL server).
//
// Client SELECT texts run read-only; inserted rows go, with bound parameters and the provider's own
// column names, into the provider's own table only.
//
// A client's transaction (AS_StartTransaction to AS_Commit) is one database transaction, begun at
// its first write, with a savepoint before each row applied in it: a refused row is taken back
// alone, and the rest reach the database together at the commit, or not at all.
#include <QHash>
#include <memory>
#include "platform/db/RemoteServer.h"
#include "platform/db/SqlBackend.h"
#include "suite/appserver/ConnectionSettings.h"

class TAppServer : public IAppServer {
public:
    TAppServer(TDatabaseSettings settings, QString user, QString password);
    ~TAppServer() override;

    // Connects (every call below connects on first use). The embedded database is created with
    // the schema and the demo data when it does not exist. Raises EDatabaseError.
    void Open();
    void Close();
    bool IsOpen() const;
    // Creates the tables, and the demo rows when asked, in a database that has none.
    void InstallSchema(bool withDemoData);
    QString DriverName() const;       // "SQLite" or "PG"

    TDataPacket AS_GetRecords(const QString &providerName, const QString &commandText, const TParams &params) override;
    void AS_ApplyInsert(const QString &providerName, const QVector<TFieldDesc> &fields, QVector<QVariant> &values) override;
    void AS_StartTransaction() override;
    void AS_Commit() override;
    // BuscarFechaServidor(), EjecutarSQL(DataIn, DataOut, Mensaje), DiviPol(DataIn, DataOut, Mensaje),
    // NuevaSesion(company, user, program).
    QVariant Invoke(const QString &methodName, QVariantList &args) override;

    // The database server's current local date-time.
    TDateTime BuscarFechaServidor();
    // A new log session of the company (a GN_LOGPR row): its number RMT_LOGP, the session number.
    int NuevaSesion(int codEmpr, const QString &codUsua, const QString &codProg);

    struct TProvider;

private:
    const TPositionalSql &ClientSelect(const QString &providerName, const QString &text);
    struct TInsertPlan {
        QString Sql;
        int NumberAt = -1;     // the client field of RMT_NOVE
        int CompanyAt = -1;    // and of COD_EMPR
    };
    const TInsertPlan &InsertPlan(const TProvider &provider, const QVector<TFieldDesc> &fields);
    template <class F> void WriteTransaction(F work);
    template <class F> void InRowTransaction(F work);
    template <class F> void Write(F work);
    bool ConnectionsLost() const;
    void RunScript(const QString &resource);
    bool HasSchema();
    QVariant EjecutarSQL(QVariantList &args);
    QVariant DiviPol(QVariantList &args);
    QString DivisionName(const QVariantList &codes, int level);
    TSqlResult ClientRead(const QString &sql, const QVariantList &values);
    void Disconnect();

    TDatabaseSettings FSettings;
    QString FUser;
    QString FPassword;
    std::unique_ptr<TQtSqlBackend> FWriter;
    std::unique_ptr<TQtSqlBackend> FReader;          // PostgreSQL: client reads
    enum class TUnit { None, Requested, Begun };
    TUnit FUnit = TUnit::None;                       // the client's transaction
    QHash<QString, TPositionalSql> FClientTexts;   // client SELECT texts already checked
    QHash<QString, TInsertPlan> FInsertPlans;      // by provider and client field names
};
