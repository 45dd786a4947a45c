// Colours of the window-system stand-in: RGB components (0...1) and alpha in
// a named colour space (calibrated or device RGB, device white), or a
// pattern, which has no RGB form.
#pragma once

#include <string>

#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"

class NSImage;

extern NSString const NSCalibratedRGBColorSpace;
extern NSString const NSDeviceRGBColorSpace;
extern NSString const NSDeviceWhiteColorSpace;
extern NSString const NSPatternColorSpace;

class NSColor : public NSObject {
public:
    const char* className() const override { return "NSColor"; }
    // Autoreleased colours; components are clamped to 0...1.
    static NSColor* colorWithCalibratedRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static NSColor* colorWithDeviceRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static NSColor* colorWithDeviceWhite(CGFloat white, CGFloat alpha);
    // A colour that paints a picture: no RGB form. The first has no picture;
    // the second tiles the image (retained) it is given.
    static NSColor* patternColor();
    static NSColor* colorWithPatternImage(NSImage* image);
    ~NSColor() override;
    // The system's window background (a light grey) and no colour at all.
    static NSColor* windowBackgroundColor();
    static NSColor* clearColor();

    // The same colour in the space (autoreleased); null when it has no form
    // there (a pattern).
    NSColor* colorUsingColorSpaceName(NSString space) const;
    NSString colorSpaceName() const { return space; }
    CGFloat redComponent() const { return red; }
    CGFloat greenComponent() const { return green; }
    CGFloat blueComponent() const { return blue; }
    CGFloat alphaComponent() const { return alpha; }
    // The picture a pattern colour tiles; null for every other colour.
    NSImage* patternImage() const { return pattern; }

private:
    static NSColor* make(NSString space, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    NSString space = NSCalibratedRGBColorSpace;
    CGFloat red = 0;
    CGFloat green = 0;
    CGFloat blue = 0;
    CGFloat alpha = 1;
    NSImage* pattern = nullptr;
};
