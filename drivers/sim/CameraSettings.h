#pragma once

#include "SceneKind.h"

#include <cstddef>
#include <cstdint>

namespace orbicap::sim {

// The scenes are painted on a canvas of the QHY5V's sensor; a sensor of
// another size sees the same scene scaled to fill it (see SensorMapping.h).
inline constexpr int kSceneWidth = 752;
inline constexpr int kSceneHeight = 480;
// The depth of the readout chain's arithmetic: 10-bit counts.
inline constexpr int kReadoutBits = 10;

// Everything that changes the picture the sensor reads out. Two equal values
// give the same frames, which is what lets the frame cycle be reused.
struct CameraSettings {
    int sensorWidth = kSceneWidth;
    int sensorHeight = kSceneHeight;
    int nativeBits = kReadoutBits; // the camera's own depth, 8..16
    int width = kSceneWidth;
    int height = kSceneHeight;
    // The window's top-left corner on the sensor; -1: centred.
    int windowX = -1;
    int windowY = -1;
    bool sixteenBit = false;
    // Significant bits of the 16-bit words: 10, or the camera's own depth
    // after DynamicRange(16).
    int wordBits = kReadoutBits;
    int exposureMs = 100;
    int gain = 10;
    int digitalGain = 1; // 1, 2 or 4
    int adcRef = 0;      // reference voltage 1.0 V + 0.1 V x adcRef
    bool rowNoiseOff = false;
    bool companding = false;
    bool agc = false;
    bool hflip = false;
    bool vflip = false;
    bool colour = false;
    std::uint64_t seed = 0;
    SceneKind scene = SceneKind::Planet;
    // Where the scene's slow drift stands (the star's focus); always 0 for
    // scenes that hold still.
    int sceneStep = 0;
    // How far a drifting scene has moved across the sensor, in pixels.
    int driftX = 0;
    int driftY = 0;

    bool operator==(const CameraSettings&) const = default;

    // Top-left corner of the read-out window on the sensor. Kept on even
    // coordinates so that every window starts on the red site of the mosaic.
    int OriginX() const { return windowX >= 0 ? windowX : ((sensorWidth - width) / 2) & ~1; }
    int OriginY() const { return windowY >= 0 ? windowY : ((sensorHeight - height) / 2) & ~1; }
    int BytesPerSample() const { return sixteenBit ? 2 : 1; }
    // Significant bits of the samples the frame holds.
    int SampleBits() const { return sixteenBit ? wordBits : 8; }
    std::size_t FrameBytes() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
               static_cast<std::size_t>(BytesPerSample());
    }
};

// Conversions from the values the ABI passes to what the sensor does. Values
// out of range are clamped, never rejected: a camera register simply saturates.
// A window never grows beyond the sensor.
int ClampWindowSide(int side, int sensorSide);
// A corner that keeps a window of side pixels inside the sensor, on an even
// coordinate.
int ClampWindowCorner(int corner, int side, int sensorSide);
int ClampExposureMs(int ms);
int ClampGain(int gain);
int DigitalGainFactor(int registerValue);
int ClampAdcRef(int value);

} // namespace orbicap::sim
