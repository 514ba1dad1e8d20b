/*
 * Reads a report template from JSON into plain structures and checks it on the way. The page, the
 * default font and the variables are read first, then the bands, whose memos start from that font.
 * The small readers of single keys share a rule: an absent key gives a default, while a value of
 * the wrong type raises an exception that tells where it stands. The template is returned after
 * everything has passed, so a caller gets a complete one or none.
 */
#include "platform/report/ReportTemplate.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include "platform/rtl/Colors.h"
#include "platform/rtl/SysUtils.h"

namespace {

Exception TemplateError(const QString &where, const QString &what) {
    return Exception(QStringLiteral("Report template, %1: %2").arg(where, what));
}

// A misspelt key would silently print a different report, so every key must be known.
void CheckKeys(const QJsonObject &object, const QStringList &known, const QString &where) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key()))
            throw TemplateError(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
}

double Number(const QJsonObject &object, const QString &key, double def, const QString &where) {
    const QJsonValue value = object.value(key);
    // Only a missing key gets the default. A key written as null is present and is refused as not
    // being a number.
    if (value.isUndefined())
        return def;
    if (!value.isDouble())
        throw TemplateError(where, QStringLiteral("\"%1\" is not a number").arg(key));
    return value.toDouble();
}

bool Flag(const QJsonObject &object, const QString &key, const QString &where) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return false;
    if (!value.isBool())
        throw TemplateError(where, QStringLiteral("\"%1\" is not true or false").arg(key));
    return value.toBool();
}

QString Text(const QJsonObject &object, const QString &key, const QString &where) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return QString();
    if (!value.isString())
        throw TemplateError(where, QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString();
}

QJsonArray List(const QJsonObject &object, const QString &key, const QString &where) {
    const QJsonValue value = object.value(key);
    if (!value.isUndefined() && !value.isArray())
        throw TemplateError(where, QStringLiteral("\"%1\" is not a list").arg(key));
    // A missing key gives an empty array, so a template may leave out lists it does not need.
    return value.toArray();
}

QJsonObject Object(const QJsonValue &value, const QString &where) {
    // A missing key arrives here as an undefined value and is refused too, which is what makes
    // "Page" compulsory.
    if (!value.isObject())
        throw TemplateError(where, QStringLiteral("an object was expected"));
    return value.toObject();
}

// One of names, by its position; def when the key is absent.
template <class E> E Choice(const QJsonObject &object, const QString &key, const QStringList &names, E def,
                            const QString &where) {
    if (!object.contains(key))
        return def;
    const int index = names.indexOf(Text(object, key, where));
    if (index < 0)
        throw TemplateError(where, QStringLiteral("\"%1\" must be one of %2").arg(key, names.join(QStringLiteral(", "))));
    // The position becomes the value of E, so names must stand in the order of the enumerators,
    // counted from 0: "Right" is third in its list and gives 2. Changing one order without the
    // other would silently alter the meaning of templates. Letter case matters in the names.
    return E(index);
}

// Colours are stored packed as Windows packs them.
QColor PackedColor(const QJsonObject &object, const QString &key, const QString &where) {
    const TColor packed = TColor(Number(object, key, 0, where));
    // Red sits in the lowest byte: 255 is red, 65280 green and 16711680 blue. A missing key gives
    // 0, black.
    return QColor(GetRValue(packed), GetGValue(packed), GetBValue(packed));
}

// The font passed in supplies the name and size that are left out. Bold is not taken over from it:
// a font entry without "Bold" is not bold.
TRptFont ReadFont(const QJsonValue &value, TRptFont font, const QString &where) {
    if (value.isUndefined())
        return font;
    const QJsonObject object = Object(value, where);
    CheckKeys(object, {"Name", "Size", "Bold"}, where);
    if (object.contains("Name"))
        font.Name = Text(object, "Name", where);
    font.Size = Number(object, "Size", font.Size, where);
    font.Bold = Flag(object, "Bold", where);
    return font;
}

TRptHighlight ReadHighlight(const QJsonValue &value, const QString &where) {
    if (value.isUndefined())
        return {};
    const QJsonObject object = Object(value, where);
    CheckKeys(object, {"Condition", "Color"}, where);
    return {Text(object, "Condition", where), PackedColor(object, "Color", where)};
}

// Measured from the band's top and the left edge of the print area, not from the paper's corner;
// Place adds the rest.
QRectF ReadBounds(const QJsonObject &object, const QString &where) {
    return QRectF(Number(object, "Left", 0, where), Number(object, "Top", 0, where),
                  Number(object, "Width", 0, where), Number(object, "Height", 0, where));
}

TRptObject ReadObject(const QJsonObject &object, const TRptFont &defaultFont, const QString &band) {
    TRptObject result;
    // Read before anything is checked, so that errors can say which object of which band they
    // concern.
    result.Name = Text(object, "Name", band);
    const QString where = band + "." + result.Name;
    // The kind comes before the key check because it decides which keys are known: "Text" is
    // accepted for a memo and refused for a picture.
    result.Kind = Choice(object, "Kind", {"Memo", "Picture"}, TRptObjectKind::Memo, where);
    result.Bounds = ReadBounds(object, where);
    if (result.Kind == TRptObjectKind::Picture) {
        CheckKeys(object, {"Kind", "Name", "Left", "Top", "Width", "Height", "DataSet", "DataField", "Center"}, where);
        result.DataSet = Text(object, "DataSet", where);
        result.DataField = Text(object, "DataField", where);
        result.Center = Flag(object, "Center", where);
        return result;
    }
    CheckKeys(object, {"Kind", "Name", "Left", "Top", "Width", "Height", "Text", "Font", "HAlign", "VAlign",
                       "StretchMode", "ShiftMode", "AllowHTML", "Highlight"}, where);
    result.Text = Text(object, "Text", where);
    result.Font = ReadFont(object.value("Font"), defaultFont, where);
    result.HAlign = Choice(object, "HAlign", {"Left", "Center", "Right"}, TRptHAlign::Left, where);
    result.VAlign = Choice(object, "VAlign", {"Top", "Center", "Bottom"}, TRptVAlign::Top, where);
    result.StretchMode = Choice(object, "StretchMode", {"None", "ActualHeight", "MaxHeight"},
                                TRptStretchMode::None, where);
    // The names stand for no and yes, so position 1 turns the shifting on.
    result.ShiftWhenOverlapped = Choice(object, "ShiftMode", {"Never", "WhenOverlapped"}, 0, where) == 1;
    result.AllowHTML = Flag(object, "AllowHTML", where);
    result.Highlight = ReadHighlight(object.value("Highlight"), where);
    return result;
}

TRptBand ReadBand(const QJsonObject &object, const TRptFont &defaultFont) {
    TRptBand band;
    band.Name = Text(object, "Name", "band");
    const QString &where = band.Name;
    CheckKeys(object, {"Kind", "Name", "Height", "Stretched", "AllowSplit", "DataSet", "Objects"}, where);
    // A band without "Kind" is a data band and must therefore name its data set below.
    band.Kind = Choice(object, "Kind", {"PageHeader", "MasterData", "PageFooter"}, TRptBandKind::MasterData, where);
    band.Height = Number(object, "Height", 0, where);
    band.Stretched = Flag(object, "Stretched", where);
    band.AllowSplit = Flag(object, "AllowSplit", where);
    band.DataSet = Text(object, "DataSet", where);
    if (band.Kind == TRptBandKind::MasterData && band.DataSet.isEmpty())
        throw TemplateError(where, QStringLiteral("a data band needs \"DataSet\""));
    for (const QJsonValue &item : List(object, "Objects", where))
        band.Objects.append(ReadObject(Object(item, where), defaultFont, where));
    return band;
}

TRptPage ReadPage(const QJsonValue &value) {
    const QString where = QStringLiteral("Page");
    const QJsonObject object = Object(value, where);
    CheckKeys(object, {"PaperWidth", "PaperHeight", "Orientation", "LeftMargin", "TopMargin", "RightMargin",
                       "BottomMargin"}, where);
    TRptPage page;
    page.PaperSize = QSizeF(Number(object, "PaperWidth", 0, where), Number(object, "PaperHeight", 0, where));
    // Width and height default to 0, so leaving out either is caught here. PrepareReport depends
    // on this: it takes an empty paper size to mean that no template was loaded.
    if (page.PaperSize.isEmpty())
        throw TemplateError(where, QStringLiteral("the paper has no size"));
    page.Landscape = Choice(object, "Orientation", {"Portrait", "Landscape"}, 0, where) == 1;
    page.LeftMargin = Number(object, "LeftMargin", 0, where);
    page.TopMargin = Number(object, "TopMargin", 0, where);
    page.RightMargin = Number(object, "RightMargin", 0, where);
    page.BottomMargin = Number(object, "BottomMargin", 0, where);
    return page;
}

// Flattens the categories into one list in which each variable carries its category's name.
// Lookups ignore the category, so of two variables with the same name the first one counts.
QList<TRptVariable> ReadVariables(const QJsonArray &categories) {
    QList<TRptVariable> variables;
    for (const QJsonValue &item : categories) {
        const QJsonObject category = Object(item, "Variables");
        const QString name = Text(category, "Category", "Variables");
        CheckKeys(category, {"Category", "Items"}, name);
        for (const QJsonValue &entry : List(category, "Items", name)) {
            const QJsonObject variable = Object(entry, name);
            CheckKeys(variable, {"Name", "Value"}, name);
            const QJsonValue value = variable.value("Value");
            // A variable without "Value" is kept with an invalid value, which the report's handler
            // may fill during preparation.
            variables.append({name, Text(variable, "Name", name), value.isUndefined() ? QVariant() : value.toVariant()});
        }
    }
    return variables;
}

}   // namespace

QRectF TRptPage::PrintArea() const {
    const QSizeF size = Size();
    // A page of 210 by 297 with margins of 10 all round leaves 190 by 277, starting at 10, 10.
    return QRectF(LeftMargin, TopMargin, size.width() - LeftMargin - RightMargin,
                  size.height() - TopMargin - BottomMargin);
}

const TRptVariable *TRptTemplate::FindVariable(const QString &name) const {
    // The result points into Variables and holds as long as that list is not changed. Letter case
    // is ignored, so Total and TOTAL are one variable.
    for (const TRptVariable &variable : Variables)
        if (variable.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &variable;
    return nullptr;
}

const TRptBand *TRptTemplate::FindBand(TRptBandKind kind) const {
    // The first band of the kind counts. This suits the page header and footer; data bands, of
    // which there may be several, are walked by the preparer itself.
    for (const TRptBand &band : Bands)
        if (band.Kind == kind)
            return &band;
    return nullptr;
}

TRptTemplate ReadReportTemplate(const QJsonObject &description) {
    CheckKeys(description, {"Page", "Font", "Preview", "Variables", "Bands"}, "report");
    TRptTemplate result;
    result.Page = ReadPage(description.value("Page"));
    // Read before the bands, since their memos copy it and change only what they state themselves.
    const TRptFont defaultFont = ReadFont(description.value("Font"), TRptFont(), "Font");
    // Without "Preview" the zoom keeps the value a new template has; with an empty "Preview" it is
    // 1.
    if (description.contains("Preview")) {
        const QJsonObject preview = Object(description.value("Preview"), "Preview");
        CheckKeys(preview, {"Zoom"}, "Preview");
        result.PreviewZoom = Number(preview, "Zoom", 1, "Preview");
    }
    result.Variables = ReadVariables(List(description, "Variables", "report"));
    for (const QJsonValue &item : List(description, "Bands", "report"))
        result.Bands.append(ReadBand(Object(item, "Bands"), defaultFont));
    return result;
}

TRptTemplate ReadReportTemplate(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the report template %1: %2").arg(fileName, file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // The offset counts bytes from the start of the file and leads to the spot where the JSON
    // breaks off.
    if (error.error != QJsonParseError::NoError)
        throw Exception(QStringLiteral("Cannot read the report template %1: %2 at offset %3")
                            .arg(fileName, error.errorString()).arg(error.offset));
    // JSON may also hold a list at its top level, which parses without an error but is no
    // template.
    if (!document.isObject())
        throw Exception(QStringLiteral("Cannot read the report template %1: not an object").arg(fileName));
    return ReadReportTemplate(document.object());
}
