#include "platform/db/DBGridModel.h"
#include "platform/rtl/Variants.h"

TDataSetTableModel::TDataSetTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void TDataSetTableModel::setDataSet(TDataSet *dataSet) {
    beginResetModel();
    QObject::disconnect(FConnection);
    FDataSet = dataSet;
    if (FDataSet)
        FConnection = connect(FDataSet, &TDataSet::DataChanged, this, &TDataSetTableModel::DataSetChanged);
    FRows = rowCount();
    FColumns = columnCount();
    endResetModel();
}

int TDataSetTableModel::rowCount(const QModelIndex &parent) const {
    return (parent.isValid() || !FDataSet || !FDataSet->Active()) ? 0 : FDataSet->RecordCount();
}

int TDataSetTableModel::columnCount(const QModelIndex &parent) const {
    return (parent.isValid() || !FDataSet) ? 0 : FDataSet->FieldCount();
}

QVariant TDataSetTableModel::data(const QModelIndex &index, int role) const {
    if (!FDataSet || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QVariant v = FDataSet->RowValue(index.row(), index.column());
    if (role == Qt::EditRole || VarIsClear(v))
        return VarIsClear(v) ? QVariant() : v;
    return VarToStr(v);
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const TField *field = FDataSet ? FDataSet->FieldByNumber(section) : nullptr;
    return field ? field->DisplayLabel() : QVariant();
}

// Opening, closing or posting changes the shape; moving the cursor or editing only the values.
void TDataSetTableModel::DataSetChanged() {
    const int rows = rowCount(), columns = columnCount();
    if (rows != FRows || columns != FColumns) {
        beginResetModel();
        FRows = rows;
        FColumns = columns;
        endResetModel();
        return;
    }
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}
