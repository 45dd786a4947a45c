// FMessage: the framework's request and notification object, an ID text and
// a property list of named, typed values. Code builds one on the stack and
// hands it to CmObject::handleMessage, or makes one on the heap and posts it
// to the messenger for delivery on the main thread, or writes it into a
// stream for another program.
//
// Stream form (numbers in the archive stream's byte order):
//   the ID in the stream string form (FString),
//   int32 N: the records that are neither not-stored nor raw pointers,
//   the N records in key order, each in the FStringIDAttribute form.
#pragma once

#include <cstring>

#include "containers/fattributelistimp.h"
#include "storage/imessage.h"

namespace Kestrovan {

class FMessage : public CmObject, public IMessage2 {
    CMCLASS(FMessage, CmObject)

public:
    // The ownership modes of setObject.
    enum Mode : int32 { kBorrow = 0, kOwn = 1, kShare = 2 };

    // An empty ID and no values; reference count 1.
    FMessage();
    // A copy of the ID (null: empty).
    explicit FMessage(const char* id);
    // The ID and a copy of every value not marked not copied: owned objects
    // cloned, shared ones referenced again, raw pointers copied as they are.
    FMessage(const FMessage& other);
    ~FMessage() override;

    FMessage& operator=(const FMessage&) = delete;

    // FUnknown: both interface IDs answer IMessage2.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // IMessage
    bool isMessage(const char* other) const override {
        return other && std::strcmp(getMessageID(), other) == 0;
    }
    const char* getMessageID() const override { return id.chars8(); }
    int32 setMessageID(const char* id) override;
    int32 setInt(const char* name, int64 value) override;
    int32 getInt(const char* name, int64& out) override;
    int32 setFloat(const char* name, double value) override;
    int32 getFloat(const char* name, double& out) override;
    int32 setString8(const char* name, const char* text) override;
    const char* getString8(const char* name) override;
    int32 setUnknown(const char* name, FUnknown* unknown) override;
    FUnknown* getUnknown(const char* name) override;
    // IMessage2
    int32 setString16(const char* name, const char16* text) override;
    const char16* getString16(const char* name) override;
    int32 setText(const char* name, const char16* text) override;
    const char16* getText(const char* name) override;

    // The ID test under its short name.
    const char* getID() const { return getMessageID(); }

    // Missing names read as 0 and 0.0.
    int64 getInt(const char* name);
    double getFloat(const char* name);
    // kOwn takes over the caller's reference, kShare adds one, kBorrow only
    // points. A null object removes the value.
    int32 setObject(const char* name, CmObject* object, int32 mode);
    // An object value as stored, or the CmObject behind an interface value;
    // no reference added; null otherwise.
    CmObject* getObject(const char* name) const;
    // A raw pointer: never stored, never released.
    int32 setPointer(const char* name, void* pointer);
    void* getPointer(const char* name) const;
    bool hasAttribute(const char* name) const;
    // 1 when a value was removed, 0 when the name is missing.
    int32 removeAttribute(const char* name);

    // The property list itself.
    FSortedAttributeList& getAttributes() { return attributes; }

    // The stream form. save fails as soon as the ID or one record cannot be
    // written. load replaces the values only when the stream holds at least
    // one record; a record whose object cannot be read is skipped.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;

    FMessage* clone() const override;
    static FObject* create();

private:
    FStringIDAttribute* find(const char* name) const { return attributes.find(name); }

    FString id;
    FSortedAttributeList attributes;
};

}  // namespace Kestrovan
