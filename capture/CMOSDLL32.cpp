/*
 * Binds a camera driver shared library and answers questions about it. LoadCameraLibrary clears
 * all function slots, the optional table and the capabilities, then resolves each required ABI
 * function by name, refusing and closing the library if any is missing, and then looks up the
 * optional ones. ReadCapabilities, PlaceWindow and Description call those optional functions only
 * when they were found. ChooseDriverPath picks which library to load.
 */
#include "CMOSDLL32.h"

#include "DriverLocation.h"
#include "platform/SignalBridge.h"

#include <cstdlib>
#include <string>

namespace orbicap {

bool CMOSDLL32::LoadCameraLibrary(const std::string& path) {
    // Clearing first means a failed load leaves every slot null rather than holding pointers from
    // an earlier binding.
    static_cast<DriverFunctions&>(*this) = DriverFunctions{};
    optional_ = OptionalDriverFunctions{};
    capabilities_ = CameraCapabilities{};
    path_.clear();
    if (!library_.Open(path)) {
        error_ = library_.Error();
        return false;
    }
    // Only the first missing name is kept for the message, but binding still runs through the
    // whole list.
    std::string missing;
#define ORBICAP_BIND_SLOT(fn)                                                                      \
    fn = reinterpret_cast<decltype(fn)>(library_.Symbol(#fn));                                     \
    if (!fn && missing.empty())                                                                    \
        missing = #fn;
    ORBICAP_DRIVER_FUNCTIONS(ORBICAP_BIND_SLOT)
#undef ORBICAP_BIND_SLOT
    if (!missing.empty()) {
        error_ = path + ": the driver does not export " + missing;
        // Slots bound before the missing one are nulled again, since the library they point into
        // is closed next.
        static_cast<DriverFunctions&>(*this) = DriverFunctions{};
        library_.Close();
        return false;
    }
#define ORBICAP_BIND_OPTIONAL(fn)                                                                  \
    optional_.fn = reinterpret_cast<decltype(optional_.fn)>(library_.Symbol(#fn));
    ORBICAP_OPTIONAL_DRIVER_FUNCTIONS(ORBICAP_BIND_OPTIONAL)
#undef ORBICAP_BIND_OPTIONAL
    capabilities_.WindowAtPosition = optional_.SubframeAt != nullptr;
    // A driver that waits for a network can then end its wait on Ctrl+C,
    // which the window thread, blocked in that wait, could not pass on.
    if (optional_.InterruptQuery)
        optional_.InterruptQuery(&EndSignalReceived);
    path_ = path;
    error_.clear();
    return true;
}

std::string CMOSDLL32::Description() const {
    if (optional_.DriverDescription) {
        if (const char* text = optional_.DriverDescription(); text && *text)
            return text;
    }
    // For example "/usr/lib/libqhy5v-sim.so" gives "libqhy5v-sim.so", and a path with no slash is
    // returned whole.
    const auto slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

void CMOSDLL32::ReadCapabilities() {
    std::optional<std::pair<int, int>> sensor;
    if (optional_.SensorSize) {
        int width = 0, height = 0;
        // Only an answer of 1 counts; any other leaves the sensor size unknown for
        // CapabilitiesFrom.
        if (optional_.SensorSize(&width, &height) == 1)
            sensor = std::pair{width, height};
    }
    // A driver without NativeBits reports 0 bits.
    const int bits = optional_.NativeBits ? optional_.NativeBits() : 0;
    capabilities_ = CapabilitiesFrom(sensor, bits, optional_.SubframeAt != nullptr);
}

bool CMOSDLL32::PlaceWindow(const SensorWindow& window) const {
    if (!optional_.SubframeAt)
        return false;
    optional_.SubframeAt(window.X, window.Y, window.Width, window.Height);
    return true;
}

void CMOSDLL32::KeepLentBlock(FrameBlock block) {
    std::lock_guard guard(lentLock_);
    lentBlocks_.push_back(std::move(block));
}

std::string ChooseDriverPath(const std::string& commandLinePath, const std::string& executableDir) {
    if (!commandLinePath.empty())
        return commandLinePath;
    // An empty variable counts as unset, so it falls through to the simulator.
    if (const char* env = std::getenv("ORBICAP_DRIVER"); env && *env)
        return env;
    return DriverLibraryPath(executableDir, "libqhy5v-sim.so");
}

} // namespace orbicap
