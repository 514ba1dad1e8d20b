/*
 * Sets up the flat button and resolves its connection: one set on the button wins while it still
 * exists.
 */
#include "suite/components/TZPField.h"
#include <QStyle>

TZPField::TZPField(QWidget *parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
}

TCustomRemoteServer *TZPField::RemoteServer() const {
    return FRemoteServer ? FRemoteServer.data() : ConexionDeLaForma();
}

// The nearest enclosing widget that owns a connection lends it.
TCustomRemoteServer *TZPField::ConexionDeLaForma() const {
    // Looks at direct children only, one ancestor at a time; null when no ancestor has a
    // connection.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *server = w->findChild<TCustomRemoteServer *>(QString(), Qt::FindDirectChildrenOnly))
            return server;
    }
    return nullptr;
}
