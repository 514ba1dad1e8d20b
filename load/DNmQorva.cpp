#include "load/DNmQorva.h"
#include "load/UNmQorva.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sheet/ADODB.h"
#include "platform/ui/FormReader.h"
#include "platform/ui/Forms.h"
#include "suite/components/DataComponents.h"
#include "suite/components/VClientDataSet.h"

TDtmNmQorva *DtmNmQorva = nullptr;

namespace {

template <class T> T *Required(QObject *owner, const QString &name) {
    T *found = Component<T>(owner, name);
    if (!found)
        throw Exception(QStringLiteral("Component %1 not found in %2").arg(name, owner->objectName()));
    return found;
}

// The classes the description names, registered by code of the shared library: the registry
// outlives this module, which the launcher may unload.
void RegistrarClases() {
    RegisterDataComponents();
}

}   // namespace

TDtmNmQorva::TDtmNmQorva(QObject *owner) : QObject(owner) {
    DtmNmQorva = this;
    RegistrarClases();
    ReadComponentDescription(this, QStringLiteral(":/load/DNmQorva.json"));
    QryBiEmple = Required<VClientDataSet>(this, QStringLiteral("QryBiEmple"));
    ADOConnection = Required<TADOConnection>(this, QStringLiteral("ADOConnection"));
    ADOQuery = Required<TADOQuery>(this, QStringLiteral("ADOQuery"));
    QryNmConce = Required<VClientDataSet>(this, QStringLiteral("QryNmConce"));
    DtsNmConce = Required<TDataSource>(this, QStringLiteral("DtsNmConce"));
    QryNmContr = Required<VClientDataSet>(this, QStringLiteral("QryNmContr"));
    QryNmNoved = Required<VClientDataSet>(this, QStringLiteral("QryNmNoved"));
    QryNmQorva = Required<VClientDataSet>(this, QStringLiteral("QryNmQorva"));
}

TDtmNmQorva::~TDtmNmQorva() {
    if (DtmNmQorva == this)
        DtmNmQorva = nullptr;
}

// The server's clock, not the workstation's: audit times must agree across workstations.
void TDtmNmQorva::QryNmQorvaBeforePost(TDataSet *DataSet) {
    const bool inserting = DataSet->State() == dsInsert;
    const bool editing = DataSet->State() == dsEdit;
    if (inserting) {
        DataSet->FieldByName(QStringLiteral("ACT_ESTA"))->setAsString(QStringLiteral("A"));
        DataSet->FieldByName(QStringLiteral("COD_EMPR"))->setAsInteger(Application().Tag());
    }
    if (inserting || editing) {
        if (!FrmNmQorva)
            throw Exception(QStringLiteral("La forma de cargue no existe."));
        DataSet->FieldByName(QStringLiteral("ACT_HORA"))->setAsDateTime(FrmNmQorva->FechaHoraServidor());
        DataSet->FieldByName(QStringLiteral("ACT_USUA"))->setAsString(gStCodiUsua);
    }
    if (editing)
        DataSet->FieldByName(QStringLiteral("ACT_ESTA"))->setAsString(QStringLiteral("M"));
}
