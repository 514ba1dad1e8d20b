#pragma once
// The sample gauge: a horizontal bar on white that prints how much of it is done.
#include <QWidget>
#include <cstdint>

// Colours packed as Windows does: red in the low byte, then green, then blue.
using TColor = uint32_t;
constexpr TColor RGB(int red, int green, int blue) {
    return TColor(red & 0xFF) | (TColor(green & 0xFF) << 8) | (TColor(blue & 0xFF) << 16);
}
constexpr int GetRValue(TColor color) { return int(color & 0xFF); }
constexpr int GetGValue(TColor color) { return int((color >> 8) & 0xFF); }
constexpr int GetBValue(TColor color) { return int((color >> 16) & 0xFF); }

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
