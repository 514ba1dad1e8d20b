// Deletes, through the application server, what a process left in the server's log tables.
#include "platform/db/RemoteServer.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "support/UGnLibre.h"

namespace {

const QString BorrarDetalleLog = QStringLiteral(
    " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    AND "
    "(UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
    "UPPER(RTRIM(:PST_COD_PROG))) ");
const QString BorrarLog = QStringLiteral(
    " DELETE FROM GN_LOGPR  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    AND "
    "(UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
    "UPPER(RTRIM(:PST_COD_PROG))) ");
const QString BorrarRegistro = QStringLiteral(
    " DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND        (RMT_IPRO = :PIN_RMT_IPRO) AND        "
    "(UPPER (COD_USUA) = UPPER (:PST_COD_USUA)) AND        (UPPER (COD_PROG) = UPPER (:PST_COD_PROG)) ");

// One conversation with the server's EjecutarSQL: the output value and the message string carry
// over from one call to the next, as the server left them.
class TEjecutarSQL {
public:
    explicit TEjecutarSQL(TCustomRemoteServer *servidor) : FServidor(servidor) {}

    // The statement and its values go as one block, the values bound to the statement's
    // parameters in order; a result of 1 is the server's failure.
    void Borrar(const QString &pStSentencia, qint16 pSmCodEmpr, qint32 pInSessionID, const QString &pStCodUsua,
                const QString &pStCodProg, const QString &pStPrefijo) {
        const QVariantList bloque = {pStSentencia, QVariant::fromValue(pSmCodEmpr), QVariant::fromValue(pInSessionID),
                                     pStCodUsua, pStCodProg};
        QVariantList argumentos = {QVariant(bloque), FSalida, FMensaje};
        const QVariant resultado = FServidor->AppServer()->Invoke(QStringLiteral("EjecutarSQL"), argumentos);
        FSalida = argumentos.value(1);
        FMensaje = VarToStr(argumentos.value(2));
        if (VarSameValue(resultado, 1))
            throw Exception(pStPrefijo + FMensaje);
    }

private:
    TCustomRemoteServer *FServidor;
    QVariant FSalida;
    QString FMensaje;
};

}   // namespace

void TDtmGnLibre::LimpiarLogErrores(TCustomRemoteServer *pDcomCnction, qint16 pSmCodEmpr, qint32 pInSessionID,
                                    const QString &pStCodUsua, const QString &pStCodProg) {
    const QString usuario = UpperCase(Trim(pStCodUsua));
    const QString programa = UpperCase(Trim(pStCodProg));
    TEjecutarSQL servidor(pDcomCnction);
    servidor.Borrar(BorrarDetalleLog, pSmCodEmpr, pInSessionID, usuario, programa,
                    QStringLiteral("Error al Borrar el Detalle del Log de Errores: "));
    servidor.Borrar(BorrarLog, pSmCodEmpr, pInSessionID, usuario, programa,
                    QStringLiteral("Error al Borrar el Log de Errores: "));
}

void TDtmGnLibre::LimpiarRegistroProc(TCustomRemoteServer *pDcomCnction, qint16 pSmCodEmpr, qint32 pInSessionID,
                                      const QString &pStCodUsua, const QString &pStCodProg) {
    TEjecutarSQL servidor(pDcomCnction);
    servidor.Borrar(BorrarRegistro, pSmCodEmpr, pInSessionID, pStCodUsua, pStCodProg,
                    QStringLiteral("Error al Borrar el Registro del Proceso: "));
}
