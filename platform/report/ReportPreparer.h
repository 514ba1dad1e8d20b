#pragma once
// Preparing a report: the template's bands filled from the report data sets and laid out page by page,
// the page header at the top of every page and the page footer at its bottom.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include "platform/report/PreparedPage.h"
#include "platform/report/ReportTemplate.h"
#include "platform/rtl/DateTime.h"

class TfrxDBDataset;

// Supplies or changes the value of a variable that a printed object needs.
using TRptGetValueEvent = std::function<void(const QString &VarName, QVariant &Value)>;
using TRptDataSetFinder = std::function<TfrxDBDataset *(const QString &userName)>;

// Raises Exception when a name cannot be resolved, a data set cannot be opened or a page has no room
// between its header and footer.
QList<TPreparedPage> PrepareReportPages(const TRptTemplate &report, const TRptDataSetFinder &findDataSet,
                                        const TRptGetValueEvent &getValue, TDateTime preparedAt);
