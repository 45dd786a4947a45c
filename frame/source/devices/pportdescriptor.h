// PPortDescriptor: what is remembered of a port to find it, or a port that
// can stand in for it, in a later run: its ID, type, sub-type, system name,
// user name and role. PPortDescriptorList: the registry's list of stored
// descriptors.
//
// The persistent form of a descriptor is its attribute tree ("ID", "Type",
// "Subtype", "SysName", "UserName", "Role"); its binary archive form is
// empty.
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

    // False, nothing written, when the ID is not valid; otherwise "ID" and
    // each of the other fields that is not empty, in their own width.
    bool saveAttributes(Kestrovan::FAttributes& attributes) override;
    // False when "ID" is missing or no text (nothing else read); otherwise
    // copies "ID" and the other keys that are present.
    bool loadAttributes(Kestrovan::FAttributes& attributes) override;

    // Fills the descriptor from a present port: its ID, its system name when
    // unlike its name, its user name, type and sub-type (an alias port's
    // described sub-type in place of "alias") and an audio port's role.
    void setFromPort(PPort* port);
    // False (nothing changed) for an address of another kind than 3; else
    // the ID from its names and the letter, the type given, sub-type, system
    // name and user name emptied, the role kept; true.
    bool setFromAddress(const PPortAddress& address, const char* typeText, bool letterFlag);
    // Whether a present port fits the descriptor: direction, type and
    // sub-type must fit; then the port name of the ID, the user name or the
    // system name must equal the port's. With loose, an audio port of
    // another device may stand in by its role.
    bool matches(PPort* port, bool loose) const;

    const PPortID& getID() const { return id; }
    void setID(const PPortID& newID) { id = newID; }
    void setType(const char* text) { type.assignText8(text ? text : ""); }
    void setSubType(const char* text) { subType.assignText8(text ? text : ""); }
    void setSysName(const Kestrovan::ConstString& text) { sysName.assignString(text); }
    void setUserName(const Kestrovan::ConstString& text) { userName.assignString(text); }
    void setRole(const char* text) { role.assignText8(text ? text : ""); }
    const Kestrovan::FString& getType() const { return type; }
    const Kestrovan::FString& getSubType() const { return subType; }
    const Kestrovan::FString& getSysName() const { return sysName; }
    const Kestrovan::FString& getUserName() const { return userName; }
    const Kestrovan::FString& getRole() const { return role; }

protected:
    PPortDescriptor(const PPortDescriptor& other);

    // The fields after the ID with their keys, in the order written.
    struct OptionalField {
        const char* key;
        Kestrovan::FString PPortDescriptor::*field;
    };
    static const OptionalField optionalFields[5];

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
