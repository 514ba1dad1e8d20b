#pragma once
// A table model over a data set, for grids: one row per visible record, one column per field,
// headers from the fields' display labels.
#include <QAbstractTableModel>
#include <QPointer>
#include "platform/db/DB.h"

class TDataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetTableModel(QObject *parent = nullptr);
    TDataSet *DataSet() const { return FDataSet; }
    void setDataSet(TDataSet *dataSet);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void DataSetChanged();
    QPointer<TDataSet> FDataSet;
    QMetaObject::Connection FConnection;
    int FRows = 0;
    int FColumns = 0;
};
