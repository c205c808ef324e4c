/*
 * Drives the main window through a whole recording in each test. The fixture launches the window
 * into a temporary folder and the test sets a capture name. Menu actions then pick the format, the
 * expos field sets the frame count and a start button is clicked. Each test lets the recorder run
 * to its end or to a cancel under RunUntil. It then checks the files on disk, the report, the
 * status panels and the messages the fixture collects. CaptureThread.ExposureMs is set to 10
 * before any start, so frames come quickly enough for the waits.
 */
#include "tests/support/WindowFixture.h"

#include "widgets/GlassButton.h"
#include "widgets/HtmlLabel.h"
#include "widgets/UnitEdit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace orbicap {
namespace {

using WindowRecording = test::WindowFixture;

TEST_F(WindowRecording, RecordsASerFileFromTheWindow) {
    QTemporaryDir dir;
    chosenFolder = dir.path();
    // Every test stops here if the window did not come up running, since every later Find depends
    // on it.
    ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    context->CaptureThread.ExposureMs = 10;
    NameCaptures("JUPITER");
    // The capture name is kept as a path inside the chosen folder, with no frame number or
    // extension.
    EXPECT_EQ(window->Recording().CaptureFileName, dir.path() + "/JUPITER");
    auto* capture = Find<GlassButton>("butCapture");
    EXPECT_TRUE(capture->isEnabled());

    // With SER chosen, butCapture is the start button shown and Button3 is hidden, so the two
    // start buttons take turns by format.
    Action("SER1")->trigger();
    EXPECT_FALSE(capture->isHidden());
    EXPECT_TRUE(Find<GlassButton>("Button3")->isHidden());
    EXPECT_FALSE(Action("SER8bit1")->isChecked()); // the pop-up keeps its own mark
    Find<UnitEdit>("expos")->SetText("5");
    // Once recording starts, the start button hides and CancelButton takes its place; both swap
    // back after the end, as checked further down.
    capture->click();
    EXPECT_FALSE(Find<GlassButton>("CancelButton")->isHidden());
    EXPECT_TRUE(capture->isHidden());
    // A format change now would spoil the open file: refused.
    Action("AVI1")->trigger();
    // The refused AVI1 trigger leaves RecordFormat at the value it had while the recording was
    // open.
    EXPECT_EQ(context->Recorder.RecordFormat, 3);
    // The frame count typed into expos ends this recording by itself; no cancel is clicked.
    ASSERT_TRUE(RunUntil([&] { return !context->Recorder.IsRecording(); }, 20000));

    const QFileInfo file(dir.path() + "/JUPITER_00000.SER");
    ASSERT_TRUE(file.exists());
    // Five frames, the count typed into expos, each adding 360960 bytes plus 8 more, on top of a
    // fixed 178.
    EXPECT_EQ(file.size(), 178 + 5 * 360960 + 5 * 8);
    EXPECT_TRUE(messages.empty());
    auto* report = Find<HtmlLabel>("HTMLabel1");
    EXPECT_TRUE(report->isVisible());
    // The window's own report template, filled in: a red bold heading and the figures.
    QTextDocument doc;
    // The label's HTML is parsed back into a document, so the test reads plain text and character
    // formats rather than markup.
    doc.setHtml(report->Html());
    const QString plain = doc.toPlainText();
    EXPECT_TRUE(plain.contains(QRegularExpression(R"(Duration: \d+\.\d s)")))
        << plain.toStdString();
    EXPECT_TRUE(plain.contains(QRegularExpression(R"(FPS: \d+\.\d)"))) << plain.toStdString();
    const QTextCursor heading = doc.find(QStringLiteral("Last Capture"));
    ASSERT_FALSE(heading.isNull()) << plain.toStdString();
    EXPECT_EQ(heading.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(heading.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(Find<GlassButton>("CancelButton")->isHidden());
    EXPECT_FALSE(capture->isHidden());
    window->close();
    // After the close, the capture name is found in the stored settings under FILENAME.
    EXPECT_EQ(Stored("FILENAME"), dir.path() + "/JUPITER");
}

// What the menus say reaches the FITS headers and the capture log.
TEST_F(WindowRecording, FitsKeywordsAndTheLogFollowTheMenus) {
    QTemporaryDir dir;
    chosenFolder = dir.path();
    ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    context->CaptureThread.ExposureMs = 10;
    NameCaptures("SATURN");
    Action("VerticalFlip1")->trigger();
    Action("N13V1")->trigger();
    Action("FitsObservationKeywords1")->trigger();
    Find<UnitEdit>("expos")->SetText("2");
    // Button3 starts this recording; the log below reports its format as FIT.
    Find<GlassButton>("Button3")->click();
    ASSERT_TRUE(RunUntil([&] { return !context->Recorder.IsRecording(); }, 20000));
    EXPECT_TRUE(messages.empty());

    QFile fits(dir.path() + "/SATURN_00001.FIT");
    ASSERT_TRUE(fits.open(QIODevice::ReadOnly));
    // 365760 is 127 blocks of 2880 bytes, the FITS block size, so the file ends on a block
    // boundary.
    EXPECT_EQ(fits.size(), 365'760);
    const QByteArray header = fits.read(2880);
    // FITS header cards are 80 bytes each, so cards 7 and 10 start at bytes 560 and 800; with
    // observation keywords on, DATE-OBS and INSTRUME sit there.
    EXPECT_EQ(header.mid(7 * 80, 10), "DATE-OBS= ");
    EXPECT_EQ(header.mid(10 * 80, 24), "INSTRUME= 'QHY5V Camera'");

    QFile log(dir.path() + "/SATURN_00000.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The log records the menu state at the start (both flips and the N13V1 choice) and why the
    // recording ended: two frames reached the expos limit.
    for (const char* line :
         {"format=FIT\n", "frames=2\n", "flip_vertical=yes\n", "flip_horizontal=no\n",
          "adc_reference=1.3V\n", "camera=QHY5V Camera\n", "ended=limit reached\n"})
        EXPECT_TRUE(text.contains(line)) << line << text.toStdString();
}

TEST_F(WindowRecording, CancelEndsAnOpenEndedRecording) {
    QTemporaryDir dir;
    chosenFolder = dir.path();
    ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    context->CaptureThread.ExposureMs = 10;
    NameCaptures("MARS");
    Action("FIT2")->trigger();
    // An expos of 0 sets no frame limit, so only the cancel ends this recording.
    Find<UnitEdit>("expos")->SetText("0");
    Find<GlassButton>("Button3")->click();
    // Waiting for three stored frames makes sure the cancel comes after frames have been written.
    ASSERT_TRUE(RunUntil([&] { return context->Recorder.StoredFrames >= 3; }, 10000));
    Find<GlassButton>("CancelButton")->click();
    ASSERT_TRUE(RunUntil([&] { return !context->Recorder.IsRecording(); }, 10000));
    const int stored = context->Recorder.StoredFrames;
    // Each stored frame is its own FIT file, so the file count must equal the counter read after
    // the stop, with nothing extra left by the cancel.
    EXPECT_EQ(QDir(dir.path()).entryList({"MARS_*.FIT"}, QDir::Files).size(), stored);
    EXPECT_TRUE(messages.empty());
}

// The warning comes from inside a recording step and the recording goes on
// under it, so it must neither block the window nor nest an event loop there.
TEST_F(WindowRecording, ALowDiskWarningLeavesTheRecordingRunningAndCancelWithinReach) {
    QTemporaryDir dir;
    chosenFolder = dir.path();
    ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    context->CaptureThread.ExposureMs = 10;
    // The disk-space query is replaced with a fixed 20,000,000 bytes, too little room for a minute
    // of this recording, so the recorder warns.
    context->Recorder.FreeDiskSpace = [](const std::string&) {
        return std::optional<std::uint64_t>(20'000'000);
    };
    NameCaptures("VENUS");
    Action("SER1")->trigger();
    Find<UnitEdit>("expos")->SetText("0");
    Find<GlassButton>("butCapture")->click();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The warning is found by polling the window's visible message boxes, because a
            // non-modal box returns at once and cannot be waited on.
            for (QMessageBox* b : window->findChildren<QMessageBox*>())
                if (b->isVisible())
                    box = b;
            return box != nullptr;
        },
        10000));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_TRUE(box->text().startsWith("Less than a minute of recording fits in "))
        << box->text().toStdString();
    // Neither the box nor any other widget is modal, so the event loop keeps the recording running
    // and the cancel button stays clickable.
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(context->Recorder.IsRecording());
    // The warning appears as a box and does not go through the fixture's message list, which stays
    // empty.
    EXPECT_TRUE(messages.empty());

    Find<GlassButton>("CancelButton")->click();
    ASSERT_TRUE(RunUntil([&] { return !context->Recorder.IsRecording(); }, 10000));
    // Once the recording has stopped, panel 2 holds no text.
    EXPECT_TRUE(window->Recording().StatusPanels[2]->text().isEmpty());
    // The non-modal box stays open after the recording and is closed by hand here.
    box->close();
}

// The status bar of the smallest window: frame rate, an unused panel, the
// measurement's 50 pixels, and the recording's disk and queue readout read
// whole after them, with the whole text in its tooltip.
TEST_F(WindowRecording, AtTheSmallestSizeTheReadoutIsWholeBesideTheMeasurementPanel) {
    QTemporaryDir dir;
    chosenFolder = dir.path();
    ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    window->resize(window->minimumSize());
    // 1024 x 570 is the window's minimum size, the narrowest layout the readout has to fit in.
    EXPECT_EQ(window->size(), QSize(1024, 570));
    context->CaptureThread.ExposureMs = 10;
    // 79,100,000,000 bytes reads as 79.1 GB, which both the readout text and its tooltip must
    // show.
    context->Recorder.FreeDiskSpace = [](const std::string&) {
        return std::optional<std::uint64_t>(79'100'000'000ull);
    };
    NameCaptures("URANUS");
    Action("BMP2")->trigger();
    Find<UnitEdit>("expos")->SetText("0");
    Find<GlassButton>("Button3")->click();
    QLabel* const* panels = window->Recording().StatusPanels;
    // The readout is complete once it reports minutes, so the wait is on that text rather than on
    // a frame count.
    ASSERT_TRUE(RunUntil([&] { return panels[3]->text().contains(" min "); }, 10000))
        << panels[3]->text().toStdString();
    QCoreApplication::processEvents(); // the status bar lays out the new text

    const QString shown = panels[3]->text();
    EXPECT_TRUE(shown.startsWith("Disk 79.1 GB, ")) << shown.toStdString();
    EXPECT_TRUE(panels[3]->toolTip().startsWith("Disk: 79.1 GB free, ") &&
                panels[3]->toolTip().contains("; Queue: "))
        << panels[3]->toolTip().toStdString();
    EXPECT_EQ(panels[2]->width(), 50);
    EXPECT_TRUE(panels[2]->text().isEmpty());
    // The readout rectangle, in window coordinates, must start at or right of the 50-pixel panel's
    // right edge and end inside the window.
    const QRect readout(panels[3]->mapTo(window.get(), QPoint(0, 0)), panels[3]->size());
    EXPECT_GE(readout.left(), panels[2]->mapTo(window.get(), QPoint(50, 0)).x());
    EXPECT_LE(readout.right(), window->width() - 1);
    // The text fits when the label's contents area is at least as wide as the font's advance for
    // it.
    EXPECT_GE(panels[3]->contentsRect().width(), panels[3]->fontMetrics().horizontalAdvance(shown))
        << "\"" << shown.toStdString() << "\" is cut";

    Find<GlassButton>("CancelButton")->click();
    ASSERT_TRUE(RunUntil([&] { return !context->Recorder.IsRecording(); }, 10000));
    // Stopping clears both the readout and its tooltip.
    EXPECT_TRUE(panels[3]->text().isEmpty());
    EXPECT_TRUE(panels[3]->toolTip().isEmpty());
}

TEST_F(WindowRecording, StartingWithoutANameSaysSo) {
    ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    // Without NameCaptures the capture name is empty; both start handlers are called directly and
    // each adds one message, in call order.
    window->Recording().butCaptureClick();
    window->Recording().Button3Click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Error opening AVI/SER file");
    EXPECT_EQ(messages[1], "Please set file parameters first");
    EXPECT_FALSE(context->CaptureThread.Recording);
}

} // namespace
} // namespace orbicap
