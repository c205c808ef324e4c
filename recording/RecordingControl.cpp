/*
 * Starts, limits and stops recordings for the recorder, the capture thread's shared flags and the
 * frame queue. StartVideo and StartStills check in a fixed order (a running recording, the file
 * name, BeforeStart, the count, the track size, disk room) and only then configure the recorder,
 * set the limit and call Begin, which sets capture_.Recording and the start tick. CheckCameraStall
 * and CaptureStopped end a running recording through the recorder's Abort.
 */
#include "RecordingControl.h"

#include "recording/FileName.h"
#include "recording/FilterName.h"

#include <cstdlib>

namespace orbicap {

namespace {

constexpr const char* kOpenError = "Error opening AVI/SER file";
constexpr const char* kNoFileError = "Please set file parameters first";

} // namespace

RecordingControl::RecordingControl(TAVIExport& recorder, TVideoCapture& capture, FrameQueue& queue,
                                   const CMOSDLL32& camera, RecorderView& view,
                                   const TickSource& ticks)
    : recorder_(recorder), capture_(capture), queue_(queue), camera_(camera), view_(view),
      ticks_(ticks) {}

bool RecordingControl::SetRecordFormat(int format) {
    if (Recording())
        return false;
    recorder_.RecordFormat = format;
    return true;
}

Result<int> RecordingControl::CountValue(const CountSetting& count) {
    bool ok = false;
    // Base-10 parse of the whole text; empty text or text such as "12a" fails with a message
    // naming it.
    const int value = count.Text.toInt(&ok, 10);
    if (!ok)
        return Status::Failure(
            QStringLiteral("'%1' is not a valid integer value").arg(count.Text).toStdString());
    return value;
}

void RecordingControl::SetLimit(int value, bool seconds) {
    if (seconds) {
        // In seconds the recorder stops at a deadline 1000 ticks per second from now: 30 gives now
        // + 30000.
        recorder_.FrameLimit = kLimitDeadline;
        recorder_.Deadline = ticks_.Now() + static_cast<Tick>(1000 * value);
    } else {
        // A frame count of 0 means no limit.
        recorder_.FrameLimit = value == 0 ? kLimitNone : value;
    }
}

void RecordingControl::EmptyQueue() {
    while (queue_.FrameQueueHead())
        queue_.DropOldestFrame();
}

void RecordingControl::CheckCameraStall() {
    const Tick now = ticks_.Now();
    // A gap between checks longer than kPausedCheckGapMs means the checks themselves were paused;
    // lastStallCheck_ is updated even when idle so the gap is measured from the previous call.
    const bool pausedMeanwhile = TickAfter(now, lastStallCheck_ + kPausedCheckGapMs);
    lastStallCheck_ = now;
    if (!recorder_.IsRecording())
        return;
    if (pausedMeanwhile)
        resumedTick_ = now;
    Tick since = recorder_.StartTick;
    // since becomes the latest of the start, the camera's last sign of life and the last resume.
    for (const Tick t : {capture_.CameraAliveTick.load(), resumedTick_})
        if (TickAfter(t, since))
            since = t;
    // With a 2000 ms exposure the recording is aborted only once 2000 ms plus kStallMarginMs have
    // passed since then.
    if (!TickAfter(now, since + static_cast<Tick>(exposureMs_) + kStallMarginMs))
        return;
    recorder_.Abort([this] {
        return "The camera stopped delivering frames, so the recording was ended. " +
               std::to_string(recorder_.StoredFrames) + " frames were stored.";
    });
}

void RecordingControl::CaptureStopped(const std::string& reason) {
    const std::string message = "The capture stopped: " + reason;
    // Every queued frame was finished before the failure; keep them.
    const bool ended = recorder_.IsRecording() && recorder_.Abort([&] {
        return message + ". The recording was ended; " + std::to_string(recorder_.StoredFrames) +
               " frames were stored.";
    });
    if (!ended)
        view_.ReportError(QString::fromStdString(message));
}

Status RecordingControl::Settle() {
    if (!BeforeStart)
        return Status();
    // settling_ is true only while BeforeStart runs.
    settling_ = true;
    Status settled = BeforeStart();
    settling_ = false;
    return settled;
}

void RecordingControl::LimitQueue() {
    // The capture thread keeps the queue within the budget until the end.
    if (capture_.QueueBytesLimit == recorder_.QueueBudgetBytes)
        return;
    capture_.QueueLimitReached = false;
    capture_.QueueBytesLimit = recorder_.QueueBudgetBytes;
}

void RecordingControl::Begin(int exposureMs) {
    exposureMs_ = exposureMs;
    recorder_.Gain = capture_.Gain;
    LimitQueue();
    capture_.Recording = true;
    recorder_.StartTick = ticks_.Now();
    recorder_.StoredFrames = 0;
    view_.RecordingStarted();
}

Status RecordingControl::StartVideo(const QString& captureFileName, int exposureMs,
                                    const CountSetting& count) {
    if (Recording())
        return Status(); // a second start would corrupt the running one
    camera_.CancelExposure();
    const std::string ext = recorder_.RecordFormat == kFormatSER ? ".SER" : ".AVI";
    if (captureFileName.isEmpty())
        return Status::Failure(kOpenError);
    if (Status settled = Settle(); settled.Failed())
        return settled;
    EmptyQueue();
    capture_.ExposureMs = exposureMs;
    const Result<int> value = CountValue(count);
    if (value.Failed())
        return value.Outcome();
    if (Status fits = recorder_.CheckTrackSize(capture_.CaptureWidth, capture_.CaptureHeight);
        fits.Failed())
        return fits;
    const std::string base =
        FilteredCaptureName(captureFileName.toStdString(), recorder_.Setup.Filter);
    if (Status room = recorder_.CheckDiskRoom(base, capture_.CaptureWidth, capture_.CaptureHeight,
                                              capture_.TenBitMode);
        room.Failed())
        return room;
    if (EndMeasurement)
        EndMeasurement();
    recorder_.ExposureMs = exposureMs;
    // The queue is bounded from here on: a create that takes long (a slow
    // file server) must not let the camera fill memory meanwhile.
    LimitQueue();
    // The number is only a candidate until the file is created: a number
    // another recording took meanwhile moves this one on to the next.
    std::string fileName;
    Status opened;
    // At most kNameTakenRetries + 1 attempts; after a taken name NextRecordingNumber is asked
    // again from number + 1, so with 7 taken the search starts at 8.
    for (int number = NextRecordingNumber(base + ext), tries = 0;; ++tries) {
        fileName = orbicap::RecordingFileName(base, number, ext);
        opened = recorder_.StartRecording(fileName, capture_.CaptureWidth, capture_.CaptureHeight,
                                          capture_.TenBitMode);
        if (!opened.IsNameTaken() || tries == kNameTakenRetries)
            break;
        number = NextRecordingNumber(base + ext, number + 1);
    }
    if (opened.Failed()) {
        // The queue bound set for this start is reset to 0 when no file could be created.
        capture_.QueueBytesLimit = 0;
        // An empty message gives only the open error; otherwise its text follows on a new line.
        return Status::Failure(opened.Message().empty()
                                   ? std::string(kOpenError)
                                   : std::string(kOpenError) + "\n" + opened.Message());
    }
    recordingFileName_ = QString::fromStdString(fileName);
    // A negative count counts by its magnitude: -50 limits to 50 frames or seconds.
    SetLimit(std::abs(value.Value()), count.Seconds);
    Begin(exposureMs);
    return Status();
}

Status RecordingControl::StartStills(const QString& captureFileName, int exposureMs,
                                     const CountSetting& count) {
    if (Recording())
        return Status();
    camera_.CancelExposure();
    if (captureFileName.isEmpty())
        return Status::Failure(kNoFileError);
    if (Status settled = Settle(); settled.Failed())
        return settled;
    const Result<int> value = CountValue(count);
    if (value.Failed())
        return value.Outcome();
    if (Status fits = recorder_.CheckTrackSize(capture_.CaptureWidth, capture_.CaptureHeight);
        fits.Failed())
        return fits;
    if (Status room = recorder_.CheckDiskRoom(captureFileName.toStdString(), capture_.CaptureWidth,
                                              capture_.CaptureHeight, capture_.TenBitMode);
        room.Failed())
        return room;
    recorder_.ResetForStart();
    // "/obs/CAPTURE" with filter "Red" and format FIT gives "/obs/CAPTURE_Red.FIT"; every other
    // format gets .BMP.
    recorder_.FrameBaseName =
        FilteredCaptureName(captureFileName.toStdString(), recorder_.Setup.Filter) +
        (recorder_.RecordFormat == kFormatFIT ? ".FIT" : ".BMP");
    recorder_.OutputHandle = kOutputFrameFiles;
    capture_.ExposureMs = exposureMs;
    recorder_.ExposureMs = exposureMs; // what the log and the FITS keywords name
    EmptyQueue();
    SetLimit(value.Value(), count.Seconds);
    // Stills go to one file per frame, so no single recording file name is kept.
    recordingFileName_.clear();
    Begin(exposureMs);
    if (EndMeasurement)
        EndMeasurement();
    return Status();
}

void RecordingControl::Cancel() {
    camera_.CancelExposure();
    recorder_.Cancel();
}

} // namespace orbicap
