// IEditorApplication: what the editors ask of the editing application. The
// editing application object answers it from its interface query; a plain
// application object does not, and an editor then leaves the current
// processor alone and builds its context menus from the menus' own items.
#pragma once

#include "base/funknown.h"
#include "gui/core/uapplication.h"

namespace Kestrovan {

class GActionProcessorBase;
class UMenu;
class UMenuItem;

class IEditorApplication : public FUnknown {
public:
    static constexpr FUID iid{0x4680CE6D, 0xD41E4DF4, 0x99F32952, 0xF90E8800};

    // The processor whose actions the Edit menu undoes and redoes.
    virtual GActionProcessorBase* getCurrentActionProcessor() const = 0;
    // The processor becomes current; null gives the place back to the
    // application's default (or global) processor.
    virtual void setCurrentActionProcessor(GActionProcessorBase* processor) = 0;
    // An item of the registered command (category, name) inserted at the
    // index (-1: at the end); null when there is no such command.
    virtual UMenuItem* insertCommandItem(UMenu* menu, const char* category, const char* name,
                                         const char16* title, int32 index) = 0;

protected:
    ~IEditorApplication() = default;
};

// The application object's IEditorApplication with a reference for the
// caller; none when there is no editing application.
inline IEditorApplication* findEditorApplication() {
    UApplication* application = getApplication();
    return application ? queryInterface<IEditorApplication>(application) : nullptr;
}

}  // namespace Kestrovan
