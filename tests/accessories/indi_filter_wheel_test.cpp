// The INDI filter wheel against a scripted server: a device that behaves,
// and devices and servers that send what no wheel should.
#include "accessories/IndiFilterWheel.h"
#include "tests/accessories/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace orbicap {
namespace {

using std::chrono::milliseconds;
using test::ScriptedConnection;
using test::ScriptedServer;

// The device name that every helper's XML uses and that At tells the wheel under test to look for.
const std::string kDevice = "Wheel";

// Builds the CONNECTION switch vector for device; on decides which of CONNECT and DISCONNECT is
// On, so false shows a device that the client must connect itself.
std::string Connection(const std::string& device, bool on) {
    return "<defSwitchVector device=\"" + device +
           "\" name=\"CONNECTION\" label=\"Connection\" group=\"Main\" state=\"Idle\" "
           "perm=\"rw\" rule=\"OneOfMany\" timeout=\"60\">"
           "<defSwitch name=\"CONNECT\" label=\"Connect\">" +
           (on ? "On" : "Off") +
           "</defSwitch><defSwitch name=\"DISCONNECT\" label=\"Disconnect\">" +
           (on ? "Off" : "On") + "</defSwitch></defSwitchVector>\n";
}

// Builds FILTER_NAME with elements FILTER_SLOT_NAME_1..N in the given order. The names are
// inserted raw, not escaped, so a test can send entities such as &amp; exactly as written.
std::string Names(const std::vector<std::string>& names) {
    std::string xml = "<defTextVector device=\"" + kDevice +
                      "\" name=\"FILTER_NAME\" label=\"Filter\" group=\"Main\" state=\"Idle\" "
                      "perm=\"rw\" timeout=\"60\">";
    for (std::size_t i = 0; i < names.size(); ++i)
        xml += "<defText name=\"FILTER_SLOT_NAME_" + std::to_string(i + 1) + "\" label=\"F\">" +
               names[i] + "</defText>";
    return xml + "</defTextVector>\n";
}

// Defines FILTER_SLOT with a range of 1..8. The value is inserted raw, so values such as "nan" or
// "" reach the client exactly as sent.
std::string Slot(const std::string& value, const char* state = "Ok") {
    return "<defNumberVector device=\"" + kDevice +
           "\" name=\"FILTER_SLOT\" label=\"Slot\" group=\"Main\" state=\"" + state +
           "\" perm=\"rw\" timeout=\"60\"><defNumber name=\"FILTER_SLOT_VALUE\" label=\"F\" "
           "format=\"%3.0f\" min=\"1\" max=\"8\" step=\"1\">" +
           value + "</defNumber></defNumberVector>\n";
}

// A change to FILTER_SLOT as a server sends it during and after a move, with state Busy, Ok or
// Alert.
std::string SlotUpdate(const std::string& value, const char* state) {
    return "<setNumberVector device=\"" + kDevice + "\" name=\"FILTER_SLOT\" state=\"" + state +
           "\" timeout=\"60\"><oneNumber name=\"FILTER_SLOT_VALUE\">" + value +
           "</oneNumber></setNumberVector>\n";
}

// A wheel that answers a move as wheels do: busy, then at the slot.
void WellBehaved(ScriptedConnection& c, const std::vector<std::string>& names,
                 const std::string& slot, const char* moveAnswer = "Ok") {
    // Waits for the client's getProperties before defining anything.
    if (!c.ReadUntil("getProperties"))
        return;
    c.Send(Connection(kDevice, true) + Names(names) + Slot(slot));
    // Each request from the client names FILTER_SLOT_VALUE; the text between the next '>' and '<'
    // is the slot that was asked for.
    while (c.ReadUntil("FILTER_SLOT_VALUE")) {
        std::string value; // the element's text: the slot asked for
        if (!c.ReadUntil(">") || !c.ReadUntil("<", 10000, &value))
            return;
        // Busy still carries the old slot, so a client that took slot and state alone as the
        // answer would fail the test.
        c.Send(SlotUpdate(slot, "Busy"));
        std::this_thread::sleep_for(milliseconds(100));
        // After 100 ms this reports the requested slot when the answer is Ok; with any other
        // answer it reports the old slot, so a refusal never looks like arrival.
        c.Send(SlotUpdate(std::string(moveAnswer) == "Ok" ? value : slot, moveAnswer));
    }
}

// Polls done every 10 ms and gives false once ms (5000 by default) have passed.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

WheelPlace At(const ScriptedServer& server, const std::string& device = kDevice) {
    return WheelPlace{"127.0.0.1", server.Port(), device};
}

TEST(IndiFilterWheel, MovesAndReportsTheSlotReachedOnlyAfterTheRequest) {
    ScriptedServer server([](ScriptedConnection& c) {
        WellBehaved(c, {"Red", "Green", "Blue", "Lum"}, "1");
    });
    IndiFilterWheel wheel(At(server));
    ASSERT_TRUE(wheel.Open(milliseconds(5000)).Ok());
    EXPECT_EQ(wheel.Name(), kDevice);
    EXPECT_EQ(wheel.Names(), (std::vector<std::string>{"Red", "Green", "Blue", "Lum"}));
    EXPECT_EQ(wheel.CurrentSlot(), 1);
    EXPECT_TRUE(wheel.Arrived()); // nothing asked: it stands at a slot
    EXPECT_TRUE(wheel.Move(1).Ok());
    EXPECT_TRUE(wheel.Arrived()); // already there: nothing sent, nothing to wait for

    // Right after a real move, the old Ok state at slot 1 is still what the client last saw.
    ASSERT_TRUE(wheel.Move(3).Ok());
    // The old Ok state and slot must not count as arrived.
    EXPECT_FALSE(wheel.Arrived());
    ASSERT_TRUE(WaitFor([&] { return wheel.Arrived(); }));
    EXPECT_EQ(wheel.CurrentSlot(), 3);
    EXPECT_TRUE(wheel.Fault().empty());

    // 0 and -1 lie below slot 1; 5 and 1000 lie past the four names.
    for (const int slot : {0, -1, 5, 1000})
        EXPECT_TRUE(wheel.Move(slot).Failed()) << slot;
}

TEST(IndiFilterWheel, ConnectsADeviceThatIsNotConnectedYet) {
    ScriptedServer server([](ScriptedConnection& c) {
        if (!c.ReadUntil("getProperties"))
            return;
        c.Send(Connection(kDevice, false));
        // The switch vector with CONNECT on comes from the wheel.
        if (!c.ReadUntil("CONNECTION") || !c.ReadUntil("CONNECT"))
            return;
        c.Send("<setSwitchVector device=\"Wheel\" name=\"CONNECTION\" state=\"Ok\">"
               "<oneSwitch name=\"CONNECT\">On</oneSwitch><oneSwitch "
               "name=\"DISCONNECT\">Off</oneSwitch></setSwitchVector>\n" +
               Names({"L", "R"}) + Slot("2"));
        c.Hold();
    });
    IndiFilterWheel wheel(At(server));
    ASSERT_TRUE(wheel.Open(milliseconds(5000)).Ok());
    EXPECT_EQ(wheel.CurrentSlot(), 2);
}

TEST(IndiFilterWheel, KeepsOnlyWhatIsUsableOfHostileNamesAndSlots) {
    // 200 names are more than the wheel keeps; one is 100000 characters long, one has control and
    // invalid bytes, one is empty, and one uses XML entities.
    std::vector<std::string> names(200, "N");
    names[0] = "Red";
    names[1] = std::string(100000, 'x');
    names[2] = "\x01\x02Gr\x7F"
               "e\xff"
               "en\t";
    names[3] = "";
    names[4] = "R&amp;D &lt;x&gt;";
    ScriptedServer server([&](ScriptedConnection& c) {
        if (!c.ReadUntil("getProperties"))
            return;
        c.Send(Connection(kDevice, true) + Names(names) + Slot("250"));
        c.ReadUntil("FILTER_SLOT_VALUE", 3000); // whatever happens, no move reaches the wheel
        c.Hold();
    });
    IndiFilterWheel wheel(At(server));
    ASSERT_TRUE(wheel.Open(milliseconds(5000)).Ok());
    const std::vector<std::string> kept = wheel.Names();
    ASSERT_EQ(kept.size(), kMaxFilters);
    EXPECT_EQ(kept[0], "Red");
    EXPECT_EQ(kept[1], std::string(kMaxFilterNameChars, 'x'));
    EXPECT_EQ(kept[2], "Green");
    // The empty name at index 3 is slot 4, so it becomes "Filter 4".
    EXPECT_EQ(kept[3], "Filter 4");
    // The entities are decoded by the XML reading into "R&D <x>".
    EXPECT_EQ(kept[4], "R&D <x>");
    EXPECT_EQ(wheel.CurrentSlot(), 0); // slot 250 of 64 names
    EXPECT_FALSE(wheel.Arrived());
    EXPECT_TRUE(wheel.Move(65).Failed());
}

TEST(IndiFilterWheel, ASlotThatIsNoNumberIsNoSlot) {
    // Each value gets its own server and wheel, because a server plays its script only to the
    // first client. NaN, infinity, a fraction, text and an empty value must all give slot 0.
    for (const char* value : {"nan", "-inf", "2.5", "abc", ""}) {
        ScriptedServer server([&](ScriptedConnection& c) {
            if (!c.ReadUntil("getProperties"))
                return;
            c.Send(Connection(kDevice, true) + Names({"A", "B", "C"}) + Slot(value));
            c.Hold();
        });
        IndiFilterWheel wheel(At(server));
        ASSERT_TRUE(wheel.Open(milliseconds(5000)).Ok()) << value;
        EXPECT_EQ(wheel.CurrentSlot(), 0) << value;
    }
}

TEST(IndiFilterWheel, ARefusedMoveIsAFault) {
    ScriptedServer server([](ScriptedConnection& c) {
        // With "Alert" the final update keeps slot 1; the wheel must report this as a fault, not
        // as arrival.
        WellBehaved(c, {"A", "B", "C"}, "1", "Alert");
    });
    IndiFilterWheel wheel(At(server));
    ASSERT_TRUE(wheel.Open(milliseconds(5000)).Ok());
    ASSERT_TRUE(wheel.Move(3).Ok());
    ASSERT_TRUE(WaitFor([&] { return !wheel.Fault().empty(); }));
    EXPECT_EQ(wheel.Fault(), "the wheel refused the slot");
    EXPECT_FALSE(wheel.Arrived());
}

TEST(IndiFilterWheel, AServerThatGoesAwayIsAFault) {
    ScriptedServer server([](ScriptedConnection& c) {
        if (!c.ReadUntil("getProperties"))
            return;
        c.Send(Connection(kDevice, true) + Names({"A", "B"}) + Slot("1"));
        // After 300 ms the script returns and the server closes the socket; the wheel must turn
        // this into a fault and refuse further moves.
        std::this_thread::sleep_for(milliseconds(300));
    }); // the script ends: the connection closes
    IndiFilterWheel wheel(At(server));
    ASSERT_TRUE(wheel.Open(milliseconds(5000)).Ok());
    ASSERT_TRUE(WaitFor([&] { return !wheel.Fault().empty(); }));
    EXPECT_EQ(wheel.Fault(), "the connection to the INDI server was lost");
    EXPECT_FALSE(wheel.Arrived());
    EXPECT_TRUE(wheel.Move(2).Failed());
}

TEST(IndiFilterWheel, OpenSaysWhatIsMissing) {
    struct Case {
        const char* name;
        std::string served;
        std::string device;
        std::string message; // the whole message, with PORT for the server's port
    };
    const Case cases[] = {
        {"no such device", Connection("Other", true) + Connection("Camera", true), "Nope",
         "No filter wheel \"Nope\" on the INDI server at 127.0.0.1:PORT; devices seen: Other, "
         "Camera"},
        {"no filters", Connection(kDevice, true) + Slot("1"), kDevice,
         "The filter wheel \"Wheel\" on the INDI server at 127.0.0.1:PORT shows no filter names "
         "and slot (FILTER_NAME, FILTER_SLOT)"},
        // The client library drops a text vector without elements.
        {"empty name list", Connection(kDevice, true) + Names({}) + Slot("1"), kDevice,
         "The filter wheel \"Wheel\" on the INDI server at 127.0.0.1:PORT shows no filter names "
         "and slot (FILTER_NAME, FILTER_SLOT)"},
    };
    for (const Case& c : cases) {
        ScriptedServer server([&](ScriptedConnection& connection) {
            if (!connection.ReadUntil("getProperties"))
                return;
            connection.Send(c.served);
            connection.Hold();
        });
        IndiFilterWheel wheel(At(server, c.device));
        const Status opened = wheel.Open(milliseconds(1500));
        std::string expected = c.message;
        // The real port changes from run to run, so PORT in the expected text is replaced with the
        // server's port.
        expected.replace(expected.find("PORT"), 4, std::to_string(server.Port()));
        EXPECT_EQ(opened.Message(), expected) << c.name;
    }
}

TEST(IndiFilterWheel, NoServerIsAClearFailure) {
    int port = 0;
    {
        // A server with an empty script is made only to learn a free port; its destructor closes
        // the listener at the end of this block.
        ScriptedServer closed([](ScriptedConnection&) {});
        port = closed.Port();
    } // nobody listens there now
    IndiFilterWheel wheel(WheelPlace{"127.0.0.1", port, kDevice});
    EXPECT_EQ(wheel.Open(milliseconds(2000)).Message(),
              "Cannot reach the INDI server at 127.0.0.1:" + std::to_string(port) +
                  " for the filter wheel \"Wheel\"");
}

} // namespace
} // namespace orbicap
