// Which exposures run from the stream, and which camera frame a window asks for.
#include "ExposurePlan.h"

#include <gtest/gtest.h>

namespace orbicap::indi {
namespace {

// The split falls between 499 and 500: 500 already runs as a single exposure, and a depth of 10
// takes the single path even at 1.
TEST(ExposurePlan, StreamOnlyForShortEightBitExposures) {
    EXPECT_EQ(ChoosePath(8, 1), ExposurePath::Stream);
    EXPECT_EQ(ChoosePath(8, 499), ExposurePath::Stream);
    EXPECT_EQ(ChoosePath(8, 500), ExposurePath::Single);
    EXPECT_EQ(ChoosePath(10, 1), ExposurePath::Single);
    EXPECT_EQ(ChoosePath(10, 5000), ExposurePath::Single);
}

// Each origin is half the spare room, rounded down to even: 1280 - 752 = 528 gives x 264, and 1281
// - 752 = 529 halves to 264.5, which lands on 264. A red phase of 1 then adds one, so 264 becomes
// 265, but only where a spare column or row leaves room for it.
TEST(ExposurePlan, FrameIsCentredClampedAndOnTheRedSite) {
    struct Case {
        const char* what;
        int sensorWidth, sensorHeight, width, height;
        MosaicPhase phase;
        SensorRect expected;
    };
    const Case cases[] = {
        {"centred", 1280, 1024, 752, 480, {}, {264, 272, 752, 480}},
        {"small window", 1280, 1024, 376, 240, {}, {452, 392, 376, 240}},
        {"sensor smaller than the window", 640, 360, 752, 480, {}, {0, 0, 640, 360}},
        {"the smallest simulator height", 752, 512, 752, 480, {}, {0, 16, 752, 480}},
        {"odd centre moves to an even origin", 1281, 1024, 752, 480, {}, {264, 272, 752, 480}},
        {"red on odd column and row", 1280, 1024, 752, 480, {1, 1}, {265, 273, 752, 480}},
        {"no spare row: unchanged", 753, 480, 752, 480, {0, 1}, {0, 0, 752, 480}},
        {"one spare column, red odd: moved onto it", 753, 480, 752, 480, {1, 0}, {1, 0, 752, 480}},
    };
    for (const Case& c : cases) {
        // Tags any failing expectation in this iteration with the case's description.
        SCOPED_TRACE(c.what);
        const SensorRect r =
            CentredFrame(c.sensorWidth, c.sensorHeight, c.width, c.height, c.phase);
        // Fields are compared one by one, so a failure names the coordinate that differs.
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

// A window placed on the sensor stays where it was asked to be, inside the
// sensor, starting on a red site of the mosaic.
TEST(ExposurePlan, PlacedFrameStaysPutInsideTheSensorAndOnTheRedSite) {
    struct Case {
        const char* what;
        int sensorWidth, sensorHeight, x, y, width, height;
        MosaicPhase phase;
        SensorRect expected;
    };
    // A window that would pass the edge is pulled back by its overflow: 1900 + 64 exceeds 1936, so
    // x becomes 1936 - 64 = 1872. At 1296 + 640 = 1936 the window already touches the edge, so an
    // odd red site is reached by stepping back to 1295 rather than forward.
    const Case cases[] = {
        {"where asked", 1936, 1096, 100, 50, 640, 480, {}, {100, 50, 640, 480}},
        {"the whole sensor", 1936, 1096, 0, 0, 1936, 1096, {}, {0, 0, 1936, 1096}},
        {"the far corner", 1936, 1096, 1296, 616, 640, 480, {}, {1296, 616, 640, 480}},
        {"off the sensor: moved back onto it",
         1936,
         1096,
         1900,
         1090,
         64,
         32,
         {},
         {1872, 1064, 64, 32}},
        {"larger than the sensor: cut to it", 1280, 1024, 0, 0, 1936, 1096, {}, {0, 0, 1280, 1024}},
        {"red on odd column and row", 1936, 1096, 100, 50, 640, 480, {1, 1}, {101, 51, 640, 480}},
        {"red odd at the far edge: moved back",
         1936,
         1096,
         1296,
         616,
         640,
         480,
         {1, 1},
         {1295, 615, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SensorRect r =
            PlacedFrame(c.sensorWidth, c.sensorHeight, c.x, c.y, c.width, c.height, c.phase);
        EXPECT_EQ(r, c.expected);
    }
}

} // namespace
} // namespace orbicap::indi
