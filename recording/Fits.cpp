/*
 * Writes one frame as a FITS file: a header block filled card by card, the samples, and zero
 * padding to a whole block. 16-bit samples are first turned into big-endian words in the caller's
 * buffer, by an AVX2 path where the processor has it and a byte loop otherwise. The file is
 * written through one CheckedFile Create, Write, Close chain.
 */
#include "Fits.h"

#include "CheckedFile.h"
#include "pipeline/CpuFeatures.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orbicap {

namespace {

constexpr std::size_t kBlockBytes = 2880;
constexpr std::size_t kCardBytes = 80;

// Fixed-format card: keyword in columns 1-8, "= " in 9-10, the value right
// aligned in columns 11-30, blanks to column 80.
void PutCard(char* card, const char* keyword, const char* value) {
    // Keyword and value are copied without their terminators, so the blanks the card was filled
    // with stay around them; a three-digit value such as NAXIS1 752 lands at offsets 27 to 29.
    std::memcpy(card, keyword, std::strlen(keyword));
    card[8] = '=';
    const std::size_t length = std::strlen(value);
    std::memcpy(card + 30 - length, value, length);
}

void PutCard(char* card, const char* keyword, long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    PutCard(card, keyword, text);
}

// FITS stores signed big-endian words; v - 32768 modulo 2^16 is v with the top
// bit flipped (flip 0x8000), for BZERO 32768; with BZERO 0 the words are only
// swapped (flip 0). Source and target may be the same memory (each step
// reads its words before it writes them).
void ConvertPortable(const std::uint8_t* source, std::uint8_t* target, std::size_t samples,
                     std::uint16_t flip) {
    for (std::size_t i = 0; i < samples; ++i) {
        std::uint16_t v;
        std::memcpy(&v, source + 2 * i, 2);
        v = static_cast<std::uint16_t>(v ^ flip);
        v = static_cast<std::uint16_t>((v >> 8) | (v << 8));
        std::memcpy(target + 2 * i, &v, 2);
    }
}

#if defined(__x86_64__)
// 32 words per step; measured a quarter faster than what the compiler makes
// of the loop above for the baseline processor.
__attribute__((target("avx2"))) void ConvertWide(const std::uint8_t* source, std::uint8_t* target,
                                                 std::size_t samples, std::uint16_t topBit) {
    const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1,
                                          0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    // The top bit, now in the first byte.
    const __m256i flip = _mm256_set1_epi16(static_cast<short>(topBit >> 8));
    std::size_t i = 0;
    // Each step loads both 32-byte halves before storing either, so target may equal source, as it
    // does for colour frames.
    for (; i + 32 <= samples; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 2 * i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 2 * i + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 2 * i),
                            _mm256_xor_si256(_mm256_shuffle_epi8(a, swap), flip));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 2 * i + 32),
                            _mm256_xor_si256(_mm256_shuffle_epi8(b, swap), flip));
    }
    // The last words, fewer than 32, go through the byte loop.
    ConvertPortable(source + 2 * i, target + 2 * i, samples - i, topBit);
}
#endif

void ConvertTo16BitFits(const std::uint8_t* source, std::uint8_t* target, std::size_t samples,
                        std::uint16_t flip) {
#if defined(__x86_64__)
    if (HasByteShuffle256())
        return ConvertWide(source, target, samples, flip);
#endif
    ConvertPortable(source, target, samples, flip);
}

Status Refuse(const std::string& fileName, const char* reason) {
    return Status::Failure("Cannot write " + fileName + ": " + reason);
}

} // namespace

std::size_t FitsBufferBytesFor(const ImageLst& frame, bool colorCamera) {
    const std::size_t width = frame.Width > 0 ? static_cast<std::size_t>(frame.Width) : 0;
    const std::size_t rows = frame.Height > 0 ? static_cast<std::size_t>(frame.Height) : 0;
    const std::size_t height = colorCamera && rows > 0 ? rows - 1 : rows;
    // Colour frames lose one row, and every sample counts 2 bytes whatever the depth. A mono 1920
    // x 1080 frame needs 4,147,200 bytes, above the default; a colour 752 x 480 frame needs
    // 2,161,248 and gets kFitsBufferBytes.
    return std::max(kFitsBufferBytes, width * height * (colorCamera ? 3 : 1) * 2);
}

bool FitsNeedsOffset(const ImageLst& frame) {
    // Only a known native depth of 1 to 15 bits stores the words unoffset; NativeBits 0 or 16 and
    // above gets BZERO 32768, and 8-bit frames never do.
    return frame.Is16Bit && !(frame.NativeBits > 0 && frame.NativeBits < 16);
}

Status WriteFitsFile(const std::string& fileName, const ImageLst& frame, bool colorCamera,
                     std::uint8_t* fitsBuffer, const FitsObservation* observation) {
    return WriteFitsFile(fileName, frame, colorCamera, fitsBuffer, kFitsBufferBytes, observation);
}

Status WriteFitsFile(const std::string& fileName, const ImageLst& frame, bool colorCamera,
                     std::uint8_t* fitsBuffer, std::size_t fitsBufferBytes,
                     const FitsObservation* observation) {
    const std::size_t width = frame.Width > 0 ? static_cast<std::size_t>(frame.Width) : 0;
    const std::size_t rows = frame.Height > 0 ? static_cast<std::size_t>(frame.Height) : 0;
    const std::size_t height = colorCamera && rows > 0 ? rows - 1 : rows;
    const std::size_t samples = width * height * (colorCamera ? 3 : 1);
    const std::size_t sampleBytes = frame.Is16Bit ? 2 : 1;
    const std::size_t dataBytes = samples * sampleBytes;
    // A nonpositive width or height, or a colour frame of one row, gives zero samples; colour
    // frames are read only from fitsBuffer, so only mono frames need Data.
    if (samples == 0 || (!colorCamera && !frame.Data)) {
        return Refuse(fileName, "the frame is empty");
    }
    // The buffer is the data source for colour frames and the conversion target for 16-bit ones,
    // so either case needs it to hold all dataBytes.
    if ((colorCamera || frame.Is16Bit) && (!fitsBuffer || dataBytes > fitsBufferBytes)) {
        return Refuse(fileName, "the frame does not fit the conversion buffer");
    }

    std::array<char, kBlockBytes> header;
    header.fill(' ');
    char* card = header.data();
    PutCard(card, "SIMPLE", "T");
    PutCard(card += kCardBytes, "BITPIX", frame.Is16Bit ? 16L : 8L);
    PutCard(card += kCardBytes, "NAXIS", colorCamera ? 3L : 2L);
    PutCard(card += kCardBytes, "NAXIS1", static_cast<long>(width));
    PutCard(card += kCardBytes, "NAXIS2", static_cast<long>(height));
    if (colorCamera) {
        PutCard(card += kCardBytes, "NAXIS3", 3L);
    }
    const bool offset = FitsNeedsOffset(frame);
    PutCard(card += kCardBytes, "BZERO", offset ? 32768L : 0L);
    PutCard(card += kCardBytes, "BSCALE", "1.0");
    if (observation) {
        PutObservationCards(card += kCardBytes, *observation);
        // card now points at the last observation card, so the increment before END moves past
        // them all.
        card += (ObservationCardCount(*observation) - 1) * kCardBytes;
    }
    // At most 8 structural cards, 6 observation cards and END make 15 of a block's 36, so the
    // header fits one block.
    std::memcpy(card += kCardBytes, "END", 3);
    // The cards after END stay blank up to the end of the block.

    const std::uint8_t* source = colorCamera ? fitsBuffer : frame.Data.get();
    const std::uint8_t* data = source;
    if (frame.Is16Bit) {
        // For colour frames source and target are both fitsBuffer, so the conversion runs in
        // place; for mono it reads the frame's data, which stays unchanged.
        ConvertTo16BitFits(source, fitsBuffer, samples, offset ? 0x8000 : 0);
        data = fitsBuffer;
    }
    static const std::array<std::uint8_t, kBlockBytes> zeros{};
    // 2,161,248 data bytes leave 1,248 in the last block, so 1,632 zero bytes follow; a whole
    // number of blocks gets 0, not 2880, through the outer modulo.
    const std::size_t fill = (kBlockBytes - dataBytes % kBlockBytes) % kBlockBytes;

    CheckedFile file;
    if (file.Create(fileName) && file.Write(header.data(), header.size()) &&
        file.Write(data, dataBytes) && file.Write(zeros.data(), fill) && file.Close()) {
        return Status();
    }
    const Status failed = file.Outcome();
    file.Discard();
    return failed;
}

} // namespace orbicap
