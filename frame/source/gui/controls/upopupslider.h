// UPopupSlider: a small transient window with one slider for a value,
// opened while the mouse button is held on a compact control (a "popup"
// slider, a value box, a knob) and closed when it is released. The window
// is centred on the press point along the slider's axis; the pointer is
// hidden and put onto the popup slider's handle, the slider's own tracking
// runs until the release, then the window closes and the pointer returns.
//
// The content comes from the skin's template "PopupSliderHorizontal" or
// "PopupSliderVertical" when it holds an element "popupSlider" (bound to the
// value through the window's IController part), else a built-in 150 x 20
// slider in a frame.
#pragma once

#include "base/fslotregistry.h"
#include "gui/values/fcontroller.h"
#include "gui/views/upopupwindow.h"

namespace Kestrovan {

class FTagNode;
class UValue;

// What the description library completes: building a template's view for a
// controller (one reference for the caller; null when there is no such
// template) and the name of a description element.
struct UPopupSliderHooks {
    typedef UView* (*TemplateBuilder)(const char* templateName, IController* controller);
    typedef const char* (*ElementName)(FTagNode* element);
    static inline TemplateBuilder buildTemplate = nullptr;
    static inline const FSlot buildTemplateSlot{&buildTemplate, "UPopupSliderHooks::buildTemplate",
                                                "kestrovan_gui_controls",
                                                FSlot::filledBy("kestrovan_gui_descriptions")};
    static inline ElementName elementName = nullptr;
    static inline const FSlot elementNameSlot{&elementName, "UPopupSliderHooks::elementName",
                                              "kestrovan_gui_controls",
                                              FSlot::filledBy("kestrovan_gui_descriptions")};
};

class UPopupSlider : public UPopupWindow, public IController {
    FCLASS(UPopupSlider, UPopupWindow)

public:
    // The style: bit 0x1 vertical, otherwise horizontal (callers pass 1 or
    // 8).
    static constexpr int32 kVertical = 0x1;
    static constexpr int32 kHorizontal = 0x8;
    // The name of the template's slider element and of the value it binds.
    static constexpr const char* kSliderName = "popupSlider";

    // Opens the popup at a screen point for the value and tracks the mouse
    // until the button is released; owner (may be null) loses the keyboard
    // focus afterwards.
    static void run(UView* owner, const UPoint& where, UValue* value, int32 style);

    UPopupSlider(UValue* value, int32 style);
    // Puts the pointer back where it was before the popup moved it (a
    // popup that never moved it leaves it alone).
    ~UPopupSlider() override;

    // IController, IWindow and the object's own interfaces.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UPopupWindow::addReference(); }
    int32 dropReference() override { return UPopupWindow::dropReference(); }
    // An edit of a value with tag 1 closes the popup early.
    void objectUpdated(CmObject* changed, int32 message) override;
    // Popups are not copied.
    CmObject* clone() const override { return nullptr; }
    // Where its window cannot tell, the pointer as the platform sees it.
    bool getWindowMousePosition(UPoint& point) override;

    // IController: the value under kSliderName; the template's slider is
    // remembered; messages go to the window.
    UValue* getValue(const char* name) override;
    UView* viewCreated(UView* view, FTagNode* element) override;
    int32 notify(FMessage& message) override;

    UView* getSlider() const { return slider; }
    bool isVertical() const { return (sliderStyle & kVertical) != 0; }
    // Moves the pointer onto the centre of the slider's handle (screen
    // coordinates), remembering where it was.
    void putPointerOnHandle();

private:
    UView* slider = nullptr;
    UValue* value = nullptr;
    int32 sliderStyle = 0;
    UPoint savedPointer;
    bool pointerMoved = false;
};

}  // namespace Kestrovan
