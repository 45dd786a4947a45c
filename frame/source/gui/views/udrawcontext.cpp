/*
 * Checks and adapts drawing requests before passing them to the one device held in port. Setters
 * build a pen, brush or font and leave it on the device, so later shapes and text use whatever was
 * set last. Rectangles and points of shapes, text and bitmaps are clamped first, and interface
 * arguments go through objectOfClass, which turns them into framework objects or null. Requests
 * that fail these tests end quietly, without an error to the caller. Scrolling takes another path:
 * it goes through the port's view to the platform window.
 */
#include "gui/views/udrawcontext.h"

#include <algorithm>
#include <numbers>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/ufonttable.h"
#include "gui/graphics/upen.h"
#include "gui/views/iplatformwindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uhostview.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// A full turn in radians, about 6.283, passed as the arc so that the ellipse calls draw the whole
// outline or area.
constexpr float kFullCircle = float(2 * std::numbers::pi);

// Coordinates from outside code are kept within 2^16 pixels of the origin,
// so that the drawing's sums and differences of a few of them stay in 32
// bits; no screen or bitmap comes near that.
constexpr int32 kReach = 1 << 16;

// Pulls a value to the nearer limit: 70000 becomes 65536 and -70000 becomes -65536, while 1200
// stays as it is. The difference of two results is thus at most 131072.
int32 inReach(int32 coordinate) {
    return std::clamp(coordinate, -kReach, kReach);
}

UPoint inReach(const Point& point) {
    return UPoint(inReach(point.h), inReach(point.v));
}

// Each edge is clamped by itself, so a rectangle reaching past the limit shrinks instead of
// moving: left 60000 and right 70000 give 60000 and 65536, a width of 5536. Edges in order stay in
// order, and one wholly outside collapses to zero width or height.
URect inReach(const Rect& rect) {
    URect r(rect);
    r.left = inReach(r.left);
    r.top = inReach(r.top);
    r.right = inReach(r.right);
    r.bottom = inReach(r.bottom);
    return r;
}

// The bitmap drawing modes of the three bitmap operations.
constexpr int16 kBitmapMode = 0;
constexpr int16 kBitmapRectMode = 3;
constexpr int16 kImageMode = 6;

// Keeps the low 24 bits, so 0xFF336699 gives 0x336699. Opacity never comes from the top byte; the
// callers that need it pass a separate alpha.
UColor colourOf(uint32 rgb) {
    return UColor(uint32(rgb & 0xFFFFFF));
}

// The result points into the polygon object itself and holds no reference, so it may be used only
// while the caller's object lives, here for the length of one drawing call.
const UPolygon* pointsOf(FUnknown* polygon) {
    CmObject* object = UDrawContext::objectOfClass(polygon, "UHostPolygon");
    return object ? &static_cast<UHostPolygon*>(object)->getPolygon() : nullptr;
}

UBitmap* bitmapOf(FUnknown* bitmap) {
    return static_cast<UBitmap*>(UDrawContext::objectOfClass(bitmap, "UBitmap"));
}

}  // namespace

UDrawContext::UDrawContext(UDrawDevice* device) : port(device) {
    if (port)
        port->addReference();
}

UDrawContext::~UDrawContext() {
    if (port)
        port->dropReference();
    port = nullptr;
}

int32 UDrawContext::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IDrawContext>(this, iid, obj))
        return kResultOk;
    return FObject::getInterface(iid, obj);
}

int32 UDrawContext::setPort(UDrawDevice* device) {
    if (port)
        port->dropReference();
    port = device;
    if (!port)
        return 1;
    port->addReference();
    return 0;
}

CmObject* UDrawContext::objectOfClass(FUnknown* unknown, const char* className) {
    FObject* object = unknown ? FObject::unknownToObject(unknown) : nullptr;
    if (!object)
        return nullptr;
    // The caller keeps the object alive; the query's reference goes at once.
    object->dropReference();
    // The second test is what permits the cast below: the name alone does not show this function
    // that the object derives from CmObject. Callers then cast further down to the class they
    // named.
    if (!object->isOfClass(className, true) || !object->isOfClass("CmObject", true))
        return nullptr;
    return static_cast<CmObject*>(object);
}

// --- Pens, brushes and fonts ------------------------------------------------------

void UDrawContext::setFrameColor(uint32 color, int32 width, float alpha) {
    if (!port)
        return;
    // A new pen replaces the device's whole pen setting, so fields not set here take the values of
    // UPen's constructor and not those of the previous pen.
    UPen pen(colourOf(color));
    pen.width = width;
    pen.alpha = alpha;
    port->setPen(pen);
}

void UDrawContext::setFillColor(uint32 color, float alpha) {
    if (!port)
        return;
    UBrush brush(colourOf(color));
    brush.alpha = alpha;
    brush.mode = 0;
    brush.antialias = 1;
    port->setBrush(brush);
}

// Picks the face in three ways. A null or empty name keeps the port's current font, including its
// colour; a name the table knows takes a copy of that entry; an unknown name, or no table, leaves
// a default UFont. Size, style and factor are then set in every case.
void UDrawContext::setFont(const char16* name, int32 size, int16 style, float factor) {
    if (!port)
        return;
    UFont font;
    if (!name || !*name) {
        font = port->getFont();
    } else if (UFontTable* table = UFontTable::instance()) {
        if (UFontDesc* found = table->findFont(name))
            font = *found;
    }
    font.setSize(size);
    font.setStyle(style);
    font.setFactor(factor);
    port->setFont(font);
}

void UDrawContext::setFontObject(FUnknown* font) {
    if (!port)
        return;
    // An argument of another class leaves the current font as it was. The font is taken whole, so
    // its own size and colour replace the earlier ones.
    if (CmObject* object = objectOfClass(font, "UFont"))
        port->setFont(*static_cast<UFont*>(object));
}

void UDrawContext::setFontColor(uint32 color) {
    if (!port)
        return;
    // Works on a copy of the current font and sets it again, so that the face, size and style
    // survive and the change passes through the port's setFont.
    UFont font(port->getFont());
    font.setColor(colourOf(color));
    port->setFont(font);
}

// --- Shapes -----------------------------------------------------------------------

void UDrawContext::drawLine(const Point* from, const Point* to) {
    if (!port || !from || !to)
        return;
    // The line starts at the device's current position, so the move has to come first.
    port->moveTo(inReach(*from));
    port->lineTo(inReach(*to));
}

void UDrawContext::drawRect(const Rect* rect, int32 style) {
    if (!port || !rect)
        return;
    URect r = inReach(*rect);
    switch (style) {
        case kFrame:
            port->frameRect(r);
            break;
        case kFill:
            port->paintRect(r);
            break;
        case kFillAndFrame:
            // The fill goes first so that it cannot cover the outline. An unknown style falls to
            // the default case and draws nothing.
            port->paintRect(r);
            port->frameRect(r);
            break;
        default:
            break;
    }
}

void UDrawContext::drawEllipse(const Rect* rect, int32 style) {
    if (!port || !rect)
        return;
    URect r = inReach(*rect);
    switch (style) {
        case kFrame:
            port->frameEllipse(r, 0, kFullCircle);
            break;
        case kFill:
            port->fillEllipse(r, 0, kFullCircle);
            break;
        case kFillAndFrame:
            port->fillEllipse(r, 0, kFullCircle);
            port->frameEllipse(r, 0, kFullCircle);
            break;
        default:
            break;
    }
}

void UDrawContext::drawPolygon(FUnknown* polygon, int32 style) {
    if (!port)
        return;
    const UPolygon* points = pointsOf(polygon);
    if (!points)
        return;
    switch (style) {
        case kFrame:
            port->framePolygon(*points);
            break;
        case kFill:
            port->fillPolygon(*points);
            break;
        case kFillAndFrame:
            port->fillPolygon(*points);
            port->framePolygon(*points);
            break;
        default:
            break;
    }
}

void UDrawContext::drawPolyline(FUnknown* polygon) {
    if (!port)
        return;
    if (const UPolygon* points = pointsOf(polygon))
        port->drawPolyline(*points);
}

// --- Text -------------------------------------------------------------------------

void UDrawContext::drawString(const char16* text, const Rect* rect, int32 alignment, int32 inset) {
    if (!port || !text || !rect)
        return;
    port->drawStringInRect(text, inReach(*rect), alignment, inset);
}

// The answer is 0 in every case, so it tells nothing about success. Without a device *width is
// left untouched; a null text gives a width of 0.
int32 UDrawContext::getStringWidth(const char16* text, int32* width) {
    if (!port || !width)
        return 0;
    *width = text ? port->getStringWidth(text) : 0;
    return 0;
}

// --- Bitmaps ----------------------------------------------------------------------

void UDrawContext::drawBitmap(FUnknown* bitmap, const Point* where) {
    if (!port || !where)
        return;
    if (UBitmap* b = bitmapOf(bitmap))
        port->drawBitmap(b, inReach(*where), kBitmapMode);
}

void UDrawContext::drawBitmapRect(FUnknown* bitmap, const Rect* source, const Rect* dest) {
    if (!port || !source || !dest)
        return;
    // Source and destination are clamped separately. If only one of them reaches past the limit,
    // the ratio between their sizes changes.
    if (UBitmap* b = bitmapOf(bitmap))
        port->drawBitmapRect(b, inReach(*source), inReach(*dest), kBitmapRectMode);
}

void UDrawContext::drawImage(FUnknown* bitmap, const Rect* source, const Rect* dest, int32 alpha) {
    if (!port || !source || !dest)
        return;
    if (UBitmap* b = bitmapOf(bitmap))
        port->drawImage(b, inReach(*source), inReach(*dest), alpha, kImageMode);
}

// --- Clip and scrolling -----------------------------------------------------------

void UDrawContext::setClipRect(const Rect* rect) {
    if (!port || !rect)
        return;
    port->setClipRect(inReach(*rect));
}

void UDrawContext::getClipRect(Rect* rect) {
    if (!port || !rect)
        return;
    URect clip;
    port->getClipRect(clip);
    *rect = clip;
}

void UDrawContext::scrollRect(const Rect* rect, const Point* delta) {
    // Only a UDrawPort knows a view and, through it, a window. Over an offscreen device there is
    // nothing on the screen to move, so the call ends here.
    if (!port || !rect || !delta || !port->isOfClass("UDrawPort", true))
        return;
    UView* view = static_cast<UDrawPort*>(port)->getView();
    UWindow* window = view ? view->getWindow() : nullptr;
    IPlatformWindow* platform = window ? window->getPlatformWindow() : nullptr;
    if (!platform)
        return;
    // The view's local (0, 0) is turned into window coordinates and added to the rectangle. With
    // the origin at (20, 30), the rectangle (0, 0, 50, 50) becomes (20, 30, 70, 80). The delta is
    // a distance and needs no such shift.
    Point origin(0, 0);
    view->localToWindow(origin);
    Rect moved(*rect);
    moved.left += origin.h;
    moved.right += origin.h;
    moved.top += origin.v;
    moved.bottom += origin.v;
    platform->scrollRect(moved, *delta);
}

}  // namespace Kestrovan
