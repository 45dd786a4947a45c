// UHostList: the host's list of interface references (IList) for components
// that create one through the class registry, by the list's interface ID or
// by the class name "UHostList". It holds one reference per element.
#pragma once

#include "base/ilist.h"
#include "base/tarray.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class UHostList : public CmObject, public IList {
    CMCLASS(UHostList, CmObject)

public:
    UHostList();
    // The non-null elements of another list, in order, each with a reference
    // of this list's own.
    explicit UHostList(IList* source);
    UHostList(const UHostList&) = delete;
    UHostList& operator=(const UHostList&) = delete;
    // Drops the reference of every element.
    ~UHostList() override;

    // FUnknown: the IList part, else as FObject.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // IList
    int32 getCount() override;
    FUnknown* at(int32 index) override;
    void add(FUnknown* object) override;
    void remove(FUnknown* object) override;

    // A new list of the same elements, each with a new reference.
    CmObject* clone() const override;

    // The create functions of the two registrations: the list as CmObject.
    static FObject* create();

private:
    // Mutable: the array's reads are not const.
    mutable TArray<FUnknown*> elements;
};

}  // namespace Kestrovan
