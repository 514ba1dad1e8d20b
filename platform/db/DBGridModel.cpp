/*
 * Shows a data set as a table model and turns its DataChanged signal into model signals. Columns
 * are the listed field names or, with an empty list, the data set's own fields; ColumnField
 * resolves either for cells and headers. The row and column counts last announced are kept, and
 * DataSetChanged compares against them to choose between a full reset and a plain refresh of the
 * cells.
 */
#include "platform/db/DBGridModel.h"
#include "platform/rtl/Variants.h"

TDataSetTableModel::TDataSetTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void TDataSetTableModel::setDataSet(TDataSet *dataSet) {
    beginResetModel();
    // Without this the previous data set would go on driving the model.
    QObject::disconnect(FConnection);
    FDataSet = dataSet;
    if (FDataSet)
        FConnection = connect(FDataSet, &TDataSet::DataChanged, this, &TDataSetTableModel::DataSetChanged);
    // Counts are taken inside the reset, so the next DataChanged is measured against the new data
    // set.
    KeepShape();
    endResetModel();
}

void TDataSetTableModel::setColumnFields(const QStringList &fieldNames) {
    beginResetModel();
    FColumnFields = fieldNames;
    KeepShape();
    endResetModel();
}

void TDataSetTableModel::KeepShape() {
    FRows = rowCount();
    FColumns = columnCount();
}

int TDataSetTableModel::rowCount(const QModelIndex &parent) const {
    return (parent.isValid() || !FDataSet || !FDataSet->Active()) ? 0 : FDataSet->RecordCount();
}

// The column list stands whether or not a data set is bound.
int TDataSetTableModel::columnCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    if (!FColumnFields.isEmpty())
        return FColumnFields.size();
    return FDataSet ? FDataSet->FieldCount() : 0;
}

TField *TDataSetTableModel::ColumnField(int section) const {
    if (!FDataSet)
        return nullptr;
    return FColumnFields.isEmpty() ? FDataSet->FieldByNumber(section) : FDataSet->FindField(FColumnFields.value(section));
}

QString TDataSetTableModel::ColumnFieldName(int section) const {
    if (!FColumnFields.isEmpty())
        return FColumnFields.value(section);
    const TField *field = ColumnField(section);
    return field ? field->FieldName() : QString();
}

QVariant TDataSetTableModel::data(const QModelIndex &index, int role) const {
    if (!FDataSet || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const TField *field = ColumnField(index.column());
    if (!field)
        return QVariant();
    // The field's own index is needed because a column list may reorder: when "B", "A" are shown
    // of the fields A, B, column 0 reads index 1.
    const QVariant v = FDataSet->RowValue(index.row(), field->Index());
    // A cleared value is handed out as an invalid QVariant for both roles; otherwise editing gets
    // the typed value and display its text.
    if (role == Qt::EditRole || VarIsClear(v))
        return VarIsClear(v) ? QVariant() : v;
    return VarToStr(v);
}

// A column whose field the data set lacks is titled by the field's name.
QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const TField *field = ColumnField(section);
    if (field)
        return field->DisplayLabel();
    const QString name = ColumnFieldName(section);
    return name.isEmpty() ? QVariant() : QVariant(name);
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
    // With no rows or columns there is no last cell to end the range.
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}
