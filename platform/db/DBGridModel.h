#pragma once
// A table model over a data set, for grids: one row per visible record, one column per field (or
// per field named in the column list), headers from the fields' display labels.
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include "platform/db/DB.h"

class TDataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetTableModel(QObject *parent = nullptr);
    TDataSet *DataSet() const { return FDataSet; }
    void setDataSet(TDataSet *dataSet);
    // The fields shown, by name and in order (a field may show more than once); empty: every field.
    QStringList ColumnFields() const { return FColumnFields; }
    void setColumnFields(const QStringList &fieldNames);
    // The name of the field that column section shows.
    QString ColumnFieldName(int section) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void DataSetChanged();
    void KeepShape();   // the row and column counts that the next change is told against
    TField *ColumnField(int section) const;
    QPointer<TDataSet> FDataSet;
    QMetaObject::Connection FConnection;
    QStringList FColumnFields;
    int FRows = 0;
    int FColumns = 0;
};
