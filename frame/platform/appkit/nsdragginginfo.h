// What a drag destination is told about a drag over it: where it is (in the
// destination window's base coordinates), the window, the pasteboard that
// carries the data and the operations the source allows.
#pragma once

#include "appkit/nsevent.h"

class NSPasteboard;
class NSWindow;

typedef NSUInteger NSDragOperation;
enum : NSUInteger {
    NSDragOperationNone = 0,
    NSDragOperationCopy = 1,
    NSDragOperationLink = 2,
    NSDragOperationGeneric = 4,
    NSDragOperationPrivate = 8,
    NSDragOperationMove = 16,
    NSDragOperationDelete = 32,
};

class NSDraggingInfo {
public:
    NSDraggingInfo(NSWindow* window, NSPoint location, NSPasteboard* pasteboard,
                   NSDragOperation mask = NSDragOperationGeneric | NSDragOperationCopy)
        : destination(window), where(location), board(pasteboard), operations(mask) {}

    NSPoint draggingLocation() const { return where; }
    NSWindow* draggingDestinationWindow() const { return destination; }
    NSPasteboard* draggingPasteboard() const { return board; }
    NSDragOperation draggingSourceOperationMask() const { return operations; }
    void setDraggingLocation(NSPoint location) { where = location; }

private:
    NSWindow* destination;
    NSPoint where;
    NSPasteboard* board;
    NSDragOperation operations;
};

class NSImage;
class NSView;

// The source of a drag: told how it ended.
class NSDraggingSource {
public:
    virtual NSDragOperation draggingSourceOperationMaskForLocal(bool local) = 0;
    virtual void draggedImageEndedAt(NSImage* image, NSPoint screenPoint,
                                     NSDragOperation operation) = 0;

protected:
    ~NSDraggingSource() = default;
};

// The loop of one drag that a view starts (dragImage): it follows the
// mouse until the button goes up and answers the operation the destination
// took. The back end installs one; without one a drag ends at once with no
// operation. Tests install their own.
struct NSDragSessionRequest {
    NSView* view;    // the view the drag starts from
    NSImage* image;  // what is dragged
    NSPoint at;      // the image's place in the view
    NSPasteboard* pasteboard;
    NSDraggingSource* source;
};
using NSDragSessionRunner = NSDragOperation (*)(const NSDragSessionRequest& request);
NSDragSessionRunner NSSetDragSessionRunner(NSDragSessionRunner runner);
// Runs the drag and tells the source how it ended; answers the operation.
NSDragOperation NSRunDragSession(const NSDragSessionRequest& request);
