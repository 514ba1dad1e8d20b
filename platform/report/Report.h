#pragma once
// The report component: a template, prepared into pages from the report data sets of its owner,
// shown in a modal preview, printed or written to a PDF file.
// Registered with the component registry as "TfrxReport" (description keys: "Template", the template's
// file or resource path, and "OnGetValue", the owner's handler) and "TfrxDBDataset".
#include <QList>
#include <QObject>
#include <QString>
#include "platform/report/PreparedPage.h"
#include "platform/report/ReportDataSet.h"
#include "platform/report/ReportPreparer.h"
#include "platform/report/ReportTemplate.h"

class QPagedPaintDevice;
class QPageLayout;

class TfrxReport : public QObject {
    Q_OBJECT
public:
    explicit TfrxReport(QObject *owner = nullptr);

    // Raises Exception when the file is not a template.
    void LoadFromFile(const QString &fileName);
    void setTemplate(const TRptTemplate &report) { FTemplate = report; }
    const TRptTemplate &Template() const { return FTemplate; }

    // Called for every variable a printed object needs, with the template's value; what it leaves
    // in Value prints.
    TRptGetValueEvent OnGetValue;

    // A report data set among the components of the report's owner, by the name the template gives it.
    TfrxDBDataset *FindDataSet(const QString &userName) const;

    // Prepares the pages anew, dropping those of an earlier preparation.
    void PrepareReport();
    const QList<TPreparedPage> &PreparedPages() const { return FPages; }
    // Prepares the report and shows it in the modal preview.
    void ShowReport();
    void ShowPreparedReport();
    // Draws the prepared pages on a printer or a PDF writer; false when the device cannot be painted on.
    bool Print(QPagedPaintDevice &device) const;
    // Raises Exception when the report has no prepared pages or the file cannot be written.
    void ExportPdf(const QString &fileName) const;

private:
    QPageLayout PageLayout() const;

    TRptTemplate FTemplate;
    QList<TPreparedPage> FPages;
};
