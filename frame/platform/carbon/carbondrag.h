// The Pasteboard Manager and the Drag Manager of the Carbon stand-in.
//
// A PasteboardRef names one of the window-system stand-in's pasteboards (the
// data stays there); it is released with CFRelease. A DragRef carries a
// pasteboard, a drag image with its offset, the mouse and the modifier keys.
// TrackDrag runs the stand-in's drag loop (the same one a view's drag runs)
// from the Carbon window under the event's point; the pasteboard's owner,
// when it is a drag source, is told how the drag ended. Drags over a Carbon
// window reach its drag-tracking views as kEventControlDragEnter, Within,
// Leave and Receive with kEventParamDragRef.
//
// Also: the event being dispatched (GetCurrentEvent) as an event record,
// and the theme cursors a drag shows.
#pragma once

#include "carbon/carbonapplication.h"
#include "carbon/carbonwindows.h"
#include "coregraphics/cgimage.h"

struct OpaquePasteboardRef;
typedef OpaquePasteboardRef* PasteboardRef;
struct OpaqueDragRef;
typedef OpaqueDragRef* DragRef;
typedef int16_t SInt16;

enum : OSStatus { badDragRefErr = -1850, cantGetFlavorErr = -1854 };

// PasteboardCreate with this name makes a pasteboard of a name not used
// before.
inline constexpr CFStringRef kPasteboardUniqueName = nullptr;
// The pasteboard of the name (the stand-in's pasteboard of that name), with
// one reference for the caller.
OSStatus PasteboardCreate(CFStringRef name, PasteboardRef* outPasteboard);
// The pasteboard's name, with one reference for the caller.
OSStatus PasteboardCopyName(PasteboardRef pasteboard, CFStringRef* outName);

typedef UInt32 DragActions;
enum : DragActions {
    kDragActionNothing = 0,
    kDragActionCopy = 1,
    kDragActionAlias = 2,
    kDragActionGeneric = 4,
    kDragActionPrivate = 8,
    kDragActionMove = 16,
    kDragActionDelete = 32,
};
enum : OptionBits { kDragStandardTranslucency = 0, kDragDarkTranslucency = 1 };

// A drag of the pasteboard's data (the drag keeps a reference).
OSStatus NewDragWithPasteboard(PasteboardRef pasteboard, DragRef* outDrag);
OSStatus DisposeDrag(DragRef drag);
OSStatus GetDragPasteboard(DragRef drag, PasteboardRef* outPasteboard);
// The picture dragged (retained by the drag) and its top-left relative to
// the mouse.
OSStatus SetDragImageWithCGImage(DragRef drag, CGImageRef image, const HIPoint* imageOffset,
                                 OptionBits flags);
// The mouse of the drag in global coordinates (both points alike here).
OSStatus GetDragMouse(DragRef drag, QDPoint* mouse, QDPoint* globalPinnedMouse);
// The Carbon modifier word now, and those at the press and the release.
OSStatus GetDragModifiers(DragRef drag, SInt16* modifiers, SInt16* mouseDownModifiers,
                          SInt16* mouseUpModifiers);
// How a finished drag was taken (kDragActionNothing when refused).
OSStatus GetDragDropAction(DragRef drag, DragActions* outAction);

// An event in the form of the older event calls.
struct EventRecord {
    uint16_t what;
    UInt32 message;
    UInt32 when;  // ticks (1/60 s)
    QDPoint where;
    uint16_t modifiers;
};
enum : uint16_t { nullEvent = 0, mouseDown = 1, mouseUp = 2, keyDown = 3, keyUp = 4, autoKey = 5 };
// The event being dispatched on this thread (the innermost), or null.
EventRef GetCurrentEvent();
// Mouse and key events convert (the point, modifiers and, for keys, the
// character and key code); false for other events.
bool ConvertEventRefToEventRecord(EventRef event, EventRecord* outRecord);

// Runs the drag from the press the record describes until the button goes
// up: noErr when the data was taken, userCanceledErr when not.
OSStatus TrackDrag(DragRef drag, const EventRecord* event, RgnHandle region);

void SetEmptyRgn(RgnHandle region);
bool EmptyRgn(RgnHandle region);

typedef UInt32 ThemeCursor;
enum : ThemeCursor { kThemeArrowCursor = 0, kThemeCopyArrowCursor = 1 };
// The stand-in has no copy arrow of its own: both show the arrow (the I-beam,
// 4, shows the I-beam), and the theme cursor asked for is remembered.
OSStatus SetThemeCursor(ThemeCursor cursor);
ThemeCursor CarbonGetThemeCursor();

// The image of a drag (not retained for the caller) and its offset; for
// tests.
CGImageRef CarbonGetDragImage(DragRef drag, HIPoint* outOffset);
