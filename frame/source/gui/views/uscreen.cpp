/*
 * Opens a window's graphics context for drawing and gives it back. UWindow::getScreen makes a
 * screen when none is attached; the constructor borrows the context from the native window, and
 * the destructor returns it and detaches the screen. On a Carbon window in an idle pass an extra
 * reference in a shared list postpones that end until releaseDeferredScreens drops it.
 */
#include "gui/views/uscreen.h"

#include <cstring>
#include <vector>

#include "base/fslotregistry.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The native window a screen borrows its context from: a Cocoa or a Carbon
// window.
UNativeWindow* nativeWindowOf(UView* view) {
    UWindow* window = view ? view->getWindow() : nullptr;
    UNativeWindow* native = window ? window->getNativeObject() : nullptr;
    if (native && (std::strcmp(native->getNativeClassName(), "CocoaWindow") == 0 ||
                   std::strcmp(native->getNativeClassName(), "CarbonWindow") == 0))
        return native;
    return nullptr;
}

bool isCarbon(UNativeWindow* native) {
    return native && std::strcmp(native->getNativeClassName(), "CarbonWindow") == 0;
}

UScreen::IdlePassQuery carbonIdleQuery = nullptr;
const FSlot carbonIdleQuerySlot{&carbonIdleQuery, "UScreen::setCarbonIdleQuery",
                                "kestrovan_gui_views", FSlot::filledBy("kestrovan_mac")};

// The screens kept until the end of the Carbon idle pass, one reference each.
std::vector<UScreen*>& deferredScreens() {
    static std::vector<UScreen*> screens;
    return screens;
}

}  // namespace

UScreen::UScreen(UWindow* window, CGContextRef handed) {
    if (handed) {
        context = handed;
        ownsContextState = 0;
    } else if (UNativeWindow* native = nativeWindowOf(window)) {
        context = native->beginWindowDrawing();
        ownsContextState = 1;
        // Without an installed query, or with no context, nothing is kept back.
        if (context && isCarbon(native) && carbonIdleQuery && carbonIdleQuery() == 1) {
            // This reference belongs to the list; releaseDeferredScreens drops it.
            addReference();
            deferredScreens().push_back(this);
        }
    }
    owner = window;
    if (window)
        window->attachScreen(this, true);
}

void UScreen::setCarbonIdleQuery(IdlePassQuery query) {
    carbonIdleQuery = query;
}

void UScreen::releaseDeferredScreens(UView* of) {
    std::vector<UScreen*>& screens = deferredScreens();
    // Screens are taken off the list before any is dropped, because a drop can run a destructor,
    // and code called from there must not meet the list in the middle of a loop.
    std::vector<UScreen*> released;
    for (auto it = screens.begin(); it != screens.end();)
        if (!of || (*it)->owner == of) {
            released.push_back(*it);
            it = screens.erase(it);
        } else {
            ++it;
        }
    for (UScreen* screen : released) screen->dropReference();
}

UScreen::UScreen(UView* view) : ownsContextState(1) {
    owner = view;
    if (view)
        view->attachScreen(this, true);
}

UScreen::UScreen(UView* view, CGContextRef lent) {
    context = lent;
    owner = view;
    if (view)
        view->attachScreen(this, true);
}

UScreen::~UScreen() {
    auto* view = static_cast<UView*>(owner);
    if (ownsContextState) {
        // A screen that got no context has nothing to give back, even though its flag is set.
        if (UNativeWindow* native = nativeWindowOf(view); native && context)
            native->endWindowDrawing(context);
        ownsContextState = 0;
    }
    if (view)
        view->attachScreen(this, false);
}

UScreen* UWindow::getScreen(Point& offset) {
    // A native window without a screen gets a new one; otherwise the base class answers.
    if (!screen && nativeObject)
        return new UScreen(this, nullptr);  // the caller's reference
    return UView::getScreen(offset);
}

}  // namespace Kestrovan
