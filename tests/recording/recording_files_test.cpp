// What a recording leaves beside its frames (the capture log) and how it
// watches the disk, driven step by step with a manual clock, a fixed
// free-space source and frames put into the queue by hand.
#include "avi/AviLayer.h"
#include "platform/SystemInfo.h"
#include "recording/AVIExport.h"
#include "recording/CaptureLog.h"
#include "recording/DiskSpace.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingReadout.h"
#include "recording/UtcTime.h"
#include "tests/recording/RecorderRig.h"
#include "tests/recording/WriterTestSupport.h"

#include "tests/support/StatusCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace orbicap {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// Reads a capture log as ordered key/value pairs, so tests can check both each value and the order
// the keys were written in; a file that cannot be opened gives an empty list.
Lines ReadLog(const QString& path) {
    QFile file(path);
    Lines lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    // A log that ends with a newline splits into a trailing empty piece, and the check below skips
    // it along with any blank line.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // Splits at the first '=' only, so a value may itself hold '=' characters; "ended=limit
        // reached" gives the key "ended" and the value "limit reached".
        const qsizetype eq = line.indexOf('=');
        lines.emplace_back(line.left(eq).toStdString(), line.mid(eq + 1).toStdString());
    }
    return lines;
}

// Returns the first value under the key. A missing key yields a marker naming it, so a failed
// comparison shows which key was absent instead of matching an empty value.
std::string Value(const Lines& lines, const std::string& key) {
    for (const auto& [k, v] : lines)
        if (k == key)
            return v;
    return "<missing " + key + ">";
}

// Keeps the errors, warnings and recording readouts the recorder reports; the other view calls are
// ignored because these tests judge the files and the disk feedback.
class FeedbackView : public RecorderView {
public:
    std::vector<QString> Errors, Warnings;
    // Every readout is kept in order; the tests look at the latest one.
    std::vector<RecordingReadout> Readouts;
    void SetProgressText(const QString&) override {}
    void SetInfoText(const QString&) override {}
    void SetRecordingReadout(const RecordingReadout& r) override { Readouts.push_back(r); }
    void RecordingStarted() override {}
    void RecordingEnded() override {}
    void ShowLastCapture(double, double, int) override {}
    void ReportError(const QString& m) override { Errors.push_back(m); }
    void ReportWarning(const QString& m) override { Warnings.push_back(m); }
};

// 2026-12-10 21:00:00.000 local time as a day count.
constexpr double kFirstStamp = 46'366.875;
// Turns milliseconds into fractions of a day count: 100 ms is 100 / 86'400'000 of a day.
constexpr double kMsPerDay = 86'400'000.0;
// Passed as the exposure at each start; the log's exposure_ms and its end time both rest on it.
constexpr int kExposureMs = 40;
// At one byte a pixel, each frame holds 16 × 8 = 128 pixel bytes; the byte counts in the disk
// tests are built from this.
constexpr int kWidth = 16, kHeight = 8;

class RecordingFilesTest : public ::testing::Test, protected test::RecorderRig<FeedbackView> {
protected:
    // Each test starts with a fixed capture size and gain, a free-space source the test controls,
    // and the camera settings the log is expected to repeat.
    void SetUp() override {
        capture.CaptureWidth = kWidth;
        capture.CaptureHeight = kHeight;
        capture.Gain = 23;
        // Records every folder the recorder asks about and answers with the current freeBytes, so
        // a test can change the free space between steps.
        recorder.FreeDiskSpace = [this](const std::string& folder) {
            asked.push_back(folder);
            return freeBytes;
        };
        recorder.Setup.Model = "QHY5V Camera";
        recorder.Setup.DigitalGain = "2x";
        recorder.Setup.AdcReference = "1.3V";
        recorder.Setup.VerticalFlip = true;
    }
    QString Name() const { return dir.path() + "/CAPTURE"; }
    // SER and AVI go through the video start and FIT and BMP through the stills start, so one call
    // covers every format with the same count setting.
    Status Start(int format, const QString& count, bool seconds = false) {
        control.SetRecordFormat(format);
        const CountSetting setting{count, seconds};
        return format == kFormatSER || format == kFormatAVI
                   ? control.StartVideo(Name(), kExposureMs, setting)
                   : control.StartStills(Name(), kExposureMs, setting);
    }
    // One frame every 100 ms of capture time and of tick time.
    void Step() {
        // Each frame gets its own fill value (0, 9, 18, …) so frames written to the files differ
        // from one another.
        auto f = NewFrame(kWidth, kHeight, "", false);
        std::fill_n(f->Data.get(), kWidth * kHeight, static_cast<std::uint8_t>(next * 9));
        // Frame i is stamped i × 100 ms after kFirstStamp, and the tick clock moves by the same
        // 100 ms below, so capture time and tick time agree.
        f->TimeStamp = kFirstStamp + next * 100 / kMsPerDay;
        ++next;
        queue.AppendFrame(std::move(f));
        clock.Advance(100);
        recorder.RecordStep();
    }
    // Builds the expected UTC millisecond of frame i from its local stamp and this machine's UTC
    // offset, the same conversion the expected log times need.
    std::int64_t UtcMsOfFrame(int i) const {
        return UtcMsFromLocalDayCount(kFirstStamp + i * 100 / kMsPerDay, UtcOffset100ns());
    }

    // Large enough that no disk check fires unless a test lowers it.
    std::optional<std::uint64_t> freeBytes = 100'000'000'000ull;
    std::vector<std::string> asked;
    int next = 0;
};

// One recording format, the name the log gives it, and the suffix of the first file written, which
// the log's name is derived from.
struct FormatCase {
    int Format;
    const char* Name;
    const char* FirstFile; // what the log sits beside
};

class CaptureLogOfEveryFormat : public RecordingFilesTest,
                                public ::testing::WithParamInterface<FormatCase> {};

// A count of 3 with four steps: three frames are stored and the fourth step ends the recording
// with "limit reached".
TEST_P(CaptureLogOfEveryFormat, HoldsEveryKeyAndTheTimesOfItsFrames) {
    const FormatCase& c = GetParam();
    ASSERT_TRUE(test::Succeeded(Start(c.Format, "3")));
    for (int i = 0; i < 4; ++i)
        Step();
    ASSERT_FALSE(recorder.IsRecording());
    // AVI's first file carries a "-PART1" suffix while the others do not, yet every format's log
    // is named from the bare base and number below.
    ASSERT_EQ(recorder.FilesWritten().front(), (Name() + c.FirstFile).toStdString());

    const Lines log = ReadLog(Name() + "_00000.txt");
    std::vector<std::string> keys;
    for (const auto& line : log)
        keys.push_back(line.first);
    // The whole key sequence is compared, so adding, removing or reordering a key in the log
    // changes this list.
    const std::vector<std::string> expected = {
        "program",       "version",         "driver",         "camera",      "resolution",
        "depth",         "colour",          "exposure_ms",    "gain",        "digital_gain",
        "adc_reference", "flip_horizontal", "flip_vertical",  "format",      "frames",
        "start_utc",     "mid_utc",         "end_utc",        "duration_s",  "fps",
        "queue_peak",    "quality_min",     "quality_median", "quality_max", "ended"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(Value(log, "program"), "Orbicap");
    EXPECT_EQ(Value(log, "camera"), "QHY5V Camera");
    EXPECT_EQ(Value(log, "resolution"), "16x8");
    EXPECT_EQ(Value(log, "depth"), "8");
    EXPECT_EQ(Value(log, "colour"), "no");
    EXPECT_EQ(Value(log, "exposure_ms"), "40");
    EXPECT_EQ(Value(log, "gain"), "23");
    EXPECT_EQ(Value(log, "digital_gain"), "2x");
    EXPECT_EQ(Value(log, "adc_reference"), "1.3V");
    EXPECT_EQ(Value(log, "flip_horizontal"), "no");
    EXPECT_EQ(Value(log, "flip_vertical"), "yes");
    EXPECT_EQ(Value(log, "format"), c.Name);
    EXPECT_EQ(Value(log, "frames"), "3");
    // Each step queues one frame and stores it at once, so the queue never holds more than one.
    EXPECT_EQ(Value(log, "queue_peak"), "1");
    EXPECT_EQ(Value(log, "ended"), "limit reached");
    // From the start of the first frame's exposure to the end of the third's:
    // 200 ms between their starts and one exposure of 40 ms.
    const std::int64_t start = UtcMsOfFrame(0);
    // Frames 0 and 2 start 200 ms apart and the last exposure adds 40 ms, so the end is start +
    // 240 and the middle is start + 120.
    EXPECT_EQ(Value(log, "start_utc"), IsoUtc(start, true));
    EXPECT_EQ(Value(log, "end_utc"), IsoUtc(start + 240, true));
    EXPECT_EQ(Value(log, "mid_utc"), IsoUtc(start + 120, true));
    EXPECT_EQ(Value(log, "duration_s"), "0.240");
    // Three frames over 0.240 s give 12.50 frames a second.
    EXPECT_EQ(Value(log, "fps"), "12.50");
    // A millisecond ISO time with a trailing 'Z' is 24 characters: date (10), 'T', time to
    // milliseconds (12) and 'Z'.
    EXPECT_EQ(Value(log, "start_utc").size(), 24u); // 2026-12-10T20:00:00.000Z
    EXPECT_EQ(Value(log, "start_utc").back(), 'Z');
}

// The generator names each instance after its format, so failures read as SER, AVI, FIT or BMP.
INSTANTIATE_TEST_SUITE_P(Formats, CaptureLogOfEveryFormat,
                         ::testing::Values(FormatCase{kFormatSER, "SER", "_00000.SER"},
                                           FormatCase{kFormatAVI, "AVI", "_00000-PART1.AVI"},
                                           FormatCase{kFormatFIT, "FIT", "_00000.FIT"},
                                           FormatCase{kFormatBMP, "BMP", "_00000.BMP"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Through a filter, every format's files carry its name after the base name,
// numbered apart from other filters', and the log names it.
TEST_P(CaptureLogOfEveryFormat, AFilterNamesTheFilesAndTheLog) {
    const FormatCase& c = GetParam();
    recorder.Setup.Filter = "Red";
    ASSERT_TRUE(test::Succeeded(Start(c.Format, "1")));
    Step();
    Step();
    ASSERT_FALSE(recorder.IsRecording());
    // With a filter set, the filter name sits between the base name and the number in the first
    // file's name.
    EXPECT_EQ(recorder.FilesWritten().front(), (Name() + "_Red" + c.FirstFile).toStdString());
    const Lines log = ReadLog(Name() + "_Red_00000.txt");
    ASSERT_GT(log.size(), 13u);
    // The filter line comes directly after flip_vertical, which is the thirteenth key (index 12).
    EXPECT_EQ(log[12].first, "flip_vertical");
    EXPECT_EQ(log[13], (std::pair<std::string, std::string>("filter", "Red")));
}

// A start hook that fails must leave no files, no recording flag and no capture running, in each
// of the four formats.
TEST_F(RecordingFilesTest, AStartRefusedBeforeItBeginsLeavesNothingBehind) {
    int asked = 0;
    control.BeforeStart = [&] {
        ++asked;
        // The control already counts as recording while the hook runs, which keeps a second start
        // out during it.
        EXPECT_TRUE(control.Recording()); // no other start may come in meanwhile
        return Status::Failure("The wheel is stuck.");
    };
    for (const int format : {kFormatSER, kFormatAVI, kFormatFIT, kFormatBMP})
        EXPECT_EQ(Start(format, "3").Message(), "The wheel is stuck.") << format;
    EXPECT_EQ(asked, 4);
    EXPECT_FALSE(control.Recording());
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The log and the FITS header both name the gain in force at the start (23), not the 80 set
// between the first and second frames.
TEST_F(RecordingFilesTest, TheGainNamedIsTheOneTheCameraKeptWhileRecording) {
    // The camera is not reprogrammed while recording, so a slider moved
    // meanwhile changes nothing the frames were taken with.
    recorder.FitsObservationKeywords = true;
    ASSERT_TRUE(test::Succeeded(Start(kFormatFIT, "2")));
    Step();
    capture.Gain = 80;
    Step();
    Step(); // the step after the last frame ends the recording
    ASSERT_FALSE(recorder.IsRecording());
    EXPECT_EQ(Value(ReadLog(Name() + "_00000.txt"), "gain"), "23");
    ASSERT_EQ(recorder.FilesWritten().size(), 2u);
    QFile second(QString::fromStdString(recorder.FilesWritten().back()));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // A FITS header is read in its first 2880-byte block.
    const QByteArray header = second.read(2880);
    const qsizetype card = header.indexOf("GAIN    =");
    ASSERT_GE(card, 0);
    // A FITS card's value field starts 10 bytes after the keyword and is 20 bytes wide; trimming
    // leaves just the number.
    EXPECT_EQ(header.mid(card + 10, 20).trimmed(), "23");
}

// Deleting the SER file mid-recording makes the final close fail, and the finish reports it
// through the view as an error.
TEST_F(RecordingFilesTest, AFileThatCannotBeFinishedAtTheProgramsEndIsReported) {
    ASSERT_TRUE(test::Succeeded(Start(kFormatSER, "0")));
    Step();
    ASSERT_TRUE(QFile::remove(Name() + "_00000.SER"));
    recorder.FinishRecording();
    EXPECT_FALSE(recorder.IsRecording());
    ASSERT_EQ(view.Errors.size(), 1u);
    EXPECT_TRUE(view.Errors[0].contains("was removed while recording"))
        << view.Errors[0].toStdString();
}

// Two frames stored, then a cancel: the next step ends the recording and the log reads "cancelled"
// with two frames.
TEST_F(RecordingFilesTest, CancelAndErrorsAreWhatTheLogSaysEndedIt) {
    ASSERT_TRUE(test::Succeeded(Start(kFormatSER, "0")));
    Step();
    Step();
    control.Cancel();
    Step();
    ASSERT_FALSE(recorder.IsRecording());
    EXPECT_EQ(Value(ReadLog(Name() + "_00000.txt"), "ended"), "cancelled");
    EXPECT_EQ(Value(ReadLog(Name() + "_00000.txt"), "frames"), "2");

    // The next recording is not a cancelled one any more, and an error's
    // message is what ended it.
    ASSERT_TRUE(test::Succeeded(Start(kFormatSER, "5")));
    Step();
    // Abort's message becomes the log's "ended" value as given; each new recording takes the next
    // number, hence _00001 here and _00002 below.
    recorder.Abort("The camera stopped delivering frames.");
    const Lines log = ReadLog(Name() + "_00001.txt");
    EXPECT_EQ(Value(log, "ended"), "The camera stopped delivering frames.");
    EXPECT_EQ(Value(log, "frames"), "1");

    // The program ending in the middle (window closed, a signal) cancels it.
    ASSERT_TRUE(test::Succeeded(Start(kFormatSER, "5")));
    Step();
    // Finishing while a recording runs ends it as cancelled.
    recorder.FinishRecording();
    EXPECT_EQ(Value(ReadLog(Name() + "_00002.txt"), "ended"), "cancelled");
}

// The limit admits the 178-byte SER header and eight 128-byte frames, so the ninth frame's write
// fails with "File too large".
TEST_F(RecordingFilesTest, AWriteErrorEndsTheRecordingWithAWholeLog) {
    // The SER file may grow to its header and eight frames, as on a full
    // disk; the log is smaller than that and still fits.
    const std::uint64_t limit = 178 + 8 * kWidth * kHeight;
    // The body returns frames and ended joined by '|', so one comparison below checks both log
    // values.
    const test::LimitedRun run = test::RunWithFileSizeLimit(limit, [&] {
        if (Start(kFormatSER, "10").Failed())
            return std::string("no start");
        for (int i = 0; i < 12 && recorder.IsRecording(); ++i)
            Step();
        const Lines log = ReadLog(Name() + "_00000.txt");
        return Value(log, "frames") + "|" + Value(log, "ended");
    });
    ASSERT_TRUE(run.Exited) << run.Report;
    EXPECT_EQ(run.Report, "8|Cannot write " + Name().toStdString() + "_00000.SER: File too large");
    // Only the SER file and its log are left after the failure.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) // the SER file and its log
        << QDir(dir.path()).entryList(QDir::Files).join(' ').toStdString();
}

// With the log switched off only the SER file itself is written.
TEST_F(RecordingFilesTest, NoLogWhenSwitchedOff) {
    recorder.WriteCaptureLog = false;
    ASSERT_TRUE(test::Succeeded(Start(kFormatSER, "1")));
    Step();
    Step();
    ASSERT_FALSE(recorder.IsRecording());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"CAPTURE_00000.SER"});
}

// Two logs already sit at numbers 00000 and 00001, yet the SER and then the FIT recording are both
// numbered 00000: logs do not move the numbering.
TEST_F(RecordingFilesTest, LogsCountForNoNumberAndReplaceNoOtherLog) {
    for (const char* name : {"/CAPTURE_00000.txt", "/CAPTURE_00001.txt"}) {
        QFile f(dir.path() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone else's\n");
    }
    ASSERT_TRUE(test::Succeeded(Start(kFormatSER, "1")));
    Step();
    Step();
    EXPECT_EQ(recorder.FilesWritten().front(), (Name() + "_00000.SER").toStdString());
    ASSERT_TRUE(test::Succeeded(Start(kFormatFIT, "1")));
    Step();
    Step();
    EXPECT_EQ(recorder.FilesWritten().front(), (Name() + "_00000.FIT").toStdString());
    QFile kept(dir.path() + "/CAPTURE_00000.txt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "someone else's\n");
    // Both _00000.txt names are taken, so the SER's log goes to "-2" and the FIT's, coming after
    // it, to "-3"; the foreign log keeps its contents.
    EXPECT_EQ(Value(ReadLog(Name() + "_00000-2.txt"), "format"), "SER");
    EXPECT_EQ(Value(ReadLog(Name() + "_00000-3.txt"), "format"), "FIT");
}

// The log path drops the extension and any "-PART1", keeping hyphens in the base name; a failed
// write names its path, and a taken name is refused until the beside-writer picks "-2".
TEST(CaptureLogFile, NamesAndAFailedWriteLeavesNothing) {
    const test::TempFolder folder;
    EXPECT_EQ(CaptureLogPath(folder.File("JUP_00003-PART1.AVI")), folder.File("JUP_00003.txt"));
    EXPECT_EQ(CaptureLogPath(folder.File("JUP_00003.SER")), folder.File("JUP_00003.txt"));
    EXPECT_EQ(CaptureLogPath(folder.File("MY-PARTY_00017.FIT")), folder.File("MY-PARTY_00017.txt"));

    const std::string missing = folder.File("gone/JUP_00003.txt");
    const Status refused = WriteCaptureLogFile(missing, "a=b\n");
    EXPECT_TRUE(refused.Failed());
    EXPECT_NE(refused.Message().find(missing), std::string::npos) << refused.Message();
    const Status written = WriteCaptureLogFile(folder.File("JUP_00004.txt"), "a=b\n");
    EXPECT_TRUE(written.Ok()) << written.Message();
    // Written under a temporary name and renamed: nothing else is left.
    EXPECT_EQ(QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files | QDir::Hidden),
              QStringList{"JUP_00004.txt"});
    // A name another log took meanwhile is never replaced; the next is used.
    const Status again = WriteCaptureLogFile(folder.File("JUP_00004.txt"), "c=d\n");
    EXPECT_TRUE(again.IsNameTaken()) << again.Message();
    EXPECT_EQ(test::ReadFileBytes(folder.File("JUP_00004.txt")),
              (std::vector<std::uint8_t>{'a', '=', 'b', '\n'}));
    ASSERT_TRUE(WriteCaptureLogBeside(folder.File("JUP_00004.SER"), "c=d\n").Ok());
    EXPECT_EQ(QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"JUP_00004-2.txt", "JUP_00004.txt"}));
}

// Gigabytes and megabytes here are decimal and minutes are cut down, not rounded: 38.9 min shows
// 38, and 59.9 s shows "under 1 min".
TEST(DiskSpace, TextsAndFrameSizes) {
    EXPECT_EQ(DiskSpaceText(41'234'000'000ull, 38.9 * 60), "Disk: 41.2 GB free, 38 min");
    EXPECT_EQ(DiskSpaceText(850'400'000ull, std::nullopt), "Disk: 850 MB free");
    EXPECT_EQ(DiskSpaceText(2'000'000ull, 59.9), "Disk: 2 MB free, under 1 min");
    EXPECT_EQ(DiskSpaceShortText(41'234'000'000ull, 38.9 * 60), "Disk 41.2 GB, 38 min");
    EXPECT_EQ(DiskSpaceShortText(850'400'000ull, std::nullopt), "Disk 850 MB");
    // The capture folder is the base name's directory; a base at the root gives "/".
    EXPECT_EQ(CaptureFolder("/data/obs/CAPTURE"), "/data/obs");
    EXPECT_EQ(CaptureFolder("/CAPTURE"), "/");
}

// The estimates the disk checks rest on, against the files the writers make:
// a one-frame recording is the first frame's need (AVI: within it, with the
// room the AVI layer keeps for closing still free), and a second frame adds
// one frame's bytes.
TEST_F(RecordingFilesTest, FrameSizesAreThoseOfTheFilesWritten) {
    struct Case {
        int Format;
        bool GreyAvi;
    };
    // Records one whole recording with the given count and returns the size of its first file.
    const auto sizeOf = [this](int format, const char* count) {
        EXPECT_TRUE(test::Succeeded(Start(format, count)));
        while (recorder.IsRecording())
            Step();
        return static_cast<std::uint64_t>(
            QFileInfo(QString::fromStdString(recorder.FilesWritten().front())).size());
    };
    for (const Case c : {Case{kFormatSER, false}, Case{kFormatAVI, false}, Case{kFormatAVI, true},
                         Case{kFormatFIT, false}, Case{kFormatBMP, false}}) {
        SCOPED_TRACE(testing::Message() << "format " << c.Format << (c.GreyAvi ? " grey" : ""));
        // Grey AVI is only checked where the AVI layer offers it.
        if (c.GreyAvi && !recorder.Avi().Layer().RawGreyAvailable())
            continue;
        recorder.Avi().Layer().UseAGRY(c.GreyAvi ? 1 : 0);
        const std::uint64_t first =
            FirstFrameBytes(c.Format, kWidth, kHeight, false, false, c.GreyAvi);
        const std::uint64_t one = sizeOf(c.Format, "1");
        // For AVI the one-frame estimate must cover the written file plus the room the layer keeps
        // for closing; for the rest it equals the file's size.
        if (c.Format == kFormatAVI) {
            EXPECT_GE(first, one + AviLayer::kCloseReserveBytes);
        } else {
            EXPECT_EQ(one, first);
        }
        // Only SER and AVI put further frames into the same file, so only their second frame's
        // added bytes are compared with the per-frame estimate.
        if (c.Format == kFormatSER || c.Format == kFormatAVI) {
            EXPECT_EQ(sizeOf(c.Format, "2") - one,
                      FrameBytes(c.Format, kWidth, kHeight, false, false, c.GreyAvi));
        }
    }
}

// The short readout is cut down for the status bar and the full one spells out the disk, the queue
// and free memory; limits in megabytes are multiples of 2^20 bytes.
TEST(DiskSpace, TheReadoutIsShortForTheStatusBarAndWholeForItsTooltip) {
    DiskWatch::Reading disk;
    disk.FreeBytes = 79'100'000'000ull;
    disk.SecondsLeft = 293.5 * 60;
    disk.Text = DiskSpaceText(*disk.FreeBytes, disk.SecondsLeft);
    const std::uint64_t budget = 12052ull << 20;
    const RecordingReadout readout = DescribeRecording(disk, 0, 0, budget, 5000ull << 20);
    EXPECT_EQ(readout.Short, QString::fromUtf8("Disk 79.1 GB, 293 min \u00b7 Queue 0 (0 %)"));
    EXPECT_EQ(readout.Full, "Disk: 79.1 GB free, 293 min; Queue: 0 frames, 0% of its 12052 MB "
                            "limit, free memory 5000 MB");
    // Before the disk is known only the queue shows; a full queue reads 100 %.
    const RecordingReadout early = DescribeRecording({}, 1234, budget, budget, 0);
    EXPECT_EQ(early.Short, "Queue 1234 (100 %)");
    EXPECT_TRUE(early.Full.startsWith("Queue: 1234 frames, 100% of its 12052 MB limit"));
}

TEST_F(RecordingFilesTest, AStartIsRefusedWhenTheFolderCannotHoldOneFrame) {
    // The SER header, one frame's 128 pixel bytes and its 8-byte time trailer entry: the least a
    // one-frame SER file needs.
    const std::uint64_t serFirst = 178 + kWidth * kHeight + 8;
    freeBytes = serFirst - 1;
    const Status refused = Start(kFormatSER, "3");
    ASSERT_TRUE(refused.Failed());
    EXPECT_EQ(QString::fromStdString(refused.Message()),
              "Not enough free space in " + dir.path() + ": " + QString::number(serFirst - 1) +
                  " bytes free, one frame needs " + QString::number(serFirst) + " bytes.");
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_FALSE(capture.Recording);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // The free space is asked for the folder that holds the base name.
    EXPECT_EQ(asked.back(), dir.path().toStdString());

    // One byte short of a FITS frame's two blocks is refused too, and exactly serFirst free bytes
    // are accepted.
    freeBytes = 2880 + 2880 - 1; // a FITS frame is a header block and a data block
    EXPECT_TRUE(Start(kFormatFIT, "3").Failed());
    freeBytes = serFirst;
    EXPECT_TRUE(test::Succeeded(Start(kFormatSER, "1")));
    EXPECT_TRUE(recorder.IsRecording());
}

TEST_F(RecordingFilesTest, TheInfoPanelShowsFreeSpaceAndMinutesAndWarnsOnce) {
    ASSERT_TRUE(test::Succeeded(Start(kFormatSER, "0")));
    // 136 bytes a frame, ten frames a second: 1,360 bytes a second.
    freeBytes = 1'360ull * 60 * 38 + 500;
    for (int i = 0; i < 12; ++i)
        Step();
    ASSERT_FALSE(view.Readouts.empty());
    EXPECT_TRUE(view.Readouts.back().Full.startsWith("Disk: 3 MB free, 38 min; Queue: "))
        << view.Readouts.back().Full.toStdString();
    EXPECT_TRUE(
        view.Readouts.back().Short.startsWith(QString::fromUtf8("Disk 3 MB, 38 min \u00b7 Queue ")))
        << view.Readouts.back().Short.toStdString();
    EXPECT_EQ(recorder.DiskText(), "Disk: 3 MB free, 38 min");
    EXPECT_TRUE(view.Warnings.empty());

    // 80,240 bytes last 59 seconds, under a minute; after twelve more steps the warning has been
    // given only once.
    freeBytes = 1'360ull * 59;
    for (int i = 0; i < 12; ++i)
        Step();
    ASSERT_EQ(view.Warnings.size(), 1u);
    EXPECT_EQ(view.Warnings[0], "Less than a minute of recording fits in " + dir.path() +
                                    ": 0 MB free, under 1 min.");
    EXPECT_TRUE(view.Errors.empty());
    EXPECT_TRUE(recorder.IsRecording()); // a warning, not the end
}

} // namespace
} // namespace orbicap
