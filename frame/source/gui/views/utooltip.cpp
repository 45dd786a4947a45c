/*
 * Keeps one tooltip current as the mouse moves and passes it on to the platform's native tooltips
 * and to the registered displays. An update looks up the view under the point, fetches its text,
 * hides the old tooltip and then shows the new one. Each display tracks its view as a dependent
 * and, on idle messages, asks it again for text whenever the mouse has moved. The collection
 * remembers the shown view without holding a reference, so views must report their closing and
 * their end through forgetView.
 */
#include "gui/views/utooltip.h"

#include <algorithm>
#include <string>

#include "components/fmessage.h"
#include "containers/cmdlinkedlist.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ugeometry.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

int32 enabled = 1;

// Widens a copy, so the caller's string keeps its own form. A string without characters gives an
// empty result, which lets texts be compared without null checks.
std::u16string textOf(const String& text) {
    String copy(text);
    copy.widen(65001);
    const char16* chars = copy.chars16();
    return chars ? std::u16string(chars) : std::u16string();
}

}  // namespace

UToolTipCollection* UToolTipCollection::instance() {
    static UToolTipCollection collection;
    return &collection;
}

void UToolTipCollection::setEnabled(bool on) {
    enabled = on ? 1 : 0;
}

bool UToolTipCollection::isEnabled() {
    return enabled != 0;
}

UView* UToolTipCollection::findToolTipView(UWindow* window, const Point& where) {
    if (!window)
        return nullptr;
    CmDLinkedList views;
    views.setOwnership(0);
    window->collectViewsAt(where, views, true, nullptr);
    // collectViewsAt adds a parent before its children and children from back to front. Walking
    // from the end therefore meets the innermost view of the front branch first and falls back to
    // its ancestors.
    for (int32 i = views.getCount() - 1; i >= 0; i--) {
        auto* view = static_cast<UView*>(views.at(i));
        if (view->hasTooltip())
            return view;
    }
    return nullptr;
}

void UToolTipCollection::getToolTipText(UView* view, const Point& where, String& text) {
    text = String(u"");
    if (!view)
        return;
    Point local = where;
    view->windowToLocalPoint(local);
    view->getTooltip(local, text);
}

int32 UToolTipCollection::update(UWindow* window, const Point& where) {
    UView* found = findToolTipView(window, where);
    // While the mouse is over the temporary focus view, whatever tooltip is shown stays untouched.
    if (found && found == UDesktop::instance()->getTemporaryFocusView())
        return 1;
    if (!found) {
        hide();
        return 1;
    }
    String newText;
    getToolTipText(found, where, newText);
    std::u16string wide = textOf(newText);
    // The same text as now, also the empty one while nothing is shown.
    if (wide == textOf(text))
        return 1;
    // The old tooltip must go before view and text are overwritten, because hide finds the native
    // tooltip to remove through the remembered view.
    hide();
    if ((modes & kNative) && !wide.empty() && toolTipsOf) {
        if (IPlatformToolTips* native = toolTipsOf(window)) {
            std::u16string shown = wide;
            // The native tooltip gets one line: "Cut\nCopy" is passed as "Cut,Copy". The
            // remembered text keeps its line breaks, so the comparison on the next update still
            // matches.
            std::replace(shown.begin(), shown.end(), u'\n', u',');
            native->updateToolTips(found, shown.c_str());
            native->dropReference();
        }
    }
    view = found;
    text = newText;
    if (modes & kDisplays) {
        // Looping over a copy keeps the iterators valid if a display joins or leaves the list
        // during show.
        std::vector<IToolTipDisplay*> copy = displays;
        for (IToolTipDisplay* display : copy) display->show(window, where, found);
    }
    return 1;
}

// Also clears the remembered text, so the same tooltip can be shown again afterwards. A view that
// no longer has a window only loses its entry here.
int32 UToolTipCollection::hide() {
    UToolTipCollection* self = instance();
    if (UView* shown = self->view) {
        UWindow* window = shown->getWindow();
        if (window && toolTipsOf) {
            if (IPlatformToolTips* native = toolTipsOf(window)) {
                native->removeToolTips(shown);
                native->dropReference();
            }
        }
        self->view = nullptr;
        self->text = String(u"");
    }
    return 1;
}

void UToolTipCollection::forgetView(UView* gone) {
    UToolTipCollection* self = instance();
    if (gone && self->view == gone)
        hide();
    // The displays hear of the view's end here too: its change message
    // reaches dependents only through the update handler.
    std::vector<IToolTipDisplay*> displays = self->displays;
    for (IToolTipDisplay* display : displays) {
        auto* tracking = static_cast<UToolTipDisplay*>(display);
        if (tracking->getTrackedView() == gone)
            tracking->stopTracking();
    }
}

void UToolTipCollection::notifyDisplaysAtMouse(UWindow* window) {
    if (displays.empty() || !window)
        return;
    Point where;
    if (!UDesktop::instance()->getMousePosition(where))
        return;
    // The desktop gives the mouse in screen coordinates, while the lookup and show expect window
    // coordinates.
    window->screenToLocalPoint(where);
    if (UView* found = findToolTipView(window, where)) {
        std::vector<IToolTipDisplay*> copy = displays;
        for (IToolTipDisplay* display : copy) display->show(window, where, found);
    }
}

void UToolTipCollection::removeDisplay(IToolTipDisplay* display) {
    auto found = std::find(displays.begin(), displays.end(), display);
    if (found != displays.end())
        displays.erase(found);
}

UToolTipDisplay::UToolTipDisplay() : tipValue(new UStringValue(u"")) {
    UToolTipCollection::instance()->addDisplay(this);
}

UToolTipDisplay::~UToolTipDisplay() {
    // Leaving the collection comes first, so it can no longer call this object. stopTracking still
    // writes to the tip value, which is why the value is released last.
    UToolTipCollection::instance()->removeDisplay(this);
    stopTracking();
    tipValue->dropReference();
}

void UToolTipDisplay::show(UWindow* inWindow, const Point& where, UView* view) {
    if (window && window != inWindow)
        return;
    // Ending the old tracking first detaches from the former view and empties the text, so a null
    // view simply clears the display.
    stopTracking();
    if (!view)
        return;
    trackedView = view;
    view->attachDependent(this);
    if (!idleRegistered) {
        if (UController* controller = UController::peekInstance()) {
            controller->addIdleReceiver(this);
            idleRegistered = true;
        }
    }
    Point onScreen = where;
    if (inWindow)
        inWindow->localToScreenPoint(onScreen);
    // Kept in screen coordinates, since the idle check compares it with the desktop's mouse
    // position.
    mousePosition = onScreen;
    Point local = where;
    view->windowToLocalPoint(local);
    updateText(local);
}

void UToolTipDisplay::stopTracking() {
    if (!trackedView)
        return;
    trackedView->detachDependent(this);
    trackedView = nullptr;
    if (idleRegistered) {
        if (UController* controller = UController::peekInstance())
            controller->removeIdleReceiver(this);
        idleRegistered = false;
    }
    tipValue->setString(u"");
}

void UToolTipDisplay::updateText(const Point& where) {
    if (!trackedView)
        return;
    String text;
    trackedView->getTooltip(where, text);
    std::u16string wide = textOf(text);
    tipValue->setString(wide.c_str());
}

UValue* UToolTipDisplay::getValue(const char* name) {
    return name && std::string(name) == kTipValue ? tipValue : nullptr;
}

int32 UToolTipDisplay::handleMessage(FMessage& message) {
    if (!message.isMessage("Idle"))
        return 0;
    Point now;
    if (!UDesktop::instance()->getMousePosition(now))
        return 1;
    // A resting mouse costs no text lookup; only a new position asks the view again.
    if (now == mousePosition)
        return 1;
    mousePosition = now;
    if (trackedView) {
        Point local = now;
        trackedView->screenToLocalPoint(local);
        updateText(local);
    }
    return 1;
}

// 2 is the message a view sends from its destructor; tracking beyond it would leave a dangling
// pointer.
void UToolTipDisplay::objectUpdated(CmObject* changed, int32 message) {
    if (message == 2 && trackedView && changed == trackedView)
        stopTracking();
}

void UToolTipDisplay::dependencyChanged(FUnknown* changed, int32 message) {
    if (trackedView && changed == static_cast<FUnknown*>(trackedView))
        objectUpdated(trackedView, message);
}

}  // namespace Kestrovan
