/*
 * Runs Carbon drags on top of the AppKit drag session. A pasteboard reference carries a name, a
 * drag retains that reference along with its image, and TrackDrag looks the board up by name,
 * finds the window under the press and runs the session. It then stores the resulting action and
 * modifiers in the drag, where the getters read them. Event conversion supplies the record
 * TrackDrag can start from. Region and theme-cursor helpers complete the set.
 */
#include "carbon/carbondrag.h"

#include <cmath>
#include <string>

#include "appkit/nscursor.h"
#include "appkit/nsdragginginfo.h"
#include "appkit/nsimage.h"
#include "appkit/nspasteboard.h"
#include "appkit/nsscreen.h"
#include "appkit/nsview.h"
#include "appkit/nswindow.h"
#include "carbon/carbonobjects.h"

namespace {

// UTF-8 needs at most 3 bytes per UTF-16 unit, so four per unit plus the terminator is ample: 3
// units get 13 bytes. The resize then cuts the buffer at the first zero byte. Null and failed
// conversion both give an empty string.
std::string textOf(CFStringRef text) {
    if (!text)
        return {};
    CFIndex length = CFStringGetLength(text);
    std::string bytes(size_t(length) * 4 + 1, '\0');
    if (!CFStringGetCString(text, bytes.data(), CFIndex(bytes.size()), kCFStringEncodingUTF8))
        return {};
    bytes.resize(std::char_traits<char>::length(bytes.c_str()));
    return bytes;
}

// Remembers the last cursor set through SetThemeCursor, starting with the arrow.
ThemeCursor& themeCursor() {
    static ThemeCursor cursor = kThemeArrowCursor;
    return cursor;
}

DragActions actionOf(NSDragOperation operation) {
    // The Drag Manager's action bits are those of the stand-in's operations.
    return DragActions(operation);
}

}  // namespace

// --- Pasteboards ------------------------------------------------------------------------

OSStatus PasteboardCreate(CFStringRef name, PasteboardRef* outPasteboard) {
    if (!outPasteboard)
        return paramErr;
    *outPasteboard = nullptr;
    NSPasteboard* board = nullptr;
    if (name) {
        std::string text = textOf(name);
        // textOf answers empty for a failed conversion as well as for an empty name, so both are
        // refused here.
        if (text.empty())
            return paramErr;
        board = NSPasteboard::pasteboardWithName(text);
    } else {
        board = NSPasteboard::pasteboardWithUniqueName();
    }
    if (!board)
        return memFullErr;
    auto* pasteboard = new OpaquePasteboardRef;
    // The name is read back from the board, since a unique one is known only after creation. It is
    // the link TrackDrag later uses to find the board.
    pasteboard->name = board->name();
    *outPasteboard = pasteboard;
    return noErr;
}

// The caller owns the returned string and must release it.
OSStatus PasteboardCopyName(PasteboardRef pasteboard, CFStringRef* outName) {
    if (!pasteboard || !outName)
        return paramErr;
    *outName = CFStringCreateWithCString(nullptr, pasteboard->name.c_str(), kCFStringEncodingUTF8);
    return *outName ? OSStatus(noErr) : OSStatus(memFullErr);
}

// --- Drags ------------------------------------------------------------------------------

OSStatus NewDragWithPasteboard(PasteboardRef pasteboard, DragRef* outDrag) {
    if (!outDrag)
        return paramErr;
    *outDrag = nullptr;
    if (!pasteboard)
        return paramErr;
    auto* drag = new OpaqueDragRef;
    // The drag keeps its own reference, so the caller may release the pasteboard while the drag
    // lives. DisposeDrag gives it back.
    CFRetain(pasteboard);
    drag->pasteboard = pasteboard;
    *outDrag = drag;
    return noErr;
}

// Releases the references the drag took, then the drag itself; the pointer must not be used
// afterwards.
OSStatus DisposeDrag(DragRef drag) {
    if (!drag)
        return badDragRefErr;
    if (drag->image)
        CGImageRelease(drag->image);
    if (drag->pasteboard)
        CFRelease(drag->pasteboard);
    delete drag;
    return noErr;
}

// The pasteboard is borrowed from the drag: no reference is added, so a caller that needs it
// longer must retain it.
OSStatus GetDragPasteboard(DragRef drag, PasteboardRef* outPasteboard) {
    if (!drag)
        return badDragRefErr;
    if (!outPasteboard)
        return paramErr;
    *outPasteboard = drag->pasteboard;
    return drag->pasteboard ? OSStatus(noErr) : OSStatus(cantGetFlavorErr);
}

OSStatus SetDragImageWithCGImage(DragRef drag, CGImageRef image, const HIPoint* imageOffset,
                                 OptionBits) {
    if (!drag)
        return badDragRefErr;
    // Retaining the new image before releasing the old one keeps it alive when both are the same.
    // A null image clears the drag's image, and a null offset means 0,0.
    if (image)
        CGImageRetain(image);
    if (drag->image)
        CGImageRelease(drag->image);
    drag->image = image;
    drag->imageOffset = imageOffset ? *imageOffset : HIPoint{0, 0};
    return noErr;
}

// Both outputs get the same point, which TrackDrag sets when tracking starts. Either pointer may
// be null.
OSStatus GetDragMouse(DragRef drag, QDPoint* mouse, QDPoint* globalPinnedMouse) {
    if (!drag)
        return badDragRefErr;
    if (mouse)
        *mouse = drag->mouse;
    if (globalPinnedMouse)
        *globalPinnedMouse = drag->mouse;
    return noErr;
}

// TrackDrag records the current and mouse-down values at the start and the mouse-up value once the
// session ends. Outputs the caller does not want may be null.
OSStatus GetDragModifiers(DragRef drag, SInt16* modifiers, SInt16* mouseDownModifiers,
                          SInt16* mouseUpModifiers) {
    if (!drag)
        return badDragRefErr;
    if (modifiers)
        *modifiers = drag->modifiers;
    if (mouseDownModifiers)
        *mouseDownModifiers = drag->downModifiers;
    if (mouseUpModifiers)
        *mouseUpModifiers = drag->upModifiers;
    return noErr;
}

OSStatus GetDragDropAction(DragRef drag, DragActions* outAction) {
    if (!drag)
        return badDragRefErr;
    if (!outAction)
        return paramErr;
    *outAction = drag->dropAction;
    return noErr;
}

// The image stays owned by the drag.
CGImageRef CarbonGetDragImage(DragRef drag, HIPoint* outOffset) {
    if (!drag)
        return nullptr;
    if (outOffset)
        *outOffset = drag->imageOffset;
    return drag->image;
}

// --- Events as records ------------------------------------------------------------------

bool ConvertEventRefToEventRecord(EventRef event, EventRecord* outRecord) {
    if (!event || !outRecord)
        return false;
    // The time is counted in sixtieths of a second: 2.5 seconds becomes 150.
    EventRecord record{nullEvent, 0, UInt32(std::lround(GetCurrentEventTime() * 60)), {0, 0}, 0};
    UInt32 modifiers = 0;
    // If the event has no modifiers parameter, the zero set above remains.
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                      nullptr, &modifiers);
    record.modifiers = uint16_t(modifiers);
    QDPoint mouse{0, 0};
    GetGlobalMouse(&mouse);
    record.where = mouse;
    UInt32 kind = GetEventKind(event);
    if (GetEventClass(event) == kEventClassMouse) {
        if (kind == kEventMouseDown)
            record.what = mouseDown;
        else if (kind == kEventMouseUp)
            record.what = mouseUp;
        else
            return false;
        // The event's own location replaces the current mouse position, since the mouse may have
        // moved after the event was made. QDPoint lists the vertical coordinate first, hence y
        // before x.
        HIPoint global{0, 0};
        if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof global,
                              nullptr, &global) == noErr)
            record.where = {int16_t(global.y), int16_t(global.x)};
    } else if (GetEventClass(event) == kEventClassKeyboard &&
               (kind == kEventRawKeyDown || kind == kEventRawKeyUp || kind == kEventRawKeyRepeat)) {
        record.what = kind == kEventRawKeyDown ? keyDown : kind == kEventRawKeyUp ? keyUp : autoKey;
        char c = 0;
        UInt32 code = 0;
        GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
        GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof code, nullptr,
                          &code);
        // The character goes in the low byte and the key code in the next: character 0x0D with key
        // code 0x24 gives 0x240D. The uint8_t cast keeps a character above 0x7F from spreading
        // into the higher bits.
        record.message = UInt32(uint8_t(c)) | (code & 0xFF) << 8;
    } else {
        return false;
    }
    *outRecord = record;
    return true;
}

// --- The drag loop ---------------------------------------------------------------------

OSStatus TrackDrag(DragRef drag, const EventRecord* event, RgnHandle) {
    if (!drag || !drag->pasteboard)
        return badDragRefErr;
    NSPasteboard* board = NSPasteboard::pasteboardWithName(drag->pasteboard->name);
    QDPoint where{0, 0};
    if (event)
        where = event->where;
    else
        GetGlobalMouse(&where);
    drag->mouse = where;
    drag->modifiers = drag->downModifiers = SInt16(GetCurrentKeyModifiers());
    // The drag starts from the content of the window under the press (a
    // Carbon window, or the window a hosted view lives in); without one
    // there is nothing to drag from.
    auto screens = NSScreen::screens();
    // Carbon measures down from the top of the primary screen, AppKit up from its bottom. With a
    // height of 900, a vertical position of 200 becomes y 700.
    double primary = screens.empty() ? 0 : screens.front()->frame().size.height;
    NSPoint global = CGPointMake(where.h, primary - where.v);
    NSWindow* standIn = nullptr;
    // The first window in the ordered list whose frame holds the point wins, so windows later in
    // the list are ignored.
    for (NSWindow* shown : NSWindow::orderedWindows())
        if (NSPointInRect(global, shown->frame())) {
            standIn = shown;
            break;
        }
    NSView* view = standIn ? standIn->contentView() : nullptr;
    if (!view) {
        drag->dropAction = kDragActionNothing;
        return userCanceledErr;
    }
    // Without a drag image, a 10 by 10 transparent one stands in, because the session and the
    // position below need an image with a size.
    NSImage* image = drag->image ? new NSImage(drag->image, CGSizeMake(0, 0))
                                 : NSImage::transparentImage(CGSizeMake(10, 10));
    NSRect frame = standIn->frame();
    // Goes from screen to window coordinates by subtracting the frame's origin, then into the
    // content view's system.
    NSPoint local = view->convertPointFromBase(
        CGPointMake(global.x - frame.origin.x, global.y - frame.origin.y));
    // The image height is added to the vertical position: a local point of 50,40 with offset -5,-5
    // and a 10-high image gives 45,45.
    NSPoint at = CGPointMake(local.x + drag->imageOffset.x,
                             local.y + drag->imageOffset.y + image->size().height);
    // The pasteboard's owner, when it is a drag source, hears how it ended.
    auto* source = dynamic_cast<NSDraggingSource*>(board->owner());
    NSDragOperation operation = NSRunDragSession({view, image, at, board, source});
    image->release();
    drag->dropAction = actionOf(operation);
    // Read after the session returns, so it reflects the keys at the end of the drag.
    drag->upModifiers = SInt16(GetCurrentKeyModifiers());
    // A drag that ends with no operation is reported as cancelled, with the empty action already
    // stored.
    return operation == NSDragOperationNone ? OSStatus(userCanceledErr) : OSStatus(noErr);
}

// --- Regions and cursors ----------------------------------------------------------------

void SetEmptyRgn(RgnHandle region) {
    const QDRect empty{};
    RectRgn(region, &empty);
}

// A null region, or one whose bounds cannot be read, counts as empty, as does one without positive
// width and height.
bool EmptyRgn(RgnHandle region) {
    QDRect bounds{};
    if (!region || !GetRegionBounds(region, &bounds))
        return true;
    return bounds.right <= bounds.left || bounds.bottom <= bounds.top;
}

// Accepts the arrow, the copy arrow and the I-beam (4); another value changes nothing. The copy
// arrow is remembered as such but shown as the plain arrow.
OSStatus SetThemeCursor(ThemeCursor cursor) {
    if (cursor != kThemeArrowCursor && cursor != kThemeCopyArrowCursor && cursor != 4)
        return paramErr;
    themeCursor() = cursor;
    (cursor == 4 ? NSCursor::IBeamCursor() : NSCursor::arrowCursor())->set();
    return noErr;
}

ThemeCursor CarbonGetThemeCursor() {
    return themeCursor();
}
