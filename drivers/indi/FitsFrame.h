#pragma once

#include "BlobCheck.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbicap::indi {

// The first image of a FITS file held in memory, as unsigned 16-bit samples
// (the file's scaling applied), rows in the file's order.
struct FitsFrame {
    int width = 0;
    int height = 0;
    int bitpix = 0;
    std::vector<std::uint16_t> samples;
};

// Reads a two-dimensional image of 8 or 16 bits no larger than bounds.
// Answers false with what was wrong in fault for anything else, a header
// that promises more data than there is among them: nothing is read beyond
// `bytes` and nothing allocated before the header has been checked.
bool DecodeFits(const void* data, std::size_t bytes, const FrameBounds& bounds, FitsFrame& frame,
                BlobFault& fault);

} // namespace orbicap::indi
