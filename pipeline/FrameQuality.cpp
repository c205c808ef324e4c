#include "pipeline/FrameQuality.h"

#include "pipeline/FrameQualityKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orbicap {

namespace {

using quality::CellGrid;
using quality::PixelBox;

// What an object must rise above the sky at the least, in 8-bit levels; the
// noise of the sky raises it further.
constexpr int kMinimumContrast8 = 3;
// The lowest and highest of the 256 samples a cell reads from normal noise
// lie on average 5.66 standard deviations apart.
constexpr double kSpreadPerSigma = 5.66;
// Samples the score and the centre read at most: enough for a steady figure,
// few enough that a frame filled by the sun costs no more than a planet.
constexpr int kSampleBudget = 8192;
// The centre needs fewer: a planet's light is centred to a fraction of a
// pixel from every fourth of its rows.
constexpr int kCentreBudget = 4096;

int MinimumContrast(const FrameView& frame) {
    return frame.Is16Bit ? 4 * kMinimumContrast8 : kMinimumContrast8;
}

// The median of the values, counted into at most 1024 bins. Four tables
// take turns so that runs of equal values (the sky) do not wait on each
// other's counts.
int Median(const std::vector<std::uint16_t>& values) {
    const std::uint16_t highest = *std::max_element(values.begin(), values.end());
    int shift = 0;
    while ((highest >> shift) >= 1024)
        ++shift;
    const std::size_t bins = static_cast<std::size_t>(highest >> shift) + 1;
    std::array<std::array<std::uint32_t, 1024>, 4> tables;
    for (auto& table : tables)
        std::fill_n(table.begin(), bins, 0u);
    for (std::size_t i = 0; i < values.size(); ++i)
        ++tables[i & 3][static_cast<std::size_t>(values[i] >> shift)];
    const std::size_t half = values.size() / 2;
    std::size_t seen = 0;
    for (std::size_t bin = 0; bin < bins; ++bin) {
        seen += tables[0][bin] + tables[1][bin] + tables[2][bin] + tables[3][bin];
        if (seen > half)
            return static_cast<int>(bin << shift);
    }
    return highest;
}

// The noise of the sky from the mean spread of the cells that show no
// object: finer than the medians, which move in whole steps of the samples.
double SkyNoise(const CellGrid& grid, int threshold, int medianSpread) {
    std::uint64_t spread = 0;
    std::size_t cells = 0;
    for (std::size_t i = 0; i < grid.Max.size(); ++i)
        if (grid.Max[i] < threshold) {
            spread += static_cast<std::uint64_t>(grid.Max[i] - grid.Min[i]);
            ++cells;
        }
    const double mean = cells ? static_cast<double>(spread) / static_cast<double>(cells)
                              : static_cast<double>(medianSpread);
    return mean / kSpreadPerSigma;
}

struct Blob {
    int Cells = 0;
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0; // cells, inclusive
};

// The largest group of object cells touching at sides or corners; of equal
// groups the first in reading order. The cells' states lie in a grid with a
// border of sky, so that a cell's eight neighbours need no bounds checks.
Blob LargestBlob(const CellGrid& grid, int threshold) {
    enum State : std::uint8_t { kSky, kObject, kTaken };
    const int stride = grid.Columns + 2;
    std::vector<std::uint8_t> state(static_cast<std::size_t>(stride) * (grid.Rows + 2), kSky);
    for (int cy = 0; cy < grid.Rows; ++cy) {
        const std::uint16_t* max = grid.Max.data() + static_cast<std::size_t>(cy) * grid.Columns;
        std::uint8_t* row = state.data() + static_cast<std::size_t>(cy + 1) * stride + 1;
        for (int cx = 0; cx < grid.Columns; ++cx)
            row[cx] = max[cx] >= threshold ? kObject : kSky;
    }
    struct Cell {
        int X, Y;
    };
    constexpr Cell kNeighbours[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                    {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    auto at = [&](int cx, int cy) -> std::uint8_t& {
        return state[static_cast<std::size_t>(cy + 1) * stride + static_cast<std::size_t>(cx + 1)];
    };
    Blob best;
    std::vector<Cell> open;
    for (auto found = std::find(state.begin(), state.end(), kObject); found != state.end();
         found = std::find(found + 1, state.end(), kObject)) {
        const auto index = static_cast<int>(found - state.begin());
        const Cell first{index % stride - 1, index / stride - 1};
        Blob blob{0, first.X, first.Y, first.X, first.Y};
        *found = kTaken;
        open.assign(1, first);
        while (!open.empty()) {
            const Cell cell = open.back();
            open.pop_back();
            ++blob.Cells;
            blob.X0 = std::min(blob.X0, cell.X);
            blob.Y0 = std::min(blob.Y0, cell.Y);
            blob.X1 = std::max(blob.X1, cell.X);
            blob.Y1 = std::max(blob.Y1, cell.Y);
            for (const Cell& step : kNeighbours) {
                const Cell next{cell.X + step.X, cell.Y + step.Y};
                std::uint8_t& s = at(next.X, next.Y);
                if (s == kObject) {
                    s = kTaken;
                    open.push_back(next);
                }
            }
        }
        if (blob.Cells > best.Cells)
            best = blob;
    }
    return best;
}

bool Usable(const FrameView& frame) {
    return frame.Pixels && frame.Width > 0 && frame.Height > 0;
}

PixelBox SampledBox(const FrameObject& object, int budget) {
    PixelBox box{object.X0, object.Y0, object.X1, object.Y1, 1};
    const long long pixels = static_cast<long long>(box.X1 - box.X0) * (box.Y1 - box.Y0);
    box.RowStep = static_cast<int>(std::max(1LL, (pixels + budget - 1) / budget));
    return box;
}

} // namespace

FrameObject FindObject(const FrameView& frame) {
    FrameObject object;
    if (!Usable(frame))
        return object;
    CellGrid grid;
    quality::CellExtremes(frame, grid);
    // Most cells are sky: the middle of their extremes is its level, and
    // their spread is what its noise reaches.
    const int low = Median(grid.Min);
    const int high = Median(grid.Max);
    object.Background = (low + high) / 2;
    object.Threshold = object.Background + std::max(high - low, MinimumContrast(frame));
    object.Noise = SkyNoise(grid, object.Threshold, high - low);
    const Blob blob = LargestBlob(grid, object.Threshold);
    if (blob.Cells == 0)
        return object;
    object.Found = true;
    object.X0 = std::max(0, (blob.X0 - 1) * kCellWidth);
    object.Y0 = std::max(0, (blob.Y0 - 1) * kCellHeight);
    object.X1 = std::min(frame.Width, (blob.X1 + 2) * kCellWidth);
    object.Y1 = std::min(frame.Height, (blob.Y1 + 2) * kCellHeight);
    return object;
}

double QualityScore(const FrameView& frame, const FrameObject& object, bool colourMosaic) {
    if (!Usable(frame) || !object.Found)
        return 0.0;
    const int step = colourMosaic ? 2 : 1;
    const quality::GradientSums sums =
        quality::SumGradients(frame, SampledBox(object, kSampleBudget), step, object.Background);
    // Noise of variance v adds 2 v to each of a pixel's two differences and v
    // to its brightness.
    const double variance = object.Noise * object.Noise;
    const double samples = static_cast<double>(sums.Samples);
    const double detail = static_cast<double>(sums.Differences) - 4.0 * variance * samples;
    const double brightness = static_cast<double>(sums.Brightness) - variance * samples;
    if (detail <= 0.0 || brightness <= 0.0)
        return 0.0;
    // Two differences per pixel: the figure is per direction.
    return 100.0 * std::sqrt(detail / (2.0 * brightness));
}

double QualityScore(const FrameView& frame, bool colourMosaic) {
    return QualityScore(frame, FindObject(frame), colourMosaic);
}

std::optional<ObjectPoint> ObjectCentre(const FrameView& frame, const FrameObject& object) {
    if (!Usable(frame) || !object.Found)
        return std::nullopt;
    const quality::WeightSums sums =
        quality::SumWeights(frame, SampledBox(object, kCentreBudget), object.Threshold);
    if (sums.Weight == 0)
        return std::nullopt;
    const auto weight = static_cast<double>(sums.Weight);
    return ObjectPoint{static_cast<double>(sums.WeightX) / weight,
                       static_cast<double>(sums.WeightY) / weight};
}

} // namespace orbicap
