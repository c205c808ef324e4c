// The quality score, the object search and the tracking square, on planets
// drawn here with a known centre, blur, gain and black offset.
#include "pipeline/FrameQuality.h"
#include "pipeline/FrameQualityKernels.h"
#include "pipeline/QualityHistory.h"
#include "pipeline/TrackingCrop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

namespace orbicap {
namespace {

// Frame size used by every helper's default and by the expected tracking squares; with side 320
// the middle square starts at (752 - 320) / 2 = 216 and (480 - 320) / 2 = 80.
constexpr int kW = 752;
constexpr int kH = 480;

// Radiance of a banded, limb-darkened planet of radius 70 at (cx, cy), up to
// about 1, on a black sky.
std::vector<double> Planet(double cx, double cy, int w = kW, int h = kH) {
    // Row-major, one double per pixel, zero for the sky.
    std::vector<double> r(static_cast<std::size_t>(w) * h, 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // u is scaled by 70 and v by 66, so the disc is an ellipse 140 wide and 132 tall; the
            // FindObject bounds below rely on these half-sides.
            const double u = (x - cx) / 70.0, v = (y - cy) / 66.0;
            const double d2 = u * u + v * v;
            if (d2 >= 1.0)
                continue;
            // Two dark Gaussian bands at v = 0.2 and v = -0.25, plus a ripple of up to 0.08 across
            // u, give the disc detail for the sharpness score; near the centre the value reaches
            // about 1.08.
            const double bands = 1.0 - 0.35 * std::exp(-std::pow((v - 0.2) / 0.07, 2)) -
                                 0.3 * std::exp(-std::pow((v + 0.25) / 0.05, 2)) +
                                 0.08 * std::sin(u * 23.0);
            // The limb factor falls from 1 at the centre to 0.4 at the edge, so the rim stays a
            // step against the black sky rather than fading out.
            r[static_cast<std::size_t>(y) * w + x] = (0.4 + 0.6 * std::sqrt(1.0 - d2)) * bands;
        }
    return r;
}

// Overwrites, not adds to, every pixel strictly closer than radius to the centre; the height is
// the vector size divided by w.
void AddDisc(std::vector<double>& r, double cx, double cy, double radius, double value,
             int w = kW) {
    const int h = static_cast<int>(r.size()) / w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::hypot(x - cx, y - cy) < radius)
                r[static_cast<std::size_t>(y) * w + x] = value;
}

std::vector<double> Blurred(const std::vector<double>& r, double sigma, int w = kW) {
    // Sigma 0 or less returns the radiance unchanged, which the blur-step test uses as its
    // sharpest frame.
    if (sigma <= 0.0)
        return r;
    const int h = static_cast<int>(r.size()) / w;
    // The kernel reaches 3 sigma each way, rounded up: sigma 0.6 gives radius 2 and 5 taps, sigma
    // 3.2 gives radius 10 and 21 taps.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> k(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0.0;
    for (int i = -radius; i <= radius; ++i)
        sum += k[static_cast<std::size_t>(i + radius)] = std::exp(-0.5 * i * i / (sigma * sigma));
    // Normalised to sum 1, so a blur keeps total brightness and only changes how the light is
    // spread.
    for (double& v : k)
        v /= sum;
    // Separable blur: one pass along rows into across, then one along columns into out; clamping
    // the index repeats the edge pixel instead of reading past the frame.
    std::vector<double> across(r.size()), out(r.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double acc = 0.0;
            for (int i = -radius; i <= radius; ++i)
                acc += k[static_cast<std::size_t>(i + radius)] *
                       r[static_cast<std::size_t>(y) * w + std::clamp(x + i, 0, w - 1)];
            across[static_cast<std::size_t>(y) * w + x] = acc;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double acc = 0.0;
            for (int i = -radius; i <= radius; ++i)
                acc += k[static_cast<std::size_t>(i + radius)] *
                       across[static_cast<std::size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
            out[static_cast<std::size_t>(y) * w + x] = acc;
        }
    return out;
}

// What a camera reads: black + gain x radiance, with noise that grows with
// the gain as a sensor's does (noise 0: none), in 8 or 16-bit samples.
struct Exposure {
    // Gain is counts per unit of radiance and Black the count added to every sample, before Read
    // rounds and clips.
    double Gain = 100.0;
    double Black = 10.0;
    // Standard deviation in counts at gain 100; Read scales it by Gain / 100.
    double Noise = 0.0;
    // When set, samples run 0 to 1023 and are stored as two little-endian bytes.
    bool SixteenBit = false;
};

struct Frame {
    int W = kW;
    int H = kH;
    bool SixteenBit = false;
    std::vector<std::uint8_t> Bytes;
    // The view points into Bytes, so the frame must outlive every use of it.
    FrameView View() const { return {Bytes.data(), W, H, SixteenBit}; }
    int At(int x, int y) const {
        const std::size_t i = static_cast<std::size_t>(y) * W + x;
        return SixteenBit ? Bytes[2 * i] | Bytes[2 * i + 1] << 8 : Bytes[i];
    }
};

// Each sample is round(Black + Gain x radiance + noise) clipped to 0..255 or 0..1023: radiance 1
// at gain 180 and black 10 reads 190.
Frame Read(const std::vector<double>& radiance, const Exposure& e, int w = kW, unsigned seed = 7) {
    Frame f;
    f.W = w;
    f.H = static_cast<int>(radiance.size()) / w;
    f.SixteenBit = e.SixteenBit;
    f.Bytes.resize(radiance.size() * (e.SixteenBit ? 2 : 1));
    // A fixed seed gives the same noise pattern on every call with the same seed, so two frames
    // differ only by what the radiance or exposure changes.
    std::mt19937 rng(seed);
    std::normal_distribution<double> normal;
    const int top = e.SixteenBit ? 1023 : 255;
    for (std::size_t i = 0; i < radiance.size(); ++i) {
        // A normal value is drawn even when Noise is 0, so the random sequence stays the same for
        // every noise setting.
        const double noise = e.Noise * e.Gain / 100.0 * normal(rng);
        const int v = std::clamp(
            static_cast<int>(std::lround(e.Black + e.Gain * radiance[i] + noise)), 0, top);
        if (e.SixteenBit) {
            f.Bytes[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
            f.Bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        } else {
            f.Bytes[i] = static_cast<std::uint8_t>(v);
        }
    }
    return f;
}

// The same radiance through an RGGB mosaic that passes less blue than red.
Frame ReadMosaic(const std::vector<double>& radiance, const Exposure& e) {
    std::vector<double> filtered(radiance);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Site 0 is an even row and even column (red, full light), 3 an odd row and odd column
            // (blue, 0.6), and 1 and 2 the green sites at 0.9.
            const int site = (y & 1) * 2 + (x & 1);
            filtered[static_cast<std::size_t>(y) * kW + x] *= site == 0   ? 1.0
                                                              : site == 3 ? 0.6
                                                                          : 0.9;
        }
    // The loops use kW and kH, so the radiance must be a full-size frame.
    return Read(filtered, e);
}

double Score(const Frame& f, bool colour = false) {
    return QualityScore(f.View(), colour);
}

struct BlurCase {
    const char* Name;
    Exposure Camera;
    bool Colour;
};

class BlurSteps : public ::testing::TestWithParam<BlurCase> {};

TEST_P(BlurSteps, EveryFurtherBlurScoresStrictlyLower) {
    const BlurCase& c = GetParam();
    const std::vector<double> sharp = Planet(300.5, 250.3);
    double previous = 0.0;
    // Sigma 0 only has to score above zero; every later sigma must score below the one before it.
    for (const double sigma : {0.0, 0.6, 1.0, 1.5, 2.2, 3.2}) {
        const std::vector<double> r = Blurred(sharp, sigma);
        const Frame f = c.Colour ? ReadMosaic(r, c.Camera) : Read(r, c.Camera);
        const double score = Score(f, c.Colour);
        EXPECT_GT(score, 0.0) << "sigma " << sigma;
        if (sigma > 0.0) {
            EXPECT_LT(score, previous) << "sigma " << sigma;
        }
        previous = score;
    }
}

// Peaks stay below the clip level: about 1.08 x 180 + 10 = 204 of 255 and 1.08 x 700 + 40 = 796 of
// 1023; at gain 700 the noise is 1.5 x 7 = 10.5 counts.
INSTANTIATE_TEST_SUITE_P(Cameras, BlurSteps,
                         ::testing::Values(BlurCase{"Clean8", {180.0, 10.0, 0.0, false}, false},
                                           BlurCase{"Noisy8", {180.0, 10.0, 1.5, false}, false},
                                           BlurCase{"Noisy10", {700.0, 40.0, 1.5, true}, false},
                                           BlurCase{"Mosaic8", {180.0, 10.0, 1.5, false}, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct SettingCase {
    const char* Name;
    Exposure Changed;
};

class CameraSettings : public ::testing::TestWithParam<SettingCase> {};

TEST_P(CameraSettings, ChangeTheScoreByLessThanFivePercent) {
    // The same radiance and the same seed go into both reads, so only the exposure differs.
    const std::vector<double> r = Blurred(Planet(400.2, 230.7), 1.0);
    // Noise 1 at gain 100 is one count; DoubleGain and BothAt10Bit scale the noise with the gain,
    // which keeps the signal to noise ratio.
    const Exposure base{100.0, 10.0, 1.0, false};
    const double reference = Score(Read(r, base));
    const Exposure& changed = GetParam().Changed;
    const double score = Score(Read(r, changed));
    ASSERT_GT(reference, 0.0);
    EXPECT_NEAR(score / reference, 1.0, 0.05) << reference << " against " << score;
}

// BothAt10Bit takes the peak to about 1.08 x 800 + 160, up near the 10-bit top of 1023.
INSTANTIATE_TEST_SUITE_P(GainAndBlack, CameraSettings,
                         ::testing::Values(SettingCase{"DoubleGain", {200.0, 10.0, 1.0, false}},
                                           SettingCase{"BlackOffset", {100.0, 40.0, 1.0, false}},
                                           SettingCase{"BothAt10Bit", {800.0, 160.0, 1.0, true}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(QualityScore, FlatEmptyAndDegenerateFramesScoreZero) {
    const std::vector<double> dark(static_cast<std::size_t>(kW) * kH, 0.0);
    // All-black radiance with no noise gives frames of one level everywhere: the lowest, a middle
    // and the highest 8-bit value.
    for (const int level : {0, 128, 255}) {
        const Frame flat = Read(dark, {100.0, static_cast<double>(level), 0.0, false});
        EXPECT_EQ(Score(flat), 0.0) << level;
        EXPECT_EQ(Score(flat, true), 0.0) << level;
        EXPECT_FALSE(FindObject(flat.View()).Found);
    }
    // A 16-bit frame flat at its top value.
    EXPECT_EQ(Score(Read(dark, {100.0, 1023.0, 0.0, true})), 0.0);
    // Noise alone is no object.
    EXPECT_EQ(Score(Read(dark, {100.0, 30.0, 2.0, false})), 0.0);
    // A null pixel pointer, a single pixel and a one-column colour frame must each score zero.
    EXPECT_EQ(QualityScore({nullptr, kW, kH, false}, false), 0.0);
    const std::uint8_t one = 200;
    EXPECT_EQ(QualityScore({&one, 1, 1, false}, false), 0.0);
    const std::uint8_t column[3] = {0, 250, 0};
    EXPECT_EQ(QualityScore({column, 1, 3, false}, true), 0.0);
}

TEST(FindObject, TheLargestBlobWinsOverAMoonAndHotPixels) {
    std::vector<double> r = Blurred(Planet(250.0, 300.0), 0.8);
    // Its left edge at 386 lies 66 pixels right of the planet's edge at 320, so a box that merged
    // the two would fail the X1 check.
    AddDisc(r, 390.0, 340.0, 4.0, 0.9); // a moon right of and below it
    for (const auto& [x, y] : {std::pair{20, 20}, {700, 460}, {600, 100}})
        r[static_cast<std::size_t>(y) * kW + x] = 2.0; // saturated hot pixels
    const Frame f = Read(r, {180.0, 12.0, 1.5, false});
    const FrameObject object = FindObject(f.View());
    ASSERT_TRUE(object.Found);
    // The box must cover the whole 140 x 132 disc and stop before the moon.
    EXPECT_LE(object.X0, 250 - 70);
    EXPECT_GE(object.X1, 250 + 70);
    EXPECT_LT(object.X1, 390 - 4);
    EXPECT_LE(object.Y0, 300 - 66);
    EXPECT_GE(object.Y1, 300 + 66);
    // The background must come out as the black offset of 12, within 2 counts.
    EXPECT_NEAR(object.Background, 12, 2);
    const std::optional<ObjectPoint> centre = ObjectCentre(f.View(), object);
    ASSERT_TRUE(centre.has_value());
    // The bands make the light a little uneven about the middle.
    EXPECT_NEAR(centre->X, 250.0, 1.5);
    EXPECT_NEAR(centre->Y, 300.0, 1.5);
}

TEST(FindObject, ASmallStarIsFoundOnEitherRowOfTheGrid) {
    for (const double y : {100.0, 101.0}) {
        std::vector<double> r(static_cast<std::size_t>(kW) * kH, 0.0);
        // Radius 1.2 covers the centre pixel and its four direct neighbours, the diagonals lying
        // 1.41 away; one even and one odd row are tried.
        AddDisc(r, 500.0, y, 1.2, 1.0);
        const Frame f = Read(Blurred(r, 0.6), {200.0, 10.0, 1.0, false});
        const FrameObject object = FindObject(f.View());
        ASSERT_TRUE(object.Found) << y;
        const std::optional<ObjectPoint> centre = ObjectCentre(f.View(), object);
        ASSERT_TRUE(centre.has_value());
        EXPECT_NEAR(centre->X, 500.0, 0.5);
        EXPECT_NEAR(centre->Y, y, 0.5);
        EXPECT_GT(Score(f), 0.0);
    }
}

// The vector kernels must give exactly the sums of the portable ones, on
// frames whose sides are no multiple of the vector width.
TEST(QualityKernels, VectorAndPortableSumsAgree) {
    std::mt19937 rng(3);
    for (const auto& [w, h, sixteen] :
         {std::tuple{752, 480, false}, {401, 97, false}, {37, 19, false}, {401, 97, true}}) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * (sixteen ? 2 : 1));
        for (auto& p : px)
            p = static_cast<std::uint8_t>(rng());
        if (sixteen) // 10 significant bits, but both halves of the range in the cells
            for (std::size_t i = 1; i < px.size(); i += 2)
                px[i] = static_cast<std::uint8_t>(i % 5 == 0 ? px[i] : px[i] & 3);
        const FrameView view{px.data(), w, h, sixteen};
        quality::CellGrid fast, plain;
        // The dispatched kernel, the portable one and each listed variant must fill identical
        // grids.
        quality::CellExtremes(view, fast);
        quality::CellExtremesPortable(view, plain);
        EXPECT_EQ(fast.Min, plain.Min);
        EXPECT_EQ(fast.Max, plain.Max);
        for (quality::CellExtremesFn variant : quality::CellExtremesVariants()) {
            quality::CellGrid cells;
            variant(view, cells);
            EXPECT_EQ(cells.Min, plain.Min) << w << "x" << h;
            EXPECT_EQ(cells.Max, plain.Max) << w << "x" << h;
        }
        for (int trial = 0; trial < 20; ++trial) {
            quality::PixelBox box;
            // X0 is in 0..w-1 and X1 in X0+1..w, so each box has at least one column and never
            // passes the right side; rows are drawn the same way.
            box.X0 = static_cast<int>(rng() % static_cast<unsigned>(w));
            box.X1 = box.X0 + 1 + static_cast<int>(rng() % static_cast<unsigned>(w - box.X0));
            box.Y0 = static_cast<int>(rng() % static_cast<unsigned>(h));
            box.Y1 = box.Y0 + 1 + static_cast<int>(rng() % static_cast<unsigned>(h - box.Y0));
            // Row steps 1 to 3 and sample steps 1 to 2 cycle with the trial, and the level is
            // drawn from the whole sample range.
            box.RowStep = 1 + trial % 3;
            const int step = 1 + trial % 2;
            const int level = static_cast<int>(rng() % (sixteen ? 1024 : 256));
            const quality::GradientSums g = quality::SumGradients(view, box, step, level);
            const quality::GradientSums gp = quality::SumGradientsPortable(view, box, step, level);
            EXPECT_EQ(g.Differences, gp.Differences);
            EXPECT_EQ(g.Brightness, gp.Brightness);
            EXPECT_EQ(g.Samples, gp.Samples);
            const quality::WeightSums s = quality::SumWeights(view, box, level);
            const quality::WeightSums sp = quality::SumWeightsPortable(view, box, level);
            EXPECT_EQ(s.Weight, sp.Weight);
            EXPECT_EQ(s.WeightX, sp.WeightX);
            EXPECT_EQ(s.WeightY, sp.WeightY);
        }
    }
}

struct SquareCase {
    double X, Y;
    int Size, W, H;
    CropSquare Expected;
};

TEST(TrackingSquare, CentredOnEvenCoordinatesAndHeldInsideTheFrame) {
    const SquareCase cases[] = {
        {375.5, 239.5, 320, 752, 480, {216, 80, 320}},  // the middle of the frame
        {400.0, 250.0, 320, 752, 480, {240, 90, 320}},  // 400 - 159.5 = 240.5 -> 240
        {402.9, 251.9, 256, 752, 480, {276, 124, 256}}, // 275.4 -> 276 (even), 124.4 -> 124
        {5.0, 3.0, 320, 752, 480, {0, 0, 320}},         // held at the top-left corner
        {751.0, 479.0, 320, 752, 480, {432, 160, 320}}, // and at the bottom-right one
        {300.0, 200.0, 256, 401, 301, {144, 44, 256}},  // odd frames: the last even place
        {400.0, 300.0, 256, 401, 301, {144, 44, 256}},
    };
    for (const SquareCase& c : cases) {
        // Each expected corner is the centre minus (Size - 1) / 2, moved to an even number and
        // held between 0 and the last even place where the square fits; for 752 x 480 and side 320
        // that last place is 432, 160.
        const CropSquare s = SquareAround(c.X, c.Y, c.Size, c.W, c.H);
        EXPECT_EQ(s, c.Expected) << c.X << "," << c.Y << " in " << c.W << "x" << c.H;
        EXPECT_EQ(s.X % 2, 0);
        EXPECT_EQ(s.Y % 2, 0);
        EXPECT_LE(s.X + s.Size, c.W);
        EXPECT_LE(s.Y + s.Size, c.H);
    }
}

TEST(TrackingSquare, OnlySizesSmallerThanTheFrameFit) {
    // 400 fits 752 x 480, but a side equal to either frame side does not fit, and 512 is larger
    // than the height.
    EXPECT_TRUE(TrackSizeFits(400, 752, 480));
    EXPECT_FALSE(TrackSizeFits(512, 752, 480));
    EXPECT_FALSE(TrackSizeFits(400, 400, 400));
    EXPECT_FALSE(TrackSizeFits(256, 752, 256));
    // Only some sides are accepted as tracking sizes: 320 is one, 300 is not.
    EXPECT_TRUE(IsTrackSize(320));
    EXPECT_FALSE(IsTrackSize(300));
}

TEST(ObjectTracker, FollowsThePlanetAndHoldsWhereNoneIsSeen) {
    ObjectTracker tracker(320);
    const std::vector<double> dark(static_cast<std::size_t>(kW) * kH, 0.0);
    const Frame empty = Read(dark, {100.0, 10.0, 1.0, false});
    // Before any object: the middle of the frame.
    EXPECT_EQ(tracker.Follow(empty.View(), FindObject(empty.View())), (CropSquare{216, 80, 320}));
    for (const auto& [x, y] : {std::pair{300.0, 200.0}, {340.0, 230.0}, {600.0, 380.0}}) {
        // The third planet at 600, 380 gives 440.5 and 220.5, which are held at 432 and 160.
        const Frame f = Read(Blurred(Planet(x, y), 1.0), {150.0, 10.0, 1.0, false});
        const CropSquare s = tracker.Follow(f.View(), FindObject(f.View()));
        // The last one is held inside the frame.
        const CropSquare expected = SquareAround(x, y, 320, kW, kH);
        // Within 2 pixels of the square around the drawn centre, since the found object's centre
        // may differ slightly from it.
        EXPECT_NEAR(s.X, expected.X, 2) << x << "," << y;
        EXPECT_NEAR(s.Y, expected.Y, 2) << x << "," << y;
    }
    const CropSquare held = *tracker.Last();
    // An empty frame leaves the square where it last was.
    EXPECT_EQ(tracker.Follow(empty.View(), FindObject(empty.View())), held);
}

TEST(CutSquare, CopiesTheSquareRowByRowInBothDepths) {
    for (const bool sixteen : {false, true}) {
        const int w = 40, h = 30, bytes = sixteen ? 2 : 1;
        std::vector<std::uint8_t> block(static_cast<std::size_t>(w) * h * bytes);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::uint8_t>(i * 7 + i / 40);
        const CropSquare square{6, 8, 20};
        std::vector<std::uint8_t> cut(static_cast<std::size_t>(square.Size) * square.Size * bytes);
        CutSquare(block.data(), w, sixteen, square, cut.data());
        // Each cut row must equal the block row at Y + y, starting X samples in, with a stride of
        // w samples.
        for (int y = 0; y < square.Size; ++y)
            ASSERT_EQ(
                std::memcmp(cut.data() + static_cast<std::size_t>(y) * square.Size * bytes,
                            block.data() +
                                (static_cast<std::size_t>(square.Y + y) * w + square.X) * bytes,
                            static_cast<std::size_t>(square.Size) * bytes),
                0)
                << "row " << y << (sixteen ? " (16-bit)" : "");
    }
}

TEST(QualityHistory, KeepsTheLastMinuteAlsoAcrossTheCounterWrap) {
    QualityHistory history;
    // start + 30000 is the largest 32-bit value, so from the sample with score 31 on, the ticks
    // have wrapped past zero.
    const Tick start = 0xFFFFFFFFu - 30000u;
    for (Tick t = 0; t <= 90000; t += 1000)
        history.Add(start + t, t / 1000.0);
    // 91 samples go in, one per 1000 ticks; keeping the last 60000 ticks, both ends included,
    // leaves scores 30 to 90, which is 61 samples.
    ASSERT_EQ(history.Samples().size(), 61u);
    EXPECT_EQ(history.Samples().front().Score, 30.0);
    EXPECT_EQ(history.Highest(), 90.0);
}

} // namespace
} // namespace orbicap
