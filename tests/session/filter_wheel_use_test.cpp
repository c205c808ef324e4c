// A session with a filter wheel: recording starts wait for the wheel, drop
// what was taken while it moved, and name their files after the filter. The
// camera is the simulator; the wheel is a stand-in whose arrival the test
// decides.
#include "platform/SystemInfo.h"
#include "recording/SER.h"
#include "session/FilterWheelUse.h"
#include "session/Session.h"
#include "tests/support/RunUntil.h"
#include "tests/support/SerFile.h"
#include "tests/support/SimCamera.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace orbicap {
namespace {

// Move accepts slots 1 to names.size() and clears arrived; unless arriveAfterMs is −1, a
// single-shot timer later sets slot, arrived and arrivedAt. The timer fires only while the Qt
// event loop runs, for example inside RunUntil or during a start that waits.
class StandInWheel : public FilterWheel {
public:
    std::string Name() const override { return "Stand-in"; }
    std::vector<std::string> Names() const override { return names; }
    int CurrentSlot() const override { return slot; }
    Status Move(int to) override {
        if (to < 1 || to > static_cast<int>(names.size()))
            return Status::Failure("no such slot");
        target = to;
        arrived = false;
        if (arriveAfterMs >= 0)
            QTimer::singleShot(arriveAfterMs, [this] {
                slot = target;
                arrived = true;
                // A local-time day count, like the frames' own stamps.
                arrivedAt = NowAsDayCount();
            });
        return Status();
    }
    bool Arrived() const override { return arrived; }
    std::string Fault() const override { return fault; }

    std::vector<std::string> names{"Red", "Green", "Blue", "H-alpha 7nm", "\xC3\x9F"};
    int slot = 1;
    int target = 0;
    bool arrived = true;
    int arriveAfterMs = 300; // -1: never
    double arrivedAt = 0;
    std::string fault;
};

class FilterWheelSession : public ::testing::Test {
protected:
    // Starts the simulator capture with the histogram off and 20 ms exposures, and waits until
    // more than two frames have been announced before handing over the wheel.
    void SetUp() override {
        test::SimKnobs{}.Apply();
        ASSERT_TRUE(BindDriver(context, test::SimulatorPath()));
        ASSERT_TRUE(OpenCamera(context));
        context.Flow->Inputs = [] {
            IntakeInputs in;
            in.HistogramChecked = false;
            return in;
        };
        context.CaptureThread.ExposureMs = 20;
        StartCapture(context);
        ASSERT_TRUE(test::RunUntil([&] { return context.Flow->FramesAnnounced > 2; }, 10000));
        auto owned = std::make_unique<StandInWheel>();
        // A raw pointer is kept so that tests can still steer the wheel after context takes
        // ownership.
        wheel = owned.get();
        UseFilterWheel(context, std::move(owned));
        context.Control.SetRecordFormat(kFormatSER);
    }
    void TearDown() override { Shutdown(context); }

    // Records five frames unless told otherwise, with the count given as text.
    Status Start(const char* frames = "5") {
        return context.Control.StartVideo(dir.path() + "/CAPTURE", 20, {frames, false});
    }
    bool Finished() {
        return test::RunUntil([&] { return !context.Recorder.IsRecording(); }, 20000);
    }

    QTemporaryDir dir;
    AppContext context;
    StandInWheel* wheel = nullptr;
};

TEST_F(FilterWheelSession, AStartWaitsForTheWheelAndRecordsOnlyFramesTakenAfterIt) {
    // Arrival comes 300 ms after the move, so Start must block for most of that time.
    ASSERT_TRUE(MoveFilterWheel(context, 2).Ok());
    QElapsedTimer started;
    started.start();
    ASSERT_TRUE(Start().Ok());
    EXPECT_GE(started.elapsed(), 250); // it waited for the wheel
    EXPECT_TRUE(wheel->arrived);
    ASSERT_TRUE(Finished());
    // Slot 2 is Green, and the filter name goes into the file name.
    const QString file = dir.path() + "/CAPTURE_Green_00000.SER";
    ASSERT_TRUE(QFile::exists(file));
    const test::SerFile ser(file.toStdString());
    ASSERT_TRUE(ser.Ok);
    ASSERT_EQ(ser.FrameCount, 5);
    ASSERT_EQ(ser.Times.size(), 5u);
    // Every frame was begun after the wheel stood still. The trailer holds
    // UTC; the arrival was taken in local time like the frames' own stamps.
    const std::int64_t arrived = DayCountToSerTime(wheel->arrivedAt) + UtcOffset100ns();
    for (const std::int64_t stamp : ser.Times)
        EXPECT_GE(stamp, arrived);
    QFile log(dir.path() + "/CAPTURE_Green_00000.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("\nfilter=Green\n"));
}

TEST_F(FilterWheelSession, FilesAreNumberedPerFilterAndNamesKeepOnlyFileNameCharacters) {
    struct Step {
        int slot;
        const char* file;
    };
    // Each filter numbers its files on its own: Red counts 00000, 00001, and later 00002 across
    // other filters. The space is dropped from slot 4's name, and slot 5's name gives way to
    // Filter5.
    const Step steps[] = {{1, "CAPTURE_Red_00000.SER"},     {1, "CAPTURE_Red_00001.SER"},
                          {3, "CAPTURE_Blue_00000.SER"},    {4, "CAPTURE_H-alpha7nm_00000.SER"},
                          {5, "CAPTURE_Filter5_00000.SER"}, {1, "CAPTURE_Red_00002.SER"}};
    // With 0 ms the wheel arrives on the next pass of the event loop.
    wheel->arriveAfterMs = 0;
    for (const Step& step : steps) {
        ASSERT_TRUE(MoveFilterWheel(context, step.slot).Ok());
        ASSERT_TRUE(Start("2").Ok()) << step.file;
        ASSERT_TRUE(Finished());
        EXPECT_TRUE(QFile::exists(dir.path() + "/" + step.file)) << step.file;
    }
}

TEST_F(FilterWheelSession, AWheelThatDoesNotArriveEndsTheStartWithTheWheelAndSlot) {
    // The wheel never arrives, so the start fails with a message naming the wheel, slot and
    // filter, and records nothing.
    context.Filter.ArrivalLimitMs = 400;
    wheel->arriveAfterMs = -1;
    ASSERT_TRUE(MoveFilterWheel(context, 3).Ok());
    const Status started = Start();
    EXPECT_EQ(started.Message(),
              "The filter wheel \"Stand-in\" did not reach slot 3 (Blue) within 1 s.");
    EXPECT_FALSE(context.Control.Recording());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // Once the wheel reports a fault, the message changes to "cannot reach" followed by that
    // fault's text.
    wheel->fault = "it jammed";
    EXPECT_EQ(Start().Message(),
              "The filter wheel \"Stand-in\" cannot reach slot 3 (Blue): it jammed.");
}

TEST_F(FilterWheelSession, WhileItWaitsOtherStartsAndFormatChangesAreIgnored) {
    wheel->arriveAfterMs = 500;
    ASSERT_TRUE(MoveFilterWheel(context, 2).Ok());
    Status second = Status::Failure("not tried");
    bool formatChanged = true;
    // This fires at 100 ms, while the first Start is still waiting for the 500 ms arrival.
    QTimer::singleShot(100, [&] {
        second = Start();
        formatChanged = context.Control.SetRecordFormat(kFormatAVI);
    });
    ASSERT_TRUE(Start().Ok());
    EXPECT_TRUE(second.Ok()); // ignored, as while recording
    EXPECT_FALSE(formatChanged);
    ASSERT_TRUE(Finished());
    // Only the first start recorded, in SER, to the Green file.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.SER"}), QStringList{"CAPTURE_Green_00000.SER"});
}

TEST(FindFilter, TakesTheNameAsShownThenAnyLetterCaseThenTheSlotNumber) {
    StandInWheel wheel;
    wheel.names = {"Red", "red", "2", "Blue"};
    struct Case {
        const char* given;
        int slot;
    };
    // "red" finds slot 2 by exact name before Red matches regardless of case, and "2" finds the
    // filter named 2 in slot 3 before slot number 2. Only "4" and "1" fall through to slot
    // numbers.
    const Case cases[] = {{"Red", 1}, {"red", 2}, {"BLUE", 4}, {"2", 3}, {"4", 4}, {"1", 1}};
    for (const Case& c : cases) {
        const Result<int> found = FindFilter(wheel, c.given);
        ASSERT_TRUE(found.Ok()) << c.given;
        EXPECT_EQ(found.Value(), c.slot) << c.given;
    }
    // "0" and "5" lie outside slots 1 to 4, "1x" is no number, and none of these is a filter name.
    for (const char* missing : {"Green", "0", "5", "-1", "", "1x"})
        EXPECT_EQ(FindFilter(wheel, missing).Message(),
                  std::string("The filter wheel \"Stand-in\" has no filter \"") + missing +
                      "\"; its filters: 1 Red, 2 red, 3 2, 4 Blue")
            << missing;
}

} // namespace
} // namespace orbicap
