#pragma once
// The framework's session values and the base process form of every process module.
#include <QStringList>
#include <QWidget>
#include <memory>

// Session values, written by the module's open entry and read by the process.
extern QString gStProtocolo, gStAliasCnx, gStParSrv, gStParUsu, gStParPas, gStParEmp, gStParHpv;
extern QStringList *gSlParams;              // null until an open entry cuts a non-blank argument 8
extern QString gStVersionCliente, gStFechaCliente;
extern QString gStServerGUID, gStServerName, gStServerGUIDNet, gStServerNameNet, gStPublicKeyToken;
extern QString gStNombProg;
extern QString gStCodiUsua;                 // at most 8 characters
extern int gInSessionID;

// Completes the session as the suite's framework would once the open entry has stored its values:
// the user code from gStParUsu and the application server's login. The base form's FormCreate
// then takes the session number gInSessionID from the server, once per process.
void CompletarSesion();

namespace Ui { class FrmFormaProcesos; }
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class TZNotas;
class TZXDBQbe;
class TDataSource;
class VClientDataSet;
class VDCOMConnection;

class TFrmFormaProcesos : public QWidget {
    Q_OBJECT
public:
    explicit TFrmFormaProcesos(QWidget *owner = nullptr);
    ~TFrmFormaProcesos() override;

    // Resize the form: a is the width, b the height.
    void CambiarTamano(int a, int b);
    void CambiarAltura(int a);
    // Reports of the listed components show in the form's preview.
    void CfAsignarRptPreview(const QList<QObject *> &components);
    QList<QObject *> RptPreviewComponents() const { return FRptPreview; }

    // Inherited components, reached by the derived forms.
    QFrame *PnlFrmPrncpal = nullptr;
    QFrame *Panel2 = nullptr;
    QScrollArea *ScBFrm = nullptr;
    QWidget *ScBFrmContents = nullptr;   // where derived forms place their controls
    QFrame *PnlOkCancel = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *PnlStatus = nullptr;
    QPushButton *BitBtnAcepta = nullptr;
    QLabel *ImgZorbix = nullptr;
    TZNotas *NotasZorbix = nullptr;
    TZXDBQbe *ZXDBQbe1 = nullptr;
    VDCOMConnection *DCOMCnction = nullptr;
    VClientDataSet *CdsGeneral = nullptr;
    TDataSource *DtsGeneral = nullptr;
    VClientDataSet *QryGnEmpre = nullptr;    // the current company's GN_EMPRE row

public slots:
    // The base creation handler; derived forms call it from their own FormCreate.
    void FormCreate(QObject *sender);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    std::unique_ptr<Ui::FrmFormaProcesos> ui;

private:
    // A new session number of the application server, for the company, user and program.
    int NuevaSesion();
    QList<QObject *> FRptPreview;
};
