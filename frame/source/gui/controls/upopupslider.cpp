/*
 * Runs a short-lived slider window as one blocking call. run places the window, hides the cursor,
 * has putPointerOnHandle save and move the pointer, and then passes a press to the slider itself,
 * because the real press went to another control. Tracking goes on inside that onMouseDown call.
 * Afterwards the earlier active window comes back, the popup closes, and its destructor returns
 * the pointer. The slider comes either from a template, which reports it through viewCreated
 * during the build, or from the constructor's own fallback.
 */
#include "gui/controls/upopupslider.h"

#include <cstring>

#include "appkit/cgdirectdisplay.h"
#include "components/fmessage.h"
#include "gui/controls/uslider.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

constexpr int32 kLength = 150;
constexpr int32 kThickness = 20;

// Tests the vertical bit alone, so a style of 8 or 0 both give the 150 x 20 horizontal rectangle.
URect popupRect(int32 style) {
    return (style & UPopupSlider::kVertical) ? URect(0, 0, kThickness, kLength)
                                             : URect(0, 0, kLength, kThickness);
}

// Holds an object (may be null) for the length of a scope.
struct Held {
    explicit Held(CmObject* object) : object(object) {
        if (object)
            object->addReference();
    }
    ~Held() {
        if (object)
            object->dropReference();
    }
    // A copy would drop the same reference a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    CmObject* object;
};

}  // namespace

// The value is stored and referenced before a template is built, since the build may ask for it
// through getValue.
UPopupSlider::UPopupSlider(UValue* value, int32 style)
    : UPopupWindow(popupRect(style), 0, 0), value(value), sliderStyle(style) {
    if (value)
        value->addReference();
    // Sets the first two limits to 20, the thickness of the built-in popup, and keeps the others
    // as they were.
    URect limits;
    getSizeLimits(limits);
    limits.left = 20;
    limits.top = 20;
    setSizeLimits(limits);

    const bool vertical = isVertical();
    if (UPopupSliderHooks::buildTemplate) {
        UView* built = UPopupSliderHooks::buildTemplate(
            vertical ? "PopupSliderVertical" : "PopupSliderHorizontal", this);
        // The slider was null before the build, so it is set here only if viewCreated met the
        // named element meanwhile. Both are needed: a template without that element cannot be
        // tracked.
        if (built && slider) {
            // The window takes the size of the template's root view, which is then moved to the
            // window's corner.
            setSize(UPoint(built->getFrame().getWidth(), built->getFrame().getHeight()));
            URect placed(built->getFrame());
            placed.moveTo(Point(0, 0));
            built->setFrame(placed, false);
            addView(built);
            return;
        }
        // viewCreated may have stored a view of the refused template, so the pointer is cleared
        // before that view is released.
        slider = nullptr;
        if (built)
            built->dropReference();
    }
    // A horizontal slider gets kNoReverse, which also keeps putPointerOnHandle from mirroring its
    // position.
    const int32 made = vertical ? style : (style | USlider::kNoReverse);
    // Leaves a margin of 3 on each side: 150 - 3 = 147 and 20 - 3 = 17.
    const URect rect = vertical ? URect(3, 3, 17, 147) : URect(3, 3, 147, 17);
    UScheme* scheme = getScheme();
    if (!scheme)
        scheme = UScheme::getCurrent(UScheme::mainScheme);
    UView* plain = scheme ? scheme->createControl(5, rect, made, value, nullptr) : nullptr;
    if (!plain)
        plain = new USlider(rect, made, value);
    slider = plain;
    addView(plain);
    addView(new UFrame(getLocalRect(), UFrame::kDialogFrame));
}

UPopupSlider::~UPopupSlider() {
    if (value)
        value->dropReference();
    value = nullptr;
    if (pointerMoved)
        if (UDesktop* desktop = UDesktop::peekInstance())
            desktop->moveMouseTo(savedPointer);
}

int32 UPopupSlider::getInterface(const FUID& iid, void** obj) {
    if (iid == IController::iid) {
        // The reference belongs to the caller. The cast matters because IController is the second
        // base, so its address differs from that of the window part.
        addReference();
        *obj = static_cast<IController*>(this);
        return kResultOk;
    }
    return UPopupWindow::getInterface(iid, obj);
}

void UPopupSlider::objectUpdated(CmObject* changed, int32) {
    if (!changed || !changed->isOfClass("UValue", true))
        return;
    if (static_cast<UValue*>(changed)->getTag() != 1)
        return;
    // Dependents are told before the window closes. run holds a reference of its own, so the popup
    // outlives an early close.
    signalChange(2);
    closeWindow();
}

bool UPopupSlider::getWindowMousePosition(UPoint& point) {
    if (UPopupWindow::getWindowMousePosition(point))
        return true;
    IPlatformEventHandler* handler = getPlatformEventHandler();
    Point screen;
    if (!handler || !handler->getMouseLocation(screen))
        return false;
    // The window's corner in screen coordinates is subtracted: a pointer at (500, 300) and a
    // corner at (440, 280) give (60, 20).
    Point origin(0, 0);
    windowToScreen(origin);
    point = UPoint(screen.h - origin.h, screen.v - origin.v);
    return true;
}

UValue* UPopupSlider::getValue(const char* name) {
    return name && std::strcmp(name, kSliderName) == 0 ? value : nullptr;
}

// Stores the pointer without a reference and hands the view back unchanged; if several elements
// carry the name, the last one counts.
UView* UPopupSlider::viewCreated(UView* view, FTagNode* element) {
    if (element && UPopupSliderHooks::elementName)
        if (const char* name = UPopupSliderHooks::elementName(element))
            if (std::strcmp(name, kSliderName) == 0)
                slider = view;
    return view;
}

int32 UPopupSlider::notify(FMessage& message) {
    return handleMessage(message);
}

void UPopupSlider::putPointerOnHandle() {
    UDesktop* desktop = UDesktop::instance();
    Point saved;
    if (desktop->getMousePosition(saved))
        savedPointer = saved;
    pointerMoved = true;
    if (!slider || !value)
        return;
    float n = value->getNormalized();
    const bool vertical = isVertical();
    int32 sliderStyleWord = 0;
    int32 handle = 0;
    if (slider->isOfClass(USlider::kClassName, true)) {
        auto* s = static_cast<USlider*>(slider);
        sliderStyleWord = s->getStyle();
        handle = s->getHandleSize();
    }
    // An inverted value is mirrored, 0.25 becoming 0.75, unless the slider's style forbids
    // reversing.
    if ((uint32(value->getKindCode()) & UValue::kInvertedWheelKind) &&
        !(sliderStyleWord & USlider::kNoReverse))
        n = 1.0f - n;
    const URect& r = slider->getFrame();
    const int32 length = vertical ? r.getHeight() : r.getWidth();
    // The handle travels over the length less its own size. With the built-in length of 144, a
    // handle of 20 and n = 0.5, t is 62: horizontally 3 - 1 + 62 + 10 = 74, vertically 147 - 1 -
    // 62 - 10 = 74. Vertical positions count up from the bottom.
    const int32 t = int32(float(length - handle) * n);
    Point at = vertical ? Point(r.left + getWidth() / 2, r.bottom - 1 - t - handle / 2)
                        : Point(r.left - 1 + t + handle / 2, r.top + getHeight() / 2);
    localToScreenPoint(at);
    desktop->moveMouseTo(UPoint(at));
}

void UPopupSlider::run(UView* owner, const UPoint& where, UValue* value, int32 style) {
    Held holdOwner(owner);
    UDesktop* desktop = UDesktop::instance();
    // Closes a popup that is still open, so two do not compete for the pointer.
    if (UWindow* open = desktop->findWindowByModel(kClassName, nullptr))
        open->closeWindow();

    // The window drops its own reference when it closes (also when a tag-1
    // edit closes it early); this one keeps it until the pointer is back.
    auto* popup = new UPopupSlider(value, style);
    Held holdPopup(popup);
    const int32 width = popup->getFrame().getWidth(), height = popup->getFrame().getHeight();
    const Rect& area = desktop->getDesktopFrame();
    UPoint at;
    // Centres the long axis on the press point and keeps it on the desktop. For a height of 150
    // and an area 900 high, a press at 860 gives 785, which would end at 935, so the top becomes
    // 750.
    if (popup->isVertical()) {
        at = UPoint(where.h, where.v - height / 2);
        if (at.v + height > area.getHeight())
            at.v = area.getHeight() - height;
        else if (at.v < area.top)
            at.v = 0;
    } else {
        at = UPoint(where.h - width / 2, where.v);
        if (at.h + width > area.getWidth())
            at.h = area.getWidth() - width;
        else if (at.h < area.left)
            at.h = 0;
    }
    const CGDirectDisplayID display = CGMainDisplayID();
    // Hiding is counted by the system, so every path from here must reach the matching show call
    // at the end.
    CGDisplayHideCursor(display);
    popup->setPosition(at);
    // Needs the position set above, because the handle's place is converted to screen coordinates.
    popup->putPointerOnHandle();
    popup->open();
    if (UController* controller = UController::peekInstance())
        controller->processPendingEvents();

    UWindow* previous = desktop->getActiveWindow();
    desktop->setActiveWindowEx(popup, true);
    if (UView* slider = popup->getSlider()) {
        // The pointer now rests on the handle; its screen position is converted to the slider's
        // coordinates for the press.
        UPoint inside;
        Point screen;
        if (desktop->getMousePosition(screen)) {
            slider->screenToLocalPoint(screen);
            inside = screen;
        }
        slider->onMouseDown(inside);
    }
    if (previous)
        desktop->setActiveWindowEx(previous, true);
    popup->closeWindow();

    // The window is asked for only now, after tracking, and its focus is cleared only if the owner
    // still has it.
    if (owner)
        if (UWindow* window = owner->getWindow())
            if (window->isFocusView(owner)) {
                window->setFocusView(nullptr);
                desktop->updateFocus(window);
            }
    CGDisplayShowCursor(display);
}

}  // namespace Kestrovan
