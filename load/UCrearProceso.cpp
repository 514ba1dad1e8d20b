/*
 * Creates and frees the module's objects through the application object, closing the load form
 * before freeing it.
 */
#include "load/UCrearProceso.h"
#include "load/DNmQorva.h"
#include "load/UNmQorva.h"
#include "platform/ui/Forms.h"
#include "support/UGnLibre.h"
#include "windows/DLLUFORM.h"

TFrmFormaProcesos *FrmFormaProceso = nullptr;

namespace {

template <class T> void Liberar(T *&object)
{
    Application().Free(object);
    object = nullptr;
}

}   // namespace

void CrearFormas()
{
    // FrmFormaProceso is set last, so a creation that throws leaves it null and the next open
    // starts afresh.
    DtmGnLibre = Application().CreateForm<TDtmGnLibre>();
    DtmNmQorva = Application().CreateForm<TDtmNmQorva>();
    FrmNmQorva = Application().CreateForm<TFrmNmQorva>();
    Captura = Application().CreateForm<TCaptura>();
    FrmFormaProceso = FrmNmQorva;
}

void LiberarFormas()
{
    FrmFormaProceso = nullptr;
    Liberar(Captura);
    if (FrmNmQorva)
        FrmNmQorva->close();
    Liberar(FrmNmQorva);
    Liberar(DtmNmQorva);
    Liberar(DtmGnLibre);
}
