/*
 * Runs a text editor for a UPlatformControl as an HITextView inside an HIScrollView, and edits
 * through the text view's TXNObject. The constructor builds both views and installs events on the
 * text view for clicks and cursor tracking. takeFocus installs the same function on the window for
 * menu and service events, and releaseFocus or the destructor removes it. Text goes in through
 * stringOf and charactersOf and comes out through appendText, as UTF-16 in the TXNObject both
 * ways. A view that cannot be made leaves a null pointer, and calls that need it have no effect.
 */
#include "frame/mac/carbon/carbontexteditor.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "base/fbuffer.h"
#include "base/fstring.h"
#include "carbon/carbondrag.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/carbon/ucarboneventhandler.h"
#include "frame/mac/cocoatexteditor.h"
#include "gui/controls/uplatformcontrol.h"
#include "gui/graphics/cgcolorsupport.h"
#include "gui/graphics/ufont.h"
#include "gui/views/ucursor.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The text as a CFString: 16-bit text, or 8-bit text in the process's code
// page.
CFStringRef stringOf(const void* text, bool wide) {
    // The flag alone decides how the untyped pointer is read, so it must match the data. Both
    // forms are read up to their terminating zero.
    if (wide)
        return String(static_cast<const char16*>(text)).toCFString();
    String converted(static_cast<const char*>(text));
    converted.widen(0);
    return converted.toCFString();
}

// The result is in UTF-16 units, so a character outside the 16-bit range counts as two. A null
// string gives an empty text, which lets callers pass on a failed conversion.
std::u16string charactersOf(CFStringRef string) {
    CFIndex length = string ? CFStringGetLength(string) : 0;
    std::u16string text(size_t(length), u'\0');
    if (length)
        CFStringGetCharacters(string, CFRange{0, length}, reinterpret_cast<UniChar*>(text.data()));
    return text;
}

// Does nothing when the platform has no event handler.
void setEditingFocus(bool on) {
    if (UCarbonEventHandler* handler = UCarbonEventHandler::fromPlatform())
        handler->setEditingFocus(on);
}

// Installed with the text view and kept until the destructor. The count 3 is written out at the
// installation, so a new entry needs that number raised as well.
const EventTypeSpec kTextViewEvents[] = {{kEventClassControl, kEventControlClick},
                                         {kEventClassControl, kEventControlTrackingAreaEntered},
                                         {kEventClassControl, kEventControlTrackingAreaExited}};
// Installed on the window only from takeFocus to releaseFocus. The count 8 is written out in
// takeFocus and must follow this table.
const EventTypeSpec kWindowEvents[] = {
    {kEventClassMenu, kEventMenuBeginTracking},  {kEventClassMenu, kEventMenuEndTracking},
    {kEventClassService, kEventServiceGetTypes}, {kEventClassService, kEventServiceCopy},
    {kEventClassService, kEventServicePaste},    {kEventClassKeyboard, kEventRawKeyRepeat},
    {kEventClassKeyboard, kEventRawKeyDown},     {kEventClassKeyboard, kEventRawKeyUp}};

// Copies the 'utxt' flavour from one scrap to another; false when the
// first has none.
bool copyUnicodeFlavor(ScrapRef from, ScrapRef to) {
    // Asks for the size first, so the buffer can be made to fit. The second call writes size
    // again, and that value is the one handed to PutScrapFlavor.
    Size size = 0;
    if (!from || !to || GetScrapFlavorSize(from, kScrapFlavorTypeUnicode, &size) != noErr)
        return false;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (GetScrapFlavorData(from, kScrapFlavorTypeUnicode, &size, bytes.data()) != noErr)
        return false;
    return PutScrapFlavor(to, kScrapFlavorTypeUnicode, kScrapFlavorMaskNone, size, bytes.data()) ==
           noErr;
}

}  // namespace

CarbonTextEditor::CarbonTextEditor(UPlatformControl* view, const URect& frame) : editorView(view) {
    // Without a view the style is 0: no wrapping, small scroll bars and no spell checking.
    const int32 style = view ? view->getStyle() : 0;
    const bool wrap = (style & kWrap) != 0;
    // wrap picks the scroll options, the frame options and, further down, the word-wrap state. The
    // three describe one choice and have to change together.
    const OptionBits scrollOptions = wrap ? 5 : 7;
    const TXNFrameOptions frameOptions = wrap ? 0x20808 : 0x2000C;
    HIRect bounds = CGRectMake(float(frame.left), float(frame.top), float(frame.right - frame.left),
                               float(frame.bottom - frame.top));
    if (HIScrollViewCreate(scrollOptions, &scrollView) == noErr && scrollView) {
        if (!(style & kRegularScrollBars)) {
            // Small scroll bars are the default; kRegularScrollBars leaves the size the scroll
            // view was created with.
            uint16_t small = kControlSizeSmall;
            SetControlData(scrollView, kControlEntireControl, kControlSizeTag, sizeof small,
                           &small);
        }
        if (CarbonWindow* carbon = CarbonWindow::ofWindow(view ? view->getWindow() : nullptr))
            carbon->addSubview(scrollView);
        HIViewSetFrame(scrollView, &bounds);
        HIViewSetVisible(scrollView, true);
        // With auto-hide off the bars stay in view even when the whole text fits.
        HIScrollViewSetScrollBarAutoHide(scrollView, false);
        // From here on bounds is the inside of the scroll view and no longer its place in the
        // window. A frame with left 10, top 20, right 210 and bottom 120 becomes origin 0, 0 and
        // size 200 by 100, which the text view is then created with.
        HIViewGetBounds(scrollView, &bounds);
    } else {
        scrollView = nullptr;
    }
    if (HITextViewCreate(&bounds, 0, frameOptions, &textView) != noErr || !textView) {
        textView = nullptr;
        // Nothing below may run without a text view: there is no TXNObject to set up and no event
        // target. A scroll view made above stays, and the destructor still removes it.
        return;
    }
    // The object belongs to the text view. It is not disposed of separately, and must not be used
    // once the view is gone.
    textObject = HITextViewGetTXNObject(textView);
    if (scrollView)
        HIViewAddSubview(scrollView, textView);
    HIViewSetVisible(textView, true);
    if (!wrap) {
        TXNControlTag tag = kTXNWordWrapStateTag;
        TXNControlData data{};
        // Sent only when kWrap is off, to keep long lines from breaking at the width of the view.
        data.uValue = kTXNNoAutoWrap;
        TXNSetTXNObjectControls(textObject, false, 1, &tag, &data);
    }
    TXNActivate(textObject, frameID, kScrollBarsAlwaysActive);
    InstallEventHandler(HIViewGetEventTarget(textView), events, 3, kTextViewEvents, this,
                        &textHandler);
    if (style & kSpellChecking)
        TXNSetCommandEventSupport(textObject, 0xC);
    // The null shape covers the whole text view; the cursor change in events depends on this area.
    HIViewNewTrackingArea(textView, nullptr, 0, nullptr);
}

CarbonTextEditor::~CarbonTextEditor() {
    // The handlers go first because they hold this object as their data. The window handler is
    // still there if the editor is destroyed without a releaseFocus.
    if (windowHandler)
        RemoveEventHandler(windowHandler);
    windowHandler = nullptr;
    if (textHandler)
        RemoveEventHandler(textHandler);
    WindowRef window = textView ? HIViewGetWindow(textView) : nullptr;
    ControlRef focus = nullptr;
    // Has to happen while the text view is still in the window, since HIViewGetWindow finds none
    // after the removal below. A focus that has moved to another control is left alone.
    if (window && GetKeyboardFocus(window, &focus) == noErr && focus == textView)
        SetKeyboardFocus(window, nullptr, 0);
    if (scrollView) {
        HIViewRemoveFromSuperview(scrollView);
        HIObjectRelease(scrollView);
        // The text view leaves the window along with the scroll view, but the reference from its
        // own creation remains and needs its own release.
        if (textView)
            HIObjectRelease(textView);
    } else if (textView) {
        HIViewRemoveFromSuperview(textView);
        HIObjectRelease(textView);
    }
}

int32 CarbonTextEditor::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatformControl::iid) {
        // Each branch hands out a different base of the same object, so the two interface pointers
        // may differ and one cannot stand in for the other. Each success adds a reference that the
        // caller has to drop.
        addReference();
        *obj = static_cast<IPlatformControl*>(this);
        return kResultOk;
    }
    if (iid == IPlatformTextEditorControl::iid) {
        addReference();
        *obj = static_cast<IPlatformTextEditorControl*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

// Asks the view on each call instead of keeping the window, so the answer follows the view. It is
// null while the view has no window.
WindowRef CarbonTextEditor::nativeWindow() const {
    UWindow* window = editorView ? editorView->getWindow() : nullptr;
    return window ? static_cast<WindowRef>(window->getNativeWindow()) : nullptr;
}

// --- The control contract ---------------------------------------------------------------------

void CarbonTextEditor::setEnabled(bool enabled) {
    if (textView)
        HIViewSetActivated(textView, enabled);
}

void CarbonTextEditor::setFrame(const URect& rect) {
    if (!scrollView)
        return;
    HIRect frame = CGRectMake(float(rect.left), float(rect.top), float(rect.right - rect.left),
                              float(rect.bottom - rect.top));
    HIViewSetFrame(scrollView, &frame);
    // The text view fills the scroll view.
    if (textView) {
        // Read after the scroll view has taken its new frame; bounds read earlier would give the
        // text view the old size.
        HIRect inside;
        HIViewGetBounds(scrollView, &inside);
        HIViewSetFrame(textView, &inside);
    }
}

void CarbonTextEditor::invalidRect(const URect& rect) {
    if (!scrollView)
        return;
    HIRect r = CGRectMake(float(rect.left), float(rect.top), float(rect.right - rect.left),
                          float(rect.bottom - rect.top));
    HIViewSetNeedsDisplayInRect(scrollView, &r, true);
}

void CarbonTextEditor::takeFocus() {
    if (!textView)
        return;
    WindowRef window = nativeWindow();
    SetUserFocusWindow(window);
    SetKeyboardFocus(window, textView, kControlEditTextPart);
    // The test keeps a second takeFocus, without a release between, from installing events twice
    // and overwriting the only reference to the first installation.
    if (!windowHandler && window)
        InstallEventHandler(GetWindowEventTarget(window), events, 8, kWindowEvents, this,
                            &windowHandler);
    setEditingFocus(true);
}

void CarbonTextEditor::releaseFocus() {
    if (!textView)
        return;
    WindowRef window = nativeWindow();
    ControlRef focus = nullptr;
    // Only a focus the editor still holds is taken away.
    if (window && GetKeyboardFocus(window, &focus) == noErr && focus == textView)
        SetKeyboardFocus(window, textView, 0);
    // The handler must not outlast the focus: on the window it turns the editing focus back on
    // when a menu closes, which would be wrong for an editor that has given the focus up.
    if (windowHandler) {
        RemoveEventHandler(windowHandler);
        windowHandler = nullptr;
    }
    setEditingFocus(false);
}

// --- The editing contract
// -------------------------------------------------------------------------

void CarbonTextEditor::setBackgroundColor(const UColor& color) {
    if (!textView)
        return;
    CGColorRef made = createCGColor(color, 1.0f);
    HITextViewSetBackgroundColor(textView, made);
    if (made)
        CGColorRelease(made);
}

void CarbonTextEditor::setFont(const UFont& font) {
    if (!textView)
        return;
    CFObject<CTFontRef> made(createEditorFont(font));
    // A font that cannot be made leaves the current one in place.
    if (CTFontRef chosen = made)
        HIViewSetTextFont(textView, kControlEntireControl, chosen);
}

int32 CarbonTextEditor::getTextLength() {
    return textObject ? int32(TXNDataSize(textObject)) : 0;
}

// Replaces the whole text, since the range runs from the start offset to the end offset. A null
// pointer or a failed conversion changes nothing, so clearing takes an empty string, not null.
void CarbonTextEditor::setText(const void* text, bool wide) {
    if (!textObject || !text)
        return;
    CFObject<CFStringRef> string(stringOf(text, wide));
    if (!static_cast<CFStringRef>(string))
        return;
    std::u16string characters = charactersOf(string);
    // The length is passed in bytes: "abc" has 3 units and goes over as 6 bytes. An empty text is
    // passed as null data of size 0, which replaces everything with nothing.
    if (characters.empty())
        TXNSetData(textObject, kTXNUnicodeTextData, nullptr, 0, kTXNStartOffset, kTXNEndOffset);
    else
        TXNSetData(textObject, kTXNUnicodeTextData, characters.data(),
                   characters.size() * sizeof(char16_t), kTXNStartOffset, kTXNEndOffset);
}

// Shared by getText, with the full range, and getSelectedText, with the selection. It adds to out
// and does not clear it. If the range cannot be read, out stays as it was, without even a
// terminator.
void CarbonTextEditor::appendText(Buffer& out, TXNOffset start, TXNOffset end) {
    Handle data = nullptr;
    if (TXNGetDataEncoded(textObject, start, end, &data, kTXNUnicodeTextData) != noErr || !data)
        return;
    // A handle points to a pointer to the data, hence *data. Its size is in bytes, so 10 bytes
    // make 5 units.
    CFStringRef string = CFStringCreateWithCharacters(
        nullptr, reinterpret_cast<const UniChar*>(*data), CFIndex(GetHandleSize(data) / 2));
    if (string) {
        String text;
        if (text.fromCFString(string) && text.chars16())
            out.appendString(text);
        else
            out.appendChar16(0);  // the empty text: its terminator alone
        CFRelease(string);
    }
    // TXNGetDataEncoded allocates the handle for its caller, so it is disposed of whether or not a
    // string could be made from it.
    DisposeHandle(data);
}

void CarbonTextEditor::getText(Buffer& out, bool) {
    if (textObject)
        appendText(out, kTXNStartOffset, kTXNEndOffset);
}

void CarbonTextEditor::setSelection(int32 start, int32 end) {
    if (textObject)
        TXNSetSelection(textObject, TXNOffset(start), TXNOffset(end));
}

bool CarbonTextEditor::getSelection(int32& start, int32& end) {
    if (!textObject)
        return false;
    TXNOffset from = 0, to = 0;
    TXNGetSelection(textObject, &from, &to);
    start = int32(from);
    end = int32(to);
    return true;
}

// True means that there is an editor to ask, not that something is selected; an empty selection
// goes to appendText as a range with equal ends.
bool CarbonTextEditor::getSelectedText(Buffer& out) {
    if (!textView || !textObject)
        return false;
    TXNOffset from = 0, to = 0;
    TXNGetSelection(textObject, &from, &to);
    appendText(out, from, to);
    return true;
}

// A selection with equal ends is a caret, so an existing selection is dropped by this call.
void CarbonTextEditor::setCaret(int32 position) {
    if (textObject)
        TXNSetSelection(textObject, TXNOffset(position), TXNOffset(position));
}

// With a selection its start counts: 4 to 9 gives 4. find begins its search at this position.
int32 CarbonTextEditor::getCaret() {
    if (!textObject)
        return 0;
    TXNOffset from = 0, to = 0;
    TXNGetSelection(textObject, &from, &to);
    return int32(from);
}

// Selects the first match between the caret position and the end of the text. An empty search text
// and a search without a match also return true; false means only that there is no text object.
bool CarbonTextEditor::find(const char16* text, int32 options, int32) {
    if (!textObject)
        return false;
    std::u16string characters;
    if (text) {
        CFObject<CFStringRef> string(String(text).toCFString());
        characters = charactersOf(string);
    }
    if (characters.empty())
        return true;
    // match holds a bare pointer into characters, which therefore has to live until TXNFind
    // returns.
    TXNMatchTextRecord match{characters.data(), SInt32(characters.size()),
                             kTextEncodingUnicodeDefault};
    TXNMatchOptions matchOptions = 0;
    // The two options work in opposite directions: kMatchCase keeps a bit from being set,
    // kWholeWord sets one. With options 0 the search ignores case and also finds parts of words.
    if (!(options & kMatchCase))
        matchOptions |= kTXNIgnoreCaseMask;
    if (options & kWholeWord)
        matchOptions |= kTXNEntireWordMask;
    // Preset to a marker instead of an offset, so the test after TXNFind can tell a match from
    // none. Without a match the selection stays where it was.
    TXNOffset start = kTXNUseCurrentSelection, end = kTXNUseCurrentSelection;
    TXNFind(textObject, &match, kTXNUnicodeTextData, matchOptions, TXNOffset(getCaret()),
            kTXNEndOffset, nullptr, 0, &start, &end);
    if (start != kTXNUseCurrentSelection) {
        setSelection(int32(start), int32(end));
        TXNShowSelection(textObject, false);
    }
    return true;
}

// Names must match exactly, including capitals and the space in "Select All". True means the name
// is known, not that the text changed: a Paste with nothing to paste gives true as well. An
// unknown name returns false before the redraw.
bool CarbonTextEditor::doCommand(const char* name) {
    if (!textObject || !name)
        return false;
    const std::string_view command(name);
    if (command == "Undo") {
        TXNUndo(textObject);
    } else if (command == "Redo") {
        TXNRedo(textObject);
    } else if (command == "Cut") {
        // The text object cuts and copies into a private scrap of its own. The conversion
        // afterwards makes that content public, and the clear beforehand removes what the public
        // scrap held.
        ClearCurrentScrap();
        TXNCut(textObject);
        TXNConvertToPublicScrap();
    } else if (command == "Copy") {
        ClearCurrentScrap();
        TXNCopy(textObject);
        TXNConvertToPublicScrap();
    } else if (command == "Paste") {
        if (TXNIsScrapPastable()) {
            // The way back: TXNPaste reads the private scrap, so the public content has to be
            // brought in first.
            TXNConvertFromPublicScrap();
            TXNPaste(textObject);
        }
    } else if (command == "Select All") {
        TXNSelectAll(textObject);
    } else {
        return false;
    }
    if (textView)
        HIViewSetNeedsDisplay(textView, true);
    return true;
}

// --- Events
// --------------------------------------------------------------------------------------------

OSStatus CarbonTextEditor::serviceEvent(UInt32 kind, EventRef event) {
    // The selection is read up front because it decides whether the editor has text to offer to a
    // service.
    TXNOffset from = 0, to = 0;
    TXNGetSelection(textObject, &from, &to);
    const bool selected = from != to;
    switch (kind) {
        case kEventServiceGetTypes: {
            CFObject<CFStringRef> type(CreateTypeStringWithOSType(kTXNUnicodeTextData));
            CFMutableArrayRef copyTypes = nullptr, pasteTypes = nullptr;
            // Copying is offered only with a selection, pasting at any time. Both arrays come with
            // the event and are filled in place, so the event itself carries the types back.
            if (selected &&
                GetEventParameter(event, kEventParamServiceCopyTypes, typeCFMutableArrayRef,
                                  nullptr, sizeof copyTypes, nullptr, &copyTypes) == noErr)
                CFArrayAppendValue(copyTypes, static_cast<CFStringRef>(type));
            if (GetEventParameter(event, kEventParamServicePasteTypes, typeCFMutableArrayRef,
                                  nullptr, sizeof pasteTypes, nullptr, &pasteTypes) == noErr)
                CFArrayAppendValue(pasteTypes, static_cast<CFStringRef>(type));
            return noErr;
        }
        case kEventServiceCopy: {
            // With nothing selected the event is passed on, so another handler may answer it.
            if (!selected)
                return eventNotHandledErr;
            TXNConvertToPublicScrap();
            TXNCopy(textObject);
            ScrapRef current = nullptr, service = nullptr;
            GetCurrentScrap(&current);
            if (GetEventParameter(event, kEventParamScrapRef, typeScrapRef, nullptr, sizeof service,
                                  nullptr, &service) == noErr)
                copyUnicodeFlavor(current, service);
            return noErr;
        }
        case kEventServicePaste: {
            ScrapRef current = nullptr, service = nullptr;
            if (GetEventParameter(event, kEventParamScrapRef, typeScrapRef, nullptr, sizeof service,
                                  nullptr, &service) == noErr) {
                // The service's text travels through the current scrap, where
                // TXNConvertFromPublicScrap looks for it, so the clipboard's earlier content is
                // replaced. The clear comes before GetCurrentScrap because it makes scrap
                // references obtained earlier stale.
                ClearCurrentScrap();
                GetCurrentScrap(&current);
                copyUnicodeFlavor(service, current);
            }
            TXNConvertFromPublicScrap();
            if (TXNIsScrapPastable())
                TXNPaste(textObject);
            if (textView)
                HIViewSetNeedsDisplay(textView, true);
            return noErr;
        }
        default:
            return eventNotHandledErr;
    }
}

// Serves both installations, with data as the editor; the event class tells what to do. Whatever
// has no branch here returns eventNotHandledErr, so typed keys go on to the text view's own
// handling.
OSStatus CarbonTextEditor::events(EventHandlerCallRef, EventRef event, void* data) {
    auto* self = static_cast<CarbonTextEditor*>(data);
    if (!self)
        return eventNotHandledErr;
    const OSType eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassControl) {
        if (kind == kEventControlClick) {
            UDesktop* desktop = UDesktop::peekInstance();
            // Brings the framework's focus in line with the click, unless the view already is the
            // temporary focus view.
            if (desktop && self->editorView && desktop->getTemporaryFocusView() != self->editorView)
                desktop->setFocusView(self->editorView);
            // Reported as not handled so the text view still gets the click and can place the
            // caret.
            return eventNotHandledErr;
        }
        if (kind == kEventControlTrackingAreaEntered) {
            SetThemeCursor(kThemeIBeamCursor);
            return noErr;
        }
        if (kind == kEventControlTrackingAreaExited) {
            if (UDesktop* desktop = UDesktop::peekInstance())
                desktop->getCurrentPlatformCursor();
            else
                UCursor::setCursorByName("arrow");
            return noErr;
        }
        return eventNotHandledErr;
    }
    if (eventClass == kEventClassMenu) {
        // The editing focus is off while a menu is open and comes back when tracking ends.
        if (kind == kEventMenuBeginTracking)
            setEditingFocus(false);
        else if (kind == kEventMenuEndTracking)
            setEditingFocus(true);
        return eventNotHandledErr;
    }
    // serviceEvent uses textObject without a test of its own, so the check has to be made here.
    if (eventClass == kEventClassService && self->textObject)
        return self->serviceEvent(kind, event);
    return eventNotHandledErr;
}

}  // namespace Kestrovan
