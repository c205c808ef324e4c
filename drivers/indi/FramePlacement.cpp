/*
 * Copies a camera picture into the window block the program lent. The picture is centred by
 * cropping or padding, kept with red on the window's even row and column, and rescaled to the
 * block's depth. AxisOffset picks the offset on each axis, and PlaceFrame clips the window to the
 * source's range. Each sample then goes through Sample and Rescale, except that 8-bit bytes going
 * into a byte block are copied a row at a time.
 */
#include "FramePlacement.h"

#include <algorithm>
#include <cstring>

namespace orbicap::indi {

namespace {

// The offset from a window coordinate to the source coordinate on one axis.
// A bigger source is cropped, a smaller one padded; either way the offset's
// parity must match the red site's, or the mosaic would change colour.
int AxisOffset(int sourceSize, int windowSize, int redParity) {
    // Source 1280 in a window of 640 gives 320. With red parity 1 this moves to 321, so that the
    // window's column 0 holds red. Source 320 in a window of 640 gives -160, which moves to -161.
    int offset = (sourceSize - windowSize) / 2;
    if (((offset - redParity) & 1) != 0) {
        // Prefer the direction that keeps the most picture inside the window.
        if (sourceSize >= windowSize)
            offset += (offset + windowSize < sourceSize) ? 1 : -1;
        else
            offset -= 1;
    }
    return offset;
}

int Sample(const SourceFrame& source, int x, int y) {
    const std::size_t index = static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) +
                              static_cast<std::size_t>(x);
    if (source.bytesPerSample == 1)
        return source.data[index];
    // The low byte comes first.
    return source.data[2 * index] | (source.data[2 * index + 1] << 8);
}

// Shifting down drops low bits and shifting up fills with zeros. The clamp catches samples with
// bits above fromBits: 0xFFFF read as 10 bits and rescaled to 8 gives 16383, which is clamped to
// 255.
int Rescale(int value, int fromBits, int toBits) {
    const int scaled =
        fromBits >= toBits ? value >> (fromBits - toBits) : value << (toBits - fromBits);
    return std::clamp(scaled, 0, (1 << toBits) - 1);
}

} // namespace

void PlaceFrame(const SourceFrame& source, const WindowBlock& block) {
    // Zeroing first leaves the border black where the source is smaller, and the whole block black
    // where there is no source.
    std::memset(block.data, 0, block.Bytes());
    if (!source.data || source.width <= 0 || source.height <= 0)
        return;
    const int dx = AxisOffset(source.width, block.width, source.redColumn & 1);
    const int dy = AxisOffset(source.height, block.height, source.redRow & 1);
    // x0 to x1 are the window columns whose source column, x + dx, lies inside the source. The
    // rows are found the same way.
    const int x0 = std::max(0, -dx);
    const int x1 = std::min(block.width, source.width - dx);
    const int y0 = std::max(0, -dy);
    const int y1 = std::min(block.height, source.height - dy);
    const int toBits = block.Bits();
    const bool words = block.Words();
    // The clamp keeps both shifts in Rescale non-negative, even for a significantBits of 0 or one
    // larger than the sample.
    const int fromBits = std::clamp(source.significantBits, 1, 8 * source.bytesPerSample);
    auto* bytes = static_cast<std::uint8_t*>(block.data);
    for (int y = y0; y < y1; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(block.width);
        // Here the samples need neither rescaling nor widening, so each row's span is copied as it
        // stands.
        if (!words && source.bytesPerSample == 1 && fromBits == 8) {
            if (x1 > x0)
                std::memcpy(bytes + row + x0,
                            source.data + static_cast<std::size_t>(y + dy) * source.width + x0 + dx,
                            static_cast<std::size_t>(x1 - x0));
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const int value = Rescale(Sample(source, x + dx, y + dy), fromBits, toBits);
            if (words) {
                bytes[2 * (row + x)] = static_cast<std::uint8_t>(value & 0xff);
                bytes[2 * (row + x) + 1] = static_cast<std::uint8_t>(value >> 8);
            } else {
                bytes[row + x] = static_cast<std::uint8_t>(value);
            }
        }
    }
}

} // namespace orbicap::indi
