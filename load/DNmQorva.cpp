#include "load/DNmQorva.h"
#include "load/UNmQorva.h"
#include "platform/db/DB.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "suite/components/DataComponents.h"

TDtmNmQorva *DtmNmQorva = nullptr;

TDtmNmQorva::TDtmNmQorva(QObject *owner) : QObject(owner) {
    DtmNmQorva = this;
    // Registered by code of the shared library: the registry outlives this module, which the
    // launcher may unload.
    RegisterDataComponents();
    ReadComponentDescription(this, QStringLiteral(":/load/DNmQorva.json"));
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
