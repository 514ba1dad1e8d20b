#pragma once
// The general process information window: a long process shows its progress here while it works
// through a known number of items on the user-interface thread.
#include <QDialog>
#include <functional>
#include <memory>
#include "platform/rtl/DateTime.h"

namespace Ui { class FrmInfoP50; }
class QKeyEvent;
class QLabel;

class TFrmInfoP50 : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool ContinuarProceso READ ContinuarProceso WRITE setContinuarProceso)
public:
    // The workstation clock by default; tests hand in their own.
    using TClock = std::function<TDateTime()>;

    explicit TFrmInfoP50(QWidget *owner);
    ~TFrmInfoP50() override;

    void Inicializar(int pCantidadDeRegistros, bool pResetAll);
    void NombreItemActual(const QString &Value);
    void NombreItemActual(const QString &Value, int pInRegActu);
    void EmpleadoActual(long double pIdentificacion, const QString &pNombre);
    void EmpleadoActual(long double pIdentificacion, const QString &pNombre, int pInRegActu);
    void ItemActualTerminado();
    void EmpleadoActualTerminado();
    void EmpleadoActualTerminado(int pInRegActu);
    void MensajeDelProceso(const QString &Value);
    void UltimoError(const QString &Value);
    void Finalizar();

    bool ContinuarProceso() const { return FContinuarProceso; }
    void setContinuarProceso(bool value) { FContinuarProceso = value; }

    void setClock(TClock clock) { FClock = std::move(clock); }

signals:
    void OnCreate();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:            // bound by the <connections> of UINFOP50.ui
    void FormCreate();
    void SBVerDetallesClick();
    void BDetenerProcesoClick();
    void BSalirClick();

private:
    void SetItemActual(int n);
    void SetNumeroDeErroresProducidos(int n);
    void MostrarUltimoTiempo(TDateTime ahora);
    void MostrarTiempoTranscurrido(TDateTime ahora);
    void IniciarItem(const QString &Value, int n);
    void AvanzarColor();
    void SetLabel(QLabel *label, const QString &text);
    void CenterOnScreen();
    void TerminarItem(TDateTime ahora);
    void PintarSiToca(TDateTime ahora);
    void Pintar();

    std::unique_ptr<Ui::FrmInfoP50> ui;
    TClock FClock;

    bool FContinuarProceso = false;
    int FItemActual = 0;
    int FItemsAProcesar = 0;
    bool FHoraDeInicioTransAsignada = false;
    TDateTime FHoraDeInicioTrans = 0;
    TDateTime FHoraDeInicioItem = 0;
    int FNumeroDeErroresProducidos = 0;
    bool FVerDetalles = false;
    double FColorRojo = 0;
    double FColorVerde = 0;
    double FPasosDeColor = 0;
    // From Inicializar to Finalizar the window paints at the screen's pace, not at every change.
    bool FAlRitmo = false;
    bool FPintando = false;
    TDateTime FPintadoEn = 0;
};
