/*
 * Runs the display side of the main window. It keeps the canvas under the scroll box at least as
 * large as both the viewport and the placed picture, and it sets the zoom and the overlay
 * visibility. It keeps the black and white level sliders apart. On each timer tick it updates the
 * frame-rate panel and checks for a stalled camera. Bind makes the slider and timer connections,
 * so it must run before those can have any effect.
 */
#include "ui/DisplayPanel.h"

#include "pipeline/LevelSliders.h"
#include "pipeline/View.h"
#include "ui/ConfigOverlay.h"
#include "ui/ImageView.h"
#include "ui/WaitUntilHidden.h"
#include "widgets/TrackBar.h"

#include <QScrollBar>

#include <algorithm>

namespace orbicap {

void DisplayPanel::Bind(QObject* owner) {
    // The connections use owner as their context, so they end when owner is destroyed.
    QObject::connect(Black, &TrackBar::changed, owner, [this] { _BLACKChange(); });
    QObject::connect(White, &TrackBar::changed, owner, [this] { _WHITEChange(); });
    QObject::connect(&Timer1, &QTimer::timeout, owner, [this] { Timer1Timer(); });
}

void DisplayPanel::RefreshDisplay() {
    ctx_.Display->RefreshDisplay(ctx_.Flow->Intake);
    // The canvas follows the picture so the scroll box can scroll over it.
    const QSize box = ScrollBox1->viewport()->size();
    const QSize picture = Image1->size();
    // Example: an 800 x 600 viewport and a 1024 x 768 picture at (10, 10) need a 1034 x 778
    // canvas; a smaller picture leaves the canvas at the viewport size.
    const QSize needed(std::max(box.width(), Image1->x() + picture.width()),
                       std::max(box.height(), Image1->y() + picture.height()));
    if (Canvas->size() != needed)
        Canvas->resize(needed);
}

void DisplayPanel::positionImage() {
    const QSize box = ScrollBox1->size();
    const QImage* shown = Image1->Picture();
    // With no picture yet, the image widget's own size is used.
    const QSize picture = !shown || shown->isNull() ? Image1->size() : shown->size();
    const PixelPoint at =
        PositionImage(box.width(), box.height(), picture.width(), picture.height());
    Image1->move(at.X, at.Y);
    Canvas->resize(std::max(box.width(), at.X + picture.width()),
                   std::max(box.height(), at.Y + picture.height()));
}

void DisplayPanel::SetZoom(int percent) {
    ctx_.Display->ZoomPercent = percent;
    // A new zoom starts scrolled to the top-left corner.
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void DisplayPanel::Timer1Timer() {
    TVideoCapture& capture = ctx_.CaptureThread;
    const Tick elapsed = ctx_.Ticks.Now() - capture.FpsStart;
    // FrameRateText gives nothing until it has a rate to show; only then are the count and the
    // start time reset, so frames keep adding up across ticks until that point.
    if (const std::optional<QString> text = FrameRateText(capture.FpsCount, elapsed)) {
        RatePanel->setText(FrameSizeNote ? *text + FrameSizeNote() : *text);
        capture.FpsCount = 0;
        capture.FpsStart = ctx_.Ticks.Now();
    }
    // The stall check runs on every tick, whether the panel changed or not.
    ctx_.Control.CheckCameraStall();
}

void DisplayPanel::_BLACKChange() {
    // Moved onto or past the white slider, it comes to rest one step below;
    // setting that position raises this handler once more, with the level.
    const int settled = SettleBlackSlider(Black->Position(), White->Position());
    if (settled != Black->Position()) {
        Black->SetPosition(settled);
        return;
    }
    // The level is stored only when a display exists.
    if (ctx_.Display)
        ctx_.Display->BlackLevel = settled;
}

void DisplayPanel::_WHITEChange() {
    // The same settling as for the black slider, from the white side.
    const int settled = SettleWhiteSlider(White->Position(), Black->Position());
    if (settled != White->Position()) {
        White->SetPosition(settled);
        return;
    }
    if (ctx_.Display)
        ctx_.Display->WhiteLevel = settled;
}

void DisplayPanel::Visible1Click() {
    const bool on = Visible1->isChecked();
    ctx_.Display->OverlayVisible = on;
    // The display and the recorder both get the flag, so they follow the same menu check.
    ctx_.Recorder.OverlayVisible = on;
}

void DisplayPanel::Configure1Click() {
    const QRect main = Window->frameGeometry();
    // Centred horizontally over the main window's frame, 55 pixels below its top.
    ConfText->move(main.left() + (main.width() - ConfText->width()) / 2, main.top() + 55);
    ConfText->show();
    // Control stays here until the settings window is hidden, for example by its OK button.
    WaitUntilHidden(ConfText);
}

} // namespace orbicap
