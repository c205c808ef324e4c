// The simulator as a camera with a sensor and a depth of its own: the
// optional functions, windows placed on the sensor and the ramp scene that
// proves where they lie.
#include "SimDriverFixture.h"

#include <algorithm>
#include <numeric>

namespace orbicap::test {
namespace {

class SimSensorTest : public SimDriverTest {
protected:
    void OpenLarge(const char* scene = "ramp") {
        SetKnob("ORBICAP_SIM_SENSOR", "1936x1096");
        SetKnob("ORBICAP_SIM_BITS", "12");
        SetKnob("ORBICAP_SIM_SCENE", scene);
        SetKnob("ORBICAP_SIM_UNPACED", "1");
        ASSERT_EQ(driver.openUSB(0), 1);
        driver.ReadCapabilities();
    }

    // One frame of the window at (x, y) in the given depth (8, 10 or 16),
    // with guard bytes after the window that must stay untouched.
    std::vector<std::uint8_t> TakeWindow(const SensorWindow& w, int depth) {
        EXPECT_TRUE(driver.PlaceWindow(w));
        driver.DynamicRange(depth);
        driver.ProgramCamera(10, 30, 128, 0);
        const std::size_t bytes =
            static_cast<std::size_t>(w.Width) * w.Height * (depth >= 10 ? 2 : 1);
        std::vector<std::uint8_t> block(bytes + kGuard, 0xCD);
        driver.ThreadedExposure(block.data());
        EXPECT_TRUE(WaitForFrame());
        EXPECT_EQ(std::count(block.begin() + static_cast<long>(bytes), block.end(), 0xCD),
                  static_cast<long>(kGuard))
            << "wrote beyond the window";
        block.resize(bytes);
        return block;
    }

    static int At(const std::vector<std::uint8_t>& frame, bool words, std::size_t i) {
        return words ? frame[2 * i] | frame[2 * i + 1] << 8 : frame[i];
    }

    static constexpr std::size_t kGuard = 4096;
};

TEST_F(SimSensorTest, ReportsTheSensorAndDepthItWasGiven) {
    OpenLarge();
    const CameraCapabilities& caps = driver.Capabilities();
    EXPECT_EQ(caps.SensorWidth, 1936);
    EXPECT_EQ(caps.SensorHeight, 1096);
    EXPECT_EQ(caps.NativeBits, 12);
    EXPECT_TRUE(caps.OffersSensorWindows());
    EXPECT_TRUE(caps.OffersNativeDepth());
}

TEST_F(SimSensorTest, AtItsDefaultsItIsTheQhy5vAndOffersNothingMore) {
    ASSERT_EQ(driver.openUSB(0), 1);
    driver.ReadCapabilities();
    EXPECT_EQ(driver.Capabilities().SensorWidth, 752);
    EXPECT_EQ(driver.Capabilities().SensorHeight, 480);
    EXPECT_EQ(driver.Capabilities().NativeBits, 10);
    EXPECT_FALSE(driver.Capabilities().OffersSensorWindows());
    EXPECT_FALSE(driver.Capabilities().OffersNativeDepth());
}

TEST_F(SimSensorTest, KnobsOutOfRangeKeepTheDefaults) {
    for (const char* sensor : {"1936", "x1096", "700x480", "9000x1000", "1936x1096x2", "-1936x1096",
                               "1936 x 1096", "0x0"}) {
        SetKnob("ORBICAP_SIM_SENSOR", sensor);
        SetKnob("ORBICAP_SIM_BITS", "17");
        ASSERT_EQ(driver.openUSB(0), 1);
        driver.ReadCapabilities();
        EXPECT_EQ(driver.Capabilities().SensorWidth, 752) << sensor;
        EXPECT_EQ(driver.Capabilities().SensorHeight, 480) << sensor;
        EXPECT_EQ(driver.Capabilities().NativeBits, 10);
    }
}

// Every sample of the ramp is (x + 2 y) mod 2^depth of its sensor pixel, so a
// single wrong sample shows a window misplaced, cut or given the wrong depth.
TEST_F(SimSensorTest, TheRampShowsWhereEachWindowLiesInEachDepth) {
    OpenLarge();
    struct Case {
        SensorWindow window;
        int depth, bits;
    };
    for (const Case& c : {Case{{100, 50, 640, 480}, 8, 8}, Case{{100, 50, 640, 480}, 10, 10},
                          Case{{100, 50, 640, 480}, 16, 12}, Case{{0, 0, 1936, 1096}, 16, 12},
                          Case{{1920, 1080, 16, 16}, 8, 8}}) {
        const SensorWindow& w = c.window;
        const std::vector<std::uint8_t> frame = TakeWindow(w, c.depth);
        const bool words = c.depth >= 10;
        int wrong = 0;
        for (int j = 0; j < w.Height; ++j)
            for (int i = 0; i < w.Width; ++i)
                wrong += At(frame, words, static_cast<std::size_t>(j) * w.Width + i) !=
                         (((w.X + i) + 2 * (w.Y + j)) & ((1 << c.bits) - 1));
        EXPECT_EQ(wrong, 0) << w.X << "," << w.Y << " " << w.Width << "x" << w.Height << " at "
                            << c.depth;
    }
}

TEST_F(SimSensorTest, FlipsMirrorTheWindowItself) {
    OpenLarge();
    driver.HorizontalFlip(1);
    driver.VerticalFlip(1);
    const SensorWindow w{100, 50, 64, 32};
    const std::vector<std::uint8_t> frame = TakeWindow(w, 16);
    // The first sample shows the window's last pixel of its last row.
    EXPECT_EQ(At(frame, true, 0), (100 + 63) + 2 * (50 + 31));
    EXPECT_EQ(At(frame, true, frame.size() / 2 - 1), 100 + 2 * 50);
}

// A driver is never trusted to receive only good windows: whatever it is
// given, it writes no more than the window it was asked for.
TEST_F(SimSensorTest, AWindowOffTheSensorIsPulledBackOntoIt) {
    OpenLarge();
    const std::vector<std::uint8_t> frame = TakeWindow({1900, 1090, 64, 32}, 8);
    // Moved inside: its first sample is the pixel at (1872, 1064).
    EXPECT_EQ(At(frame, false, 0), (1872 + 2 * 1064) & 0xFF);
    const std::vector<std::uint8_t> odd = TakeWindow({101, 51, 64, 32}, 8);
    EXPECT_EQ(At(odd, false, 0), (100 + 2 * 50) & 0xFF); // even corner: the mosaic's red site
    const std::vector<std::uint8_t> negative = TakeWindow({-64, -64, 64, 32}, 8);
    EXPECT_EQ(At(negative, false, 0), 0);
}

// A larger sensor sees the same sky filling it: the planet grows with the
// sensor and stays in its middle, and the camera's own depth carries it.
TEST_F(SimSensorTest, ThePlanetFillsALargerSensorAtItsOwnDepth) {
    auto discWidth = [&](int sensorWidth, int sensorHeight, int depth) {
        const SensorWindow whole{0, 0, sensorWidth, sensorHeight};
        const std::vector<std::uint8_t> frame = TakeWindow(whole, depth);
        const bool words = depth >= 10;
        std::vector<int> row(static_cast<std::size_t>(sensorWidth));
        int peak = 0;
        for (int i = 0; i < sensorWidth; ++i) {
            row[static_cast<std::size_t>(i)] =
                At(frame, words, static_cast<std::size_t>(sensorHeight / 2) * sensorWidth + i);
            peak = std::max(peak, row[static_cast<std::size_t>(i)]);
        }
        const auto bright =
            std::count_if(row.begin(), row.end(), [&](int v) { return v > peak / 4; });
        return std::pair{static_cast<double>(bright), peak};
    };
    SetKnob("ORBICAP_SIM_SCENE", "planet");
    SetKnob("ORBICAP_SIM_UNPACED", "1");
    ASSERT_EQ(driver.openUSB(0), 1);
    const auto [small, smallPeak] = discWidth(752, 480, 10);
    OpenLarge("planet");
    const auto [large, largePeak] = discWidth(1936, 1096, 16);
    const double scale = 1096.0 / 480.0;
    EXPECT_NEAR(large / small, scale, 0.1 * scale);
    // The same exposure fills 12 bits as it filled 10: four times the counts.
    EXPECT_NEAR(static_cast<double>(largePeak) / smallPeak, 4.0, 0.6);
}

} // namespace
} // namespace orbicap::test
