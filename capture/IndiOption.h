#pragma once

#include <optional>
#include <string>

namespace orbicap {

// --indi HOST[:PORT][/DEVICE]: the INDI server and, optionally, the camera on
// it. The device name may hold spaces and slashes; the host cannot.
struct IndiTarget {
    std::string Server; // HOST or HOST:PORT
    std::string Device; // empty: the first camera on the server
};

// HOST[:PORT] split; the port is 7624 unless given.
struct IndiServer {
    std::string Host;
    int Port = 7624;
};

// Nothing when the text has no host or a port that is not 1..65535.
std::optional<IndiServer> ParseIndiServer(const std::string& text);

// Nothing when the text has no host or a port that is not 1..65535.
std::optional<IndiTarget> ParseIndiTarget(const std::string& text);

// Selects the INDI driver for the target: sets ORBICAP_INDI_SERVER and
// ORBICAP_INDI_DEVICE for it, and answers the driver library beside the
// executable (DriverLibraryPath).
std::string UseIndiTarget(const IndiTarget& target, const std::string& executableDir);

// --wheel [HOST[:PORT]/]DEVICE (and ORBICAP_INDI_WHEEL): a filter wheel on an
// INDI server. Without a server it is on the camera's (cameraServer, the
// HOST[:PORT] of ORBICAP_INDI_SERVER when the camera is on INDI), else on
// localhost. Everything after the first "/" is the device.
struct WheelTarget {
    std::string Host;
    int Port = 7624;
    std::string Device;
};

// Nothing for an empty device, a device with control characters, or a
// server as ParseIndiServer refuses it.
std::optional<WheelTarget> ParseWheelTarget(const std::string& text,
                                            const std::string& cameraServer = {});

} // namespace orbicap
