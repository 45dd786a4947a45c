// CmObject: the base of nearly every class of the framework. An FObject that
// the object containers can compare, order and hash; that hears the changes of
// the objects it watches through objectUpdated; that saves itself into object
// archives and attribute trees; that handles named messages; that names its
// class record; and that copies itself. Every operation has a default that
// derived classes override as needed.
#pragma once

#include "base/classfactory.h"
#include "base/fobject.h"

namespace Kestrovan {

class FArchive;
class FAttributes;
class FMessage;

// Declares a class's name tests (FCLASS) and its own class record, which
// getMetaClass answers. The source file of the class defines the record:
//     MetaClass Name::metaClass("Name", createFunction, nullptr, &Base::metaClass);
#define CMCLASS(ClassName, BaseClass)                             \
    FCLASS(ClassName, BaseClass)                                  \
public:                                                           \
    static ::Kestrovan::MetaClass metaClass;                      \
    const ::Kestrovan::MetaClass* getMetaClass() const override { \
        return &metaClass;                                        \
    }

class CmObject : public FObject {
    FCLASS(CmObject, FObject)

public:
    // The class record of CmObject: no class ID, no parent, version 0; it
    // creates plain CmObjects.
    static MetaClass metaClass;

    CmObject() = default;
    ~CmObject() override;

    // From the untyped dependency interface to objectUpdated: only changes of
    // other CmObjects get through.
    void dependencyChanged(FUnknown* changed, int32 message) override;

    // Identity by default.
    virtual bool isEqual(const CmObject* other) const;
    // 0 for this very object; otherwise -1 or 1 by address, so the order is
    // stable while both objects live but differs from run to run.
    virtual int32 compare(const CmObject* other) const;
    // A bucket below size (0 for a size of 0): the address shifted right by 4,
    // modulo the size.
    virtual uint32 hash(uint32 size) const;
    // A watched object changed; the default does nothing.
    virtual void objectUpdated(CmObject* changed, int32 message);

    // Binary form: the default reads and writes nothing and succeeds.
    virtual bool load(FArchive& archive);
    virtual bool save(FArchive& archive);
    // Attribute form: the default reads and writes nothing and fails.
    virtual bool saveAttributes(FAttributes& attributes);
    virtual bool loadAttributes(FAttributes& attributes);

    // Answers nonzero when the message was handled; the default does not
    // handle any.
    virtual int32 handleMessage(FMessage& message);

    // The record of the nearest class that registers one.
    virtual const MetaClass* getMetaClass() const;

    // A new copy of this object with reference count 1, owned by the caller.
    // The default makes a new plain CmObject.
    virtual CmObject* clone() const;

    // The create function of the class record.
    static FObject* create();
};

}  // namespace Kestrovan
