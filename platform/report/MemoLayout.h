#pragma once
// A memo's text broken into lines within the memo's width, measured in millimetres.
#include <QList>
#include <QPointF>
#include <QString>
#include <QTextLayout>
#include "platform/report/ReportTemplate.h"

class QPainter;

struct TTextRun {
    QString Text;
    bool Bold = false;
    bool operator==(const TTextRun &other) const { return Text == other.Text && Bold == other.Bold; }
};

// "<b>" and "</b>" turn bold on and off; every other character is text as it stands, "<" and "&" included.
QList<TTextRun> ParseBoldRuns(const QString &text);

class TMemoLayout {
public:
    TMemoLayout(const QList<TTextRun> &runs, const TRptFont &font, TRptHAlign align, double width);
    TMemoLayout(const TMemoLayout &) = delete;
    TMemoLayout &operator=(const TMemoLayout &) = delete;

    const QList<TTextRun> &Runs() const { return FRuns; }
    QString Text() const;
    double Height() const { return FHeight; }
    // The tallest top part, not above limit, that ends between two lines; 0 when the first line does not fit.
    double FitHeight(double limit) const;
    // Draws the lines whose middle lies between visibleTop and visibleBottom (from the text's top), so that
    // a line cut by a page break prints, and is found in the file, on one page only.
    // The painter measures in millimetres.
    void Draw(QPainter &painter, const QPointF &topLeft, double visibleTop, double visibleBottom) const;

private:
    QList<TTextRun> FRuns;
    QTextLayout FLayout;
    double FHeight = 0;
};
