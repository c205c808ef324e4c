#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace orbicap::indi {

// No camera frame is wider or taller than this, whatever a server says about
// its sensor: it bounds what one frame can make the driver allocate.
inline constexpr int kLargestFrameSide = 16384;

// The largest frame a device can send: its sensor where it has declared one,
// else the fixed ceiling.
struct FrameBounds {
    int width = kLargestFrameSide;
    int height = kLargestFrameSide;
};
// The sensor a device declared, where both sides lie from 1 to the ceiling.
std::optional<FrameBounds> DeclaredSensor(std::optional<double> sensorWidth,
                                          std::optional<double> sensorHeight);

// The formats of the frames this driver reads: FITS images from single
// exposures, and raw frames from the video stream.
inline bool IsFitsFormat(const std::string& format) {
    return format.rfind(".fits", 0) == 0;
}
inline bool IsStreamFormat(const std::string& format) {
    return format.rfind(".stream", 0) == 0;
}

// What was wrong with a BLOB that is dropped. kind names the fault in a few
// words, the same for every BLOB with that fault, so that repeats can be
// counted; reason says what was wrong with this one.
struct BlobFault {
    std::string kind;
    std::string reason;
};

// Where the image of a FITS BLOB lies.
struct FitsLayout {
    int width = 0;
    int height = 0;
    int bitpix = 0;             // 8 or 16
    std::size_t dataOffset = 0; // the header's length in whole 2880-byte blocks
    std::size_t dataBytes = 0;  // width x height x bytes per sample
    std::size_t End() const { return dataOffset + dataBytes; }
};

// Reads the header cards of the FITS image in data and checks, reading
// nothing beyond `bytes`, that it is a plane of 8 or 16-bit samples no larger
// than bounds and that every byte of its data is there.
std::optional<FitsLayout> CheckFits(const void* data, std::size_t bytes, const FrameBounds& bounds,
                                    BlobFault& fault);

// The stream carries no header: a frame is width x height samples of one or
// two bytes. Checks a frame's size against the largest the sensor can send.
std::optional<BlobFault> CheckStreamSize(std::size_t bytes, const FrameBounds& bounds);

// Bytes per sample of a stream frame of `bytes` for a window of width x
// height: 1 or 2, or 0 where the size fits neither.
int StreamSampleBytes(std::size_t bytes, int width, int height);

} // namespace orbicap::indi
