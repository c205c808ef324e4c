#pragma once

#include "capture/ImageList.h"
#include "platform/Status.h"
#include "recording/FitsKeywords.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace orbicap {

// The recorder's conversion buffer: three planes of 752 x 479 samples of
// 16 bits, the largest frame of the QHY5V's windows; larger frames need
// FitsBufferBytesFor.
inline constexpr std::size_t kFitsBufferBytes = 2'880'004;

// The conversion buffer a frame needs: at least kFitsBufferBytes.
std::size_t FitsBufferBytesFor(const ImageLst& frame, bool colorCamera);

// 16-bit samples are stored with BZERO 32768 where they can exceed 32767:
// 10-bit words (as they always have been) and words of 16 bits. Words of
// 11..15 bits are stored as they are, with BZERO 0.
bool FitsNeedsOffset(const ImageLst& frame);

// Writes one frame as a FITS file: one 2880-byte header block, then the
// samples (8-bit unchanged, 16-bit big-endian, offset by 32768 where
// FitsNeedsOffset says so), zero
// filled to a whole block. Mono frames are 2-D from the frame's own data;
// colour frames are 3-D (width x (height - 1) x 3) from fitsBuffer, which the
// caller has already filled with the demosaiced planes. 16-bit samples are
// converted into fitsBuffer (in place for colour); nothing is allocated.
// With an observation its cards follow BSCALE in place of blank cards.
// On failure no file is left behind.
Status WriteFitsFile(const std::string& fileName, const ImageLst& frame, bool colorCamera,
                     std::uint8_t* fitsBuffer, const FitsObservation* observation = nullptr);
// The same with a buffer of fitsBufferBytes (see FitsBufferBytesFor).
Status WriteFitsFile(const std::string& fileName, const ImageLst& frame, bool colorCamera,
                     std::uint8_t* fitsBuffer, std::size_t fitsBufferBytes,
                     const FitsObservation* observation);

} // namespace orbicap
