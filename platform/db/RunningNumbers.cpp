/*
 * Computes the next record number of a company's table and stores it in GN_CORMT before handing it
 * out. Both public functions end in Draw, which reads, compares and writes through the small
 * TStatements interface, so one sequence serves a TADQuery as well as a bare back end. They differ
 * in who owns the transaction: DrawRunningNumber starts, commits and rolls back its own, while
 * NextRunningNumber works inside its caller's. Draw must run within such a transaction, since its
 * reads and its write belong together.
 */
#include "platform/db/RunningNumbers.h"
#include <initializer_list>
#include <limits>
#include <optional>
#include "platform/db/ADSql.h"
#include "platform/db/SqlBackend.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

const QString ReadStoredText = QStringLiteral(
    " SELECT RMT_MAXI  FROM GN_CORMT  WHERE (COD_EMPR = :P_COD_EMPR) AND  (UPPER (NOM_TABL) = UPPER (:P_NOM_TABL)) ");
const QString UpdateText = QStringLiteral(
    " UPDATE GN_CORMT SET RMT_MAXI = :P_RMT_MAXI  WHERE (COD_EMPR = :P_COD_EMPR) AND  "
    "(UPPER (NOM_TABL) = UPPER (:P_NOM_TABL)) ");
const QString InsertText = QStringLiteral(" INSERT INTO GN_CORMT  VALUES (:P_COD_EMPR, UPPER (:P_NOM_TABL), :P_RMT_MAXI) ");

// Names of tables and columns cannot be bound as parameters, so they are joined into the text; the
// key must have passed CheckRunningNumberKey first.
QString HighestText(const TRunningNumberKey &key) {
    return " SELECT MAX (" + key.Column + ") AS SECUENCIAL " + " FROM " + key.Table + " WHERE (COD_EMPR = :P_COD_EMPR) ";
}

// Compares with ASCII ranges, so accented letters are refused along with dots, quotes and spaces:
// "GN_1" passes, "1GN", "GN.X" and an empty name do not.
bool IsPlainIdentifier(const QString &name) {
    if (name.isEmpty() || (name[0] >= u'0' && name[0] <= u'9'))
        return false;
    for (const QChar c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    return true;
}

// Lists of these are written in place as call arguments and live only until the call ends, so an
// implementation must not keep one.
struct TNamedValue {
    const char *Name;
    QVariant Value;
};
using TNamedValues = std::initializer_list<TNamedValue>;

// How a caller sends the statements of a draw.
class TStatements {
public:
    virtual ~TStatements() = default;
    virtual QString DriverName() const = 0;
    // The first column of the first row; nothing when no row comes back.
    virtual std::optional<QVariant> ReadFirst(const QString &sql, TNamedValues values) = 0;
    // The rows affected, -1 when the database does not tell.
    virtual int Write(const QString &sql, TNamedValues values) = 0;
};

// Each statement on one query, as the support library's operations run theirs.
class TQueryStatements : public TStatements {
public:
    explicit TQueryStatements(TADQuery &query) : FQuery(query) {}
    QString DriverName() const override { return FQuery.Connection()->DriverName(); }
    std::optional<QVariant> ReadFirst(const QString &sql, TNamedValues values) override {
        Prepare(sql, values);
        FQuery.Open();
        // No row and a row that holds NULL must stay distinct: Draw inserts after the first and
        // updates after the second.
        if (FQuery.IsEmpty())
            return std::nullopt;
        return FQuery.FieldByNumber(0)->Value();
    }
    int Write(const QString &sql, TNamedValues values) override {
        Prepare(sql, values);
        FQuery.ExecSQL();
        return FQuery.RowsAffected();
    }

private:
    void Prepare(const QString &sql, TNamedValues values) {
        // The query may still be open from the previous read, so it is closed before it gets a new
        // text.
        FQuery.Close();
        FQuery.setSQL({sql});
        for (const TNamedValue &v : values) {
            TParam *param = FQuery.ParamByName(QLatin1String(v.Name));
            // Text goes as a string and everything else as a 32-bit integer, which covers the
            // company, the table name and the number.
            if (v.Value.typeId() == QMetaType::QString)
                param->setAsString(v.Value.toString());
            else
                param->setAsInteger(v.Value.toInt());
        }
    }
    TADQuery &FQuery;
};

// Straight to a back end, inside the transaction its caller holds.
class TBackendStatements : public TStatements {
public:
    explicit TBackendStatements(TSqlBackend &backend) : FBackend(backend) {}
    QString DriverName() const override { return FBackend.DriverName(); }
    std::optional<QVariant> ReadFirst(const QString &sql, TNamedValues values) override {
        const TSqlResult result = Run(sql, values);
        if (result.Rows.isEmpty() || result.Rows[0].isEmpty())
            return std::nullopt;
        return result.Rows[0][0];
    }
    int Write(const QString &sql, TNamedValues values) override { return Run(sql, values).RowsAffected; }

private:
    TSqlResult Run(const QString &sql, TNamedValues values) {
        const TPositionalSql positional = ToPositionalSql(sql);
        QVariantList bound;
        bound.reserve(positional.Names.size());
        // Values follow the order of the marks in the text, not that of the list, and a name that
        // occurs twice is bound twice. The list must hold a value for each name in the text.
        for (const QString &name : positional.Names)
            for (const TNamedValue &v : values)
                if (name.compare(QLatin1String(v.Name), Qt::CaseInsensitive) == 0) {
                    bound.append(v.Value);
                    break;
                }
        return FBackend.Execute(positional.Text, bound);
    }
    TSqlBackend &FBackend;
};

// A number read, NULL and no row counting as 0.
qint64 NumberOrZero(const std::optional<QVariant> &value) {
    return value && !VarIsClear(*value) ? VarToInt(*value) : 0;
}

// The stored number is read first because on PostgreSQL that read locks an existing row; the
// table's highest is then read while other draws on the same row wait.
int Draw(TStatements &statements, const TRunningNumberKey &key) {
    CheckRunningNumberKey(key);
    const bool postgres = statements.DriverName().compare(QLatin1String("PG"), Qt::CaseInsensitive) == 0;
    const QString readStored = postgres ? ReadStoredText + QLatin1String("FOR UPDATE ") : ReadStoredText;
    // With this clause an insert that meets an existing row reports 0 rows instead of an error. An
    // error would leave the PostgreSQL transaction failed, and the second pass could not read.
    const QString insert = postgres ? InsertText + QLatin1String("ON CONFLICT DO NOTHING ") : InsertText;
    const QString highest = HighestText(key);
    const QVariant company = key.Company;
    const QVariant table = key.Table;
    // The second pass reads the row that another caller's insert committed in between.
    for (int pass = 0; pass < 2; ++pass) {
        const std::optional<QVariant> stored =
            statements.ReadFirst(readStored, {{"P_COD_EMPR", company}, {"P_NOM_TABL", table}});
        // A stored 41 and a highest of 45 give 46; no row and an empty table give 1. The sum is
        // made in 64 bits, so that 2147483647 + 1 reaches the check below without overflowing.
        const qint64 next =
            qMax(NumberOrZero(stored), NumberOrZero(statements.ReadFirst(highest, {{"P_COD_EMPR", company}}))) + 1;
        if (next > std::numeric_limits<qint32>::max())
            throw EDatabaseError(QString("La tabla %1 de la empresa %2 no tiene más números disponibles.")
                                     .arg(key.Table)
                                     .arg(key.Company));
        const QVariant number = int(next);
        if (stored) {
            statements.Write(UpdateText, {{"P_RMT_MAXI", number}, {"P_COD_EMPR", company}, {"P_NOM_TABL", table}});
            return int(next);
        }
        // Only 0 means that another caller's row was in the way. A count of -1, from a database
        // that does not tell, is taken as inserted.
        if (statements.Write(insert, {{"P_COD_EMPR", company}, {"P_NOM_TABL", table}, {"P_RMT_MAXI", number}}) != 0)
            return int(next);
    }
    // Reached when both passes found no row to read and yet neither insert added one.
    throw EDatabaseError(
        QString("No se pudo tomar el número de la tabla %1 de la empresa %2 en GN_CORMT.").arg(key.Table).arg(key.Company));
}

} // namespace

void CheckRunningNumberKey(const TRunningNumberKey &key) {
    for (const QString &name : {key.Table, key.Column})
        if (!IsPlainIdentifier(name))
            throw EDatabaseError(QString("\"%1\" no es un nombre válido de tabla o de columna: solo se admiten letras, "
                                         "dígitos y _, sin empezar por un dígito.")
                                     .arg(name));
}

int DrawRunningNumber(TADQuery &query, const TRunningNumberKey &key) {
    // Checked here as well as in Draw, so that a bad name is refused before a transaction is
    // started.
    CheckRunningNumberKey(key);
    TADConnection *connection = query.Connection();
    if (!connection)
        throw EDatabaseError(QString("%1: Connection not assigned").arg(query.objectName()));
    connection->StartWriteTransaction();
    try {
        TQueryStatements statements(query);
        const int number = Draw(statements, key);
        // The commit stands inside the try, so a commit that fails is followed by a rollback too
        // and no number is returned.
        connection->Commit();
        return number;
    } catch (...) {
        try {
            connection->Rollback();
        } catch (const EDatabaseError &) {   // the first failure is the one to report
        }
        throw;
    }
}

// Neither commits nor rolls back. On an exception the caller must end the transaction; if it rolls
// back later, the stored number goes back as well and may be drawn again.
int NextRunningNumber(TSqlBackend &backend, const TRunningNumberKey &key) {
    TBackendStatements statements(backend);
    return Draw(statements, key);
}
