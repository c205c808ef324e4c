#include "aids/TrackingOutline.h"

#include "aids/ExclusiveOr.h"
#include "pipeline/PictureRows.h"

namespace orbicap {

QRect TrackingOutlineRect(const CropSquare& square, int frameHeight, int zoomPercent) {
    const int top = PictureRowOfBufferRow(square.Y + square.Size - 1, frameHeight);
    auto zoomed = [zoomPercent](int frame) { return frame * zoomPercent / 100; };
    // A frame pixel covers the display pixels up to where the next one starts.
    return QRect(QPoint(zoomed(square.X), zoomed(top)),
                 QPoint(zoomed(square.X + square.Size) - 1, zoomed(top + square.Size) - 1));
}

void XorOutline(QImage& picture, const QRect& rect) {
    const ImagePoint corners[4] = {{rect.left(), rect.top()},
                                   {rect.right(), rect.top()},
                                   {rect.right(), rect.bottom()},
                                   {rect.left(), rect.bottom()}};
    // Each line leaves out its end, which the next one draws.
    for (int i = 0; i < 4; ++i)
        XorLine(picture, corners[i], corners[(i + 1) % 4]);
}

} // namespace orbicap
