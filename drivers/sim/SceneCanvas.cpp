/*
 * Builds the sharp radiance canvas that scenes paint into. Paint supersamples a caller's radiance
 * function over a box and records that box, so later stages know where the picture departs from
 * sky.
 */
#include "SceneCanvas.h"

#include <algorithm>

namespace orbicap::sim {

// Casts truncate towards zero before the cut to the canvas: cx = 376, rx = 72, margin 2 gives x0 =
// 302 and x1 = 450.
Box BoxAround(float cx, float cy, float rx, float ry, int margin) {
    return {std::max(0, static_cast<int>(cx - rx) - margin),
            std::max(0, static_cast<int>(cy - ry) - margin),
            std::min(kSceneWidth - 1, static_cast<int>(cx + rx) + margin),
            std::min(kSceneHeight - 1, static_cast<int>(cy + ry) + margin)};
}

SharpPicture::SharpPicture(float sky) {
    for (auto& plane : rgb)
        plane.assign(static_cast<std::size_t>(kSceneWidth) * kSceneHeight, sky);
}

void SharpPicture::Paint(const Box& box, int samples,
                         const std::function<Rgb(float x, float y)>& radiance) {
    // With samples = 2 the step is 0.5, the points sit at 0.25 and 0.75 within the pixel, and
    // weight 0.25 turns the four-sample sum into their mean.
    const float step = 1.0f / static_cast<float>(samples);
    const float weight = step * step;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const Rgb c = radiance(x + (sx + 0.5f) * step, y + (sy + 0.5f) * step);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            const std::size_t i = static_cast<std::size_t>(y) * kSceneWidth + x;
            rgb[0][i] = weight * sum.r;
            rgb[1][i] = weight * sum.g;
            rgb[2][i] = weight * sum.b;
        }
    // Boxes are appended as painted, overlaps included.
    boxes.push_back(box);
}

} // namespace orbicap::sim
