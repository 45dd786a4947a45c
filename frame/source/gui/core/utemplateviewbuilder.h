// The face through which views below the description library build a view
// tree from a template of the GUI description by name: the description
// library registers the builder (the current view builder, else the default
// one). An empty slot builds nothing. Main thread only.
#pragma once

#include "base/fslotregistry.h"

namespace Kestrovan {

class IController;
class UView;

struct UTemplateViewBuilder {
    // The view of the named template bound to the controller (one reference
    // for the caller), or null when there is no such template.
    typedef UView* (*CreateView)(const char* templateName, IController* controller);
    static inline CreateView createView = nullptr;
    static inline const FSlot createViewSlot{&createView, "UTemplateViewBuilder::createView",
                                             "kestrovan_gui_core",
                                             FSlot::filledBy("kestrovan_gui_descriptions")};

    static UView* build(const char* templateName, IController* controller) {
        return createView && templateName && *templateName ? createView(templateName, controller)
                                                           : nullptr;
    }
};

}  // namespace Kestrovan
