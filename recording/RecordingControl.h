#pragma once

#include "capture/CMOSDLL32.h"
#include "capture/ImageList.h"
#include "capture/VideoCapture.h"
#include "platform/Status.h"
#include "platform/TickCounter.h"
#include "recording/AVIExport.h"

#include <QString>

#include <functional>

namespace orbicap {

// The count field as the user left it: its text and whether its unit is
// seconds (" sec(s)") rather than frames (" expo(s)").
struct CountSetting {
    QString Text;
    bool Seconds = false;
};

// Starting, limiting and cancelling recordings. The main window and the
// headless recorder both drive recordings through this one object.
class RecordingControl {
public:
    RecordingControl(TAVIExport& recorder, TVideoCapture& capture, FrameQueue& queue,
                     const CMOSDLL32& camera, RecorderView& view,
                     const TickSource& ticks = SystemTicks());

    // Run when a recording starts, to end a measurement in progress.
    std::function<void()> EndMeasurement;
    // Run by every start before it names its files: waits for what must come
    // to rest first (a filter wheel that moves), while the frames flow and
    // are dropped, and may refuse the start. Meanwhile the control counts as
    // recording: other starts and format changes are ignored.
    std::function<Status()> BeforeStart;

    // Chooses the format. Refused (false) while a recording runs, since the
    // open output belongs to the format it was started with.
    bool SetRecordFormat(int format);

    // Starts a SER or AVI recording (the capture button). A failure carries
    // the message to show; while a recording runs nothing happens.
    Status StartVideo(const QString& captureFileName, int exposureMs, const CountSetting& count);
    // Starts a FIT or BMP recording, one file per frame (the still button).
    Status StartStills(const QString& captureFileName, int exposureMs, const CountSetting& count);
    // Ends the current exposure; the recording ends at the next frame.
    void Cancel();

    // Ends the recording with a message when the camera has completed no
    // exposure for the exposure plus kStallMarginMs (since its last one, the
    // start, or the program's return from a pause), after storing every
    // frame it delivered. The window and the headless recorder call it from
    // a timer. Only the camera's own record counts: a window thread that was
    // slow to take the frames is not a stalled camera.
    void CheckCameraStall();
    static constexpr Tick kStallMarginMs = 5000;
    // Checks further apart than this mean the whole program stood still
    // (stopped with Ctrl+Z, a frozen desktop, a suspended machine); the
    // camera's silence is then timed again from the return.
    static constexpr Tick kPausedCheckGapMs = 2500;

    // The capture thread ended on an error: the frames it queued are stored,
    // a running recording is closed, and the user is told why.
    void CaptureStopped(const std::string& reason);

    bool Recording() const { return capture_.Recording || recorder_.IsRecording() || settling_; }
    // Name of the SER or AVI recording last started.
    const QString& RecordingFileName() const { return recordingFileName_; }

private:
    static Result<int> CountValue(const CountSetting& count);
    void SetLimit(int value, bool seconds);
    void EmptyQueue();
    void Begin(int exposureMs);
    // Hands the recording's queue budget to the capture thread.
    void LimitQueue();
    Status Settle();

    TAVIExport& recorder_;
    TVideoCapture& capture_;
    FrameQueue& queue_;
    const CMOSDLL32& camera_;
    RecorderView& view_;
    const TickSource& ticks_;
    QString recordingFileName_;
    int exposureMs_ = 100;
    Tick lastStallCheck_ = 0;
    Tick resumedTick_ = 0;
    bool settling_ = false;
};

} // namespace orbicap
