#pragma once

#include "pipeline/FrameIntake.h"

#include <cstdint>
#include <vector>

// The loops over pixels behind the object search, the quality score and the
// tracking centre. Each has a portable form and, for 8-bit frames on x86-64,
// a vector form that must give the same sums.
namespace orbicap::quality {

// Lowest and highest sample of each kCellWidth x kCellHeight cell, read from
// every second row (an object smaller than two rows is no object): 256
// samples a cell. Cells at the right and bottom edges may be cut short.
struct CellGrid {
    int Columns = 0;
    int Rows = 0;
    std::vector<std::uint16_t> Min;
    std::vector<std::uint16_t> Max;
};

// A rectangle of pixels, columns X0 .. X1 - 1 and buffer rows Y0 .. Y1 - 1,
// read on every RowStep-th row from Y0.
struct PixelBox {
    int X0 = 0;
    int Y0 = 0;
    int X1 = 0;
    int Y1 = 0;
    int RowStep = 1;
};

struct GradientSums {
    // Squares of the differences to the neighbour Step pixels right and
    // Step rows down, and of the distance from the background.
    std::uint64_t Differences = 0;
    std::uint64_t Brightness = 0;
    std::uint64_t Samples = 0;
};

struct WeightSums {
    // Weights (how far a sample exceeds the threshold) and their moments.
    std::uint64_t Weight = 0;
    std::uint64_t WeightX = 0;
    std::uint64_t WeightY = 0;
};

void CellExtremes(const FrameView& frame, CellGrid& grid);
void CellExtremesPortable(const FrameView& frame, CellGrid& grid);

using CellExtremesFn = void (*)(const FrameView&, CellGrid&);

// Every form of CellExtremes this processor runs, the portable one first; the
// tests hold each of them to the same cells.
std::vector<CellExtremesFn> CellExtremesVariants();

// Pixels whose right or lower neighbour lies outside the frame are left out.
GradientSums SumGradients(const FrameView& frame, const PixelBox& box, int step, int background);
GradientSums SumGradientsPortable(const FrameView& frame, const PixelBox& box, int step,
                                  int background);

WeightSums SumWeights(const FrameView& frame, const PixelBox& box, int threshold);
WeightSums SumWeightsPortable(const FrameView& frame, const PixelBox& box, int threshold);

} // namespace orbicap::quality
