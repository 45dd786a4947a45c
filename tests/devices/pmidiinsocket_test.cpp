/*
 * Feeds raw bytes to a PMidiInSocket and checks which SysEx events come out at the far end. Bytes
 * gather in a pending message inside the socket, across calls, until 0xF7 completes it; the event
 * then passes through the connected PMidiInput to a receiver that records it. The pending message
 * is state of the one socket, and a new start, a foreign status byte or closing the socket
 * discards it. The later tests cover when the endpoint is open, which takes both an open port and
 * a connection.
 */
#include "devices/pmidiinsocket.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/classfactory.h"
#include "devices/psysexevent.h"

using namespace Kestrovan;

namespace {

// Keeps the bytes and start of every SysEx message handed to it.
class SysexReceiver : public IMidiEventReceiver {
public:
    int32 receiveMidiEvent(int32, PEvent* event) override {
        // The cast relies on the fixture feeding nothing but SysEx bytes. The bytes are copied out
        // because the receiver takes no reference to the event.
        auto* sysex = static_cast<PSysexEvent*>(event);
        const uint8* data = sysex->getSysexData();
        messages.emplace_back(data, data + sysex->getSysexLength());
        starts.push_back(event->getStart());
        return 0;
    }
    std::vector<std::vector<uint8>> messages;
    std::vector<double> starts;
};

class InSocketFixture : public ::testing::Test {
protected:
    // Without this connection the tests that expect no message would pass for the wrong reason.
    void SetUp() override { ASSERT_TRUE(socket.connect(&input)); }
    void TearDown() override { socket.disconnectAll(); }
    void feed(double time, std::vector<uint8> bytes) {
        socket.receiveSysexBytes(time, bytes.data(), static_cast<int32>(bytes.size()));
    }

    // The order matters: the input keeps a pointer to the receiver, and members are destroyed in
    // reverse, so the receiver goes last.
    SysexReceiver receiver;
    PMidiInput input{nullptr, "loader in", nullptr, &receiver, 0};
    PMidiInSocket socket{nullptr, "source"};
};

using PMidiInSocketSysex = InSocketFixture;

}  // namespace

TEST_F(PMidiInSocketSysex, AssemblesAMessageAcrossCallsWithTheTimeOfItsStart) {
    // 0x01 and 0xF7 come before any start and belong to no message. 0xF0 opens one at 4.0, the
    // time the finished event will carry although its end arrives at 5.0.
    feed(4.0, {0x01, 0xF7, 0xF0, 0x7E});
    EXPECT_TRUE(receiver.messages.empty());
    // Realtime bytes in the middle are passed over; the message stays open.
    feed(4.5, {0x01, 0xF8});
    // 0x03 follows the end and is dropped.
    feed(5.0, {0x02, 0xF7, 0x03});
    ASSERT_EQ(receiver.messages.size(), 1u);
    EXPECT_EQ(receiver.messages[0], (std::vector<uint8>{0xF0, 0x7E, 0x01, 0x02, 0xF7}));
    EXPECT_EQ(receiver.starts[0], 4.0);
}

// Any status byte but a realtime one ends the SysEx unfinished, as MIDI has
// it, where a pending message would otherwise wait for its end.
TEST_F(PMidiInSocketSysex, ANonRealtimeStatusByteEndsTheSysExUnfinishedAsMidiHasIt) {
    for (uint8 status : {0x90, 0xC0, 0xF1, 0xF4, 0xF6}) {
        SCOPED_TRACE(status);
        feed(1.0, {0xF0, 0x7E, 0x00, status, 0x7F, 0xF7});
    }
    EXPECT_TRUE(receiver.messages.empty());
    // The same bytes without a status in the middle do arrive, so it was the status that ended the
    // message and no trace of it is left.
    feed(2.0, {0xF0, 0x7E, 0x00, 0x7F, 0xF7});
    ASSERT_EQ(receiver.messages.size(), 1u);
}

TEST_F(PMidiInSocketSysex, NewStartDropsTheUnfinishedMessage) {
    // The second 0xF0 discards 0x11 and 0x12 and starts afresh.
    feed(1.0, {0xF0, 0x11, 0x12, 0xF0, 0x21, 0xF7});
    ASSERT_EQ(receiver.messages.size(), 1u);
    EXPECT_EQ(receiver.messages[0], (std::vector<uint8>{0xF0, 0x21, 0xF7}));
    // Null bytes with a count, and a negative count, are both ignored.
    socket.receiveSysexBytes(1.0, nullptr, 5);
    uint8 start = 0xF0;
    socket.receiveSysexBytes(1.0, &start, -1);
    EXPECT_EQ(receiver.messages.size(), 1u);
}

TEST_F(PMidiInSocketSysex, ClosingTheEndpointDropsTheUnfinishedMessage) {
    socket.open();
    EXPECT_TRUE(socket.isEndpointOpen());
    feed(1.0, {0xF0, 0x11});
    socket.close();
    EXPECT_FALSE(socket.isEndpointOpen());
    // These bytes would complete 0xF0 0x11 if it had outlived the close. The connection still
    // stands, so a message would be heard.
    feed(2.0, {0x12, 0xF7});
    EXPECT_TRUE(receiver.messages.empty());
}

TEST_F(PMidiInSocketSysex, CopyStartsWithoutTheUnfinishedMessage) {
    feed(1.0, {0xF0, 0x11});
    PMidiInSocket* copy = socket.clone();
    SysexReceiver copyReceiver;
    PMidiInput copyInput(nullptr, "copy in", nullptr, &copyReceiver, 0);
    copy->connect(&copyInput);
    uint8 rest[] = {0x12, 0xF7};
    copy->receiveSysexBytes(2.0, rest, 2);
    EXPECT_TRUE(copyReceiver.messages.empty());
    copy->disconnectAll();
    copy->dropReference();
    // The original still has its pending bytes and finishes with 0x13; the copy's 0x12 never
    // reached it.
    feed(2.0, {0x13, 0xF7});
    ASSERT_EQ(receiver.messages.size(), 1u);
    EXPECT_EQ(receiver.messages[0], (std::vector<uint8>{0xF0, 0x11, 0x13, 0xF7}));
}

TEST(PMidiInSocketEndpoint, EndpointFollowsTheFirstAndLastConnectionOfAnOpenSocket) {
    PMidiInSocket socket(nullptr, "source");
    PMidiInput a;
    PMidiInput b;
    socket.open();
    EXPECT_TRUE(socket.isPortOpen());
    EXPECT_FALSE(socket.isEndpointOpen());
    socket.connect(&a);
    socket.connect(&b);
    EXPECT_TRUE(socket.isEndpointOpen());
    socket.disconnect(&a);
    EXPECT_TRUE(socket.isEndpointOpen());
    socket.disconnect(&b);
    EXPECT_FALSE(socket.isEndpointOpen());

    // The same two conditions in the other order: connected first, opened afterwards.
    PMidiInSocket closed(nullptr, "other");
    closed.connect(&a);
    EXPECT_FALSE(closed.isEndpointOpen());
    closed.open();
    EXPECT_TRUE(closed.isEndpointOpen());
    // The clone takes over the open state but none of the connections.
    PMidiInSocket* copy = closed.clone();
    EXPECT_TRUE(copy->isEndpointOpen());
    EXPECT_EQ(copy->getConnectionCount(), 0);
    copy->dropReference();
    closed.disconnectAll();
}

TEST(PMidiInSocketClass, SystemOutputMadeByNameThatMakesNoThruConnection) {
    FObject* made = ClassFactory::instance()->createByName("PMidiInSocket");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isOfClass("PMidiOutput", true));
    auto* socket = static_cast<PMidiInSocket*>(static_cast<CmObject*>(made));
    EXPECT_EQ(socket->getFlags(), PPort::kMultiple | PPort::kSystem);
    EXPECT_STREQ(socket->getSubType(), "system");
    PMidiInput peer;
    // The class itself makes no thru connection and refuses both requests; a derived class can
    // override them.
    EXPECT_FALSE(socket->connectThru(&peer, 0, 1));
    EXPECT_FALSE(socket->disconnectThru(&peer, 0, 1));
    EXPECT_FALSE(socket->queryFlag());
    made->dropReference();
}
