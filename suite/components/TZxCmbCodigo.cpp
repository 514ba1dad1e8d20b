/*
 * Reads and replaces the combo's texts as a list; setItems leaves the codes untouched, so callers
 * must update both.
 */
#include "suite/components/TZxCmbCodigo.h"

TZxCmbCodigo::TZxCmbCodigo(QWidget *parent) : QComboBox(parent) {}

QStringList TZxCmbCodigo::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i) items << itemText(i);
    return items;
}

void TZxCmbCodigo::setItems(const QStringList &items) {
    clear();
    addItems(items);
}
