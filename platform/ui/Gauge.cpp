#include "platform/ui/Gauge.h"
#include <QPainter>
#include <algorithm>
#include "platform/rtl/SysUtils.h"

namespace {
QColor ToQColor(TColor color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }
}

TGauge::TGauge(QWidget *parent) : QWidget(parent) {}

void TGauge::setForeColor(TColor color) {
    if (color == FForeColor) return;
    FForeColor = color;
    update();
}

void TGauge::setMaxValue(int value) {
    if (value < 0) throw Exception("Gauge maximum below its minimum: " + IntToStr(value));
    FMaxValue = value;
    FProgress = std::min(FProgress, FMaxValue);
    update();
}

void TGauge::setProgress(int value) {
    const int kept = std::clamp(value, 0, FMaxValue);
    if (kept == FProgress) return;
    FProgress = kept;
    update();
}

int TGauge::PercentDone() const {
    return FMaxValue == 0 ? 0 : int(qint64(FProgress) * 100 / FMaxValue);
}

void TGauge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, Qt::white);
    const int doneWidth = FMaxValue == 0 ? 0 : int(qint64(all.width()) * FProgress / FMaxValue);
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
