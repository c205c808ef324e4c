#pragma once

#include "aids/PointerTools.h"

#include <QString>

#include <array>
#include <optional>

namespace orbicap {

// The circle through three points, in image coordinates.
struct CircleFit {
    double CentreX = 0;
    double CentreY = 0;
    double Radius = 0;
};

// Through A, B and C by determinants in double precision; none when the
// points are collinear or two of them coincide.
std::optional<CircleFit> FitCircle(ImagePoint a, ImagePoint b, ImagePoint c);

// "c=%3.0f,%3.0f" and "r=%3.0f", or the dashed texts without a fit.
QString CentreText(const std::optional<CircleFit>& fit);
QString RadiusText(const std::optional<CircleFit>& fit);

// The three points of the Roddier aid: each new point pushes the oldest out,
// and the first point of a triple clears the other two back to "000" (0).
struct RoddierPoints {
    std::array<ImagePoint, 3> Points{}; // A, B, C, oldest first
    int Count = 0;                      // points taken in the current triple, 0..2
    // Slots holding a point taken on the image, counted back from C: a
    // cleared slot counts as (0, 0) but is no point. Kept when the window
    // reopens (Count goes back to 0, the labels keep their texts).
    int Taken = 0;
    // Takes a point; true when it completed a triple (the circle is to be fitted).
    bool Add(ImagePoint p);
};

// The texts of the labels x1, y1, x2, y2, x3, y3: a taken point's
// coordinates in decimal ("0" on the image's edge), "000" for a slot
// without a point.
std::array<QString, 6> PointLabelTexts(const RoddierPoints& points);

// "Use as Ref": a fitted radius as the size track bar holds it.
int ReferenceRadius(int fittedRadius);
constexpr int kRefRadiusMin = 30;
constexpr int kRefRadiusMax = 300;

} // namespace orbicap
