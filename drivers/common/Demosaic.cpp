/*
 * Bilinear demosaic of an RGGB mosaic (red at even row, even column), computed one output row at a
 * time: RowDemosaic reads the rows above, at and below y, fills per-column red, green and blue
 * ints, and the entry points copy them out either interleaved as blue, green, red bytes or as
 * three planes. Neighbours past the frame edge are mirrored so they keep the mosaic colour. The
 * 8-bit BGR output covers the whole frame; the 16-bit BGR output and both plane outputs leave out
 * the last row, and the 16-bit BGR output also the last column.
 */
#include "Demosaic.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orbicap::drivers {

namespace {

// Mirror an index that lies one step outside [0, size): -1 -> 1 and
// size -> size - 2 keep the parity, hence the colour of the mosaic site.
int Mirror(int i, int size) {
    // For size 1 the min and max hold the result at 0, so a one-column or one-row frame reads its
    // only sample; with size 4, i = -1 gives 1 and i = 4 gives 2.
    if (i < 0)
        return std::min(-i, size - 1);
    if (i >= size)
        return std::max(2 * size - 2 - i, 0);
    return i;
}

// Mosaic sites: which colour a sample of the RGGB pattern measures.
enum Site { kRed, kGreenOnRedRow, kGreenOnBlueRow, kBlue };

// One output row of full-colour values, computed from the three mosaic rows
// around it. For the 8-bit reduction 16-bit samples are clamped to 10 bits
// first, so that a stray value cannot overflow it; planes of 16-bit samples
// keep whatever bits the camera has.
template <typename Sample> class RowDemosaic {
public:
    // limit_ caps 16-bit samples in Value; the 8-bit instance passes 0xFF, which Value never uses.
    RowDemosaic(const Sample* mosaic, int width, int height, int limit)
        : mosaic_(mosaic), width_(width), height_(height), limit_(limit),
          red_(static_cast<std::size_t>(width)), green_(static_cast<std::size_t>(width)),
          blue_(static_cast<std::size_t>(width)) {}

    void Compute(int y) {
        up_ = Row(Mirror(y - 1, height_));
        mid_ = Row(y);
        down_ = Row(Mirror(y + 1, height_));
        // Even rows hold red and green sites, odd rows green and blue.
        const bool redRow = (y & 1) == 0;
        // The two edge columns need mirrored neighbours; every other column
        // reads its neighbours directly, two sites per step.
        EdgePixel(0, redRow);
        if (width_ > 1)
            EdgePixel(width_ - 1, redRow);
        // Interior columns 1 .. width - 2 go in pairs with a single tail; width 5 on a red row
        // gives green 1 and red 2 in the loop, which stops at x = 3 because column 4 is the edge,
        // and the tail does green 3.
        int x = 1;
        if (redRow) {
            for (; x + 1 < width_ - 1; x += 2) {
                Interior<kGreenOnRedRow>(x);
                Interior<kRed>(x + 1);
            }
            if (x < width_ - 1)
                Interior<kGreenOnRedRow>(x);
        } else {
            for (; x + 1 < width_ - 1; x += 2) {
                Interior<kBlue>(x);
                Interior<kGreenOnBlueRow>(x + 1);
            }
            if (x < width_ - 1)
                Interior<kBlue>(x);
        }
    }

    const std::vector<int>& Red() const { return red_; }
    const std::vector<int>& Green() const { return green_; }
    const std::vector<int>& Blue() const { return blue_; }

private:
    // Capping 16-bit samples at limit_ keeps 1023 as the top mean, so the later shift by 2 stays
    // within a byte; 8-bit samples need no cap.
    int Value(Sample s) const {
        if constexpr (sizeof(Sample) == 1)
            return s;
        else
            return std::min<int>(s, limit_);
    }

    const Sample* Row(int y) const { return mosaic_ + static_cast<std::size_t>(y) * width_; }

    // At a green site the sample is green and red and blue are means of the nearest pair of that
    // colour; at a red or blue site green is the mean of the four edge neighbours and the other
    // colour the mean of the four diagonals.
    void Store(int x, int centre, int cross, int diagonal, int horizontal, int vertical,
               Site site) {
        int r, g, b;
        switch (site) {
        case kRed:
            r = centre, g = cross, b = diagonal;
            break;
        case kBlue:
            r = diagonal, g = cross, b = centre;
            break;
        case kGreenOnRedRow:
            r = horizontal, g = centre, b = vertical;
            break;
        default:
            r = vertical, g = centre, b = horizontal;
            break;
        }
        const auto i = static_cast<std::size_t>(x);
        red_[i] = r;
        green_[i] = g;
        blue_[i] = b;
    }

    template <Site site> void Interior(int x) {
        const int left = Value(mid_[x - 1]), right = Value(mid_[x + 1]);
        const int above = Value(up_[x]), below = Value(down_[x]);
        // Adding half the divisor before the shift rounds to nearest: 3 and 4 give (7 + 1) >> 1 =
        // 4.
        const int horizontal = (left + right + 1) >> 1;
        const int vertical = (above + below + 1) >> 1;
        int cross = 0, diagonal = 0;
        // Green sites leave cross and diagonal at 0; Store never reads them for those sites.
        if constexpr (site == kRed || site == kBlue) {
            cross = (left + right + above + below + 2) >> 2;
            diagonal = (Value(up_[x - 1]) + Value(up_[x + 1]) + Value(down_[x - 1]) +
                        Value(down_[x + 1]) + 2) >>
                       2;
        }
        Store(x, Value(mid_[x]), cross, diagonal, horizontal, vertical, site);
    }

    // Edge columns read every neighbour through Mirror and take their site from row and column
    // parity, because Interior reads x - 1 and x + 1 without mirroring.
    void EdgePixel(int x, bool redRow) {
        auto at = [this](const Sample* row, int column) {
            return Value(row[Mirror(column, width_)]);
        };
        const int left = at(mid_, x - 1), right = at(mid_, x + 1);
        const int above = at(up_, x), below = at(down_, x);
        const int cross = (left + right + above + below + 2) >> 2;
        const int diagonal =
            (at(up_, x - 1) + at(up_, x + 1) + at(down_, x - 1) + at(down_, x + 1) + 2) >> 2;
        const bool evenColumn = (x & 1) == 0;
        const Site site =
            redRow ? (evenColumn ? kRed : kGreenOnRedRow) : (evenColumn ? kGreenOnBlueRow : kBlue);
        Store(x, at(mid_, x), cross, diagonal, (left + right + 1) >> 1, (above + below + 1) >> 1,
              site);
    }

    // The mosaic is only read, and it must stay valid while Compute runs.
    const Sample* mosaic_;
    int width_, height_;
    int limit_;
    const Sample* up_ = nullptr;
    const Sample* mid_ = nullptr;
    const Sample* down_ = nullptr;
    // One int per column for each colour, sized once from width and overwritten by every Compute
    // call.
    std::vector<int> red_, green_, blue_;
};

// Interleaves the first `columns` pixels of a computed row as blue, green, red.
template <typename Sample>
void WriteBgr(const RowDemosaic<Sample>& row, std::uint8_t* out, int columns, int shift) {
    // shift 0 keeps 8-bit means; shift 2 turns 10-bit means (at most 1023) into 0..255.
    for (int x = 0; x < columns; ++x) {
        const auto i = static_cast<std::size_t>(x);
        out[3 * i] = static_cast<std::uint8_t>(row.Blue()[i] >> shift);
        out[3 * i + 1] = static_cast<std::uint8_t>(row.Green()[i] >> shift);
        out[3 * i + 2] = static_cast<std::uint8_t>(row.Red()[i] >> shift);
    }
}

template <typename Sample>
void ToPlanes(const Sample* mosaic, Sample* planes, int width, int height) {
    // With fewer than two rows planes is left untouched, since the last row is never output.
    if (width < 1 || height < 2)
        return;
    // 0xFFFF as the limit leaves 16-bit samples uncut, so the planes keep all the camera's bits;
    // in the 8-bit instance the limit is not used.
    RowDemosaic<Sample> row(mosaic, width, height, 0xFFFF);
    // plane is one colour plane's sample count: width 4, height 3 gives 8, with red at offset 0,
    // green at 8 and blue at 16.
    const std::size_t plane = static_cast<std::size_t>(width) * (height - 1);
    for (int y = 0; y < height - 1; ++y) {
        row.Compute(y);
        Sample* red = planes + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const auto i = static_cast<std::size_t>(x);
            red[i] = static_cast<Sample>(row.Red()[i]);
            red[plane + i] = static_cast<Sample>(row.Green()[i]);
            red[2 * plane + i] = static_cast<Sample>(row.Blue()[i]);
        }
    }
}

} // namespace

void DemosaicToBgr(const std::uint8_t* mosaic, std::uint8_t* bgr, int width, int height) {
    if (width < 1 || height < 1)
        return;
    RowDemosaic<std::uint8_t> row(mosaic, width, height, 0xFF);
    for (int y = 0; y < height; ++y) {
        row.Compute(y);
        WriteBgr(row, bgr + static_cast<std::size_t>(y) * 3 * width, width, 0);
    }
}

void DemosaicWordsToBgr(const std::uint16_t* mosaic, std::uint8_t* bgr, int width, int height) {
    // With fewer than two columns or rows bgr is left untouched, as the output would have no
    // pixels.
    if (width < 2 || height < 2)
        return;
    RowDemosaic<std::uint16_t> row(mosaic, width, height, 1023);
    for (int y = 0; y < height - 1; ++y) {
        row.Compute(y);
        // Each output row is width - 1 pixels, so row y starts at byte y x 3 x (width - 1), and
        // the rightmost computed column is not written.
        WriteBgr(row, bgr + static_cast<std::size_t>(y) * 3 * (width - 1), width - 1, 2);
    }
}

void DemosaicToPlanes(const std::uint8_t* mosaic, std::uint8_t* planes, int width, int height) {
    ToPlanes(mosaic, planes, width, height);
}

void DemosaicWordsToPlanes(const std::uint16_t* mosaic, std::uint16_t* planes, int width,
                           int height) {
    ToPlanes(mosaic, planes, width, height);
}

} // namespace orbicap::drivers
