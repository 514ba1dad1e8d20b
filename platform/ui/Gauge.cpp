#include "platform/ui/Gauge.h"
#include <QPainter>
#include <algorithm>
#include "platform/rtl/SysUtils.h"

namespace {
QColor ToQColor(TColor color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }
}

// The gauge paints every pixel of its rectangle, so nothing beneath it needs painting first.
TGauge::TGauge(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TGauge::setForeColor(TColor color) {
    if (color == FForeColor) return;
    FForeColor = color;
    if (DoneWidth() > 0)
        update();
}

void TGauge::setMaxValue(int value) {
    if (value < 0) throw Exception("Gauge maximum below its minimum: " + IntToStr(value));
    FMaxValue = value;
    FProgress = std::min(FProgress, FMaxValue);
    update();
}

// A step too small to move the bar or the percentage leaves the gauge as it was drawn.
void TGauge::setProgress(int value) {
    const int kept = std::clamp(value, 0, FMaxValue);
    if (kept == FProgress) return;
    const int width = DoneWidth();
    const int percent = PercentDone();
    FProgress = kept;
    if (DoneWidth() != width || PercentDone() != percent)
        update();
}

int TGauge::PercentDone() const {
    return FMaxValue == 0 ? 0 : int(qint64(FProgress) * 100 / FMaxValue);
}

int TGauge::DoneWidth() const {
    return FMaxValue == 0 ? 0 : int(qint64(width()) * FProgress / FMaxValue);
}

void TGauge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, Qt::white);
    const int doneWidth = DoneWidth();
    const QRect done(all.left(), all.top(), doneWidth, all.height());
    painter.fillRect(done, ToQColor(FForeColor));

    // The text reads dark on the white part and white on the bar, as one text split at the bar's edge.
    const QString text = IntToStr(PercentDone()) + "%";
    painter.setPen(Qt::black);
    painter.setClipRect(all.adjusted(doneWidth, 0, 0, 0));
    painter.drawText(all, Qt::AlignCenter, text);
    painter.setPen(Qt::white);
    painter.setClipRect(done);
    painter.drawText(all, Qt::AlignCenter, text);
}
