#pragma once

#include "pipeline/FrameIntake.h"

#include <optional>

namespace orbicap {

// The object of a frame: the largest bright blob on a coarse grid of cells,
// so that a moon beside the planet or a hot pixel does not take its place.
struct FrameObject {
    bool Found = false;
    // The blob's cells grown by one cell and cut to the frame, in pixels of
    // buffer order: columns X0 .. X1 - 1, buffer rows Y0 .. Y1 - 1.
    int X0 = 0;
    int Y0 = 0;
    int X1 = 0;
    int Y1 = 0;
    // The sky level, and the level a pixel must exceed to belong to an
    // object, in the frame's sample units. Both move with a black offset.
    int Background = 0;
    int Threshold = 0;
    // The sky's noise: its standard deviation in sample units.
    double Noise = 0.0;
};

// The cells the object is looked for in: wide, so that few are summed up,
// and low, so that a planet's moon falls in cells of its own.
inline constexpr int kCellWidth = 32;
inline constexpr int kCellHeight = 16;

FrameObject FindObject(const FrameView& frame);

// How much detail the object shows: the root mean square of the differences
// between neighbouring pixels over the object's box, as a percentage of the
// root mean square of its brightness above the sky. Both grow alike with gain
// and ignore a black offset, so the ratio does not depend on either; blur
// takes the differences away faster than the brightness, so it falls as the
// picture softens. What the sky's noise adds to both is taken out, so that a
// faint object is not read as a detailed one. A colour mosaic compares each
// pixel with its neighbours of the same colour, two pixels away. 0 when there
// is no object, or nothing of it rises above the noise.
double QualityScore(const FrameView& frame, const FrameObject& object, bool colourMosaic);
double QualityScore(const FrameView& frame, bool colourMosaic);

// Brightness centre of the object: each pixel of its box weighted by how far
// it rises above the threshold. Buffer coordinates (x right, buffer row down).
struct ObjectPoint {
    double X = 0.0;
    double Y = 0.0;
};
std::optional<ObjectPoint> ObjectCentre(const FrameView& frame, const FrameObject& object);

} // namespace orbicap
