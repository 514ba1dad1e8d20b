// The error report: the error list and the session's server error-log rows under the company's header.
#include "support/UGnLibre.h"
#include "platform/report/Report.h"
#include "platform/rtl/SysUtils.h"
#include "suite/components/VClientDataSet.h"

void TDtmGnLibre::GenerarRptError(int pInSessionID, VClientDataSet *pQryGnEmpre, bool pBoCliente) {
    Q_UNUSED(pBoCliente);   // the same report for every caller
    frxDtsGnEmpre->setDataSet(pQryGnEmpre);
    // The company's own connection to the application server serves the log rows as well.
    QryGnDloge->setRemoteServer(pQryGnEmpre->RemoteServer());
    QryGnDloge->Close();
    QryGnDloge->Params().ParamByName(QStringLiteral("PSM_COD_EMPR"))->setAsSmallInt(gSmCodigoEmpresa);
    QryGnDloge->Params().ParamByName(QStringLiteral("PIN_RMT_LOGP"))->setAsInteger(pInSessionID);
    QryGnDloge->Open();
    RptErrores->ShowReport();
}

void TDtmGnLibre::RptErroresGetValue(const QString &VarName, QVariant &Value) {
    if (VarName == QLatin1String("gStCodUsua"))
        Value = gStCodUsua;
    else if (VarName == QLatin1String("gStNomProg"))
        Value = gStCodProg;
    else if (VarName == QLatin1String("gStTituloReporte"))
        Value = Trim(gStTituloRpt).isEmpty() ? QStringLiteral("Reporte Errores") : gStTituloRpt;
    else if (VarName == QLatin1String("gStRptDefinicion"))
        Value = gStRptDefinicion;
}
