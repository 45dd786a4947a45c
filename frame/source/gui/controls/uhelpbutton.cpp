/*
 * Turns a press of a help control into a call of the installed help shower. Each constructor calls
 * listenAsTarget, so that a press reaches objectUpdated, which passes the help id on and then lets
 * the base class react. The window holds a help id as well: attached and setHelpId write it, and
 * the button reads it back when it has no id of its own. Static initialisation registers the
 * button as an element maker and as a scheme control.
 */
#include "gui/controls/uhelpbutton.h"

#include "containers/translatedstring.h"
#include "gui/core/uelementmakers.h"
#include "gui/values/uvalue.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

TranslatedString helpTitle{u"Help", nullptr};

// Only a null title is replaced; an empty one stays empty.
const char16* titleOr(const char16* title) {
    return title ? title : TranslatedString::get(helpTitle);
}

const bool registered = [] {
    UElementMakers::helpButton = [](const URect& rect, const char16* title,
                                    const char* locator) -> UView* {
        return new UHelpButton(rect, title, locator);
    };
    return registerSchemeControl(1, &UHelpButton::createSchemeControl);
}();

bool showHelpOf(const char* id) {
    return UHelpButton::helpShower && UHelpButton::helpShower(id);
}

}  // namespace

// --- UHelpButton ---------------------------------------------------------------

UHelpButton::UHelpButton(const URect& frame, const char16* title, const char* id)
    : UTextButton(frame, nullptr, titleOr(title), 0), helpId(id ? id : "") {
    (void)registered;
    // Dereferences value, although the base constructor was given null, so it relies on that
    // constructor to have made one.
    listenAsTarget();
}

UHelpButton::UHelpButton(const UHelpButton& source, ControlCopyTag tag)
    : UTextButton(source, tag), helpId(source.helpId) {
    // The copy has to make itself the target of its own value, or its presses would not arrive
    // here.
    listenAsTarget();
}

UHelpButton::~UHelpButton() = default;

CmObject* UHelpButton::clone() const {
    return new UHelpButton(*this, ControlCopyTag());
}

// The title argument is the help id in 16-bit text and is narrowed to 8 bits first. The button
// gets a null title and so shows the translated default; style and value are ignored.
UView* UHelpButton::createSchemeControl(const URect& frame, int32, UValue*, const char16* title) {
    String id;
    id.assignText16(title ? title : u"");
    id.narrow(0);
    return new UHelpButton(frame, nullptr, id.chars8());
}

void UHelpButton::listenAsTarget() {
    setValueTarget(this, 0);
    value->detachDependent(this);
}

void UHelpButton::setHelpId(const char* id) {
    helpId.assignText8(id ? id : "");
    // Outside a window the id is only stored; attached hands it over later.
    if (UWindow* window = getWindow())
        window->setHelpId(helpId.chars8());
}

void UHelpButton::attached(UView* parent) {
    // An empty id is held back so that it does not wipe the window's id, which objectUpdated falls
    // back on.
    if (!helpId.isEmpty())
        if (UWindow* window = getWindow())
            window->setHelpId(helpId.chars8());
    UTextButton::attached(parent);
}

void UHelpButton::objectUpdated(CmObject* changed, int32 message) {
    // The test for a value other than 0 makes the press count and not the release. The button's
    // own id comes first, then the window's; if both are empty nothing is shown.
    if (changed == value && message == 1 && helpShower && value->getValue() != 0) {
        if (!helpId.isEmpty()) {
            showHelpOf(helpId.chars8());
        } else if (UWindow* window = getWindow()) {
            if (!window->getHelpId().isEmpty())
                showHelpOf(window->getHelpId().chars8());
        }
    }
    UTextButton::objectUpdated(changed, message);
}

// --- UHelpSwitch -------------------------------------------------------------------

UHelpSwitch::UHelpSwitch(const URect& frame, const char16* title, const char* id, UValue* value)
    : UTextSwitch(frame, nullptr, titleOr(title), 4, value), helpId(id ? id : "") {
    listenAsTarget();
}

UHelpSwitch::UHelpSwitch(const UHelpSwitch& source, ControlCopyTag tag)
    : UTextSwitch(source, tag), helpId(source.helpId) {
    listenAsTarget();
}

UHelpSwitch::~UHelpSwitch() = default;

CmObject* UHelpSwitch::clone() const {
    return new UHelpSwitch(*this, ControlCopyTag());
}

void UHelpSwitch::listenAsTarget() {
    setValueTarget(this, 0);
    value->detachDependent(this);
}

void UHelpSwitch::setHelpId(const char* id) {
    helpId.assignText8(id ? id : "");
    if (UWindow* window = getWindow())
        window->setHelpId(helpId.chars8());
}

void UHelpSwitch::attached(UView* parent) {
    // Unlike the button, the switch hands over an empty id too, which replaces the window's.
    if (UWindow* window = getWindow())
        window->setHelpId(helpId.chars8());
    UTextSwitch::attached(parent);
}

void UHelpSwitch::objectUpdated(CmObject* changed, int32 message) {
    // Reacts only when switched on, and uses only its own id, without falling back on the
    // window's.
    if (changed == value && message == 1 && value->getValue() != 0)
        showHelpOf(helpId.chars8());
    UTextSwitch::objectUpdated(changed, message);
}

}  // namespace Kestrovan
