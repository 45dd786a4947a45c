// FDynLibHostClass: the host's loader of one dynamic library (IDynamicLibrary)
// for components that create one through the class registry by the
// interface's ID. It owns the library it loaded and unloads it when it goes.
#pragma once

#include "base/idynamiclibrary.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class FDynLibrary;

class FDynLibHostClass : public CmObject, public IDynamicLibrary {
    FCLASS(FDynLibHostClass, CmObject)

public:
    FDynLibHostClass() = default;
    FDynLibHostClass(const FDynLibHostClass&) = delete;
    FDynLibHostClass& operator=(const FDynLibHostClass&) = delete;
    ~FDynLibHostClass() override;

    // FUnknown: the IDynamicLibrary part, else as FObject.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // IDynamicLibrary. load takes the path's full text (it must fit the
    // path interface's buffer; a longer one loads nothing and answers
    // kNotLoaded); ".bundle" or ".so" is tried added when the name has none.
    int32 load(IPath* path) override;
    using CmObject::load;  // the archive form stays reachable
    void* getNativeHandle() override;
    void* findFunction(const char* name) override;

    // The create function of the registration: a new loader, as
    // IDynamicLibrary behind an FObject.
    static FObject* create();

private:
    FDynLibrary* library = nullptr;
};

}  // namespace Kestrovan
