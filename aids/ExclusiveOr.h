#pragma once

#include "aids/PointerTools.h"

#include <QImage>

namespace orbicap {

// Marks drawn into the display picture by exclusive-or with red, so that the
// same drawing made again removes them exactly. A grey picture has no red to
// combine with, so there the grey is combined with kGreyXorMask instead.
// Points outside the picture are skipped.
void XorPixel(QImage& picture, int x, int y);

// Inverting a grey would leave mid-grey (a star's ring, the planet's limb)
// almost as it was: 127 becomes 128. Flipping the top bit moves every grey
// by exactly 128 levels, so a mark stands out over any grey and the second
// draw still restores it.
constexpr unsigned char kGreyXorMask = 0x80;

// Every pixel of the line from a to b once (Bresenham), the end excluded as
// a pen line ends: a line from a point to itself draws nothing.
void XorLine(QImage& picture, ImagePoint a, ImagePoint b);

// A filled disc in the box from (x - 2, y - 2) to (x + 2, y + 2), right and
// bottom edges excluded: the 4 x 4 square without its corners.
void XorMark(QImage& picture, ImagePoint centre);

} // namespace orbicap
