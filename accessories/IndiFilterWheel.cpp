/*
 * Mirrors one filter wheel on an INDI server and turns it. Link, the client library's callback
 * object, runs on the socket thread: it copies the device's CONNECTION, FILTER_NAME and
 * FILTER_SLOT into Shared under its mutex and notifies Changed. The window-thread methods read the
 * same Shared under that mutex. Open waits on Changed for the device to appear, switches it on and
 * waits for names and slot; until names arrive, Move refuses every slot. Move notes the slot asked
 * for and the FILTER_SLOT count at that moment, so Arrived and Fault trust only reports that come
 * later.
 */
#include "IndiFilterWheel.h"

#ifndef ORBICAP_NO_INDI

#include <libindi/baseclient.h>
#include <libindi/basedevice.h>
#include <libindi/indiproperty.h>
#include <libindi/indipropertynumber.h>
#include <libindi/indipropertyswitch.h>
#include <libindi/indipropertytext.h>

#include <algorithm>

namespace orbicap {

namespace {

using Clock = std::chrono::steady_clock;

// Devices named in the message for a missing one; a server with more is
// summed up.
constexpr std::size_t kDevicesNamed = 16;

// IPS_IDLE and any state not listed read as Idle.
SlotState StateOf(IPState state) {
    switch (state) {
    case IPS_OK:
        return SlotState::Ok;
    case IPS_BUSY:
        return SlotState::Busy;
    case IPS_ALERT:
        return SlotState::Alert;
    default:
        return SlotState::Idle;
    }
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

// The client library's side: copies what concerns the wheel into Shared and
// wakes whoever waits. Runs on the library's socket thread.
class IndiFilterWheel::Link : public INDI::BaseClient {
public:
    explicit Link(Shared& shared) : shared_(shared) {}

    // A property first announced and one changed later are read alike, so values the device held
    // before this client connected are taken too.
    void newProperty(INDI::Property property) override { Take(property); }
    void updateProperty(INDI::Property property) override { Take(property); }
    // Only the watched device marks the wheel gone, but waiters are woken on any removal and
    // re-check their own conditions.
    void removeDevice(INDI::BaseDevice device) override {
        std::lock_guard lock(shared_.Mutex);
        if (shared_.Device == device.getDeviceName()) {
            shared_.State.Connected = false;
            shared_.State.Gone = "the device " + Quoted(CleanDeviceName(shared_.Device)) +
                                 " was removed from the server";
        }
        shared_.Changed.notify_all();
    }
    // ServerLost ends Open's waits early; Gone makes Move, Arrived and Fault report the loss from
    // then on.
    void serverDisconnected(int /*exitCode*/) override {
        std::lock_guard lock(shared_.Mutex);
        shared_.ServerLost = true;
        shared_.State.Gone = "the connection to the INDI server was lost";
        shared_.Changed.notify_all();
    }

private:
    // Every device heard of is noted for Open's missing-device message before the check below
    // drops properties of other devices.
    void Take(INDI::Property property) {
        const char* device = property.getDeviceName();
        const std::string name = property.getName() ? property.getName() : "";
        std::lock_guard lock(shared_.Mutex);
        NoteDevice(device ? device : "");
        if (!device || shared_.Device != device)
            return;
        WheelState& state = shared_.State;
        // Connected follows the CONNECT switch alone, so a CONNECTION vector without it reads as
        // disconnected. A disconnect is a fault only once a slot was seen, so the disconnected
        // state a device shows before Open connects it does not leave Gone set.
        if (name == "CONNECTION" && property.getType() == INDI_SWITCH) {
            INDI::PropertySwitch switches(property);
            bool connected = false;
            for (const auto& s : switches)
                if (std::string(s.getName()) == "CONNECT")
                    connected = s.getState() == ISS_ON;
            state.Connected = connected;
            shared_.Offered = true;
            if (!connected && state.HasSlot)
                state.Gone = "the device disconnected";
        } else if (name == "FILTER_NAME" && property.getType() == INDI_TEXT) {
            INDI::PropertyText texts(property);
            std::vector<std::string> raw;
            for (const auto& t : texts) {
                // At most kMaxFilters names are read, however many the device sends; a missing
                // text becomes empty, which cleaning turns into "Filter N".
                if (raw.size() >= kMaxFilters)
                    break;
                raw.emplace_back(t.getText() ? t.getText() : "");
            }
            state.Names = CleanFilterNames(raw);
            state.HasNames = true;
        } else if (name == "FILTER_SLOT" && property.getType() == INDI_NUMBER) {
            INDI::PropertyNumber numbers(property);
            // The standard vector has one element; a device that sends more
            // or none is read by its first, or not at all.
            if (numbers.size() < 1)
                return;
            // Kept raw and checked against the names only when Slot() is read, so a slot that
            // arrives before the names is judged by the names in force at reading time.
            state.SlotValue = numbers[0].getValue();
            state.State = StateOf(property.getState());
            state.HasSlot = true;
            // Each FILTER_SLOT report raises the count, whatever its state, for Arrived and Fault
            // to compare with requestedAt_.
            ++state.SlotUpdates;
        } else {
            // Other properties change nothing, so no one is woken.
            return;
        }
        shared_.Changed.notify_all();
    }

    // Keeps at most kDevicesNamed distinct cleaned names, then one "..." entry. Example: with 16
    // names kept, a 17th new name pushes "..."; from then on the size, 17, exceeds 16 and nothing
    // more is added.
    void NoteDevice(const std::string& device) {
        std::vector<std::string>& seen = shared_.DevicesSeen;
        if (seen.size() > kDevicesNamed)
            return;
        const std::string shown = CleanDeviceName(device);
        if (std::find(seen.begin(), seen.end(), shown) == seen.end())
            seen.push_back(seen.size() == kDevicesNamed ? std::string("...") : shown);
    }

    Shared& shared_;
};

// shared_ is declared before link_, so it is already built when Link takes a reference to it.
IndiFilterWheel::IndiFilterWheel(WheelPlace place)
    : place_(std::move(place)), link_(std::make_unique<Link>(shared_)) {
    shared_.Device = place_.Device;
}

// Only the client's connection closes; no DISCONNECT is sent to the device.
IndiFilterWheel::~IndiFilterWheel() {
    if (link_->isServerConnected())
        link_->disconnectServer();
}

Status IndiFilterWheel::Open(std::chrono::milliseconds limit) {
    // One deadline bounds every wait below, so limit covers the whole sequence rather than each
    // step.
    const Clock::time_point deadline = Clock::now() + limit;
    const std::string where = "the INDI server at " + CleanDeviceName(place_.ServerText());
    const std::string wheel = "The filter wheel " + Quoted(CleanDeviceName(place_.Device));
    link_->setServer(place_.Host.c_str(), static_cast<unsigned int>(place_.Port));
    // The socket connect is bounded at 3 seconds, apart from limit.
    link_->setConnectionTimeout(3, 0);
    if (!link_->connectServer())
        return Status::Failure("Cannot reach " + where + " for the filter wheel " +
                               Quoted(CleanDeviceName(place_.Device)));

    std::unique_lock lock(shared_.Mutex);
    WheelState& state = shared_.State;
    // wait_until also returns true when woken by ServerLost; the trailing done() turns that into a
    // failure. Example: the server is lost before the device shows its switch, so the predicate
    // holds, done() is false, and seen is false.
    auto wait = [&](auto done) {
        return shared_.Changed.wait_until(lock, deadline, [&] {
            return done() || shared_.ServerLost;
        }) && done();
    };
    // A server announces its devices at once; a device that has not shown
    // its connection switch by the deadline is not there.
    const bool seen = wait([&] { return shared_.Offered; });
    // Checked before seen, so a lost server is not reported as a missing device.
    if (shared_.ServerLost)
        return Status::Failure(where + " closed the connection");
    if (!seen) {
        std::string devices;
        for (const std::string& d : shared_.DevicesSeen)
            devices += (devices.empty() ? "" : ", ") + d;
        return Status::Failure("No filter wheel " + Quoted(CleanDeviceName(place_.Device)) +
                               " on " + where +
                               "; devices seen: " + (devices.empty() ? "none" : devices));
    }
    if (!state.Connected) {
        // The mutex is released while the request goes out, so the socket thread's callbacks can
        // keep writing Shared meanwhile.
        lock.unlock();
        // Both switches of the vector go out: CONNECT on, DISCONNECT off.
        INDI::PropertySwitch connect(2);
        connect.setDeviceName(place_.Device.c_str());
        connect.setName("CONNECTION");
        connect[0].setName("CONNECT");
        connect[0].setState(ISS_ON);
        connect[1].setName("DISCONNECT");
        connect[1].setState(ISS_OFF);
        link_->sendNewSwitch(connect);
        lock.lock();
    }
    if (!wait([&] { return state.Connected && state.HasNames && state.HasSlot; })) {
        // The message names the first unmet step: the server, then the device's connection, then
        // names and slot.
        if (shared_.ServerLost)
            return Status::Failure(where + " closed the connection");
        if (!state.Connected)
            return Status::Failure(wheel + " on " + where + " does not connect");
        return Status::Failure(wheel + " on " + where +
                               " shows no filter names and slot (FILTER_NAME, FILTER_SLOT)");
    }
    // A FILTER_NAME with no elements leaves the list empty, and Move would refuse every slot for
    // it.
    if (state.Names.empty())
        return Status::Failure(wheel + " on " + where + " names no filters");
    // A reason recorded before this successful Open would otherwise keep Move and Arrived
    // refusing.
    state.Gone.clear();
    return Status();
}

// place_ is not changed after construction, so it is read without the lock.
std::string IndiFilterWheel::Name() const {
    return CleanDeviceName(place_.Device);
}

std::vector<std::string> IndiFilterWheel::Names() const {
    std::lock_guard lock(shared_.Mutex);
    return shared_.State.Names;
}

int IndiFilterWheel::CurrentSlot() const {
    std::lock_guard lock(shared_.Mutex);
    return shared_.State.Slot();
}

Status IndiFilterWheel::Move(int slot) {
    {
        std::lock_guard lock(shared_.Mutex);
        const WheelState& state = shared_.State;
        // The range is the names' count: with no names yet, every slot is refused.
        if (slot < 1 || static_cast<std::size_t>(slot) > state.Names.size())
            return Status::Failure("The filter wheel " + Quoted(Name()) + " has no slot " +
                                   std::to_string(slot));
        if (!state.Gone.empty())
            return Status::Failure("The filter wheel " + Quoted(Name()) +
                                   " cannot move: " + state.Gone);
        // Idle counts as resting only while nothing was asked; after a request only Ok does.
        // Example: requested_ 3 and the wheel at 3 with Ok, so nothing is sent; requested_ 2 still
        // pending while it reads 3, so a request for 3 goes out and replaces 2.
        const bool resting =
            state.State == SlotState::Ok || (requested_ == 0 && state.State == SlotState::Idle);
        if ((requested_ == 0 || requested_ == slot) && resting && state.Slot() == slot)
            return Status(); // it stands there already
        requested_ = slot;
        // A snapshot of the report count, so only FILTER_SLOT reports arriving after this request
        // can confirm or refuse it.
        requestedAt_ = state.SlotUpdates;
    }
    // Sent outside the lock and not awaited; Arrived tells when the wheel gets there.
    INDI::PropertyNumber move(1);
    move.setDeviceName(place_.Device.c_str());
    move.setName("FILTER_SLOT");
    move[0].setName("FILTER_SLOT_VALUE");
    move[0].setValue(slot);
    link_->sendNewNumber(move);
    return Status();
}

bool IndiFilterWheel::Arrived() const {
    std::lock_guard lock(shared_.Mutex);
    const WheelState& state = shared_.State;
    if (!state.Gone.empty() || state.Slot() == 0)
        return false;
    // Asked nothing, a wheel that is not busy stands where it says (a wheel
    // just connected reports Idle); asked a slot, only the device's Ok after
    // the request says that it got there.
    if (requested_ == 0)
        return state.State == SlotState::Ok || state.State == SlotState::Idle;
    // Example: slot 2 asked for with SlotUpdates at 5; report 6 with Busy gives false, and report
    // 7 with Ok at slot 2 gives true.
    return state.State == SlotState::Ok && state.SlotUpdates > requestedAt_ &&
           state.Slot() == requested_;
}

std::string IndiFilterWheel::Fault() const {
    std::lock_guard lock(shared_.Mutex);
    const WheelState& state = shared_.State;
    if (!state.Gone.empty())
        return state.Gone;
    // An Alert counts only when reported after the request, so one left from an earlier move is
    // not blamed on this slot.
    if (requested_ != 0 && state.SlotUpdates > requestedAt_ && state.State == SlotState::Alert)
        return "the wheel refused the slot";
    return {};
}

} // namespace orbicap

#else // built without the INDI client library

namespace orbicap {

// Empty, so that unique_ptr<Link> has a complete type; link_ stays null and no method here uses
// it.
class IndiFilterWheel::Link {};

IndiFilterWheel::IndiFilterWheel(WheelPlace place) : place_(std::move(place)) {}
IndiFilterWheel::~IndiFilterWheel() = default;

// Every request fails with the same reason, and the getters report no names and no slot.
Status IndiFilterWheel::Open(std::chrono::milliseconds) {
    return Status::Failure("This build of the program cannot use INDI filter wheels");
}

std::string IndiFilterWheel::Name() const {
    return CleanDeviceName(place_.Device);
}

std::vector<std::string> IndiFilterWheel::Names() const {
    return {};
}

int IndiFilterWheel::CurrentSlot() const {
    return 0;
}

Status IndiFilterWheel::Move(int) {
    return Status::Failure("This build of the program cannot use INDI filter wheels");
}

bool IndiFilterWheel::Arrived() const {
    return false;
}

std::string IndiFilterWheel::Fault() const {
    return "no INDI client library";
}

} // namespace orbicap

#endif
