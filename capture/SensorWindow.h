#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orbicap {

// The QHY5V's sensor, which every camera without the optional size function
// is taken to have.
inline constexpr int kQhy5vSensorWidth = 752;
inline constexpr int kQhy5vSensorHeight = 480;
// The largest sensor side the program reads out; a larger sensor is used up
// to this, from its top-left corner. A frame of 8192 x 8192 at 16 bits is
// 128 MiB, and a server's answer beyond it would only cost memory.
inline constexpr int kMaxSensorSide = 8192;
// The smallest region of interest: a few focus-aid areas across.
inline constexpr int kMinWindowSide = 16;
// The camera's own depth is offered beyond the 10 bits every camera gives.
inline constexpr int kTenBits = 10;

// A read-out window on the sensor: top-left corner and size in sensor pixels
// at binning 1.
struct SensorWindow {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const SensorWindow&, const SensorWindow&) = default;
};

// What a driver offers beyond the required functions, gathered once from its
// optional functions. A driver without them is the QHY5V: 752 x 480, windows
// centred, 8 or 10 bits.
struct CameraCapabilities {
    int SensorWidth = 0;  // even; 0 while unknown
    int SensorHeight = 0; // even; 0 while unknown
    int NativeBits = 0;   // 8..16; 0 while unknown
    bool WindowAtPosition = false;

    bool KnowsSensor() const { return SensorWidth > 0 && SensorHeight > 0; }
    // "Whole Sensor" and "Region of Interest..." are offered: the driver
    // places windows and reports a sensor other than the QHY5V's.
    bool OffersSensorWindows() const {
        return WindowAtPosition && KnowsSensor() &&
               !(SensorWidth == kQhy5vSensorWidth && SensorHeight == kQhy5vSensorHeight);
    }
    // 16-bit words holding the camera's own bits are offered.
    bool OffersNativeDepth() const { return NativeBits > kTenBits; }
    SensorWindow WholeSensor() const { return {0, 0, SensorWidth, SensorHeight}; }

    friend bool operator==(const CameraCapabilities&, const CameraCapabilities&) = default;
};

// The record from what the driver answered: a sensor size (when it gave one)
// cut to kMaxSensorSide and to even sides, dropped when smaller than
// kMinWindowSide; bits outside 8..16 dropped.
CameraCapabilities CapabilitiesFrom(std::optional<std::pair<int, int>> sensor, int nativeBits,
                                    bool windowAtPosition);

// The window lies inside the sensor on even coordinates, each side at least
// kMinWindowSide.
bool WindowFits(const SensorWindow& window, const CameraCapabilities& caps);

// The nearest window that fits: corner and size made even, the size held to
// kMinWindowSide .. the sensor, the corner moved so the window stays inside.
SensorWindow SnapWindow(const SensorWindow& window, const CameraCapabilities& caps);

// The window spanned by two corners of a drag (either order), both inside the
// rectangle they mark, snapped as SnapWindow does.
SensorWindow WindowBetween(int x0, int y0, int x1, int y1, const CameraCapabilities& caps);

// "1936 x 1096"
std::string SizeText(int width, int height);

// What the camera offers, for a message about a window or depth it cannot
// give: "752x480, 376x240, 400x400, the whole sensor (1936 x 1096) or a region
// of interest inside it" and "8, 10 or 16 bits (the camera's 12)".
std::string OfferedWindowsText(const CameraCapabilities& caps);
std::string OfferedDepthsText(const CameraCapabilities& caps);

// One atomic word for a window request: 16 bits per value, 0 for none.
std::uint64_t PackWindow(const SensorWindow& window);
std::optional<SensorWindow> UnpackWindow(std::uint64_t packed);

// The stored form "X,Y,W,H", and its reading (nothing for text that is not
// four decimal numbers).
std::string WindowText(const SensorWindow& window);
std::optional<SensorWindow> ParseWindowText(const std::string& text);

} // namespace orbicap
