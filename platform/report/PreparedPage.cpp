/*
 * Paints the prepared objects of a page in list order, so later ones cover earlier ones; each lays
 * its background first, then its picture, then its text. Saving and restoring the painter keeps
 * one object's clip from reaching the next.
 */
#include "platform/report/PreparedPage.h"
#include <QPainter>

namespace {

// The picture as large as the object allows, keeping its proportions.
QRectF PictureTarget(const TPreparedObject &object) {
    const QSizeF size = QSizeF(object.Picture.size()).scaled(object.Bounds.size(), Qt::KeepAspectRatio);
    QRectF target(object.Bounds.topLeft(), size);
    if (object.CenterPicture)
        target.moveCenter(object.Bounds.center());
    return target;
}

void DrawObject(QPainter &painter, const TPreparedObject &object) {
    painter.save();
    painter.setClipRect(object.Clip);
    if (object.Fill.isValid())
        painter.fillRect(object.Bounds, object.Fill);
    if (!object.Picture.isNull())
        painter.drawImage(PictureTarget(object), object.Picture);
    // The layout gets the printed part as distances from the text's start: a clip from 50 to 80
    // with the text starting at 40 gives 10 and 40.
    if (object.Memo)
        object.Memo->Draw(painter, object.TextOrigin, object.Clip.top() - object.TextOrigin.y(),
                          object.Clip.bottom() - object.TextOrigin.y());
    painter.restore();
}

}   // namespace

void TPreparedPage::Draw(QPainter &painter) const {
    for (const TPreparedObject &object : Objects)
        DrawObject(painter, object);
}
