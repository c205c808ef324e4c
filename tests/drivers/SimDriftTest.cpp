// The simulator's drifting scene, and the star's focus sweep judged by the
// program's quality score.
#include "SimDriverFixture.h"

#include "pipeline/FrameQuality.h"

#include <cmath>
#include <utility>

namespace orbicap::test {
namespace {

constexpr int kWidth = 752;
constexpr int kHeight = 480;

class SimDriftTest : public SimDriverTest {
protected:
    void SetUp() override {
        SimDriverTest::SetUp();
        SetKnob("ORBICAP_SIM_UNPACED", "1");
    }
    void Open(const char* drift, const char* scene = "planet") {
        if (drift)
            SetKnob("ORBICAP_SIM_DRIFT", drift);
        else
            unsetenv("ORBICAP_SIM_DRIFT");
        SetKnob("ORBICAP_SIM_SCENE", scene);
        ASSERT_EQ(driver.openUSB(0), 1);
    }
    std::vector<std::uint8_t> Frame(int exposureMs, int gain = 10) {
        Configure(kWidth, kHeight, 8, exposureMs, gain);
        return Capture();
    }
    // Centre of the light well above the sky: the planet (its moon is small).
    static std::pair<double, double> Centre(const std::vector<std::uint8_t>& f) {
        double sum = 0.0, sx = 0.0, sy = 0.0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int v = f[static_cast<std::size_t>(y) * kWidth + x];
                if (v < 40)
                    continue;
                sum += v;
                sx += v * x;
                sy += v * y;
            }
        return {sx / sum, sy / sum};
    }
};

// The scene goes VX, VY pixels per second of exposure and turns back where a
// 320-pixel square could no longer centre on the planet (216 and 80 pixels
// from where it started).
TEST_F(SimDriftTest, TheSceneMovesWithTheExposureClockAndTurnsBack) {
    Open("400,-100");
    const auto [x0, y0] = Centre(Frame(100)); // rendered at 0 ms
    // Positions the bounce gives: out to the reach and back through the middle.
    auto bounce = [](double travelled, double reach) {
        const double phase = std::fmod(travelled + reach, 4 * reach);
        return phase < 2 * reach ? phase - reach : 3 * reach - phase;
    };
    int exposedMs = 100;
    for (const int more : {1, 3, 2, 4}) {
        for (int i = 0; i < more - 1; ++i)
            Frame(100);
        exposedMs += 100 * (more - 1);
        const auto [x, y] = Centre(Frame(100));
        const double wantX = bounce(400.0 * exposedMs / 1000.0, 216.0);
        const double wantY = -bounce(100.0 * exposedMs / 1000.0, 80.0);
        // The seeing shifts each frame by about a pixel.
        EXPECT_NEAR(x - x0, wantX, 2.5) << exposedMs << " ms";
        EXPECT_NEAR(y - y0, wantY, 2.5) << exposedMs << " ms";
        exposedMs += 100;
    }
}

TEST_F(SimDriftTest, AKnobThatIsNoPairOfNumbersDriftsNothing) {
    for (const char* knob : {"40", "40,", ",20", "a,b", "40,20x", "1e9,0", "nan,5", "40;20"}) {
        SCOPED_TRACE(knob);
        Open(knob);
        const auto [x0, y0] = Centre(Frame(1000));
        const auto [x1, y1] = Centre(Frame(1000));
        EXPECT_NEAR(x1, x0, 2.5);
        EXPECT_NEAR(y1, y0, 2.5);
    }
}

// The star's focus sweeps from a wide ring to a point at 20 s of exposure and
// back over 40 s. One frame is judged every 250 ms of exposure, at settings a
// user would focus with: the ring well exposed, the focused star clipped.
TEST_F(SimDriftTest, TheStarScoresHighestNearItsSharpestFocus) {
    Open(nullptr, "star");
    constexpr int kExposureMs = 50;
    constexpr int kExposuresPerLook = 250 / kExposureMs;
    double best = -1.0;
    int bestMs = -1;
    int looks = 0;
    for (int ms = 0; ms < 40000; ms += 250) {
        const std::vector<std::uint8_t> f = Frame(kExposureMs, 10);
        ASSERT_FALSE(f.empty());
        const double score = QualityScore({f.data(), kWidth, kHeight, false}, false);
        looks += score > 0.0;
        if (score > best) {
            best = score;
            bestMs = ms;
        }
        for (int i = 1; i < kExposuresPerLook; ++i)
            ASSERT_FALSE(Capture().empty());
    }
    EXPECT_NEAR(bestMs, 20000, 2000) << "best score " << best;
    EXPECT_EQ(looks, 160) << "the star is seen all along the sweep";
}

} // namespace
} // namespace orbicap::test
