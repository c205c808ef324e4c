// The window on a camera with a sensor and a depth of its own (the simulator
// told so by its knobs), and on the QHY5V, which must see none of it.
#include "tests/support/SerFile.h"
#include "tests/support/WindowFixture.h"

#include "ui/ImageView.h"
#include "ui/RegionWindow.h"
#include "ui/SensorWindowItems.h"
#include "widgets/GlassButton.h"
#include "widgets/UnitEdit.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace orbicap {
namespace {

// Fixture that clears the simulator's sensor, bits and scene knobs before and after each test, so
// one test's camera cannot carry into the next.
class SensorWindowItemsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        for (const char* knob : {"ORBICAP_SIM_SENSOR", "ORBICAP_SIM_BITS", "ORBICAP_SIM_SCENE"})
            unsetenv(knob);
    }
    void TearDown() override {
        WindowFixture::TearDown();
        for (const char* knob : {"ORBICAP_SIM_SENSOR", "ORBICAP_SIM_BITS", "ORBICAP_SIM_SCENE"})
            unsetenv(knob);
    }
    // Makes the simulator report a sensor of the given size (1936x1096 unless told otherwise) with
    // 12 bits, then launches. The ASSERT inside it only leaves this helper.
    void LaunchLarge(const char* sensor = "1936x1096") {
        setenv("ORBICAP_SIM_SENSOR", sensor, 1);
        setenv("ORBICAP_SIM_BITS", "12", 1);
        ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    }
    // Lists the Resolution menu in order, with each separator as "-", so a test can compare the
    // whole layout in one equality.
    QStringList ResolutionItems() const {
        QStringList items;
        for (QAction* a : window->findChild<QMenu*>("Resolution1")->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return items;
    }
    SensorWindowItems& Items() const { return *window->SensorItems(); }
    // The frames on screen are those of the window asked for.
    bool Shows(int width, int height, int x) {
        const FrameIntake& intake = context->Flow->Intake;
        return RunUntil(
            [&] {
                return intake.FrameWidth == width && intake.FrameHeight == height &&
                       intake.FrameX == x;
            },
            20000);
    }
    // Presses, moves through the midpoint and then to the end without releasing, so a test can
    // inspect the drag while it is under way; Release ends it.
    void Drag(QPoint from, QPoint to) {
        auto* image = Find<ImageView>("Image1");
        QTest::mousePress(image, Qt::LeftButton, {}, from);
        QTest::mouseMove(image, (from + to) / 2);
        QTest::mouseMove(image, to);
    }
    void Release(QPoint at) {
        QTest::mouseRelease(Find<ImageView>("Image1"), Qt::LeftButton, {}, at);
    }
};

TEST_F(SensorWindowItemsTest, TheQhy5vKeepsItsThreeSizesAndStoresNothingNew) {
    ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    EXPECT_EQ(ResolutionItems(),
              (QStringList{"752x480 (full)", "376x240 (subframe)", "400x400 (planet)"}));
    // The QHY5V gets no native-depth item.
    EXPECT_EQ(window->findChild<QAction*>("NativeDepth1"), nullptr);
    Action("N376x2401")->trigger();
    ASSERT_TRUE(Shows(376, 240, -1));
    window->Display().Timer1Timer();
    // A standard size adds no "W x H" to the status panel.
    EXPECT_FALSE(Find<QLabel>("StatusPanel0")->text().contains('x'));
    window->close();
    // Closing the window writes the settings; none of these keys may be written for this camera.
    for (const char* key : {"WINDOW", "WINDOWCAMERA", "DEPTH"})
        EXPECT_TRUE(Stored(key).isEmpty()) << key;
}

TEST_F(SensorWindowItemsTest, ALargeSensorAddsItsItemsAndTheWholeSensorShowsItsSize) {
    LaunchLarge();
    EXPECT_EQ(ResolutionItems(),
              (QStringList{"752x480 (full)", "376x240 (subframe)", "400x400 (planet)", "-",
                           "Whole Sensor (1936 x 1096)", "Region of Interest..."}));
    QList<QAction*> setup = window->findChild<QMenu*>("CameraSetup1")->actions();
    // The native-depth item must come straight after the 10-bit item and name the camera's 12
    // bits.
    const auto tenBit = setup.indexOf(Action("N10bitcapture1"));
    ASSERT_GE(tenBit, 0);
    EXPECT_EQ(setup.value(tenBit + 1)->text(), "16-bit (camera's 12 bits)");

    Action("WholeSensor1")->trigger();
    EXPECT_TRUE(Action("WholeSensor1")->isChecked());
    ASSERT_TRUE(Shows(1936, 1096, 0));
    EXPECT_FALSE(Find<GlassButton>("AdvGlassButton1")->isEnabled());
    window->Display().Timer1Timer();
    // A size that is not standard follows the frame rate after two spaces.
    EXPECT_TRUE(Find<QLabel>("StatusPanel0")->text().endsWith(" FPS  1936 x 1096"))
        << Find<QLabel>("StatusPanel0")->text().toStdString();
    // The window is stored as x,y,width,height.
    EXPECT_EQ(Stored("WINDOW"), "0,0,1936,1096");

    // A standard size is centred again and shows no size: it is the usual one.
    Action("N752x480full1")->trigger();
    ASSERT_TRUE(Shows(752, 480, -1));
    window->Display().Timer1Timer();
    EXPECT_TRUE(Find<QLabel>("StatusPanel0")->text().endsWith(" FPS"));
    EXPECT_TRUE(Stored("WINDOW").isEmpty());
}

// A region dragged on the live image (which shows the whole sensor while it
// is chosen) becomes the frame, the size in the status bar and the next
// recording's frame.
TEST_F(SensorWindowItemsTest, ADraggedRegionBecomesTheFrameAndTheRecording) {
    // The recording goes into a temporary folder that is removed when the test ends.
    QTemporaryDir dir;
    chosenFolder = dir.path();
    LaunchLarge();
    context->CaptureThread.ExposureMs = 10;
    Action("RegionOfInterest1")->trigger();
    TRegionWindow* region = Items().RegionWindow();
    ASSERT_TRUE(region->isVisible());
    ASSERT_TRUE(Shows(1936, 1096, 0));
    // Dragging from (739, 529) to (100, 50) spans 639 x 479 pixel steps; both corners count, so
    // the region is 640 x 480 from the nearer corner.
    Drag({739, 529}, {100, 50});
    EXPECT_TRUE(Items().Dragging());
    EXPECT_EQ(region->Region(), (SensorWindow{100, 50, 640, 480}));
    // While dragging, the outline sits at the image's position offset by the region's origin and
    // is drawn in red.
    EXPECT_EQ(Items().RegionOutline()->geometry(),
              QRect(Find<ImageView>("Image1")->pos() + QPoint(100, 50), QSize(640, 480)));
    EXPECT_TRUE(Items().RegionOutline()->isVisible());
    EXPECT_EQ(Items().RegionOutline()->PenColor(), QColor(Qt::red));
    Release({100, 50});
    EXPECT_FALSE(Items().Dragging());
    // Accepting the dialog hides it and its outline and makes the region the frame.
    region->accept();
    EXPECT_FALSE(region->isVisible());
    EXPECT_FALSE(Items().RegionOutline()->isVisible());
    EXPECT_TRUE(Action("RegionOfInterest1")->isChecked());
    ASSERT_TRUE(Shows(640, 480, 100));
    window->Display().Timer1Timer();
    EXPECT_TRUE(Find<QLabel>("StatusPanel0")->text().endsWith(" FPS  640 x 480"));
    EXPECT_EQ(Stored("WINDOW"), "100,50,640,480");

    // A SER recording with 3 in the count box must give a file of exactly 3 frames at the region's
    // size.
    NameCaptures("ROI");
    Action("SER1")->trigger();
    Find<UnitEdit>("expos")->SetText("3");
    Find<GlassButton>("butCapture")->click();
    ASSERT_TRUE(RunUntil([&] { return !context->Recorder.IsRecording(); }, 20000));
    // The file name is the capture name followed by a five-digit index.
    const test::SerFile ser((dir.path() + "/ROI_00000.SER").toStdString());
    ASSERT_TRUE(ser.Ok);
    EXPECT_EQ(ser.Width, 640);
    EXPECT_EQ(ser.Height, 480);
    EXPECT_EQ(ser.FrameCount, 3);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SensorWindowItemsTest, EscapeAndCancelLeaveEverythingAsItWas) {
    LaunchLarge();
    Action("N376x2401")->trigger();
    Action("RegionOfInterest1")->trigger();
    TRegionWindow* region = Items().RegionWindow();
    ASSERT_TRUE(Shows(1936, 1096, 0));
    // The frame in use is centred on the sensor: (1936 - 376) / 2 = 780 and (1096 - 240) / 2 =
    // 428.
    const SensorWindow offered = region->Region(); // the frame in use, centred
    EXPECT_EQ(offered, (SensorWindow{780, 428, 376, 240}));
    Drag({10, 10}, {300, 300});
    // Escape ends the drag and leaves the offered region in place, with the dialog still open.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(Items().Dragging());
    EXPECT_EQ(region->Region(), offered);
    EXPECT_TRUE(region->isVisible());
    Release({300, 300});

    // Typed values snap to even places inside the sensor.
    region->X->setValue(1901);
    emit region->X->editingFinished();
    EXPECT_EQ(region->Region(), (SensorWindow{1560, 428, 376, 240}));
    // Rejecting the dialog brings back the 376x240 item and its frames and stores no window.
    region->reject();
    EXPECT_TRUE(Action("N376x2401")->isChecked());
    ASSERT_TRUE(Shows(376, 240, -1));
    EXPECT_TRUE(Stored("WINDOW").isEmpty());
}

TEST_F(SensorWindowItemsTest, TheCamerasDepthExcludesTenBitsAndReachesTheFrames) {
    LaunchLarge();
    QAction* native = Action("NativeDepth1");
    QAction* tenBit = Action("N10bitcapture1");
    // Ten bits are chosen first so that choosing native depth must clear that check; the two items
    // exclude each other.
    tenBit->trigger();
    native->trigger();
    EXPECT_FALSE(tenBit->isChecked());
    ASSERT_TRUE(RunUntil([&] { return context->CaptureThread.DepthInEffect() == 12; }, 20000));
    // Native depth is stored as "16", the depth written out, and choosing 10 bits again removes
    // the key.
    EXPECT_EQ(Stored("DEPTH"), "16");
    tenBit->trigger();
    EXPECT_FALSE(native->isChecked());
    ASSERT_TRUE(RunUntil([&] { return context->CaptureThread.DepthInEffect() == 10; }, 20000));
    EXPECT_TRUE(Stored("DEPTH").isEmpty());
}

TEST_F(SensorWindowItemsTest, ChoicesComeBackForTheSameCameraOnly) {
    LaunchLarge();
    Action("RegionOfInterest1")->trigger();
    // The region is given to the dialog directly rather than dragged.
    Items().RegionWindow()->Show({200, 100, 800, 600});
    Items().RegionWindow()->accept();
    Action("NativeDepth1")->trigger();
    // Destroying both objects and launching again reads the stored choices back.
    window.reset();
    context.reset();

    LaunchLarge();
    EXPECT_TRUE(Action("RegionOfInterest1")->isChecked());
    EXPECT_TRUE(Action("NativeDepth1")->isChecked());
    EXPECT_TRUE(Shows(800, 600, 200));
    EXPECT_EQ(context->CaptureThread.DepthInEffect(), 12);
    window.reset();
    context.reset();

    // A sensor of another size counts as another camera, so neither the stored region nor the
    // stored depth is applied.
    LaunchLarge("1280x720"); // another camera: nothing of the first one's choice
    EXPECT_TRUE(Action("N752x480full1")->isChecked());
    EXPECT_FALSE(Action("NativeDepth1")->isChecked());
    EXPECT_TRUE(Shows(752, 480, -1));
}

} // namespace
} // namespace orbicap
