/*
 * Implements an editable text field as an HIView subclass. The creation call registers the class
 * once, makes the view and seeds it through SetControlData. The construct event attaches an
 * EditText to the view, and editOf fetches that state again for the data, font and flush calls.
 * Key events edit the state and request a redraw, and the draw event paints from it. Controls of
 * other classes go to the standard-control or text-view helpers, or get an error or a default
 * answer. The keyboard focus window is kept here too.
 */
#include "carbon/carboncontrols.h"

#include <algorithm>
#include <string>

#include "appkit/nsfont.h"
#include "appkit/nsstringobject.h"
#include "appkit/nstextview.h"
#include "appkit/nsview.h"
#include "carbon/carbonobjects.h"

namespace {

// State of one field, made on construct and deleted on destruct. After clampSelection, 0 <=
// selStart <= selEnd <= the smaller of the text length and 32767, counted in UTF-16 units; equal
// offsets mean a caret. The view pointer is not retained, while font holds a reference of its own.
struct EditText {
    HIViewRef view = nullptr;
    std::u16string text;
    int16_t selStart = 0;
    int16_t selEnd = 0;
    bool password = false;
    bool singleLine = false;
    ControlFontStyleRec style{};
    CTFontRef font = nullptr;
    HIThemeTextHorizontalFlush flush = kHIThemeTextHorizontalFlushLeft;
};

// Created on first use and kept for the life of the process, because registration, creation and
// the cast in editOf must all name the same class.
CFStringRef editTextClassID() {
    static CFStringRef id =
        CFStringCreateWithCString(nullptr, "org.kestrovan.carbon.edittext", kCFStringEncodingUTF8);
    return id;
}

// Null for a control of another class; callers use that to choose their fallback or error.
EditText* editOf(ControlRef control) {
    return static_cast<EditText*>(HIObjectDynamicCast(control, editTextClassID()));
}

// The start is clamped first, so it can serve as the lower bound for the end. With 10 units of
// text, a selection of 8 to 3 becomes a caret at 8. The 32767 cap keeps the offsets within int16_t
// even when the text is longer.
void clampSelection(EditText& edit) {
    const int size = int(std::min<size_t>(edit.text.size(), 32767));
    edit.selStart = int16_t(std::clamp<int>(edit.selStart, 0, size));
    edit.selEnd = int16_t(std::clamp<int>(edit.selEnd, edit.selStart, size));
}

// Clamping first matters because u16string::replace throws when the position lies past the end.
// Replacing 1 to 3 of "abcd" with "x" gives "axd" and a caret at 2. An empty replacement deletes
// the selection.
void replaceSelection(EditText& edit, const std::u16string& with) {
    clampSelection(edit);
    edit.text.replace(size_t(edit.selStart), size_t(edit.selEnd - edit.selStart), with);
    edit.selStart = edit.selEnd = int16_t(std::min<size_t>(edit.selStart + with.size(), 32767));
}

// The edit keys of the control; false for a key it leaves alone.
bool editKey(EditText& edit, char16_t c) {
    clampSelection(edit);
    const int16_t size = int16_t(std::min<size_t>(edit.text.size(), 32767));
    switch (c) {
        case 0x08:  // Backspace
            // With only a caret, Backspace first selects the unit before it: "abc" with the caret
            // at 2 selects 1 to 2 and becomes "ac", caret at 1. At offset 0 nothing is removed,
            // yet the key still counts as handled.
            if (edit.selStart == edit.selEnd && edit.selStart > 0)
                edit.selStart--;
            replaceSelection(edit, u"");
            return true;
        case 0x7F:  // forward Delete
            // Mirror of Backspace: a caret grows forward by one unit, and at the end of the text
            // the replacement is empty on both sides.
            if (edit.selStart == edit.selEnd && edit.selEnd < size)
                edit.selEnd++;
            replaceSelection(edit, u"");
            return true;
        case 0x1C:  // Left Arrow
            // A range collapses to its left edge without moving further; only a caret steps,
            // stopping at 0.
            edit.selStart = edit.selEnd = edit.selStart != edit.selEnd
                                              ? edit.selStart
                                              : int16_t(std::max(0, edit.selStart - 1));
            return true;
        case 0x1D:  // Right Arrow
            // A range collapses to its right edge, while a caret steps one unit and stops at size.
            edit.selStart = edit.selEnd = edit.selStart != edit.selEnd
                                              ? edit.selEnd
                                              : int16_t(std::min<int>(size, edit.selEnd + 1));
            return true;
        case 0x01:  // Home
            edit.selStart = edit.selEnd = 0;
            return true;
        case 0x04:  // End
            edit.selStart = edit.selEnd = size;
            return true;
        default:
            break;
    }
    // Codes below 0x20 without a case above, such as Tab (0x09) or Escape (0x1B), are refused, so
    // the handler can report the event as not handled.
    if (c < 0x20 || (c == 0x0D && edit.singleLine))
        return false;
    replaceSelection(edit, std::u16string(1, c));
    return true;
}

// The field: a white box with a grey frame, the text (bullets for a
// password) in the control's font and flush, the selection or the caret.
void drawEditText(const EditText& edit, CGContextRef context) {
    // Drawing uses the view's own coordinates, so the origin is 0,0 and not the frame's position.
    const CGRect all = CGRectMake(0, 0, edit.view->frame.size.width, edit.view->frame.size.height);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, all);
    CGContextSetRGBStrokeColor(context, 0.55, 0.55, 0.55, 1);
    CGContextSetLineWidth(context, 1);
    // A one-unit line is centred on its path, so the half-unit inset keeps the whole stroke inside
    // the bounds.
    CGContextStrokeRect(context, CGRectMake(0.5, 0.5, all.size.width - 1, all.size.height - 1));
    std::string family = "Sans";
    // A set CTFont wins over the style record for both size and family. Without one, only the
    // record's size is used here, and zero or less falls back to 12.
    CGFloat size = edit.style.size > 0 ? edit.style.size : 12;
    if (edit.font) {
        size = CTFontGetSize(edit.font);
        family = CarbonFamilyNameOf(edit.font);
    }
    auto* font = new NSFont(family, size, 0);
    // One bullet per UTF-16 unit keeps the selection offsets valid for the masked string.
    const std::u16string shown =
        edit.password ? std::u16string(edit.text.size(), u'\u2022') : edit.text;
    const size_t start =
        std::min<size_t>(size_t(std::max<int16_t>(edit.selStart, 0)), shown.size());
    const size_t end = std::min<size_t>(size_t(std::max<int16_t>(edit.selEnd, 0)), shown.size());
    // The line drawer takes UTF-8 byte offsets, so each prefix is converted and measured. A bullet
    // takes 3 bytes: in a password, selection 1 to 2 gives startByte 3, endByte 6 and the range
    // {3, 3}. Taking the larger of start and end keeps the length from going negative.
    const long startByte = long(NSUTF8FromUTF16(shown.substr(0, start)).size());
    const long endByte = long(NSUTF8FromUTF16(shown.substr(0, std::max(start, end))).size());
    NSTextAlignment alignment =
        edit.flush == kHIThemeTextHorizontalFlushRight    ? NSRightTextAlignment
        : edit.flush == kHIThemeTextHorizontalFlushCenter ? NSCenterTextAlignment
                                                          : NSLeftTextAlignment;
    NSGraphicsContext::push(context, nullptr);
    // A caret position is passed only when the selection is empty; -1 stands for no caret while a
    // range is shown.
    NSDrawTextLine(NSUTF8FromUTF16(shown), font, alignment,
                   CGRectMake(2, 1, all.size.width - 4, all.size.height - 2),
                   start == end ? startByte : -1,
                   NSRange{NSUInteger(startByte), NSUInteger(endByte - startByte)});
    NSGraphicsContext::pop();
    font->release();
}

// The class's event handler. data is the EditText handed back on construct. Returning
// eventNotHandledErr leaves an event to other handlers, so it is returned for each key that
// editKey refuses.
OSStatus editTextHandler(EventHandlerCallRef, EventRef event, void* data) {
    const OSType eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassHIObject) {
        if (kind == kEventHIObjectConstruct) {
            HIViewRef view = nullptr;
            // The same parameter works in both directions: it arrives holding the new view, and is
            // overwritten below with the EditText pointer that becomes this object's instance
            // data.
            GetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, nullptr,
                              sizeof view, nullptr, &view);
            auto* edit = new EditText;
            edit->view = view;
            SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof edit, &edit);
            return noErr;
        }
        if (kind == kEventHIObjectDestruct) {
            auto* edit = static_cast<EditText*>(data);
            // The field's own font reference must be dropped before its state is deleted.
            if (edit && edit->font)
                CFRelease(edit->font);
            delete edit;
            return noErr;
        }
        return eventNotHandledErr;
    }
    auto* edit = static_cast<EditText*>(data);
    if (edit && eventClass == kEventClassControl && kind == kEventControlDraw) {
        CGContextRef context = nullptr;
        if (GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr,
                              sizeof context, nullptr, &context) != noErr ||
            !context)
            return eventNotHandledErr;
        drawEditText(*edit, context);
        return noErr;
    }
    if (!edit || eventClass != kEventClassKeyboard ||
        (kind != kEventRawKeyDown && kind != kEventRawKeyRepeat))
        return eventNotHandledErr;
    char c = 0;
    if (GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c) !=
        noErr)
        return eventNotHandledErr;
    // The cast through uint8_t stops sign extension where char is signed: byte 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    if (!editKey(*edit, char16_t(uint8_t(c))))
        return eventNotHandledErr;
    HIViewSetNeedsDisplay(edit->view, true);
    return noErr;
}

// The static initialiser runs the registration once, on the first call, and the result is
// remembered, failure included. The count passed with kinds must match the number of its entries,
// or events would be dropped or read past the array.
bool registerEditText() {
    static const bool registered = [] {
        static const EventTypeSpec kinds[] = {{kEventClassHIObject, kEventHIObjectConstruct},
                                              {kEventClassHIObject, kEventHIObjectDestruct},
                                              {kEventClassKeyboard, kEventRawKeyDown},
                                              {kEventClassKeyboard, kEventRawKeyRepeat},
                                              {kEventClassControl, kEventControlDraw}};
        HIObjectClassRef ref = nullptr;
        return HIObjectRegisterSubclass(editTextClassID(), kHIViewClassID, 0, editTextHandler, 5,
                                        kinds, nullptr, &ref) == noErr;
    }();
    return registered;
}

// Holds the raw pointer without retaining the window, which is why GetUserFocusWindow checks it
// again on each read.
WindowRef& userFocusWindow() {
    static WindowRef window = nullptr;
    return window;
}

}  // namespace

// Copies the UTF-16 units unchanged, so a character outside the basic plane takes two entries.
// Null gives an empty string.
std::u16string CarbonCharactersOf(CFStringRef string) {
    if (!string)
        return std::u16string();
    CFIndex length = CFStringGetLength(string);
    std::u16string text(size_t(length), u'\0');
    CFStringGetCharacters(string, CFRange{0, length}, reinterpret_cast<UniChar*>(text.data()));
    return text;
}

// Falls back to "Sans" for a null font or one without a family name. The copied name is owned here
// and released after conversion.
std::string CarbonFamilyNameOf(CTFontRef font) {
    CFStringRef name = font ? CTFontCopyFamilyName(font) : nullptr;
    if (!name)
        return "Sans";
    std::string family = NSUTF8FromUTF16(CarbonCharactersOf(name));
    CFRelease(name);
    return family;
}

// The new view is filled in before it joins the window. On failure after the argument check,
// *outControl is null.
OSStatus CreateEditUnicodeTextControl(WindowRef window, const QDRect* bounds, CFStringRef text,
                                      bool isPassword, const ControlFontStyleRec* style,
                                      ControlRef* outControl) {
    if (!outControl || !bounds)
        return paramErr;
    *outControl = nullptr;
    if (!registerEditText())
        return errUnknownControl;
    HIViewRef view = nullptr;
    OSStatus status = HIObjectCreate(editTextClassID(), nullptr, &view);
    if (status != noErr)
        return status;
    EditText* edit = editOf(view);
    edit->password = isPassword;
    if (style)
        edit->style = *style;
    // The tag's data is a CFStringRef itself, so the address of the variable is passed with the
    // size of a pointer.
    if (text)
        SetControlData(view, kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text);
    HIRect frame{{double(bounds->left), double(bounds->top)},
                 {double(bounds->right - bounds->left), double(bounds->bottom - bounds->top)}};
    HIViewSetFrame(view, &frame);
    // Without a window, or when the window has no root view, the reference from creation stays
    // with the caller.
    if (window && HIViewGetRoot(window)) {
        // A control made in a window belongs to the window, which keeps the
        // only reference; the caller's pointer is borrowed.
        HIViewAddSubview(HIViewGetRoot(window), view);
        HIObjectRelease(view);
    }
    *outControl = view;
    return noErr;
}

// The size must match the tag's type exactly before data is cast and read. Controls that are not
// edit fields go to the standard-control helper.
OSStatus SetControlData(ControlRef control, ControlPartCode, ResType tag, size_t size,
                        const void* data) {
    EditText* edit = editOf(control);
    if (!edit)
        return CarbonSetStandardControlData(control, tag, size, data);
    if (!data)
        return paramErr;
    switch (tag) {
        case kControlEditTextSingleLineTag:
            if (size != 1)
                return errDataSizeMismatch;
            edit->singleLine = *static_cast<const uint8_t*>(data) != 0;
            return noErr;
        case kControlEditTextCFStringTag: {
            if (size != sizeof(CFStringRef))
                return errDataSizeMismatch;
            CFStringRef string = *static_cast<const CFStringRef*>(data);
            if (!string)
                return paramErr;
            // The characters are copied, so the caller's string need not outlive the call. The old
            // selection would not fit the new text, so the caret moves to its end.
            edit->text = CarbonCharactersOf(string);
            edit->selStart = edit->selEnd = int16_t(std::min<size_t>(edit->text.size(), 32767));
            HIViewSetNeedsDisplay(control, true);
            return noErr;
        }
        case kControlEditTextSelectionTag: {
            if (size != sizeof(ControlEditTextSelectionRec))
                return errDataSizeMismatch;
            // The record is stored as given and then clamped, so out-of-range offsets are
            // adjusted, not refused: -1 becomes 0.
            auto rec = *static_cast<const ControlEditTextSelectionRec*>(data);
            edit->selStart = rec.selStart;
            edit->selEnd = rec.selEnd;
            clampSelection(*edit);
            return noErr;
        }
        case kControlFontStyleTag:
            if (size != sizeof(ControlFontStyleRec))
                return errDataSizeMismatch;
            edit->style = *static_cast<const ControlFontStyleRec*>(data);
            return noErr;
        default:
            return errDataNotSupported;
    }
}

OSStatus GetControlData(ControlRef control, ControlPartCode, ResType tag, size_t bufferSize,
                        void* data, size_t* actualSize) {
    EditText* edit = editOf(control);
    if (!edit)
        return CarbonGetStandardControlData(control, tag, bufferSize, data, actualSize);
    // Reports the size before looking at the buffer, so a caller may pass null data to learn how
    // much room is needed, and still gets the size when its buffer is too small.
    auto copy = [&](const void* from, size_t size) -> OSStatus {
        if (actualSize)
            *actualSize = size;
        if (!data)
            return OSStatus(noErr);
        if (bufferSize < size)
            return OSStatus(errDataSizeMismatch);
        std::copy_n(static_cast<const uint8_t*>(from), size, static_cast<uint8_t*>(data));
        return OSStatus(noErr);
    };
    switch (tag) {
        case kControlEditTextSingleLineTag: {
            uint8_t single = edit->singleLine;
            return copy(&single, 1);
        }
        case kControlEditTextCFStringTag: {
            // Checked before the string is created, so the copy below cannot fail and leave the
            // new string without an owner.
            if (data && bufferSize < sizeof(CFStringRef))
                return errDataSizeMismatch;
            CFStringRef string = CFStringCreateWithCharacters(
                nullptr, reinterpret_cast<const UniChar*>(edit->text.data()),
                CFIndex(edit->text.size()));
            if (!string)
                return memFullErr;
            OSStatus status = copy(&string, sizeof string);
            // A size query hands no string out, so the temporary one is released here. Otherwise
            // the caller owns it.
            if (!data)
                CFRelease(string);
            return status;
        }
        case kControlEditTextSelectionTag: {
            ControlEditTextSelectionRec rec{edit->selStart, edit->selEnd};
            return copy(&rec, sizeof rec);
        }
        case kControlFontStyleTag:
            return copy(&edit->style, sizeof edit->style);
        default:
            return errDataNotSupported;
    }
}

OSStatus HIViewSetTextFont(HIViewRef view, ControlPartCode, CTFontRef font) {
    EditText* edit = editOf(view);
    if (!edit)
        return CarbonTextViewSetFont(view, font);
    // The new font is retained before the old one is released, so setting the same font again
    // cannot free it in between. Null clears the font, and drawing returns to the style record.
    if (font)
        CFRetain(font);
    if (edit->font)
        CFRelease(edit->font);
    edit->font = font;
    return noErr;
}

// The returned font is borrowed; the field keeps its reference. Null means no font was set or the
// view is not an edit field.
CTFontRef HIViewGetTextFont(HIViewRef view, ControlPartCode) {
    EditText* edit = editOf(view);
    return edit ? edit->font : nullptr;
}

OSStatus HIViewSetTextHorizontalFlush(HIViewRef view, ControlPartCode,
                                      HIThemeTextHorizontalFlush flush) {
    EditText* edit = editOf(view);
    if (!edit)
        return errUnknownControl;
    edit->flush = flush;
    return noErr;
}

OSStatus HIViewGetTextHorizontalFlush(HIViewRef view, ControlPartCode,
                                      HIThemeTextHorizontalFlush* outFlush) {
    EditText* edit = editOf(view);
    // A view that is not an edit field is reported ahead of a null output pointer.
    if (!edit || !outFlush)
        return edit ? OSStatus(paramErr) : OSStatus(errUnknownControl);
    *outFlush = edit->flush;
    return noErr;
}

bool CarbonEditTextIsPassword(ControlRef control) {
    EditText* edit = editOf(control);
    return edit && edit->password;
}

bool CarbonEditTextIsSingleLine(ControlRef control) {
    EditText* edit = editOf(control);
    return edit && edit->singleLine;
}

OSStatus HIViewSetNeedsDisplay(HIViewRef view, bool needsDisplay) {
    if (!view)
        return paramErr;
    // Covers the whole view in its own coordinates, hence the zero origin with the frame's size.
    HIRect bounds{{0, 0}, view->frame.size};
    return HIViewSetNeedsDisplayInRect(view, &bounds, needsDisplay);
}

// Null clears the focus window; an invalid window is refused and the previous choice stays.
OSStatus SetUserFocusWindow(WindowRef window) {
    if (window && !IsValidWindowPtr(window))
        return errInvalidWindowRef;
    userFocusWindow() = window;
    return noErr;
}

// The window may have been closed since it was set, so a stale pointer is answered as null.
WindowRef GetUserFocusWindow() {
    WindowRef window = userFocusWindow();
    return window && IsValidWindowPtr(window) ? window : nullptr;
}
