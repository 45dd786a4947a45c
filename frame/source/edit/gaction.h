// GAction: an action of the command system, named by a category and a name
// ("Devices"/"Show Panel"). Command handlers receive it as the object
// attribute "Action" of the message "Interpret".
//
// Of the command system, this header holds the action's two texts; the
// commands subsystem completes the class in place.
#pragma once

#include "containers/cmstring.h"

namespace Kestrovan {

class GAction : public CmObject {
    FCLASS(GAction, CmObject)

public:
    GAction(const char* category, const char* name) : category(category), name(name) {}

    const FString& getCategory() const { return category; }
    const FString& getName() const { return name; }

private:
    FString category;
    FString name;
};

}  // namespace Kestrovan
