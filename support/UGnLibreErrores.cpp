/*
 * Collects a process's error messages as rows of CdsRptErrores. InicLog has to run first, because
 * it creates the data set when needed and clears the rows and flags of the previous run. Messages
 * logged here lose their driver prefixes, may gain a code in bold markup, and set gBoIndErro;
 * lines copied from another log's XML are added as they come and leave that flag alone. Both
 * routes end in AgregarLineaError, which limits the length.
 */
#include "support/UGnLibre.h"
#include <array>
#include "platform/db/DBClient.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

// Prefixes that the database drivers put in front of their messages, and the schema prefix.
const std::array<QString, 9> TextosDepurados = {
    QStringLiteral("[Phys]"),
    QStringLiteral("[ODBC]"),
    QStringLiteral("[Microsoft]"),
    QStringLiteral("[SQL Server Native Client 10.0]"),
    QStringLiteral("[SQL Server Native Client 11.0]"),
    QStringLiteral("[SQL Server Native Client 12.0]"),
    QStringLiteral("[SQL Server]"),
    QStringLiteral("dbo."),
    QStringLiteral("[Firedac]"),
};

}   // namespace

void TDtmGnLibre::InicLog() {
    gBoCacheLogErrores = false;
    gBoIndErro = false;
    // Creation happens only while the data set is closed; later runs reuse it and just empty it.
    if (!CdsRptErrores->Active())
        CdsRptErrores->CreateDataSet();
    CdsRptErrores->EmptyDataSet();
}

void TDtmGnLibre::GrabarLogCli(const QVariant &pVaCodigo, const QString &pStMenErro) {
    gBoIndErro = true;
    const QString mensaje = DepurarMensajeError(pStMenErro);
    AgregarLineaError(LineaError(pVaCodigo, Trim(mensaje)));
}

void TDtmGnLibre::GrabarLogQ2Cli(const QString &pStMenErro) {
    const QString mensaje = DepurarMensajeError(pStMenErro);
    gBoIndErro = true;
    AgregarLineaError(Trim(mensaje));
}

void TDtmGnLibre::CerrarLog(TDateTime pDtHorInic, TDateTime &pDtHorFina) {
    Q_UNUSED(pDtHorInic);
    pDtHorFina = Now();
}

void TDtmGnLibre::CopiarErrores(const QString &pStErrores) {
    // Loading comes before the field lookup. The field is fetched once and gives the text of
    // whichever row the cursor is on.
    CdsRptErrorAux->setXMLData(pStErrores);
    const TField *texto = CdsRptErrorAux->FieldByName(QStringLiteral("TEX_EROR"));
    for (CdsRptErrorAux->First(); !CdsRptErrorAux->Eof(); CdsRptErrorAux->Next())
        AgregarLineaError(texto->AsString());
}

// Decides by attempting the conversion, so a failed one is an ordinary answer here and not an
// error for the caller.
bool TDtmGnLibre::EsNumero(const QVariant &pVrNumero) {
    try {
        VarToFloat(pVrNumero);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QString TDtmGnLibre::DepurarMensajeError(const QString &pStMensaje) {
    QString mensaje = pStMensaje;
    // Each text is removed wherever it occurs, in any case: "DBO.GN_DLOGF" becomes "GN_DLOGF".
    // Blanks left at the ends are trimmed by the callers.
    for (const QString &texto : TextosDepurados)
        mensaje = StringReplaceAllIgnoreCase(mensaje, texto, QString());
    return mensaje;
}

QString TDtmGnLibre::LineaError(const QVariant &pVaCodigo, const QString &pStMensaje) {
    // Numeric codes are written without decimals, so 547 with the message "x" gives "<b>547:</b>
    // x"; other codes appear as their text.
    const QString codigo = EsNumero(pVaCodigo) ? FormatFloat(QStringLiteral("0"), VarToFloat(pVaCodigo))
                                               : VarToStr(pVaCodigo);
    return QStringLiteral("<b>") + codigo + QStringLiteral(":</b>  ") + pStMensaje;
}

void TDtmGnLibre::AgregarLineaError(const QString &pStLinea) {
    CdsRptErrores->Append();
    // The limit applies to the finished line, so the code and its markup use up part of it.
    CdsRptErroresTXT_ERRO->setAsString(pStLinea.left(LargoLineaError));
    CdsRptErrores->Post();
}
