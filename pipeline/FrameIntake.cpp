/*
 * Turns camera frames into an 8-bit indexed bitmap for display, one paint at a time: ProcessFrame
 * fills FrameBitmap only when DisplayDue allows, then sets PaintPending to 1 and posts a paint,
 * and DisplayDue refuses further frames until PaintPending is back to -1. While recording without
 * preview during capture, frames after the first refresh are shown only once the two-second
 * preview interval has passed. Whether shown or not, each frame is then passed on to be stored or
 * dropped.
 */
#include "pipeline/FrameIntake.h"

#include "pipeline/SampleReduce.h"

#include <cstring>
#include <limits>

namespace orbicap {
namespace {

constexpr std::size_t kSensorPixels = 752u * 480u;
constexpr Tick kPreviewIntervalMs = 2000;

} // namespace

// FocusBuffer starts at the sensor's full pixel count; ProcessFrame only ever grows it.
FrameIntake::FrameIntake(const TickSource& ticks, BufferCopyFn bufferCopy, IntakeSink& sink)
    : FocusBuffer(kSensorPixels, 0), ticks_(ticks), bufferCopy_(bufferCopy), sink_(sink) {}

bool FrameIntake::DisplayDue(const IntakeInputs& inputs) const {
    if (PaintPending != -1)
        return false;
    return !inputs.Recording || inputs.PreviewDuringCapture || !refreshed_ ||
           TickAfter(ticks_.Now(), NextPreviewTick);
}

void FrameIntake::Copy(const void* source, void* destination, std::size_t bytes) const {
    // The driver's copy takes an int count; a frame never comes near that.
    if (bufferCopy_ && bytes <= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        bufferCopy_(source, destination, static_cast<int>(bytes));
    else
        std::memcpy(destination, source, bytes);
}

void FrameIntake::ProcessFrame(const FrameView& frame, const IntakeInputs& inputs) {
    const std::uint8_t* pixels = frame.Pixels;
    const int width = frame.Width;
    const int height = frame.Height;
    const bool is16Bit = frame.Is16Bit;
    if (pixels && width > 0 && height > 0 && DisplayDue(inputs)) {
        if (FrameBitmap.Format != PixelFormat::Indexed8 || FrameBitmap.Width != width ||
            FrameBitmap.Height != height)
            FrameBitmap.Reshape(width, height, PixelFormat::Indexed8);
        const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        // The histogram is skipped while recording, even when checked.
        const bool histogram = inputs.HistogramChecked && !inputs.Recording;
        if (FocusBuffer.size() < n)
            FocusBuffer.resize(n);

        // 16-bit frames are reduced first, so the focus aid and histogram read the same 8-bit
        // values as the display.
        if (is16Bit) {
            ReduceWords(pixels, FrameBitmap.Bits(), n, frame.Bits);
            if (inputs.FocusAidVisible)
                Copy(FrameBitmap.Bits(), FocusBuffer.data(), n);
            if (histogram)
                sink_.UpdateHistogram(FrameBitmap.Bits(), width, height);
        } else {
            if (inputs.FocusAidVisible)
                Copy(pixels, FocusBuffer.data(), n);
            if (histogram)
                sink_.UpdateHistogram(pixels, width, height);
            Copy(pixels, FrameBitmap.Bits(), n);
        }

        FrameWidth = width;
        FrameHeight = height;
        FrameX = frame.X;
        FrameY = frame.Y;
        // The interval counts from this frame's intake.
        NextPreviewTick = ticks_.Now() + kPreviewIntervalMs;
        refreshed_ = true;
        PaintPending = 1;
        sink_.PostFramePaint();
    }

    // Runs for every call, including frames that were not shown.
    if (inputs.Recording)
        sink_.PostFrameStore();
    else
        sink_.DropOldestFrame();
}

} // namespace orbicap
