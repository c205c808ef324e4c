#pragma once

#include "pipeline/QualityHistory.h"
#include "pipeline/TrackingCrop.h"

#include <optional>

namespace orbicap {

// The quality of the frames the window displays and, while an object is
// tracked, where its square lies on them. Window thread only.
class LiveQuality {
public:
    // A frame was brought into the display: 8-bit samples in buffer order
    // (raw mosaic for a colour camera). trackSize 0: no tracking.
    void FrameDisplayed(const FrameView& frame, bool colourMosaic, int trackSize, Tick now);

    double Score = 0.0;
    QualityHistory History;
    // The tracking square on the last displayed frame, while tracking.
    std::optional<CropSquare> Square;

private:
    ObjectTracker tracker_;
};

} // namespace orbicap
