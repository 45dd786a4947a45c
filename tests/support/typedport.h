// TypedPort: a port of one of the concrete kinds that answers a type and a
// sub-type chosen by the test, and records the messages, opens and closes it
// is handed (into a shared log when one is given).
#pragma once

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "devices/pport.h"

namespace KestrovanTest {

template <class Kind>
class TypedPort : public Kind {
public:
    TypedPort(Kestrovan::CmObject* owner, const char* name, const char* type = nullptr,
              const char* subType = nullptr, std::vector<std::string>* log = nullptr)
        : Kind(owner, name), type(type), subType(subType), log(log) {}

    const char* getType() const override { return type; }
    const char* getSubType() const override { return subType; }
    bool open() override { return record("open "); }
    bool close() override { return record("close "); }
    int32 handleMessage(Kestrovan::FMessage& message) override {
        messages.push_back(message.getID());
        state = message.getInt("State");
        device = message.getObject("Device");
        return 1;
    }

    const char* type;
    const char* subType;
    std::vector<std::string>* log;
    std::vector<std::string> messages;
    int64 state = -1;
    Kestrovan::CmObject* device = nullptr;

private:
    bool record(const char* what) {
        if (log)
            log->push_back(what + std::string(Kestrovan::String(this->getName()).chars8()));
        return true;
    }
};

using TypedInput = TypedPort<PMultiInput>;
using TypedOutput = TypedPort<PMultiOutput>;

}  // namespace KestrovanTest
