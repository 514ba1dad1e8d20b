#pragma once
// The load's data module: the data sets of the load form and of the load run, built from its stored
// description (DNmQorva.json); the members below point into that tree.
#include <QObject>

class TADOConnection;
class TADOQuery;
class TDataSet;
class TDataSource;
class VClientDataSet;

class TDtmNmQorva : public QObject {
    Q_OBJECT
public:
    explicit TDtmNmQorva(QObject *owner = nullptr);
    ~TDtmNmQorva() override;

    VClientDataSet *QryBiEmple = nullptr;
    TADOConnection *ADOConnection = nullptr;
    TADOQuery *ADOQuery = nullptr;
    VClientDataSet *QryNmConce = nullptr;
    TDataSource *DtsNmConce = nullptr;
    VClientDataSet *QryNmContr = nullptr;
    VClientDataSet *QryNmNoved = nullptr;
    VClientDataSet *QryNmQorva = nullptr;

    // Fills the audit columns of every row that QryNmNoved and QryNmQorva post.
    Q_INVOKABLE void QryNmQorvaBeforePost(TDataSet *DataSet);
};

extern TDtmNmQorva *DtmNmQorva;
