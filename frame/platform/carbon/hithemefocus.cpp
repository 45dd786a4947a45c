#include "carbon/hithemefocus.h"

namespace {

CGRect outset(const CGRect& r, CGFloat d) {
    return CGRectMake(r.origin.x - d, r.origin.y - d, r.size.width + 2 * d, r.size.height + 2 * d);
}

}  // namespace

OSStatus HIThemeDrawFocusRect(const HIRect* rect, bool hasFocus, CGContextRef context,
                              HIThemeOrientation) {
    if (!rect || !context)
        return kHIThemeParamErr;
    if (!hasFocus)
        return kHIThemeNoErr;
    CGContextSaveGState(context);
    // Two strokes of the focus colour: an opaque inner one just outside the
    // rectangle and a fainter outer one.
    CGContextSetRGBStrokeColor(context, 0.23, 0.51, 0.86, 1.0);
    CGContextSetLineWidth(context, 2);
    CGContextStrokeRect(context, outset(*rect, 1));
    CGContextSetRGBStrokeColor(context, 0.23, 0.51, 0.86, 0.45);
    CGContextSetLineWidth(context, 1);
    CGContextStrokeRect(context, outset(*rect, 2.5));
    CGContextRestoreGState(context);
    return kHIThemeNoErr;
}
