// orbicap-record following a drifting planet on the simulator: the tracking
// square, the frame quality file and the quality in the capture log.
#include "tests/support/SimCamera.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace orbicap {
namespace {

// Exit stays -1 unless the process ended normally, so a crash can never pass as the 0 or 1 a test
// expects.
struct ProcessRun {
    int Exit = -1;
    QString Out, Err;
};

// Starts the recorder with the test process's environment and waits up to 180000 ms, that is three
// minutes, for it to finish. Both output streams are read only after the wait.
ProcessRun Record(const QStringList& args, const QString& drift) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty drift adds nothing, so the child sees ORBICAP_SIM_DRIFT only if the test process
    // itself has it set.
    if (!drift.isEmpty())
        env.insert("ORBICAP_SIM_DRIFT", drift);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORBICAP_BIN_DIR "/orbicap-record"), args);
    p.waitForFinished(180000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The 8-bit frames of a SER file, whole.
struct SerFrames {
    int Width = 0, Height = 0, Count = 0;
    std::vector<std::vector<std::uint8_t>> Frames;
    explicit SerFrames(const QString& path) {
        std::ifstream in(path.toStdString(), std::ios::binary);
        // A SER header is 178 bytes. Width, height and frame count are the 32-bit fields at
        // offsets 26, 30 and 38, copied here as raw bytes.
        char header[178];
        if (!in.read(header, sizeof header))
            return;
        std::memcpy(&Width, header + 26, 4);
        std::memcpy(&Height, header + 30, 4);
        std::memcpy(&Count, header + 38, 4);
        for (int f = 0; f < Count; ++f) {
            // One byte per pixel: a 320 x 320 frame is 102400 bytes, read straight after the
            // header.
            std::vector<std::uint8_t> frame(static_cast<std::size_t>(Width) * Height);
            if (!in.read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size())))
                return;
            Frames.push_back(std::move(frame));
        }
    }
};

// Brightness centre of what rises well above the sky (the frame's median).
std::pair<double, double> Centroid(const std::vector<std::uint8_t>& f, int w, int h) {
    // The copy is sorted in part because nth_element reorders its range, and the original pixel
    // layout is still needed for the positions.
    std::vector<std::uint8_t> sorted(f);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2),
                     sorted.end());
    // The median stands for the sky. For a 320 x 320 frame it is element 51200 of the partly
    // sorted copy.
    const int sky = sorted[sorted.size() / 2];
    double sum = 0.0, sx = 0.0, sy = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int lift = f[static_cast<std::size_t>(y) * w + x] - sky;
            // Only pixels more than 10 levels above the sky count, weighted by that excess, so the
            // sky's noise does not pull the centre toward the frame's middle.
            if (lift <= 10)
                continue;
            sum += lift;
            sx += lift * x;
            sy += lift * y;
        }
    return {sx / sum, sy / sum};
}

using test::TextLines;

QString LogValue(const QString& path, const QString& key) {
    for (const QString& line : TextLines(path))
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    return QStringLiteral("<no %1>").arg(key);
}

class HeadlessTracking : public ::testing::Test {
protected:
    void SetUp() override {
        test::SimKnobs knobs;
        knobs.Stamp = false; // the stamp's bytes would be read as light
        knobs.Apply();
        // A scene left in the test process's environment would otherwise reach the child through
        // Record.
        unsetenv("ORBICAP_SIM_SCENE");
        ASSERT_TRUE(dir.isValid());
    }
    QString Base() const { return dir.path() + "/JUPITER"; }
    // Each test gets a fresh directory, removed when the fixture is destroyed, so the "_00000"
    // files never collide between tests.
    QTemporaryDir dir;
};

TEST_F(HeadlessTracking, TheSquareHoldsTheDriftingPlanetInItsMiddle) {
    // 300 frames of 20 ms make 6 s of exposure, with drift of 40 pixels a second in x and 20 in y,
    // inside a 320-pixel tracking square.
    const ProcessRun r = Record({"--out", Base(), "--track", "320", "--frames", "300", "--exposure",
                                 "20", "--quality-file"},
                                "40,20");
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    const SerFrames ser(Base() + "_00000.SER");
    ASSERT_EQ(ser.Count, 300);
    ASSERT_EQ(ser.Frames.size(), 300u);
    EXPECT_EQ(ser.Width, 320);
    EXPECT_EQ(ser.Height, 320);
    double worst = 0.0;
    for (const auto& frame : ser.Frames) {
        const auto [x, y] = Centroid(frame, 320, 320);
        // 159.5 is the centre of a 320-pixel side whose pixels run from 0 to 319. The planet must
        // stay within 3 pixels of it in every frame.
        worst = std::max(worst, std::hypot(x - 159.5, y - 159.5));
    }
    EXPECT_LT(worst, 3.0);

    const QStringList csv = TextLines(Base() + "_00000.csv");
    ASSERT_EQ(csv.size(), 300);
    int xLow = 1 << 30, xHigh = -1, yLow = 1 << 30, yHigh = -1, biggestStep = 0;
    // Frames stops at the first short read, so Frames.size() can end below Count; the tests assert
    // both so that a truncated file fails.
    int previousX = -1, previousY = -1;
    QDateTime previousTime;
    for (int i = 0; i < csv.size(); ++i) {
        const QStringList f = csv[i].split(',');
        // Each line has five fields: the frame number counting from 1, an ISO time with
        // milliseconds, a positive quality, and the square's x and y, which must be even.
        ASSERT_EQ(f.size(), 5) << csv[i].toStdString();
        EXPECT_EQ(f[0].toInt(), i + 1);
        const QDateTime time = QDateTime::fromString(f[1], Qt::ISODateWithMs);
        ASSERT_TRUE(time.isValid()) << f[1].toStdString();
        // In order; two frames may share a millisecond when the capture
        // thread makes their records back to back on a busy machine.
        if (previousTime.isValid()) {
            EXPECT_GE(time, previousTime);
        }
        previousTime = time;
        EXPECT_GT(f[2].toDouble(), 0.0);
        const int x = f[3].toInt(), y = f[4].toInt();
        EXPECT_EQ(x % 2, 0);
        EXPECT_EQ(y % 2, 0);
        // The first frame has no previous frame to compare with. After that, the square may move
        // at most 6 pixels per frame on either axis.
        if (previousX >= 0)
            biggestStep = std::max({biggestStep, std::abs(x - previousX), std::abs(y - previousY)});
        previousX = x, previousY = y;
        xLow = std::min(xLow, x), xHigh = std::max(xHigh, x);
        yLow = std::min(yLow, y), yHigh = std::max(yHigh, y);
    }
    // 6 s of exposure at 40 and 20 pixels a second, with the seeing's jitter
    // on top: the square goes with the planet across the sensor.
    EXPECT_GT(xHigh - xLow, 100);
    // Nominal travel is 240 pixels in x and 120 in y, so these bounds leave room for the scene to
    // turn back and for jitter.
    EXPECT_GT(yHigh - yLow, 40);
    EXPECT_LE(biggestStep, 6);

    const QString log = Base() + "_00000.txt";
    EXPECT_EQ(LogValue(log, "resolution"), "320x320");
    // A missing key gives 0 through the "<no ...>" text, so low > 0 also proves that quality_min
    // was written.
    const double low = LogValue(log, "quality_min").toDouble();
    const double middle = LogValue(log, "quality_median").toDouble();
    const double high = LogValue(log, "quality_max").toDouble();
    EXPECT_GT(low, 0.0);
    EXPECT_LE(low, middle);
    EXPECT_LE(middle, high);
    EXPECT_TRUE(r.Err.contains(", quality ")) << r.Err.toStdString();
}

TEST_F(HeadlessTracking, WithoutTrackingTheWholeFrameShowsThePlanetMove) {
    // Without --track, the whole default frame of 752 x 480 is recorded.
    const ProcessRun r = Record({"--out", Base(), "--frames", "300", "--exposure", "20"}, "40,20");
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    const SerFrames ser(Base() + "_00000.SER");
    ASSERT_EQ(ser.Frames.size(), 300u);
    EXPECT_EQ(ser.Width, 752);
    EXPECT_EQ(ser.Height, 480);
    const auto [x0, y0] = Centroid(ser.Frames.front(), 752, 480);
    double farthest = 0.0;
    for (const auto& frame : ser.Frames) {
        const auto [x, y] = Centroid(frame, 752, 480);
        // Only the rightward shift from the first frame is measured; 6 s at 40 pixels a second
        // would give 240.
        farthest = std::max(farthest, x - x0);
    }
    EXPECT_GT(farthest, 100.0);
    // Off by default: no quality file, yet the log has the figures.
    EXPECT_FALSE(QFile::exists(Base() + "_00000.csv"));
    EXPECT_GT(LogValue(Base() + "_00000.txt", "quality_median").toDouble(), 0.0);
}

TEST_F(HeadlessTracking, ASquareNotSmallerThanTheFrameIsRefused) {
    // A 512 square fits the 752 width but not the 480 height, and the refusal must come before any
    // SER file is created.
    const ProcessRun r = Record({"--out", Base(), "--track", "512", "--frames", "2"}, {});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_TRUE(r.Err.contains("does not fit in the camera frame of 752 x 480"))
        << r.Err.toStdString();
    EXPECT_FALSE(QFile::exists(Base() + "_00000.SER"));
    const ProcessRun small =
        Record({"--out", Base(), "--resolution", "400x400", "--track", "400", "--frames", "2"}, {});
    EXPECT_EQ(small.Exit, 1);
    EXPECT_TRUE(small.Err.contains("400 x 400")) << small.Err.toStdString();
}

} // namespace
} // namespace orbicap
