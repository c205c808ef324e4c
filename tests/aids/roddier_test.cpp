/*
 * Checks the Roddier aids: fitting a circle through three image points and the centre and radius
 * texts shown for it, the RoddierPoints buffer that keeps the latest triple, the six label texts
 * built from that buffer, and the bounds on the reference radius. Each test passes fixed points
 * and compares exact texts, so any change to padding or placeholders shows up here.
 */
#include "aids/Roddier.h"

#include <gtest/gtest.h>

namespace orbicap {
namespace {

// Each of the three points lies exactly 100 from (200,200), so the fit must give that centre and
// radius 100 with no rounding.
TEST(Roddier, CircleThroughThreePoints) {
    const auto fit = FitCircle({100, 200}, {200, 100}, {300, 200});
    ASSERT_TRUE(fit);
    EXPECT_EQ(CentreText(fit), "c=200,200");
    EXPECT_EQ(RadiusText(fit), "r=100");
    EXPECT_DOUBLE_EQ(fit->Radius, 100.0);

    const auto small = FitCircle({0, 10}, {10, 0}, {20, 10});
    ASSERT_TRUE(small);
    // (0,10), (10,0) and (20,10) are all 10 from (10,10); single-digit values are padded with
    // blanks to three places.
    EXPECT_EQ(CentreText(small), "c= 10, 10"); // three places, blank-padded
    EXPECT_EQ(RadiusText(small), "r= 10");
}

TEST(Roddier, CollinearOrRepeatedPointsGiveNoCircle) {
    // Three points on one line, one point given three times, and two equal points plus a third:
    // none of them fixes a single circle.
    const std::array<std::array<ImagePoint, 3>, 3> cases = {{
        {{{10, 10}, {20, 20}, {30, 30}}},
        {{{50, 60}, {50, 60}, {50, 60}}},
        {{{0, 0}, {0, 0}, {120, 40}}},
    }};
    for (const auto& p : cases) {
        const auto fit = FitCircle(p[0], p[1], p[2]);
        EXPECT_FALSE(fit);
        // A missing fit shows dashes in place of the numbers.
        EXPECT_EQ(CentreText(fit), "c=---,---");
        EXPECT_EQ(RadiusText(fit), "r=----");
    }
}

TEST(Roddier, PointsShiftAndATripleStartsClean) {
    RoddierPoints points;
    // Add returns true only when the point completes a triple; a new point goes into the last slot
    // and earlier points move towards slot 0, so after one Add the first two slots still hold
    // (0,0).
    EXPECT_FALSE(points.Add({5, 6}));
    EXPECT_EQ(points.Points[0], (ImagePoint{0, 0}));
    EXPECT_EQ(points.Points[2], (ImagePoint{5, 6}));
    EXPECT_FALSE(points.Add({7, 8}));
    EXPECT_TRUE(points.Add({9, 10}));
    EXPECT_EQ(points.Points[0], (ImagePoint{5, 6}));
    EXPECT_EQ(points.Points[1], (ImagePoint{7, 8}));
    // The next point begins a new triple: the old points are gone.
    EXPECT_FALSE(points.Add({11, 12}));
    EXPECT_EQ(points.Points[0], (ImagePoint{0, 0}));
    EXPECT_EQ(points.Points[1], (ImagePoint{0, 0}));
    EXPECT_EQ(points.Points[2], (ImagePoint{11, 12}));
}

TEST(Roddier, LabelsShowTakenPointsInDecimalAndEmptySlotsAsThreeZeros) {
    using Texts = std::array<QString, 6>;
    RoddierPoints points;
    // The six texts are x then y for slots A, B and C; a free slot reads "000".
    EXPECT_EQ(PointLabelTexts(points), (Texts{"000", "000", "000", "000", "000", "000"}));
    points.Add({0, 17}); // on the image's left edge
    // A point taken at x = 0 reads "0", not "000", so an edge point is told apart from an empty
    // slot.
    EXPECT_EQ(PointLabelTexts(points), (Texts{"000", "000", "000", "000", "0", "17"}));
    points.Add({5, 0});
    points.Add({0, 0});
    EXPECT_EQ(PointLabelTexts(points), (Texts{"0", "17", "5", "0", "0", "0"}));
    // A new triple clears A and B back to "000".
    points.Add({250, 1});
    EXPECT_EQ(PointLabelTexts(points), (Texts{"000", "000", "000", "000", "250", "1"}));
}

// The reference radius is held between 30 and 300: 20 becomes 30, 400 becomes 300, and 100 is
// kept.
TEST(Roddier, ReferenceRadiusStaysInTheSizeRange) {
    EXPECT_EQ(ReferenceRadius(20), 30);
    EXPECT_EQ(ReferenceRadius(400), 300);
    EXPECT_EQ(ReferenceRadius(100), 100);
}

} // namespace
} // namespace orbicap
