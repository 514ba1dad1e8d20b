/*
 * Ties the name used in a template to a real data set and hands out its fields, refusing names
 * outside the offered list.
 */
#include "platform/report/ReportDataSet.h"
#include "platform/rtl/SysUtils.h"

TfrxDBDataset::TfrxDBDataset(QObject *owner) : QObject(owner) {}

TDataSet *TfrxDBDataset::BoundDataSet() const {
    // The guarded pointer also turns null when the bound data set is destroyed.
    if (!FDataSet)
        throw Exception(QStringLiteral("Report data set %1 is not bound to a data set").arg(FUserName));
    return FDataSet;
}

TField *TfrxDBDataset::Field(const QString &fieldName) const {
    if (!FFields.isEmpty() && !FFields.contains(fieldName, Qt::CaseInsensitive))
        throw Exception(QStringLiteral("Report data set %1 does not offer the field %2").arg(FUserName, fieldName));
    return BoundDataSet()->FieldByName(fieldName);
}
