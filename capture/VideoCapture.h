#pragma once

#include "capture/CMOSDLL32.h"
#include "capture/ImageList.h"
#include "capture/OverlayText.h"
#include "platform/TickCounter.h"

#include <QEvent>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orbicap {

// The capture thread: programs the camera, exposes into frame records, queues
// finished records and announces each with WM_FRAMEREADY. It never touches a
// window; the window thread talks to it only through the atomic fields below
// (taken over at the next pass) and the frame queue.
class TVideoCapture {
public:
    TVideoCapture(CMOSDLL32& camera, FrameQueue& queue, OverlayText& overlay,
                  const TickSource& ticks = SystemTicks());
    ~TVideoCapture();
    TVideoCapture(const TVideoCapture&) = delete;
    TVideoCapture& operator=(const TVideoCapture&) = delete;

    std::atomic<std::int32_t> Gain{0};
    std::atomic<bool> Recording{false};
    std::atomic<std::int32_t> ExtraSetting{0};
    std::atomic<std::int32_t> ExposureMs{100};
    std::atomic<bool> Running{false};
    std::atomic<std::int32_t> RequestedWidth{752};
    std::atomic<std::int32_t> RequestedHeight{480};
    std::atomic<std::int32_t> CaptureWidth{752};
    std::atomic<std::int32_t> CaptureHeight{480};
    std::atomic<Tick> FpsStart{0};
    std::atomic<std::int32_t> FpsCount{0};
    std::atomic<bool> TenBitRequested{false};
    std::atomic<bool> TenBitMode{false};
    // A window at a position on the sensor (PackWindow), for a driver that
    // places windows; while set it wins over RequestedWidth/RequestedHeight.
    // 0: the driver centres a window of the requested size.
    std::atomic<std::uint64_t> RequestedWindowAt{0};
    // 16-bit words holding the camera's own bits, for a driver that offers
    // them; wins over TenBitRequested while set.
    std::atomic<bool> NativeDepthRequested{false};
    // Corner of the window in effect; -1 while the driver centres it.
    std::atomic<std::int32_t> CaptureX{-1};
    std::atomic<std::int32_t> CaptureY{-1};
    // Significant bits in effect: 8, 10 or the camera's own (TenBitMode is
    // set whenever samples are 16-bit words).
    std::atomic<std::int32_t> CaptureBits{8};
    // The significant bits of the samples in effect: 8, 10 or the camera's own.
    int DepthInEffect() const {
        const int bits = CaptureBits;
        return TenBitMode ? (bits > 10 ? bits : 10) : 8;
    }
    std::atomic<bool> MeasureActive{false};
    std::atomic<bool> FocusAidVisible{false};
    // When non-zero, no exposure starts while this many frames wait in the
    // queue: the camera then runs at most that far ahead of whoever takes the
    // frames, instead of filling memory when it is faster than the disk.
    // 0 (the default) never holds the camera back.
    std::atomic<std::size_t> FramesAheadLimit{0};
    // When non-zero, no exposure starts while its frame would take the
    // queue's memory (FrameQueue::Footprint) past this many bytes; the first
    // time that happens QueueLimitReached is set, and from then on the camera
    // is held back until whoever set the limit clears the flag. A recording
    // sets both, so a disk that cannot keep up never lets the queue grow past
    // its budget, even while a write blocks the window thread.
    std::atomic<std::uint64_t> QueueBytesLimit{0};
    std::atomic<bool> QueueLimitReached{false};
    // When the camera last showed it is working: an exposure completed, or
    // the thread held it back on purpose (FramesAheadLimit). The stall rule
    // reads this, so a window thread that is slow to take frames (a disk
    // that blocks, a busy desktop) never makes a working camera look stalled.
    std::atomic<Tick> CameraAliveTick{0};
    // Receiver of WM_FRAMEREADY in the window thread.
    std::atomic<QObject*> MainWindowHandle{nullptr};

    // openUSB(0) answered 1. Called from the window thread before Resume.
    bool OpenCamera();

    // The window thread's requests for the window: a centred size (as the
    // three standard items ask), or a window at a position on the sensor.
    void RequestCentredWindow(std::int32_t width, std::int32_t height);
    void RequestWindowAt(const SensorWindow& window);

    // Starts the thread (it is created suspended). Only the first call counts.
    void Resume();

    // Ends the loop and waits for the thread. A wait for an exposure first runs
    // to the end of that exposure; a camera that never delivers is given up
    // after the exposure length plus kGiveUpMarginMs.
    void Stop();

    // The thread ran and has left its loop (normally, by Stop, or on an error).
    bool Stopped() const { return stopped_.load(); }
    // Why the loop ended on an error; empty while it runs or after a normal
    // stop. The receiver gets WM_CAPTUREFAILED when this is set.
    std::string FailureMessage() const;

    enum class Priority { Normal, Raised, TimeCritical };
    // Best effort: an unprivileged process cannot raise a thread above normal.
    void SetPriority(Priority priority);

    static constexpr int kGiveUpMarginMs = 2000;
    static constexpr int kShortExposureLimitMs = 500;

private:
    // What the camera is programmed with for one pass; read once from the
    // requested fields so that the driver and the records never disagree.
    struct Geometry {
        std::int32_t X; // -1: centred by the driver
        std::int32_t Y;
        std::int32_t Width;
        std::int32_t Height;
        bool TenBit;       // 16-bit words
        std::int32_t Bits; // 8, 10 or the camera's own
    };

    Geometry Requested() const;
    void Execute(std::stop_token stop);
    void Pass(std::stop_token& stop);
    void ApplySettings(int exposureMs, int gain, int extra, const Geometry& geometry);
    void PostFrameReady();
    void Post(QEvent::Type type);
    void StartExposure(ImageLst& record);
    void Fail(const std::string& reason);
    std::unique_ptr<ImageLst> MakeRecord();
    bool WaitForExposure(Tick started, int exposureMs, std::stop_token& stop);
    void PauseWhileRunning(int ms, std::stop_token& stop);
    // False when the thread was asked to end while it waited.
    bool WaitForRoomInQueue(std::stop_token& stop);
    bool QueueHasRoom();
    bool KeepRunning(const std::stop_token& stop) const;
    void ApplyPriority();

    CMOSDLL32& camera_;
    FrameQueue& queue_;
    OverlayText& overlay_;
    const TickSource& ticks_;

    std::unique_ptr<ImageLst> acquireFrame_;
    std::unique_ptr<ImageLst> readyFrame_;
    // readyFrame_'s block is lent to the driver for an exposure not yet done.
    bool exposing_ = false;

    mutable std::mutex failureLock_;
    std::string failure_;

    std::atomic<Priority> priority_{Priority::Raised};
    std::atomic<int> threadId_{0};
    std::atomic<bool> stopped_{false};
    std::once_flag started_;
    std::jthread thread_;
};

} // namespace orbicap
