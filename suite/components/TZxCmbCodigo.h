#pragma once
// A combo box whose texts come with a parallel list of codes: the code at an item's index is what
// the item stands for.
#include <QComboBox>
#include <QStringList>

class TZxCmbCodigo : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE setItems)
    Q_PROPERTY(QStringList Codigos READ Codigos WRITE setCodigos)
public:
    explicit TZxCmbCodigo(QWidget *parent = nullptr);

    QStringList Items() const;
    void setItems(const QStringList &items);
    const QStringList &Codigos() const { return FCodigos; }
    QStringList &Codigos() { return FCodigos; }
    void setCodigos(const QStringList &codigos) { FCodigos = codigos; }

private:
    QStringList FCodigos;
};
