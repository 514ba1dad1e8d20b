#pragma once
// The suite's navigator: flat buttons that move the cursor of a data source's data set to the first,
// the prior, the next or the last row.
#include <QPointer>
#include <QWidget>
#include "platform/db/DB.h"

class QToolButton;

class TZNavegador : public QWidget {
    Q_OBJECT
public:
    explicit TZNavegador(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return FDataSource; }
    void setDataSource(TDataSource *source);

    QToolButton *BtnFirst = nullptr;
    QToolButton *BtnPrior = nullptr;
    QToolButton *BtnNext = nullptr;
    QToolButton *BtnLast = nullptr;

private:
    QToolButton *AddButton(const QString &name, int icon);
    void Move(void (*step)(TDataSet *));
    void UpdateButtons();

    QPointer<TDataSource> FDataSource;
    QMetaObject::Connection FConnection;
};
