/*
 * Implements Carbon's text objects, HIViews for text and scrolling, and the scrap calls on top of
 * AppKit-style classes. A text view's class handler builds a TextView record and its text object
 * when the HIObject is constructed; draw, track and raw key events then arrive with that record
 * and are passed to an NSTextView subclass. The TXN calls act on the same text object, with
 * offsets counted in UTF-16 units and clamped to the text. The create functions register their
 * class before making the first instance, since the handler is what supplies the record they go on
 * to fill. Scraps wrap an NSPasteboard, where Unicode text is kept as UTF-8 and converted to
 * 16-bit units for callers.
 */
#include "carbon/carbontextengine.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "appkit/nscolor.h"
#include "appkit/nsevent.h"
#include "appkit/nsfont.h"
#include "appkit/nspasteboard.h"
#include "appkit/nsstringobject.h"
#include "appkit/nstextview.h"
#include "appkit/nsundomanager.h"
#include "carbon/carbonobjects.h"

// --- Text objects
// ------------------------------------------------------------------------------------

namespace {

// The window-system text view that edits and draws a text object's text,
// with an undo history of its own.
class EngineTextView : public NSTextView {
public:
    // The manager is created here with one reference, which the destructor gives back, so its
    // history lasts exactly as long as this view.
    explicit EngineTextView(NSRect frame) : NSTextView(frame), undo(new NSUndoManager) {}
    ~EngineTextView() override { undo->release(); }
    // TXNUndo and TXNRedo reach the history through this override, which keeps one text object's
    // steps apart from another's.
    NSUndoManager* undoManager() override { return undo; }

private:
    NSUndoManager* undo;
};

}  // namespace

// State behind a TXNObject. In a text view it is created on construct and deleted on destruct, so
// a pointer from HITextViewGetTXNObject must not be used after its view is gone.
struct OpaqueTXNObject {
    EngineTextView* text = nullptr;
    TXNFrameOptions frameOptions = 0;
    TXNCommandEventSupportOptions commands = 0;
    // Changing this field has no effect on layout until applyWrap carries it to the text
    // container.
    UInt32 wrapState = kTXNAutoWrap;
    TXNScrollBarState scrollBars = kScrollBarsNotAlwaysActive;
    // The offset last scrolled to by TXNShowSelection, or kTXNUseCurrentSelection before the first
    // such call.
    TXNOffset shown = kTXNUseCurrentSelection;
};

namespace {

// Turns an offset past the end into the end of the text. Callers clamp both ends and then raise
// the second to at least the first, so a reversed range becomes empty instead of underflowing: in
// a text of 5 units, start 4 and end 2 give 4 to 4.
NSUInteger clampOffset(TXNObject object, TXNOffset offset) {
    return std::min<NSUInteger>(offset, object->text->string().size());
}

// Carries wrapState over to the layout. When wrapping, the container follows the view's width;
// otherwise it is made as large as a float allows, so lines do not break at the view's edge, and
// the view may grow sideways to hold them.
void applyWrap(TXNObject object) {
    const bool wrap = object->wrapState == kTXNAutoWrap;
    EngineTextView* text = object->text;
    text->textContainer()->setWidthTracksTextView(wrap);
    text->textContainer()->setContainerSize(wrap ? NSSize{0, 0} : NSSize{FLT_MAX, FLT_MAX});
    text->setHorizontallyResizable(!wrap);
}

// Decides word boundaries for TXNFind, one UTF-16 unit at a time. The underscore counts as part of
// a word, so "cat" in "cat_1" is not an entire word.
bool isWordChar(char16_t c) {
    return u_isalnum(c) || c == u'_';
}

}  // namespace

OSStatus TXNSetTXNObjectControls(TXNObject object, bool clearAll, UInt32 count,
                                 const TXNControlTag tags[], const TXNControlData data[]) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    // The reset comes before the tags are read, so a wrap tag in the same call wins over it.
    if (clearAll)
        object->wrapState = kTXNAutoWrap;
    for (UInt32 i = 0; i < count; ++i) {
        if (tags[i] != kTXNWordWrapStateTag)
            return errDataNotSupported;
        // Any value other than kTXNNoAutoWrap is stored as kTXNAutoWrap, so the field holds just
        // these two states.
        object->wrapState = data[i].uValue == kTXNNoAutoWrap ? kTXNNoAutoWrap : kTXNAutoWrap;
    }
    applyWrap(object);
    return noErr;
}

// Fills data in step with tags and stops at the first tag other than word wrap; entries before
// that one have already been written.
OSStatus TXNGetTXNObjectControls(TXNObject object, UInt32 count, const TXNControlTag tags[],
                                 TXNControlData data[]) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    for (UInt32 i = 0; i < count; ++i) {
        if (tags[i] != kTXNWordWrapStateTag)
            return errDataNotSupported;
        data[i].uValue = object->wrapState;
    }
    return noErr;
}

OSStatus TXNActivate(TXNObject object, TXNFrameID, TXNScrollBarState state) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    object->scrollBars = state;
    return noErr;
}

OSStatus TXNSetCommandEventSupport(TXNObject object, TXNCommandEventSupportOptions options) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    object->commands = options;
    return noErr;
}

// A null object is reported ahead of a null out pointer. The casts give both arms of the
// conditional one type.
OSStatus TXNGetCommandEventSupport(TXNObject object, TXNCommandEventSupportOptions* outOptions) {
    if (!object || !outOptions)
        return object ? OSStatus(paramErr) : OSStatus(kTXNInvalidTXNObjectErr);
    *outOptions = object->commands;
    return noErr;
}

TXNFrameOptions CarbonTXNFrameOptions(TXNObject object) {
    return object ? object->frameOptions : 0;
}

// The size is in bytes, not characters: 5 UTF-16 units give 10.
size_t TXNDataSize(TXNObject object) {
    return object ? object->text->string().size() * sizeof(char16_t) : 0;
}

// Replaces the range start to end with the given UTF-16 data and leaves the caret behind it. With
// "abcdef", start 2, end 4 and the data "X", the text becomes "abXef" and the caret stands at 3.
// Null data is accepted when size is 0, which deletes the range.
OSStatus TXNSetData(TXNObject object, TXNDataType type, const void* data, size_t size,
                    TXNOffset start, TXNOffset end) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    if (type != kTXNUnicodeTextData)
        return errDataNotSupported;
    if (data == nullptr && size)
        return paramErr;
    // A copy is edited and then set as a whole, so the view's own string is not changed until
    // setString.
    std::u16string text = object->text->string();
    const NSUInteger from = clampOffset(object, start);
    const NSUInteger to = std::max(from, clampOffset(object, end));
    // The division rounds down, so an odd last byte is left out. Copying with memcpy means data
    // need not be aligned for char16_t.
    std::u16string with(size / sizeof(char16_t), u'\0');
    if (!with.empty())
        std::memcpy(with.data(), data, with.size() * sizeof(char16_t));
    text.replace(from, to - from, with);
    object->text->setString(text);
    object->text->setSelectedRange(NSMakeRange(from + with.size(), 0));
    object->text->setNeedsDisplay(true);
    return noErr;
}

// Copies the range as UTF-16 into a new handle that passes to the caller. On failure outData holds
// null, as it is cleared before the other checks; an empty range succeeds with a handle of size 0.
OSStatus TXNGetDataEncoded(TXNObject object, TXNOffset start, TXNOffset end, Handle* outData,
                           TXNDataType encoding) {
    if (!outData)
        return paramErr;
    *outData = nullptr;
    if (!object)
        return kTXNInvalidTXNObjectErr;
    if (encoding != kTXNUnicodeTextData)
        return errDataNotSupported;
    const NSUInteger from = clampOffset(object, start);
    const NSUInteger to = std::max(from, clampOffset(object, end));
    Handle handle = NewHandle(Size((to - from) * sizeof(char16_t)));
    if (!handle)
        return memFullErr;
    if (to > from)
        std::memcpy(*handle, object->text->string().data() + from, (to - from) * sizeof(char16_t));
    *outData = handle;
    return noErr;
}

OSStatus TXNSetSelection(TXNObject object, TXNOffset start, TXNOffset end) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    const NSUInteger from = clampOffset(object, start);
    const NSUInteger to = std::max(from, clampOffset(object, end));
    object->text->setSelectedRange(NSMakeRange(from, to - from));
    object->text->setNeedsDisplay(true);
    return noErr;
}

// Without an object both ends are reported as 0, and either out pointer may be null when the
// caller needs one end only.
void TXNGetSelection(TXNObject object, TXNOffset* outStart, TXNOffset* outEnd) {
    NSRange range = object ? object->text->selectedRange() : NSMakeRange(0, 0);
    if (outStart)
        *outStart = TXNOffset(range.location);
    if (outEnd)
        *outEnd = TXNOffset(range.location + range.length);
}

// Scrolls to one end of the selection, not to the whole of it: with the selection 3 to 8, showEnd
// picks 8, otherwise 3. The empty range passed on leaves the selection itself as it is.
void TXNShowSelection(TXNObject object, bool showEnd) {
    if (!object)
        return;
    NSRange range = object->text->selectedRange();
    object->shown = TXNOffset(showEnd ? range.location + range.length : range.location);
    object->text->scrollRangeToVisible(NSMakeRange(object->shown, 0));
}

TXNOffset CarbonTXNShownOffset(TXNObject object) {
    return object ? object->shown : kTXNUseCurrentSelection;
}

// Searches forward from start and reports the first match that lies within the clamped range.
// Finding nothing is not an error: the result is noErr with both offsets set to
// kTXNUseCurrentSelection, so callers must test the offsets. The find callback and its reference
// value are ignored.
OSStatus TXNFind(TXNObject object, const TXNMatchTextRecord* match, TXNDataType type,
                 TXNMatchOptions options, TXNOffset start, TXNOffset end, TXNFindUPP, SInt32,
                 TXNOffset* outStart, TXNOffset* outEnd) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    if (!match || !outStart || !outEnd || match->iTextToMatchLength < 0 ||
        (match->iTextToMatchLength && !match->iTextPtr))
        return paramErr;
    if (type != kTXNUnicodeTextData)
        return errDataNotSupported;
    *outStart = *outEnd = kTXNUseCurrentSelection;
    const std::u16string& all = object->text->string();
    const std::u16string what(static_cast<const char16_t*>(match->iTextPtr),
                              size_t(match->iTextToMatchLength));
    NSUInteger from = clampOffset(object, start);
    const NSUInteger to = std::max(from, clampOffset(object, end));
    const NSUInteger mode =
        (options & kTXNIgnoreCaseMask) ? NSUInteger(NSCaseInsensitiveSearch) : NSUInteger(0);
    // An empty search text skips the loop and so counts as not found.
    while (!what.empty() && from < to) {
        NSRange found = NSStringRangeOfString(all, what, mode, {from, to - from});
        if (found.location == NSNotFound)
            break;
        const NSUInteger after = found.location + found.length;
        // The neighbours are looked up in the whole text, not just the searched range, so a range
        // that starts inside a word does not make the rest of it an entire word. The tests for
        // position 0 and for the end of the text guard the two lookups.
        const bool whole = !(options & kTXNEntireWordMask) ||
                           ((found.location == 0 || !isWordChar(all[found.location - 1])) &&
                            (after >= all.size() || !isWordChar(all[after])));
        if (whole) {
            *outStart = TXNOffset(found.location);
            *outEnd = TXNOffset(after);
            break;
        }
        // A match rejected as part of a word moves the search on by one unit, so overlapping
        // candidates are still seen. For the entire word "cat" in "concat cat", the match at 3
        // fails because of the "n" before it, the search resumes at 4, and the match at 7 gives 7
        // and 10.
        from = found.location + 1;
    }
    return noErr;
}

OSStatus TXNUndo(TXNObject object) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    object->text->undoManager()->undo();
    return noErr;
}

OSStatus TXNRedo(TXNObject object) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    object->text->undoManager()->redo();
    return noErr;
}

OSStatus TXNCut(TXNObject object) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    object->text->cut();
    return noErr;
}

OSStatus TXNCopy(TXNObject object) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    object->text->copy();
    return noErr;
}

OSStatus TXNPaste(TXNObject object) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    object->text->paste();
    return noErr;
}

OSStatus TXNSelectAll(TXNObject object) {
    if (!object)
        return kTXNInvalidTXNObjectErr;
    object->text->selectAll();
    return noErr;
}

// Asks the general pasteboard directly for string data; other flavours put on the scrap do not
// count.
bool TXNIsScrapPastable() {
    return NSPasteboard::generalPasteboard()->hasType(NSStringPboardType);
}

// There is no private scrap here to convert, so this and its counterpart below just report
// success.
OSStatus TXNConvertToPublicScrap() {
    return noErr;
}

OSStatus TXNConvertFromPublicScrap() {
    return noErr;
}

// --- Scroll views and text views
// -----------------------------------------------------------------------

namespace {

// The record of a scroll view, made by scrollClassHandler on construct and found again through
// scrollOf.
struct ScrollView {
    OptionBits options = 0;
    bool autoHide = false;
};

// The record of a text view. It owns the text object and holds a reference on the background
// colour; the view pointer is a plain back link, valid because the record is deleted when the view
// is destructed. A null background is drawn as white.
struct TextView {
    HIViewRef view = nullptr;
    TXNObject object = nullptr;
    CGColorRef background = nullptr;
};

// The string is created on first use and kept for good, so registering, creating and casting share
// one class ID.
CFStringRef scrollClassID() {
    static CFStringRef id = CFStringCreateWithCString(nullptr, "org.kestrovan.carbon.scrollview",
                                                      kCFStringEncodingUTF8);
    return id;
}

CFStringRef textClassID() {
    static CFStringRef id =
        CFStringCreateWithCString(nullptr, "org.kestrovan.carbon.textview", kCFStringEncodingUTF8);
    return id;
}

// Gives null for a view of another class, which the public calls use as their check of the view's
// kind.
ScrollView* scrollOf(HIViewRef view) {
    return static_cast<ScrollView*>(HIObjectDynamicCast(view, scrollClassID()));
}

TextView* textOf(HIViewRef view) {
    return static_cast<TextView*>(HIObjectDynamicCast(view, textClassID()));
}

// Reads the new view out of a construct event. This has to happen before the handler stores its
// own record, because that goes into the same parameter.
HIViewRef constructed(EventRef event) {
    HIViewRef view = nullptr;
    GetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, nullptr, sizeof view,
                      nullptr, &view);
    return view;
}

// The scroll view: a frame, and a scroll-bar track at the right (and the
// bottom) for the options it was made with.
OSStatus scrollClassHandler(EventHandlerCallRef, EventRef event, void* data) {
    const OSType eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassHIObject && kind == kEventHIObjectConstruct) {
        constructed(event);
        auto* scroll = new ScrollView;
        // The pointer stored here is what the toolbox hands back as data with later events of this
        // instance, including the destruct that deletes it.
        SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof scroll, &scroll);
        return noErr;
    }
    auto* scroll = static_cast<ScrollView*>(data);
    if (eventClass == kEventClassHIObject && kind == kEventHIObjectDestruct) {
        delete scroll;
        return noErr;
    }
    return eventNotHandledErr;
}

// Gives the inner text view the HIView's current size at origin 0. It starts out as 1 by 1 and is
// not told of resizes, so drawing, clicks and typing each call this first; otherwise lines would
// wrap and clicks would land by an old size.
void syncTextFrame(TextView& t) {
    t.object->text->setFrame(CGRectMake(0, 0, t.view->frame.size.width, t.view->frame.size.height));
}

// Draws the text object: the background, then the window-system text view.
void drawText(TextView& t, CGContextRef context) {
    syncTextFrame(t);
    const CGRect all = CGRectMake(0, 0, t.view->frame.size.width, t.view->frame.size.height);
    const CGFloat* c = t.background ? CGColorGetComponents(t.background) : nullptr;
    if (c)
        CGContextSetRGBFillColor(context, c[0], c[1], c[2], c[3]);
    else
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, all);
    // The text view draws into the current graphics context, so the event's context is made
    // current just for this call and the pop must match the push.
    NSGraphicsContext::push(context, nullptr);
    t.object->text->drawRect(all);
    NSGraphicsContext::pop();
    CGContextSetRGBStrokeColor(context, 0.55, 0.55, 0.55, 1);
    CGContextSetLineWidth(context, 1);
    // The half-unit inset keeps the line of width 1 inside the view: at a width of 100 it runs
    // from 0.5 to 99.5 and covers 0 to 1 and 99 to 100.
    CGContextStrokeRect(context, CGRectMake(0.5, 0.5, all.size.width - 1, all.size.height - 1));
}

// A raw key as the window-system text view types it.
OSStatus typeKey(TextView& t, EventRef event) {
    char character = 0;
    UInt32 code = 0, modifiers = 0;
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                      nullptr, &modifiers);
    // A key without a character is left unhandled, so other handlers can still take it. The same
    // goes for command and control combinations below, which are thus not typed as text.
    if (!character)
        return eventNotHandledErr;
    if (modifiers & (cmdKey | controlKey))
        return eventNotHandledErr;
    NSUInteger flags = (modifiers & shiftKey) ? NSUInteger(NSShiftKeyMask) : NSUInteger(0);
    // The step through uint8_t prevents sign extension: where char is signed, the byte 0xE9 would
    // otherwise widen to 0xFFE9 instead of 0x00E9.
    std::u16string typed(1, char16_t(uint8_t(character)));
    NSEvent* key = NSEvent::keyEventWithType(NSKeyDown, {0, 0}, flags, 0, 0, typed, typed, false,
                                             static_cast<unsigned short>(code));
    syncTextFrame(t);
    t.object->text->keyDown(key);
    HIViewSetNeedsDisplay(t.view, true);
    return noErr;
}

// Handles the life and the input of a text view. Construct is dealt with before data is looked at,
// because the record does not exist yet; every later branch needs it, hence the null check between
// them.
OSStatus textClassHandler(EventHandlerCallRef, EventRef event, void* data) {
    const OSType eventClass = GetEventClass(event);
    const UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassHIObject && kind == kEventHIObjectConstruct) {
        HIViewRef view = constructed(event);
        auto* text = new TextView;
        text->view = view;
        text->object = new OpaqueTXNObject;
        text->object->text = new EngineTextView(CGRectMake(0, 0, 1, 1));
        text->object->text->setVerticallyResizable(true);
        text->object->text->setRichText(false);
        text->object->text->setAllowsUndo(true);
        // Marks the view as one that follows clicks itself; the track branch below answers them.
        view->tracksClicks = true;
        SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof text, &text);
        return noErr;
    }
    auto* text = static_cast<TextView*>(data);
    if (!text)
        return eventNotHandledErr;
    if (eventClass == kEventClassHIObject && kind == kEventHIObjectDestruct) {
        // The inner view is released before the text object that points to it is deleted, and the
        // record goes last because the other pointers are read from it.
        text->object->text->release();
        delete text->object;
        if (text->background)
            CGColorRelease(text->background);
        delete text;
        return noErr;
    }
    if (eventClass == kEventClassControl && kind == kEventControlDraw) {
        CGContextRef context = nullptr;
        if (GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr,
                              sizeof context, nullptr, &context) != noErr ||
            !context)
            return eventNotHandledErr;
        drawText(*text, context);
        return noErr;
    }
    if (eventClass == kEventClassControl && kind == kEventControlTrack) {
        // The press puts the insertion point under the mouse.
        HIPoint p{0, 0};
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof p, nullptr,
                          &p);
        syncTextFrame(*text);
        // The location is used as it comes, since the inner view fills the HIView from origin 0.
        // The range of length 0 set next is a caret and drops any earlier selection.
        NSUInteger at = text->object->text->characterIndexForPoint(p);
        text->object->text->setSelectedRange(NSMakeRange(at, 0));
        HIViewSetNeedsDisplay(text->view, true);
        // The part is written back into the event so that the sender learns which part was
        // tracked.
        ControlPartCode part = kControlEditTextPart;
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return noErr;
    }
    if (eventClass == kEventClassKeyboard &&
        (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat))
        return typeKey(*text, event);
    return eventNotHandledErr;
}

// The array is taken by reference so that N, the number of event kinds, is deduced and cannot
// drift from the list.
template <size_t N>
bool registerClass(CFStringRef id, EventHandlerUPP handler, const EventTypeSpec (&kinds)[N]) {
    HIObjectClassRef ref = nullptr;
    return HIObjectRegisterSubclass(id, kHIViewClassID, 0, handler, UInt32(N), kinds, nullptr,
                                    &ref) == noErr;
}

}  // namespace

OSStatus HIScrollViewCreate(OptionBits options, HIViewRef* outView) {
    if (!outView)
        return paramErr;
    *outView = nullptr;
    static const EventTypeSpec kinds[] = {{kEventClassHIObject, kEventHIObjectConstruct},
                                          {kEventClassHIObject, kEventHIObjectDestruct}};
    // As a function-local static, the registration runs once, on the first call. A failure is
    // remembered too, so every later call then returns errUnknownControl.
    static const bool registered = registerClass(scrollClassID(), scrollClassHandler, kinds);
    if (!registered)
        return errUnknownControl;
    HIViewRef view = nullptr;
    OSStatus status = HIObjectCreate(scrollClassID(), nullptr, &view);
    if (status != noErr)
        return status;
    // The record exists at this point because a successful creation has already sent the construct
    // event to scrollClassHandler.
    scrollOf(view)->options = options;
    *outView = view;
    return noErr;
}

OSStatus HIScrollViewSetScrollBarAutoHide(HIViewRef view, bool autoHide) {
    ScrollView* scroll = scrollOf(view);
    if (!scroll)
        return errUnknownControl;
    scroll->autoHide = autoHide;
    return noErr;
}

bool HIScrollViewGetScrollBarAutoHide(HIViewRef view) {
    ScrollView* scroll = scrollOf(view);
    return scroll && scroll->autoHide;
}

OptionBits CarbonScrollViewOptions(HIViewRef view) {
    ScrollView* scroll = scrollOf(view);
    return scroll ? scroll->options : 0;
}

// Makes a text view, outside any window, with the wrapping its frame options ask for. outView is
// null on every failure, and null bounds leave the frame as creation set it. The scroll options
// are not used.
OSStatus HITextViewCreate(const HIRect* bounds, OptionBits, TXNFrameOptions frameOptions,
                          HIViewRef* outView) {
    if (!outView)
        return paramErr;
    *outView = nullptr;
    static const EventTypeSpec kinds[] = {{kEventClassHIObject, kEventHIObjectConstruct},
                                          {kEventClassHIObject, kEventHIObjectDestruct},
                                          {kEventClassControl, kEventControlDraw},
                                          {kEventClassControl, kEventControlTrack},
                                          {kEventClassKeyboard, kEventRawKeyDown},
                                          {kEventClassKeyboard, kEventRawKeyRepeat}};
    static const bool registered = registerClass(textClassID(), textClassHandler, kinds);
    if (!registered)
        return errUnknownControl;
    HIViewRef view = nullptr;
    OSStatus status = HIObjectCreate(textClassID(), nullptr, &view);
    if (status != noErr)
        return status;
    TextView* text = textOf(view);
    text->object->frameOptions = frameOptions;
    // A new text object starts with wrapping on, so without the wrap-at-edge option it has to be
    // turned off here, and applyWrap must follow to make the layout agree.
    text->object->wrapState =
        (frameOptions & kTXNAlwaysWrapAtViewEdgeMask) ? kTXNAutoWrap : kTXNNoAutoWrap;
    applyWrap(text->object);
    if (bounds)
        HIViewSetFrame(view, bounds);
    *outView = view;
    return noErr;
}

// The text object still belongs to the view; callers must not delete it.
TXNObject HITextViewGetTXNObject(HIViewRef view) {
    TextView* text = textOf(view);
    return text ? text->object : nullptr;
}

OSStatus HITextViewSetBackgroundColor(HIViewRef view, CGColorRef color) {
    TextView* text = textOf(view);
    if (!text)
        return errUnknownControl;
    // The new colour is retained before the old one is released, so setting the colour already in
    // place cannot free it in between. Null clears the background and brings back white.
    if (color)
        CGColorRetain(color);
    if (text->background)
        CGColorRelease(text->background);
    text->background = color;
    HIViewSetNeedsDisplay(view, true);
    return noErr;
}

// Returns the stored colour without adding a reference; a caller that keeps it beyond the next
// change must retain it.
CGColorRef HITextViewGetBackgroundColor(HIViewRef view) {
    TextView* text = textOf(view);
    return text ? text->background : nullptr;
}

// Rebuilds the Core Text font as an NSFont from its family name, size and bold and italic traits;
// other traits are not carried over.
OSStatus CarbonTextViewSetFont(HIViewRef view, CTFontRef font) {
    TextView* text = textOf(view);
    if (!text)
        return errUnknownControl;
    if (!font)
        return paramErr;
    const std::string family = CarbonFamilyNameOf(font);
    const CTFontSymbolicTraits traits = CTFontGetSymbolicTraits(font);
    NSUInteger mask = 0;
    if (traits & kCTFontBoldTrait)
        mask |= NSBoldFontMask;
    if (traits & kCTFontItalicTrait)
        mask |= NSItalicFontMask;
    auto* shown = new NSFont(family, CTFontGetSize(font), mask);
    text->object->text->setFont(shown);
    // Gives up the reference from new; from here the font lives by the hold of the text view.
    shown->release();
    HIViewSetNeedsDisplay(view, true);
    return noErr;
}

// --- The Scrap Manager
// ------------------------------------------------------------------------------

struct OpaqueScrapRef {
    NSPasteboard* board;
    bool own;
};

namespace {

// Names a flavour on the pasteboard. Unicode text uses the standard string type, so it is shared
// with the text views' cut, copy and paste; other types become a prefix plus their four bytes,
// highest first, so 0x54455854 ends in "TEXT".
std::string pasteboardType(ScrapFlavorType type) {
    if (type == kScrapFlavorTypeUnicode)
        return NSStringPboardType;
    char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    return std::string("org.kestrovan.scrap.") + code;
}

// The flavour's bytes ('utxt': 16-bit text in host order).
std::optional<std::string> flavorBytes(ScrapRef scrap, ScrapFlavorType type) {
    std::optional<std::string> data = scrap->board->dataForType(pasteboardType(type));
    if (!data || type != kScrapFlavorTypeUnicode)
        return data;
    // The board holds text as UTF-8, so sizes differ from what callers see: "abc" is 3 bytes there
    // and 6 bytes here.
    std::u16string wide = NSUTF16FromUTF8(*data);
    return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t));
}

}  // namespace

// Declaring an empty list of types drops whatever the general pasteboard held.
OSStatus ClearCurrentScrap() {
    NSPasteboard::generalPasteboard()->declareTypes({}, nullptr);
    return noErr;
}

OSStatus GetCurrentScrap(ScrapRef* outScrap) {
    if (!outScrap)
        return paramErr;
    // Every call hands out this one record, so the reference stays valid and needs no release; the
    // board is looked up afresh each time.
    static OpaqueScrapRef current{nullptr, false};
    current.board = NSPasteboard::generalPasteboard();
    *outScrap = &current;
    return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType type, Size* outSize) {
    if (!scrap || !outSize)
        return paramErr;
    std::optional<std::string> bytes = flavorBytes(scrap, type);
    if (!bytes)
        return noTypeErr;
    *outSize = Size(bytes->size());
    return noErr;
}

// On entry byteCount is the room at destination, on return the number of bytes copied. Data that
// does not fit is cut without an error: with room for 4 and a flavour of 6 bytes, 4 are copied and
// noErr is returned. GetScrapFlavorSize gives the full size beforehand.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType type, Size* byteCount,
                            void* destination) {
    if (!scrap || !byteCount || (*byteCount > 0 && !destination))
        return paramErr;
    std::optional<std::string> bytes = flavorBytes(scrap, type);
    if (!bytes)
        return noTypeErr;
    Size copied = std::min<Size>(*byteCount, Size(bytes->size()));
    if (copied > 0)
        std::memcpy(destination, bytes->data(), size_t(copied));
    *byteCount = copied;
    return noErr;
}

// Adds one flavour, or replaces it if the scrap already has it. Unicode data must have an even
// number of bytes and is converted to UTF-8, the form flavorBytes expects when reading it back.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType type, ScrapFlavorFlags, Size size,
                        const void* data) {
    if (!scrap || size < 0 || (size > 0 && !data))
        return paramErr;
    std::string bytes(static_cast<const char*>(data), size_t(size));
    if (type == kScrapFlavorTypeUnicode) {
        if (size % 2)
            return paramErr;
        std::u16string wide(size_t(size) / 2, u'\0');
        std::memcpy(wide.data(), bytes.data(), size_t(size));
        bytes = NSUTF8FromUTF16(wide);
    }
    // The flavours already there stay.
    NSPasteboard* board = scrap->board;
    std::vector<std::string> types = board->types();
    std::vector<std::pair<std::string, std::string>> kept;
    // The other flavours are read out before declareTypes, which starts the pasteboard's contents
    // anew; reading them afterwards would find nothing. A type whose data cannot be fetched is not
    // declared again.
    for (const std::string& t : types)
        if (t != pasteboardType(type))
            if (std::optional<std::string> d = board->dataForType(t))
                kept.emplace_back(t, *d);
    types.clear();
    for (const auto& k : kept) types.push_back(k.first);
    types.push_back(pasteboardType(type));
    board->declareTypes(types, nullptr);
    for (const auto& k : kept) board->setData(k.second, k.first);
    return board->setData(bytes, pasteboardType(type)) ? OSStatus(noErr) : OSStatus(noScrapErr);
}

// Makes a scrap on a pasteboard with a unique name, apart from the general one. The caller ends it
// with CarbonReleaseScrap.
OSStatus CarbonCreateScrap(ScrapRef* outScrap) {
    if (!outScrap)
        return paramErr;
    *outScrap = new OpaqueScrapRef{NSPasteboard::pasteboardWithUniqueName(), true};
    return noErr;
}

// Does nothing for null or for the scrap from GetCurrentScrap, so callers may pass either kind.
void CarbonReleaseScrap(ScrapRef scrap) {
    if (scrap && scrap->own)
        delete scrap;
}

// --- Services
// -----------------------------------------------------------------------------------------

CFStringRef CreateTypeStringWithOSType(OSType type) {
    // The bytes are taken from the highest down, so the text reads the same on any host byte
    // order. Mac Roman assigns a character to every byte value, so codes above 127 convert as
    // well. The caller releases the string.
    char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    return CFStringCreateWithCString(nullptr, code, kCFStringEncodingMacRoman);
}
