/*
 * Runs on the thread that owns this QObject: each frame announcement takes the newest queued frame
 * through the intake, and the intake calls back through the IntakeSink methods, which post paint
 * and store events to this same object so that work runs later from its event loop.
 * Intake.PaintPending is the shared state, with -1 meaning no repaint is outstanding.
 */
#include "FrameFlow.h"

#include "capture/Messages.h"
#include "capture/ThreadHandoff.h"

#include <QCoreApplication>

namespace orbicap {

FrameFlow::FrameFlow(FrameQueue& queue, TVideoCapture& capture, TAVIExport& recorder,
                     BufferCopyFn bufferCopy, const TickSource& ticks)
    : Intake(ticks, bufferCopy, *this), queue_(queue), capture_(capture), recorder_(recorder),
      ticks_(ticks) {}

bool FrameFlow::event(QEvent* e) {
    TakeOver(e); // frame messages come from the capture thread
    const QEvent::Type type = e->type();
    if (type == WM_FRAMEREADY) {
        FrameReady();
        return true;
    }
    if (type == WM_FRAMEPAINT) {
        if (Paint)
            Paint();
        else
            Intake.PaintPending = -1;
        return true;
    }
    if (type == WM_FRAMESTORE) {
        recorder_.RecordStep();
        return true;
    }
    if (type == WM_CAPTUREFAILED) {
        if (CaptureFailed)
            CaptureFailed(capture_.FailureMessage());
        return true;
    }
    return QObject::event(e);
}

void FrameFlow::FrameReady() {
    ++FramesAnnounced;
    ImageLst* newest = queue_.FrameQueueTail();
    if (!newest) {
        // A start emptied the queue while this announcement was on its way.
        ++EmptyAnnouncements;
        return;
    }
    NewestTimeStamp = newest->TimeStamp;
    // Without an Inputs callback the intake gets default inputs; Recording always comes from the
    // capture thread's flag.
    IntakeInputs inputs = Inputs ? Inputs() : IntakeInputs{};
    inputs.Recording = capture_.Recording;
    // Read before ProcessFrame, so only a paint this frame started, not one still outstanding from
    // an earlier frame, feeds the live quality.
    const bool repaintOutstanding = Intake.PaintPending != -1;
    Intake.ProcessFrame({newest->Data.get(), newest->Width, newest->Height, newest->Is16Bit,
                         newest->SignificantBits(), newest->X, newest->Y},
                        inputs);
    if (!repaintOutstanding && Intake.PaintPending != -1) // the frame is being displayed
        Live.FrameDisplayed(
            {Intake.FrameBitmap.Bits(), Intake.FrameWidth, Intake.FrameHeight, false},
            recorder_.ColorCamera, recorder_.TrackSize, ticks_.Now());
    if (AfterFrame)
        AfterFrame();
}

void FrameFlow::PostFramePaint() {
    QCoreApplication::postEvent(this, new QEvent(WM_FRAMEPAINT));
}

void FrameFlow::PostFrameStore() {
    QCoreApplication::postEvent(this, new QEvent(WM_FRAMESTORE));
}

void FrameFlow::DropOldestFrame() {
    queue_.DropOldestFrame();
}

void FrameFlow::UpdateHistogram(const std::uint8_t* pixels, int width, int height) {
    if (Histogram)
        Histogram(pixels, width, height);
}

} // namespace orbicap
