#pragma once

#include "capture/SensorWindow.h"
#include "platform/SettingsStore.h"

#include <optional>
#include <string>

namespace orbicap {

// The window and depth chosen for a camera that offers more than the QHY5V:
// the whole sensor or a region of interest, and its own depth. They are kept
// under WINDOWCAMERA (which camera they belong to), WINDOW ("X,Y,W,H", or
// empty for one of the three standard sizes) and DEPTH ("16", or empty), and
// come back only for the same camera.
struct WindowChoice {
    std::optional<SensorWindow> Window;
    bool NativeDepth = false;
    friend bool operator==(const WindowChoice&, const WindowChoice&) = default;
};

// Names a camera by what the driver says of itself and offers, so that a
// choice made for one sensor is never applied to another.
std::string CameraIdentity(const std::string& description, const CameraCapabilities& caps);

// The stored choice, when it was made for this camera and still fits it.
WindowChoice ReadWindowChoice(const SettingsStore& store, const std::string& identity,
                              const CameraCapabilities& caps);
void WriteWindowChoice(const SettingsStore& store, const std::string& identity,
                       const WindowChoice& choice);

} // namespace orbicap
