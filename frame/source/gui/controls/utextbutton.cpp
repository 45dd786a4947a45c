/*
 * Gives a platform push button its value action, its shortcut and a size that suits its title. A
 * creation function is registered while static objects are initialized, so schemes can build the
 * button without naming the class. Sizing combines the natural size with the scheme's minimums,
 * then leaves the final say to the parent if there is one.
 */
#include "gui/controls/utextbutton.h"

#include "components/fmessage.h"
#include "gui/values/uvalue.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

constexpr uint8 kReturnKey = 4, kEnterKey = 19;

const bool registered = registerSchemeControl(0, &UTextButton::createSchemeControl);

}  // namespace

UView* UTextButton::createSchemeControl(const URect& frame, int32 style, UValue* value,
                                        const char16* title) {
    return new UTextButton(frame, value, title, style);
}

UTextButton::UTextButton(const URect& frame, UValue* value, const char16* title, int32 style)
    : UPlatformControl(frame, title, value, style) {
    (void)registered;
    setWantsFocus(true);
    // Only an empty frame is fitted to the title; a frame with a size is kept.
    if (frame.isEmpty())
        sizeToFit(0, 0);
}

UTextButton::UTextButton() : UPlatformControl() {
    setWantsFocus(true);
}

UTextButton::UTextButton(const UTextButton& source, ControlCopyTag tag)
    : UPlatformControl(source, tag), defaultFlag(source.defaultFlag), shortcut(source.shortcut) {}

CmObject* UTextButton::clone() const {
    return new UTextButton(*this, ControlCopyTag());
}

int32 UTextButton::handleMessage(FMessage& message) {
    if (message.isMessage("Wheel"))
        return 0;
    return UPlatformControl::handleMessage(message);
}

// The value goes to its maximum and performs, and is not brought back here.
bool UTextButton::onKeyDown(const UKeyCode& key) {
    if (!value || (key.virtualKey != kReturnKey && key.virtualKey != kEnterKey))
        return false;
    value->setValueAndPerform(value->getMax());
    return true;
}

void UTextButton::setDefault(bool on) {
    defaultFlag = on;
    if (native)
        native->defaultChanged();
}

// A key code of 0 means no shortcut: the answer is false and out is left alone. Setting such a key
// therefore removes the shortcut.
bool UTextButton::getShortcut(UKeyCode& out) {
    if (shortcut.toInt() == 0)
        return false;
    out = shortcut;
    return true;
}

bool UTextButton::setShortcut(const UKeyCode& key) {
    shortcut.assign(key);
    return true;
}

// Both arguments are ignored. An empty title leaves the frame as it is.
void UTextButton::sizeToFit(int32, int32) {
    if (title.isEmpty())
        return;
    URect natural(frame.left, frame.top, frame.left, frame.top);
    if (!getNaturalControlSize(this, natural))
        natural = frame;
    int32 w = natural.getWidth(), h = natural.getHeight();
    // The button's own scheme comes first, then the main one. Without either, no minimum applies.
    UScheme* scheme = getScheme();
    if (!scheme)
        scheme = UScheme::getCurrent(UScheme::mainScheme);
    if (scheme) {
        int32 minWidth = scheme->getMetric(UScheme::findMetric("buttonwidth"));
        int32 minHeight = scheme->getMetric(UScheme::findMetric("buttonheight"));
        w = w > minWidth ? w : minWidth;
        h = h > minHeight ? h : minHeight;
    }
    URect fitted(frame);
    if (w != frame.getWidth()) {
        uint32 attach = getAttachFlags();
        // The edge attached alone stays put; with both or neither, the centre does. For edges 10
        // and 50 and a new width of 60, this gives 10 to 70, -10 to 50, or 0 to 60.
        if ((attach & kAttachLeft) && !(attach & kAttachRight))
            fitted.right = fitted.left + w;
        else if ((attach & kAttachRight) && !(attach & kAttachLeft))
            fitted.left = fitted.right - w;
        else {
            fitted.left = (fitted.left + fitted.right - w) / 2;
            fitted.right = fitted.left + w;
        }
    }
    if (h != frame.getHeight())
        fitted.bottom = fitted.top + h;
    // An unchanged frame stops here, so the parent is not asked for nothing.
    if (fitted == frame)
        return;
    if (UView* owner = getParent())
        owner->onChildSizeRequest(this, fitted, isOpen());
    else
        setFrame(fitted, false);
}

}  // namespace Kestrovan
