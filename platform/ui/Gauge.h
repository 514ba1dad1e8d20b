#pragma once
// The sample gauge: a horizontal bar on white that prints how much of it is done.
#include <QWidget>
#include "platform/rtl/Colors.h"

class TGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(int Progress READ Progress WRITE setProgress)
public:
    explicit TGauge(QWidget *parent = nullptr);

    TColor ForeColor() const { return FForeColor; }
    void setForeColor(TColor color);
    int MaxValue() const { return FMaxValue; }
    // A maximum below the minimum 0 is refused (Exception); the progress is brought within the new range.
    void setMaxValue(int value);
    int Progress() const { return FProgress; }
    // Kept within 0..MaxValue.
    void setProgress(int value);
    // Whole percent done, 0 while the maximum is 0.
    int PercentDone() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int DoneWidth() const;   // of the bar, in pixels
    TColor FForeColor = RGB(0, 0, 0);
    int FMaxValue = 100;
    int FProgress = 0;
};
