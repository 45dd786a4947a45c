// MessageRecorder: a message receiver for the tests. It keeps the ID (and
// the integer "n", when there is one) of every message delivered to it, runs
// an optional handler for each, and takes back what is still posted to it
// when it goes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"

namespace KestrovanTest {

class MessageRecorder : public Kestrovan::CmObject {
public:
    MessageRecorder() = default;
    ~MessageRecorder() override {
        if (Kestrovan::FMessenger* messenger = Kestrovan::FMessenger::instance())
            messenger->cancelPosted(this);
    }

    int32 handleMessage(Kestrovan::FMessage& message) override {
        ids.push_back(message.getMessageID());
        numbers.push_back(message.getInt("n"));
        if (handler)
            handler(message);
        return 1;
    }

    std::vector<std::string> ids;
    std::vector<int64> numbers;
    std::function<void(Kestrovan::FMessage&)> handler;
};

// A new heap message with the ID and, when given, the integer "n".
inline Kestrovan::FMessage* newMessage(const char* id, int64 n = 0) {
    auto* message = new Kestrovan::FMessage(id);
    if (n)
        message->setInt("n", n);
    return message;
}

}  // namespace KestrovanTest
