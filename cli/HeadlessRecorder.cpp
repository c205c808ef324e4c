/*
 * Runs a headless recording from parsed options. It loads the driver, opens the camera and an
 * optional wheel, and checks the asked window and depth against the camera's offer. It then starts
 * capture and spins the Qt event loop until a frame of exactly that geometry arrives. After that
 * it records once per filter step, with a 50 ms timer handling interrupts, stalls, progress and
 * the end of each recording. The names of the files written go to stdout.
 */
#include "HeadlessRecorder.h"

#include "capture/CameraModel.h"
#include "cli/ConsoleView.h"
#include "cli/FilterSteps.h"
#include "platform/SignalBridge.h"
#include "platform/SystemInfo.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace orbicap {

namespace {

// Any text other than avi, fit or bmp, including an empty one, records SER.
int FormatCode(const std::string& format) {
    if (format == "avi")
        return kFormatAVI;
    if (format == "fit")
        return kFormatFIT;
    if (format == "bmp")
        return kFormatBMP;
    return kFormatSER;
}

void Say(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

// The window the options ask for, placed on the sensor (nothing for a
// centred window), or the refusal in words when the camera cannot give it.
struct WindowChoice {
    std::optional<SensorWindow> Placed;
    std::string Refusal;
};

// With neither option the result is empty and the capture centres options.Width by options.Height;
// --resolution sensor alone becomes the camera's whole sensor.
WindowChoice ChooseWindow(const RecordOptions& options, const CameraCapabilities& caps) {
    if (!options.WholeSensor && !options.Roi)
        return {};
    const std::string asked =
        options.Roi ? "--roi " + WindowText(*options.Roi) : std::string("--resolution sensor");
    if (!caps.OffersSensorWindows())
        return {std::nullopt, asked + ": this camera offers " + OfferedWindowsText(caps)};
    if (!options.Roi)
        return {caps.WholeSensor(), {}};
    if (!WindowFits(*options.Roi, caps))
        return {std::nullopt,
                asked + " does not fit: this camera offers " + OfferedWindowsText(caps)};
    return {options.Roi, {}};
}

} // namespace

int RunHeadlessRecording(const RecordOptions& options, const std::string& executableDir) {
    // Ctrl+C, a service stop and a closed terminal all end the recording with
    // the next frame, through the event loop, so that the file is finished.
    bool interruptRequested = false;
    const SignalBridge signalBridge([&interruptRequested] { interruptRequested = true; });
    // A model already set in the environment is kept; the variable is filled in only for a colour
    // run.
    if (options.Color && !std::getenv("ORBICAP_SIM_MODEL"))
        setenv("ORBICAP_SIM_MODEL", "qhy5v-color", 1); // only the simulator reads it

    ConsoleView view; // outlives the context, whose recorder reports to it
    AppContext context;
    context.View.Target = &view;
    if (!BindDriver(context, ChooseDriverPath(options.Driver, executableDir))) {
        Say("Error loading QHY5VDLL.DLL... Program Ending");
        std::fprintf(stderr, "%s\n", context.Camera.Error().c_str());
        return 1;
    }
    if (!OpenCamera(context)) {
        Say("NO CAMERA!");
        return 1;
    }
    if (const Status wheel = ConnectOptionWheel(context, options); wheel.Failed()) {
        Shutdown(context);
        Say(wheel.Message().c_str());
        return 1;
    }
    // Returns true once an interrupt is requested, so a wait on the wheel can end early.
    context.Filter.StopWaiting = [&interruptRequested] { return interruptRequested; };
    const CameraCapabilities& caps = context.Camera.Capabilities();
    const WindowChoice window = ChooseWindow(options, caps);
    // Exit code 2 is kept for requests the camera cannot meet; every other failure exits with code
    // 1.
    if (!window.Refusal.empty()) {
        Say(window.Refusal.c_str());
        return 2;
    }
    if (options.Depth == 16 && !caps.OffersNativeDepth()) {
        Say(("--depth 16: this camera offers " + OfferedDepthsText(caps)).c_str());
        return 2;
    }
    // These are the values the first usable frame must show. A window placed at X 100, 640 by 480,
    // expects width 640, height 480 and corner 100. A centred window expects -1, as CaptureX
    // reports. Depth 16 on a camera with NativeBits 12 expects 12 bits.
    const int width = window.Placed ? window.Placed->Width : options.Width;
    const int height = window.Placed ? window.Placed->Height : options.Height;
    const int corner = window.Placed ? window.Placed->X : -1;
    const int bits = options.Depth == 16 ? caps.NativeBits : options.Depth;
    TVideoCapture& capture = context.CaptureThread;
    TAVIExport& recorder = context.Recorder;
    RecordingControl& control = context.Control;
    FrameFlow& flow = *context.Flow;
    FrameQueue& queue = context.Queue;
    recorder.ColorCamera = options.Color;
    recorder.OverlayVisible = options.Overlay;
    recorder.WriteCaptureLog = !options.NoLog;
    recorder.FitsObservationKeywords = options.FitsKeywords;
    recorder.WriteQualityFile = options.QualityFile;
    recorder.TrackSize = options.TrackSize;
    recorder.Setup.Model = CameraModelName(context.Camera.GetVIDPID());
    // Megabytes to bytes: 256 << 20 is 268435456.
    if (options.QueueLimitMb)
        recorder.QueueBudgetBytes = static_cast<std::uint64_t>(*options.QueueLimitMb) << 20;
    if (options.FramesAhead)
        capture.FramesAheadLimit = static_cast<std::size_t>(*options.FramesAhead);
    flow.Inputs = [] {
        IntakeInputs in;
        in.HistogramChecked = false;
        return in;
    };
    flow.CaptureFailed = [&](const std::string& reason) { control.CaptureStopped(reason); };

    capture.ExposureMs = options.ExposureMs;
    capture.Gain = options.Gain;
    // Exposure and gain are set before the thread starts. The window and depth requests are taken
    // over at a later pass, which is why the loop below waits to see them in effect.
    PrepareCamera(context);
    StartCapture(context);
    if (window.Placed)
        capture.RequestWindowAt(*window.Placed);
    else
        capture.RequestCentredWindow(options.Width, options.Height);
    capture.TenBitRequested = options.Depth == 10;
    capture.NativeDepthRequested = options.Depth == 16;

    // Start once the camera delivers frames of the wanted size and depth. The
    // loop sleeps until something arrives; the tick wakes it for the checks
    // when the camera sends nothing.
    QElapsedTimer waited;
    waited.start();
    // A camera behind a network server may take seconds to start its stream.
    const int warmUpLimitMs = options.ExposureMs * 3 + 10000;
    QTimer tick;
    // This timer only wakes processEvents, which otherwise blocks in WaitForMoreEvents while the
    // camera sends nothing.
    tick.start(10);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const ImageLst* newest = queue.FrameQueueTail();
        // Both the settings in effect and the newest queued frame must match, so frames still
        // queued at an earlier size or depth do not start the recording.
        if (flow.FramesAnnounced > 0 && capture.CaptureWidth == width &&
            capture.CaptureHeight == height && capture.CaptureX == corner &&
            capture.DepthInEffect() == bits && newest && newest->Width == width &&
            newest->Height == height && newest->X == corner && newest->SignificantBits() == bits)
            break;
        if (interruptRequested) {
            Shutdown(context);
            Say("Interrupted before the recording started.");
            return 1;
        }
        if (capture.Stopped()) {
            Say(("The capture stopped: " + capture.FailureMessage()).c_str());
            return 1;
        }
        if (waited.elapsed() > warmUpLimitMs) {
            Shutdown(context);
            Say("The camera delivers no frames.");
            return 1;
        }
    }

    tick.stop();
    // Sampled before recording, with the peak reset, so --stats compares the idle figure with the
    // peak reached while recording.
    const std::uint64_t idleResident = ResidentMemory();
    ResetPeakResidentMemory();
    control.SetRecordFormat(FormatCode(options.Format));
    // When --seconds is given it wins over the frame count, and the flag marks the number as a
    // duration.
    const CountSetting count{QString::number(options.Seconds ? *options.Seconds : options.Frames),
                             options.Seconds.has_value()};
    const QString captureName = QString::fromStdString(options.Out);
    const int format = recorder.RecordFormat;

    QTimer watch;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    bool interrupted = false;
    // Every 50 ms the timer turns an interrupt into one Cancel, checks for a stalled camera and
    // prints progress at most once a second. It leaves exec once the recorder has stopped.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (interruptRequested) {
            // Cleared so that later ticks do not cancel again while the last frame is written.
            interruptRequested = false;
            interrupted = true;
            Say("Interrupted: the recording ends with the next frame.");
            control.Cancel();
        }
        control.CheckCameraStall();
        if (sinceProgress.elapsed() >= 1000 && recorder.IsRecording()) {
            sinceProgress.restart();
            const QString disk = recorder.DiskText();
            std::fprintf(stderr, "%d frames stored, %zu queued, quality %.2f%s\n",
                         recorder.StoredFrames, queue.Length(), recorder.Quality().LastScore(),
                         disk.isEmpty() ? "" : (", " + disk).toLocal8Bit().constData());
        }
        if (!recorder.IsRecording())
            QCoreApplication::exit(0);
    });
    // One recording per filter, each started only once the wheel is there.
    for (const std::string& filter : FilterSteps(options)) {
        Status started = TurnToFilter(context, filter);
        // SER and AVI start as video, FIT and BMP as stills. A failed wheel move skips the start
        // and keeps its own failure.
        if (started.Ok())
            started = (format == kFormatSER || format == kFormatAVI)
                          ? control.StartVideo(captureName, options.ExposureMs, count)
                          : control.StartStills(captureName, options.ExposureMs, count);
        if (started.Failed()) {
            Shutdown(context);
            std::fprintf(stderr, "%s\n", started.Message().c_str());
            return 1;
        }
        // The file really written: an AVI recording's first part, not its name.
        if (!recorder.FilesWritten().empty())
            std::fprintf(stderr, "Recording %s\n", recorder.FilesWritten().front().c_str());
        watch.start(50);
        QCoreApplication::exec();
        watch.stop();
        // One file per line on stdout, apart from the progress on stderr, so a caller can collect
        // them.
        for (const std::string& file : recorder.FilesWritten())
            std::printf("%s\n", file.c_str());
        if (view.Report())
            std::printf("%s\n", view.Report()->toLocal8Bit().constData());
        std::fflush(stdout);
        // An interrupt or a reported error skips the remaining filters.
        if (interrupted || view.HadError())
            break;
    }
    Shutdown(context);

    if (options.Stats)
        std::printf("Memory: idle %llu peak %llu\n", static_cast<unsigned long long>(idleResident),
                    static_cast<unsigned long long>(PeakResidentMemory()));
    std::fflush(stdout);
    // Exits 1 whenever the view saw an error, even if files were written; an interrupt alone exits
    // 0.
    return view.HadError() ? 1 : 0;
}

} // namespace orbicap
