/*
 * Parses the --indi and --wheel option texts into host, port and device, and applies an INDI
 * target through environment variables. ParseIndiTarget and ParseWheelTarget both check their
 * server part with ParseIndiServer.
 */
#include "IndiOption.h"

#include "DriverLocation.h"

#include <charconv>
#include <cstdlib>

namespace orbicap {

std::optional<IndiServer> ParseIndiServer(const std::string& text) {
    IndiServer server;
    // Splits at the last colon, so "a:b:80" gives host "a:b" and port 80. Without a colon, substr
    // takes the whole text as the host and Port stays 7624.
    const auto colon = text.rfind(':');
    server.Host = text.substr(0, colon);
    if (server.Host.empty())
        return std::nullopt;
    if (colon != std::string::npos) {
        const std::string port = text.substr(colon + 1);
        int value = 0;
        // The port must be decimal digits only, so "host:", "host:80x" and "host:0" all fail.
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (port.empty() || error != std::errc{} || end != port.data() + port.size() || value < 1 ||
            value > 65535)
            return std::nullopt;
        server.Port = value;
    }
    return server;
}

std::optional<IndiTarget> ParseIndiTarget(const std::string& text) {
    // Only the first slash splits, so "sky:7625/CCD Simulator/2" gives the device "CCD
    // Simulator/2". The server text is checked but stored unsplit.
    const auto slash = text.find('/');
    IndiTarget target;
    target.Server = text.substr(0, slash);
    if (slash != std::string::npos)
        target.Device = text.substr(slash + 1);
    if (!ParseIndiServer(target.Server))
        return std::nullopt;
    return target;
}

std::string UseIndiTarget(const IndiTarget& target, const std::string& executableDir) {
    setenv("ORBICAP_INDI_SERVER", target.Server.c_str(), 1);
    // Clearing an inherited device variable keeps an empty Device meaning the first camera.
    if (target.Device.empty())
        unsetenv("ORBICAP_INDI_DEVICE");
    else
        setenv("ORBICAP_INDI_DEVICE", target.Device.c_str(), 1);
    return DriverLibraryPath(executableDir, "libqhy5v-indi.so");
}

std::optional<WheelTarget> ParseWheelTarget(const std::string& text,
                                            const std::string& cameraServer) {
    const auto slash = text.find('/');
    // Without a slash the whole text is the device, and the server is the camera's, or localhost
    // when there is none.
    const std::string server = slash != std::string::npos ? text.substr(0, slash)
                               : cameraServer.empty()     ? std::string("localhost")
                                                          : cameraServer;
    const std::optional<IndiServer> parsed = ParseIndiServer(server);
    WheelTarget target;
    target.Device = slash != std::string::npos ? text.substr(slash + 1) : text;
    if (!parsed || target.Device.empty())
        return std::nullopt;
    // Compares unsigned bytes, so only ASCII control codes fail, and UTF-8 bytes above 0x7F pass.
    for (const char c : target.Device)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt;
    target.Host = parsed->Host;
    target.Port = parsed->Port;
    return target;
}

} // namespace orbicap
