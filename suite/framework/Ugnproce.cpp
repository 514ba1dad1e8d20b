/*
 * Holds the session values a module shares and the base form its process windows derive from. The
 * values must be stored first; CompletarSesion then derives the user code and passes on the login,
 * and FormCreate finally takes the session number and loads the company row. Both client data sets
 * and the session-number request go through one connection, DCOMCnction.
 */
#include "suite/framework/Ugnproce.h"
#include <QCloseEvent>
#include <QResizeEvent>
#include "platform/db/DB.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/Forms.h"
#include "suite/components/TZNotas.h"
#include "suite/components/TZXDBQbe.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"
#include "ui_Ugnproce.h"

QString gStProtocolo, gStAliasCnx, gStParSrv, gStParUsu, gStParPas, gStParEmp, gStParHpv;
QStringList *gSlParams = nullptr;
QString gStVersionCliente, gStFechaCliente;
QString gStServerGUID, gStServerName, gStServerGUIDNet, gStServerNameNet, gStPublicKeyToken;
QString gStNombProg;
QString gStCodiUsua;
int gInSessionID = 0;

namespace {

constexpr int LongitudCodigoUsuario = 8;
// Room the logo keeps to the form's left and bottom edges.
constexpr int MargenLogo = 3;

const QStringList SqlGnEmpre = {
    QStringLiteral("SELECT NOM_EMPR, NIT_EMPR, PAI_EMPR, BMP_REPO"),
    QStringLiteral("FROM GN_EMPRE"),
    QStringLiteral("WHERE COD_EMPR = :P_COD_EMPR"),
};

}   // namespace

void CompletarSesion()
{
    // Only the user code is cut: SUPERVISOR becomes SUPERVIS, while the login below keeps the full
    // name.
    gStCodiUsua = gStParUsu.left(LongitudCodigoUsuario);
    VDCOMConnection::SetSessionLogin(gStAliasCnx, gStParUsu, gStParPas);
}

TFrmFormaProcesos::TFrmFormaProcesos(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::FrmFormaProcesos>())
{
    // Creates the designed widgets, so it has to run before their pointers are copied into the
    // public members.
    ui->setupUi(this);
    PnlFrmPrncpal = ui->PnlFrmPrncpal;
    Panel2 = ui->Panel2;
    ScBFrm = ui->ScBFrm;
    ScBFrmContents = ui->ScBFrmContents;
    PnlOkCancel = ui->PnlOkCancel;
    Panel3 = ui->Panel3;
    PnlStatus = ui->PnlStatus;
    BitBtnAcepta = ui->BitBtnAcepta;
    ImgZorbix = ui->ImgZorbix;
    ZXDBQbe1 = ui->ZXDBQbe1;

    // The objects from here on are children of the form, so Qt deletes them with it.
    NotasZorbix = new TZNotas(this);
    NotasZorbix->setObjectName(QStringLiteral("NotasZorbix"));
    DCOMCnction = new VDCOMConnection(this);
    DCOMCnction->setObjectName(QStringLiteral("DCOMCnction"));
    CdsGeneral = new VClientDataSet(this);
    CdsGeneral->setObjectName(QStringLiteral("CdsGeneral"));
    CdsGeneral->setProviderName(QStringLiteral("DtsPGeneral"));
    CdsGeneral->setRemoteServer(DCOMCnction);
    DtsGeneral = new TDataSource(this);
    DtsGeneral->setObjectName(QStringLiteral("DtsGeneral"));
    DtsGeneral->setDataSet(CdsGeneral);
    QryGnEmpre = new VClientDataSet(this);
    QryGnEmpre->setObjectName(QStringLiteral("QryGnEmpre"));
    QryGnEmpre->setProviderName(QStringLiteral("DtsPGeneral"));
    QryGnEmpre->setRemoteServer(DCOMCnction);
}

// Defined here, where the generated Ui class is complete; unique_ptr cannot delete a type that is
// only forward declared.
TFrmFormaProcesos::~TFrmFormaProcesos() = default;

int TFrmFormaProcesos::NuevaSesion()
{
    // The arguments go by position: company, user, program. The last two must be filled before the
    // first FormCreate of the process.
    QVariantList args{Application().Tag(), gStCodiUsua, gStNombProg};
    return int(VarToInt(DCOMCnction->AppServer()->Invoke(QStringLiteral("NuevaSesion"), args)));
}

void TFrmFormaProcesos::FormCreate(QObject *sender)
{
    Q_UNUSED(sender);
    // Handed out at the first open of the process, under the program name the form has set.
    if (gInSessionID == 0)
        gInSessionID = NuevaSesion();
    // A repeated FormCreate finds the data set open, so it is closed before the statement and its
    // parameter are set again.
    QryGnEmpre->Close();
    QryGnEmpre->setSQL(SqlGnEmpre);
    QryGnEmpre->Params().ParamByName(QStringLiteral("P_COD_EMPR"))->setAsSmallInt(Application().Tag());
    QryGnEmpre->Open();
}

void TFrmFormaProcesos::CambiarTamano(int a, int b)
{
    resize(a, b);
}

void TFrmFormaProcesos::CambiarAltura(int a)
{
    resize(width(), a);
}

void TFrmFormaProcesos::CfAsignarRptPreview(const QList<QObject *> &components)
{
    FRptPreview = components;
}

void TFrmFormaProcesos::closeEvent(QCloseEvent *event)
{
    CdsGeneral->Close();
    QryGnEmpre->Close();
    event->accept();
}

// The panels run the form's width and the logo keeps to its lower left corner, whatever size the
// host gives the form.
void TFrmFormaProcesos::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PnlFrmPrncpal->resize(width(), PnlFrmPrncpal->height());
    // Keeps the right margin equal to the left: with the outer panel 600 wide and Panel2 at x 4,
    // the width is 592. The outer panel must already have its new width.
    Panel2->resize(PnlFrmPrncpal->width() - 2 * Panel2->x(), Panel2->height());
    ScBFrm->resize(Panel2->width(), ScBFrm->height());
    PnlStatus->resize(Panel2->width(), PnlStatus->height());
    // With a form 400 high and a logo 30 high, the logo's top lands at 367.
    ImgZorbix->move(MargenLogo, height() - MargenLogo - ImgZorbix->height());
}
