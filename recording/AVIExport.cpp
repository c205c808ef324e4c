#include "AVIExport.h"

#include "platform/SystemInfo.h"
#include "recording/Bmp.h"
#include "recording/FileName.h"
#include "recording/Fits.h"
#include "recording/RecordingReadout.h"
#include "recording/UtcTime.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace orbicap {

namespace {

constexpr Tick kHeaderPatchIntervalMs = 1000;
constexpr Tick kInfoIntervalMs = 250;
constexpr Tick kMemoryCheckIntervalMs = 100;

QString MemoryText(std::uint64_t bytes) {
    return QString::number(static_cast<qulonglong>(bytes >> 20));
}

} // namespace

TAVIExport::TAVIExport(FrameQueue& queue, TVideoCapture& capture, const CMOSDLL32& camera,
                       RecorderView& view, const TickSource& ticks, std::int64_t aviPartLimit)
    : FreeMemory(FreePhysicalMemory), QueueBudgetBytes(TotalPhysicalMemory() / 2), queue_(queue),
      capture_(capture), camera_(camera), view_(view), ticks_(ticks), avi_(aviPartLimit),
      fitsBuffer_(kFitsBufferBytes) {}

TAVIExport::~TAVIExport() {
    if (IsRecording())
        FinishRecording();
}

void TAVIExport::ResetForStart() {
    error_.clear();
    files_.clear();
    queueBudgetMessage_.clear();
    cancelled_ = false;
    disk_.Stop();
    diskText_.clear();
    logFormat_ = RecordFormat;
    log_.Start(UtcMsFromLocalDayCount(NowAsDayCount(), UtcOffset100ns()));
    quality_.Start(TrackSize);
}

Status TAVIExport::CheckTrackSize(int width, int height) const {
    if (TrackSize <= 0 || TrackSizeFits(TrackSize, width, height))
        return Status();
    return Status::Failure(QStringLiteral("The tracking square of %1 x %1 does not fit in the "
                                          "camera frame of %2 x %3: choose a smaller one.")
                               .arg(TrackSize)
                               .arg(width)
                               .arg(height)
                               .toStdString());
}

Status TAVIExport::CheckDiskRoom(const std::string& captureFileName, int width, int height,
                                 bool is16Bit) const {
    const std::string folder = CaptureFolder(captureFileName);
    if (Status writable = FolderTakesFiles(folder); writable.Failed())
        return writable;
    return DiskRoomForFirstFrame(folder, FreeDiskSpace(folder),
                                 FirstFrameBytes(RecordFormat, width, height, is16Bit, ColorCamera,
                                                 avi_.Layer().UsesGrey()));
}

void TAVIExport::Cancel() {
    FrameLimit = 0;
    cancelled_ = true;
}

Status TAVIExport::StartRecording(const std::string& fileName, int width, int height,
                                  bool is16Bit) {
    ResetForStart();
    if (quality_.TrackSize() > 0)
        width = height = quality_.TrackSize(); // every frame is cut to the square
    Status opened;
    if (RecordFormat == kFormatSER) {
        opened = ser_.CreateSerFile(fileName, width, height, is16Bit ? 16 : 8,
                                    SerPixelDepthField(is16Bit, capture_.DepthInEffect()));
        if (opened.Ok())
            files_.push_back(fileName);
        OutputHandle = opened.Ok() ? kOutputSer : kOutputIdle;
    } else {
        // Colour frames are rendered one pixel narrower and lower than the
        // mosaic; the stream takes the rendered size so no frame is padded.
        const int streamWidth = ColorCamera ? width - 1 : width;
        const int streamHeight = ColorCamera ? height - 1 : height;
        opened =
            avi_.OpenAviFile(fileName, streamWidth, streamHeight, AviRateForExposure(ExposureMs));
        if (opened.Ok())
            files_.push_back(avi_.PartName(1)); // the name without a part number is never made
        OutputHandle = opened.Ok() ? avi_.AviHandle() : kOutputIdle;
    }
    error_ = opened.Message();
    lastPatch_ = lastInfo_ = lastMemoryCheck_ = ticks_.Now();
    return opened;
}

void TAVIExport::RecordStep() {
    view_.SetInfoText(QString()); // every step empties the measurement's panel
    if (OutputHandle == kOutputIdle) {
        view_.SetProgressText(QStringLiteral("Idle"));
        return;
    }
    const Tick now = ticks_.Now();
    const bool store = FrameLimit == kLimitNone || FrameLimit > 0 ||
                       (FrameLimit == kLimitDeadline && TickBefore(now, Deadline));
    if (!store) {
        EndRecording();
        return;
    }
    if (MemoryRunningLow()) {
        EndWithError("Recording stopped: free memory fell below " +
                     MemoryText(MemorySafetyMargin).toStdString() +
                     " MB because the disk cannot keep up with the camera. " +
                     std::to_string(StoredFrames) + " frames were stored.");
        // Queued frames cannot be stored any more; give their memory back.
        while (queue_.FrameQueueHead())
            queue_.DropOldestFrame();
        return;
    }
    CheckQueueBudget();
    log_.QueueSeen(queue_.Length());
    switch (StoreFrame()) {
    case StoreResult::QueueEmpty:
        return; // nothing stored, nothing counted
    case StoreResult::Failed:
        EndWithError(error_);
        return;
    case StoreResult::Stored:
        break;
    }
    if (FrameLimit == kLimitDeadline || FrameLimit == kLimitNone) {
        view_.SetProgressText(QString());
    } else if (--FrameLimit > 0) {
        view_.SetProgressText(QStringLiteral("%1 Frames left").arg(FrameLimit));
    } else if (!queueBudgetMessage_.empty()) {
        // The camera is held back until the end, so no further frame would
        // come to end the recording: it ends with its last queued frame.
        EndRecording();
        return;
    }
    if (OutputHandle == kOutputSer && TickAfter(now, lastPatch_ + kHeaderPatchIntervalMs)) {
        // A crash now still leaves a file whose header counts its frames.
        lastPatch_ = now;
        if (const Status patched = ser_.PatchFrameCount(); patched.Failed()) {
            EndWithError(patched.Message());
            return;
        }
    }
    UpdateInfo(false);
}

void TAVIExport::CheckQueueBudget() {
    if (!queueBudgetMessage_.empty() ||
        (!capture_.QueueLimitReached && queue_.Footprint() <= QueueBudgetBytes))
        return;
    // No frame the camera delivered so far is lost: the recording ends as
    // Cancel ends it, but only after the frames queued now are stored. The
    // capture thread holds the camera back meanwhile (QueueLimitReached), so
    // the queue never grows past the budget. The free-memory check above
    // still ends it sooner if memory runs out while they are stored.
    capture_.QueueLimitReached = true;
    const auto queued = static_cast<std::int32_t>(queue_.Length());
    FrameLimit = FrameLimit > 0 ? std::min(FrameLimit, queued) : queued;
    queueBudgetMessage_ = "Recording stopped: the frame queue passed its queue limit of " +
                          MemoryText(QueueBudgetBytes).toStdString() +
                          " MB because storage cannot keep up with the camera. The " +
                          std::to_string(queue_.Length()) +
                          " frames queued by then were stored first.";
}

bool TAVIExport::MemoryRunningLow() {
    const Tick now = ticks_.Now();
    if (!TickAfter(now, lastMemoryCheck_ + kMemoryCheckIntervalMs))
        return false;
    lastMemoryCheck_ = now;
    return FreeMemory() < MemorySafetyMargin;
}

void TAVIExport::UpdateInfo(bool force) {
    const Tick now = ticks_.Now();
    if (!force && !TickAfter(now, lastInfo_ + kInfoIntervalMs))
        return;
    lastInfo_ = now;
    if (disk_.Started()) {
        const DiskWatch::Reading disk =
            disk_.Update(FreeDiskSpace(disk_.Folder()), (now - StartTick) / 1000.0, StoredFrames);
        diskText_ = disk.Text;
        if (disk.Warning)
            view_.ReportWarning(QString::fromStdString(*disk.Warning));
    }
    view_.SetRecordingReadout(DescribeRecording(disk_.Last(), queue_.Length(), queue_.Footprint(),
                                                QueueBudgetBytes, FreeMemory()));
}

TAVIExport::StoreResult TAVIExport::StoreFrame() {
    ImageLst* frame = queue_.FrameQueueHead();
    if (!frame)
        return StoreResult::QueueEmpty;
    // The whole frame, or while tracking the square cut out of it.
    ImageLst& kept = quality_.Prepare(*frame, ColorCamera);
    Status stored;
    switch (RecordFormat) {
    case kFormatAVI:
        stored = StoreAvi(kept);
        break;
    case kFormatFIT:
        stored = StoreFits(kept);
        break;
    case kFormatSER:
        stored = StoreSer(kept);
        break;
    case kFormatBMP:
        stored = StoreBmp(kept);
        break;
    default:
        stored = Status::Failure("Unknown recording format");
        break;
    }
    if (stored.Failed()) {
        error_ = stored.Message();
        return StoreResult::Failed;
    }
    quality_.Score();
    const std::int64_t exposureUtcMs = UtcMsFromLocalDayCount(frame->TimeStamp, UtcOffset100ns());
    log_.FrameStored(exposureUtcMs);
    quality_.Stored(exposureUtcMs);
    if (!disk_.Started())
        disk_.Start(CaptureFolder(files_.front()),
                    FrameBytes(RecordFormat, kept.Width, kept.Height, kept.Is16Bit, ColorCamera,
                               avi_.Layer().UsesGrey()));
    ++StoredFrames;
    queue_.DropOldestFrame();
    return StoreResult::Stored;
}

Status TAVIExport::StoreSer(ImageLst& frame) {
    if (OutputHandle != kOutputSer)
        return Status::Failure("The SER file of this recording is not open");
    return ser_.AddSerFrame(frame.Data.get(), frame.Width * frame.Height, frame.TimeStamp);
}

Status TAVIExport::StoreAvi(ImageLst& frame) {
    RenderFrame(frame, ColorCamera, camera_, renderBitmap_, OverlayVisible, Style);
    const std::int64_t byteCount = 3ll * (renderBitmap_.Width - 1) * (renderBitmap_.Height - 1);
    if (Status written = avi_.WriteAviFrame(renderBitmap_.Bits.data(), renderBitmap_.Width,
                                            renderBitmap_.Height, byteCount);
        written.Failed())
        return written;
    // AviPart() is the number the next part will carry.
    const std::string part = avi_.PartName(avi_.AviPart() - 1);
    if (files_.empty() || files_.back() != part)
        files_.push_back(part);
    return Status();
}

Status TAVIExport::StoreFits(ImageLst& frame) {
    if (const std::size_t needed = FitsBufferBytesFor(frame, ColorCamera);
        fitsBuffer_.size() < needed)
        fitsBuffer_.resize(needed);
    if (ColorCamera) {
        if (frame.Is16Bit)
            camera_.debayerImageFITWORD(reinterpret_cast<const unsigned short*>(frame.Data.get()),
                                        reinterpret_cast<unsigned short*>(fitsBuffer_.data()),
                                        frame.Width, frame.Height);
        else
            camera_.debayerImageFITBYTE(frame.Data.get(), fitsBuffer_.data(), frame.Width,
                                        frame.Height);
    }
    FitsObservation observation =
        FitsObservationKeywords
            ? ObservationOf(frame, ExposureMs, Gain, Setup.Model, UtcOffset100ns())
            : FitsObservation{};
    observation.Filter = Setup.Filter;
    return StoreInNewFrameFile([&](const std::string& name) {
        return WriteFitsFile(name, frame, ColorCamera, fitsBuffer_.data(), fitsBuffer_.size(),
                             FitsObservationKeywords ? &observation : nullptr);
    });
}

Status TAVIExport::StoreBmp(ImageLst& frame) {
    RenderFrame(frame, ColorCamera, camera_, renderBitmap_, OverlayVisible, Style);
    return StoreInNewFrameFile([&](const std::string& name) {
        return SaveBmpFile(name, renderBitmap_.Bits.data(), renderBitmap_.Width,
                           renderBitmap_.Height);
    });
}

Status TAVIExport::StoreInNewFrameFile(const std::function<Status(const std::string&)>& write) {
    // Another recording into the same folder may take a number between the
    // search and the create; the frame then goes to the next free one.
    for (int tries = 0;; ++tries) {
        const std::string name = NextFrameFileName(FrameBaseName, FrameFileNumber);
        Status written = write(name);
        if (written.Ok())
            files_.push_back(name);
        if (!written.IsNameTaken() || tries == kNameTakenRetries)
            return written;
        ++FrameFileNumber;
    }
}

void TAVIExport::FinishRecording() {
    StoreQueuedFrames();
    const bool wasRecording = IsRecording();
    CloseOutput();
    if (wasRecording) {
        // Only the program's end closes a running recording this way; a file
        // that could not be finished must still be reported.
        cancelled_ = true;
        WriteLog();
        if (!error_.empty())
            view_.ReportError(QString::fromStdString(error_));
    }
}

void TAVIExport::CloseOutput() {
    const bool oneFile = OutputHandle != kOutputIdle && OutputHandle != kOutputFrameFiles;
    Status closed;
    if (OutputHandle == kOutputSer)
        closed = ser_.CloseSerFile();
    else if (oneFile)
        closed = avi_.CloseAviFile();
    if (closed.Failed() && error_.empty())
        error_ = closed.Message();
    if (oneFile) {
        // Writes to a file that was deleted or moved away all succeed, so
        // only its absence at the end tells that the recording is not where
        // the user will look for it.
        for (const std::string& file : files_) {
            if (QFileInfo::exists(QString::fromStdString(file)))
                continue;
            const std::string removed =
                "The recording file " + file + " was removed while recording.";
            error_ = error_.empty() ? removed : error_ + " " + removed;
        }
    }
    OutputHandle = kOutputIdle;
    capture_.QueueBytesLimit = 0;
    capture_.QueueLimitReached = false;
    capture_.Recording = false;
    view_.SetProgressText(QString());
    view_.RecordingEnded();
}

void TAVIExport::EndRecording() {
    CloseOutput(); // also clears the capture thread's Recording flag
    ShowLastCapture();
    FrameLimit = 0;
    if (!queueBudgetMessage_.empty()) {
        // What arrived after the limit was passed is not stored; the window
        // thread would otherwise release it only one frame per new frame.
        while (queue_.FrameQueueHead())
            queue_.DropOldestFrame();
        error_ = error_.empty() ? queueBudgetMessage_ : queueBudgetMessage_ + " " + error_;
    }
    WriteLog();
    if (!error_.empty())
        view_.ReportError(QString::fromStdString(error_));
}

bool TAVIExport::Abort(const std::function<std::string()>& message) {
    StoreQueuedFrames();
    if (!IsRecording())
        return false;
    EndWithError(message());
    return true;
}

void TAVIExport::StoreQueuedFrames() {
    // Counted at the start: a camera that still delivers cannot keep this
    // going for ever.
    for (std::size_t left = queue_.Length(); left > 0 && IsRecording() && queue_.FrameQueueHead();
         --left)
        RecordStep();
}

void TAVIExport::EndWithError(const std::string& message) {
    error_ = message;
    EndRecording();
}

void TAVIExport::WriteLog() {
    // A per-frame recording that stored nothing has no file to sit beside.
    if ((!WriteCaptureLog && !WriteQualityFile) || files_.empty())
        return;
    const SidecarPaths paths = SidecarPathsFor(files_.front(), WriteCaptureLog, WriteQualityFile);
    if (WriteQualityFile) {
        Status written = WriteFrameQualityFile(paths.Quality, quality_.FileText());
        for (int tries = 0; written.IsNameTaken() && tries < kNameTakenRetries; ++tries)
            written = WriteFrameQualityFile(SidecarPathsFor(files_.front(), false, true).Quality,
                                            quality_.FileText());
        if (written.Failed())
            error_ = error_.empty() ? written.Message() : error_ + " " + written.Message();
    }
    if (!WriteCaptureLog)
        return;
    CaptureLogRecord record;
    record.Driver = camera_.Description();
    record.Camera = Setup;
    record.Width = capture_.CaptureWidth;
    record.Height = capture_.CaptureHeight;
    record.Depth = capture_.DepthInEffect();
    record.Colour = ColorCamera;
    record.ExposureMs = ExposureMs;
    record.Gain = Gain;
    record.Format = logFormat_;
    record.Frames = StoredFrames;
    record.Ending = !error_.empty() ? error_ : cancelled_ ? kEndedCancelled : kEndedAtLimit;
    log_.Fill(record, UtcMsFromLocalDayCount(NowAsDayCount(), UtcOffset100ns()));
    quality_.Fill(record);
    // The log keeps the name it pairs with; should another recording's log
    // take that name first, it takes the next one free.
    Status written = WriteCaptureLogFile(paths.Log, FormatCaptureLog(record));
    if (written.IsNameTaken())
        written = WriteCaptureLogBeside(files_.front(), FormatCaptureLog(record));
    if (written.Failed())
        error_ = error_.empty() ? written.Message() : error_ + " " + written.Message();
}

void TAVIExport::ShowLastCapture() {
    // The frames' own times, as the capture log has them: the time the
    // program took to open the file or store what waited in the queue says
    // nothing of how fast the camera ran. With nothing stored, the time the
    // recording waited.
    const std::optional<std::int64_t> spanMs = log_.FramesSpanMs(ExposureMs);
    const double seconds =
        spanMs && *spanMs > 0 ? *spanMs / 1000.0 : (ticks_.Now() - StartTick + 1) / 1000.0;
    const double rate = StoredFrames / seconds;
    view_.ShowLastCapture(seconds, rate, StoredFrames);
}

} // namespace orbicap
