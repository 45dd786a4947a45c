/*
 * Draws and lights three kinds of strip switch: one with an icon over the strip, one that blinks,
 * and one painted by a caller's function. The icon is held by reference count, so constructors
 * that store one add a reference and the destructor drops it. The blinking switch is a dependent
 * of a second value; changes start or end its registration as idle receiver, and idle messages
 * then flip the pressed look. The kBlinking flag mirrors that registration, so the two must change
 * together. Clones repeat these references and registrations for themselves.
 */
#include "gui/controls/uiconswitch.h"

#include "components/fmessage.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubitmap.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"

namespace Kestrovan {

// --- UIconSwitch ---------------------------------------------------------------------------

UIconSwitch::UIconSwitch(const URect& frame, UBitmap* bitmap, UBitmap* icon, int32 style,
                         UValue* value)
    : USwitch(frame, value, bitmap, style), icon(icon) {
    if (icon)
        icon->addReference();
}

UIconSwitch::UIconSwitch(const URect& frame, UBitmap* bitmap, UBitmap* icon, int32 style)
    : UIconSwitch(frame, bitmap, icon, style, nullptr) {}

UIconSwitch::UIconSwitch() = default;

UIconSwitch::UIconSwitch(const UIconSwitch& source, ControlCopyTag)
    : USwitch(source, ControlCopyTag()), iconOffset(source.iconOffset), icon(source.icon) {
    if (icon)
        icon->addReference();
}

UIconSwitch::~UIconSwitch() {
    if (icon)
        icon->dropReference();
}

CmObject* UIconSwitch::clone() const {
    return new UIconSwitch(*this, ControlCopyTag());
}

void UIconSwitch::setIcon(UBitmap* newIcon) {
    // The new icon is referenced before the old one is dropped, so setting the same icon again
    // cannot release its last reference in between.
    if (newIcon)
        newIcon->addReference();
    if (icon)
        icon->dropReference();
    icon = newIcon;
    if (isWindowOpen() && isOpen())
        invalidRect(getLocalRect());
}

void UIconSwitch::drawContent(const URect&) {
    UDrawPort port(this);
    drawBitmapFrame(port, 4);
    if (!icon)
        return;
    const int32 width = icon->getWidth();
    const int32 height = icon->getHeight();
    // Integer division centres the icon: 17 wide in a 40 wide view, it starts at 11 before the
    // offset. An icon larger than the view gets a negative start and hangs over on both sides.
    const int32 left = (getWidth() - width) / 2 + iconOffset.h;
    const int32 top = (getHeight() - height) / 2 + iconOffset.v;
    port.drawBitmap(icon, UPoint(left, top), value->isEnabled() ? 3 : 8);
}

// --- UBlinkSwitch ---------------------------------------------------------------------------

UBlinkSwitch::UBlinkSwitch(const URect& frame, UBitmap* bitmap, UValue* value, UValue* blink)
    : USwitch(frame, value, bitmap, kOnOff | kImmediate), blinkValue(blink) {
    if (blinkValue) {
        blinkValue->attachDependent(this);
        objectUpdated(blinkValue, 1);
    }
}

UBlinkSwitch::UBlinkSwitch() = default;

UBlinkSwitch::UBlinkSwitch(const UBlinkSwitch& source, ControlCopyTag)
    : USwitch(source, ControlCopyTag()), blinkValue(source.blinkValue) {
    // The copied flags may say blinking although this object is not an idle receiver yet. With the
    // bit cleared, objectUpdated below can register the copy if the rule holds.
    flags &= ~kBlinking;
    if (blinkValue) {
        blinkValue->attachDependent(this);
        objectUpdated(blinkValue, 1);
    }
}

UBlinkSwitch::~UBlinkSwitch() {
    if (flags & kBlinking) {
        flags &= ~kBlinking;
        if (UController* controller = UController::peekInstance())
            controller->removeIdleReceiver(this);
    }
    if (blinkValue)
        blinkValue->detachDependent(this);
}

CmObject* UBlinkSwitch::clone() const {
    return new UBlinkSwitch(*this, ControlCopyTag());
}

bool UBlinkSwitch::ruleHolds() const {
    return value && blinkValue && value->getValue() != value->getMin() &&
           blinkValue->getValue() == blinkValue->getMin();
}

void UBlinkSwitch::stopBlinking() {
    if (!(flags & kBlinking))
        return;
    flags &= ~kBlinking;
    if (UController* controller = UController::peekInstance())
        controller->removeIdleReceiver(this);
}

void UBlinkSwitch::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == blinkValue && message == 2) {
        stopBlinking();
        blinkValue->detachDependent(this);
        blinkValue = nullptr;
        return;
    }
    // A change of either value can alter the rule, so it is evaluated again without asking which
    // of them changed.
    if (blinkValue && message == 1) {
        const bool holds = ruleHolds();
        if (!isBlinking() && holds) {
            if (UController* controller = UController::peekInstance()) {
                controller->addIdleReceiver(this);
                flags |= kBlinking;
            }
        } else if (isBlinking() && !holds) {
            stopBlinking();
            setPressed(false);
            redrawRect(getLocalRect());
        }
    }
    // A change of the blink value alone is not passed to the base switch, but when one object
    // serves as both values the base still has to hear of it.
    if (changed != blinkValue || changed == value)
        USwitch::objectUpdated(changed, message);
}

int32 UBlinkSwitch::handleMessage(FMessage& message) {
    if (message.isMessage("Idle")) {
        // Remainders 0 to 250 show the normal frame and 251 to 499 the pressed one: tick 1300
        // leaves 300, so pressed. Only a change of look causes a redraw.
        const bool pressed = (UController::readTicks() % kPeriod) >= kDarkPart;
        if (pressed != isPressed()) {
            setPressed(pressed);
            redrawRect(getLocalRect());
        }
        return 1;
    }
    return USwitch::handleMessage(message);
}

// --- UCustomSwitch --------------------------------------------------------------------------

UCustomSwitch::UCustomSwitch(const URect& frame, UValue* value, DrawFunction draw, int32 style,
                             UBitmap* bitmap)
    : USwitch(frame, value, bitmap, style), drawFunction(draw) {}

UCustomSwitch::UCustomSwitch(const URect& frame, DrawFunction draw, int32 style, UBitmap* bitmap)
    : UCustomSwitch(frame, nullptr, draw, style, bitmap) {}

UCustomSwitch::UCustomSwitch() = default;

CmObject* UCustomSwitch::clone() const {
    return new UCustomSwitch(*this, ControlCopyTag());
}

void UCustomSwitch::drawContent(const URect& region) {
    if (bitmap)
        USwitch::drawContent(region);
    if (!drawFunction)
        return;
    UDrawPort port(this);
    drawFunction(port, getLocalRect(), getSubFrame() == 1, value);
}

}  // namespace Kestrovan
