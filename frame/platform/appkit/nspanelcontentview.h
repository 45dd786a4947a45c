// The content view of the stand-in's own panels (the open and save panels,
// the colour panel): flipped and opaque, it paints the panel's light grey
// ground and on it the panel's texts, each one line of dark text in the
// control font, from the left of its rectangle.
#pragma once

#include <string>
#include <vector>

#include "appkit/nsview.h"

class NSPanelContentView : public NSView {
public:
    explicit NSPanelContentView(NSRect frame) : NSView(frame) {}
    const char* className() const override { return "NSPanelContentView"; }
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    void drawRect(NSRect dirty) override;

    struct Text {
        std::u16string text;
        NSRect rect;  // own coordinates
    };
    // The texts the panel shows now; none by default.
    virtual std::vector<Text> texts() const { return {}; }
};
