/*
 * Joins the SQL lines into the command text, ending each line, the last included, with CR LF.
 */
#include "suite/components/VClientDataSet.h"

VClientDataSet::VClientDataSet(QObject *owner) : TClientDataSet(owner) {}

void VClientDataSet::setSQL(const QStringList &lines) {
    FSQL = lines;
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    setCommandText(text);
}
