/*
 * Takes a report from template to output: a template is loaded or set, PrepareReport turns it into
 * the pages kept in FPages, and preview, printer and PDF draw those same pages through Print.
 * Preparing has to come first, because drawing reads no data. The code also registers both report
 * classes, with a loader that reads a report's template and binds its handler by name.
 */
#include "platform/report/Report.h"
#include <QAction>
#include <QJsonObject>
#include <QMetaMethod>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include "platform/rtl/FormReader.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

namespace {

// Objects are placed in millimetres, so one unit becomes dpi / 25.4 device dots: at 254 dpi a
// millimetre is 10 dots.
void ScaleToMillimetres(QPainter &painter, const QPaintDevice &device) {
    painter.scale(device.logicalDpiX() / 25.4, device.logicalDpiY() / 25.4);
}

// The preview opens at the template's zoom instead of fitting the page.
void SetPreviewZoom(QPrintPreviewDialog &dialog, double zoom) {
    for (QAction *fit : dialog.findChildren<QAction *>())
        if (fit->objectName() == QLatin1String("fitWidthAction") || fit->objectName() == QLatin1String("fitPageAction"))
            fit->setChecked(false);
    if (QPrintPreviewWidget *view = dialog.findChild<QPrintPreviewWidget *>()) {
        view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        view->setZoomFactor(zoom);
    }
}

TRptGetValueEvent BoundHandler(QObject *owner, const QString &handlerName) {
    const QMetaMethod method = owner->metaObject()->method(FindHandler(owner, handlerName));
    // The handler may be called long after loading. The guarded pointer turns null when the owner
    // is destroyed, and the call then raises an exception instead of reaching a dead object.
    const QPointer<QObject> target(owner);
    return [target, method, handlerName](const QString &VarName, QVariant &Value) {
        // The direct call with Value passed by reference makes the owner's change visible on
        // return. invoke gives false when the method's parameters do not match these two.
        if (!target || !method.invoke(target, Qt::DirectConnection, Q_ARG(QString, VarName), Q_ARG(QVariant &, Value)))
            throw Exception(QStringLiteral("The report's handler %1 cannot be called").arg(handlerName));
    };
}

void LoadReport(QObject *component, const QJsonObject &description, QObject *owner) {
    auto *report = qobject_cast<TfrxReport *>(component);
    for (auto it = description.begin(); it != description.end(); ++it)
        if (!QStringList{"class", "name", "Template", "OnGetValue"}.contains(it.key()))
            throw Exception(QStringLiteral("Property %1 of class TfrxReport does not exist").arg(it.key()));
    const QString templateFile = description.value("Template").toString();
    if (!templateFile.isEmpty())
        report->LoadFromFile(templateFile);
    const QString handler = description.value("OnGetValue").toString();
    if (!handler.isEmpty())
        report->OnGetValue = BoundHandler(owner, handler);
}

// Initialising this constant is what registers the classes; its value is not read.
[[maybe_unused]] const bool Registered = [] {
    TComponentRegistry &registry = TComponentRegistry::Instance();
    registry.Register("TfrxReport", [](QObject *owner) { return new TfrxReport(owner); });
    registry.RegisterLoader("TfrxReport", LoadReport);
    registry.Register("TfrxDBDataset", [](QObject *owner) { return new TfrxDBDataset(owner); });
    return true;
}();

}   // namespace

TfrxReport::TfrxReport(QObject *owner) : QObject(owner) {}

void TfrxReport::LoadFromFile(const QString &fileName) {
    // The template is replaced only after the whole file has been read, so a failed load keeps the
    // earlier one.
    FTemplate = ReadReportTemplate(fileName);
}

TfrxDBDataset *TfrxReport::FindDataSet(const QString &userName) const {
    // Without an owner there are no components to search; during preparation the null result is
    // reported as a data set not found.
    if (!parent())
        return nullptr;
    for (TfrxDBDataset *dataSet : parent()->findChildren<TfrxDBDataset *>(Qt::FindDirectChildrenOnly))
        if (dataSet->UserName().compare(userName, Qt::CaseInsensitive) == 0)
            return dataSet;
    return nullptr;
}

void TfrxReport::PrepareReport() {
    // Cleared first, so a preparation that fails leaves no outdated pages to show or export.
    FPages.clear();
    if (FTemplate.Page.PaperSize.isEmpty())
        throw Exception(QStringLiteral("The report %1 has no template").arg(objectName()));
    // The time is taken once, so DATE and TIME read the same on every page however long the
    // preparation lasts.
    FPages = PrepareReportPages(FTemplate, [this](const QString &name) { return FindDataSet(name); }, OnGetValue, Now());
}

void TfrxReport::ShowReport() {
    PrepareReport();
    ShowPreparedReport();
}

void TfrxReport::ShowPreparedReport() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(PageLayout());
    QPrintPreviewDialog dialog(&printer);
    // The dialog asks again whenever it needs the pages; they are redrawn from FPages without
    // reading the data anew.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) { Print(*target); });
    SetPreviewZoom(dialog, FTemplate.PreviewZoom);
    Application().ExecModal(&dialog);
}

bool TfrxReport::Print(QPagedPaintDevice &device) const {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = 0; i < FPages.size(); ++i) {
        // Beginning to paint has already opened the first page, so three pages need two calls.
        if (i > 0)
            device.newPage();
        // Without the reset the scale would multiply from page to page.
        painter.resetTransform();
        ScaleToMillimetres(painter, device);
        FPages[i].Draw(painter);
    }
    return painter.end();
}

void TfrxReport::ExportPdf(const QString &fileName) const {
    if (FPages.isEmpty())
        throw Exception(QStringLiteral("The report %1 has not been prepared").arg(objectName()));
    QPdfWriter writer(fileName);
    writer.setPageLayout(PageLayout());
    if (!Print(writer))
        throw EInOutError(QStringLiteral("Cannot write the file %1").arg(fileName));
}

QPageLayout TfrxReport::PageLayout() const {
    const TRptPage &page = FTemplate.Page;
    // The paper size is given upright and turned by the orientation: 210 by 297 lies 297 wide in
    // landscape. The margins are zero because the objects' positions already include the
    // template's margins.
    return QPageLayout(QPageSize(page.PaperSize, QPageSize::Millimeter),
                       page.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}
