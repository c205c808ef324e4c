#pragma once

#include "pipeline/FrameQuality.h"

#include <cstdint>
#include <optional>

namespace orbicap {

// The sides of the tracking square a user can choose, in pixels.
inline constexpr int kTrackSizes[] = {256, 320, 400, 512, 640};
bool IsTrackSize(int size);

// Whether a square of this side fits in the frame with room to move: it must
// be smaller than both sides.
bool TrackSizeFits(int size, int frameWidth, int frameHeight);

// A square of the frame in buffer coordinates: columns X .. X + Size - 1,
// buffer rows Y .. Y + Size - 1.
struct CropSquare {
    int X = 0;
    int Y = 0;
    int Size = 0;
    friend bool operator==(const CropSquare&, const CropSquare&) = default;
};

// The square of the given side whose middle is nearest (x, y), kept inside
// the frame and on even coordinates, so that a colour mosaic keeps its
// pattern (red on the first pixel).
CropSquare SquareAround(double x, double y, int size, int frameWidth, int frameHeight);

// Keeps a square on the object from frame to frame. When a frame shows no
// object the square stays where it was; before the first object it sits in
// the middle of the frame.
class ObjectTracker {
public:
    explicit ObjectTracker(int size = 0) : size_(size) {}
    int Size() const { return size_; }
    // Starts afresh with another side (0: off).
    void Reset(int size);
    CropSquare Follow(const FrameView& frame, const FrameObject& object);
    const std::optional<CropSquare>& Last() const { return last_; }

private:
    int size_;
    std::optional<CropSquare> last_;
};

// Copies the square out of a frame into Size x Size samples, rows one after
// another. The square must lie inside the frame.
void CutSquare(const std::uint8_t* frame, int frameWidth, bool is16Bit, const CropSquare& square,
               std::uint8_t* out);

} // namespace orbicap
