/*
 * Presents an Excel workbook as a read-only database: a connection opens the file named in its
 * connection string, and a query shows one of its tables as a dataset. Opening a query takes the
 * table name from its SQL and asks the connection for the rows, which opens the connection if
 * needed. Rows are then read one at a time as the cursor moves. The connection keeps a list of its
 * queries, so that closing it closes them before the workbook reader is released.
 */
#include "platform/sheet/ADODB.h"
#include "platform/sheet/ConnectionString.h"
#include "platform/rtl/SysUtils.h"
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kJetProvider = QStringLiteral("microsoft.jet.oledb.4.0");
const QString kAceProvider = QStringLiteral("microsoft.ace.oledb.12.0");

// The format named by the extended properties' first item ("Excel 8.0", "Excel 12.0 Xml").
TWorkbookFormat FormatOf(const QString &provider, const QString &excelVersion)
{
    // Both arguments must already be in lower case, as the comparisons are exact. Either provider
    // accepts "excel 8.0", but "excel 12.0 xml" needs the ACE one; with Jet it raises the ISAM
    // error.
    const bool ace = provider == kAceProvider;
    if (provider != kJetProvider && !ace)
        throw Exception(QStringLiteral("Provider cannot be found. It may not be properly installed."));
    if (excelVersion == QStringLiteral("excel 8.0") || excelVersion == QStringLiteral("excel 5.0"))
        return TWorkbookFormat::Biff;
    if (ace && (excelVersion == QStringLiteral("excel 12.0 xml") || excelVersion == QStringLiteral("excel 12.0 macro")))
        return TWorkbookFormat::OpenXml;
    throw Exception(QStringLiteral("Could not find installable ISAM."));
}

// The extended properties are a connection string of their own: "Excel 12.0 Xml;HDR=Yes".
void ReadExtendedProperties(const QString &text, QString &excelVersion, bool &headerRow)
{
    excelVersion.clear();
    // A header row is assumed unless the text says otherwise: "Excel 12.0 Xml;HDR=No" gives "excel
    // 12.0 xml" and false.
    headerRow = true;
    for (const QString &item : text.split(';')) {
        const QString part = LowerCase(Trim(item));
        // simplified() reduces inner runs of blanks to one, so that "Excel 12.0  Xml" still
        // matches in FormatOf.
        if (part.startsWith(QStringLiteral("excel")))
            excelVersion = part.simplified();
        else if (part.startsWith(QStringLiteral("hdr")))
            headerRow = LowerCase(Trim(part.mid(part.indexOf('=') + 1))) != QStringLiteral("no");
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TADOConnection

TADOConnection::TADOConnection(QObject *owner) : QObject(owner) {}

TADOConnection::~TADOConnection()
{
    Close();
}

void TADOConnection::setConnectionString(const QString &text)
{
    // The open reader was chosen from the present text, so the text may change only while closed.
    if (Connected())
        throw Exception(QStringLiteral("Operation is not allowed when the object is open."));
    FConnectionString = text;
}

void TADOConnection::setConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

void TADOConnection::Open()
{
    if (Connected())
        return;
    const QHash<QString, QString> values = ParseConnectionString(FConnectionString);
    QString excelVersion;
    bool headerRow = true;
    ReadExtendedProperties(values.value(QStringLiteral("extended properties")), excelVersion, headerRow);
    // The provider and format are checked before the file, so a wrong provider is reported even
    // when the path is wrong too.
    const TWorkbookFormat format = FormatOf(LowerCase(Trim(values.value(QStringLiteral("provider")))), excelVersion);
    const QString path = values.value(QStringLiteral("data source"));
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        throw Exception(QStringLiteral("Could not find file '%1'.").arg(path));
    if (!file.isReadable())
        throw Exception(QStringLiteral("Cannot open file '%1'.").arg(path));
    // The reader stays in a local until the table list has been read. If either step raises, the
    // connection's members are unchanged and it stays closed.
    std::unique_ptr<TWorkbookReader> reader = OpenWorkbook(path, format);
    FTables = WorkbookTables(*reader);
    FHeaderRow = headerRow;
    FReader = std::move(reader);
}

void TADOConnection::Close()
{
    // Queries go first because their row sources were built on FReader. They stay in the list, so
    // they can be opened again later; entries whose query has been destroyed are null and skipped.
    for (const QPointer<TADOQuery> &query : FDataSets)
        if (query)
            query->Close();
    FReader.reset();
    FTables.clear();
}

void TADOConnection::GetTableNames(QStringList &list, bool systemTables)
{
    // Opening comes before the list is cleared, so a failed open leaves the caller's list as it
    // was. The connection remains open afterwards.
    Open();
    list.clear();
    for (const TSheetTable &table : FTables)
        if (systemTables || !table.System)
            list.append(table.Name);
}

std::unique_ptr<TTableRows> TADOConnection::OpenTable(const QString &tableName)
{
    Open();
    const TSheetTable *table = FindTable(FTables, tableName);
    if (!table)
        throw Exception(QStringLiteral("The Microsoft Access database engine could not find the object '%1'.")
                            .arg(tableName));
    return std::make_unique<TTableRows>(*FReader, *table, FHeaderRow);
}

void TADOConnection::AttachDataSet(TADOQuery *query)
{
    // A query is listed once however often it is attached.
    if (!FDataSets.contains(query))
        FDataSets.append(query);
}

void TADOConnection::DetachDataSet(TADOQuery *query)
{
    FDataSets.removeAll(query);
}

// ---------------------------------------------------------------------------------------------
// TADOQuery

QString SelectedTableName(const QString &sql)
{
    // The whole statement must match, so column lists, WHERE and ORDER BY are refused. "select *
    // from [Hoja1$];" gives "Hoja1$". Line breaks count as blanks, which lets the SQL span several
    // lines.
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+\\[([^\\]]+)\\]\\s*;?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = select.match(sql);
    if (!match.hasMatch())
        throw Exception(QStringLiteral("Only SELECT * FROM [table] can be run on a workbook."));
    return match.captured(1);
}

TADOQuery::TADOQuery(QObject *owner) : TDataSet(owner) {}

TADOQuery::~TADOQuery()
{
    if (FConnection)
        FConnection->DetachDataSet(this);
}

void TADOQuery::setConnection(TADOConnection *connection)
{
    if (FConnection == connection)
        return;
    // The open rows belong to the old connection, so the query is closed before it changes lists.
    // Setting the same connection again returns earlier and leaves an open query open.
    Close();
    if (FConnection)
        FConnection->DetachDataSet(this);
    FConnection = connection;
    if (FConnection)
        FConnection->AttachDataSet(this);
}

void TADOQuery::InternalOpen()
{
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("%1: Missing Connection or ConnectionString").arg(objectName()));
    std::unique_ptr<TTableRows> table = FConnection->OpenTable(SelectedTableName(FSQL.join('\n')));
    QVector<TFieldDesc> columns;
    for (const QString &name : table->FieldNames())
        columns.append({ name, ftUnknown });    // each cell keeps its own type
    // Holds, for each field, the index of its column in the table; FieldValues uses it to reorder
    // cells.
    FColumnOfField = BindFields(columns);
    // the rows are known by count only: each is read as the cursor gets there
    SetRows(QVector<QVector<QVariant>>(table->RowCount()));
    // Until FTable is set, CurrentRowChanged returns without reading anything. The -1 means that
    // no row is held yet.
    FTable = std::move(table);
    FFetchedRow = -1;
}

void TADOQuery::InternalClose()
{
    FTable.reset();
    FFetchedRow = -1;
}

// Only the current row is held: the one left behind is emptied again.
void TADOQuery::CurrentRowChanged()
{
    const int row = CurrentRowIndex();
    // Nothing is read without a current row, nor when the current row is already the one held.
    if (!FTable || !Active() || row < 0 || row == FFetchedRow)
        return;
    QVector<QVector<QVariant>> &rows = Rows();
    // Moving from row 4 to row 7 empties entry 4, fills entry 7 and leaves FFetchedRow at 7, so
    // memory use does not grow with the rows visited.
    if (FFetchedRow >= 0 && FFetchedRow < rows.size())
        rows[FFetchedRow] = QVector<QVariant>();
    rows[row] = FieldValues(row);
    FFetchedRow = row;
}

// Gives the row's values in field order. A row that cannot be read does not raise: the error text
// is put in every field, so the cursor can still move past it.
QVector<QVariant> TADOQuery::FieldValues(int row)
{
    try {
        TSheetRow cells = FTable->Row(row);
        if (!HasPersistentFields())
            return cells;    // the fields are the table's columns, in order
        QVector<QVariant> values(FColumnOfField.size());
        // With persistent fields the order may differ from the sheet's: indexes 2 and 0 put the
        // third column in the first field and the first column in the second. value() gives an
        // Empty variant for an index beyond the end of the row.
        for (qsizetype f = 0; f < FColumnOfField.size(); ++f)
            values[f] = cells.value(FColumnOfField[f]);
        return values;
    } catch (const Exception &e) {
        return QVector<QVariant>(FColumnOfField.size(), e.Message());
    } catch (const std::bad_alloc &) {
        return QVector<QVariant>(FColumnOfField.size(), QStringLiteral("Not enough memory to read the row."));
    }
}

// Rows come from a workbook that is only read, so posting raises whether the row is new or edited.
void TADOQuery::InternalPost(QVector<QVariant> &, bool)
{
    throw EDatabaseError(QStringLiteral("Cannot update. Database or object is read-only."));
}

// Deleting is refused in the same way as posting, with the same message.
void TADOQuery::InternalDelete(const QVector<QVariant> &)
{
    throw EDatabaseError(QStringLiteral("Cannot update. Database or object is read-only."));
}
