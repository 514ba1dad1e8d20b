// Process flags log: each flag a line of the flags file and a row of GN_DLOGF.
#include <QDir>
#include <QFileInfo>
#include "platform/rtl/SysUtils.h"
#include "suite/components/VQuery.h"
#include "support/UGnLibre.h"

namespace {

const QString FlagInsert = QStringLiteral(
    "INSERT INTO GN_DLOGF(ACT_USUA, ACT_HORA, ACT_ESTA,                      COD_EMPR, "
    "RMT_LOGP, COD_USUA, COD_PROG,                      FEC_PROC, RMT_FLAG, "
    "TXT_FLAG )               VALUES(:PSTACT_USUA, :PDTACT_HORA,                      "
    ":PSTACT_ESTA, :PSMCOD_EMPR,                      "
    ":PINRMT_LOGP,                                    :PSTCOD_USUA, "
    ":PSTCOD_PROG,                      :PDTFEC_PROC, :PINRMT_FLAG,                      "
    ":PSTTXT_FLAG ) ");

}   // namespace

void TDtmGnLibre::InicBanderas(const QString &pStArchivoBanderas, VDatabase *pDataBase, const QString &pStCodUsua,
                               TDateTime pDtFecProc) {
    // A start without the close of the one before ends that one first: no file left open, no query lost.
    if (gBoBanderasAbierto || gQrTemporalB)
        CerrarBanderas(0, 0);
    QDir().mkpath(QFileInfo(pStArchivoBanderas).path());   // a folder that cannot be made fails at the open
    gTxArcBand.AssignFile(pStArchivoBanderas);
    gTxArcBand.Rewrite();
    gBoBanderasAbierto = true;
    for (QObject *component : children())
        if (auto *query = qobject_cast<VQuery *>(component))
            query->setConnection(pDataBase);
    gQrTemporalB = new VQuery;
    gQrTemporalB->setConnection(DBGnLibre);
    if (gStCodProg.isEmpty())
        gStCodProg = ProgramaDelEjecutable();
    if (gStCodUsua.isEmpty())
        gStCodUsua = pStCodUsua;
    gDtFecProc = pDtFecProc;
    gDataIB = QVariantList{QVariant::fromValue(gSmCodigoEmpresa), QStringLiteral("GN_DLOGF"), QStringLiteral("RMT_FLAG")};
}

void TDtmGnLibre::GenerarBandera(const QString &pStMenBand) {
    gTxArcBand.Writeln(pStMenBand);
    if (!gQrTemporalB)   // the file was opened past InicBanderas
        throw EInOutError(QStringLiteral("Error de E/S: el registro de banderas no se ha iniciado"));
    gQrTemporalB->Close();
    gQrTemporalB->setSQL({FlagInsert});
    gQrTemporalB->ParamByName(QStringLiteral("PSTACT_USUA"))->setAsString(gStCodUsua);
    gQrTemporalB->ParamByName(QStringLiteral("PDTACT_HORA"))->setAsDateTime(Now());
    gQrTemporalB->ParamByName(QStringLiteral("PSTACT_ESTA"))->setAsString(QStringLiteral("A"));
    gQrTemporalB->ParamByName(QStringLiteral("PSMCOD_EMPR"))->setAsSmallInt(gSmCodigoEmpresa);
    gQrTemporalB->ParamByName(QStringLiteral("PINRMT_LOGP"))->setAsInteger(gInRmtLogP);
    gQrTemporalB->ParamByName(QStringLiteral("PSTCOD_USUA"))->setAsString(gStCodUsua);
    gQrTemporalB->ParamByName(QStringLiteral("PSTCOD_PROG"))->setAsString(gStCodProg);
    gQrTemporalB->ParamByName(QStringLiteral("PDTFEC_PROC"))->setAsDateTime(gDtFecProc);
    gQrTemporalB->ParamByName(QStringLiteral("PINRMT_FLAG"))->setAsInteger(GenerarRMT(gDataIB));
    gQrTemporalB->ParamByName(QStringLiteral("PSTTXT_FLAG"))->setAsString(pStMenBand);
    gQrTemporalB->ExecSQL();
}

// The log ends closed even when closing its file fails; the failure still reaches the caller.
void TDtmGnLibre::CerrarBanderas(TDateTime pDtHorInic, TDateTime pDtHorFina) {
    Q_UNUSED(pDtHorInic);
    Q_UNUSED(pDtHorFina);
    const bool wasOpen = gBoBanderasAbierto;
    gBoBanderasAbierto = false;
    delete gQrTemporalB;
    gQrTemporalB = nullptr;
    if (wasOpen)
        gTxArcBand.CloseFile();
}
