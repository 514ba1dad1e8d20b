#pragma once
// The suite's date button: a flat button that opens a calendar seeded from its date text and leaves
// the chosen date there as text in the process's short date format, or "Unknown" when the calendar
// closes without a choice. MouseDown comes before the calendar opens, Click after it has closed.
#include <QToolButton>

class TZxFecha : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString Fecha READ Fecha WRITE setFecha)
public:
    explicit TZxFecha(QWidget *parent = nullptr);

    QString Fecha() const { return FFecha; }
    void setFecha(const QString &fecha) { FFecha = fecha; }

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Click();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void AbrirCalendario();
    QString FFecha;
};
