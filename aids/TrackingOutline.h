#pragma once

#include "pipeline/TrackingCrop.h"

#include <QImage>
#include <QRect>

namespace orbicap {

// Where the tracking square lies on the display picture: its buffer rows
// turned into picture rows (the picture is bottom-up) and zoomed. The right
// and bottom edges are the last pixels the square covers.
QRect TrackingOutlineRect(const CropSquare& square, int frameHeight, int zoomPercent);

// The rectangle's outline by exclusive-or, every pixel of it once, so that
// drawing it again removes it.
void XorOutline(QImage& picture, const QRect& rect);

} // namespace orbicap
