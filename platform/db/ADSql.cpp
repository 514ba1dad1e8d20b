#include "platform/db/ADSql.h"
#include "platform/db/SqlScanner.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

QVariantList PositionalValues(const TPositionalSql &sql, const TParams &params) {
    QVariantList values;
    values.reserve(sql.Names.size());
    for (const QString &name : sql.Names)
        values.append(params.ParamByName(name)->Value());
    return values;
}

} // namespace

TADConnection::TADConnection(QObject *owner) : QObject(owner) {}

TADConnection::~TADConnection() = default;

QStringList TADConnection::Params() const { return FParams; }

void TADConnection::setParams(const QStringList &lines) {
    FParams = lines;
    if (FOwnBackend && !Connected()) {
        FBackend.reset();
        FOwnBackend = false;
    }
}

QString TADConnection::ParamValue(const QString &name) const {
    for (const QString &line : FParams) {
        const int eq = line.indexOf('=');
        if (eq > 0 && Trim(line.left(eq)).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

void TADConnection::setParamValue(const QString &name, const QString &value) {
    QStringList lines = FParams;
    lines.removeIf([&](const QString &line) {
        const int eq = line.indexOf('=');
        return eq > 0 && Trim(line.left(eq)).compare(name, Qt::CaseInsensitive) == 0;
    });
    lines.append(name + '=' + value);
    setParams(lines);
}

QString TADConnection::DriverName() const {
    return FBackend ? FBackend->DriverName() : ParamValue("DriverID");
}

void TADConnection::setBackend(std::unique_ptr<TSqlBackend> backend) {
    if (FBackend)
        FBackend->Disconnect();
    FBackend = std::move(backend);
    FOwnBackend = false;
}

bool TADConnection::Connected() const { return FBackend && FBackend->Connected(); }

void TADConnection::setConnected(bool connected) {
    if (connected)
        Open();
    else
        Close();
}

void TADConnection::Open() {
    if (Connected())
        return;
    if (!FBackend) {
        FBackend = std::make_unique<TQtSqlBackend>(ParamValue("DriverID"));
        FOwnBackend = true;
    }
    TConnectionParams params;
    for (const QString &line : FParams) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            params.insert(Trim(line.left(eq)), line.mid(eq + 1));
    }
    FBackend->Connect(params);
    // The set-up a connection needs runs on every connect; its failure reaches whoever
    // connected, with the connection open.
    if (AfterConnect)
        AfterConnect(this);
}

void TADConnection::Close() {
    if (FBackend)
        FBackend->Disconnect();
}

const TPositionalSql &TADConnection::Positional(const QString &text) {
    auto it = FTexts.find(text);
    if (it == FTexts.end()) {
        if (FTexts.size() > 256)
            FTexts.clear();
        it = FTexts.insert(text, ToPositionalSql(ResolveConditionalText(text, DriverName())));
    }
    return *it;
}

TSqlResult TADConnection::Execute(const QString &sql, const TParams &params) {
    Open();
    const TPositionalSql &positional = Positional(sql);
    return FBackend->Execute(positional.Text, PositionalValues(positional, params));
}

int TADConnection::ExecSQL(const QString &sql) { return ExecSQL(sql, TParams()); }

int TADConnection::ExecSQL(const QString &sql, const TParams &params) { return Execute(sql, params).RowsAffected; }

void TADConnection::StartTransaction() {
    Open();
    FBackend->StartTransaction();
}

void TADConnection::StartWriteTransaction() {
    Open();
    FBackend->StartWriteTransaction();
}

void TADConnection::Commit() {
    Open();
    FBackend->Commit();
}

void TADConnection::Rollback() {
    Open();
    FBackend->Rollback();
}

// ---------------------------------------------------------------------------------------------

TADAutoIncField::TADAutoIncField(TDataSet *dataSet, const QString &fieldName)
    : TField(dataSet, fieldName, ftAutoInc) {
    setReadOnly(true);
}

void TADAutoIncField::setAutoGenerateValue(TAutoGenerateValue value) {
    FAutoGenerateValue = value;
    Update();
}

void TADAutoIncField::setServerAutoIncrement(bool value) {
    FServerAutoIncrement = value;
    Update();
}

// The client writes the value only when neither the server nor the field generates it.
void TADAutoIncField::Update() { setAutoIncrement(FServerAutoIncrement || FAutoGenerateValue != arNone); }

// ---------------------------------------------------------------------------------------------

TADQuery::TADQuery(QObject *owner) : TDataSet(owner) {}

void TADQuery::setSQL(const QStringList &lines) {
    FSQL = lines;
    FParams.ParseSQL(SQLText());
}

QString TADQuery::SQLText() const {
    QString text;
    for (const QString &line : FSQL)
        text += line + QLatin1String("\r\n");
    return text;
}

TADConnection *TADQuery::CheckConnection() const {
    if (!FConnection)
        throw EDatabaseError(QString("%1: Connection not assigned").arg(objectName()));
    return FConnection;
}

TADAutoIncField *TADQuery::AddAutoIncField(const QString &objectName, const QString &fieldName) {
    auto *field = new TADAutoIncField(this, fieldName);
    field->setObjectName(objectName);
    AdoptField(field);
    return field;
}

void TADQuery::ExecSQL() {
    if (Active())
        Close();
    FRowsAffected = CheckConnection()->Execute(SQLText(), FParams).RowsAffected;
}

void TADQuery::InternalOpen() {
    const TSqlResult result = CheckConnection()->Execute(SQLText(), FParams);
    LoadRows(result.Fields, result.Rows);
}

void TADQuery::InternalClose() { FPending.clear(); }

// Posted rows go into the table the statement reads from.
QString TADQuery::UpdateTable() const {
    const QString sql = SQLText();
    TSqlScanner scanner(sql);
    TSqlToken token;
    while (scanner.NextSignificant(token))
        if (token.IsWord(QLatin1String("FROM")) && scanner.NextSignificant(token) && token.Kind == TSqlTokenKind::Word)
            return token.Text.toString();
    throw EDatabaseError(QString("%1: the statement names no table to update").arg(objectName()));
}

void TADQuery::Insert(QVector<QVariant> &row) {
    QStringList columns, marks;
    TParams values;
    int generated = -1;
    const QList<TField *> fields = Fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i]->AutoIncrement()) {
            generated = i;
            continue;
        }
        columns << fields[i]->FieldName();
        const QString name = QString("P%1").arg(i);
        marks << ':' + name;
        values.CreateParam(fields[i]->DataType(), name)->setValue(row[i]);
    }
    QString sql = QString("INSERT INTO %1 (%2) VALUES (%3)").arg(UpdateTable(), columns.join(", "), marks.join(", "));
    const bool returning = generated >= 0 && CheckConnection()->DriverName().compare("PG", Qt::CaseInsensitive) == 0;
    if (returning)
        sql += " RETURNING " + fields[generated]->FieldName();
    const TSqlResult result = CheckConnection()->Execute(sql, values);
    if (generated < 0)
        return;
    const QVariant id = returning && !result.Rows.isEmpty() ? result.Rows[0].value(0) : result.LastInsertId;
    row[generated] = ConvertToFieldType(id, fields[generated]->DataType());
}

void TADQuery::InternalPost(QVector<QVariant> &row, bool inserting) {
    if (!inserting)
        throw EDatabaseError(QString("%1: changed rows are not applied").arg(objectName()));
    if (FCachedUpdates)
        FPending.append(row);
    else
        Insert(row);
}

void TADQuery::InternalDelete(const QVector<QVariant> &row) {
    Q_UNUSED(row);
    throw EDatabaseError(QString("%1: deleted rows are not applied").arg(objectName()));
}

int TADQuery::ApplyUpdates(int maxErrors) {
    int failures = 0;
    QVector<QVector<QVariant>> failed;
    for (int i = 0; i < FPending.size(); ++i) {
        if (maxErrors >= 0 && failures > maxErrors) {
            failed.append(FPending[i]);
            continue;
        }
        try {
            Insert(FPending[i]);
        } catch (const EDatabaseError &) {
            ++failures;
            failed.append(FPending[i]);
        }
    }
    FPending = failed;
    return failures;
}

void TADQuery::CommitUpdates() { FPending.clear(); }

void TADQuery::CancelUpdates() { FPending.clear(); }
