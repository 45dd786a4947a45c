#include "gui/views/uscreen.h"

#include <cstring>

#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

UNativeWindow* cocoaWindowOf(UView* view) {
    UWindow* window = view ? view->getWindow() : nullptr;
    UNativeWindow* native = window ? window->getNativeObject() : nullptr;
    if (native && std::strcmp(native->getNativeClassName(), "CocoaWindow") == 0)
        return native;
    return nullptr;
}

}  // namespace

UScreen::UScreen(UWindow* window, CGContextRef handed) {
    if (handed) {
        context = handed;
        ownsContextState = 0;
    } else if (UNativeWindow* native = cocoaWindowOf(window)) {
        context = native->beginWindowDrawing();
        ownsContextState = 1;
    }
    owner = window;
    if (window)
        window->attachScreen(this, true);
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
        if (UNativeWindow* native = cocoaWindowOf(view); native && context)
            native->endWindowDrawing(context);
        ownsContextState = 0;
    }
    if (view)
        view->attachScreen(this, false);
}

UScreen* UWindow::getScreen(Point& offset) {
    if (!screen && nativeObject)
        return new UScreen(this, nullptr);  // the caller's reference
    return UView::getScreen(offset);
}

}  // namespace Kestrovan
