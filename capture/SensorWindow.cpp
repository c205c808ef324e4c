/*
 * Checks, snaps and converts sensor read-out windows against what a camera driver reports.
 * CapabilitiesFrom turns the driver's raw answers into a CameraCapabilities record, and the
 * fitting, snapping and drag functions measure windows against it. While the sensor size is
 * unknown these give false or the empty window. The remaining functions render windows and offers
 * as text, pack a window into one 64-bit word for a single atomic store, and read the stored
 * "X,Y,W,H" form back.
 */
#include "SensorWindow.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace orbicap {

namespace {

// Caps a reported side at kMaxSensorSide and clears the low bit: 1937 becomes 1936, and 9000
// becomes 8192.
int EvenSide(int side) {
    return std::min(side, kMaxSensorSide) & ~1;
}

// A size along one axis: even, at least the minimum, at most the sensor.
int SnapSide(int side, int sensor) {
    // The lower bound drops to the sensor side when that is below kMinWindowSide, so the bounds
    // never cross. On a 1936-wide sensor, 7 gives 16 and 2001 gives 1936.
    return std::clamp(side & ~1, std::min(kMinWindowSide, sensor), sensor);
}

int SnapCorner(int corner, int side, int sensor) {
    // sensor - side is even when both sides are, so clearing the low bit after the clamp keeps the
    // window inside. With side 100 on 1936, corner 1850 gives 1836 and corner -5 gives 0.
    return std::clamp(corner, 0, sensor - side) & ~1;
}

} // namespace

CameraCapabilities CapabilitiesFrom(std::optional<std::pair<int, int>> sensor, int nativeBits,
                                    bool windowAtPosition) {
    CameraCapabilities caps;
    caps.WindowAtPosition = windowAtPosition;
    if (sensor) {
        const int width = EvenSide(sensor->first);
        const int height = EvenSide(sensor->second);
        // Either both sides are kept or both stay 0, so KnowsSensor sees a whole sensor or none.
        if (width >= kMinWindowSide && height >= kMinWindowSide) {
            caps.SensorWidth = width;
            caps.SensorHeight = height;
        }
    }
    // Bits outside 8..16 leave NativeBits at 0, which also turns off OffersNativeDepth.
    if (nativeBits >= 8 && nativeBits <= 16)
        caps.NativeBits = nativeBits;
    return caps;
}

bool WindowFits(const SensorWindow& w, const CameraCapabilities& caps) {
    if (!caps.KnowsSensor())
        return false;
    // OR-ing the four values tests all their low bits at once.
    const bool even = ((w.X | w.Y | w.Width | w.Height) & 1) == 0;
    // Comparing Width with SensorWidth - X, after X >= 0 is checked, avoids forming a sum that
    // could overflow.
    return even && w.X >= 0 && w.Y >= 0 && w.Width >= kMinWindowSide &&
           w.Height >= kMinWindowSide && w.Width <= caps.SensorWidth - w.X &&
           w.Height <= caps.SensorHeight - w.Y;
}

SensorWindow SnapWindow(const SensorWindow& w, const CameraCapabilities& caps) {
    if (!caps.KnowsSensor())
        return {};
    SensorWindow snapped;
    // Sizes are snapped first, because each corner is clamped against its snapped size.
    snapped.Width = SnapSide(w.Width, caps.SensorWidth);
    snapped.Height = SnapSide(w.Height, caps.SensorHeight);
    snapped.X = SnapCorner(w.X, snapped.Width, caps.SensorWidth);
    snapped.Y = SnapCorner(w.Y, snapped.Height, caps.SensorHeight);
    return snapped;
}

SensorWindow WindowBetween(int x0, int y0, int x1, int y1, const CameraCapabilities& caps) {
    const int left = std::min(x0, x1), right = std::max(x0, x1);
    const int top = std::min(y0, y1), bottom = std::max(y0, y1);
    // The corners are pixels the window covers; the even corner below the
    // first keeps it covered.
    const int x = left & ~1, y = top & ~1;
    // Adding 1 to the exact width right + 1 - x rounds it up to even once SnapSide clears the low
    // bit. Corners 101 and 140 give x 100 and width 42, covering 100..141. A right corner of 141
    // gives 43, snapped to 42.
    return SnapWindow({x, y, right + 1 - x + 1, bottom + 1 - y + 1}, caps);
}

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string OfferedWindowsText(const CameraCapabilities& caps) {
    std::string text = "752x480, 376x240, 400x400";
    if (caps.OffersSensorWindows())
        return text + ", the whole sensor (" + SizeText(caps.SensorWidth, caps.SensorHeight) +
               ") or a region of interest inside it on even coordinates";
    return text + " (the camera places no other window)";
}

std::string OfferedDepthsText(const CameraCapabilities& caps) {
    if (caps.OffersNativeDepth())
        return "8, 10 or 16 bits (16-bit words of the camera's " + std::to_string(caps.NativeBits) +
               " bits)";
    return "8 or 10 bits";
}

std::uint64_t PackWindow(const SensorWindow& w) {
    // Each value is clamped to 0..65535, so a negative corner packs as 0.
    auto field = [](int v) { return static_cast<std::uint64_t>(std::clamp(v, 0, 0xFFFF)); };
    return field(w.X) | field(w.Y) << 16 | field(w.Width) << 32 | field(w.Height) << 48;
}

std::optional<SensorWindow> UnpackWindow(std::uint64_t packed) {
    const SensorWindow w{static_cast<int>(packed & 0xFFFF), static_cast<int>(packed >> 16 & 0xFFFF),
                         static_cast<int>(packed >> 32 & 0xFFFF),
                         static_cast<int>(packed >> 48 & 0xFFFF)};
    // A zero side marks "no window", which includes the 0 that a cleared request stores.
    if (w.Width == 0 || w.Height == 0)
        return std::nullopt;
    return w;
}

std::string WindowText(const SensorWindow& w) {
    return std::to_string(w.X) + "," + std::to_string(w.Y) + "," + std::to_string(w.Width) + "," +
           std::to_string(w.Height);
}

std::optional<SensorWindow> ParseWindowText(const std::string& text) {
    std::vector<int> values;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes no leading blank or plus sign. A minus sign passes it but fails the value
    // check, and a number out of range returns an error.
    while (values.size() < 4) {
        int value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || next == at || value < 0)
            return std::nullopt;
        values.push_back(value);
        at = next;
        if (values.size() < 4) {
            if (at == end || *at != ',')
                return std::nullopt;
            ++at;
        }
    }
    // Text after the fourth number, a trailing comma included, rejects the whole string.
    if (at != end)
        return std::nullopt;
    return SensorWindow{values[0], values[1], values[2], values[3]};
}

} // namespace orbicap
