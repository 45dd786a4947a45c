/*
 * Keeps a value range and draws it as a bar. The setters store what they get and ask for a redraw;
 * fraction() clamps later, so minimum, maximum and value may be set in whatever order.
 */
#include "appkit/nsprogressindicator.h"

#include <algorithm>

void NSProgressIndicator::setMinValue(double value) {
    minimum = value;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setMaxValue(double value) {
    maximum = value;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setDoubleValue(double value) {
    current = value;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setIndeterminate(bool on) {
    indeterminate = on;
    setNeedsDisplay(true);
}

double NSProgressIndicator::fraction() const {
    // An empty or reversed range counts as no progress, which also avoids dividing by zero. With 0
    // to 100, a value of 25 gives 0.25 and 150 gives 1.
    if (maximum <= minimum)
        return 0;
    return std::clamp((current - minimum) / (maximum - minimum), 0.0, 1.0);
}

void NSProgressIndicator::drawRect(NSRect) {
    NSGraphicsContext* currentContext = NSGraphicsContext::currentContext();
    CGContextRef context = currentContext ? currentContext->graphicsPort() : nullptr;
    if (!context)
        return;
    CGContextSaveGState(context);
    NSRect b = bounds();
    NSRect track = NSInsetRect(b, 0.5, 0.5);
    NSAddRoundedRect(context, track, 3);
    CGContextSetRGBFillColor(context, 0.9, 0.9, 0.9, 1);
    CGContextFillPath(context);
    NSRect inner = NSInsetRect(b, 1, 1);
    CGContextSetRGBFillColor(context, 0.27, 0.51, 0.92, 1);
    if (indeterminate) {
        CGContextClipToRect(context, inner);
        CGFloat stripe = std::max<CGFloat>(4, inner.size.height);
        // Starts one height left of the bar because the stripes slant by that much, so the first
        // still covers the upper left corner. At height 18 a stripe is 18 wide and repeats after
        // 36.
        for (CGFloat x = inner.origin.x - inner.size.height; x < inner.origin.x + inner.size.width;
             x += 2 * stripe) {
            CGContextBeginPath(context);
            CGContextMoveToPoint(context, x, inner.origin.y + inner.size.height);
            CGContextAddLineToPoint(context, x + stripe, inner.origin.y + inner.size.height);
            CGContextAddLineToPoint(context, x + stripe + inner.size.height, inner.origin.y);
            CGContextAddLineToPoint(context, x + inner.size.height, inner.origin.y);
            CGContextClosePath(context);
            CGContextFillPath(context);
        }
    } else if (fraction() > 0) {
        inner.size.width *= fraction();
        CGContextFillRect(context, inner);
    }
    CGContextRestoreGState(context);
    // The stripes' clip is dropped first, as it would cut off the border; the path is added again
    // because filling used it up.
    CGContextSaveGState(context);
    NSAddRoundedRect(context, track, 3);
    CGContextSetRGBStrokeColor(context, 0.6, 0.6, 0.6, 1);
    CGContextSetLineWidth(context, 1);
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}
