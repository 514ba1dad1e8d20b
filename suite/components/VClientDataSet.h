#pragma once
// The suite's client data set: its statement held as lines too, and the suite's own settings.
#include <QStringList>
#include "platform/db/DBClient.h"

class VClientDataSet : public TClientDataSet {
    Q_OBJECT
    Q_PROPERTY(QStringList SQL READ SQL WRITE setSQL)
    Q_PROPERTY(int Company READ Company WRITE setCompany)
    Q_PROPERTY(bool VAuditFields READ VAuditFields WRITE setVAuditFields)
public:
    explicit VClientDataSet(QObject *owner = nullptr);

    QStringList SQL() const { return FSQL; }
    // The command text becomes the lines joined by CR LF, with a CR LF after the last.
    void setSQL(const QStringList &lines);
    int Company() const { return FCompany; }
    void setCompany(int company) { FCompany = company; }
    bool VAuditFields() const { return FVAuditFields; }
    void setVAuditFields(bool audit) { FVAuditFields = audit; }

private:
    QStringList FSQL;
    int FCompany = 0;
    bool FVAuditFields = false;
};
