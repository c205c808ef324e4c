// Night vision in the real window on the real simulator, offscreen: every
// window drawn in reds only, the menu item and its stored setting, and
// recordings that do not change.
#include "tests/support/WindowFixture.h"

#include "tests/support/SerFile.h"
#include "ui/FocusAidWindow.h"
#include "ui/NightVision.h"
#include "ui/SplashScreen.h"
#include "ui/ToolsController.h"
#include "widgets/UnitEdit.h"

#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <map>

namespace orbicap {
namespace {

// Above this a pixel's green or blue part would be seen as other than red.
constexpr int kMostGreenOrBlue = 24;

// Where a widget's picture has a pixel with too much green or blue, in words.
std::string NotRed(QWidget* widget) {
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qGreen(p) > kMostGreenOrBlue || qBlue(p) > kMostGreenOrBlue)
                return widget->objectName().toStdString() + " (" +
                       widget->metaObject()->className() + ") at " + std::to_string(x) + "," +
                       std::to_string(y) + ": " + QColor(p).name().toStdString();
        }
    return {};
}

class NightVisionTest : public test::WindowFixture {
protected:
    template <typename T> T* Window(const char* name) const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name))
                if (auto* found = qobject_cast<T*>(w))
                    return found;
        ADD_FAILURE() << "no window " << name;
        return nullptr;
    }
};

TEST_F(NightVisionTest, EveryWindowIsDrawnInRedsOnly) {
    Store("NIGHT", "TRUE");
    showTools = true;
    ASSERT_EQ(LaunchWithFrames(), TForm1::StartResult::Running);
    EXPECT_TRUE(Action("NightVision1")->isChecked());
    ToolsController& tools = *window->Tools();

    // The tool windows, each shown as its command shows it.
    QTest::mouseClick(Find<QWidget>("Image1"), Qt::LeftButton, {}, QPoint(376, 240));
    Action("SolorModeTool1")->trigger();
    for (const char* name : {"Form4", "ConfText", "Form5", "AboutBox"})
        Window<QWidget>(name)->show();
    QMessageBox box(QMessageBox::Critical, "Orbicap", "Error opening AVI/SER file", QMessageBox::Ok,
                    window.get());
    box.setObjectName("MessageBox");
    box.show();
    SplashScreen splash;
    splash.SetConnected();
    splash.show();
    // Qt's own dialogs as the window opens them: the overlay's text colour
    // and the capture folder.
    QColorDialog colour(Qt::green, window.get());
    colour.setObjectName("ColourDialog");
    colour.show();
    QFileDialog folder(window.get(), "Select save directory");
    folder.setObjectName("FolderDialog");
    folder.setFileMode(QFileDialog::Directory);
    folder.setOption(QFileDialog::ShowDirsOnly);
    folder.show();
    ASSERT_TRUE(RunUntil([&] { return tools.FocusForm()->isVisible(); }, 5000));
    RunUntil([] { return false; }, 500); // a few frames reach the windows

    std::vector<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown.push_back(w);
    // The menus of the menu bar, each open in turn.
    for (QAction* title : window->menuBar()->actions())
        if (QMenu* menu = title->menu()) {
            menu->popup(QPoint(0, 0));
            RunUntil([&] { return menu->isVisible(); }, 2000);
            EXPECT_EQ(NotRed(menu), "") << title->text().toStdString();
            menu->hide();
        }
    std::vector<std::string> names;
    for (QWidget* w : shown) {
        names.push_back(w->objectName().toStdString());
        EXPECT_EQ(NotRed(w), "");
    }
    for (const char* expected :
         {"Form1", "FocusForm", "Form7", "Form4", "ConfText", "Form5", "AboutBox", "MessageBox",
          "SplashScreen", "ColourDialog", "FolderDialog"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;

    // The live picture is there, its greys in red.
    const QImage image = Find<QWidget>("Image1")->grab().toImage();
    const QImage& grey = context->Display->DisplayBitmap;
    int brightest = 0, brightestGrey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            brightest = std::max(brightest, qRed(image.pixel(x, y)));
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            brightestGrey = std::max(brightestGrey, qGray(grey.pixel(x, y)));
    EXPECT_GT(brightestGrey, 20);
    EXPECT_NEAR(brightest, brightestGrey, 2);
    splash.hide();
}

TEST_F(NightVisionTest, TheMenuItemSwitchesItAndTheSettingKeepsIt) {
    ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    QAction* item = Action("NightVision1");
    const QList<QAction*> zoom = Find<QMenu>("ZOOM1")->actions();
    ASSERT_GE(zoom.size(), 7);
    EXPECT_EQ(zoom.last(), item); // at the end, after a separator
    EXPECT_TRUE(zoom[zoom.size() - 2]->isSeparator());
    EXPECT_EQ(item->text(), "Night Vision");
    EXPECT_FALSE(item->isChecked());

    QWidget* names = Window<QWidget>("Form5");
    // The on-screen keyboard: a window of fixed size with colours, pictures
    // and fonts of its own.
    QWidget* keyboard = Window<QWidget>("Form4");
    names->show();
    keyboard->show();
    RunUntil([] { return false; }, 100);
    const QImage day = keyboard->grab().toImage();
    EXPECT_NE(NotRed(names), ""); // by day it has its colours

    item->trigger();
    RunUntil([] { return false; }, 100); // the application's palette reaches its widgets
    EXPECT_TRUE(window->Night().On());
    EXPECT_EQ(Stored("NIGHT"), "TRUE");
    EXPECT_EQ(NotRed(names), "");
    EXPECT_EQ(NotRed(keyboard), "");
    EXPECT_EQ(NotRed(window.get()), "");

    item->trigger();
    RunUntil([] { return false; }, 100);
    EXPECT_FALSE(window->Night().On());
    EXPECT_EQ(Stored("NIGHT"), "FALSE");
    // Off again, the window is as it was, to the pixel.
    EXPECT_EQ(keyboard->grab().toImage(), day);
    EXPECT_NE(NotRed(names), "");
}

// Two runs of the simulator with the same seed, one by day and one at night:
// the frames with the same sequence number are the same, byte for byte.
TEST_F(NightVisionTest, RecordedFramesAreTheSameByDayAndAtNight) {
    setenv("ORBICAP_SIM_SEED", "4242", 1);
    QTemporaryDir dir;
    std::map<std::uint32_t, std::string> byDay;
    for (const bool night : {false, true}) {
        Store("NIGHT", night ? "TRUE" : "FALSE");
        // The camera runs at 10 ms from the start, so that starting the
        // recording changes no setting. Started at the window's 100 ms, some
        // slow (emulated) runs recorded other frames under the same numbers.
        Store("EXPOLENGTH", "10");
        ASSERT_EQ(Launch(), TForm1::StartResult::Running);
        ASSERT_EQ(window->Night().On(), night);
        ASSERT_EQ(context->CaptureThread.ExposureMs, 10);
        const QString base = dir.path() + (night ? "/NIGHT" : "/DAY");
        context->Control.SetRecordFormat(kFormatSER);
        ASSERT_TRUE(context->Control.StartVideo(base, 10, {"40", false}).Ok());
        ASSERT_TRUE(RunUntil([&] { return !context->Recorder.IsRecording(); }, 30000));
        window.reset();
        context.reset();

        const std::string path = (base + "_00000.SER").toStdString();
        const test::SerFile ser(path);
        ASSERT_TRUE(ser.Ok);
        ASSERT_EQ(ser.FrameCount, 40);
        std::ifstream in(path, std::ios::binary);
        const std::size_t bytes = 752 * 480;
        int compared = 0;
        for (int i = 0; i < ser.FrameCount; ++i) {
            std::string frame(bytes, '\0');
            in.seekg(178 + static_cast<std::streamoff>(i) * bytes);
            in.read(frame.data(), static_cast<std::streamsize>(bytes));
            if (!night) {
                byDay[ser.Stamps[i]] = frame;
            } else if (const auto same = byDay.find(ser.Stamps[i]); same != byDay.end()) {
                EXPECT_TRUE(frame == same->second) << "frame " << ser.Stamps[i];
                ++compared;
            }
        }
        if (night) {
            EXPECT_GE(compared, 10) << "too few frames with the same number to compare";
        }
    }
    unsetenv("ORBICAP_SIM_SEED");
}

} // namespace
} // namespace orbicap
