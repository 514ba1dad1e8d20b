#pragma once
// The load form: concept, novelty date, observations and workbook, validated by Accept, which then
// runs the load of the workbook's rows as payroll novelties with their service lines.
#include <QStringList>
#include <memory>
#include "platform/rtl/DateTime.h"
#include "suite/framework/Ugnproce.h"

namespace Ui { class FrmNmQorva; }
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TFrmInfoP50;
class TZPField;
class TZxFecha;

class TFrmNmQorva : public TFrmFormaProcesos {
    Q_OBJECT
public:
    explicit TFrmNmQorva(QWidget *owner = nullptr);
    ~TFrmNmQorva() override;

    QString CodiUsua() const;
    QString getNomProg() const;
    // The application server's clock: the run's start and every audit time come from it.
    TDateTime FechaHoraServidor();

    // A run serves the event queue at each row; whoever would free the form meanwhile asks the run
    // to stop at its next row and waits for CargueTerminado.
    bool RunInProgress() const { return FRunInProgress; }
    void SolicitarCierre();

    // The creation handler, run once the form exists; a failure in it fails the form's creation.
    void FormCreate(QObject *Sender);

    TDateTime gDtHorInic = 0;
    TDateTime gDtHorFina = 0;
    QString gStArchivoDeErrores;
    qint16 gSmCodConc = 0;
    TDateTime gDtFecNove = 0;
    QString gStObsErva;
    QStringList *gSlLineasErradas = nullptr;

    // Added components, named as the form stores them
    QPushButton *BitBtnError = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *EdtCodConc = nullptr;
    QLineEdit *EdtNomConc = nullptr;
    QLineEdit *DBEdtCodConc = nullptr;
    TZPField *ZPFieldCodConc = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *EdtFecNove = nullptr;
    TZxFecha *ZxFecNove = nullptr;
    QLabel *Label3 = nullptr;
    QPlainTextEdit *MmoObsErva = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *EdtArchivo = nullptr;
    QToolButton *SpBtnAbrir = nullptr;

signals:
    // Accept has returned: no run is in progress any more.
    void CargueTerminado();

public slots:   // bound by the <connections> of UNmQorva.ui and by the constructor
    void EdtCodConcChange();
    void SpBtnAbrirClick();
    void ZxFecNoveMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ZxFecNoveClick();
    void BitBtnAceptaClick();
    void ZPFieldCodConcClick();
    void BitBtnErrorClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void EdtCodConcKeyPress(QObject *Sender, QChar &Key);
    void EdtFecNoveKeyPress(QObject *Sender, QChar &Key);
    QString FiltrarTexto(QObject *pEdit, const QString &pStTexto);
    void AjustarComponentesHeredados();
    void ColocarComponentesAgregados();
    void EnlazarDatos();
    void LimitarObservaciones(int position, int charsRemoved, int charsAdded);
    bool AbrirConcepto(qint16 pSmCodConc);

    void ValidarDatos();
    void ValidarConcepto();
    void ValidarArchivo();
    void ValidarFecha();
    void ValidarObservaciones();

    void CargarArchivo();
    void AbrirLibro(QStringList &pSlTablas);
    void LeerFilas(TFrmInfoP50 *pFrmInfo);
    void CargarFila(TFrmInfoP50 *pFrmInfo);
    void MostrarResumen();
    void GuardarLineasErradas();
    double Identificacion() const;
    double ValorCelda(qint16 pSmColumna);
    void AgregarLineaErrada();
    void RegistrarFalla(double pExIdentificacion, const QString &pStMensaje);
    void GrabarNovedad(int &pInRmtNove);
    void GrabarNovedadYServicios(int &pInRmtNove);
    int NumeroPublicado() const;
    void AgregarNovedad(double pExIdentificacion);
    bool LeerNumeroNovedad(double pExIdentificacion, int &pInRmtNove);
    void GrabarServicios(int pInRmtNove);
    void AgregarServicio(double pExIdentificacion, int pInRmtNove, int pInColumna);

    std::unique_ptr<Ui::FrmNmQorva> uiNmQorva;
    bool FRunInProgress = false;
    bool FCierreSolicitado = false;
    int FFilasCargadas = 0;    // rows the run has handled
    int FFilasConFallas = 0;   // of those, rows with at least one error line
};

extern TFrmNmQorva *FrmNmQorva;
