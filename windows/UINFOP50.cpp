#include "windows/UINFOP50.h"
#include "ui_UINFOP50.h"
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <algorithm>
#include <QStyle>
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Gauge.h"

TFrmInfoP50::TFrmInfoP50(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::FrmInfoP50>()), FClock(Now) {
    ui->setupUi(this);
    ui->SBVerDetalles->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->BDetenerProceso->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    ui->BSalir->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    CenterOnScreen();
    emit OnCreate();
}

TFrmInfoP50::~TFrmInfoP50() = default;

void TFrmInfoP50::CenterOnScreen() {
    const QRect available = screen()->availableGeometry();
    move(available.center() - rect().center());
}

void TFrmInfoP50::FormCreate() {
    FVerDetalles = true;
}

namespace {
constexpr TDateTime IntervaloDePintura = 1.0 / (30 * 86400.0);   // about 30 times a second
}

// Outside a run a changed label paints now, since the caller may hold the thread; during a run the
// window paints at its own pace (PintarSiToca). An unchanged label has nothing new to show.
void TFrmInfoP50::SetLabel(QLabel *label, const QString &text) {
    if (label->text() == text)
        return;
    label->setText(text);
    if (!FAlRitmo)
        label->repaint();
}

// While the run holds the thread, the updates that the changes ask for wait here instead of being
// painted each time the queue is served at an item; the window paints, every label with its latest
// text, when a frame's time has passed (or the clock went back). Exposures paint as always.
bool TFrmInfoP50::event(QEvent *event) {
    if (event->type() == QEvent::UpdateRequest && FAlRitmo && !FPintando)
        return true;
    return QDialog::event(event);
}

void TFrmInfoP50::PintarSiToca(TDateTime ahora) {
    if (ahora - FPintadoEn >= IntervaloDePintura || ahora < FPintadoEn) {
        FPintadoEn = ahora;
        Pintar();
    }
}

// What changed since the last paint is painted now.
void TFrmInfoP50::Pintar() {
    const QScopedValueRollback<bool> pintando(FPintando, true);
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(this, &request);
}

void TFrmInfoP50::SetItemActual(int n) {
    FItemActual = n;
    SetLabel(ui->LItemActual, IntToStr(n) + " de " + IntToStr(FItemsAProcesar));
}

void TFrmInfoP50::SetNumeroDeErroresProducidos(int n) {
    FNumeroDeErroresProducidos = n;
    SetLabel(ui->LNumeroDeErroresProducidos, IntToStr(n));
}

// The last item is painted whatever the pace, so the window never stops short of it.
void TFrmInfoP50::IniciarItem(const QString &Value, int n) {
    SetLabel(ui->LNombreItemActual, Value);
    SetItemActual(n);
    const TDateTime ahora = FClock();
    if (!FHoraDeInicioTransAsignada) {
        FHoraDeInicioTrans = ahora;
        FHoraDeInicioTransAsignada = true;
    }
    FHoraDeInicioItem = ahora;
    TApplication::ProcessMessages();
    if (FAlRitmo && n == FItemsAProcesar)
        Pintar();
    else if (FAlRitmo)
        PintarSiToca(ahora);
}

void TFrmInfoP50::NombreItemActual(const QString &Value) {
    IniciarItem(Value, FItemActual + 1);
}

void TFrmInfoP50::NombreItemActual(const QString &Value, int pInRegActu) {
    IniciarItem(Value, pInRegActu);
}

namespace {
QString TextoEmpleado(long double pIdentificacion, const QString &pNombre) {
    return FormatFloat("0", pIdentificacion) + "   " + pNombre;
}
}

void TFrmInfoP50::EmpleadoActual(long double pIdentificacion, const QString &pNombre) {
    NombreItemActual(TextoEmpleado(pIdentificacion, pNombre));
}

void TFrmInfoP50::EmpleadoActual(long double pIdentificacion, const QString &pNombre, int pInRegActu) {
    NombreItemActual(TextoEmpleado(pIdentificacion, pNombre), pInRegActu);
}

void TFrmInfoP50::MostrarUltimoTiempo(TDateTime ahora) {
    int hours = 0, minutes = 0, seconds = 0, msecs = 0;
    DecodeTime(ahora - FHoraDeInicioItem, hours, minutes, seconds, msecs);
    SetLabel(ui->LUltimoTiempo,
             IntToStr(minutes) + "m:" + IntToStr(seconds) + "s:" + IntToStr(msecs) + "ms");
}

void TFrmInfoP50::MostrarTiempoTranscurrido(TDateTime ahora) {
    SetLabel(ui->LTiempoTranscurrido,
             FormatDateTime("h\"h\":nn\"m\":ss\"s\"", ahora - FHoraDeInicioTrans));
}

void TFrmInfoP50::Inicializar(int pCantidadDeRegistros, bool pResetAll) {
    // A count below 1 is a process with nothing to do: no items, an empty bar that keeps its colour.
    const int cantidad = std::max(pCantidadDeRegistros, 0);
    NombreItemActual("");
    FItemsAProcesar = cantidad;
    SetItemActual(0);
    if (pResetAll) {
        SetNumeroDeErroresProducidos(0);
        UltimoError("");
        ui->LUltimoTiempo->setText("00m:00s:00ms");
        ui->LTiempoTranscurrido->setText("0h:00m:00s");
        ui->BSalir->setEnabled(false);
        ui->BDetenerProceso->setEnabled(true);
        FHoraDeInicioTransAsignada = false;
        FContinuarProceso = true;
    }
    MensajeDelProceso("");
    ui->GBarraDeAvance->setMaxValue(cantidad);
    ui->GBarraDeAvance->setProgress(0);
    FColorRojo = 0;
    FColorVerde = 255;
    ui->GBarraDeAvance->setForeColor(RGB(int(FColorRojo), int(FColorVerde), 0));
    FPasosDeColor = cantidad == 0 ? 0.0 : 255.0 / (double(cantidad) / 2.0);
    show();
    FAlRitmo = true;
    FPintadoEn = 0;   // the first item paints
    Pintar();
    TApplication::ProcessMessages();
}

// Lime through yellow to red: red rises over the first half of the items, green falls over the second.
void TFrmInfoP50::AvanzarColor() {
    TGauge *barra = ui->GBarraDeAvance;
    if (barra->MaxValue() == 0) return;
    const double ratio = double(barra->Progress()) / double(barra->MaxValue());
    if (ratio > 0.5)
        FColorVerde = std::max(FColorVerde - FPasosDeColor, 0.0);
    else
        FColorRojo = std::min(FColorRojo + FPasosDeColor, 255.0);
    barra->setForeColor(RGB(int(FColorRojo), int(FColorVerde), 0));
}

void TFrmInfoP50::ItemActualTerminado() {
    const TDateTime ahora = FClock();
    MostrarUltimoTiempo(ahora);
    MostrarTiempoTranscurrido(ahora);
    ui->GBarraDeAvance->setProgress(ui->GBarraDeAvance->Progress() + 1);
    TerminarItem(ahora);
}

void TFrmInfoP50::EmpleadoActualTerminado() {
    ItemActualTerminado();
}

void TFrmInfoP50::EmpleadoActualTerminado(int pInRegActu) {
    const TDateTime ahora = FClock();
    MostrarUltimoTiempo(ahora);
    MostrarTiempoTranscurrido(ahora);
    ui->GBarraDeAvance->setProgress(pInRegActu);
    TerminarItem(ahora);
}

// The colour step on the new position; the end of the last item is painted whatever the pace.
void TFrmInfoP50::TerminarItem(TDateTime ahora) {
    AvanzarColor();
    if (FAlRitmo && ui->GBarraDeAvance->Progress() >= ui->GBarraDeAvance->MaxValue())
        Pintar();
    else if (FAlRitmo)
        PintarSiToca(ahora);
}

void TFrmInfoP50::MensajeDelProceso(const QString &Value) {
    if (FContinuarProceso) SetLabel(ui->LMensajeDelProceso, Value);
}

void TFrmInfoP50::UltimoError(const QString &Value) {
    if (Value.isEmpty()) {
        SetLabel(ui->LUltimoError, "");
        return;
    }
    SetLabel(ui->LUltimoError, ui->LNombreItemActual->text() + ": " + Value);
    SetNumeroDeErroresProducidos(FNumeroDeErroresProducidos + 1);
}

void TFrmInfoP50::Finalizar() {
    MostrarTiempoTranscurrido(FClock());
    MensajeDelProceso("PROCESO TERMINADO");
    ui->BSalir->setEnabled(true);
    ui->BDetenerProceso->setEnabled(false);
    ui->GBarraDeAvance->setForeColor(RGB(0, 0, 255));
    FAlRitmo = false;
    Pintar();
}

void TFrmInfoP50::BDetenerProcesoClick() {
    MensajeDelProceso("DETENIENDO EL PROCESO...");
    FContinuarProceso = false;
    if (FAlRitmo)
        Pintar();
}

void TFrmInfoP50::BSalirClick() {
    close();
}

// Only Exit and the close box hide the window; Escape must not hide it in the middle of a run.
void TFrmInfoP50::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape)
        event->accept();
    else
        QDialog::keyPressEvent(event);
}

void TFrmInfoP50::SBVerDetallesClick() {
    FVerDetalles = !FVerDetalles;
    ui->PSuperior->setVisible(FVerDetalles);
    ui->PSuperior1->setVisible(FVerDetalles);
    const int sign = FVerDetalles ? 1 : -1;
    const int ventana = ui->PSuperior->height() + ui->PSuperior1->height();
    const int grupo = ui->PSuperior1->height();
    setFixedHeight(height() + sign * ventana);
    ui->GBTiempos->setFixedHeight(ui->GBTiempos->height() + sign * grupo);
    if (FAlRitmo)
        Pintar();
}
