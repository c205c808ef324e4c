// The quality score and the tracking square in the main window: "FOCUS AID",
// "Camera Setup ▸ Track Object" and "Capture Files ▸ Write Frame Quality File".
#include "tests/support/WindowFixture.h"

#include "ui/FocusAidWindow.h"
#include "ui/ImageView.h"
#include "ui/ToolsController.h"
#include "widgets/XYChart.h"

#include <QLabel>
#include <QMenu>
#include <QTest>

#include <set>

namespace orbicap {
namespace {

// Fixture whose launch waits for simulated frames before returning, and whose image lookup finds
// the live picture by its object name.
class QualityWindow : public test::WindowFixture {
protected:
    // Launches the window and, only when it runs, sets a 20 ms exposure and waits up to 10 s for
    // the intake to report 752-pixel-wide frames. The launch result is passed back unchanged so
    // each test asserts on it.
    TForm1::StartResult LaunchWithFrames() {
        const TForm1::StartResult result = Launch();
        if (result == TForm1::StartResult::Running) {
            context->CaptureThread.ExposureMs = 20;
            EXPECT_TRUE(RunUntil([&] { return context->Flow->Intake.FrameWidth == 752; }, 10000));
        }
        return result;
    }
    ImageView* Image() const { return Find<ImageView>("Image1"); }
};

TEST_F(QualityWindow, TheFocusAidShowsTheScoreAndItsStripChartFollowingTheFrames) {
    ASSERT_EQ(LaunchWithFrames(), TForm1::StartResult::Running);
    TFocusForm* focus = window->Tools()->FocusForm();
    // Before any frame has been scored the label shows a dash in place of a number.
    EXPECT_EQ(focus->Quality()->text(), "QUALITY -");
    // A left press in the middle of the 752 x 480 frame opens the focus aid on that point.
    QTest::mouseClick(Image(), Qt::LeftButton, {}, QPoint(376, 240));
    ASSERT_TRUE(focus->isVisible());
    // Each label text seen is kept once in the set, so four entries mean the score changed at
    // least three times while the strip chart reached three segments.
    std::set<QString> shown;
    ASSERT_TRUE(RunUntil(
        [&] {
            shown.insert(focus->Quality()->text());
            return shown.size() >= 4 && focus->QualityChart()->SegmentCount() >= 3;
        },
        15000))
        << shown.size() << " scores, " << focus->QualityChart()->SegmentCount() << " segments";
    // The seeing changes from frame to frame, and so does the score.
    const double live = context->Flow->Live.Score;
    EXPECT_GT(live, 0.0);
    EXPECT_EQ(focus->Quality()->text().left(8), "QUALITY ");
    EXPECT_GT(focus->Quality()->text().mid(8).toDouble(), 0.0);
    // Each chart segment joins two consecutive history samples, so n samples give n - 1 segments;
    // for example, 5 samples draw 4 segments.
    EXPECT_EQ(focus->QualityChart()->SegmentCount() + 1,
              static_cast<int>(context->Flow->Live.History.Samples().size()));
}

TEST_F(QualityWindow, TrackObjectRefusesASquareTooLargeAndOutlinesTheChosenOne) {
    ASSERT_EQ(LaunchWithFrames(), TForm1::StartResult::Running);
    QMenu* track = Find<QMenu>("TrackObject1");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->title(), "Track Object");
    EXPECT_TRUE(window->findChild<QMenu*>("CameraSetup1")->actions().contains(track->menuAction()));
    EXPECT_TRUE(Action("TrackOff1")->isChecked());
    // A track size of 0 means no square is tracked.
    EXPECT_EQ(context->Recorder.TrackSize, 0);

    // 512 is taller than the 480-pixel frame, so the choice is refused with a single message and
    // the Off item and zero size stay.
    Action("Track512")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "The tracking square of 512 x 512 does not fit in the camera "
                               "frame of 752 x 480: choose a smaller one.");
    EXPECT_TRUE(Action("TrackOff1")->isChecked());
    EXPECT_FALSE(Action("Track512")->isChecked());
    EXPECT_EQ(context->Recorder.TrackSize, 0);

    // 320 fits both 752 and 480, so it is taken and checked.
    Action("Track320")->trigger();
    EXPECT_EQ(context->Recorder.TrackSize, 320);
    EXPECT_TRUE(Action("Track320")->isChecked());
    // The square's outline, and only it, is drawn into the displayed picture,
    // by exclusive-or with 0x80 as every mark on a grey picture.
    ASSERT_TRUE(RunUntil(
        [&] {
            // The frame and the displayed picture match only once a square exists, no repaint is
            // outstanding (PaintPending of -1) and the picture has the full frame size.
            const auto& square = context->Flow->Live.Square;
            return square && context->Flow->Intake.PaintPending == -1 &&
                   context->Display->DisplayBitmap.size() == QSize(752, 480);
        },
        10000));
    const CropSquare square = *context->Flow->Live.Square;
    EXPECT_EQ(square.Size, 320);
    // Around the planet in the middle of the frame.
    EXPECT_NEAR(square.X + 160, 376, 12);
    EXPECT_NEAR(square.Y + 160, 240, 12);
    const FrameIntake& intake = context->Flow->Intake;
    const QImage& shown = context->Display->DisplayBitmap;
    // Each shown pixel is compared with the frame pixel looked up through the frame's palette; a
    // differing pixel counts as inverted when it equals that grey xor 0x80, otherwise as other.
    int inverted = 0, other = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 752; ++x) {
            const int grey = intake.FrameBitmap.Colors[intake.FrameBitmap.PictureRow(y)[x]];
            if (shown.constScanLine(y)[x] == grey)
                continue;
            (shown.constScanLine(y)[x] == (grey ^ 0x80) ? inverted : other)++;
        }
    // The outline has 4 sides of 320 pixels, and each of its 4 corners belongs to two sides, so 4
    // * 320 - 4 = 1276 pixels are inverted.
    EXPECT_EQ(inverted, 4 * 320 - 4);
    EXPECT_EQ(other, 0);

    // Turning tracking off clears the size at once, but the live square only goes when the flow
    // next sees it, so the test waits for that.
    Action("TrackOff1")->trigger();
    EXPECT_EQ(context->Recorder.TrackSize, 0);
    EXPECT_TRUE(RunUntil([&] { return !context->Flow->Live.Square; }, 5000));
}

TEST_F(QualityWindow, TheQualityFileItemIsOffAtFirstStartAndRemembered) {
    ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    QAction* item = Action("WriteQualityFile1");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "Write Frame Quality File");
    EXPECT_TRUE(window->findChild<QMenu*>("CaptureFiles1")->actions().contains(item));
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(context->Recorder.WriteQualityFile);
    item->trigger();
    EXPECT_TRUE(context->Recorder.WriteQualityFile);
    // The checked item is stored under QUALITYFILE as "TRUE".
    EXPECT_EQ(Stored("QUALITYFILE"), "TRUE");

    // Destroying the window and context and launching again is a fresh start that must read the
    // stored choice back.
    window.reset();
    context.reset();
    ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    EXPECT_TRUE(Action("WriteQualityFile1")->isChecked());
    EXPECT_TRUE(context->Recorder.WriteQualityFile);
}

} // namespace
} // namespace orbicap
