#pragma once
// The pages of a prepared report: what each object prints where, in millimetres from the paper's
// top left corner, ready to be drawn on the preview, a printer or a PDF.
#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include "platform/report/MemoLayout.h"

class QPainter;

struct TPreparedObject {
    QString Name;
    QRectF Bounds;        // the whole object; beyond Clip when its band row was split across pages
    QRectF Clip;          // the part printed on this page
    QColor Fill;          // invalid: no background
    std::shared_ptr<const TMemoLayout> Memo;   // memos only
    QPointF TextOrigin;   // where the memo's text starts
    QImage Picture;
    bool CenterPicture = false;
    QString Text() const { return Memo ? Memo->Text() : QString(); }
};

struct TPreparedPage {
    QSizeF Size;
    QList<TPreparedObject> Objects;
    // The painter measures in millimetres from the paper's top left corner.
    void Draw(QPainter &painter) const;
};
