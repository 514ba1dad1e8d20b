/*
 * Turns marked-up text into runs, breaks them into lines once in the constructor, and then answers
 * height questions and draws from those fixed lines. QTextLayout works in dots at the layout
 * resolution while callers give and get millimetres, so each value crossing that border is
 * converted by MillimetresPerDot. FitHeight offers a height at which a page can be cut, and Draw
 * picks the lines belonging to a slice.
 */
#include "platform/report/MemoLayout.h"
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextOption>

namespace {

// Text is measured at one fixed resolution, whatever the screen, so that a report breaks its lines
// and pages the same in the preview, on paper and in a PDF.
constexpr double LayoutDpi = 600;
constexpr double MillimetresPerDot = 25.4 / LayoutDpi;

// A one-pixel image that is never painted on; it only lends its resolution to the fonts.
QPaintDevice *LayoutDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(LayoutDpi / 0.0254));
        image.setDotsPerMeterY(qRound(LayoutDpi / 0.0254));
        return image;
    }();
    return &device;
}

const QString BoldOn = QStringLiteral("<b>");
const QString BoldOff = QStringLiteral("</b>");

// Joins text to the previous run when the weight is the same, so neighbouring runs always differ:
// "<b>a</b><b>b</b>" gives one bold run "ab".
void AppendRun(QList<TTextRun> &runs, const QString &text, bool bold) {
    if (text.isEmpty())
        return;
    if (!runs.isEmpty() && runs.last().Bold == bold)
        runs.last().Text += text;
    else
        runs.append({text, bold});
}

// Line breaks of any system become the layout's own line separator.
QString LayoutText(const QString &text) {
    QString result = text;
    // The pair goes first, or each "\r\n" would become two line breaks. QTextLayout breaks lines
    // at LineSeparator, not at "\n".
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QChar('\r'), QChar('\n'));
    result.replace(QChar('\n'), QChar::LineSeparator);
    return result;
}

QFont LayoutFont(const TRptFont &font) {
    QFont result(font.Name);
    result.setPointSizeF(font.Size);
    result.setBold(font.Bold);
    return result;
}

Qt::Alignment Alignment(TRptHAlign align) {
    switch (align) {
    case TRptHAlign::Center: return Qt::AlignHCenter;
    case TRptHAlign::Right: return Qt::AlignRight;
    case TRptHAlign::Left: break;
    }
    return Qt::AlignLeft;
}

}   // namespace

QList<TTextRun> ParseBoldRuns(const QString &text) {
    QList<TTextRun> runs;
    bool bold = false;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype on = text.indexOf(BoldOn, pos, Qt::CaseInsensitive);
        const qsizetype off = text.indexOf(BoldOff, pos, Qt::CaseInsensitive);
        // The nearer of the two tags, or the only one found. Tags switch and do not nest: in
        // "<b>x<b>y</b>z" the z is plain, and a stray "</b>" merely disappears.
        const qsizetype tag = (on < 0) ? off : (off < 0 ? on : qMin(on, off));
        if (tag < 0)
            break;
        AppendRun(runs, text.mid(pos, tag - pos), bold);
        bold = (tag == on);
        pos = tag + (bold ? BoldOn.size() : BoldOff.size());
    }
    AppendRun(runs, text.mid(pos), bold);
    return runs;
}

TMemoLayout::TMemoLayout(const QList<TTextRun> &runs, const TRptFont &font, TRptHAlign align, double width)
    : FRuns(runs) {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const TTextRun &run : runs) {
        // Converted before its length is taken, because "\r\n" shrinks to one character and format
        // ranges count positions in the converted text. After a plain "ab", a bold "cd" gets start
        // 2 and length 2.
        const QString part = LayoutText(run.Text);
        if (run.Bold) {
            QTextLayout::FormatRange range;
            range.start = int(text.size());
            range.length = int(part.size());
            range.format.setFontWeight(QFont::Bold);
            formats.append(range);
        }
        text += part;
    }
    // Binding the font to the layout device fixes its size in dots: 12 points become 100 at 600
    // dpi.
    FLayout.setFont(QFont(LayoutFont(font), LayoutDevice()));
    FLayout.setText(text);
    FLayout.setFormats(formats);
    QTextOption option(Alignment(align));
    // A word wider than the memo is broken inside rather than running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    FLayout.setTextOption(option);

    // 25.4 mm make 600 dots; a zero or negative width still leaves one dot.
    const double lineWidth = qMax(1.0, width / MillimetresPerDot);
    double y = 0;
    FLayout.beginLayout();
    for (QTextLine line = FLayout.createLine(); line.isValid(); line = FLayout.createLine()) {
        // The width must be set before the height is read, since it decides which text the line
        // holds.
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    FLayout.endLayout();
    FHeight = y * MillimetresPerDot;
}

// The text without its bold tags, with line breaks as they were given, since FRuns is not
// converted.
QString TMemoLayout::Text() const {
    QString text;
    for (const TTextRun &run : FRuns)
        text += run.Text;
    return text;
}

double TMemoLayout::FitHeight(double limit) const {
    double fit = 0;
    for (int i = 0; i < FLayout.lineCount(); ++i) {
        const QTextLine line = FLayout.lineAt(i);
        // With line bottoms at 4, 8 and 12 mm and a limit of 10, the result is 8.
        const double bottom = (line.y() + line.height()) * MillimetresPerDot;
        if (bottom > limit)
            break;
        fit = bottom;
    }
    return fit;
}

void TMemoLayout::Draw(QPainter &painter, const QPointF &topLeft, double visibleTop, double visibleBottom) const {
    painter.save();
    // Moved before scaling, so that topLeft counts in millimetres and not in dots.
    painter.translate(topLeft);
    painter.scale(MillimetresPerDot, MillimetresPerDot);
    painter.setPen(Qt::black);
    for (int i = 0; i < FLayout.lineCount(); ++i) {
        const QTextLine line = FLayout.lineAt(i);
        const double middle = (line.y() + line.height() / 2) * MillimetresPerDot;
        // The lower bound is included and the upper is not, so slices that meet share no line: one
        // from 8 to 12 mm has its middle at 10, and with a cut at 9 it prints in the second slice
        // only.
        if (middle >= visibleTop && middle < visibleBottom)
            line.draw(&painter, QPointF(0, 0));
    }
    painter.restore();
}
