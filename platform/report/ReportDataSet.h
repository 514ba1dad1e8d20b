#pragma once
// A report data set: a data set offered to reports under the name the template gives it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include "platform/db/DB.h"

class TfrxDBDataset : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString UserName READ UserName WRITE setUserName)
    Q_PROPERTY(TDataSet *DataSet READ DataSet WRITE setDataSet)
    Q_PROPERTY(QStringList Fields READ Fields WRITE setFields)
public:
    explicit TfrxDBDataset(QObject *owner = nullptr);

    QString UserName() const { return FUserName; }
    void setUserName(const QString &name) { FUserName = name; }
    TDataSet *DataSet() const { return FDataSet; }
    void setDataSet(TDataSet *dataSet) { FDataSet = dataSet; }
    // The fields that reports may print; every field of the data set when empty.
    QStringList Fields() const { return FFields; }
    void setFields(const QStringList &fields) { FFields = fields; }

    // The bound data set; raises Exception when none is bound.
    TDataSet *BoundDataSet() const;
    // The named field of the bound data set; raises Exception when it is not offered.
    TField *Field(const QString &fieldName) const;

private:
    QString FUserName;
    QPointer<TDataSet> FDataSet;
    QStringList FFields;
};
