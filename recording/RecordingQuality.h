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

    // Gives what to store of the frame: the frame itself, or while tracking
    // its square, cut into a record of this object's own (the queued frame
    // stays as the camera delivered it).
    ImageLst& Prepare(ImageLst& frame, bool colourMosaic);
    // Scores the frame prepared last, which must still be as it was. Called
    // once it is written: its bytes are then in this core's caches, where
    // before the write they lay in those of the camera's thread.
    void Score();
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
    // The whole frame prepared last, to be scored.
    const ImageLst* unscored_ = nullptr;
    bool colourMosaic_ = false;
    // Whole frames are scored over the object found in an earlier one (see
    // Score), found in a frame of this size with this stamp.
    FrameObject object_;
    int objectWidth_ = 0;
    int objectHeight_ = 0;
    double objectStamp_ = 0.0;
};

} // namespace orbicap
