/*
 * Adds keyboard handling and natural sizing to the platform's check box and radio button, and
 * offers clipboard helpers built on data packages. A start-up procedure registers makers for both
 * controls with the system scheme. Each constructor makes sure there is a value, then fits the
 * frame to the size measured from the native control; the fit goes through the parent when there
 * is one. The clipboard helpers pass a package along by reference ownership, ending in
 * setClipboardData, which uses up the reference on each path.
 */
#include "gui/controls/uplatformcheckbox.h"

#include "base/onetimeprocedure.h"
#include "gui/values/udataconverter.h"
#include "gui/values/ustddatapackage.h"
#include "gui/values/uvalue.h"
#include "gui/views/iplatformpasteboard.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr uint8 kSpaceKey = 7;

// A plain on/off value when none is given; the control takes its own
// reference, so the creation reference is dropped once the control holds it.
class FreshValue {
public:
    // Used as a temporary in the base initialiser, so it lives until the base constructor has
    // returned. A given value is passed through and its references are left alone; only a value
    // made here is dropped.
    explicit FreshValue(UValue* given)
        : made(given ? nullptr : new UValue), value(given ? given : made) {}
    ~FreshValue() {
        if (made)
            made->dropReference();
    }
    UValue* get() const { return value; }

private:
    UValue* made;
    UValue* value;
};

// A parent gets the wanted frame as a request and decides what to do with it, so the view must not
// assume its frame has changed afterwards. Without a parent the frame is set directly.
void requestFrame(UView* view, const URect& fitted) {
    if (UView* container = view->getParent())
        container->onChildSizeRequest(view, fitted, view->isOpen());
    else
        view->setFrame(fitted, false);
}

UView* makeCheckBox(const URect& frame, int32, UValue* value, const char16* title) {
    return new UPlatformCheckBox(frame, value, title);
}

UView* makeRadioButton(const URect& frame, int32, UValue* value, const char16* title) {
    return new UPlatformRadioButton(frame, value, title);
}

bool platformCheckBoxStartup(OneTimeProcedure*) {
    return UPlatformCheckBox::registerSystemSchemeControls();
}

OneTimeProcedure platformCheckBoxProcedure(true, &platformCheckBoxStartup, "UPlatformCheckBox", 50);

}  // namespace

bool getPlatformControlBestSize(UView* view, URect& out) {
    // The class test must come before the cast below, since any view may be passed in. On each
    // failure out keeps its old contents.
    if (!view || !view->getTitle()[0] || !view->isOfClass("UPlatformControl", true))
        return false;
    // Starts as an empty rectangle at the view's left and top, which the measurement extends to
    // the right and bottom.
    URect natural(view->getFrame().left, view->getFrame().top, view->getFrame().left,
                  view->getFrame().top);
    if (!getNaturalControlSize(static_cast<UPlatformControl*>(view), natural))
        return false;
    out = natural;
    return true;
}

// --- UPlatformCheckBox ------------------------------------------------------------

bool UPlatformCheckBox::registerSystemSchemeControls() {
    // The radio button is registered only if the check box was; the result is true when both
    // succeeded.
    return registerSystemSchemeControl(2, &makeCheckBox) &&
           registerSystemSchemeControl(3, &makeRadioButton);
}

UPlatformCheckBox::UPlatformCheckBox(const URect& frame, UValue* value, const char16* title)
    : UPlatformControl(frame, title, FreshValue(value).get(), 0) {
    setWantsFocus(true);
    sizeToFit();
}

UPlatformCheckBox::UPlatformCheckBox() : UPlatformControl() {}

CmObject* UPlatformCheckBox::clone() const {
    return new UPlatformCheckBox(*this, ControlCopyTag());
}

bool UPlatformCheckBox::onKeyDown(const UKeyCode& key) {
    if (!value || key.virtualKey != kSpaceKey)
        return false;
    UWindow* window = getWindow();
    if (!window || !window->isOfClass("UModalDialog", true))
        return false;
    // Any value other than the minimum counts as on and goes to the minimum. With a range of 0 to
    // 1, 0 becomes 1 and 1 becomes 0.
    value->setValueAndPerform(value->getValue() == value->getMin() ? value->getMax()
                                                                   : value->getMin());
    return true;
}

void UPlatformCheckBox::sizeToFit(int32, int32) {
    URect natural;
    if (!getPlatformControlBestSize(this, natural))
        return;
    // An unchanged width ends here, which spares the parent a needless size request.
    if (natural.getWidth() == frame.getWidth())
        return;
    requestFrame(this, URect(frame.left, frame.top, frame.left + natural.getWidth(), frame.bottom));
}

// --- UPlatformRadioButton -----------------------------------------------------------

UPlatformRadioButton::UPlatformRadioButton(const URect& frame, UValue* value, const char16* title)
    : UPlatformControl(frame, title, FreshValue(value).get(), 0) {
    setWantsFocus(true);
    sizeToFit();
}

UPlatformRadioButton::UPlatformRadioButton() : UPlatformControl() {}

CmObject* UPlatformRadioButton::clone() const {
    return new UPlatformRadioButton(*this, ControlCopyTag());
}

bool UPlatformRadioButton::onKeyDown(const UKeyCode& key) {
    if (!value || key.virtualKey != kSpaceKey)
        return false;
    // Space on a chosen button sets the maximum once more instead of switching it off, as a radio
    // button is not cleared by pressing it again.
    value->setValueAndPerform(value->getMax());
    return true;
}

void UPlatformRadioButton::sizeToFit(int32, int32) {
    URect natural;
    if (!getPlatformControlBestSize(this, natural))
        return;
    URect fitted(frame);
    const int32 w = natural.getWidth();
    const int32 h = natural.getHeight();
    if (w != frame.getWidth()) {
        // The attached side stays in place; with both or neither attached, the centre does. For a
        // frame from 10 to 110 and a natural width of 60, left gives 10 to 70, right gives 50 to
        // 110, and otherwise (120 - 60) / 2 gives 30 to 90. The height below grows or shrinks from
        // the top in each case.
        const uint32 attach = getAttachFlags();
        const bool left = (attach & kAttachLeft) != 0;
        const bool right = (attach & kAttachRight) != 0;
        if (left && !right) {
            fitted.right = fitted.left + w;
        } else if (right && !left) {
            fitted.left = fitted.right - w;
        } else {
            fitted.left = (fitted.left + fitted.right - w) / 2;
            fitted.right = fitted.left + w;
        }
    }
    if (h != frame.getHeight())
        fitted.bottom = fitted.top + h;
    if (fitted != static_cast<const Rect&>(frame))
        requestFrame(this, fitted);
}

IDataPackage* newDataPackage() {
    return UStdDataPackage::create();
}

namespace {
// Null both when no platform hook is installed and when the hook has no clipboard to give.
IPlatformClipboard* platformClipboard() {
    return PlatformPasteboard::getPasteboard ? PlatformPasteboard::getPasteboard() : nullptr;
}
}  // namespace

IDataSource* getClipboardData() {
    IPlatformClipboard* clipboard = platformClipboard();
    return clipboard ? clipboard->getData() : nullptr;
}

bool setClipboardData(IDataPackage* data) {
    IPlatformClipboard* clipboard = platformClipboard();
    // The caller has handed over its reference, so it is dropped even though nothing is stored;
    // callers must not use or drop the package after a failure.
    if (!clipboard) {
        if (data)
            data->dropReference();
        return false;
    }
    if (!data) {
        clipboard->setData(nullptr);
        return true;
    }
    // The converter is built on the data before the caller's reference goes; the other order could
    // destroy the package first.
    auto* converter = new UDataConverter(data, true);
    data->dropReference();
    clipboard->setData(converter);
    return true;
}

bool setClipboardObject(FUnknown* object) {
    IDataPackage* package = newDataPackage();
    if (!package)
        return false;
    package->addObject(object);
    // Passes on the package's creation reference, so nothing is dropped here whatever the result.
    return setClipboardData(package);
}

FUnknown* getClipboardObject(const char* className) {
    IDataSource* data = getClipboardData();
    FUnknown* object = data ? data->getObject(0) : nullptr;
    if (!object || !className)
        return object;
    // The conversion's reference serves the class test alone and is dropped after it. An object
    // that cannot be converted fails the test. The pointer returned is the one from the
    // clipboard's data, so a caller that keeps it needs its own reference.
    FObject* asObject = FObject::unknownToObject(object);
    bool matches = asObject && asObject->isOfClass(className, true);
    if (asObject)
        asObject->dropReference();
    return matches ? object : nullptr;
}

bool copyTextToClipboard(const char16* text) {
    // Asked first so that no package is built without a clipboard to receive it.
    if (!platformClipboard())
        return false;
    IDataPackage* package = newDataPackage();
    if (!package)
        return false;
    package->setText(ConstString(text ? text : u""));
    return setClipboardData(package);
}

}  // namespace Kestrovan
