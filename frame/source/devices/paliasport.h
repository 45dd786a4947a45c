// PAliasPort: a port that stands in for a missing port, made by the registry
// from the missing port's stored descriptor. It carries the missing port's
// ID, name and direction; devices connect to it as to the real port. When the
// real port registers it takes the alias port's connections, and an alias
// port that loses its last connection asks the registry ("CheckAliasPort")
// to remove it.
#pragma once

#include "devices/iaudioport.h"
#include "devices/pport.h"

class PPortDescriptor;

class PAliasPort : public PPort, public IAudioPort {
    CMCLASS(PAliasPort, PPort)

public:
    // Holds a reference to the descriptor. The name is the port part of the
    // descriptor's ID (empty without two separators), the user name its
    // user name; the input flag is clear for an ID with the letter "I" and
    // set otherwise; several connections are allowed.
    explicit PAliasPort(PPortDescriptor* descriptor);
    ~PAliasPort() override;

    // IAudioPort gives the audio face, everything else what a port answers.
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override;
    int32 addReference() override { return PPort::addReference(); }
    int32 dropReference() override { return PPort::dropReference(); }

    // Flags, names, number, device and the same descriptor (a reference of
    // its own); no connections.
    PAliasPort* clone() const override;

    // The descriptor's type.
    const char* getType() const override;
    // "alias".
    const char* getSubType() const override;
    // The descriptor's ID when it is valid, else as a plain port builds it.
    bool getPortID(PPortID& id) const override;
    // The device part of the descriptor's ID; false without two separators.
    bool getDeviceName(Kestrovan::String& name) const override;
    // The descriptor's system name when not empty, else the port's name.
    const Kestrovan::String& getSystemName() const override;
    // "Missing: " and the display name a plain port would give.
    void getDisplayName(Kestrovan::String& name) const override;
    // As for a plain port; when the last connection has gone, posts
    // "CheckAliasPort" about this port to the registry of the process.
    bool removeConnection(PPort* other) override;

    // The display name a plain port would give: the user name, else the
    // system name.
    void getPlainDisplayName(Kestrovan::String& name) const;
    // The sub-type the missing port had (the descriptor's "Subtype").
    const Kestrovan::String& getDescribedSubType() const;

    // IAudioPort: 0, 0, the port itself, 0 and the descriptor's role.
    int32 getChannelCount() override { return 0; }
    int32 getArrangement() override { return 0; }
    Kestrovan::IPort* getPort() override { return this; }
    int32 getBusIndex() override { return 0; }
    const char* getRole() override;

    PPortDescriptor* getDescriptor() const { return descriptor; }

protected:
    PAliasPort(const PAliasPort& other);

    PPortDescriptor* descriptor;
};
