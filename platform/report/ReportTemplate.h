#pragma once
// A report template: the page, its bands and their objects, the report's variables.
// Sizes are millimetres; a template is read from JSON:
//   { "Page": { "PaperWidth": 215.9, "PaperHeight": 279.4, "Orientation": "Portrait",
//               "LeftMargin": 10, "TopMargin": 10, "RightMargin": 10, "BottomMargin": 10 },
//     "Font": { "Name": "Arial", "Size": 10 },             the objects' default font
//     "Preview": { "Zoom": 1 },
//     "Variables": [ { "Category": "...", "Items": [ { "Name": "...", "Value": "..." } ] } ],
//     "Bands": [ { "Kind": "PageHeader" | "MasterData" | "PageFooter", "Name": "...", "Height": 5,
//                  "Stretched": true, "AllowSplit": true, "DataSet": "...",
//                  "Objects": [ { "Kind": "Memo" | "Picture", "Name": "...", "Left": 0, "Top": 0,
//                                 "Width": 40, "Height": 5, "Text": "[DataSet.\"FIELD\"]",
//                                 "Font": { "Size": 8, "Bold": true }, "HAlign": "Right",
//                                 "VAlign": "Center", "StretchMode": "ActualHeight" | "MaxHeight",
//                                 "ShiftMode": "WhenOverlapped", "AllowHTML": true,
//                                 "Highlight": { "Condition": "(<LINE> MOD 2)<>0", "Color": 15329769 },
//                                 "DataSet": "...", "DataField": "...", "Center": true } ] } ] }
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

struct TRptFont {
    QString Name = QStringLiteral("Arial");
    double Size = 10;     // points
    bool Bold = false;
};

enum class TRptObjectKind { Memo, Picture };
enum class TRptStretchMode { None, ActualHeight, MaxHeight };
enum class TRptHAlign { Left, Center, Right };
enum class TRptVAlign { Top, Center, Bottom };

struct TRptHighlight {
    QString Condition;    // empty: never
    QColor Color;
};

struct TRptObject {
    TRptObjectKind Kind = TRptObjectKind::Memo;
    QString Name;
    QRectF Bounds;        // within the band
    // Memo
    QString Text;
    TRptFont Font;
    TRptHAlign HAlign = TRptHAlign::Left;
    TRptVAlign VAlign = TRptVAlign::Top;
    TRptStretchMode StretchMode = TRptStretchMode::None;
    bool ShiftWhenOverlapped = false;
    bool AllowHTML = false;
    TRptHighlight Highlight;
    // Picture
    QString DataSet;
    QString DataField;
    bool Center = false;
};

enum class TRptBandKind { PageHeader, MasterData, PageFooter };

struct TRptBand {
    TRptBandKind Kind = TRptBandKind::MasterData;
    QString Name;
    double Height = 0;
    bool Stretched = false;
    bool AllowSplit = false;
    QString DataSet;      // master data bands: the report data set they print a row for
    QList<TRptObject> Objects;
};

struct TRptPage {
    QSizeF PaperSize;     // as the paper stands in portrait
    bool Landscape = false;
    double LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
    QSizeF Size() const { return Landscape ? PaperSize.transposed() : PaperSize; }
    QRectF PrintArea() const;
};

struct TRptVariable {
    QString Category;
    QString Name;
    QVariant Value;       // invalid: stored without a value
};

struct TRptTemplate {
    TRptPage Page;
    double PreviewZoom = 1;
    QList<TRptVariable> Variables;
    QList<TRptBand> Bands;   // in the order they print
    const TRptVariable *FindVariable(const QString &name) const;
    const TRptBand *FindBand(TRptBandKind kind) const;
};

// Raises Exception when the description is not a template.
TRptTemplate ReadReportTemplate(const QJsonObject &description);
TRptTemplate ReadReportTemplate(const QString &fileName);
