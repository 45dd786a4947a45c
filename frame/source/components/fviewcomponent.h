// View components: functions that build a view of a given type (such as
// "Setup") for objects of a given class. They live in the component
// registry, which owns them.
#pragma once

#include <string>

#include "containers/cmobject.h"

namespace Kestrovan {

class FViewComponent : public CmObject {
    CMCLASS(FViewComponent, CmObject)

public:
    // The new view for the object, or null.
    typedef FObject* (*CreateFunction)(FObject* object, void* argument);

    FViewComponent() = default;
    FViewComponent(const char* className, const char* viewType, CreateFunction createFunction);

    CmObject* clone() const override;
    static FObject* create();

    std::string className;
    std::string viewType;
    CreateFunction createFunction = nullptr;
};

}  // namespace Kestrovan
