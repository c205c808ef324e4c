// The window's "Filter" menu with a real indiserver running the wheel
// simulator (the camera is the program's own simulator).
#include "tests/support/IndiServerProcess.h"
#include "tests/support/WindowFixture.h"

#include "session/FilterWheelUse.h"
#include "ui/FilterMenu.h"

#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

namespace orbicap {
namespace {

// The device name the wheel simulator registers; it must match exactly, and it is the one listed
// as seen when a wrong name is asked for.
const QString kWheel = QStringLiteral("Filter Simulator");

class FilterMenuTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (!test::IndiServerProcess::Available({"indi_simulator_wheel"}))
            GTEST_SKIP() << "indiserver or indi_simulator_wheel is not installed";
        // The server starts in SetUp so it is running before any test sets wheel and launches.
        server = std::make_unique<test::IndiServerProcess>(QStringList{"indi_simulator_wheel"});
        ASSERT_TRUE(server->Running());
    }
    void TearDown() override {
        // The window is torn down while the server still runs; the server stops last.
        WindowFixture::TearDown();
        server.reset();
    }
    QStringList Captions() const {
        QStringList captions;
        for (QAction* item : Find<QMenu>("Filter1")->actions())
            captions << item->text();
        return captions;
    }
    QString Checked() const {
        for (QAction* item : Find<QMenu>("Filter1")->actions())
            if (item->isChecked())
                return item->text();
        return {};
    }
    // Emitting aboutToShow runs the menu's refresh without popping it up, so checked and enabled
    // states are current for the checks that follow.
    void OpenMenu() { emit Find<QMenu>("Filter1")->aboutToShow(); }

    std::unique_ptr<test::IndiServerProcess> server;
};

TEST_F(FilterMenuTest, ListsTheWheelsFiltersAndTurnsItToTheOneChosen) {
    // wheel must be set before Launch, which copies it into the start-up options.
    wheel = WheelTarget{"localhost", server->Port(), kWheel.toStdString()};
    ASSERT_EQ(Launch(), TForm1::StartResult::Running) << messages.size();
    auto* setup = Find<QMenu>("CameraSetup1");
    auto* filters = Find<QMenu>("Filter1");
    ASSERT_TRUE(setup && filters);
    // The filter submenu must come after every other entry of the camera setup menu.
    EXPECT_EQ(setup->actions().last(), filters->menuAction()); // after every item of its menu
    // The simulator's eight slot names, in slot order, become the captions.
    EXPECT_EQ(Captions(),
              (QStringList{"Red", "Green", "Blue", "H_Alpha", "SII", "OIII", "LPR", "Luminance"}));
    OpenMenu();
    EXPECT_EQ(Checked(), "Red");
    auto* status = Find<QLabel>("StatusPanel1");
    EXPECT_EQ(status->text(), "Filter: Red");

    Action("Filter3")->trigger();
    // The status shows the target with "(moving)" at once and the plain name only once the wheel
    // arrives, which can take up to 15 s here.
    EXPECT_EQ(status->text(), "Filter: Blue (moving)");
    ASSERT_TRUE(RunUntil([&] { return status->text() == "Filter: Blue"; }, 15000))
        << status->text().toStdString();
    // Slots count from 1: Filter3 is the third caption, Blue, and it is reported as slot 3.
    EXPECT_EQ(context->Filter.Wheel->CurrentSlot(), 3);
    OpenMenu();
    EXPECT_EQ(Checked(), "Blue");

    // A recording takes the filter's name, and locks the menu while it runs.
    QTemporaryDir dir;
    context->CaptureThread.ExposureMs = 10;
    context->Control.SetRecordFormat(kFormatSER);
    ASSERT_TRUE(context->Control.StartVideo(dir.path() + "/M42", 10, {"30", false}).Ok());
    OpenMenu();
    EXPECT_FALSE(Action("Filter2")->isEnabled());
    // Calling the click handler directly gets past the disabled item; Target staying 3 shows the
    // handler refuses a change during recording too.
    window->Filters()->FilterClick(2); // as if it had been chosen anyway
    EXPECT_EQ(context->Filter.Target, 3);
    ASSERT_TRUE(RunUntil([&] { return !context->Recorder.IsRecording(); }, 20000));
    // The filter's name sits between the base and the sequence number: M42, then _Blue, then
    // _00000.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.SER"}), QStringList{"M42_Blue_00000.SER"});
    OpenMenu();
    EXPECT_TRUE(Action("Filter2")->isEnabled());
}

TEST_F(FilterMenuTest, AWheelThatIsNotThereEndsTheStart) {
    wheel = WheelTarget{"localhost", server->Port(), "No Such Wheel"};
    // An unknown wheel name ends the start with NoWheel and one message listing the devices the
    // server does have.
    EXPECT_EQ(Launch(), TForm1::StartResult::NoWheel);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("No filter wheel \"No Such Wheel\" on the INDI server at "
                                          "localhost:%1; devices seen: Filter Simulator")
                               .arg(server->Port()));
}

TEST_F(FilterMenuTest, WithoutAWheelThereIsNoFilterMenu) {
    ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    // Without a wheel option, no Filter1 menu is built and the status panel stays empty.
    EXPECT_EQ(window->findChild<QMenu*>("Filter1"), nullptr);
    EXPECT_TRUE(Find<QLabel>("StatusPanel1")->text().isEmpty());
}

} // namespace
} // namespace orbicap
