// Names of a place's codes (country, department, municipality, locality): from the four lists the
// data module keeps, or from the application server.
#include "platform/db/DBClient.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "suite/components/VClientDataSet.h"
#include "support/UGnLibre.h"

namespace {

const QString NoExiste = QStringLiteral("NO EXISTE");

// Loaded once, through the first connection that asks; afterwards every lookup stays in memory.
void CargarLista(VClientDataSet *lista, TCustomRemoteServer *conexion) {
    // A list that is already open is left alone, so a different connection passed on a later call
    // has no effect on it.
    if (lista->Active())
        return;
    // Server and provider must be in place before Open, which fetches the rows through them.
    lista->setRemoteServer(conexion);
    lista->setProviderName(QStringLiteral("DtsPTemporal"));
    lista->Open();
}

// Whole values, among the rows the list's filter lets through.
QString NombreEnLista(VClientDataSet *lista, const QString &claves, const QVariantList &codigos,
                      const QString &campoNombre, const QString &sinFila = NoExiste) {
    // One key field takes the bare value, several take a list in the order of the names in claves:
    // {Pais} becomes Pais itself, while {Pais, Dpto} stays a list matched against
    // "cod_pais;cod_dpto".
    const QVariant valores = codigos.size() == 1 ? codigos.first() : QVariant(codigos);
    // A hit moves the list's cursor to the row found, and the name is read from that row.
    return lista->Locate(claves, valores, 0) ? lista->FieldByName(campoNombre)->AsString() : sinFila;
}

}   // namespace

void TDtmGnLibre::LocalQuerys(TCustomRemoteServer *DComConnection, const QVariant &Pais, const QVariant &Dpto,
                              const QVariant &Mpio, const QVariant &Loca, QString &NomPais, QString &NomDpto,
                              QString &NomMpio, QString &NomLoca) {
    for (VClientDataSet *lista : {QryPais, QryDpto, QryMpio, QryLoca})
        CargarLista(lista, DComConnection);
    NomPais = NombreEnLista(QryPais, QStringLiteral("cod_pais"), {Pais}, QStringLiteral("nom_pais"));
    // Only the country list has a name column of its own; departments, like municipalities and
    // localities, are read from nom_mpio.
    NomDpto = NombreEnLista(QryDpto, QStringLiteral("cod_pais;cod_dpto"), {Pais, Dpto}, QStringLiteral("nom_mpio"));
    NomMpio = NombreEnLista(QryMpio, QStringLiteral("cod_pais;cod_dpto;cod_mpio"), {Pais, Dpto, Mpio},
                            QStringLiteral("nom_mpio"));
    // A place without a locality (none given, or 0) has no locality name.
    NomLoca = VarIsClear(Loca) ? QString()
                               : NombreEnLista(QryLoca, QStringLiteral("cod_pais;cod_dpto;cod_mpio;cod_loca"),
                                               {Pais, Dpto, Mpio, Loca}, QStringLiteral("nom_mpio"),
                                               VarSameValue(Loca, 0) ? QString() : NoExiste);
}

// Has the server resolve all the codes in one call, then writes the names by position: nombres[i]
// goes to the field named in pArrCampos[i].
void TDtmGnLibre::DiviPol(TCustomRemoteServer *pRemoteServer, TDataSet *pQryDestino, const QVariantList &pArrCodigos,
                          const QStringList &pArrCampos) {
    QVariantList codigos;
    codigos.reserve(pArrCodigos.size());
    // Null codes travel as 0, which keeps every code at its position in the list.
    for (const QVariant &codigo : pArrCodigos)
        codigos << (VarIsNull(codigo) ? QVariant(0) : codigo);
    // Slot 0 carries the codes in; slots 1 and 2 are read after the call as the names and the
    // error text.
    QVariantList argumentos = {QVariant(codigos), QVariant(QVariantList()), QVariant(QString())};
    const QVariant resultado = pRemoteServer->AppServer()->Invoke(QStringLiteral("DiviPol"), argumentos);
    // A result other than 0 raises the server's text before any destination field has been
    // written.
    if (!VarSameValue(resultado, 0))
        throw Exception(VarToStr(argumentos[2]));
    const QVariantList nombres = argumentos[1].toList();
    for (int i = 0; i < pArrCampos.size(); ++i) {
        TField *campo = pQryDestino->FieldByName(pArrCampos[i]);
        // The check runs field by field: with four fields and three names, the first three are
        // already written when the fourth raises. Surplus names are ignored.
        if (i >= nombres.size())
            throw EVariantError(QStringLiteral("Variant or safe array index out of bounds"));
        campo->setAsString(VarToStr(nombres[i]));
    }
}
