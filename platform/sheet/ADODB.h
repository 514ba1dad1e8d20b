#pragma once
// The spreadsheet provider behind ADO-like components: a connection to one workbook and a
// read-only query of one of its tables.
#include "platform/db/DB.h"
#include "platform/sheet/SheetTables.h"
#include <QPointer>
#include <QStringList>
#include <memory>

class TADOQuery;

class TADOConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE setConnectionString)
    Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE setLoginPrompt)
    Q_PROPERTY(bool Connected READ Connected WRITE setConnected)
public:
    explicit TADOConnection(QObject *owner = nullptr);
    ~TADOConnection() override;

    QString ConnectionString() const { return FConnectionString; }
    void setConnectionString(const QString &text);   // refused while connected
    // A workbook asks for no login; the setting is kept for the components that set it.
    bool LoginPrompt() const { return FLoginPrompt; }
    void setLoginPrompt(bool prompt) { FLoginPrompt = prompt; }
    bool Connected() const { return FReader != nullptr; }
    void setConnected(bool connected);

    // Raises Exception for an unknown provider or format, a missing or unreadable workbook.
    void Open();
    // Closes the queries on this connection too.
    void Close();
    // The tables in the provider's order (by name, without regard to case); opens the connection.
    void GetTableNames(QStringList &list, bool systemTables = false);

    // For the queries: the rows of the named table; raises Exception when there is none.
    std::unique_ptr<TTableRows> OpenTable(const QString &tableName);
    void AttachDataSet(TADOQuery *query);
    void DetachDataSet(TADOQuery *query);

private:
    QString FConnectionString;
    bool FLoginPrompt = true;
    bool FHeaderRow = true;
    std::unique_ptr<TWorkbookReader> FReader;
    QVector<TSheetTable> FTables;
    QList<QPointer<TADOQuery>> FDataSets;
};

// Runs "SELECT * FROM [table]" on the connection's workbook: one field per column, named by the
// header row, each cell keeping its own type (number, text, Boolean, date or empty).
// The rows are read from the workbook as the cursor moves: the data set knows them all by count,
// but holds the values of the current one only (grids see the others empty). A row the workbook
// cannot give holds the reason as text in every field, so that it reads as no number.
class TADOQuery : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(QStringList SQL READ SQL WRITE setSQL)
public:
    explicit TADOQuery(QObject *owner = nullptr);
    ~TADOQuery() override;

    TADOConnection *Connection() const { return FConnection; }
    void setConnection(TADOConnection *connection);
    QStringList SQL() const { return FSQL; }
    void setSQL(const QStringList &lines) { FSQL = lines; }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalPost(QVector<QVariant> &row, bool inserting) override;
    void InternalDelete(const QVector<QVariant> &row) override;
    void CurrentRowChanged() override;

private:
    QVector<QVariant> FieldValues(int row);

    QPointer<TADOConnection> FConnection;
    QStringList FSQL;
    std::unique_ptr<TTableRows> FTable;
    QVector<int> FColumnOfField;
    int FFetchedRow = -1;
};

// The table that a "SELECT * FROM [name]" text reads; raises Exception for any other text.
QString SelectedTableName(const QString &sql);
