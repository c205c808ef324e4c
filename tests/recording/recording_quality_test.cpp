// The quality and tracking of a recording, driven step by step: frames with
// a bright disc put into the queue by hand, read back from every format.
#include "pipeline/FrameQuality.h"
#include "pipeline/TrackingCrop.h"
#include "platform/SystemInfo.h"
#include "recording/AVIExport.h"
#include "recording/RecordingControl.h"
#include "recording/UtcTime.h"
#include "tests/recording/RecorderRig.h"
#include "tests/recording/WriterTestSupport.h"
#include "tests/recording/avi_support.h"

#include "tests/support/StatusCheck.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstring>

namespace orbicap {
namespace {

// Ignores every view update except errors, which it keeps in Errors in the order reported so that
// tests can check what reached the user.
class QuietView : public RecorderView {
public:
    std::vector<QString> Errors;
    void SetProgressText(const QString&) override {}
    void SetInfoText(const QString&) override {}
    void SetRecordingReadout(const RecordingReadout&) override {}
    void RecordingStarted() override {}
    void RecordingEnded() override {}
    void ShowLastCapture(double, double, int) override {}
    void ReportError(const QString& m) override { Errors.push_back(m); }
};

// The tracking square of 256 fits a 400 x 300 frame; a size of 320 does not, as the last test
// shows.
constexpr int kWidth = 400, kHeight = 300, kSquare = 256;
// The disc centre is at x = 150 + 6·i on row 140, so frame 3's centre is at x = 168.
constexpr int kDiscX0 = 150, kDiscY = 140, kDiscStep = 6;

using test::TextLines;

class RecordingQualityTest : public ::testing::Test, protected test::RecorderRig<QuietView> {
protected:
    // WriteCaptureLog produces the _00000.txt log, which is read back for its resolution line.
    void SetUp() override {
        capture.CaptureWidth = kWidth;
        capture.CaptureHeight = kHeight;
        recorder.WriteCaptureLog = true;
    }
    QString Name() const { return dir.path() + "/SATURN"; }
    // SER and AVI go through StartVideo, FIT and BMP through StartStills; the frame count is
    // passed as text.
    Status Start(int format, int frames) {
        control.SetRecordFormat(format);
        const CountSetting count{QString::number(frames), false};
        return format == kFormatSER || format == kFormatAVI
                   ? control.StartVideo(Name(), 40, count)
                   : control.StartStills(Name(), 40, count);
    }
    // A disc of 200 on a sky of 5, kDiscStep pixels further right each frame.
    std::vector<std::uint8_t> Picture(int i) const {
        // Every pixel starts as sky at 5, one byte each.
        std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight, 5);
        const int cx = kDiscX0 + kDiscStep * i;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (std::hypot(x - cx, y - kDiscY) < 30.0)
                    px[static_cast<std::size_t>(y) * kWidth + x] =
                        static_cast<std::uint8_t>(200 - (x + y) % 7);
        return px;
    }
    // The frame is queued and the clock advanced before RecordStep, so each step has exactly one
    // new frame to take.
    void Step(int i) {
        auto f = NewFrame(kWidth, kHeight, "", false);
        const std::vector<std::uint8_t> px = Picture(i);
        std::memcpy(f->Data.get(), px.data(), px.size());
        // Adds i·100 ms expressed in days (86,400,000 ms per day), matching the clock's 100 ms per
        // step.
        f->TimeStamp = 46'366.875 + i * 100 / 86'400'000.0;
        queue.AppendFrame(std::move(f));
        clock.Advance(100);
        recorder.RecordStep();
    }
    // Steps frames + 1 times, i from 0 to frames; after that the recording must have ended on its
    // own.
    void Record(int format, int frames) {
        ASSERT_TRUE(test::Succeeded(Start(format, frames)));
        for (int i = 0; i <= frames; ++i)
            Step(i);
        ASSERT_FALSE(recorder.IsRecording());
    }
    // The square SquareAround places around picture i's disc centre; its X and Y are checked
    // against the cropped pixels and the quality file.
    static CropSquare Expected(int i) {
        return SquareAround(kDiscX0 + kDiscStep * i, kDiscY, kSquare, kWidth, kHeight);
    }
};

struct FormatCase {
    int Format;
    const char* Name;
};

class TrackedFormats : public RecordingQualityTest,
                       public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TrackedFormats, EveryFrameIsTheSquareAroundTheDisc) {
    recorder.TrackSize = kSquare;
    recorder.WriteQualityFile = true;
    // Three frames at TrackSize 256, with the quality file on.
    Record(GetParam().Format, 3);
    const std::vector<std::string>& files = recorder.FilesWritten();
    ASSERT_FALSE(files.empty());
    const std::vector<std::uint8_t> first = test::ReadFileBytes(files.front());
    switch (GetParam().Format) {
    case kFormatSER: {
        // SER header fields at offsets 26, 30 and 38 hold the width, the height and the frame
        // count.
        EXPECT_EQ(test::ReadLe<std::int32_t>(first, 26), kSquare);
        EXPECT_EQ(test::ReadLe<std::int32_t>(first, 30), kSquare);
        EXPECT_EQ(test::ReadLe<std::int32_t>(first, 38), 3);
        // Frame 2 is the square of picture 2, row by row.
        const std::vector<std::uint8_t> picture = Picture(2);
        const CropSquare s = Expected(2);
        // Frames follow the 178-byte header at one byte per pixel: frame 2 starts at 178 +
        // 2·65,536 = 131,250.
        const std::size_t frame2 = 178 + 2u * kSquare * kSquare;
        for (int y = 0; y < kSquare; ++y)
            ASSERT_EQ(std::memcmp(first.data() + frame2 + static_cast<std::size_t>(y) * kSquare,
                                  picture.data() + static_cast<std::size_t>(s.Y + y) * kWidth + s.X,
                                  kSquare),
                      0)
                << "row " << y;
        break;
    }
    case kFormatFIT: {
        // Stills write one file per frame, hence three files.
        ASSERT_EQ(files.size(), 3u);
        // The first 2880-byte FITS header block, where NAXIS1 and NAXIS2 carry the right-aligned
        // value 256.
        const std::string header(first.begin(), first.begin() + 2880);
        EXPECT_NE(header.find("NAXIS1  =                  256"), std::string::npos);
        EXPECT_NE(header.find("NAXIS2  =                  256"), std::string::npos);
        break;
    }
    case kFormatBMP:
        ASSERT_EQ(files.size(), 3u);
        // In the BMP header the width sits at offset 18 and the height at 22.
        EXPECT_EQ(test::ReadLe<std::int32_t>(first, 18), kSquare);
        EXPECT_EQ(test::ReadLe<std::int32_t>(first, 22), kSquare);
        break;
    case kFormatAVI: {
        // The AVI is checked through ffprobe, so the case is skipped when the tool is absent.
        if (!test::ToolPresent("ffprobe"))
            GTEST_SKIP() << "ffprobe is not installed";
        const auto probe = test::Probe(files.front());
        EXPECT_EQ(probe.at("width"), "256");
        EXPECT_EQ(probe.at("height"), "256");
        EXPECT_EQ(probe.at("nb_read_frames"), "3");
        break;
    }
    default:
        FAIL();
    }

    // The quality file names each frame's square; the log the recorded size.
    const QStringList csv = TextLines(Name() + "_00000.csv");
    ASSERT_EQ(csv.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // With tracking each line has five fields: the frame number from 1, a time, a score, and
        // the square's X and Y.
        const QStringList f = csv[i].split(',');
        ASSERT_EQ(f.size(), 5) << csv[i].toStdString();
        EXPECT_EQ(f[0], QString::number(i + 1));
        EXPECT_EQ(f[3].toInt(), Expected(i).X) << i;
        EXPECT_EQ(f[4].toInt(), Expected(i).Y) << i;
    }
    // The log gives the cropped size, not the 400 x 300 camera frame.
    EXPECT_TRUE(TextLines(Name() + "_00000.txt").contains("resolution=256x256"));
}

// The lambda names each instance after FormatCase::Name, so the runs show as SER, AVI, FIT and
// BMP.
INSTANTIATE_TEST_SUITE_P(Formats, TrackedFormats,
                         ::testing::Values(FormatCase{kFormatSER, "SER"},
                                           FormatCase{kFormatAVI, "AVI"},
                                           FormatCase{kFormatFIT, "FIT"},
                                           FormatCase{kFormatBMP, "BMP"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// TrackSize is left unset, so frames keep the full 400-pixel width and the quality lines have no
// square.
TEST_F(RecordingQualityTest, WithoutTrackingFramesAreWholeAndTheFileListsTheirQuality) {
    recorder.WriteQualityFile = true;
    Record(kFormatSER, 2);
    const std::vector<std::uint8_t> ser = test::ReadFileBytes(recorder.FilesWritten().front());
    EXPECT_EQ(test::ReadLe<std::int32_t>(ser, 26), kWidth);
    const QStringList csv = TextLines(Name() + "_00000.csv");
    ASSERT_EQ(csv.size(), 2);
    // Without tracking a line has three fields: frame number, time and score.
    EXPECT_EQ(csv[0].split(',').size(), 3) << csv[0].toStdString();
    // The second frame (i = 1) is 100 ms after the first; its local day count is converted to UTC
    // milliseconds with the system offset and formatted as ISO.
    EXPECT_EQ(
        csv[1].split(',')[1].toStdString(),
        IsoUtc(UtcMsFromLocalDayCount(46'366.875 + 100 / 86'400'000.0, UtcOffset100ns()), true));
    EXPECT_GT(csv[1].split(',')[2].toDouble(), 0.0);
    EXPECT_TRUE(view.Errors.empty());
}

TEST_F(RecordingQualityTest, EachFrameIsScoredOverItsOwnObjectWhileTheDiscDrifts) {
    // 100 ms apart, the disc moves out of the box it was first found in.
    recorder.WriteQualityFile = true;
    constexpr int kFrames = 20;
    Record(kFormatSER, kFrames);
    const QStringList csv = TextLines(Name() + "_00000.csv");
    ASSERT_EQ(csv.size(), kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const std::vector<std::uint8_t> picture = Picture(i);
        // The reference score is taken over the whole of picture i alone, so a match to within
        // 0.0005 shows each frame is scored on its own pixels.
        const double own = QualityScore(FrameView{picture.data(), kWidth, kHeight, false}, false);
        ASSERT_GT(own, 0.0);
        EXPECT_NEAR(csv[i].split(',')[2].toDouble(), own, 0.0005) << "frame " << i;
    }
}

TEST_F(RecordingQualityTest, OffByDefaultAndNamedLikeTheLogWhenItsNameIsTaken) {
    Record(kFormatSER, 1);
    // Without WriteQualityFile no .csv appears at all.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.csv"}).isEmpty());
    // A FIT recording numbers its files apart: its first is SATURN_00000.FIT,
    // whose log and quality file names are taken by the SER recording's.
    recorder.WriteQualityFile = true;
    // An empty .csv is created so the quality file's usual name is already taken when the FIT
    // recording starts.
    QFile(Name() + "_00000.csv").open(QIODevice::WriteOnly);
    Record(kFormatFIT, 1);
    // Both the log and the quality file switch to the -2 suffix together.
    EXPECT_TRUE(QFile::exists(Name() + "_00000-2.txt"));
    EXPECT_EQ(TextLines(Name() + "_00000-2.csv").size(), 1);
}

TEST_F(RecordingQualityTest, AFileThatCannotBeWrittenIsAbsentAndReported) {
    recorder.WriteQualityFile = true;
    // Steps are driven by hand here so that the folder can be removed between the second and third
    // frame.
    ASSERT_TRUE(test::Succeeded(Start(kFormatFIT, 2)));
    Step(0);
    Step(1);
    // The folder goes away before the recording ends.
    ASSERT_TRUE(QDir(dir.path()).removeRecursively());
    Step(2);
    ASSERT_FALSE(recorder.IsRecording());
    // The quality file is never created; the failure reaches the view through ReportError.
    EXPECT_FALSE(QFile::exists(Name() + "_00000.csv"));
    ASSERT_FALSE(view.Errors.empty());
    EXPECT_TRUE(view.Errors.back().contains("Cannot write the frame quality file"))
        << view.Errors.back().toStdString();
}

TEST_F(RecordingQualityTest, ASquareNotSmallerThanTheFrameIsRefusedForEveryFormat) {
    recorder.TrackSize = 320; // taller than the 300-row frame
    // Each format must refuse at start, before any file is made, so the folder stays empty
    // afterwards.
    for (const int format : {kFormatSER, kFormatAVI, kFormatFIT, kFormatBMP}) {
        const Status started = Start(format, 2);
        ASSERT_TRUE(started.Failed()) << format;
        EXPECT_EQ(started.Message(), "The tracking square of 320 x 320 does not fit in the camera "
                                     "frame of 400 x 300: choose a smaller one.");
        EXPECT_FALSE(recorder.IsRecording());
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
} // namespace orbicap
