/*
 * Runs each start-up and shutdown step on AppContext: binds the driver library, opens the camera
 * and reads its capabilities, sets its starting gain and companding, starts the capture thread,
 * and stops it.
 */
#include "session/Session.h"

#include "capture/CameraControls.h"

namespace orbicap {

bool BindDriver(AppContext& context, const std::string& driverPath) {
    if (!context.Camera.LoadCameraLibrary(driverPath))
        return false;
    context.BindDriverFunctions();
    return true;
}

bool OpenCamera(AppContext& context) {
    if (!context.CaptureThread.OpenCamera())
        return false;
    context.Camera.ReadCapabilities();
    return true;
}

void PrepareCamera(AppContext& context) {
    context.Camera.SetDigitalGain(kDigitalGain1x);
    context.Camera.SetCompanding(0);
}

void StartCapture(AppContext& context) {
    context.CaptureThread.ExtraSetting = 128;
    // The thread is handed the frame flow; if Flow has not been built yet, this is null.
    context.CaptureThread.MainWindowHandle = context.Flow.get();
    context.CaptureThread.Resume();
}

void Shutdown(AppContext& context, const std::function<void()>& whileStopping) {
    if (whileStopping)
        whileStopping();
    // whileStopping runs while capture is still going; the recording is finished only after the
    // capture thread has stopped.
    context.CaptureThread.Stop();
    if (context.Recorder.IsRecording())
        context.Recorder.FinishRecording();
}

} // namespace orbicap
