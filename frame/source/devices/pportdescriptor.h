// PPortDescriptor: what is remembered of a port to find it, or a port that
// can stand in for it, in a later run: its ID, type, sub-type, system name,
// user name and role. PPortDescriptorList: the registry's list of stored
// descriptors.
//
// Of the descriptor, the registry needs today its fields, the filling from an
// address and the hooks below; the port descriptors complete the class in
// place (filling from a port, matching, the attribute form).
#pragma once

#include "containers/cmarray.h"
#include "containers/cmobject.h"
#include "devices/pportid.h"

class PPort;
struct PPortAddress;

class PPortDescriptor : public Kestrovan::CmObject {
    CMCLASS(PPortDescriptor, Kestrovan::CmObject)

public:
    // All fields empty.
    PPortDescriptor();
    ~PPortDescriptor() override;

    PPortDescriptor* clone() const override;
    static Kestrovan::FObject* create();

    // Fills the descriptor from a present port.
    void setFromPort(PPort* port);
    // False (nothing changed) for an address of another kind than 3; else
    // the ID from its names and the letter, the type given, sub-type, system
    // name and user name emptied, the role kept; true.
    bool setFromAddress(const PPortAddress& address, const char* typeText, bool letterFlag);
    // Whether a present port fits the descriptor; loose lets an audio port
    // stand in by its role.
    bool matches(PPort* port, bool loose) const;

    const PPortID& getID() const { return id; }
    void setID(const PPortID& newID) { id = newID; }
    const Kestrovan::FString& getType() const { return type; }
    const Kestrovan::FString& getSubType() const { return subType; }
    const Kestrovan::FString& getSysName() const { return sysName; }
    const Kestrovan::FString& getUserName() const { return userName; }
    const Kestrovan::FString& getRole() const { return role; }

protected:
    PPortDescriptor(const PPortDescriptor& other);

    PPortID id;
    Kestrovan::FString type;
    Kestrovan::FString subType;
    Kestrovan::FString sysName;
    Kestrovan::FString userName;
    Kestrovan::FString role;
};

class PPortDescriptorList : public Kestrovan::CmObject {
    CMCLASS(PPortDescriptorList, Kestrovan::CmObject)

public:
    PPortDescriptorList();
    ~PPortDescriptorList() override;

    // Copies the array (shared elements, a reference each).
    PPortDescriptorList* clone() const override;
    static Kestrovan::FObject* create();

    // Takes over the caller's reference.
    void add(PPortDescriptor* descriptor);
    int32 getCount() const { return descriptors.getCount(); }
    PPortDescriptor* at(int32 index) const;
    // The first descriptor whose ID equals the ID; null when none.
    PPortDescriptor* findDescriptor(const PPortID& id) const;

private:
    // Owned.
    Kestrovan::CmArray descriptors;
};
