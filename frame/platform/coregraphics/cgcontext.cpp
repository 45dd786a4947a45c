#include "coregraphics/cgcontext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "coregraphics/cgobjects.h"

namespace CGStandIn {

void setSource(CGContextObject* context, const CGFloat* colour) {
    cairo_set_source_rgba(context->cairo, colour[0], colour[1], colour[2],
                          colour[3] * context->state.alpha);
}

}  // namespace CGStandIn

using CGStandIn::setSource;

namespace {

// The bitmap contexts that hold pixels of their memory not yet brought back
// (converted in place, or copied into a surface of their own), by that
// memory: any other context over the same memory synchronises the holder
// before it reads or converts the pixels, so that at most one context holds
// them and no context brings back pixels older than another's drawing. A
// short list (few contexts hold pixels at once), which keeps its room from
// one holder to the next.
struct Holder {
    const unsigned char* data;
    CGContextObject* context;
};
std::mutex holdersLock;
std::vector<Holder>& holders() {
    static auto* list = new std::vector<Holder>;
    return *list;
}

std::vector<Holder>::iterator findHolder(const unsigned char* data) {
    return std::find_if(holders().begin(), holders().end(),
                        [data](const Holder& holder) { return holder.data == data; });
}

// Makes the context the holder of the memory's pixels and answers the
// context that held them before, if another (which must bring them back).
CGContextObject* takeHolding(const unsigned char* data, CGContextObject* context) {
    std::lock_guard<std::mutex> hold(holdersLock);
    auto found = findHolder(data);
    if (found == holders().end()) {
        holders().push_back({data, context});
        return nullptr;
    }
    CGContextObject* before = found->context;
    found->context = context;
    return before == context ? nullptr : before;
}

void dropHolder(const unsigned char* data, CGContextObject* context) {
    std::lock_guard<std::mutex> hold(holdersLock);
    auto found = findHolder(data);
    if (found != holders().end() && found->context == context) {
        *found = holders().back();
        holders().pop_back();
    }
}

}  // namespace

CGContextObject::~CGContextObject() {
    synchronize();
    if (surface && cairo && inPlace && !ownsData)
        CGStandIn::keepMemoryDrawing(this);
    if (cairo)
        cairo_destroy(cairo);
    if (surface)
        cairo_surface_destroy(surface);
    if (ownsData)
        delete[] data;
}

void CGContextObject::synchronize() {
    if (!data || !surface)
        return;
    CGStandIn::fromSurface(surface, data, bytesPerRow, skipAlpha, live);
    if (live[0] < live[2] && live[1] < live[3]) {
        for (int& side : live) side = 0;
        dropHolder(data, this);
    }
}

void CGContextObject::preparePixels(const double* userBox, Reach reach) {
    if (!data || !surface)
        return;
    // Cut by the clip, if any (the surface's bounds cut the box below).
    double x1 = userBox[0], y1 = userBox[1], x2 = userBox[2], y2 = userBox[3];
    if (state.clipped) {
        double clip[4];
        cairo_clip_extents(cairo, &clip[0], &clip[1], &clip[2], &clip[3]);
        x1 = std::max(x1, clip[0]), y1 = std::max(y1, clip[1]);
        x2 = std::min(x2, clip[2]), y2 = std::min(y2, clip[3]);
    }
    if (!(x1 < x2 && y1 < y2))
        return;
    // The box's corners in device space (the transform alone: a bitmap
    // context's surface has no device offset or scale).
    cairo_matrix_t m;
    cairo_get_matrix(cairo, &m);
    double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (int i = 0; i < 4; i++) {
        double x = m.xx * xs[i] + m.xy * ys[i] + m.x0, y = m.yx * xs[i] + m.yy * ys[i] + m.y0;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
        !std::isfinite(bottom)) {
        prepareAllPixels();
        return;
    }
    double w = double(width), h = double(height);
    // A covered box, unclipped and not turned, on whole pixels: every pixel
    // in it is painted over.
    bool covered = reach == Reach::Covered && !state.clipped && m.xy == 0 && m.yx == 0 &&
                   std::floor(left) == left && std::floor(top) == top &&
                   std::floor(right) == right && std::floor(bottom) == bottom;
    double margin = reach == Reach::Estimated ? 1 : 0;
    prepareDevice(int(std::clamp(std::floor(left) - margin, 0.0, w)),
                  int(std::clamp(std::floor(top) - margin, 0.0, h)),
                  int(std::clamp(std::ceil(right) + margin, 0.0, w)),
                  int(std::clamp(std::ceil(bottom) + margin, 0.0, h)), !covered);
}

void CGContextObject::prepareAllPixels() {
    if (data && surface)
        prepareDevice(0, 0, int(width), int(height));
}

void CGContextObject::prepareDevice(int left, int top, int right, int bottom, bool convert) {
    if (left >= right || top >= bottom)
        return;
    bool empty = live[0] >= live[2] || live[1] >= live[3];
    if (!empty && left >= live[0] && top >= live[1] && right <= live[2] && bottom <= live[3])
        return;
    // The former holder brings back its pixels before ours come in (it is
    // no longer the holder, so it leaves the list alone).
    if (CGContextObject* holder = takeHolding(data, this))
        holder->synchronize();
    int grown[4] = {left, top, right, bottom};
    if (!empty) {
        grown[0] = std::min(left, live[0]), grown[1] = std::min(top, live[1]);
        grown[2] = std::max(right, live[2]), grown[3] = std::max(bottom, live[3]);
    }
    if (empty) {
        if (convert)
            CGStandIn::toSurface(data, bytesPerRow, surface, skipAlpha, grown);
    } else {
        // What the grown box adds around the live one: the bands above and
        // below it across the whole width, and beside it.
        int above[4] = {grown[0], grown[1], grown[2], live[1]};
        int below[4] = {grown[0], live[3], grown[2], grown[3]};
        int leftSide[4] = {grown[0], live[1], live[0], live[3]};
        int rightSide[4] = {live[2], live[1], grown[2], live[3]};
        for (const int* band : {above, below, leftSide, rightSide})
            CGStandIn::toSurface(data, bytesPerRow, surface, skipAlpha, band);
    }
    for (int i = 0; i < 4; i++) live[i] = grown[i];
}

namespace {

// Runs an operation that must not disturb the current path.
template <class Operation>
void keepingPath(CGContextRef context, Operation operation) {
    cairo_t* cr = context->cairo;
    cairo_path_t* path = cairo_has_current_point(cr) ? cairo_copy_path(cr) : nullptr;
    cairo_new_path(cr);
    operation(cr);
    cairo_new_path(cr);
    if (path) {
        cairo_append_path(cr, path);
        cairo_path_destroy(path);
    }
}

// The bounds of filling or stroking the current path, for its shadow.
auto fillBounds(cairo_t* cr) {
    return [cr](double* box) { cairo_fill_extents(cr, &box[0], &box[1], &box[2], &box[3]); };
}

auto strokeBounds(cairo_t* cr) {
    return [cr](double* box) { cairo_stroke_extents(cr, &box[0], &box[1], &box[2], &box[3]); };
}

// The bounds of filling a rectangle alone, as Cairo would give them.
auto rectBounds(CGRect rect) {
    return [rect](double* box) {
        double x1 = rect.origin.x, y1 = rect.origin.y;
        double x2 = x1 + rect.size.width, y2 = y1 + rect.size.height;
        box[0] = std::min(x1, x2), box[1] = std::min(y1, y2);
        box[2] = std::max(x1, x2), box[3] = std::max(y1, y2);
    };
}

// Whether the current clip lies inside the rectangle, so that clipping to it
// would change nothing: a window's or an offscreen's device clips first to
// an area far larger than the surface.
bool holdsClip(CGContextRef context, CGRect rect) {
    double box[4];
    rectBounds(rect)(box);
    cairo_matrix_t m;
    cairo_get_matrix(context->cairo, &m);
    if (context->data && !context->state.clipped && m.xy == 0 && m.yx == 0) {
        // Unclipped, a bitmap context draws on its whole surface: the
        // rectangle, in device space, must cover it.
        double x1 = m.xx * box[0] + m.x0, x2 = m.xx * box[2] + m.x0;
        double y1 = m.yy * box[1] + m.y0, y2 = m.yy * box[3] + m.y0;
        return std::min(x1, x2) <= 0 && std::min(y1, y2) <= 0 &&
               std::max(x1, x2) >= double(context->width) &&
               std::max(y1, y2) >= double(context->height);
    }
    double clip[4];
    cairo_clip_extents(context->cairo, &clip[0], &clip[1], &clip[2], &clip[3]);
    return box[0] <= clip[0] && box[1] <= clip[1] && clip[2] <= box[2] && clip[3] <= box[3];
}

// Fills the current path within the given bounds.
template <class Bounds>
void fillCurrent(CGContextRef context, cairo_fill_rule_t rule, Bounds bounds,
                 CGContextObject::Reach reach) {
    cairo_set_fill_rule(context->cairo, rule);
    context->withShadow(
        context->state.fill, bounds,
        [&](const CGFloat* colour) {
            setSource(context, colour);
            cairo_fill_preserve(context->cairo);
        },
        reach);
}

void fillCurrent(CGContextRef context, cairo_fill_rule_t rule) {
    fillCurrent(context, rule, fillBounds(context->cairo), CGContextObject::Reach::Estimated);
}

void strokeCurrent(CGContextRef context) {
    context->withShadow(context->state.stroke, strokeBounds(context->cairo),
                        [&](const CGFloat* colour) {
                            setSource(context, colour);
                            cairo_stroke_preserve(context->cairo);
                        });
}

// Filled and stroked at once, the path casts one shadow, as one drawing: both
// go into a group first, which casts the shadow as an image does. (The group
// holds what the clip lets through.)
void fillAndStrokeCurrent(CGContextRef context, cairo_fill_rule_t rule) {
    cairo_t* cr = context->cairo;
    cairo_set_fill_rule(cr, rule);
    double fill[4], stroke[4];
    fillBounds(cr)(fill);
    strokeBounds(cr)(stroke);
    cairo_push_group(cr);
    setSource(context, context->state.fill);
    cairo_fill_preserve(cr);
    setSource(context, context->state.stroke);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* both = cairo_pop_group(cr);
    static const CGFloat asDrawn[4] = {0, 0, 0, 1};
    auto bounds = [&](double* box) {
        box[0] = std::min(fill[0], stroke[0]), box[1] = std::min(fill[1], stroke[1]);
        box[2] = std::max(fill[2], stroke[2]), box[3] = std::max(fill[3], stroke[3]);
    };
    context->withShadow(asDrawn, bounds, [&](const CGFloat* colour) {
        // The group holds the context's alpha already.
        if (colour == asDrawn) {
            cairo_set_source(cr, both);
            cairo_paint(cr);
        } else {
            cairo_set_source_rgba(cr, colour[0], colour[1], colour[2], colour[3]);
            cairo_mask(cr, both);
        }
    });
    cairo_pattern_destroy(both);
}

void setColour(CGFloat* target, const CGFloat* components) {
    for (int i = 0; i < 4; i++) target[i] = components[i];
}

void addEllipse(cairo_t* cr, CGRect rect) {
    double w = CGRectGetWidth(rect), h = CGRectGetHeight(rect);
    if (w <= 0 || h <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, CGRectGetMidX(rect), CGRectGetMidY(rect));
    cairo_scale(cr, w / 2, h / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

}  // namespace

CGContextRef CGContextRetain(CGContextRef context) {
    CFRetain(context);
    return context;
}

void CGContextRelease(CGContextRef context) {
    CFRelease(context);
}

void CGContextSynchronize(CGContextRef context) {
    if (context)
        context->synchronize();
}

void CGContextFlush(CGContextRef context) {
    CGContextSynchronize(context);
}

void CGContextSaveGState(CGContextRef context) {
    if (!context)
        return;
    CGContextObject::Saved level{context->state, {}, false};
    cairo_get_matrix(context->cairo, &level.matrix);
    context->saved.push_back(level);
}

void CGContextRestoreGState(CGContextRef context) {
    if (!context || context->saved.empty())
        return;
    const CGContextObject::Saved& level = context->saved.back();
    // Cairo's own save may have come after the transform changed within
    // the level: the transform is put back from the level in either case.
    if (level.cairoSaved)
        cairo_restore(context->cairo);
    cairo_matrix_t now;
    cairo_get_matrix(context->cairo, &now);
    if (std::memcmp(&now, &level.matrix, sizeof now) != 0)
        cairo_set_matrix(context->cairo, &level.matrix);
    if (cairo_get_antialias(context->cairo) != level.state.antialias)
        cairo_set_antialias(context->cairo, level.state.antialias);
    context->state = level.state;
    context->saved.pop_back();
}

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty) {
    if (context)
        cairo_translate(context->cairo, tx, ty);
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy) {
    if (context && sx != 0 && sy != 0)
        cairo_scale(context->cairo, sx, sy);
}

void CGContextRotateCTM(CGContextRef context, CGFloat angle) {
    if (context)
        cairo_rotate(context->cairo, angle);
}

void CGContextConcatCTM(CGContextRef context, CGAffineTransform t) {
    if (!context)
        return;
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(context->cairo, &m);
}

CGAffineTransform CGContextGetCTM(CGContextRef context) {
    if (!context)
        return CGAffineTransformIdentity;
    cairo_matrix_t m, inverseBase = context->base;
    cairo_get_matrix(context->cairo, &m);
    cairo_matrix_invert(&inverseBase);
    cairo_matrix_multiply(&m, &m, &inverseBase);
    return CGAffineTransform{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void CGContextClipToRect(CGContextRef context, CGRect rect) {
    if (!context || holdsClip(context, rect))
        return;
    context->touch();
    context->state.clipped = true;
    keepingPath(context, [&](cairo_t* cr) {
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(cr);
    });
}

void CGContextClipToRects(CGContextRef context, const CGRect* rects, size_t count) {
    if (!context)
        return;
    if (count == 1 && rects) {
        CGContextClipToRect(context, rects[0]);
        return;
    }
    context->touch();
    context->state.clipped = true;
    keepingPath(context, [&](cairo_t* cr) {
        // All of one orientation, so that the winding rule joins overlaps.
        for (size_t i = 0; rects && i < count; i++)
            if (rects[i].size.width > 0 && rects[i].size.height > 0)
                cairo_rectangle(cr, rects[i].origin.x, rects[i].origin.y, rects[i].size.width,
                                rects[i].size.height);
        cairo_fill_rule_t kept = cairo_get_fill_rule(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
        cairo_set_fill_rule(cr, kept);
    });
}

CGRect CGContextGetClipBoundingBox(CGContextRef context) {
    if (!context)
        return CGRectMake(0, 0, 0, 0);
    double x1, y1, x2, y2;
    cairo_clip_extents(context->cairo, &x1, &y1, &x2, &y2);
    return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef color) {
    if (context && color)
        setColour(context->state.fill, color->components);
}

void CGContextSetStrokeColorWithColor(CGContextRef context, CGColorRef color) {
    if (context && color)
        setColour(context->state.stroke, color->components);
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGFloat c[4] = {r, g, b, a};
    if (context)
        setColour(context->state.fill, c);
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGFloat c[4] = {r, g, b, a};
    if (context)
        setColour(context->state.stroke, c);
}

void CGContextSetAlpha(CGContextRef context, CGFloat alpha) {
    if (context)
        context->state.alpha = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
}

void CGContextSetLineWidth(CGContextRef context, CGFloat width) {
    if (!context || width < 0 || cairo_get_line_width(context->cairo) == width)
        return;
    context->touch();
    cairo_set_line_width(context->cairo, width);
}

void CGContextSetLineDash(CGContextRef context, CGFloat phase, const CGFloat* lengths,
                          size_t count) {
    if (!context)
        return;
    context->touch();
    cairo_set_dash(context->cairo, lengths, lengths ? static_cast<int>(count) : 0, phase);
}

void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias) {
    cairo_antialias_t mode = shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE;
    if (!context || cairo_get_antialias(context->cairo) == mode)
        return;
    // Kept in our state, which restoring puts back, rather than by a Cairo
    // save.
    context->state.antialias = mode;
    cairo_set_antialias(context->cairo, mode);
}

void CGContextSetShadowWithColor(CGContextRef context, CGSize offset, CGFloat blur,
                                 CGColorRef color) {
    if (!context)
        return;
    context->state.shadow = color != nullptr;
    context->state.shadowOffset = offset;
    context->state.shadowBlur = blur;
    if (color)
        setColour(context->state.shadowColor, color->components);
}

void CGContextSetShadow(CGContextRef context, CGSize offset, CGFloat blur) {
    CGColorObject standard;
    standard.components[3] = 1.0 / 3;
    CGContextSetShadowWithColor(context, offset, blur, &standard);
}

void CGContextBeginPath(CGContextRef context) {
    if (context)
        cairo_new_path(context->cairo);
}

void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y) {
    if (context)
        cairo_move_to(context->cairo, x, y);
}

void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y) {
    if (context)
        cairo_line_to(context->cairo, x, y);
}

void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise) {
    if (!context)
        return;
    // Cairo's angles grow from +x towards +y of user space, as CoreGraphics'
    // counter-clockwise direction does in its y-up space.
    if (clockwise)
        cairo_arc_negative(context->cairo, x, y, radius, startAngle, endAngle);
    else
        cairo_arc(context->cairo, x, y, radius, startAngle, endAngle);
}

void CGContextAddArcToPoint(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius) {
    if (!context)
        return;
    cairo_t* cr = context->cairo;
    double x0, y0;
    if (!cairo_has_current_point(cr)) {
        cairo_move_to(cr, x1, y1);
        return;
    }
    cairo_get_current_point(cr, &x0, &y0);
    double ux = x0 - x1, uy = y0 - y1, vx = x2 - x1, vy = y2 - y1;
    double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    double cross = ux * vy - uy * vx;
    if (lu == 0 || lv == 0 || radius <= 0 || std::fabs(cross) < 1e-12) {
        cairo_line_to(cr, x1, y1);
        return;
    }
    ux /= lu, uy /= lu, vx /= lv, vy /= lv;
    double angle = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));
    double distance = radius / std::tan(angle / 2);
    double tx0 = x1 + ux * distance, ty0 = y1 + uy * distance;
    double tx1 = x1 + vx * distance, ty1 = y1 + vy * distance;
    // The centre lies along the bisector at radius / sin(angle / 2).
    double bx = ux + vx, by = uy + vy, lb = std::hypot(bx, by);
    double cdist = radius / std::sin(angle / 2);
    double cx = x1 + bx / lb * cdist, cy = y1 + by / lb * cdist;
    double a0 = std::atan2(ty0 - cy, tx0 - cx), a1 = std::atan2(ty1 - cy, tx1 - cx);
    cairo_line_to(cr, tx0, ty0);
    if (cross > 0)
        cairo_arc_negative(cr, cx, cy, radius, a0, a1);
    else
        cairo_arc(cr, cx, cy, radius, a0, a1);
}

void CGContextAddRect(CGContextRef context, CGRect rect) {
    if (context)
        cairo_rectangle(context->cairo, rect.origin.x, rect.origin.y, rect.size.width,
                        rect.size.height);
}

void CGContextAddEllipseInRect(CGContextRef context, CGRect rect) {
    if (context)
        addEllipse(context->cairo, rect);
}

void CGContextClosePath(CGContextRef context) {
    if (context)
        cairo_close_path(context->cairo);
}

bool CGContextIsPathEmpty(CGContextRef context) {
    return !context || !cairo_has_current_point(context->cairo);
}

void CGContextDrawPath(CGContextRef context, CGPathDrawingMode mode) {
    if (!context)
        return;
    bool evenOdd = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
    cairo_fill_rule_t rule = evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
    bool fill = mode != kCGPathStroke;
    bool stroke = mode == kCGPathStroke || mode == kCGPathFillStroke || mode == kCGPathEOFillStroke;
    if (fill && stroke && context->state.shadow) {
        fillAndStrokeCurrent(context, rule);
    } else {
        if (fill)
            fillCurrent(context, rule);
        if (stroke)
            strokeCurrent(context);
    }
    cairo_new_path(context->cairo);
}

void CGContextFillPath(CGContextRef context) {
    CGContextDrawPath(context, kCGPathFill);
}

void CGContextEOFillPath(CGContextRef context) {
    CGContextDrawPath(context, kCGPathEOFill);
}

void CGContextStrokePath(CGContextRef context) {
    CGContextDrawPath(context, kCGPathStroke);
}

void CGContextFillRect(CGContextRef context, CGRect rect) {
    if (!context)
        return;
    keepingPath(context, [&](cairo_t* cr) {
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        // An opaque fill over the pixels replaces them whatever they hold.
        bool opaque = context->state.fill[3] * context->state.alpha >= 1 &&
                      cairo_get_operator(cr) == CAIRO_OPERATOR_OVER &&
                      cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        fillCurrent(context, CAIRO_FILL_RULE_WINDING, rectBounds(rect),
                    opaque ? CGContextObject::Reach::Covered : CGContextObject::Reach::Exact);
    });
}

void CGContextStrokeRect(CGContextRef context, CGRect rect) {
    if (!context)
        return;
    keepingPath(context, [&](cairo_t* cr) {
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        strokeCurrent(context);
    });
}

void CGContextClearRect(CGContextRef context, CGRect rect) {
    if (!context)
        return;
    keepingPath(context, [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        double box[4];
        fillBounds(cr)(box);
        context->preparePixels(box);
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

void CGContextFillEllipseInRect(CGContextRef context, CGRect rect) {
    if (!context)
        return;
    keepingPath(context, [&](cairo_t* cr) {
        addEllipse(cr, rect);
        fillCurrent(context, CAIRO_FILL_RULE_WINDING);
    });
}

void CGContextStrokeEllipseInRect(CGContextRef context, CGRect rect) {
    if (!context)
        return;
    keepingPath(context, [&](cairo_t* cr) {
        addEllipse(cr, rect);
        strokeCurrent(context);
    });
}

void CGContextStrokeLineSegments(CGContextRef context, const CGPoint* points, size_t count) {
    if (!context || !points)
        return;
    keepingPath(context, [&](cairo_t* cr) {
        for (size_t i = 0; i + 1 < count; i += 2) {
            cairo_move_to(cr, points[i].x, points[i].y);
            cairo_line_to(cr, points[i + 1].x, points[i + 1].y);
        }
        strokeCurrent(context);
    });
}

namespace {

// Paints the image through the current path, with the image's pixels laid
// over rect, their rows running downwards from its top (in the y-up user
// space its larger y): once (CAIRO_EXTEND_NONE) or as tiles repeated
// across the path (CAIRO_EXTEND_REPEAT). A shadow takes the image's shape.
void drawImageThroughPath(CGContextRef context, CGRect rect, CGImageRef image,
                          cairo_extend_t extend) {
    cairo_t* cr = context->cairo;
    double sx = image->width / rect.size.width, sy = image->height / rect.size.height;
    cairo_matrix_t toPixels;
    cairo_matrix_init(&toPixels, sx, 0, 0, -sy, -rect.origin.x * sx,
                      (rect.origin.y + rect.size.height) * sy);
    cairo_pattern_t* pixels = cairo_pattern_create_for_surface(image->surface);
    cairo_pattern_set_extend(pixels, extend);
    cairo_pattern_set_matrix(pixels, &toPixels);
    cairo_pattern_set_filter(pixels, image->interpolate ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    static const CGFloat opaque[4] = {0, 0, 0, 1};
    context->withShadow(opaque, fillBounds(cr), [&](const CGFloat* colour) {
        cairo_save(cr);
        cairo_clip(cr);
        if (colour == opaque) {
            cairo_set_source(cr, pixels);
            cairo_paint_with_alpha(cr, context->state.alpha);
        } else {
            setSource(context, colour);
            cairo_mask(cr, pixels);
        }
        cairo_restore(cr);
    });
    cairo_pattern_destroy(pixels);
}

}  // namespace

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
    // An empty rectangle shows nothing (and has no mapping onto the pixels).
    if (!context || !image || image->width == 0 || image->height == 0 || rect.size.width == 0 ||
        rect.size.height == 0)
        return;
    keepingPath(context, [&](cairo_t* cr) {
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        drawImageThroughPath(context, rect, image, CAIRO_EXTEND_NONE);
    });
}

void CGContextDrawTiledImage(CGContextRef context, CGRect rect, CGImageRef image) {
    if (!context || !image || image->width == 0 || image->height == 0 || rect.size.width <= 0 ||
        rect.size.height <= 0)
        return;
    keepingPath(context, [&](cairo_t* cr) {
        double x1, y1, x2, y2;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
        drawImageThroughPath(context, rect, image, CAIRO_EXTEND_REPEAT);
    });
}

void CGContextSetTextPosition(CGContextRef context, CGFloat x, CGFloat y) {
    if (context)
        context->textPosition = CGPointMake(x, y);
}

CGPoint CGContextGetTextPosition(CGContextRef context) {
    return context ? context->textPosition : CGPointMake(0, 0);
}

void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix) {
    if (context)
        context->textMatrix = matrix;
}

CGAffineTransform CGContextGetTextMatrix(CGContextRef context) {
    return context ? context->textMatrix : CGAffineTransformIdentity;
}
