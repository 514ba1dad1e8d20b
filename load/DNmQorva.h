#pragma once
// The load's data module: the data sets of the load form and of the load run, built from its stored
// description (DNmQorva.json); the published members below point into that tree.
#include <QObject>
#include "platform/rtl/FormReader.h"

class TADOConnection;
class TADOQuery;
class TDataSet;
class TDataSource;
class VClientDataSet;
Q_MOC_INCLUDE("platform/db/DB.h")
Q_MOC_INCLUDE("platform/sheet/ADODB.h")
Q_MOC_INCLUDE("suite/components/VClientDataSet.h")

class TDtmNmQorva : public QObject {
    Q_OBJECT
    PUBLISHED(VClientDataSet, QryBiEmple)
    PUBLISHED(TADOConnection, ADOConnection)
    PUBLISHED(TADOQuery, ADOQuery)
    PUBLISHED(VClientDataSet, QryNmConce)
    PUBLISHED(TDataSource, DtsNmConce)
    PUBLISHED(VClientDataSet, QryNmContr)
    PUBLISHED(VClientDataSet, QryNmNoved)
    PUBLISHED(VClientDataSet, QryNmQorva)

public:
    explicit TDtmNmQorva(QObject *owner = nullptr);
    ~TDtmNmQorva() override;

    // Fills the audit columns of every row that QryNmNoved and QryNmQorva post.
    Q_INVOKABLE void QryNmQorvaBeforePost(TDataSet *DataSet);
};

extern TDtmNmQorva *DtmNmQorva;
