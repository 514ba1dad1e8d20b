/*
 * Fills the template's bands from the data sets and divides the rows among pages. Run opens a
 * page, prints the data bands and closes the last page. For each record LayOut fixes texts and
 * sizes in the row's own measures, and PrintRow then puts the row on one or more pages through
 * Place. FY is where the next row goes and FBottom where the footer begins; StartPage sets both,
 * so it must run before a row is printed.
 */
#include "platform/report/ReportPreparer.h"
#include <algorithm>
#include <QScopeGuard>
#include <memory>
#include "platform/report/ReportDataSet.h"
#include "platform/report/ReportExpression.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The inner margins between a memo's frame and its text.
constexpr double GapX = 2 * 25.4 / 96;
constexpr double GapY = 1 * 25.4 / 96;
// Absorbs the rounding of summed millimetres; without it a row that exactly fills the page could
// be sent to the next one.
constexpr double Tolerance = 1e-6;

// An object of the template with its content for one record. Object points into the template,
// which must stay unchanged meanwhile.
struct TLaidObject {
    const TRptObject *Object = nullptr;
    QRectF Bounds;                 // within the band row
    QColor Fill;
    std::shared_ptr<const TMemoLayout> Memo;
    double TextTop = 0;            // from the object's top
    QImage Picture;
    // Needs a memo: callers must pass over pictures first, as SplitPoint does.
    double TextBottom() const { return Bounds.top() + TextTop + Memo->Height(); }
};

// A band laid out once, before its place on a page is known. A null Band means there is no band,
// as for a page without a footer.
struct TBandRow {
    const TRptBand *Band = nullptr;
    double Height = 0;
    QList<TLaidObject> Objects;
};

bool OverlapHorizontally(const QRectF &a, const QRectF &b) {
    // Edges that merely touch do not overlap: columns from 0 to 50 and from 50 to 100 leave each
    // other alone.
    return a.left() < b.right() && b.left() < a.right();
}

// Moves an object down below whatever grew over it from above; the objects come sorted by their top.
void ShiftOverlapped(QList<TLaidObject> &objects) {
    for (int i = 0; i < objects.size(); ++i) {
        TLaidObject &below = objects[i];
        if (!below.Object->ShiftWhenOverlapped)
            continue;
        for (int j = 0; j < i; ++j) {
            const TLaidObject &above = objects[j];
            // Who was above is judged by the template, the overlap by the present bounds. A memo
            // designed from 0 to 5 that grew to 12 pushes one designed at 6 down to 12, and that
            // one may push others in turn. Objects that already overlap in the template stay as
            // designed.
            const bool wasAbove = above.Object->Bounds.bottom() <= below.Object->Bounds.top() + Tolerance;
            if (wasAbove && OverlapHorizontally(above.Bounds, below.Bounds) && above.Bounds.bottom() > below.Bounds.top())
                below.Bounds.moveTop(above.Bounds.bottom());
        }
    }
}

double TextTop(const TRptObject &object, double height, double textHeight) {
    switch (object.VAlign) {
    // Text of height 6 in an object of height 20 starts at 7. With text taller than the object the
    // result is negative and the text begins above the object's top.
    case TRptVAlign::Center: return (height - textHeight) / 2;
    case TRptVAlign::Bottom: return height - GapY - textHeight;
    case TRptVAlign::Top: break;
    }
    return GapY;
}

// Does one preparation: the pages gather in FPages, the last being the one in work. The template,
// the finder and the handler are held by reference and must outlive it.
class TReportPreparer {
public:
    TReportPreparer(const TRptTemplate &report, const TRptDataSetFinder &findDataSet,
                    const TRptGetValueEvent &getValue, TDateTime preparedAt)
        : FReport(report), FFindDataSet(findDataSet), FGetValue(getValue), FPreparedAt(preparedAt) {}

    QList<TPreparedPage> Run() {
        // Opened before any data is read, so a report whose data sets are empty still gives one
        // page with header and footer.
        StartPage();
        for (const TRptBand &band : FReport.Bands)
            if (band.Kind == TRptBandKind::MasterData)
                PrintDataBand(band);
        EndPage();
        return FPages;
    }

private:
    QVariant Resolve(const QString &name) {
        // StartPage appends a page before laying anything out on it, so the count is the current
        // page's number, starting at 1. The built-in names come first and hide template variables
        // of the same name.
        if (name.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0)
            return FPages.size();
        if (name.compare(QLatin1String("LINE"), Qt::CaseInsensitive) == 0)
            return FLine;
        if (name.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0)
            return DateToStr(FPreparedAt);
        if (name.compare(QLatin1String("TIME"), Qt::CaseInsensitive) == 0)
            return TimeToStr(FPreparedAt);
        // In Orders."Total" the dot is at 6 and the length is 14, so the data set is Orders and
        // the field is the 14 - 6 - 3 = 5 characters from 8, Total.
        const qsizetype dot = name.indexOf(QLatin1String(".\""));
        if (dot > 0 && name.endsWith('"'))
            return FieldValue(name.left(dot).trimmed(), name.mid(dot + 2, name.size() - dot - 3));
        return VariableValue(name);
    }

    QVariant FieldValue(const QString &dataSetName, const QString &fieldName) {
        return DataSet(dataSetName)->Field(fieldName)->Value();
    }

    // The template's value, which the report's owner may supply or change.
    QVariant VariableValue(const QString &name) {
        const TRptVariable *variable = FReport.FindVariable(name);
        QVariant value = variable ? variable->Value : QVariant();
        // The handler is asked for unknown names as well, so a variable may exist in the owner's
        // code alone. A variable the template declares without a value is accepted even if the
        // handler leaves it empty.
        if (FGetValue)
            FGetValue(name, value);
        if (!variable && !value.isValid())
            throw Exception(QStringLiteral("Unknown variable %1 in the report").arg(name));
        return value;
    }

    TfrxDBDataset *DataSet(const QString &name) {
        TfrxDBDataset *dataSet = FFindDataSet ? FFindDataSet(name) : nullptr;
        if (!dataSet)
            throw Exception(QStringLiteral("Report data set %1 not found").arg(name));
        return dataSet;
    }

    TLaidObject LayOutObject(const TRptObject &object) {
        TLaidObject laid;
        laid.Object = &object;
        laid.Bounds = object.Bounds;
        const TRptResolver resolve = [this](const QString &name) { return Resolve(name); };
        if (object.Kind == TRptObjectKind::Picture) {
            // Bytes that are no readable image give a null picture, which is not drawn.
            laid.Picture = QImage::fromData(FieldValue(object.DataSet, object.DataField).toByteArray());
            return laid;
        }
        const QString text = ExpandMemoText(object.Text, resolve);
        const QList<TTextRun> runs = object.AllowHTML ? ParseBoldRuns(text) : QList<TTextRun>{{text, false}};
        laid.Memo = std::make_shared<TMemoLayout>(runs, object.Font, object.HAlign, object.Bounds.width() - 2 * GapX);
        // Stretching makes a memo taller, not smaller: 5 mm high with 12 mm of text it becomes 12
        // + 2 * GapY, about 12.53; with 3 mm of text it stays at 5.
        if (object.StretchMode != TRptStretchMode::None)
            laid.Bounds.setHeight(qMax(object.Bounds.height(), laid.Memo->Height() + 2 * GapY));
        // Fill stays invalid, meaning no background, unless the condition holds.
        if (!object.Highlight.Condition.isEmpty() && EvaluateCondition(object.Highlight.Condition, resolve))
            laid.Fill = object.Highlight.Color;
        return laid;
    }

    TBandRow LayOut(const TRptBand &band) {
        TBandRow row;
        row.Band = &band;
        for (const TRptObject &object : band.Objects)
            row.Objects.append(LayOutObject(object));
        // ShiftOverlapped looks only at earlier objects, so they must be sorted by then. The
        // stable sort keeps the template's order among equal tops, which is also the order of
        // drawing.
        std::stable_sort(row.Objects.begin(), row.Objects.end(), [](const TLaidObject &a, const TLaidObject &b) {
            return a.Object->Bounds.top() < b.Object->Bounds.top();
        });
        ShiftOverlapped(row.Objects);
        // Taken after the shifting, so that objects pushed down count too. Without Stretched the
        // height stays as designed, and Place clips what reaches beyond it.
        row.Height = band.Height;
        if (band.Stretched)
            for (const TLaidObject &laid : row.Objects)
                row.Height = qMax(row.Height, laid.Bounds.bottom());
        // A second pass, because MaxHeight needs the finished row height and the text's start
        // needs the object's final height.
        for (TLaidObject &laid : row.Objects) {
            if (laid.Object->StretchMode == TRptStretchMode::MaxHeight)
                laid.Bounds.setBottom(qMax(laid.Bounds.bottom(), row.Height));
            if (laid.Memo)
                laid.TextTop = TextTop(*laid.Object, laid.Bounds.height(), laid.Memo->Height());
        }
        return row;
    }

    // Puts the part of row from "from" to "to" (row measures) at y on the current page.
    void Place(const TBandRow &row, double y, double from, double to) {
        const QRectF area = FReport.Page.PrintArea();
        // As wide as the paper, so the slice cuts objects only at its top and bottom.
        const QRectF slice(0, y, FReport.Page.Size().width(), to - from);
        TPreparedPage &page = FPages.last();
        for (const TLaidObject &laid : row.Objects) {
            TPreparedObject object;
            object.Name = laid.Object->Name;
            // With y at 20 and from at 30, an object from 10 to 50 in the row gets bounds from 0
            // to 40. Its clip starts at 20, as the part above belongs to an earlier page.
            object.Bounds = laid.Bounds.translated(area.left(), y - from);
            object.Clip = object.Bounds.intersected(slice);
            if (object.Clip.isEmpty())
                continue;
            object.Fill = laid.Fill;
            object.Memo = laid.Memo;
            object.TextOrigin = object.Bounds.topLeft() + QPointF(GapX, laid.TextTop);
            object.Picture = laid.Picture;
            object.CenterPicture = laid.Object->Center;
            page.Objects.append(object);
        }
    }

    // Where the row may be cut at limit without cutting a line of text in two; "from" when no line
    // of text reaches over limit, or when a text that does has no line above it.
    static double SplitPoint(const TBandRow &row, double from, double limit) {
        double cut = limit;
        bool cutsText = false;
        for (const TLaidObject &laid : row.Objects) {
            if (!laid.Memo)
                continue;
            const double textTop = laid.Bounds.top() + laid.TextTop;
            // A text that ends above the limit or starts at or below it is not touched by the cut.
            if (laid.TextBottom() <= limit + Tolerance || textTop >= limit)
                continue;
            const double fit = laid.Memo->FitHeight(limit - textTop);
            if (fit <= 0)
                return from;
            cut = qMin(cut, textTop + fit);
            cutsText = true;
        }
        return cutsText ? cut : from;
    }

    void PrintRow(const TBandRow &row) {
        // A row of 300 that may not be split, met with 120 left on a used page, moves to a new
        // page. If that offers 250, it takes 250 there, and the remaining 50 open the page after
        // it.
        double from = 0;
        for (;;) {
            const double room = FBottom - FY;
            if (row.Height - from <= room + Tolerance) {
                Place(row, FY, from, row.Height);
                FY += row.Height - from;
                FPageHasRows = true;
                return;
            }
            double to = row.Band->AllowSplit ? SplitPoint(row, from, from + room) : from;
            // No useful cut was found. A used page is exchanged for a fresh one and the row tried
            // again; on a fresh page the row is cut regardless. So every pass gets a new page or
            // moves from onward, and the loop ends.
            if (to <= from + Tolerance) {
                if (FPageHasRows) {
                    NewPage();
                    continue;
                }
                // Not even an empty page holds it: the page takes what it can.
                to = from + room;
            }
            Place(row, FY, from, to);
            NewPage();
            from = to;
        }
    }

    void PrintDataBand(const TRptBand &band) {
        TDataSet *data = DataSet(band.DataSet)->BoundDataSet();
        if (!data->Active())
            data->Open();
        // Controls showing this data set would otherwise follow the cursor through every record.
        // The guard switches them on again even when laying out a row raises an exception.
        data->DisableControls();
        const auto enable = qScopeGuard([data] { data->EnableControls(); });
        // Line numbers start again with each data band.
        FLine = 1;
        for (data->First(); !data->Eof(); data->Next(), ++FLine)
            PrintRow(LayOut(band));
    }

    void StartPage() {
        // Comes first, as the header and footer below may print PAGE#, which counts this page.
        FPages.append(TPreparedPage{FReport.Page.Size(), {}});
        FPageHasRows = false;
        const QRectF area = FReport.Page.PrintArea();
        FY = area.top();
        if (const TRptBand *header = FReport.FindBand(TRptBandKind::PageHeader)) {
            const TBandRow row = LayOut(*header);
            Place(row, FY, 0, row.Height);
            FY += row.Height;
        }
        // Laid out at the start of the page because its height decides where the rows must stop;
        // its values are therefore those of this moment. EndPage merely places it.
        FFooter = TBandRow();
        if (const TRptBand *footer = FReport.FindBand(TRptBandKind::PageFooter))
            FFooter = LayOut(*footer);
        FBottom = area.bottom() - FFooter.Height;
        // PrintRow relies on an empty page having room; without any it would add pages forever.
        if (FBottom - FY <= Tolerance)
            throw Exception(QStringLiteral("The report's page has no room between its header and its footer"));
    }

    void EndPage() {
        if (FFooter.Band)
            Place(FFooter, FBottom, 0, FFooter.Height);
    }

    void NewPage() {
        EndPage();
        StartPage();
    }

    const TRptTemplate &FReport;
    const TRptDataSetFinder &FFindDataSet;
    const TRptGetValueEvent &FGetValue;
    const TDateTime FPreparedAt;
    QList<TPreparedPage> FPages;
    TBandRow FFooter;
    int FLine = 0;
    double FY = 0;
    double FBottom = 0;
    bool FPageHasRows = false;
};

}   // namespace

QList<TPreparedPage> PrepareReportPages(const TRptTemplate &report, const TRptDataSetFinder &findDataSet,
                                        const TRptGetValueEvent &getValue, TDateTime preparedAt) {
    return TReportPreparer(report, findDataSet, getValue, preparedAt).Run();
}
