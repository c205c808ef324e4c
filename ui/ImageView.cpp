/*
 * ImageView paints a borrowed picture at 1:1, fixes its own size to that picture, and in night
 * mode multiplies the painted area by red. OutlineShape draws a pen outline of a rectangle or
 * circle inside its bounds and starts hidden.
 */
#include "ImageView.h"

#include "ui/NightColours.h"

#include <QPaintEvent>
#include <QPainter>

namespace orbicap {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    // Every paint covers its whole exposed rect with black or picture, so Qt need not clear it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

void ImageView::ShowPicture(const QImage* picture) {
    picture_ = picture;
    PictureChanged();
}

void ImageView::PictureChanged() {
    // The size changes only when it differs; with no picture or a null one, the current size
    // stays.
    if (picture_ && !picture_->isNull() && size() != picture_->size())
        setFixedSize(picture_->size());
    update();
}

void ImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect r = event->rect();
    if (!picture_ || picture_->isNull())
        painter.fillRect(r, Qt::black);
    else
        painter.drawImage(r, *picture_, r); // through a const reference: no detach, no copy
    // The multiply keeps each pixel's red channel and zeroes its green and blue channels.
    if (night_) {
        // Multiplied by pure red: a grey picture's brightness stays, in red.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(r, QColor(255, 0, 0));
    }
}

void ImageView::SetNightVision(bool on) {
    night_ = on;
    update();
}

OutlineShape::OutlineShape(Kind kind, QColor color, int penWidth, Qt::PenStyle style,
                           QWidget* parent)
    : QWidget(parent), kind_(kind), color_(color), penWidth_(penWidth), style_(style) {
    // Clicks pass through to the image underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void OutlineShape::SetPen(QColor color, int penWidth) {
    color_ = color;
    penWidth_ = penWidth;
    update();
}

void OutlineShape::SetNightVision(bool on) {
    night_ = on;
    update();
}

void OutlineShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPen pen(night_ ? RedShaded(color_) : color_, penWidth_, style_);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke is inset by half the pen so it stays inside the widget, and the extra -1 allows
    // for QRect's inclusive right and bottom edges. For a 20×20 widget and pen 3 the inset is 1,
    // which gives the rect (1,1)-(17,17).
    const int inset = penWidth_ / 2;
    const QRect r = rect().adjusted(inset, inset, -inset - 1, -inset - 1);
    if (kind_ == Kind::Circle)
        painter.drawEllipse(r);
    else
        painter.drawRect(r);
}

} // namespace orbicap
