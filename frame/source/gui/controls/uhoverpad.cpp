/*
 * Tracks which pad the pointer rests on, in static state shared by all pads. Mouse events and the
 * timer decide when hovering starts or ends, and setHovered carries out the change, performing 0
 * on the old pad's value and 1 on the new one's. The hovered pad and the watched text edit are
 * each held by one reference, which is dropped when they are replaced or forgotten. When the
 * pointer leaves while a text edit has the focus, the hover stays until that edit reports a
 * change.
 */
#include "gui/controls/uhoverpad.h"

#include "components/fmessage.h"
#include "gui/core/ucontroller.h"
#include "gui/core/utimerface.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"

namespace Kestrovan {

namespace {

bool modifierHeld() {
    return UController::getKeyModifiers() != 0;
}

// The desktop's noFocus marker is turned into null, so callers need only one test.
UView* desktopFocusView() {
    UDesktop* desktop = UDesktop::peekInstance();
    UView* focus = desktop ? desktop->getFocusView() : nullptr;
    return focus == UDesktop::noFocus() ? nullptr : focus;
}

}  // namespace

UHoverPad::UHoverPad(const URect& frame, UValue* value, int32 style)
    : UControl(frame, nullptr, value, style) {}

UHoverPad::~UHoverPad() {
    if (hoveredPad == this)
        hoveredPad = nullptr;  // its reference is the one that ended
    else
        setHovered(nullptr);
    // watchingPad holds no reference, so it must not outlive the pad.
    if (watchingPad == this)
        forgetWatchedEdit();
    endTimer();
}

CmObject* UHoverPad::clone() const {
    return new UHoverPad(*this, PadCopyTag());
}

void UHoverPad::setHovered(UHoverPad* pad) {
    if (pad == hoveredPad)
        return;
    if (UHoverPad* old = hoveredPad) {
        // Cleared before the value performs, so that code run by the value already sees no hovered
        // pad. The reference is dropped last, because it may be the one that keeps the old pad
        // alive.
        hoveredPad = nullptr;
        old->getValue()->setValueAndPerform(0);
        old->dropReference();
    }
    if (pad) {
        pad->addReference();
        hoveredPad = pad;
        pad->getValue()->setValueAndPerform(1);
    }
}

void UHoverPad::forgetWatchedEdit() {
    // The statics are emptied before the edit is touched, so a nested call finds nothing left to
    // release. Detaching comes before the reference is dropped, while the edit surely exists.
    CmObject* edit = watchedEdit;
    UHoverPad* pad = watchingPad;
    watchedEdit = nullptr;
    watchingPad = nullptr;
    if (!edit)
        return;
    if (pad)
        edit->detachDependent(pad);
    edit->dropReference();
}

void UHoverPad::endTimer() {
    CmObject* pending = timer;
    timer = nullptr;
    UTimerFace::end(pending);
}

void UHoverPad::hoverByModifiers() {
    // Without a modifier this ends the hover of another pad too.
    setHovered(modifierHeld() ? this : nullptr);
}

bool UHoverPad::onMouseEnter(const Point&) {
    if (!(style & kHesitate)) {
        if (!(style & kModified) || modifierHeld())
            setHovered(this);
        return true;
    }
    if ((style & kModified) && !modifierHeld())
        return true;
    endTimer();  // one hesitation at a time
    timer = UTimerFace::start(this, 1, kHesitation);
    return true;
}

bool UHoverPad::onMouseMove(const Point&) {
    // While some view has the keyboard focus, moving the pointer leaves the hover as it is.
    if ((style & kModified) && !desktopFocusView())
        hoverByModifiers();
    return true;
}

bool UHoverPad::onMouseDown(const Point& where) {
    if (style & kModified)
        hoverByModifiers();
    return UView::onMouseDown(where);
}

bool UHoverPad::onMouseExit(const Point&) {
    UView* focus = desktopFocusView();
    // Returns before endTimer, so a running hesitation goes on; its timer message tests the
    // pointer position again.
    if (focus && focus->isOfClass("UTextEdit", true)) {
        if (focus != watchedEdit) {
            forgetWatchedEdit();  // the pad keeps one text edit
            focus->addReference();
            focus->attachDependent(this);
            watchedEdit = focus;
            watchingPad = this;
        }
        return true;
    }
    setHovered(nullptr);
    endTimer();
    return true;
}

int32 UHoverPad::handleMessage(FMessage& message) {
    if (message.isMessage("Wheel"))
        return 0;
    if (message.isMessage("Timer")) {
        UPoint where;
        // The pointer may have left during the 75 ms, so its position is checked anew before the
        // pad becomes hovered.
        if (getMousePosition(where) && hitTest(where))
            setHovered(this);
        endTimer();
        return 1;
    }
    return UControl::handleMessage(message);
}

void UHoverPad::objectUpdated(CmObject* changed, int32 message) {
    // The null test stops a null sender from matching when no edit is watched. Any message from
    // the edit counts as a change.
    if (changed && changed == watchedEdit) {
        forgetWatchedEdit();
        setHovered(nullptr);
    }
    UControl::objectUpdated(changed, message);
}

}  // namespace Kestrovan

#include "gui/core/uelementmakers.h"

namespace Kestrovan {

namespace {

// The view builder's "hoverpad" element.
const bool registeredHoverPadMaker = [] {
    UElementMakers::hoverPad = [](const URect& rect, UValue* value, int32 style) -> UView* {
        return new UHoverPad(rect, value, style);
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
