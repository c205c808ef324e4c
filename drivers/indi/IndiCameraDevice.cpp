// Talking to the device: changes sent as whole vectors and checked against
// what the server shows, and reads of the driver's copy of its properties.
#include "IndiCamera.h"

#include <cstdlib>

namespace orbicap::indi {

namespace {

using std::chrono::milliseconds;

// The bit of DRIVER_INTERFACE that ChooseDeviceLocked takes as marking a camera.
constexpr int kCcdInterface = 1 << 1;

} // namespace

bool IndiCamera::SetNumbersLocked(Lock& lock, const std::string& property,
                                  const std::vector<std::pair<std::string, double>>& values,
                                  milliseconds timeout) {
    const PropertySnapshot* current = cache_.Find(device_, property);
    // Nothing is sent for a property the device has not defined, or when there is no client.
    if (!current || !client_)
        return false;
    // Every element goes out, the ones not changed with their present value:
    // some drivers read a partial vector as zeros.
    std::vector<std::pair<std::string, double>> all;
    for (const PropertyElement& e : current->elements) {
        double value = e.value;
        for (const auto& [name, wanted] : values)
            if (name == e.name)
                value = wanted;
        all.emplace_back(e.name, value);
    }
    // The serial at sending time lets an Alert that arrives later be recognised as the server's
    // answer to this change.
    const std::uint64_t sent = current->serial;
    IndiClient* link = client_.get();
    const std::string device = device_;
    lock.unlock();
    link->SendNumbers(device, property, all);
    lock.lock();
    // A refused value comes back as an alert and then the old values, so the
    // values are what counts, not the state.
    bool refused = false;
    // A Busy state keeps waiting. Matching values end the wait with success, and a mismatch after
    // an Alert ends it early with refused set.
    const bool shown = WaitLocked(lock, timeout, [&] {
        const PropertySnapshot* p = cache_.Find(device_, property);
        if (!p)
            return false;
        if (p->serial > sent && p->state == PropertyState::Alert)
            refused = true;
        if (p->state == PropertyState::Busy)
            return false;
        for (const auto& [name, wanted] : values)
            if (const auto value = p->Value(name); !value || !NearlyEqual(*value, wanted))
                return refused;
        return true;
    });
    // After a timeout or refusal the cached values get the last word. If they equal what was
    // asked, for example a value the device already had, the result is still true.
    if (!shown || refused) {
        const PropertySnapshot* p = cache_.Find(device_, property);
        for (const auto& [name, wanted] : values)
            if (const auto value = p ? p->Value(name) : std::nullopt;
                !value || !NearlyEqual(*value, wanted))
                return false;
    }
    return true;
}

bool IndiCamera::SetSwitchLocked(Lock& lock, const std::string& property,
                                 const std::string& element, milliseconds timeout) {
    // The element must exist in the vector; otherwise nothing is sent and the result is false.
    const PropertySnapshot* current = cache_.Find(device_, property);
    if (!current || !current->Find(element) || !client_)
        return false;
    std::vector<std::pair<std::string, bool>> states;
    for (const PropertyElement& e : current->elements)
        states.emplace_back(e.name, e.name == element);
    IndiClient* link = client_.get();
    const std::string device = device_;
    lock.unlock();
    link->SendSwitches(device, property, states);
    lock.lock();
    return WaitLocked(lock, timeout, [&] {
        const PropertySnapshot* p = cache_.Find(device_, property);
        // Success needs the element shown on and the vector out of Busy; an Alert state with the
        // element on also counts.
        return p && p->state != PropertyState::Busy && p->On(element);
    });
}

// Every reader here looks only at device_, the camera chosen by Open.
bool IndiCamera::Has(const std::string& property) const {
    return cache_.Find(device_, property) != nullptr;
}

std::optional<double> IndiCamera::Value(const std::string& property,
                                        const std::string& element) const {
    return cache_.Value(device_, property, element);
}

int IndiCamera::IntValue(const std::string& property, const std::string& element,
                         int fallback) const {
    if (const auto value = Value(property, element))
        return BoundedInt(*value, -kFarthestCoordinate, kFarthestCoordinate);
    return fallback;
}

bool IndiCamera::On(const std::string& property, const std::string& element) const {
    return cache_.On(device_, property, element);
}

MosaicPhase IndiCamera::PhaseLocked() const {
    const PropertySnapshot* cfa = cache_.Find(device_, "CCD_CFA");
    if (!cfa)
        return {};
    const PropertyElement* type = cfa->Find("CFA_TYPE");
    // Only the first four letters describe the 2 x 2 cell. The position of R gives its column
    // (index % 2) and row (index / 2); for example, "GRBG" has R at 1, giving column 1, row 0. The
    // offsets then shift each by parity, so CFA_OFFSET_X of 1 moves that column to 0.
    const std::size_t red = type ? type->text.find('R') : std::string::npos;
    if (red == std::string::npos || red > 3)
        return {};
    MosaicPhase phase;
    phase.column = (static_cast<int>(red % 2) + IntValue("CCD_CFA", "CFA_OFFSET_X", 0)) & 1;
    phase.row = (static_cast<int>(red / 2) + IntValue("CCD_CFA", "CFA_OFFSET_Y", 0)) & 1;
    return phase;
}

int IndiCamera::ReportedBitsLocked() const {
    const auto bits = Value("CCD_INFO", "CCD_BITSPERPIXEL");
    // A value outside 8..16, or none at all, gives 0.
    return bits && *bits >= 8 && *bits <= 16 ? static_cast<int>(*bits) : 0;
}

int IndiCamera::SensorBitsLocked() const {
    const int bits = IntValue("CCD_INFO", "CCD_BITSPERPIXEL", 16);
    // Unlike ReportedBitsLocked, this falls back to 16 and rejects 8. It sets the significant bits
    // of the 16-bit samples a FITS frame is decoded into.
    return bits >= 9 && bits <= 16 ? bits : 16;
}

std::string IndiCamera::ChooseDeviceLocked(const std::string& wanted) const {
    auto offered = [&](const std::string& device) {
        return cache_.Find(device, "CONNECTION") != nullptr;
    };
    // A named device is taken only if it offers CONNECTION; no other device is tried in its place.
    if (!wanted.empty())
        return offered(wanted) ? wanted : std::string();
    for (const std::string& device : cache_.Devices()) {
        const PropertySnapshot* info = cache_.Find(device, "DRIVER_INFO");
        const PropertyElement* interface = info ? info->Find("DRIVER_INTERFACE") : nullptr;
        // atoi gives 0 for text that is not a number, so such a device is passed over. The first
        // device in the cache's order that qualifies is taken.
        if (interface && (std::atoi(interface->text.c_str()) & kCcdInterface) && offered(device))
            return device;
    }
    return {};
}

std::string IndiCamera::DevicesSeenLocked() const {
    std::string seen;
    for (const std::string& device : cache_.Devices())
        seen += (seen.empty() ? "" : ", ") + device;
    // Devices are listed comma-separated for Open's error text, or as "none" when the server
    // showed none.
    return seen.empty() ? "none" : seen;
}

} // namespace orbicap::indi
