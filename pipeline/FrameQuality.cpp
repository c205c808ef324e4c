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
// groups the first in reading order.
Blob LargestBlob(const CellGrid& grid, int threshold) {
    const int columns = grid.Columns;
    const std::size_t cells = grid.Max.size();
    std::vector<std::uint8_t> state(cells); // 0 sky, 1 object not yet taken, 2 taken
    for (std::size_t i = 0; i < cells; ++i)
        state[i] = grid.Max[i] >= threshold ? 1 : 0;
    Blob best;
    std::vector<int> open;
    for (std::size_t start = 0; start < cells; ++start) {
        if (state[start] != 1)
            continue;
        Blob blob{0, columns, grid.Rows, -1, -1};
        open.assign(1, static_cast<int>(start));
        state[start] = 2;
        while (!open.empty()) {
            const int cell = open.back();
            open.pop_back();
            const int cx = cell % columns;
            const int cy = cell / columns;
            ++blob.Cells;
            blob.X0 = std::min(blob.X0, cx);
            blob.Y0 = std::min(blob.Y0, cy);
            blob.X1 = std::max(blob.X1, cx);
            blob.Y1 = std::max(blob.Y1, cy);
            for (int ny = std::max(0, cy - 1); ny <= std::min(grid.Rows - 1, cy + 1); ++ny)
                for (int nx = std::max(0, cx - 1); nx <= std::min(columns - 1, cx + 1); ++nx) {
                    const auto next = static_cast<std::size_t>(ny) * columns + nx;
                    if (state[next] == 1) {
                        state[next] = 2;
                        open.push_back(static_cast<int>(next));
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
