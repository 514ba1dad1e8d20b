/*
 * Opens a calendar under the button on a click and turns the outcome into the date text. The press
 * is announced before the base class handles it, so a MouseDown handler can still set Fecha before
 * the calendar reads it.
 */
#include "suite/components/TZxFecha.h"
#include <QCalendarWidget>
#include <QDialog>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

namespace {

const QString SinFecha = QStringLiteral("Unknown");

// Text that is not a date, such as an empty one or "Unknown", starts the calendar at today.
QDate FechaInicial(const QString &texto) {
    TDateTime value = 0;
    return TryStrToDate(texto, value) ? DateTimeToQDateTime(value).date() : QDate::currentDate();
}

}   // namespace

TZxFecha::TZxFecha(QWidget *parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    connect(this, &QAbstractButton::clicked, this, &TZxFecha::AbrirCalendario);
}

void TZxFecha::mousePressEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
    QToolButton::mousePressEvent(event);
}

void TZxFecha::AbrirCalendario() {
    QDialog popup(this, Qt::Popup);
    auto *calendar = new QCalendarWidget(&popup);
    calendar->setObjectName(QStringLiteral("Calendario"));
    calendar->setSelectedDate(FechaInicial(FFecha));
    auto *layout = new QVBoxLayout(&popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar);
    connect(calendar, &QCalendarWidget::clicked, &popup, &QDialog::accept);
    connect(calendar, &QCalendarWidget::activated, &popup, &QDialog::accept);
    popup.move(mapToGlobal(rect().bottomLeft()));
    const bool chosen = Application().ExecModal(&popup) == mrOk;
    // Closing without a choice overwrites an earlier date too, and Click is emitted either way, so
    // its handlers must expect "Unknown".
    FFecha = chosen ? DateToStr(QDateToDateTime(calendar->selectedDate())) : SinFecha;
    emit Click();
}
