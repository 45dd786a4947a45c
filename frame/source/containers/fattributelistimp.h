// FAttributeListImp: the component face of a property list. Components
// create it by the class ID of IAttributeList or IAttributeList2 and get an
// empty list of its own; the framework wraps an existing list in it to hand
// that list to a component. Its class tests answer as a plain CmObject.
#pragma once

#include "containers/cmorderedarray.h"
#include "containers/fattributelist.h"
#include "containers/fattributevalue.h"
#include "containers/iattributelist.h"

namespace Kestrovan {

// The property lists of messages, views and menu items: records sorted by
// key.
typedef FAttributeList<FStringIDAttribute, const char*, CmOrderedArray> FSortedAttributeList;

class FAttributeListImp : public CmObject, public IAttributeList2 {
public:
    // Wraps the list, which must outlive the wrapper; with null, a new empty
    // list of its own.
    explicit FAttributeListImp(FSortedAttributeList* list = nullptr);
    // Frees a list of its own with its records; a wrapped list stays.
    ~FAttributeListImp() override;

    FSortedAttributeList* getList() const { return list; }

    // FUnknown: both interface IDs answer IAttributeList2.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // IAttributeList
    int32 setInt(const char* key, int64 value) override;
    int64 getInt(const char* key) override;
    bool queryInt(const char* key, int64* value) override;
    int32 setFloat(const char* key, double value) override;
    double getFloat(const char* key) override;
    bool queryFloat(const char* key, double* value) override;
    int32 setText(const char* key, const char16* text) override;
    const char16* getText(const char* key) override;
    bool hasAttribute(const char* key) override;
    bool removeAttribute(const char* key) override;
    bool isEmpty() override;
    void copyTo(IAttributeList* target) override;

    // IAttributeList2
    int32 setBinary(const char* key, const void* data, int32 size) override;
    bool getBinary(const char* key, const void** data, uint32* size) override;
    const void* getBinaryData(const char* key, uint32 minSize) override;
    int32 setUnknown(const char* key, FUnknown* unknown) override;
    CmObject* getUnknown(const char* key) override;

    // The create function of the two class records: an owning, empty list.
    static FObject* create();

private:
    // When the key has a record, its value through the getter (into value
    // unless null) and true.
    template <class T>
    bool readValue(const char* key, T (FAttributeValue::*getter)(), T* value);

    FSortedAttributeList* list;
    bool ownsList;
};

}  // namespace Kestrovan
