#include "load/CNmQorva.h"
#include <QDir>
#include <QRegularExpression>
#include "load/UCrearProceso.h"
#include "load/UNmQorva.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Installation.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "suite/framework/Ugnproce.h"

namespace {

// The module's server identities: installation settings, read once per loaded module, so that the
// texts the W entries hand out stay the same while the module is loaded.
struct TIdentidades {
    QString ServerGUID, ServerName, ServerGUIDNet, ServerNameNet, PublicKeyToken;
};

const QString SeccionServidor = QStringLiteral("Servidor");

QString ArchivoIdentidades()
{
    return QDir(ZorbixHome()).filePath(QStringLiteral("Version/ZNmQorva.ini"));
}

// A setting that is not of its identity's form keeps the installation's default.
QString LeerGuid(const TIniFile &ini, const QString &clave, const QString &omision)
{
    static const QRegularExpression forma(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString valor = UpperCase(ini.ReadString(SeccionServidor, clave, omision));
    return forma.match(valor).hasMatch() ? valor : omision;
}

QString LeerToken(const TIniFile &ini, const QString &clave, const QString &omision)
{
    static const QRegularExpression forma(QStringLiteral("^[0-9a-f]{16}$"));
    const QString valor = LowerCase(ini.ReadString(SeccionServidor, clave, omision));
    return forma.match(valor).hasMatch() ? valor : omision;
}

TIdentidades LeerIdentidades()
{
    const TIniFile ini(ArchivoIdentidades());
    return {LeerGuid(ini, "ServerGUID", "{6F1C2B7E-93A4-4D5B-8E20-7C4A1D9F3B56}"),
            QStringLiteral("ZNmQorva.ZNmQorvaDmr"),
            LeerGuid(ini, "ServerGUIDNet", "{B84E0D63-2F17-4A9C-95D1-3E6B8C0A72F4}"),
            QStringLiteral("ZNmQorvaBD.ZNmQorva"),
            LeerToken(ini, "PublicKeyToken", "3a9f5c2e71d04b86")};
}

const TIdentidades &Identidades()
{
    static const TIdentidades identidades = LeerIdentidades();
    return identidades;
}

const char16_t *Texto(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// No failure crosses an entry: it goes to the application's handler and the entry ends. A handler
// that fails itself ends the entry all the same.
template <class F> void Entrada(F &&cuerpo) noexcept
{
    try {
        Application().Protect(cuerpo);
    } catch (...) {
    }
}

int32_t VentanaDelProceso()
{
    return int32_t(uint32_t(FrmFormaProceso->winId()));
}

// A close that arrived during a load run: the objects go once the run has returned.
bool gBoCierrePendiente = false;

void TerminarCierrePendiente()
{
    if (!gBoCierrePendiente)
        return;
    gBoCierrePendiente = false;
    LiberarFormas();
}

// The window of objects that a deferred close is about to free is never handed out: while the run
// is on its way the open is refused, after it the close ends first.
void EsperarCierrePendiente()
{
    if (!gBoCierrePendiente)
        return;
    if (FrmNmQorva && FrmNmQorva->RunInProgress())
        throw Exception(QStringLiteral("No se puede abrir el módulo mientras se cierra: espere a que termine el "
                                       "cargue en curso y ábralo de nuevo."));
    TerminarCierrePendiente();
}

int32_t Abrir(const TArgumentosApertura &pArgumentos)
{
    EsperarCierrePendiente();
    // One set of objects per module: a second open hands back the window already made.
    if (FrmFormaProceso)
        return VentanaDelProceso();
    if (pArgumentos[6].size() > MaxLongitudParametros)
        throw Exception(QStringLiteral("Los parámetros adicionales exceden %1 caracteres.")
                            .arg(MaxLongitudParametros));
    LiberarFormas();   // what a failed open left behind
    GuardarArgumentos(pArgumentos);
    CompletarSesion();
    CrearFormas();
    return VentanaDelProceso();
}

int32_t AbrirEntrada(const TArgumentosApertura &pArgumentos) noexcept
{
    int32_t ventana = 0;
    Entrada([&] { ventana = Abrir(pArgumentos); });
    return ventana;
}

// The run serves the event queue, so a close may arrive in the middle of it: the run is asked to
// stop and the objects are freed once it has returned. Queued, so that the form and its Accept
// button are not freed inside their own click.
void Cerrar()
{
    if (FrmNmQorva && FrmNmQorva->RunInProgress()) {
        if (gBoCierrePendiente)
            return;
        gBoCierrePendiente = true;
        FrmNmQorva->SolicitarCierre();
        QObject::connect(FrmNmQorva, &TFrmNmQorva::CargueTerminado, FrmNmQorva,
                         [] { Entrada(TerminarCierrePendiente); },
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        return;
    }
    gBoCierrePendiente = false;
    LiberarFormas();
}

void CopiarIdentidad(BSTR *pVariable, const QString &identidad)
{
    if (!pVariable)
        return;
    SysFreeString(*pVariable);
    *pVariable = QStringToBstr(identidad);
}

const char16_t *EntregarIdentidad(const char16_t **pVariable, const QString &identidad)
{
    const char16_t *texto = Texto(identidad);
    if (pVariable)
        *pVariable = texto;
    return texto;
}

}   // namespace

void GuardarArgumentos(const TArgumentosApertura &pArgumentos)
{
    gStParSrv = pArgumentos[2];
    gStParUsu = pArgumentos[3];
    gStParPas = pArgumentos[4];
    gStParEmp = pArgumentos[5];
    gStParHpv = pArgumentos[6];
    gStAliasCnx = pArgumentos[1];
    if (!Trim(gStParHpv).isEmpty())
        SepararParametros(gStParHpv);
    gStProtocolo = pArgumentos[0];
    const TIdentidades &identidades = Identidades();
    gStServerGUID = identidades.ServerGUID;
    gStServerName = identidades.ServerName;
    gStServerGUIDNet = identidades.ServerGUIDNet;
    gStServerNameNet = identidades.ServerNameNet;
    gStPublicKeyToken = identidades.PublicKeyToken;
    const QStringList cliente = pArgumentos[7].split(QLatin1Char(';'));
    gStVersionCliente = cliente.value(0);
    gStFechaCliente = cliente.value(1);
}

void SepararParametros(QString &pStParametros)
{
    delete gSlParams;
    gSlParams = new QStringList;
    QString &texto = pStParametros;
    while (!Trim(texto).isEmpty()) {
        texto = Trim(texto);
        const qsizetype comilla = texto.indexOf(QLatin1Char('"'));
        const qsizetype blanco = texto.indexOf(QLatin1Char(' '));
        if (comilla >= 0 && (blanco < 0 || comilla < blanco)) {
            // A quoted phrase; its first character is taken for the opening quote, and without a
            // closing quote the phrase is empty.
            texto.remove(0, 1);
            const qsizetype cierre = texto.indexOf(QLatin1Char('"'));
            gSlParams->append(Trim(texto.left(qMax<qsizetype>(cierre, 0))));
            texto.remove(0, cierre + 1);
        } else {
            const qsizetype fin = blanco < 0 ? texto.size() : blanco;
            gSlParams->append(texto.left(fin));
            texto.remove(0, fin + 1);
        }
    }
    // Backward, so that the first condition is the one that stays.
    for (qsizetype i = gSlParams->size() - 1; i >= 0; --i)
        if (UpperCase(gSlParams->at(i)).startsWith(QLatin1String("AND")))
            pStParametros = gSlParams->takeAt(i);
}

extern "C" {

int32_t ZBrLoadDll(int32_t, BSTR pProtocolo, BSTR pAlias, BSTR pServidor, BSTR pUsuario, BSTR pClave,
                   BSTR pEmpresa, BSTR pParametros, BSTR pVersionFecha)
{
    return AbrirEntrada({BstrToQString(pProtocolo), BstrToQString(pAlias), BstrToQString(pServidor),
                         BstrToQString(pUsuario), BstrToQString(pClave), BstrToQString(pEmpresa),
                         BstrToQString(pParametros), BstrToQString(pVersionFecha)});
}

int32_t ZBrLoadDllW(int32_t, const char16_t *pProtocolo, const char16_t *pAlias, const char16_t *pServidor,
                    const char16_t *pUsuario, const char16_t *pClave, const char16_t *pEmpresa,
                    const char16_t *pParametros, const char16_t *pVersionFecha)
{
    return AbrirEntrada({WideToQString(pProtocolo), WideToQString(pAlias), WideToQString(pServidor),
                         WideToQString(pUsuario), WideToQString(pClave), WideToQString(pEmpresa),
                         WideToQString(pParametros), WideToQString(pVersionFecha)});
}

void ZBrUnLoadDll()
{
    Entrada(Cerrar);
}

void CambiarTamano(int32_t a, int32_t b)
{
    Entrada([=] {
        if (FrmFormaProceso)
            FrmFormaProceso->CambiarTamano(a, b);
    });
}

void CambiarTamanoW(const char16_t *a, const char16_t *b)
{
    Entrada([=] {
        if (!FrmFormaProceso)
            return;
        const int ancho = StrToDecimalInt(WideToQString(a));
        const int alto = StrToDecimalInt(WideToQString(b));
        FrmFormaProceso->CambiarTamano(ancho, alto);
    });
}

void CambiarAltura(int32_t a)
{
    Entrada([=] {
        if (FrmFormaProceso)
            FrmFormaProceso->CambiarAltura(a);
    });
}

void getServerGuidNet(BSTR *pVariable)
{
    Entrada([=] { CopiarIdentidad(pVariable, Identidades().ServerGUIDNet); });
}

void getServerNameNet(BSTR *pVariable)
{
    Entrada([=] { CopiarIdentidad(pVariable, Identidades().ServerNameNet); });
}

void getServerPublicT(BSTR *pVariable)
{
    Entrada([=] { CopiarIdentidad(pVariable, Identidades().PublicKeyToken); });
}

const char16_t *getServerGuidNetW(const char16_t **pVariable)
{
    const char16_t *texto = nullptr;
    Entrada([&] { texto = EntregarIdentidad(pVariable, Identidades().ServerGUIDNet); });
    return texto;
}

const char16_t *getServerNameNetW(const char16_t **pVariable)
{
    const char16_t *texto = nullptr;
    Entrada([&] { texto = EntregarIdentidad(pVariable, Identidades().ServerNameNet); });
    return texto;
}

const char16_t *getServerPublicTW(const char16_t **pVariable)
{
    const char16_t *texto = nullptr;
    Entrada([&] { texto = EntregarIdentidad(pVariable, Identidades().PublicKeyToken); });
    return texto;
}

}   // extern "C"
