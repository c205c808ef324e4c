/*
 * Turns grey frames into three-byte B, G, R pixels, and reduces 16-bit words in place to the 8
 * bits that are expanded. Each public call picks the SSSE3 path when the processor reports 128-bit
 * byte shuffles; that path handles 16 samples per step and hands the rest, fewer than 16, to the
 * scalar loop, which is also the whole path on other targets.
 */
#include "recording/GreyToBgr.h"

#include "pipeline/CpuFeatures.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orbicap {

namespace {

void ExpandScalar(const std::uint8_t* grey, std::size_t count, std::uint8_t* bgr) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t g = grey[k];
        bgr[3 * k] = g;
        bgr[3 * k + 1] = g;
        bgr[3 * k + 2] = g;
    }
}

void ReduceScalar(std::uint8_t* words, std::size_t count, std::uint8_t* bgr, unsigned shift) {
    for (std::size_t k = 0; k < count; ++k) {
        // With bits 12 the shift is 4: the word 0x0ABC becomes 0x00AB, is written back, and 0xAB
        // goes out three times; only the low byte of value is expanded.
        const unsigned value = (words[2 * k] | (words[2 * k + 1] << 8u)) >> shift;
        words[2 * k] = static_cast<std::uint8_t>(value);
        words[2 * k + 1] = static_cast<std::uint8_t>(value >> 8u);
        const std::uint8_t g = static_cast<std::uint8_t>(value);
        bgr[3 * k] = g;
        bgr[3 * k + 1] = g;
        bgr[3 * k + 2] = g;
    }
}

#if defined(__x86_64__)
// Sixteen grey samples become 48 bytes through three byte shuffles; a frame
// then costs about as much as copying the rendered bytes.
__attribute__((target("ssse3"))) inline void StoreExpanded(__m128i grey, std::uint8_t* bgr) {
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i third =
        _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    auto* out = reinterpret_cast<__m128i*>(bgr);
    _mm_storeu_si128(out, _mm_shuffle_epi8(grey, first));
    _mm_storeu_si128(out + 1, _mm_shuffle_epi8(grey, second));
    _mm_storeu_si128(out + 2, _mm_shuffle_epi8(grey, third));
}

__attribute__((target("ssse3"))) void ExpandShuffled(const std::uint8_t* grey, std::size_t count,
                                                     std::uint8_t* bgr) {
    std::size_t k = 0;
    for (; k + 16 <= count; k += 16)
        StoreExpanded(_mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + k)), bgr + 3 * k);
    ExpandScalar(grey + k, count - k, bgr + 3 * k);
}

__attribute__((target("ssse3"))) void ReduceShuffled(std::uint8_t* words, std::size_t count,
                                                     std::uint8_t* bgr, unsigned shift) {
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    // _mm_srl_epi16 takes its count from a register, so one shift from 0 to 8 serves every step.
    const __m128i by = _mm_cvtsi32_si128(static_cast<int>(shift));
    std::size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        auto* in = reinterpret_cast<__m128i*>(words + 2 * k);
        const __m128i a = _mm_srl_epi16(_mm_loadu_si128(in), by);
        const __m128i b = _mm_srl_epi16(_mm_loadu_si128(in + 1), by);
        // The shifted words are stored back before expansion, the same in-place result
        // ReduceScalar leaves.
        _mm_storeu_si128(in, a);
        _mm_storeu_si128(in + 1, b);
        // Masking to the low byte first keeps packus from saturating: a shifted word 0x0123 would
        // pack to 0xFF, but masked it gives 0x23, as the scalar cast does.
        StoreExpanded(_mm_packus_epi16(_mm_and_si128(a, lowByte), _mm_and_si128(b, lowByte)),
                      bgr + 3 * k);
    }
    ReduceScalar(words + 2 * k, count - k, bgr + 3 * k, shift);
}
#endif

} // namespace

void ExpandGreyToBgr(const std::uint8_t* grey, std::size_t count, std::uint8_t* bgr) {
#if defined(__x86_64__)
    if (HasByteShuffle128())
        return ExpandShuffled(grey, count, bgr);
#endif
    ExpandScalar(grey, count, bgr);
}

void ReduceAndExpandTenBit(std::uint8_t* words, std::size_t count, std::uint8_t* bgr) {
    ReduceAndExpandWords(words, count, bgr, 10);
}

void ReduceAndExpandWords(std::uint8_t* words, std::size_t count, std::uint8_t* bgr, int bits) {
    // Bits are clamped to 8..16: 10 gives a shift of 2, 4 gives 0 and 20 gives 8.
    const unsigned shift = static_cast<unsigned>(std::clamp(bits, 8, 16) - 8);
#if defined(__x86_64__)
    if (HasByteShuffle128())
        return ReduceShuffled(words, count, bgr, shift);
#endif
    ReduceScalar(words, count, bgr, shift);
}

void ShiftWordsDown(std::uint8_t* words, std::size_t count, int by) {
    // A shift of zero or less leaves the words as they are.
    if (by <= 0)
        return;
    for (std::size_t k = 0; k < count; ++k) {
        const unsigned value =
            (words[2 * k] | (words[2 * k + 1] << 8u)) >> static_cast<unsigned>(by);
        words[2 * k] = static_cast<std::uint8_t>(value);
        words[2 * k + 1] = static_cast<std::uint8_t>(value >> 8u);
    }
}

} // namespace orbicap
