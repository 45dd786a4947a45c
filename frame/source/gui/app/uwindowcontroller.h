// UWindowController: a small controller that shows a window's minimise,
// maximise, close, title and opacity as values ("window.minimize",
// "window.maximize", "window.close", "window.title", "window.opacity"), so
// that controls of a template can drive the window. Its window is the one
// whose controller is the owner; the owner sets itself.
#pragma once

#include "gui/values/fcontroller.h"

namespace Kestrovan {

class UIntValue;
class UStringValue;
class UWindow;

class UWindowController : public FController {
    FCLASS(UWindowController, FController)

public:
    UWindowController();
    ~UWindowController() override;
    UWindowController(const UWindowController&) = delete;
    UWindowController& operator=(const UWindowController&) = delete;
    // Shares the five values (a reference of its own to each) and the owner.
    FController* clone() const override;

    void objectUpdated(CmObject* changed, int32 message) override;
    int32 notify(FMessage& message) override;
    UValue* getValue(const char* name) override;

    void setOwner(IController* controller) { owner = controller; }
    IController* getOwner() const { return owner; }
    // The desktop's window whose controller is the owner; null without one.
    UWindow* getWindow() const;

private:
    struct Shared {};
    UWindowController(const UWindowController& other, Shared);

    UValue* minimizeValue;
    UValue* maximizeValue;
    UValue* closeValue;
    UStringValue* titleValue;
    UIntValue* opacityValue;
    IController* owner = nullptr;
};

}  // namespace Kestrovan
