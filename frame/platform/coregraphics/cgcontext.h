// Drawing contexts of the CoreGraphics stand-in: graphics state, transforms,
// clipping, colours, line settings, shadows, paths, rectangles, ellipses,
// line segments, images and the text position and matrix. The base space is
// y-up with the origin at the bottom-left corner of the context.
#pragma once

#include "coregraphics/cgcolor.h"

struct CGContextObject;
typedef CGContextObject* CGContextRef;
struct CGImageObject;
typedef CGImageObject* CGImageRef;

enum CGPathDrawingMode {
    kCGPathFill,
    kCGPathEOFill,
    kCGPathStroke,
    kCGPathFillStroke,
    kCGPathEOFillStroke
};

CGContextRef CGContextRetain(CGContextRef context);
// The last release of a bitmap context synchronises it first.
void CGContextRelease(CGContextRef context);
// Bitmap contexts: the drawing so far reaches the caller's memory.
void CGContextSynchronize(CGContextRef context);
void CGContextFlush(CGContextRef context);

void CGContextSaveGState(CGContextRef context);
// Does nothing without a saved state.
void CGContextRestoreGState(CGContextRef context);

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef context, CGFloat angle);
void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform);
// The current transform from user space to the base space.
CGAffineTransform CGContextGetCTM(CGContextRef context);

void CGContextClipToRect(CGContextRef context, CGRect rect);
// Clips to the union of the rectangles; none leaves nothing to draw on.
void CGContextClipToRects(CGContextRef context, const CGRect* rects, size_t count);
// The bounds of the clip in user space.
CGRect CGContextGetClipBoundingBox(CGContextRef context);

void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef color);
void CGContextSetStrokeColorWithColor(CGContextRef context, CGColorRef color);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
// count 0 (or null lengths) gives solid lines.
void CGContextSetLineDash(CGContextRef context, CGFloat phase, const CGFloat* lengths,
                          size_t count);
void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias);
// While a shadow is set, every fill, stroke, image and text casts one: its
// coverage in the shadow colour, moved by the offset and softened by the
// blur, under the drawing. The offset is in base space (y up) and the blur
// in pixels (0 for a hard shadow), neither changed by the transform; the
// shadow is cut by the clip and saved and restored with the graphics state.
// A null colour removes the shadow.
void CGContextSetShadowWithColor(CGContextRef context, CGSize offset, CGFloat blur,
                                 CGColorRef color);
// The default shadow colour: black at a third of full opacity.
void CGContextSetShadow(CGContextRef context, CGSize offset, CGFloat blur);

void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
// clockwise 0: from startAngle to endAngle with growing angles (counter-
// clockwise in the y-up base space).
void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise);
// A line towards (x1, y1) ending in an arc of the radius that turns towards
// (x2, y2); a line to (x1, y1) when the three points lie on one line.
void CGContextAddArcToPoint(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius);
void CGContextAddRect(CGContextRef context, CGRect rect);
void CGContextAddEllipseInRect(CGContextRef context, CGRect rect);
void CGContextClosePath(CGContextRef context);
bool CGContextIsPathEmpty(CGContextRef context);
// Each consumes the current path.
void CGContextFillPath(CGContextRef context);
void CGContextEOFillPath(CGContextRef context);
void CGContextStrokePath(CGContextRef context);
void CGContextDrawPath(CGContextRef context, CGPathDrawingMode mode);

// These leave the current path alone.
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextStrokeRect(CGContextRef context, CGRect rect);
// Makes the rectangle fully transparent.
void CGContextClearRect(CGContextRef context, CGRect rect);
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect);
void CGContextStrokeEllipseInRect(CGContextRef context, CGRect rect);
// Pairs of points, one segment per pair.
void CGContextStrokeLineSegments(CGContextRef context, const CGPoint* points, size_t count);

// The image's first row lies at the rectangle's top (its larger y).
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
// Fills the whole clip with copies of the image, each the size of rect,
// placed so that one of them lies on rect.
void CGContextDrawTiledImage(CGContextRef context, CGRect rect, CGImageRef image);

void CGContextSetTextPosition(CGContextRef context, CGFloat x, CGFloat y);
CGPoint CGContextGetTextPosition(CGContextRef context);
void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix);
CGAffineTransform CGContextGetTextMatrix(CGContextRef context);
