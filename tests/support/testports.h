// TestPort: a port for the tests of descriptors, alias ports and the port
// setup, with the type, sub-type and system name a test gives it, on the
// device it is given (a device node names the port's ID). TestAudioPort adds
// the audio face with a role.
#pragma once

#include <string>

#include "devices/iaudioport.h"
#include "devices/pport.h"

namespace KestrovanTest {

class TestPort : public PPort {
public:
    TestPort(Kestrovan::CmObject* device, const char* name, bool input, const char* type = "midi",
             const char* subType = nullptr)
        : PPort(device, name), type(type ? type : ""), subType(subType ? subType : "") {
        setFlag(kInput, input);
        setFlag(kMultiple, true);
    }
    ~TestPort() override { disconnectAll(); }

    TestPort* clone() const override { return new TestPort(*this); }

    const char* getType() const override { return type.empty() ? nullptr : type.c_str(); }
    const char* getSubType() const override { return subType.empty() ? nullptr : subType.c_str(); }
    const Kestrovan::String& getSystemName() const override {
        return systemName.isEmpty() ? name : systemName;
    }

    void setSystemName(const char* text) { systemName.assignText8(text); }
    void setUserNameText8(const char* text) { userName.assignText8(text); }

    std::string type;
    std::string subType;
    Kestrovan::String systemName;

protected:
    TestPort(const TestPort& other) = default;
};

class TestAudioPort : public TestPort, public IAudioPort {
public:
    TestAudioPort(Kestrovan::CmObject* device, const char* name, bool input, const char* role)
        : TestPort(device, name, input, "audio"), role(role) {}

    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (Kestrovan::supplyInterface<IAudioPort>(this, iid, obj))
            return Kestrovan::kResultOk;
        return TestPort::getInterface(iid, obj);
    }
    int32 addReference() override { return TestPort::addReference(); }
    int32 dropReference() override { return TestPort::dropReference(); }

    int32 getChannelCount() override { return 2; }
    int32 getArrangement() override { return 0; }
    Kestrovan::IPort* getPort() override { return this; }
    int32 getBusIndex() override { return 0; }
    const char* getRole() override { return role.c_str(); }

    std::string role;
};

}  // namespace KestrovanTest
