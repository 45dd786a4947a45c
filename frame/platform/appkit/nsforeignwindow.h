// NSForeignWindow: a native window that another program or library made and
// lends as the parent of one of ours (the window a foreign host hands a
// plug-in view). On X11 it is the parent's window ID: a window made inside
// it is an X child window of it. Where the window system cannot tell where
// the parent is (the offscreen back end), the frame given here says so.
#pragma once

#include "appkit/nsevent.h"
#include "appkit/nsobject.h"

class NSForeignWindow : public NSObject {
public:
    // nativeID: the X window ID; frame: the parent's content in y-up
    // screen space, where the window system does not know it.
    explicit NSForeignWindow(unsigned long nativeID, NSRect frame = NSRect{{0, 0}, {0, 0}});
    const char* className() const override { return "NSForeignWindow"; }

    unsigned long nativeID() const { return windowID; }
    NSRect frame() const { return parentFrame; }

private:
    unsigned long windowID;
    NSRect parentFrame;
};
