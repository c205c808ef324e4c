#pragma once

#include "accessories/FilterWheel.h"
#include "accessories/WheelState.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orbicap {

// Where a wheel is: an INDI server and the device on it.
struct WheelPlace {
    std::string Host = "localhost";
    int Port = 7624;
    std::string Device;

    std::string ServerText() const { return Host + ":" + std::to_string(Port); }
};

// A filter wheel behind an INDI server: its names from FILTER_NAME, its slot
// from FILTER_SLOT, which it is also moved through. One connection of its own
// to the server; the device stays connected there when the program ends, for
// other clients of the server.
class IndiFilterWheel : public FilterWheel {
public:
    explicit IndiFilterWheel(WheelPlace place);
    ~IndiFilterWheel() override;
    IndiFilterWheel(const IndiFilterWheel&) = delete;
    IndiFilterWheel& operator=(const IndiFilterWheel&) = delete;

    // Connects to the server, finds the device, connects it and waits until
    // it shows its filters and slot; the failure says which step failed.
    Status Open(std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

    std::string Name() const override;
    std::vector<std::string> Names() const override;
    int CurrentSlot() const override;
    Status Move(int slot) override;
    bool Arrived() const override;
    std::string Fault() const override;

    // What the link to the server hears, on the client library's thread.
    struct Shared {
        mutable std::mutex Mutex;
        std::condition_variable Changed;
        std::string Device;
        WheelState State;
        std::vector<std::string> DevicesSeen; // cleaned, for the message of a missing device
        bool Offered = false;                 // the device showed its connection switch
        bool ServerLost = false;
    };

private:
    class Link;

    WheelPlace place_;
    Shared shared_;
    int requested_ = 0;             // slot last asked for, 0: none
    std::uint64_t requestedAt_ = 0; // FILTER_SLOT updates seen when it was asked for
    std::unique_ptr<Link> link_;    // last: it goes first, while what it reports to still stands
};

} // namespace orbicap
