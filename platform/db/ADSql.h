#pragma once
// SQL connection and query: the statements of a data module run on a database connection.
// Statement texts keep their :NAME parameters and their {IF MSSQL}...{fi} / {IF ORA}...{fi}
// conditional text, resolved by the connection's driver name when they run.
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include "platform/db/DB.h"
#include "platform/db/SqlBackend.h"

class TADConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Connected READ Connected WRITE setConnected)
    Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE setLoginPrompt)
public:
    using TConnectionEvent = std::function<void(QObject *sender)>;

    explicit TADConnection(QObject *owner = nullptr);
    ~TADConnection() override;

    // "NAME=value" lines: DriverID, SERVER, DATABASE, USER_NAME, PASSWORD, Port.
    QStringList Params() const;
    void setParams(const QStringList &lines);
    QString ParamValue(const QString &name) const;
    void setParamValue(const QString &name, const QString &value);

    // The dialect as statements read it: "MSSQL", "ORA", or any other name. The back end's name
    // when one is set, else the DriverID parameter.
    QString DriverName() const;

    // Replaces the QtSql back end that Open would make from DriverID (tests plug in a recording one).
    void setBackend(std::unique_ptr<TSqlBackend> backend);
    TSqlBackend *Backend() const { return FBackend.get(); }

    bool Connected() const;
    void setConnected(bool connected);
    void Open();                // connects, then runs AfterConnect (on every connect)
    void Close();
    // Kept for the stored descriptions; no login dialog is ever shown.
    bool LoginPrompt() const { return FLoginPrompt; }
    void setLoginPrompt(bool prompt) { FLoginPrompt = prompt; }

    // Runs one statement, connecting first when needed; :NAME parameters take their values from
    // params by name. Returns the rows affected.
    int ExecSQL(const QString &sql);
    int ExecSQL(const QString &sql, const TParams &params);
    TSqlResult Execute(const QString &sql, const TParams &params);

    void StartTransaction();
    void StartWriteTransaction();   // TSqlBackend::StartWriteTransaction
    void Commit();
    void Rollback();

    TConnectionEvent AfterConnect;

private:
    const TPositionalSql &Positional(const QString &text);
    QStringList FParams;
    std::unique_ptr<TSqlBackend> FBackend;
    bool FOwnBackend = false;        // made by Open from DriverID; remade when the parameters change
    bool FLoginPrompt = false;
    QHash<QString, TPositionalSql> FTexts;
};

// Values AnyDAC gives an auto-increment field: who fills it.
enum TAutoGenerateValue { arNone, arAutoInc, arDefault };

// An auto-increment field: the server fills it unless told otherwise.
class TADAutoIncField : public TField {
    Q_OBJECT
public:
    TADAutoIncField(TDataSet *dataSet, const QString &fieldName);
    TAutoGenerateValue AutoGenerateValue() const { return FAutoGenerateValue; }
    void setAutoGenerateValue(TAutoGenerateValue value);
    bool ServerAutoIncrement() const { return FServerAutoIncrement; }
    void setServerAutoIncrement(bool value);
private:
    void Update();
    TAutoGenerateValue FAutoGenerateValue = arAutoInc;
    bool FServerAutoIncrement = true;
};

class TADQuery : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(TADConnection *Connection READ Connection WRITE setConnection)
    Q_PROPERTY(QStringList SQL READ SQL WRITE setSQL)
    Q_PROPERTY(bool CachedUpdates READ CachedUpdates WRITE setCachedUpdates)
public:
    explicit TADQuery(QObject *owner = nullptr);

    TADConnection *Connection() const { return FConnection; }
    void setConnection(TADConnection *connection) { FConnection = connection; }

    QStringList SQL() const { return FSQL; }
    // Makes the text's :NAME parameters available, keeping the values of those that stay.
    void setSQL(const QStringList &lines);
    // The lines, each followed by CR LF.
    QString SQLText() const;

    TParams &Params() { return FParams; }
    TParam *ParamByName(const QString &name) const { return FParams.ParamByName(name); }

    // Runs a statement that returns no rows.
    void ExecSQL();
    int RowsAffected() const { return FRowsAffected; }

    TADAutoIncField *AddAutoIncField(const QString &objectName, const QString &fieldName);

    // Cached updates: posted rows wait in the change log until ApplyUpdates sends them.
    bool CachedUpdates() const { return FCachedUpdates; }
    void setCachedUpdates(bool cached) { FCachedUpdates = cached; }
    int ChangeCount() const { return FPending.size(); }
    // Sends every pending row (maxErrors < 0: no limit on failures) and returns how many failed;
    // the rows sent stay out of the log, the failed ones stay in it.
    int ApplyUpdates(int maxErrors = -1);
    void CommitUpdates();
    void CancelUpdates();

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalPost(QVector<QVariant> &row, bool inserting) override;
    void InternalDelete(const QVector<QVariant> &row) override;

private:
    TADConnection *CheckConnection() const;
    void Insert(QVector<QVariant> &row);
    QString UpdateTable() const;

    QPointer<TADConnection> FConnection;
    QStringList FSQL;
    TParams FParams;
    int FRowsAffected = 0;
    bool FCachedUpdates = false;
    QVector<QVector<QVariant>> FPending;
};
