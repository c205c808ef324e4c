/*
 * Reduces a frame to three kinds of figures: the lowest and highest sample of each 32 x 16 cell,
 * the summed squares of neighbour differences and of brightness above the sky over a box, and the
 * brightness-weighted column and row moments above a threshold. Each has a portable template form
 * that reads samples one at a time. On x86-64 there are SSE2 forms for 8-bit frames, and an AVX2
 * form for 8-bit cell extremes that is taken only when HasByteShuffle256 reports true. The public
 * entry points choose a form per frame and hand any columns left over by whole vectors to the
 * portable loops. Cells read every second row, so a full cell gives 32 x 8 = 256 samples.
 */
#include "pipeline/FrameQualityKernels.h"

#include "pipeline/CpuFeatures.h"
#include "pipeline/FrameQuality.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
// Every x86-64 processor has SSE2, so the 128-bit forms need no run-time check.
#define ORBICAP_QUALITY_SSE2 1
#endif

namespace orbicap::quality {

namespace {

static_assert(std::endian::native == std::endian::little,
              "16-bit frames hold little-endian samples and are read in place");

// memcpy reads a sample at any byte address without alignment or aliasing trouble, which matters
// for 16-bit words in a byte buffer.
template <typename T> T SampleAt(const std::uint8_t* pixels, std::size_t index) {
    T value;
    std::memcpy(&value, pixels + index * sizeof(T), sizeof(T));
    return value;
}

// Computed in size_t so that y times Width cannot overflow an int on a large frame.
std::size_t Index(const FrameView& frame, int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.Width) +
           static_cast<std::size_t>(x);
}

int CellCount(int pixels, int side) {
    return (pixels + side - 1) / side;
}

// The kernels overwrite every cell; the fill values are only the neutral start for a minimum and a
// maximum.
void ShapeGrid(const FrameView& frame, CellGrid& grid) {
    grid.Columns = CellCount(frame.Width, kCellWidth);
    grid.Rows = CellCount(frame.Height, kCellHeight);
    const auto cells = static_cast<std::size_t>(grid.Columns) * grid.Rows;
    grid.Min.assign(cells, 0xFFFF);
    grid.Max.assign(cells, 0);
}

// Cells from column firstColumn on, each kept in registers while it is read.
template <typename T> void CellExtremesOf(const FrameView& frame, CellGrid& grid, int firstColumn) {
    // firstColumn is 0 or a cell boundary, so each x0 below starts a cell, and the next x0 is the
    // start of the following one.
    for (int cy = 0; cy < grid.Rows; ++cy) {
        const int yEnd = std::min(frame.Height, (cy + 1) * kCellHeight);
        for (int x0 = firstColumn; x0 < frame.Width; x0 = (x0 / kCellWidth + 1) * kCellWidth) {
            const int xEnd = std::min(frame.Width, (x0 / kCellWidth + 1) * kCellWidth);
            // All ones of T: 255 or 65535, so the first sample read replaces it.
            T low = static_cast<T>(~T{0});
            T high = 0;
            // Every second row only, matching the vector forms so that all forms give the same
            // grid.
            for (int y = cy * kCellHeight; y < yEnd; y += 2)
                for (int x = x0; x < xEnd; ++x) {
                    const T v = SampleAt<T>(frame.Pixels, Index(frame, x, y));
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            const std::size_t cell = static_cast<std::size_t>(cy) * grid.Columns +
                                     static_cast<std::size_t>(x0 / kCellWidth);
            grid.Min[cell] = low;
            grid.Max[cell] = high;
        }
    }
}

// firstX lets the SSE2 form hand over the columns its vectors stopped short of; xEnd and
// lastRowEnd keep x + step and y + step inside the frame, so every pixel read has both neighbours.
template <typename T>
GradientSums SumGradientsOf(const FrameView& frame, const PixelBox& box, int step, int background,
                            int firstX, int lastRowEnd) {
    GradientSums sums;
    const int xEnd = std::min(box.X1, frame.Width - step);
    for (int y = box.Y0; y < lastRowEnd; y += box.RowStep) {
        // Summed per row, then added, so each row's figures enter the totals once.
        std::uint64_t differences = 0;
        std::uint64_t brightness = 0;
        for (int x = firstX; x < xEnd; ++x) {
            // 64-bit: a difference of 16-bit samples squared passes 2^31.
            const std::int64_t v = SampleAt<T>(frame.Pixels, Index(frame, x, y));
            const std::int64_t right = SampleAt<T>(frame.Pixels, Index(frame, x + step, y)) - v;
            const std::int64_t below = SampleAt<T>(frame.Pixels, Index(frame, x, y + step)) - v;
            // The lift may be negative; only its square counts, as in the vector form's absolute
            // difference.
            const std::int64_t lift = v - background;
            differences += static_cast<std::uint64_t>(right * right + below * below);
            brightness += static_cast<std::uint64_t>(lift * lift);
        }
        sums.Differences += differences;
        sums.Brightness += brightness;
        // Zero rather than negative when firstX is already past xEnd, as when the box ends within
        // step columns of the right edge.
        sums.Samples += static_cast<std::uint64_t>(std::max(0, xEnd - firstX));
    }
    return sums;
}

// One row y. A pixel weighs v - threshold when above the threshold. Example with threshold 20:
// samples 25 at x = 10 and 30 at x = 11 weigh 5 and 10, so Weight is 15, WeightX is 50 + 110 =
// 160, and the centre column is 160 / 15, about 10.67.
template <typename T>
WeightSums SumWeightsOf(const FrameView& frame, const PixelBox& box, int threshold, int firstX,
                        int y) {
    WeightSums sums;
    for (int x = firstX; x < box.X1; ++x) {
        const int v = SampleAt<T>(frame.Pixels, Index(frame, x, y));
        if (v <= threshold)
            continue;
        const auto w = static_cast<std::uint64_t>(v - threshold);
        sums.Weight += w;
        sums.WeightX += w * static_cast<std::uint64_t>(x);
        sums.WeightY += w * static_cast<std::uint64_t>(y);
    }
    return sums;
}

void Add(WeightSums& to, const WeightSums& more) {
    to.Weight += more.Weight;
    to.WeightX += more.WeightX;
    to.WeightY += more.WeightY;
}

// Rows stop step short of the bottom so that the row below exists: 480 rows with step 2 end at row
// 477.
int GradientRowsEnd(const FrameView& frame, const PixelBox& box, int step) {
    return std::min(box.Y1, frame.Height - step);
}

#ifdef ORBICAP_QUALITY_SSE2

// Unaligned, since rows and box columns start at any byte.
__m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// One of the two saturated subtractions is zero, the other is the distance: 10 and 30 give 0 OR 20
// = 20. Its square equals the signed difference squared.
__m128i AbsDiff(__m128i a, __m128i b) {
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

// Sum of the squares of 16 byte values, in four 32-bit lanes.
__m128i SquareSum(__m128i bytes) {
    // Each lane ends with four squares, at most 4 x 255 x 255 = 260100.
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    return _mm_add_epi32(_mm_madd_epi16(low, low), _mm_madd_epi16(high, high));
}

// Lanes are read as unsigned and added in 64 bits.
std::uint64_t LaneTotal(__m128i lanes) {
    alignas(16) std::uint32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), lanes);
    return std::uint64_t{v[0]} + v[1] + v[2] + v[3];
}

// The lowest and highest byte of low and high, reduced at once: the lowest
// as it is, the highest inverted, each in one half of the vector.
std::pair<int, int> Extremes(__m128i low, __m128i high) {
    low = _mm_min_epu8(low, _mm_srli_si128(low, 8));
    high = _mm_max_epu8(high, _mm_srli_si128(high, 8));
    // Inverting turns the highest byte into the lowest, so one chain of minimums serves both: 200
    // becomes 55, and 255 - 55 gives 200 back. The 64-bit shifts below stay within each half, so
    // the two results do not mix.
    __m128i both = _mm_unpacklo_epi64(low, _mm_xor_si128(high, _mm_set1_epi8(-1)));
    both = _mm_min_epu8(both, _mm_srli_epi64(both, 32));
    both = _mm_min_epu8(both, _mm_srli_epi64(both, 16));
    both = _mm_min_epu8(both, _mm_srli_epi64(both, 8));
    return {_mm_cvtsi128_si32(both) & 0xFF,
            255 - (_mm_cvtsi128_si32(_mm_unpackhi_epi64(both, both)) & 0xFF)};
}

// A last cell of the cell row cy cut short by the frame's edge: whole
// vectors, then singly.
void EdgeCellExtremes8(const FrameView& frame, CellGrid& grid, int cy, int x0) {
    const int yEnd = std::min(frame.Height, (cy + 1) * kCellHeight);
    // Whole vectors up to here, single bytes after: Width 752 with x0 736 leaves 16 bytes and one
    // vector; Width 750 leaves 14 bytes, all read singly.
    const int vectorEnd = x0 + (frame.Width - x0) / 16 * 16;
    // If no vector fits, these starts give 255 and 0 from Extremes, and the min and max with the
    // single bytes leave those alone; the rest values are neutral in the same way when no single
    // bytes remain.
    __m128i low = _mm_set1_epi8(-1);
    __m128i high = _mm_setzero_si128();
    int lowRest = 255, highRest = 0;
    for (int y = cy * kCellHeight; y < yEnd; y += 2) {
        const std::uint8_t* row = frame.Pixels + Index(frame, 0, y);
        for (int x = x0; x < vectorEnd; x += 16) {
            const __m128i v = Load(row + x);
            low = _mm_min_epu8(low, v);
            high = _mm_max_epu8(high, v);
        }
        for (int x = vectorEnd; x < frame.Width; ++x) {
            lowRest = std::min<int>(lowRest, row[x]);
            highRest = std::max<int>(highRest, row[x]);
        }
    }
    const auto [lowest, highest] = Extremes(low, high);
    const std::size_t cell = static_cast<std::size_t>(cy) * grid.Columns + x0 / kCellWidth;
    grid.Min[cell] = static_cast<std::uint16_t>(std::min(lowest, lowRest));
    grid.Max[cell] = static_cast<std::uint16_t>(std::max(highest, highRest));
}

void StoreCell(CellGrid& grid, int cy, int cx, __m128i low, __m128i high) {
    const auto [lowest, highest] = Extremes(low, high);
    const std::size_t cell = static_cast<std::size_t>(cy) * grid.Columns + cx;
    grid.Min[cell] = static_cast<std::uint16_t>(lowest);
    grid.Max[cell] = static_cast<std::uint16_t>(highest);
}

void CellExtremes8(const FrameView& frame, CellGrid& grid) {
    // A full cell row is two 16-byte loads; a frame 752 wide has 23 full cells and one 16-pixel
    // edge cell at 736.
    const int fullColumns = frame.Width / kCellWidth;
    for (int cy = 0; cy < grid.Rows; ++cy) {
        const int yEnd = std::min(frame.Height, (cy + 1) * kCellHeight);
        for (int cx = 0; cx < fullColumns; ++cx) {
            __m128i low = _mm_set1_epi8(-1);
            __m128i high = _mm_setzero_si128();
            for (int y = cy * kCellHeight; y < yEnd; y += 2) {
                const std::uint8_t* p = frame.Pixels + Index(frame, cx * kCellWidth, y);
                const __m128i a = Load(p);
                const __m128i b = Load(p + 16);
                low = _mm_min_epu8(low, _mm_min_epu8(a, b));
                high = _mm_max_epu8(high, _mm_max_epu8(a, b));
            }
            StoreCell(grid, cy, cx, low, high);
        }
        if (fullColumns * kCellWidth < frame.Width)
            EdgeCellExtremes8(frame, grid, cy, fullColumns * kCellWidth);
    }
}

// A cell row is one 32-byte vector: half the instructions of the 16-byte
// form. Groups of Width neighbouring cells are read together, each row of
// the group in one run of bytes, their extremes held in registers.
static_assert(kCellWidth == 32);
// Each sampled row is loaded as Width 32-byte vectors, one per cell. At the end each 256-bit
// accumulator is folded to 128 bits by min or max of its halves and stored like a 16-byte result.
// The target attribute lets it compile without AVX2 enabled for the whole build.
template <int Width>
__attribute__((target("avx2"))) inline void CellGroup8Wide(const FrameView& frame, CellGrid& grid,
                                                           int cy, int cx0) {
    __m256i low[Width];
    __m256i high[Width];
    for (int k = 0; k < Width; ++k) {
        low[k] = _mm256_set1_epi8(-1);
        high[k] = _mm256_setzero_si256();
    }
    const int yEnd = std::min(frame.Height, (cy + 1) * kCellHeight);
    for (int y = cy * kCellHeight; y < yEnd; y += 2) {
        const std::uint8_t* p = frame.Pixels + Index(frame, cx0 * kCellWidth, y);
        for (int k = 0; k < Width; ++k) {
            const __m256i v =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k * kCellWidth));
            low[k] = _mm256_min_epu8(low[k], v);
            high[k] = _mm256_max_epu8(high[k], v);
        }
    }
    for (int k = 0; k < Width; ++k)
        StoreCell(
            grid, cy, cx0 + k,
            _mm_min_epu8(_mm256_castsi256_si128(low[k]), _mm256_extracti128_si256(low[k], 1)),
            _mm_max_epu8(_mm256_castsi256_si128(high[k]), _mm256_extracti128_si256(high[k], 1)));
}

__attribute__((target("avx2"))) void CellExtremes8Wide(const FrameView& frame, CellGrid& grid) {
    // Pairs measured fastest: 4.1 us a 752 x 480 frame against 4.8 us for
    // the 16-byte form; wider groups were slower.
    constexpr int kGroup = 2;
    const int fullColumns = frame.Width / kCellWidth;
    for (int cy = 0; cy < grid.Rows; ++cy) {
        // Pairs first, then one single cell if the count is odd: 23 full cells give 11 pairs and
        // one single, then the edge cell.
        int cx = 0;
        for (; cx + kGroup <= fullColumns; cx += kGroup)
            CellGroup8Wide<kGroup>(frame, grid, cy, cx);
        for (; cx < fullColumns; ++cx)
            CellGroup8Wide<1>(frame, grid, cy, cx);
        if (fullColumns * kCellWidth < frame.Width)
            EdgeCellExtremes8(frame, grid, cy, fullColumns * kCellWidth);
    }
}

// The same for 16-bit samples, two vectors per cell row. SSE2 compares 16-bit
// lanes as signed numbers; flipping the top bit keeps the unsigned order.
void CellExtremes16(const FrameView& frame, CellGrid& grid) {
    const int fullColumns = frame.Width / kCellWidth;
    // XOR with 0x8000 maps 0 to -32768 and 65535 to 32767, keeping the order; the same XOR maps
    // the results back.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    // Shifting by 8, 4 and 2 bytes folds the eight lanes so that lane 0 holds the result.
    auto lowest = [](__m128i v) {
        v = _mm_min_epi16(v, _mm_srli_si128(v, 8));
        v = _mm_min_epi16(v, _mm_srli_si128(v, 4));
        v = _mm_min_epi16(v, _mm_srli_si128(v, 2));
        return v;
    };
    auto highest = [](__m128i v) {
        v = _mm_max_epi16(v, _mm_srli_si128(v, 8));
        v = _mm_max_epi16(v, _mm_srli_si128(v, 4));
        v = _mm_max_epi16(v, _mm_srli_si128(v, 2));
        return v;
    };
    for (int cy = 0; cy < grid.Rows; ++cy) {
        const int yEnd = std::min(frame.Height, (cy + 1) * kCellHeight);
        for (int cx = 0; cx < fullColumns; ++cx) {
            // The largest and smallest signed values, the neutral starts after the flip.
            __m128i low = _mm_set1_epi16(0x7FFF);
            __m128i high = _mm_set1_epi16(static_cast<short>(0x8000));
            for (int y = cy * kCellHeight; y < yEnd; y += 2) {
                const std::uint8_t* p = frame.Pixels + 2 * Index(frame, cx * kCellWidth, y);
                // 32 samples of 2 bytes are 64 bytes, four vectors per sampled row.
                for (int part = 0; part < 4; ++part) {
                    const __m128i v = _mm_xor_si128(Load(p + 16 * part), flip);
                    low = _mm_min_epi16(low, v);
                    high = _mm_max_epi16(high, v);
                }
            }
            const std::size_t cell = static_cast<std::size_t>(cy) * grid.Columns + cx;
            grid.Min[cell] =
                static_cast<std::uint16_t>((_mm_cvtsi128_si32(lowest(low)) & 0xFFFF) ^ 0x8000);
            grid.Max[cell] =
                static_cast<std::uint16_t>((_mm_cvtsi128_si32(highest(high)) & 0xFFFF) ^ 0x8000);
        }
    }
    // The part column of every cell row at once, in the portable form, starting at its boundary.
    if (fullColumns * kCellWidth < frame.Width)
        CellExtremesOf<std::uint16_t>(frame, grid, fullColumns * kCellWidth);
}

GradientSums SumGradients8(const FrameView& frame, const PixelBox& box, int step, int background) {
    GradientSums sums;
    const int xEnd = std::min(box.X1, frame.Width - step);
    const int rowsEnd = GradientRowsEnd(frame, box, step);
    // Clamped because the level must fit a byte lane; squaring its absolute difference gives the
    // same lift squared as the portable form.
    const __m128i level = _mm_set1_epi8(static_cast<char>(std::clamp(background, 0, 255)));
    // The largest whole number of 16-pixel runs from box.X0 within xEnd: X0 100 and xEnd 160 give
    // 148, vectors at 100, 116 and 132, and columns 148 to 159 for the portable loop.
    int vectorEnd = box.X0;
    while (vectorEnd + 16 <= xEnd)
        vectorEnd += 16;
    for (int y = box.Y0; y < rowsEnd; y += box.RowStep) {
        const std::uint8_t* row = frame.Pixels + Index(frame, 0, y);
        // The row step rows down, for the vertical difference.
        const std::uint8_t* below = row + static_cast<std::size_t>(step) * frame.Width;
        __m128i differences = _mm_setzero_si128();
        __m128i brightness = _mm_setzero_si128();
        for (int x = box.X0; x < vectorEnd; x += 16) {
            const __m128i v = Load(row + x);
            differences = _mm_add_epi32(differences, SquareSum(AbsDiff(v, Load(row + x + step))));
            differences = _mm_add_epi32(differences, SquareSum(AbsDiff(v, Load(below + x))));
            brightness = _mm_add_epi32(brightness, SquareSum(AbsDiff(v, level)));
        }
        sums.Differences += LaneTotal(differences);
        sums.Brightness += LaneTotal(brightness);
        sums.Samples += static_cast<std::uint64_t>(vectorEnd - box.X0);
    }
    // The tail columns of all rows in one further pass, their sums added to the vector ones.
    if (vectorEnd < xEnd) {
        const GradientSums rest =
            SumGradientsOf<std::uint8_t>(frame, box, step, background, vectorEnd, rowsEnd);
        sums.Differences += rest.Differences;
        sums.Brightness += rest.Brightness;
        sums.Samples += rest.Samples;
    }
    return sums;
}

WeightSums SumWeights8(const FrameView& frame, const PixelBox& box, int threshold) {
    WeightSums sums;
    // No 8-bit sample can exceed 255, so the sums stay zero and ObjectCentre finds no centre.
    if (threshold >= 255)
        return sums;
    // Negative thresholds are raised to 0; the saturated subtraction below then gives v -
    // threshold above it and 0 elsewhere, as the portable test does.
    const __m128i level = _mm_set1_epi8(static_cast<char>(std::max(threshold, 0)));
    const __m128i zero = _mm_setzero_si128();
    const __m128i sixteen = _mm_set1_epi16(16);
    int vectorEnd = box.X0;
    while (vectorEnd + 16 <= box.X1)
        vectorEnd += 16;
    for (int y = box.Y0; y < box.Y1; y += box.RowStep) {
        const std::uint8_t* row = frame.Pixels + Index(frame, 0, y);
        __m128i weight = _mm_setzero_si128();
        __m128i weightX = _mm_setzero_si128();
        // Column numbers of the 16 pixels of a vector as 16-bit lanes, moved on by 16 each vector.
        __m128i xLow = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
        __m128i xHigh = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i start = _mm_set1_epi16(static_cast<short>(box.X0));
        xLow = _mm_add_epi16(xLow, start);
        xHigh = _mm_add_epi16(xHigh, start);
        for (int x = box.X0; x < vectorEnd; x += 16) {
            const __m128i w = _mm_subs_epu8(Load(row + x), level);
            // The sum of absolute differences from zero adds each half's eight weights into a
            // 64-bit lane.
            weight = _mm_add_epi64(weight, _mm_sad_epu8(w, zero));
            weightX = _mm_add_epi32(weightX, _mm_madd_epi16(_mm_unpacklo_epi8(w, zero), xLow));
            weightX = _mm_add_epi32(weightX, _mm_madd_epi16(_mm_unpackhi_epi8(w, zero), xHigh));
            xLow = _mm_add_epi16(xLow, sixteen);
            xHigh = _mm_add_epi16(xHigh, sixteen);
        }
        alignas(16) std::uint64_t w2[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(w2), weight);
        const std::uint64_t rowWeight = w2[0] + w2[1];
        sums.Weight += rowWeight;
        sums.WeightX += LaneTotal(weightX);
        // Every pixel of the row shares y, so the row's weight times y is its row moment.
        sums.WeightY += rowWeight * static_cast<std::uint64_t>(y);
        if (vectorEnd < box.X1)
            Add(sums, SumWeightsOf<std::uint8_t>(frame, box, threshold, vectorEnd, y));
    }
    return sums;
}

// The vector forms: 16-bit frames have one, 8-bit frames the 16-byte or,
// where Wide, the 32-byte one.
template <bool Wide> void CellExtremesVector(const FrameView& frame, CellGrid& grid) {
    // 16-bit frames take the one 16-bit form whatever Wide says.
    ShapeGrid(frame, grid);
    if (frame.Is16Bit)
        CellExtremes16(frame, grid);
    else if constexpr (Wide)
        CellExtremes8Wide(frame, grid);
    else
        CellExtremes8(frame, grid);
}

// Column positions are multiplied as signed 16-bit values and a row's
// moments summed in 32-bit lanes.
bool FitsVectorWeights(const FrameView& frame) {
    // Width 4096 keeps every column within a signed 16-bit lane; a row is then 256 vectors, each
    // adding to a lane at most four products of 255 x 4095, about 1.07e9 in all, below 2^31.
    return frame.Width <= 4096;
}

#endif

} // namespace

void CellExtremesPortable(const FrameView& frame, CellGrid& grid) {
    ShapeGrid(frame, grid);
    if (frame.Is16Bit)
        CellExtremesOf<std::uint16_t>(frame, grid, 0);
    else
        CellExtremesOf<std::uint8_t>(frame, grid, 0);
}

void CellExtremes(const FrameView& frame, CellGrid& grid) {
#ifdef ORBICAP_QUALITY_SSE2
    // The 32-byte form only when HasByteShuffle256 reports true.
    if (HasByteShuffle256())
        CellExtremesVector<true>(frame, grid);
    else
        CellExtremesVector<false>(frame, grid);
#else
    CellExtremesPortable(frame, grid);
#endif
}

std::vector<CellExtremesFn> CellExtremesVariants() {
    // Every form this machine can run, portable first, so that the same frame can be put through
    // each.
    std::vector<CellExtremesFn> variants{&CellExtremesPortable};
#ifdef ORBICAP_QUALITY_SSE2
    variants.push_back(&CellExtremesVector<false>);
    if (HasByteShuffle256())
        variants.push_back(&CellExtremesVector<true>);
#endif
    return variants;
}

GradientSums SumGradientsPortable(const FrameView& frame, const PixelBox& box, int step,
                                  int background) {
    const int rowsEnd = GradientRowsEnd(frame, box, step);
    if (frame.Is16Bit)
        return SumGradientsOf<std::uint16_t>(frame, box, step, background, box.X0, rowsEnd);
    return SumGradientsOf<std::uint8_t>(frame, box, step, background, box.X0, rowsEnd);
}

GradientSums SumGradients(const FrameView& frame, const PixelBox& box, int step, int background) {
#ifdef ORBICAP_QUALITY_SSE2
    // 16-bit frames have no vector gradient form and always take the portable one.
    if (!frame.Is16Bit)
        return SumGradients8(frame, box, step, background);
#endif
    return SumGradientsPortable(frame, box, step, background);
}

WeightSums SumWeightsPortable(const FrameView& frame, const PixelBox& box, int threshold) {
    WeightSums sums;
    for (int y = box.Y0; y < box.Y1; y += box.RowStep)
        Add(sums, frame.Is16Bit ? SumWeightsOf<std::uint16_t>(frame, box, threshold, box.X0, y)
                                : SumWeightsOf<std::uint8_t>(frame, box, threshold, box.X0, y));
    return sums;
}

WeightSums SumWeights(const FrameView& frame, const PixelBox& box, int threshold) {
#ifdef ORBICAP_QUALITY_SSE2
    // The vector form only for 8-bit frames no wider than 4096 pixels; the rest are weighed one
    // sample at a time.
    if (!frame.Is16Bit && FitsVectorWeights(frame))
        return SumWeights8(frame, box, threshold);
#endif
    return SumWeightsPortable(frame, box, threshold);
}

} // namespace orbicap::quality
