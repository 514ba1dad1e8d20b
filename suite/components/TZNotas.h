#pragma once
// The suite's notes component: the title and the form name under which a process form keeps its notes.
#include <QObject>
#include <QString>

class TZNotas : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString TituloForma READ TituloForma WRITE setTituloForma)
    Q_PROPERTY(QString Forma READ Forma WRITE setForma)
public:
    explicit TZNotas(QObject *owner = nullptr);

    QString TituloForma() const { return FTituloForma; }
    void setTituloForma(const QString &titulo) { FTituloForma = titulo; }
    QString Forma() const { return FForma; }
    void setForma(const QString &forma) { FForma = forma; }

private:
    QString FTituloForma;
    QString FForma;
};
