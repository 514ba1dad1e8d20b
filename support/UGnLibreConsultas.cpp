// Query, data-set and grid helpers that the suite's process modules call on their own data sets,
// queries and grids.
#include "platform/db/ADSql.h"
#include "platform/db/DBClient.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/Forms.h"
#include "suite/components/TZorbixDBgrid.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VQuery.h"
#include "support/UGnLibre.h"

namespace {

// Parameters of any type the first binding table leaves open take the value by its own kind.
void AsignarPorTipoDeValor(TParam *param, const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Short:
        param->setAsSmallInt(value.toInt());
        return;
    case QMetaType::Int:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        param->setAsInteger(int(VarToInt(value)));
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        param->setAsFloat(double(VarToFloat(value)));
        return;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        param->setAsDateTime(VarToDateTime(value));
        return;
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray:
        param->setAsString(VarToStr(value));
        return;
    default:   // 64-bit integers and Booleans included: the value as it is
        param->setValue(value);
    }
}

void Asignar(TParam *param, const QVariant &value) {
    switch (param->DataType()) {
    case ftString:
        param->setAsString(VarToStr(value));
        return;
    case ftSmallint:
        param->setAsSmallInt(int(VarToInt(value)));
        return;
    case ftInteger:
    case ftWord:
        param->setAsInteger(int(VarToInt(value)));
        return;
    case ftFloat:
    case ftCurrency:
        param->setAsFloat(double(VarToFloat(value)));
        return;
    case ftDate:
        param->setAsDate(VarToDateTime(value));
        return;
    case ftDateTime:
        param->setAsDateTime(VarToDateTime(value));
        return;
    default:
        AsignarPorTipoDeValor(param, value);
    }
}

// Equal only when every value is given and equals its parameter; an empty list never is.
bool ParametrosIguales(const TParams &params, const QVariantList &valores) {
    if (valores.isEmpty())
        return false;
    for (int i = 0; i < valores.size(); ++i)
        if (VarIsClear(valores[i]) || !VarSameValue(valores[i], params.Items(i)->Value()))
            return false;
    return true;
}

void VerificarParametros(const TDataSet *consulta, const TParams &params) {
    for (int i = 0; i < params.Count(); ++i)
        if (params[i]->ParamType() == ptInput && params[i]->IsNull())
            throw Exception(QStringLiteral("No se ha asignado el parámetro %1 de la consulta %2")
                                .arg(i + 1)
                                .arg(consulta->objectName()));
}

// The one routine behind every overload: client data sets and queries differ only in where their
// parameter list lives.
void ReConsultarConsulta(TDataSet *consulta, TParams &params, const QVariantList &valores, bool forzar) {
    if (forzar || !consulta->Active() || !ParametrosIguales(params, valores)) {
        consulta->Close();
        for (int i = 0; i < valores.size(); ++i)
            if (!VarIsClear(valores[i]))
                Asignar(params.Items(i), valores[i]);
        VerificarParametros(consulta, params);
        consulta->Open();
    }
    if (consulta->Active() && !consulta->IsEmpty())
        consulta->First();
}

// A sort list as ORDER BY takes it and nothing more: column names (qualified or not) or positions,
// each with ASC or DESC and NULLS FIRST or NULLS LAST, separated by commas. The list becomes
// statement text, so whatever else it holds must never reach the database.
class TListaDeOrden {
public:
    explicit TListaDeOrden(const QString &texto) : FTexto(texto) {}

    bool Valida() {
        do {
            if (!Columna())
                return false;
            if (!Palabra(u"ASC"))
                Palabra(u"DESC");
            if (Palabra(u"NULLS") && !Palabra(u"FIRST") && !Palabra(u"LAST"))
                return false;
        } while (Signo(u','));
        SaltarBlancos();
        return FPos == FTexto.size();
    }

private:
    bool Columna() {
        const QStringView primera = Token();
        if (!primera.isEmpty() && EsPosicion(primera)) {
            FPos += primera.size();
            return true;
        }
        do {
            if (!Nombre())
                return false;
        } while (Signo(u'.'));
        return true;
    }

    static bool EsPosicion(QStringView token) {
        bool ok = false;
        return token.front().isDigit() && token.toInt(&ok) > 0 && ok;
    }

    bool Nombre() {
        const QStringView nombre = Token();
        if (nombre.isEmpty() || nombre.front().isDigit())
            return false;
        for (const char16_t *clave : {u"ASC", u"DESC", u"NULLS"})
            if (nombre.compare(QStringView(clave), Qt::CaseInsensitive) == 0)
                return false;
        FPos += nombre.size();
        return true;
    }

    bool Palabra(QStringView palabra) {
        const QStringView token = Token();
        if (token.compare(palabra, Qt::CaseInsensitive) != 0)
            return false;
        FPos += token.size();
        return true;
    }

    bool Signo(char16_t signo) {
        SaltarBlancos();
        if (FPos >= FTexto.size() || FTexto[FPos] != signo)
            return false;
        ++FPos;
        return true;
    }

    // The next run of letters, digits and underscores, after the blanks in front of it.
    QStringView Token() {
        SaltarBlancos();
        qsizetype fin = FPos;
        while (fin < FTexto.size() && EsDeNombre(FTexto[fin]))
            ++fin;
        return QStringView(FTexto).mid(FPos, fin - FPos);
    }

    static bool EsDeNombre(QChar c) { return c == u'_' || c.isLetter() || (c >= u'0' && c <= u'9'); }

    void SaltarBlancos() {
        while (FPos < FTexto.size() && (FTexto[FPos] == u' ' || FTexto[FPos] == u'\t' || FTexto[FPos] == u'\r'
                                        || FTexto[FPos] == u'\n'))
            ++FPos;
    }

    const QString &FTexto;
    qsizetype FPos = 0;
};

void VerificarOrden(const VQuery *pQuery, const QString &pStFiltro) {
    if (!TListaDeOrden(pStFiltro).Valida())
        throw Exception(QStringLiteral("El orden \"%1\" de la consulta %2 no es válido: solo se admiten nombres o "
                                       "posiciones de columna, con ASC o DESC y NULLS FIRST o NULLS LAST, "
                                       "separados por comas.")
                            .arg(pStFiltro, pQuery->objectName()));
}

}   // namespace

void TDtmGnLibre::ReConsultar(TClientDataSet *pQryConsulta, const QVariantList &pArrValores) {
    ReConsultarConsulta(pQryConsulta, pQryConsulta->Params(), pArrValores, false);
}

void TDtmGnLibre::ReConsultar(TADQuery *pQryConsulta, const QVariantList &pArrValores) {
    ReConsultarConsulta(pQryConsulta, pQryConsulta->Params(), pArrValores, false);
}

void TDtmGnLibre::ReConsultar(TClientDataSet *pQryConsulta, const QVariantList &pArrValores, bool pBoForzar) {
    ReConsultarConsulta(pQryConsulta, pQryConsulta->Params(), pArrValores, pBoForzar);
}

void TDtmGnLibre::ReConsultar(TADQuery *pQryConsulta, const QVariantList &pArrValores, bool pBoForzar) {
    ReConsultarConsulta(pQryConsulta, pQryConsulta->Params(), pArrValores, pBoForzar);
}

// Only the suite's windows and data modules, whose names hold an underscore, are looked up again.
TDataSet *TDtmGnLibre::BuscarDataset(TDataSet *pDataset) {
    const QObject *owner = pDataset->parent();
    if (!owner || !owner->objectName().contains(u'_'))
        return pDataset;
    const QObject *ownerFound = Application().FindOwned(owner->objectName());
    if (!ownerFound)
        return pDataset;
    QObject *found = FindComponent(ownerFound, pDataset->objectName());
    if (!found)
        return nullptr;
    auto *dataSet = qobject_cast<TDataSet *>(found);
    if (!dataSet)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return dataSet;
}

// Past the last column the column list itself raises: a field that no column shows has no position.
int TDtmGnLibre::NumeroColumna(TZorbixDBgrid *Grilla, const QString &NomCampo) {
    int i = 0;
    while (Grilla->Column(i).FieldName != NomCampo)
        ++i;
    return i;
}

QString TDtmGnLibre::SentenciaWhere(VClientDataSet *pQry) {
    const QString texto = pQry->CommandText();
    const QString mayusculas = UpperCase(texto);
    const qsizetype inicio = mayusculas.indexOf(QLatin1String("WHERE"));
    if (inicio < 0)
        return QString();
    // The one character in front of the keyword that ends the part (its separator) stays out.
    qsizetype ultimo = texto.size() - 1;
    for (const char *clave : {"GROUP BY", "ORDER BY"}) {
        const qsizetype en = mayusculas.indexOf(QLatin1String(clave));
        if (en >= 0)
            ultimo = en - 2;
    }
    return ultimo < inicio ? QString() : texto.mid(inicio, ultimo - inicio + 1);
}

// The sort list is checked before the query is touched: a refused one leaves it open on its old text.
void TDtmGnLibre::VerOrden(VQuery *pQuery, const QString &pStFiltro) {
    const bool conOrden = !Trim(pStFiltro).isEmpty();
    if (conOrden)
        VerificarOrden(pQuery, pStFiltro);
    pQuery->Close();
    const QString texto = pQuery->SQLText();
    const qsizetype orden = UpperCase(texto).indexOf(QLatin1String("ORDER BY"));
    if (orden >= 0)
        pQuery->setSQL({texto.left(orden)});
    if (conOrden)
        pQuery->setSQL(pQuery->SQL() << QStringLiteral(" ORDER BY ") + pStFiltro);
    pQuery->Open();
}
