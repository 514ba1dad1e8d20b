/*
 * Gathers the components and state behind the library's error logs, error report, date and number
 * helpers and lookups in one object. Its constructor builds the component tree from the stored
 * description and then points DBGnLibre at the configured database, so the connection's settings
 * are in place before anything opens it. Once connected, DBGnLibreAfterConnect sets the session
 * options its dialect needs. The log state is public and exists once per object, so code using the
 * same module shares it. DtmGnLibre gives access to a module without passing it around.
 */
#pragma once
// The process support library's data module: its database components, in-memory error lists,
// error report and the log state that the library's operations share.
// Built from its stored description (UGnLibre.json); the published members below point into that tree.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormReader.h"
#include "platform/rtl/TextFiles.h"

// Forward declarations suffice for the pointers below and spare includers the database and report
// headers.
class TField;
class TDataSet;
class TClientDataSet;
class TADConnection;
class TADQuery;
class TADAutoIncField;
class TCustomRemoteServer;
class TZorbixDBgrid;
class VDatabase;
class VQuery;
class VClientDataSet;
class TfrxReport;
class TfrxDBDataset;
// The moc-generated code needs the complete types of the published pointers; these lines make it
// include them, while ordinary includers of this header do not.
Q_MOC_INCLUDE("platform/db/ADSql.h")
Q_MOC_INCLUDE("platform/db/DBClient.h")
Q_MOC_INCLUDE("platform/report/Report.h")
Q_MOC_INCLUDE("platform/report/ReportDataSet.h")
Q_MOC_INCLUDE("suite/components/VClientDataSet.h")
Q_MOC_INCLUDE("suite/components/VQuery.h")

using TArrayVar = std::array<QVariant, 2>;
// Unscoped, so the three names are visible without a qualifier wherever this header is included.
enum TTipoRedondeo { trNormal, trPorArriba, trPorAbajo };
using TArrayPalabras = QStringList;

// SQL dialect of a connection by the driver name the data layer reports, compared exactly:
// callers whose test ignores case upper-case the name first.
enum class TSqlDialect { MSSQL, Oracle, Other };
// Only "MSSQL" and "ORA" are recognised. Everything else gives Other, including "PG", "SQLite", an
// empty name and the lower-case "mssql".
TSqlDialect SqlDialect(const QString &driverName);

// A QObject, so it cannot be copied; pass it by pointer.
class TDtmGnLibre : public QObject {
    Q_OBJECT
public:
    // Registers the component classes first, because the description is read into instances of
    // them, and applies the connection settings last, because DBGnLibre points at nothing until
    // the description has been read. A SQLite setting fills the driver and file only; otherwise
    // the PG driver gets host, port, database, user and password. DtmGnLibre is not assigned here:
    // that is left to whoever creates the module.
    explicit TDtmGnLibre(QObject *owner = nullptr);
    // Deletes gQrTemporalB before the QObject base removes the child objects. DtmGnLibre is
    // cleared only when it points at this object, so destroying a second module leaves the global
    // one reachable.
    ~TDtmGnLibre() override;

    // Library's own connection
    PUBLISHED(VDatabase, DBGnLibre)

    // Server error-log queries
    PUBLISHED(VQuery, QryInsGnDloge)
    PUBLISHED(TField, QryInsGnDlogeACT_USUA)
    PUBLISHED(TField, QryInsGnDlogeACT_HORA)
    PUBLISHED(TField, QryInsGnDlogeACT_ESTA)
    PUBLISHED(TField, QryInsGnDlogeCOD_EMPR)
    PUBLISHED(TField, QryInsGnDlogeRMT_LOGP)
    PUBLISHED(TField, QryInsGnDlogeCOD_USUA)
    PUBLISHED(TField, QryInsGnDlogeCOD_PROG)
    PUBLISHED(TField, QryInsGnDlogeFEC_PROC)
    PUBLISHED(TField, QryInsGnDlogeRMT_ERRO)
    PUBLISHED(TField, QryInsGnDlogeRMT_THRD)
    PUBLISHED(TField, QryInsGnDlogeTXT_ERRO)
    PUBLISHED(VQuery, QryUpdGnDloge)
    PUBLISHED(VQuery, QryGnProgr)
    PUBLISHED(TField, QryGnProgrCOD_PROG)
    PUBLISHED(VQuery, QryGnDlogeCount)
    PUBLISHED(VQuery, QryGnDlogeIns)
    PUBLISHED(TADQuery, QryInsGnDlogeCache)
    PUBLISHED(TField, QryInsGnDlogeCacheACT_USUA)
    PUBLISHED(TField, QryInsGnDlogeCacheACT_HORA)
    PUBLISHED(TField, QryInsGnDlogeCacheACT_ESTA)
    PUBLISHED(TField, QryInsGnDlogeCacheCOD_EMPR)
    PUBLISHED(TField, QryInsGnDlogeCacheRMT_LOGP)
    PUBLISHED(TField, QryInsGnDlogeCacheCOD_USUA)
    PUBLISHED(TField, QryInsGnDlogeCacheCOD_PROG)
    PUBLISHED(TField, QryInsGnDlogeCacheFEC_PROC)
    PUBLISHED(TADAutoIncField, QryInsGnDlogeCacheRMT_ERRO)
    PUBLISHED(TField, QryInsGnDlogeCacheRMT_THRD)
    PUBLISHED(TField, QryInsGnDlogeCacheTXT_ERRO)
    PUBLISHED(VQuery, QryTemporal)

    // In-memory error lists
    PUBLISHED(TClientDataSet, CdsRptErrores)
    PUBLISHED(TField, CdsRptErroresTXT_ERRO)
    PUBLISHED(TClientDataSet, CdsRptErrorAux)
    PUBLISHED(TField, CdsRptErrorAuxTEX_EROR)

    // Server error-log rows of the error report
    PUBLISHED(VClientDataSet, QryGnDloge)
    PUBLISHED(TField, QryGnDlogeCOD_EMPR)
    PUBLISHED(TField, QryGnDlogeRMT_LOGP)
    PUBLISHED(TField, QryGnDlogeCOD_USUA)
    PUBLISHED(TField, QryGnDlogeCOD_PROG)
    PUBLISHED(TField, QryGnDlogeFEC_PROC)
    PUBLISHED(TField, QryGnDlogeRMT_ERRO)
    PUBLISHED(TField, QryGnDlogeTXT_ERRO)

    // Political-division lists
    PUBLISHED(VClientDataSet, QryPais)
    PUBLISHED(TField, QryPaiscod_pais)
    PUBLISHED(TField, QryPaisnom_pais)
    PUBLISHED(TField, QryPaisabr_pais)
    PUBLISHED(TField, QryPaisind_pais)
    PUBLISHED(TField, QryPaiscod_mone)
    PUBLISHED(TField, QryPaisact_usua)
    PUBLISHED(TField, QryPaisact_hora)
    PUBLISHED(TField, QryPaisact_esta)
    PUBLISHED(VClientDataSet, QryDpto)
    PUBLISHED(TField, QryDptocod_dpto)
    PUBLISHED(TField, QryDptonom_mpio)
    PUBLISHED(TField, QryDptocod_pais)
    PUBLISHED(VClientDataSet, QryMpio)
    PUBLISHED(TField, QryMpiocod_pais)
    PUBLISHED(TField, QryMpiocod_dpto)
    PUBLISHED(TField, QryMpiocod_mpio)
    PUBLISHED(TField, QryMpionom_mpio)
    PUBLISHED(VClientDataSet, QryLoca)

    // Log state
    qint16 gSmCodigoEmpresa = 0;
    TTextFile gTxArcErro;
    TTextFile gTxArcBand;
    bool gBoBanderasAbierto = false;
    bool gBoIndErro = false;
    // Owned by the module: the destructor deletes it, and null is fine there. Code that deletes
    // the query earlier must set this back to null, and a query owned elsewhere must not be stored
    // here, or it would be deleted twice.
    VQuery *gQrTemporalB = nullptr;
    QString gStCodUsua;
    QString gStCodProg;
    QString gStRptDefinicion;
    QString gStTituloRpt;
    TDateTime gDtFecProc = 0;
    qint32 gInRmtLogP = 0;
    qint32 gInRmtThrd = 0;
    QVariant gDataIB;

    // Database settings
    Q_INVOKABLE void DBGnLibreAfterConnect(QObject *Sender);
    // Reads the configured number from Version/Textos.ini on each call instead of asking a server.
    // A missing entry, text that is not a number, or a value outside -32768 to 32767 gives 65:
    // "70" returns 70, but "40000" returns 65.
    qint16 VersionMSSQL();
    // Formats the date with the pattern stored under FormatoFechaServidor, Formato in
    // Version/Textos.ini; the pattern yyyymmdd yields eight digits, year first. There is no
    // default pattern: a missing or empty one raises an Exception, so callers must be ready for
    // that.
    QString FechaServidor(TDateTime pDTFecha);

    // Error list
    void InicLog();
    void GrabarLogCli(const QVariant &pVaCodigo, const QString &pStMenErro);
    void GrabarLogQ2Cli(const QString &pStMenErro);
    // The end time is a non-const reference, so the caller has to supply a TDateTime variable,
    // whose value may change. CerrarBanderas takes both of its times by value and cannot alter the
    // caller's.
    void CerrarLog(TDateTime pDtHorInic, TDateTime &pDtHorFina);
    void CopiarErrores(const QString &pStErrores);
    bool EsNumero(const QVariant &pVrNumero);

    // Server error log
    void InicLog(const QString &pStNomProg, qint16 pSmCodigoEmpresa, qint32 pInSessionID, VDatabase *pDataBase,
                 const QString &pStCodUsua, TDateTime pDtFecProc, const QString &pStSqlQbe, qint32 pInThreadID);
    // Takes the same arguments in the same order as the longer InicLog, so a change to one
    // signature usually concerns the other and the callers of both.
    void InicLogCache(const QString &pStNomProg, qint16 pSmCodigoEmpresa, qint32 pInSessionID, VDatabase *pDataBase,
                      const QString &pStCodUsua, TDateTime pDtFecProc, const QString &pStSqlQbe, qint32 pInThreadID);
    void GrabarLog(const QVariant &pVaCodigo, const QString &pStMenErro);
    void GrabarLogQ2(const QString &pStMenErro);
    void AplicarLogCache();
    // One line of gTxArcErro, which the calling process names, opens and closes.
    void GrabarTitulo(const QString &pStMenErro);

    // Error report
    PUBLISHED(TfrxReport, RptErrores)
    PUBLISHED(TfrxDBDataset, frxDtsErrorres)
    PUBLISHED(TfrxDBDataset, frxDtsGnDloge)
    PUBLISHED(TfrxDBDataset, frxDtsGnEmpre)
    void GenerarRptError(int pInSessionID, VClientDataSet *pQryGnEmpre, bool pBoCliente);
    // Invokable so that it can be called by name through the meta-object system; renaming it
    // breaks such calls without a compile error. The answer travels back through Value.
    Q_INVOKABLE void RptErroresGetValue(const QString &VarName, QVariant &Value);

    // Log clean-up
    void LimpiarLogErrores(TCustomRemoteServer *pDcomCnction, qint16 pSmCodEmpr, qint32 pInSessionID,
                           const QString &pStCodUsua, const QString &pStCodProg);
    void LimpiarRegistroProc(TCustomRemoteServer *pDcomCnction, qint16 pSmCodEmpr, qint32 pInSessionID,
                             const QString &pStCodUsua, const QString &pStCodProg);

    // Running numbers and sequenced file names
    int GenerarRMT(const QVariant &pDataIn);
    // The third argument picks the overload: a bool selects this one, which returns the name,
    // while a QString variable selects the next, which hands its result back through that
    // variable.
    QString GenerarSecuenciaArchivo(const QString &pStFileName, bool pBoUseExist);
    void GenerarSecuenciaArchivo(const QString &pStFileName, const QString &pStFileExt, QString &pStArchivoError);
    bool ArchivoenUso(const QString &pStFileName);

    // Process flags log
    void InicBanderas(const QString &pStArchivoBanderas, VDatabase *pDataBase, const QString &pStCodUsua,
                      TDateTime pDtFecProc);
    void GenerarBandera(const QString &pStMenBand);
    void CerrarBanderas(TDateTime pDtHorInic, TDateTime pDtHorFina);

    // Dates, calendars and stopwatches
    quint16 Year(TDateTime pTDFecha);
    quint16 Month(TDateTime pTDFecha);
    quint16 Day(TDateTime pTDFecha);
    TDateTime EneroPrimero(TDateTime pDTFecha);
    TDateTime DiciembreUltimo(TDateTime pDTFecha);
    TDateTime PrimerDiaDelMes(TDateTime pDTFecha);
    TDateTime UltimoDiaDelMes(TDateTime pDTFecha);
    // Inside this method the parameter hides the member function Year, which would need this-> to
    // be called.
    bool EsBisiesto(quint16 Year);
    TDateTime EncodeDateC(qint16 pSmAno, qint16 pSmMes, qint16 pSmDia);
    TDateTime SumaAFecha(qint16 pSmCantidad, QChar pChUnidad, TDateTime pTDFecha, bool pBoAjusteUnDia);
    TDateTime SumaAFechaComerc(qint16 pSmCantidad, QChar pChUnidad, TDateTime pTDFecha, bool pBoAjusteUnDia,
                               QChar pChTipoCalen);
    // All three parts are references, so the adjustment is made in the caller's own variables;
    // keep a copy if the original date is still needed. The same holds for ValidarLimFecCalCom.
    void ValidarLimFecCalComInic(quint16 &pWoYear, quint16 &pWoMonth, quint16 &pWoDay);
    void ValidarLimFecCalCom(quint16 &pWoYear, quint16 &pWoMonth, quint16 &pWoDay);
    // The result is 16 bits wide and can express at most 32767 days, a little under 90 years;
    // DiasEntreConsol has the same range.
    qint16 DiasEntre(TDateTime pDTFechaIni, TDateTime pDTFechaFin, const QString &pStTipoDeCalentario);
    qint16 DiasEntreConsol(TDateTime pDTFechaIni, TDateTime pDTFechaFin, const QString &pStTipoDeCalentario);
    TDateTime SumaATiempo(qint16 pSmCantidad, QChar pChUnidad, TDateTime pTDTiempo);
    QString TimeEllapsed(TDateTime pDtHorInic, TDateTime pDtHorFina);
    TDateTime Cronometro(quint8 pByCronometro, QChar pChAccion);
    void IniciarCronometro(quint8 pByCronometro);
    TDateTime GetTiempoCronometro(quint8 pByCronometro);
    QString NombreMes(qint16 pSmMes, QChar pChTipo);
    bool EsFecha(const QVariant &pVrFecha);
    QString FormatearFecha(TDateTime pTDFecha, const QString &pStFormato);

    // Numbers and texts
    long double RedondearFloat(long double pExNumero, qint16 pSmPotenciaDiez);
    long double RedondearValor(long double pNumeroARedondear, qint32 pNumeroDeRedondeo, TTipoRedondeo pTipoRedondeo);
    long double RedondearVenez(long double pExNumero);
    long double FormatearFloat(const QString &pStFormato, long double pExNumero);
    QString FormatFloatDef(const QString &Format, const QVariant &Value, long double Default);
    QString FStFormatearFlotante(long double PExValFlot);
    QString CorregirLongitud(qint16 pSmLongitud, const QString &pStCadena, QChar pChTruncamiento, QChar pChRelleno,
                             QChar pChJustificacion);
    QString FormatearNumero(long double pExNumero, const QString &pStSeparador, qint16 pSmDecimales);
    TArrayPalabras SepararPalabras(const QString &pStFrase);
    // The array has two slots whatever the ranges are, so its size cannot tell whether they meet;
    // only the contents can.
    TArrayVar IntersecRangNum(const QVariant &pVrRango1Izq, const QVariant &pVrRango1Der, const QVariant &pVrRango2Izq,
                              const QVariant &pVrRango2Der);

    // Query, data-set and grid helpers
    void ReConsultar(TClientDataSet *pQryConsulta, const QVariantList &pArrValores);
    // Overloads are chosen by the pointer's static type. VClientDataSet derives from
    // TClientDataSet and VQuery from TADQuery, so the suite's classes fit too, but a plain nullptr
    // is ambiguous.
    void ReConsultar(TADQuery *pQryConsulta, const QVariantList &pArrValores);
    void ReConsultar(TClientDataSet *pQryConsulta, const QVariantList &pArrValores, bool pBoForzar);
    void ReConsultar(TADQuery *pQryConsulta, const QVariantList &pArrValores, bool pBoForzar);
    TDataSet *BuscarDataset(TDataSet *pDataset);
    int NumeroColumna(TZorbixDBgrid *Grilla, const QString &NomCampo);
    // Needs the suite's class rather than TClientDataSet, since that is the one that keeps its
    // statement as lines.
    QString SentenciaWhere(VClientDataSet *pQry);
    void VerOrden(VQuery *pQuery, const QString &pStFiltro);

    // Political-division lookups
    void LocalQuerys(TCustomRemoteServer *DComConnection, const QVariant &Pais, const QVariant &Dpto,
                     const QVariant &Mpio, const QVariant &Loca, QString &NomPais, QString &NomDpto, QString &NomMpio,
                     QString &NomLoca);
    void DiviPol(TCustomRemoteServer *pRemoteServer, TDataSet *pQryDestino, const QVariantList &pArrCodigos,
                 const QStringList &pArrCampos);

private:
    // Private and false at the start, so a new module does not begin in cached mode.
    bool gBoCacheLogErrores = false;

    static constexpr int LargoLineaError = 1024;

    QString DepurarMensajeError(const QString &pStMensaje);
    // "<b>" + code + ":</b>  " + message, the code written as the error lines write it.
    QString LineaError(const QVariant &pVaCodigo, const QString &pStMensaje);
    void AgregarLineaError(const QString &pStLinea);
    // Typed as the platform's connection, the base of VDatabase, so callers can use only what
    // TADConnection offers. Being const, it cannot reassign the module's ordinary members.
    TADConnection *ConexionLog() const;
    void GrabarLineaLog(const QString &pStNueva, const QString &pStAgregada);
    void AgregarFilaCache(const QString &pStTexto);
    void GrabarLineaDirecta(const QString &pStNueva, const QString &pStAgregada);
    // The file name of the running executable, every ".exe" in it taken out, in any letter case.
    static QString ProgramaDelEjecutable();
};

// Null until someone assigns it, and null again once the module it points at is destroyed; code
// that may run outside that span has to test it first.
extern TDtmGnLibre *DtmGnLibre;
