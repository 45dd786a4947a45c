// Lines of the CoreText stand-in: a text with one set of attributes, laid out
// by Pango, measured and drawn on a CoreGraphics context at its text
// position. The attributes read are the font (kCTFontAttributeName, a
// CTFont), the colour (kCTForegroundColorAttributeName, a CGColor; without it
// the context's fill colour) and the underline (kCTUnderlineStyleAttributeName,
// a CFNumber, 1 single).
#pragma once

#include "corefoundation/cfdictionary.h"
#include "coregraphics/cgcontext.h"
#include "coretext/ctfont.h"

extern const CFStringRef kCTFontAttributeName;
extern const CFStringRef kCTForegroundColorAttributeName;
extern const CFStringRef kCTUnderlineStyleAttributeName;

struct CTLineObject;
typedef const CTLineObject* CTLineRef;

// Null for a null string. Without a font attribute the system font at 12.
CTLineRef CTLineCreateWithAttributedString(CFAttributedStringRef string);
// The advance width; ascent, descent and leading of the line's font when
// asked for.
double CTLineGetTypographicBounds(CTLineRef line, CGFloat* ascent, CGFloat* descent,
                                  CGFloat* leading);
// Draws the line with its baseline origin at the context's text position, in
// the context's user space (y up); the text position advances by the width.
// The context's shadow applies; the current path is kept.
void CTLineDraw(CTLineRef line, CGContextRef context);
