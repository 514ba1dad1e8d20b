// The server error log of a process: in direct mode one row per key, each line appended to its
// text; in cache mode one row per line, sent in batches. And the lines of the caller's text file.
#include <QFileInfo>
#include <QScopeGuard>
#include "platform/db/ADSql.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "suite/components/VQuery.h"
#include "support/UGnLibre.h"

namespace {

// Pending cached lines that make the log send them.
constexpr int LineasPorEnvio = 50;

// The same text serves both failures of the start: no program code at all, and a code the program
// master does not hold.
const QString ProgramaNoEncontrado = QStringLiteral(
    "Error al iniciar Log de Errores: El código de programa no ha sido encontrado en el maestro de programas.");
const QString PrefijoGrabarLog = QStringLiteral("Error GrabarLog: ");

bool EsSqlServer(const TADConnection *conexion) {
    return SqlDialect(UpperCase(conexion->DriverName())) == TSqlDialect::MSSQL;
}

bool EsOracle(const TADConnection *conexion) { return SqlDialect(conexion->DriverName()) == TSqlDialect::Oracle; }

// The new line is joined on inside the database, so the stored text is never fetched. SQL Server
// needs its own form: + and CHAR in place of || and CHR, with the column cast to NVARCHAR(MAX)
// first. The WHERE trims and upper-cases the columns but only upper-cases the parameters, so the
// values must arrive trimmed, as AsignarClave sends them.
QStringList SentenciaAgregar(const QString &driverName) {
    return {QStringLiteral(" UPDATE GN_DLOGE SET "),
            SqlDialect(driverName) == TSqlDialect::MSSQL
                ? QStringLiteral(" TXT_ERRO = CAST(TXT_ERRO AS NVARCHAR(MAX)) + CHAR(13) + CHAR(10) + :PST_TXT_ERRO ")
                : QStringLiteral(" TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO "),
            QStringLiteral(" WHERE COD_EMPR = :PSM_COD_EMPR "),
            QStringLiteral("   AND RMT_LOGP = :PIN_RMT_LOGP "),
            QStringLiteral("   AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA) "),
            QStringLiteral("   AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG) "),
            QStringLiteral("   AND RMT_THRD = :PIN_RMT_THRD ")};
}

// Oracle has no column that numbers itself: there the log names RMT_ERRO and sends 0, and the
// database's insert trigger gives the row its number.
QStringList SentenciaInsertar(const QString &driverName) {
    const bool oracle = SqlDialect(driverName) == TSqlDialect::Oracle;
    QStringList lines = {QStringLiteral(" INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, "),
                         QStringLiteral("                       COD_EMPR, RMT_LOGP, COD_USUA, "),
                         QStringLiteral("                       COD_PROG, FEC_PROC, "),
                         QStringLiteral("                       RMT_THRD, TXT_ERRO  ")};
    // The extra column and, further down, its extra value must be added under the same test and
    // both in last place, or the two lists no longer pair up.
    if (oracle)
        lines << QStringLiteral(", RMT_ERRO ");
    lines << QStringLiteral(") ") << QStringLiteral(" VALUES (:PST_ACT_USUA, :PDT_ACT_HORA, :PST_ACT_ESTA, ")
          << QStringLiteral("         :PSM_COD_EMPR, :PIN_RMT_LOGP, :PST_COD_USUA, ")
          << QStringLiteral("         :PST_COD_PROG, :PDT_FEC_PROC, ")
          << QStringLiteral("         :PIN_RMT_THRD, :PST_TXT_ERRO  ");
    if (oracle)
        lines << QStringLiteral(", :PIN_RMT_ERRO ");
    lines << QStringLiteral(") ");
    return lines;
}

// The key as the count and the append match it: user and program trimmed and upper-cased.
void AsignarClave(TADQuery *query, const TDtmGnLibre &lib) {
    // The count and the append both get their key here, so a row that is counted is also the row
    // that is updated. Both statements must therefore declare these five parameter names.
    query->ParamByName(QStringLiteral("PSM_COD_EMPR"))->setAsSmallInt(lib.gSmCodigoEmpresa);
    query->ParamByName(QStringLiteral("PIN_RMT_LOGP"))->setAsInteger(lib.gInRmtLogP);
    query->ParamByName(QStringLiteral("PST_COD_USUA"))->setAsString(UpperCase(Trim(lib.gStCodUsua)));
    query->ParamByName(QStringLiteral("PST_COD_PROG"))->setAsString(UpperCase(Trim(lib.gStCodProg)));
    query->ParamByName(QStringLiteral("PIN_RMT_THRD"))->setAsInteger(lib.gInRmtThrd);
}

}   // namespace

// Starts the log in direct mode and must run before a line is written. It holds the caller's
// identity, gives the queries their connection, checks the program against the master, and then
// writes the two statements in the dialect of that connection. When the program is not found it
// throws with gStCodProg empty, before the date, session and thread are taken over.
void TDtmGnLibre::InicLog(const QString &pStNomProg, qint16 pSmCodigoEmpresa, qint32 pInSessionID,
                          VDatabase *pDataBase, const QString &pStCodUsua, TDateTime pDtFecProc,
                          const QString &pStSqlQbe, qint32 pInThreadID) {
    Q_UNUSED(pStSqlQbe);
    // A user code once held stays for the life of the data module.
    if (Trim(gStCodUsua).isEmpty())
        gStCodUsua = pStCodUsua;
    gStCodProg = pStNomProg;
    gSmCodigoEmpresa = pSmCodigoEmpresa;
    InicLog();   // cache mode off, error flag cleared, error list empty
    // The connection has to be in place before the program lookup below opens. Only queries that
    // are direct children of the data module are reached.
    for (TADQuery *query : findChildren<TADQuery *>(Qt::FindDirectChildrenOnly))
        query->setConnection(pDataBase);

    // A caller that gives no program name is logged under the name of the running executable,
    // which must then be in the master as well.
    if (Trim(gStCodProg).isEmpty())
        gStCodProg = ProgramaDelEjecutable();
    if (Trim(gStCodProg).isEmpty()) {
        gStCodProg.clear();
        throw Exception(ProgramaNoEncontrado);
    }
    // The guard closes the lookup on every way out, the throws included. The code is copied from
    // the field before that happens.
    const auto cerrarBusqueda = qScopeGuard([this] { QryGnProgr->Close(); });
    QryGnProgr->Close();
    // Trailing blanks never tell two codes apart on SQL Server; the engines here compare them.
    QryGnProgr->ParamByName(QStringLiteral("PSTCODPROG"))->setAsString(Trim(gStCodProg));
    QryGnProgr->Open();
    if (QryGnProgr->IsEmpty()) {
        gStCodProg.clear();
        throw Exception(ProgramaNoEncontrado);
    }
    QryGnProgr->First();
    // From here on the log uses the master's own spelling of the code, trimmed, not the caller's.
    gStCodProg = Trim(QryGnProgrCOD_PROG->AsString());

    gDtFecProc = pDtFecProc;
    gInRmtLogP = pInSessionID;
    gInRmtThrd = pInThreadID;
    QryUpdGnDloge->Close();
    // Both texts depend on the driver, so each start sets them again; a later start on another
    // engine would otherwise run the wrong dialect.
    QryUpdGnDloge->setSQL(SentenciaAgregar(pDataBase->DriverName()));
    QryGnDlogeIns->Close();
    QryGnDlogeIns->setSQL(SentenciaInsertar(pDataBase->DriverName()));
}

void TDtmGnLibre::InicLogCache(const QString &pStNomProg, qint16 pSmCodigoEmpresa, qint32 pInSessionID,
                               VDatabase *pDataBase, const QString &pStCodUsua, TDateTime pDtFecProc,
                               const QString &pStSqlQbe, qint32 pInThreadID) {
    // The normal start comes first because it switches cache mode off. The flag is raised last, so
    // a start that throws leaves the log in direct mode.
    InicLog(pStNomProg, pSmCodigoEmpresa, pInSessionID, pDataBase, pStCodUsua, pDtFecProc, pStSqlQbe, pInThreadID);
    if (EsOracle(pDataBase)) {
        // On Oracle the field must accept a value from the program, since AgregarFilaCache puts a
        // 0 in it for the trigger to replace.
        QryInsGnDlogeCacheRMT_ERRO->setAutoGenerateValue(arNone);
        QryInsGnDlogeCacheRMT_ERRO->setReadOnly(false);
        QryInsGnDlogeCacheRMT_ERRO->setServerAutoIncrement(false);
    }
    gBoCacheLogErrores = true;
}

// Builds one line from the code and the message. A new row receives at most LargoLineaError
// characters of it, while a line appended to an existing row goes in whole; cache mode writes new
// rows only, so there the cut form is what is stored.
void TDtmGnLibre::GrabarLog(const QVariant &pVaCodigo, const QString &pStMenErro) {
    const QString mensaje = DepurarMensajeError(pStMenErro);
    gBoIndErro = true;
    const QString linea = LineaError(pVaCodigo, mensaje);
    GrabarLineaLog(linea.left(LargoLineaError), linea);
}

// Logs a message without a code. Nothing is cut here: the new row and the append get the same full
// text.
void TDtmGnLibre::GrabarLogQ2(const QString &pStMenErro) {
    gBoIndErro = true;
    const QString texto = DepurarMensajeError(pStMenErro);
    GrabarLineaLog(texto, texto);
}

// Rows that fail stay pending, to be sent again with the next batch.
void TDtmGnLibre::AplicarLogCache() {
    if (QryInsGnDlogeCache->ChangeCount() == 0)
        return;
    // The -1 sets no limit on errors, so one bad row does not stop the others from being tried.
    // The result is the number of failures, and the pending changes are cleared only when it is 0.
    if (QryInsGnDlogeCache->ApplyUpdates(-1) == 0)
        QryInsGnDlogeCache->CommitUpdates();
}

// Goes to the text file alone; neither the server log nor the error flag is touched.
void TDtmGnLibre::GrabarTitulo(const QString &pStMenErro) { gTxArcErro.Writeln(pStMenErro + QLatin1Char(' ')); }

// Every query of the log shares the connection its start handed over.
TADConnection *TDtmGnLibre::ConexionLog() const {
    // One query stands for all, as InicLog sets them together. Without a connection, as before the
    // first start, the caller gets a readable error and not a null pointer.
    TADConnection *conexion = QryInsGnDloge->Connection();
    if (!conexion)
        throw EDatabaseError(QStringLiteral("El log de errores no tiene conexión a la base de datos"));
    return conexion;
}

// pStNueva is the text of a new row, pStAgregada what an existing row of the key gets appended.
void TDtmGnLibre::GrabarLineaLog(const QString &pStNueva, const QString &pStAgregada) {
    TADConnection *conexion = ConexionLog();
    // Worked out before the try because both the failure path and the normal end need it.
    const bool sqlServer = EsSqlServer(conexion);
    try {
        if (gBoCacheLogErrores)
            AgregarFilaCache(pStNueva);
        else
            GrabarLineaDirecta(pStNueva, pStAgregada);
    } catch (...) {
        // GrabarLineaDirecta switches row counts on for SQL Server, and the setting belongs to the
        // connection, which other statements share. It is therefore put back here as well as after
        // a success.
        if (sqlServer) {
            try {
                conexion->ExecSQL(QStringLiteral("SET NOCOUNT ON"));
            } catch (const std::exception &) {   // the first failure is the one to report
            }
        }
        // Passes on the exception of the write itself; one from the SET above has already been
        // dropped.
        throw;
    }
    if (sqlServer)
        conexion->ExecSQL(QStringLiteral("SET NOCOUNT ON"));
}

// Adds one row per line to the local dataset, with no search for an existing key. The dataset
// opens with the first line and stays open for the next ones.
void TDtmGnLibre::AgregarFilaCache(const QString &pStTexto) {
    if (!QryInsGnDlogeCache->Active())
        QryInsGnDlogeCache->Open();
    QryInsGnDlogeCache->Append();
    try {
        QryInsGnDlogeCacheACT_USUA->setAsString(gStCodUsua);
        QryInsGnDlogeCacheACT_HORA->setAsDateTime(Now());
        QryInsGnDlogeCacheACT_ESTA->setAsString(QStringLiteral("A"));
        QryInsGnDlogeCacheCOD_EMPR->setAsInteger(gSmCodigoEmpresa);
        QryInsGnDlogeCacheRMT_LOGP->setAsInteger(gInRmtLogP);
        QryInsGnDlogeCacheCOD_USUA->setAsString(gStCodUsua);
        QryInsGnDlogeCacheCOD_PROG->setAsString(gStCodProg);
        QryInsGnDlogeCacheFEC_PROC->setAsDateTime(gDtFecProc);
        if (EsOracle(ConexionLog()))
            QryInsGnDlogeCacheRMT_ERRO->setAsInteger(0);
        QryInsGnDlogeCacheRMT_THRD->setAsInteger(gInRmtThrd);
        QryInsGnDlogeCacheTXT_ERRO->setAsString(pStTexto);
        QryInsGnDlogeCache->Post();
    } catch (...) {
        QryInsGnDlogeCache->Cancel();   // a row that cannot be posted must not hold up the next line
        throw;
    }
    // The first 49 lines wait and the 50th sends the whole batch. Whatever is pending after the
    // last line leaves only through a further call to AplicarLogCache, so a process must end with
    // one.
    if (QryInsGnDlogeCache->ChangeCount() >= LineasPorEnvio)
        AplicarLogCache();
}

QString TDtmGnLibre::ProgramaDelEjecutable() {
    // "Ventas.EXE" gives "Ventas"; a name without the extension comes back as it is.
    return StringReplaceAllIgnoreCase(QFileInfo(Application().ExeName()).fileName(), QStringLiteral(".exe"),
                                      QString());
}

// Keeps one row per company, session, user, program and thread. The count finds no row for the
// first line, which is inserted; with "A" stored, a second line "B" finds a count of 1 and leaves
// "A", a line break and "B".
void TDtmGnLibre::GrabarLineaDirecta(const QString &pStNueva, const QString &pStAgregada) {
    TADConnection *conexion = ConexionLog();
    // Lets SQL Server report affected rows for the statements that follow. GrabarLineaLog, the
    // caller, turns it off again.
    if (EsSqlServer(conexion))
        conexion->ExecSQL(QStringLiteral("SET NOCOUNT OFF"));
    try {
        QryGnDlogeCount->Close();
        AsignarClave(QryGnDlogeCount, *this);
        QryGnDlogeCount->Open();
        if (QryGnDlogeCount->FieldByName(QStringLiteral("CONTEO"))->AsInteger() <= 0) {
            QryGnDlogeIns->Close();
            QryGnDlogeIns->ParamByName(QStringLiteral("PST_ACT_USUA"))->setAsString(gStCodUsua);
            QryGnDlogeIns->ParamByName(QStringLiteral("PDT_ACT_HORA"))->setAsDateTime(Now());
            QryGnDlogeIns->ParamByName(QStringLiteral("PST_ACT_ESTA"))->setAsString(QStringLiteral("A"));
            QryGnDlogeIns->ParamByName(QStringLiteral("PSM_COD_EMPR"))->setAsInteger(gSmCodigoEmpresa);
            QryGnDlogeIns->ParamByName(QStringLiteral("PIN_RMT_LOGP"))->setAsInteger(gInRmtLogP);
            // User and program are stored as held, not upper-cased; the later match still finds
            // the row because it normalizes both sides.
            QryGnDlogeIns->ParamByName(QStringLiteral("PST_COD_USUA"))->setAsString(gStCodUsua);
            QryGnDlogeIns->ParamByName(QStringLiteral("PST_COD_PROG"))->setAsString(gStCodProg);
            QryGnDlogeIns->ParamByName(QStringLiteral("PDT_FEC_PROC"))->setAsDateTime(gDtFecProc);
            // This parameter exists only in the text SentenciaInsertar builds for Oracle, so the
            // two tests must agree.
            if (EsOracle(conexion))
                QryGnDlogeIns->ParamByName(QStringLiteral("PIN_RMT_ERRO"))->setAsInteger(0);
            QryGnDlogeIns->ParamByName(QStringLiteral("PIN_RMT_THRD"))->setAsInteger(gInRmtThrd);
            QryGnDlogeIns->ParamByName(QStringLiteral("PST_TXT_ERRO"))->setAsString(pStNueva);
            QryGnDlogeIns->ExecSQL();
        } else {
            QryUpdGnDloge->Close();
            QryUpdGnDloge->ParamByName(QStringLiteral("PST_TXT_ERRO"))->setAsString(pStAgregada);
            AsignarClave(QryUpdGnDloge, *this);
            QryUpdGnDloge->ExecSQL();
        }
    } catch (const Exception &e) {
        // The prefix tells the reader that writing the log failed, not the process being logged.
        // Exceptions of other types pass through unchanged.
        throw Exception(PrefijoGrabarLog + e.Message());
    }
}
