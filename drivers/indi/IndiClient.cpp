/*
 * Wraps a libindi BaseClient in a private Link that turns the library's callbacks into
 * ServerEvents calls. Each property is copied into a PropertySnapshot, while BLOBs are passed as
 * raw bytes with their decoded and announced sizes. IndiClient owns the Link and drives it:
 * Connect sets up and opens the server connection, ReceiveBlobs asks for a device's BLOBs, and the
 * Send methods build fresh property vectors and hand them to the library.
 */
#include "IndiClient.h"

#include <libindi/baseclient.h>
#include <libindi/basedevice.h>
#include <libindi/indiproperty.h>
#include <libindi/indipropertyblob.h>
#include <libindi/indipropertynumber.h>
#include <libindi/indipropertyswitch.h>
#include <libindi/indipropertytext.h>

#include <algorithm>

namespace orbicap::indi {

namespace {

// Maps libindi's state to the driver's own; IPS_IDLE and any value not listed here fall to Idle.
PropertyState StateOf(IPState state) {
    switch (state) {
    case IPS_OK:
        return PropertyState::Ok;
    case IPS_BUSY:
        return PropertyState::Busy;
    case IPS_ALERT:
        return PropertyState::Alert;
    default:
        return PropertyState::Idle;
    }
}

// Copies a property's state and elements so the caller holds nothing of the library's. Numbers
// bring their value and range, switches their on flag, and texts their string. Any other type,
// such as a light vector, yields kind Other with no elements but still carries its state.
PropertySnapshot Snapshot(INDI::Property property) {
    PropertySnapshot snapshot;
    snapshot.state = StateOf(property.getState());
    switch (property.getType()) {
    case INDI_NUMBER: {
        snapshot.kind = PropertyKind::Number;
        INDI::PropertyNumber numbers(property);
        for (const auto& n : numbers) {
            PropertyElement e;
            e.name = n.getName();
            e.value = n.getValue();
            e.min = n.getMin();
            e.max = n.getMax();
            snapshot.elements.push_back(std::move(e));
        }
        break;
    }
    case INDI_SWITCH: {
        snapshot.kind = PropertyKind::Switch;
        INDI::PropertySwitch switches(property);
        for (const auto& s : switches) {
            PropertyElement e;
            e.name = s.getName();
            e.on = s.getState() == ISS_ON;
            snapshot.elements.push_back(std::move(e));
        }
        break;
    }
    case INDI_TEXT: {
        snapshot.kind = PropertyKind::Text;
        INDI::PropertyText texts(property);
        for (const auto& t : texts) {
            PropertyElement e;
            e.name = t.getName();
            // A null text becomes empty, since building a std::string from a null pointer is
            // undefined.
            e.text = t.getText() ? t.getText() : "";
            snapshot.elements.push_back(std::move(e));
        }
        break;
    }
    default:
        break;
    }
    return snapshot;
}

} // namespace

// Only the new-style callbacks are overridden: the library fires the old ones
// for the same events as well, and handling both would see everything twice.
class IndiClient::Link : public INDI::BaseClient {
public:
    explicit Link(ServerEvents& events) : events_(events) {}

    // A new property and an update to an existing one are forwarded alike, each as a full fresh
    // snapshot.
    void newProperty(INDI::Property property) override { Forward(property); }
    void updateProperty(INDI::Property property) override { Forward(property); }
    void removeProperty(INDI::Property property) override {
        events_.OnPropertyRemoved(property.getDeviceName(), property.getName());
    }
    void removeDevice(INDI::BaseDevice device) override {
        events_.OnDeviceRemoved(device.getDeviceName());
    }
    void newMessage(INDI::BaseDevice device, int messageId) override {
        // The text is read from the device's message queue at the index the library passes in.
        events_.OnMessage(device.getDeviceName(), device.messageQueue(messageId));
    }
    void serverDisconnected(int /*exitCode*/) override { events_.OnServerLost(); }

private:
    // BLOB properties are split off here and never reach OnProperty; every other type goes through
    // Snapshot.
    void Forward(INDI::Property property) {
        if (property.getType() == INDI_BLOB) {
            // Elements with a null buffer or a zero length are skipped, so an empty BLOB produces
            // no call. A negative announced size is passed on as 0.
            INDI::PropertyBlob blobs(property);
            // The length is what was decoded from the transfer, the size what
            // the server announced; they differ for a BLOB the library had to
            // decompress, and for one a server got wrong.
            for (const auto& blob : blobs)
                if (blob.getBlobLen() > 0 && blob.getBlob())
                    events_.OnBlob(property.getDeviceName(), blob.getFormat(), blob.getBlob(),
                                   static_cast<std::size_t>(blob.getBlobLen()),
                                   static_cast<std::size_t>(std::max(0, blob.getSize())));
            return;
        }
        events_.OnProperty(property.getDeviceName(), property.getName(), Snapshot(property));
    }

    ServerEvents& events_;
};

// The Link keeps only a reference to events, so the receiver must outlive this client.
IndiClient::IndiClient(ServerEvents& events) : link_(std::make_unique<Link>(events)) {}

IndiClient::~IndiClient() {
    // Runs in the body, before the member link_ is destroyed, so the connection is closed while
    // its Link still exists.
    Disconnect();
}

bool IndiClient::Connect(const std::string& host, int port) {
    link_->setServer(host.c_str(), static_cast<unsigned int>(port));
    // Connection attempts give up after 3 seconds; the arguments are seconds, then microseconds.
    link_->setConnectionTimeout(3, 0);
    return link_->connectServer();
}

void IndiClient::Disconnect() {
    // Does nothing when no server is connected, so it may run twice, or before any Connect.
    if (link_->isServerConnected())
        link_->disconnectServer();
}

void IndiClient::ReceiveBlobs(const std::string& device) {
    // B_ALSO asks for BLOBs alongside the device's normal property traffic. The null property name
    // covers every BLOB property of that device.
    link_->setBLOBMode(B_ALSO, device.c_str(), nullptr);
}

void IndiClient::SendNumbers(const std::string& device, const std::string& property,
                             const std::vector<std::pair<std::string, double>>& values) {
    // Sized from the input, so element i takes the i-th pair and the vector carries exactly the
    // elements given.
    INDI::PropertyNumber numbers(values.size());
    numbers.setDeviceName(device.c_str());
    numbers.setName(property);
    for (std::size_t i = 0; i < values.size(); ++i) {
        numbers[i].setName(values[i].first);
        numbers[i].setValue(values[i].second);
    }
    link_->sendNewNumber(numbers);
}

void IndiClient::SendSwitches(const std::string& device, const std::string& property,
                              const std::vector<std::pair<std::string, bool>>& states) {
    // Every listed element gets an explicit state, on for true and off for false, so none is left
    // at a default.
    INDI::PropertySwitch switches(states.size());
    switches.setDeviceName(device.c_str());
    switches.setName(property);
    for (std::size_t i = 0; i < states.size(); ++i) {
        switches[i].setName(states[i].first);
        switches[i].setState(states[i].second ? ISS_ON : ISS_OFF);
    }
    link_->sendNewSwitch(switches);
}

} // namespace orbicap::indi
