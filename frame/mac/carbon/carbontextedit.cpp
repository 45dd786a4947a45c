/*
 * Puts a native Unicode edit control over a text control's rectangle and ties it to its
 * ITextEditOwner. The constructor builds the control, fills it from the owner, gives it the
 * keyboard focus and installs one static handler on both the window and the control. A key runs
 * from handler to handleKey, which offers it to the owner's view, then, unless it is Left or
 * Right, to the desktop, and last to the next Carbon handler. When no control could be made,
 * control stays null and the text, selection and redraw methods do nothing.
 */
#include "frame/mac/carbon/carbontextedit.h"

#include "carbon/carbonapplication.h"
#include "carbon/carbondrag.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/machelpers.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/ufont.h"
#include "gui/views/ucursor.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

enum : UInt32 { kEventServiceCopy = 1, kEventServicePaste = 2, kEventServiceGetTypes = 3 };
constexpr OSType kEventClassService = CarbonFourCC("serv");

// The owner's view, held while a handler call runs.
class HeldOwner {
public:
    // Keeps the pointer it got at the start, so the destructor drops the reference on the very
    // view that received it, even if the owner answers with another view by then. A null owner, or
    // one without a view, leaves nothing to hold.
    explicit HeldOwner(ITextEditOwner* owner) : view(owner ? owner->getTextEditView() : nullptr) {
        if (view)
            view->addReference();
    }
    ~HeldOwner() {
        if (view)
            view->dropReference();
    }
    // A copy would drop a reference it never added.
    HeldOwner(const HeldOwner&) = delete;
    HeldOwner& operator=(const HeldOwner&) = delete;

private:
    UView* view;
};

// Makes a fresh String on each call, so handleKey can keep the text from before a key beside the
// text after it. The owner must not be null.
String ownerText(ITextEditOwner* owner) {
    String text;
    owner->getTextEditText(text);
    return text;
}

// Tags a key event with a true boolean under 'TXKB' before it travels on as not handled. The tag
// sits in the event itself, so a later handler of the same event can read it.
void markUnhandled(EventRef event) {
    uint8_t yes = 1;
    SetEventParameter(event, CarbonFourCC("TXKB"), typeBoolean, sizeof yes, &yes);
}

}  // namespace

CarbonTextEdit::CarbonTextEdit(ITextEditOwner* owner, const Rect& textRect) : owner(owner) {
    UView* view = owner ? owner->getTextEditView() : nullptr;
    CarbonWindow* carbon = view ? CarbonWindow::ofWindow(view->getWindow()) : nullptr;
    // A null owner ends here too, since it gives a null view and so a null carbon; the code below
    // can use owner without a test.
    if (!carbon)
        return;
    // QuickDraw order is top, left, bottom, right: a textRect with left 10, top 20, right 110 and
    // bottom 40 becomes {20, 10, 40, 110}.
    QDRect bounds{int16_t(textRect.top), int16_t(textRect.left), int16_t(textRect.bottom),
                  int16_t(textRect.right)};
    bool password = (owner->getTextEditStyle() & 0x40000) != 0;
    if (CreateEditUnicodeTextControl(nullptr, &bounds, nullptr, password, nullptr, &control) !=
            noErr ||
        !control) {
        // Null is the one sign the other methods and the destructor look for, so a failed creation
        // must not leave a stray value.
        control = nullptr;
        return;
    }
    // The control was created without a window, so it has to join the window's views before
    // SetKeyboardFocus below can name it.
    carbon->addSubview(control);
    uint8_t single = 1;
    SetControlData(control, kControlEditTextPart, kControlEditTextSingleLineTag, 1, &single);
    String shown = ownerText(owner);
    setText(shown.chars16());

    const UFont& font = owner->getTextEditFont();
    CTFontRef native = nullptr;
    if (font.createPlatformFont(native) && native) {
        HIViewSetTextFont(control, kControlEntireControl, native);
        CFRelease(native);
    }
    // 1 is left, 2 is right and any other value is centred. The same choice is made again for
    // style.just, so the two must change together.
    int32 alignment = owner->getTextEditAlignment();
    HIViewSetTextHorizontalFlush(control, kControlEntireControl,
                                 alignment == 1   ? kHIThemeTextHorizontalFlushLeft
                                 : alignment == 2 ? kHIThemeTextHorizontalFlushRight
                                                  : kHIThemeTextHorizontalFlushCenter);
    ControlFontStyleRec style{};
    // The flags name the fields that count; the zeroed rest of the record is ignored.
    style.flags = kControlUseSizeMask | kControlUseJustMask;
    style.size = int16_t(font.getSize());
    style.just = alignment == 1 ? teFlushLeft : alignment == 2 ? teFlushRight : teCenter;
    SetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof style, &style);

    auto nativeWindow = static_cast<WindowRef>(carbon->getNativeWindow());
    SetUserFocusWindow(nativeWindow);
    SetKeyboardFocus(nativeWindow, control, kControlEditTextPart);

    static const EventTypeSpec windowKinds[] = {
        {kEventClassMenu, kEventMenuBeginTracking}, {kEventClassMenu, kEventMenuEndTracking},
        {kEventClassKeyboard, kEventRawKeyUp},      {kEventClassKeyboard, kEventRawKeyDown},
        {kEventClassKeyboard, kEventRawKeyRepeat},  {kEventClassService, kEventServiceGetTypes},
        {kEventClassService, kEventServiceCopy},    {kEventClassService, kEventServicePaste}};
    // The handlers go in last, so the setup above does not run through them. The 8 here and the 3
    // below must equal the lengths of the two tables.
    InstallEventHandler(GetWindowEventTarget(nativeWindow), handler, 8, windowKinds, this,
                        &windowHandler);
    // A null shape makes the whole control the tracking area, which the entered and exited events
    // depend on.
    HIViewNewTrackingArea(control, nullptr, 0, nullptr);
    static const EventTypeSpec controlKinds[] = {
        {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
        {kEventClassControl, kEventControlTrackingAreaExited},
        {kEventClassControl, kEventControlTrackingAreaEntered}};
    InstallEventHandler(HIViewGetEventTarget(control), handler, 3, controlKinds, this,
                        &controlHandler);
}

CarbonTextEdit::~CarbonTextEdit() {
    // Both handlers carry this object as their data, so they go first; an event raised while the
    // control is taken down can then not reach a dying object.
    if (windowHandler)
        RemoveEventHandler(windowHandler);
    if (controlHandler)
        RemoveEventHandler(controlHandler);
    if (control) {
        HIViewRemoveFromSuperview(control);
        HIObjectRelease(control);
    }
}

int32 CarbonTextEdit::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatformTextEdit::iid) {
        // The cast selects the IPlatformTextEdit base, whose address may differ from that of the
        // CmObject base. The added reference is the caller's to drop.
        addReference();
        *obj = static_cast<IPlatformTextEdit*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

// Null leaves the present text alone. The text goes straight to the control and onTextChanged is
// not called; that report comes from handleKey.
void CarbonTextEdit::setText(const char16* text) {
    if (!control || !text)
        return;
    CFStringRef string = String(text).toCFString();
    if (!string)
        return;
    SetControlData(control, kControlEditTextPart, kControlEditTextCFStringTag, sizeof string,
                   &string);
    CFRelease(string);
}

// Writes to text only when the control's string was both read and converted; otherwise the
// caller's value stays as it was.
void CarbonTextEdit::getText(String& text) {
    CFStringRef string = nullptr;
    if (!control ||
        GetControlData(control, kControlEditTextPart, kControlEditTextCFStringTag, sizeof string,
                       &string, nullptr) != noErr ||
        !string)
        return;
    String value;
    if (value.fromCFString(string))
        text = value;
    CFRelease(string);
}

void CarbonTextEdit::setSelection(int32 start, int32 end) {
    if (!control)
        return;
    // The casts keep the low 16 bits: 300 stays 300, but 40000 turns into -25536.
    ControlEditTextSelectionRec selection{int16_t(start), int16_t(end)};
    SetControlData(control, kControlEditTextPart, kControlEditTextSelectionTag, sizeof selection,
                   &selection);
}

// When the result is false, start and end have not been touched.
bool CarbonTextEdit::getSelection(int32& start, int32& end) {
    ControlEditTextSelectionRec selection{};
    if (!control || GetControlData(control, kControlEditTextPart, kControlEditTextSelectionTag,
                                   sizeof selection, &selection, nullptr) != noErr)
        return false;
    start = selection.selStart;
    end = selection.selEnd;
    return true;
}

void CarbonTextEdit::redraw() {
    if (control)
        HIViewSetNeedsDisplay(control, true);
}

OSStatus CarbonTextEdit::handler(EventHandlerCallRef next, EventRef event, void* data) {
    auto* self = static_cast<CarbonTextEdit*>(data);
    if (!self || !self->owner)
        return eventNotHandledErr;
    // The calls below run code of the owner and its view, which may give the view up; this
    // reference keeps it alive until handler returns.
    HeldOwner held(self->owner);
    const OSType eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassKeyboard) {
        if (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat)
            return self->handleKey(next, event);
        // A key up is not acted on, but leaves with the same tag as a key down that nothing took.
        markUnhandled(event);
        return eventNotHandledErr;
    }
    if (eventClass == kEventClassControl && kind == kEventControlTrackingAreaEntered) {
        SetThemeCursor(kThemeIBeamCursor);
        return noErr;
    }
    if (eventClass == kEventClassControl && kind == kEventControlTrackingAreaExited) {
        if (UDesktop* desktop = UDesktop::peekInstance())
            desktop->getCurrentPlatformCursor();
        else
            UCursor::setCursorByName("arrow");
        return noErr;
    }
    return eventNotHandledErr;
}

OSStatus CarbonTextEdit::handleKey(EventHandlerCallRef next, EventRef event) {
    char character = 0;
    UInt32 keyCode = 0, modifiers = 0, keyboard = 0;
    GetEventParameter(event, kEventParamKeyboardType, typeUInt32, nullptr, sizeof keyboard, nullptr,
                      &keyboard);
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr,
                      &keyCode);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                      nullptr, &modifiers);
    // Must come before the UKeyCode is built, which reads the modifiers back from UController.
    UController::setKeyModifiers(uint32(convertCarbonModifiers(modifiers)));
    int16 outCharacter = 0, outVirtualKey = 0;
    // The step through uint8_t prevents sign extension: byte 0xE9 becomes 0x00E9, where a signed
    // char would give 0xFFE9. A key without a translation skips the view and the desktop and goes
    // on as unhandled.
    if (translateKey(char16(uint8_t(character)), int32(keyCode), outCharacter, outVirtualKey)) {
        UKeyCode key{char16(outCharacter), uint8(outVirtualKey),
                     uint8(UController::getKeyModifiers())};
        UView* view = owner->getTextEditView();
        if (view && view->onKeyDown(key))
            return noErr;
        // These two keys bypass the desktop's focus handling, so that they can move the caret
        // instead of the focus.
        bool toControl = key.virtualKey == 11 || key.virtualKey == 13;  // Left, Right Arrow
        if (!toControl) {
            UDesktop* desktop = UDesktop::peekInstance();
            UKeyCode copy = key;
            if (desktop && desktop->handleFocusKey(copy))
                return noErr;
        }
        String before = ownerText(owner);
        // Runs the rest of the handler chain inside this call, so the text can be compared on both
        // sides of it. "ab" before and "abc" after is a change; a key that only moves the caret
        // leaves both equal and reports nothing.
        OSStatus result = CallNextEventHandler(next, event);
        String after = ownerText(owner);
        if (after.findMismatch(before) != -1)
            owner->onTextChanged();
        if (result != eventNotHandledErr)
            return result;
    }
    markUnhandled(event);
    return eventNotHandledErr;
}

IPlatformTextEdit* createCarbonTextEdit(ITextEditOwner* owner, const Rect& textRect) {
    if (!owner)
        return nullptr;
    auto* edit = new CarbonTextEdit(owner, textRect);
    return edit;
}

}  // namespace Kestrovan
