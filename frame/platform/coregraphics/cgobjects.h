// The objects behind the CoreGraphics references, shared by the sources of
// the stand-in and by the CoreText stand-in that draws text on a context;
// not for use elsewhere.
//
// A context draws through Cairo. Cairo's user space starts with v growing
// downwards; the context starts with a transform that makes its base space
// y-up, as CoreGraphics has it, so every coordinate a caller passes is in
// CoreGraphics' space and the flip stays inside the stand-in. Bitmap pixels
// are 32-bit A,R,G,B bytes in the caller's memory and Cairo's native-endian
// ARGB32 words in the context's surface. An image converts them when it is
// made. A bitmap context converts lazily: before each drawing only the part of
// the caller's pixels that the drawing may touch and that is not in the
// surface yet is brought in (none where an opaque fill paints over whole
// pixels), and synchronising or releasing it brings back only that part, so
// a short-lived context over a large bitmap costs about what its drawings
// cover. Released, it leaves its surface and Cairo context to the next
// context over the same memory on the same thread.
#pragma once

#include <cairo.h>

#include <vector>

#include "corefoundation/cfbase.h"
#include "coregraphics/cgcolor.h"
#include "coregraphics/cgcontext.h"

struct CGColorSpaceObject : CFTypeObject {};

struct CGColorObject : CFTypeObject {
    CGFloat components[4] = {0, 0, 0, 1};
};

struct CGImageObject : CFTypeObject {
    ~CGImageObject() override {
        if (surface)
            cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface = nullptr;  // ARGB32, premultiplied
    size_t width = 0;
    size_t height = 0;
    bool interpolate = false;
};

// The parts of the graphics state that Cairo does not keep.
struct CGDrawState {
    CGFloat fill[4] = {0, 0, 0, 1};
    CGFloat stroke[4] = {0, 0, 0, 1};
    CGFloat alpha = 1;
    bool shadow = false;
    CGSize shadowOffset = {0, 0};  // in base space, y up
    CGFloat shadowBlur = 0;
    CGFloat shadowColor[4] = {0, 0, 0, 1.0 / 3};
    // Whether a clip was set (which Cairo's state keeps, saved with it).
    bool clipped = false;
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
};

struct CGContextObject : CFTypeObject {
    ~CGContextObject() override;

    // Brings the surface's pixels into the caller's memory (bitmap contexts).
    void synchronize();
    // Draws the shadow of a drawing when a shadow is set, then the drawing
    // itself. draw paints the drawing with the current path and transform,
    // setting the source itself from the colour it is given (the shadow pass
    // may run it in another colour, on a group or with a moved transform);
    // bounds stores the drawing's bounds in user space (x1, y1, x2, y2) into
    // the four doubles it is given and is only called for a shadow. Without
    // a shadow this is draw(colour); reach tells how far the bounds go (see
    // preparePixels).
    enum class Reach {
        // Bounds as Cairo's extents give them: antialiasing may reach one
        // pixel beyond.
        Estimated,
        // The drawing's exact bounds.
        Exact,
        // Exact bounds that the drawing paints over completely with an
        // opaque colour where they fall on whole pixels: what they hold
        // before does not matter.
        Covered,
    };
    template <class Bounds, class Draw>
    void withShadow(const CGFloat* colour, Bounds bounds, Draw draw,
                    Reach reach = Reach::Estimated);

    // Bitmap contexts: brings the caller's pixels into the surface where a
    // drawing may change them. preparePixels takes a box in user space
    // (x1, y1, x2, y2, as Cairo's extents give it), cut by the clip, and
    // brings in its pixels, one pixel more on every side for estimated
    // bounds; of a covered box that lies on whole pixels of an unclipped
    // context, with nothing brought in yet, it converts nothing and only
    // takes the box as brought in. prepareAllPixels brings in the whole
    // bitmap (before a drawing whose reach is not known, or before the
    // surface is read). Nothing for other contexts.
    void preparePixels(const double* userBox, Reach reach = Reach::Estimated);
    void prepareAllPixels();

    // Before a change of Cairo's own graphics state other than the
    // transform and antialiasing: the saved level on top of the stack, if any, saves Cairo's
    // state now (see Saved).
    void touch() {
        if (saved.empty()) {
            pristine = false;
        } else if (!saved.back().cairoSaved) {
            cairo_save(cairo);
            saved.back().cairoSaved = true;
        }
    }

    cairo_t* cairo = nullptr;
    cairo_surface_t* surface = nullptr;
    // From base space (y up) to Cairo's device space (v down).
    cairo_matrix_t base;
    CGDrawState state;
    // A saved level keeps our state and the transform; Cairo's own state is
    // saved only when something besides the transform and antialiasing
    // changes within the level, so the common save, translate, draw, restore
    // costs no Cairo save. (Colours and the fill rule are set before every
    // drawing, so they need no saving.)
    struct Saved {
        CGDrawState state;
        cairo_matrix_t matrix;
        bool cairoSaved;
    };
    std::vector<Saved> saved;
    // No change of Cairo's own state but the transform and antialiasing
    // outside every saved level (see touch): the Cairo context, back at its
    // transform, is as a new one.
    bool pristine = true;
    // The references to the surface once the Cairo context was made: more
    // when the context is released means others hold it.
    unsigned surfaceReferences = 0;
    CGPoint textPosition = {0, 0};
    CGAffineTransform textMatrix = {1, 0, 0, 1, 0, 0};

    // Bitmap contexts: the caller's memory in A,R,G,B order, or a block of
    // our own when the caller gave none.
    unsigned char* data = nullptr;
    bool ownsData = false;
    // The surface is the memory itself (rows aligned for Cairo): the live
    // part holds Cairo's native-endian pixels until it is synchronised,
    // which turns it back into A,R,G,B. Otherwise the surface is a block of
    // its own that the live part is copied into and out of. Synchronising
    // empties the live part either way.
    bool inPlace = false;
    size_t width = 0;
    size_t height = 0;
    size_t bytesPerRow = 0;
    bool skipAlpha = false;
    // The part of the caller's pixels in the surface (device pixels, left,
    // top, right, bottom; empty at first and after synchronising): what has
    // been brought in and what synchronising brings back.
    int live[4] = {0, 0, 0, 0};

private:
    // Brings in the pixels of the device box, or only takes them as brought
    // in when convert is false.
    void prepareDevice(int left, int top, int right, int bottom, bool convert = true);
};

namespace CGStandIn {

// Sets the Cairo source to the colour at the context's alpha.
void setSource(CGContextObject* context, const CGFloat* colour);

// Converts rows of A,R,G,B bytes into a Cairo surface and back; with
// skipAlpha the alpha bytes are ignored and taken as opaque.
void toSurface(const unsigned char* data, size_t bytesPerRow, cairo_surface_t* surface,
               bool skipAlpha);
void fromSurface(cairo_surface_t* surface, unsigned char* data, size_t bytesPerRow, bool skipAlpha);
// The same for the pixels of one box (left, top, right, bottom in device
// pixels, inside the surface).
void toSurface(const unsigned char* data, size_t bytesPerRow, cairo_surface_t* surface,
               bool skipAlpha, const int* box);
void fromSurface(cairo_surface_t* surface, unsigned char* data, size_t bytesPerRow, bool skipAlpha,
                 const int* box);

// The Cairo surface over the caller's memory (rows aligned for Cairo) of a
// bitmap context that draws in place, and the Cairo context drawing on it:
// the ones kept from a context released before on this thread over the same
// memory and layout (the Cairo context in its first state, transform aside,
// or null when it was not kept), or a new surface and no Cairo context. A
// null surface when Cairo cannot make one.
struct MemoryDrawing {
    cairo_surface_t* surface = nullptr;
    cairo_t* cairo = nullptr;
};
MemoryDrawing takeMemoryDrawing(unsigned char* data, size_t width, size_t height,
                                size_t bytesPerRow);
// Takes the surface and Cairo context of a released in-place bitmap context
// (synchronised) and keeps them for the next one over the same memory on
// this thread (a short-lived offscreen on a kept bitmap), releasing what was
// kept before. Releases at once what others still hold or what the context
// changed for good (its Cairo context with a clip, a line width or a dash
// set outside every saved state, or Cairo states it saved and never
// restored).
void keepMemoryDrawing(CGContextObject* context);

// A context drawing straight into a Cairo surface of the given height (a
// window's buffer), y up from its bottom-left corner; the context holds a
// reference to the surface. Null without a surface.
CGContextRef createSurfaceContext(cairo_surface_t* surface, size_t width, size_t height);

// A drawing run in a given colour: a reference to the caller's callable.
class ShadowDraw {
public:
    template <class Draw>
    explicit ShadowDraw(Draw& draw)
        : target(&draw),
          run([](void* object, const CGFloat* colour) { (*static_cast<Draw*>(object))(colour); }) {}
    void operator()(const CGFloat* colour) const { run(target, colour); }

private:
    void* target;
    void (*run)(void*, const CGFloat*);
};

// The shadow of a drawing (see CGContextObject::withShadow) with the
// context's shadow state: the drawing's coverage, moved by the offset,
// softened by the blur and painted in the shadow colour; the current path
// is kept.
void drawShadow(CGContextObject* context, const CGFloat* colour, const double* bounds,
                ShadowDraw draw);

}  // namespace CGStandIn

template <class Bounds, class Draw>
void CGContextObject::withShadow(const CGFloat* colour, Bounds bounds, Draw draw, Reach reach) {
    if (data) {
        if (state.shadow) {
            prepareAllPixels();
        } else {
            double box[4] = {0, 0, 0, 0};
            bounds(box);
            preparePixels(box, reach);
        }
    }
    if (state.shadow) {
        double box[4] = {0, 0, 0, 0};
        bounds(box);
        CGStandIn::drawShadow(this, colour, box, CGStandIn::ShadowDraw(draw));
    }
    draw(colour);
}
