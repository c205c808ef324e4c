#pragma once

#include "capture/ImageList.h"
#include "pipeline/TrackingCrop.h"
#include "recording/CaptureLog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbicap {

// The quality of a recording's stored frames and, while an object is
// tracked, the square each frame was cut to: what the capture log sums up
// and the frame quality file lists. Window thread only.
class RecordingQuality {
public:
    // A recording starts; trackSize 0 stores whole frames.
    void Start(int trackSize);
    int TrackSize() const { return tracker_.Size(); }

    // Scores the frame about to be stored and gives what to store: the frame
    // itself, or while tracking its square, cut into a record of this
    // object's own (the queued frame stays as the camera delivered it).
    ImageLst& Prepare(ImageLst& frame, bool colourMosaic);
    // The frame prepared last was stored; its exposure started at utcMs.
    void Stored(std::int64_t utcMs);

    // Score of the last stored frame, 0 before the first.
    double LastScore() const;
    // The stored frames' figures and, while tracking, the recorded size.
    void Fill(CaptureLogRecord& record) const;
    // One line per stored frame: its number from 1, the UTC start of its
    // exposure, its score and, while tracking, the square's top-left corner.
    std::string FileText() const;

private:
    struct Entry {
        std::int64_t UtcMs;
        float Score;
        std::int32_t X;
        std::int32_t Y;
    };

    ObjectTracker tracker_;
    ImageLst square_;
    Entry pending_{};
    std::vector<Entry> entries_;
};

} // namespace orbicap
