/*
 * Paints theme elements as flat one-colour rectangles and answers colour and metric queries from
 * fixed tables. Each drawing function checks its pointers and the kinds it knows before it builds
 * a Painter, so a refused call does not touch the context. The Painter saves the graphics state
 * when built and restores it when it goes out of scope. Where fills overlap the later one lies on
 * top, so the order of the calls is part of the look.
 */
#include "coregraphics/hitheme.h"

namespace {

// One fixed table: the system colours (0xRRGGBB by index, 29 is text), the
// theme brushes and the metrics.
constexpr uint32_t kSystemColors[32] = {
    0x000000, 0x3875D7, 0xFFFFFF, 0x94B9E5, 0xFFFFFF, 0xFFFFFF, 0xB4B4B4, 0xFFFFFF,
    0x808080, 0x404040, 0x000000, 0x808080, 0xCCCCCC, 0xFFFFFF, 0x000000, 0xFFFFFF,
    0x4080CF, 0x6A9BE6, 0xEAEAEA, 0xD4D4D4, 0xB5D5FF, 0x000000, 0x3875D7, 0xFFFFFF,
    0xB5D5FF, 0x000000, 0x3875D7, 0x000000, 0xFFFFFF, 0x000000, 0xCCCCCC, 0x000000};

struct BrushEntry {
    ThemeBrush brush;
    uint32_t rgb;
};
// Searched from the front by HIThemeBrushCreateCGColor, so a new row is enough to make another
// brush known.
constexpr BrushEntry kBrushes[] = {
    {kThemeBrushPrimaryHighlightColor, 0xA4C8F8},
    {kThemeBrushModelessDialogBackgroundActive, 0xE8E8E8},
};

struct MetricEntry {
    ThemeMetric metric;
    int32_t value;
};
// A metric without a row here is answered with kHIThemeParamErr.
constexpr MetricEntry kMetrics[] = {
    {kThemeMetricScrollBarWidth, 15},        {kThemeMetricSmallScrollBarWidth, 11},
    {kThemeMetricCheckBoxHeight, 18},        {kThemeMetricRadioButtonHeight, 18},
    {kThemeMetricLargeTabHeight, 23},        {kThemeMetricPushButtonHeight, 21},
    {kThemeMetricSmallCheckBoxHeight, 16},   {kThemeMetricLargeProgressBarThickness, 18},
    {kThemeMetricSmallPushButtonHeight, 18}, {kThemeMetricSmallRadioButtonHeight, 16},
};

// Splits 0xRRGGBB into components from 0 to 1 and adds full opacity: 0xA4C8F8 becomes 164/255,
// 200/255 and 248/255.
CGColorRef colorOf(uint32_t rgb) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGFloat components[4] = {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                             (rgb & 0xFF) / 255.0, 1.0};
    CGColorRef color = CGColorCreate(space, components);
    // The space was created here and is released here; the colour goes out unreleased because the
    // caller owns it.
    CGColorSpaceRelease(space);
    return color;
}

// Draws with whole-pixel rectangles only, so that every element covers
// exactly the pixels of its bounds.
class Painter {
public:
    // Copies the bounds but only borrows the context, which must outlive the painter. The save has
    // to come before the two settings so that the destructor undoes them too.
    Painter(CGContextRef context, const HIRect& bounds) : context(context), r(bounds) {
        CGContextSaveGState(context);
        // With antialiasing on, bounds at fractional positions would get half-covered edge pixels.
        CGContextSetShouldAntialias(context, false);
        // Overrides an alpha the caller may have set; translucency comes from the colour given to
        // each fill.
        CGContextSetAlpha(context, 1.0);
    }
    ~Painter() { CGContextRestoreGState(context); }

    void fill(const CGRect& area, uint32_t rgb, CGFloat alpha = 1.0) {
        // Tiny bounds lead here with sizes of zero or less: left() on an element 1 high asks for a
        // height of -1. Such parts are left out.
        if (area.size.width <= 0 || area.size.height <= 0)
            return;
        CGContextSetRGBFillColor(context, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                 (rgb & 0xFF) / 255.0, alpha);
        CGContextFillRect(context, area);
    }
    void fillAll(uint32_t rgb, CGFloat alpha = 1.0) { fill(r, rgb, alpha); }
    // The rows and columns of the four sides, one pixel thick.
    void top(uint32_t rgb, CGFloat alpha = 1.0) { fill(CGRectMake(x(), y(), w(), 1), rgb, alpha); }
    void bottom(uint32_t rgb, CGFloat alpha = 1.0) {
        fill(CGRectMake(x(), y() + h() - 1, w(), 1), rgb, alpha);
    }
    // The left and right sides leave the first and last row to top() and bottom(). Otherwise a
    // translucent outline would cover each corner twice and show it darker. At a height of 20 they
    // span rows 1 to 18.
    void left(uint32_t rgb, CGFloat alpha = 1.0) {
        fill(CGRectMake(x(), y() + 1, 1, h() - 2), rgb, alpha);
    }
    void right(uint32_t rgb, CGFloat alpha = 1.0) {
        fill(CGRectMake(x() + w() - 1, y() + 1, 1, h() - 2), rgb, alpha);
    }
    void outline(uint32_t rgb, CGFloat alpha = 1.0) {
        top(rgb, alpha);
        bottom(rgb, alpha);
        left(rgb, alpha);
        right(rgb, alpha);
    }
    // The inside within a border of the given width.
    void inside(CGFloat border, uint32_t rgb, CGFloat alpha = 1.0) {
        // The border is taken off both ends: 20 x 10 with a border of 1 leaves 18 x 8.
        fill(CGRectMake(x() + border, y() + border, w() - 2 * border, h() - 2 * border), rgb,
             alpha);
    }
    CGFloat x() const { return r.origin.x; }
    CGFloat y() const { return r.origin.y; }
    CGFloat w() const { return r.size.width; }
    CGFloat h() const { return r.size.height; }

private:
    CGContextRef context;
    HIRect r;
};

// Callers put this first in their condition, so that short-circuiting keeps them from reading
// info's fields through a null pointer.
bool usable(const HIRect* bounds, const void* info, CGContextRef context) {
    return bounds && info && context;
}

// The label is optional, and null means the caller does not want it. A face 20 wide with an inset
// of 3 gives a label 14 wide.
void labelInset(const HIRect& bounds, CGFloat inset, HIRect* label) {
    if (label)
        *label = CGRectMake(bounds.origin.x + inset, bounds.origin.y + inset,
                            bounds.size.width - 2 * inset, bounds.size.height - 2 * inset);
}

}  // namespace

OSStatus HIThemeDrawFrame(const HIRect* bounds, const HIThemeFrameDrawInfo* info,
                          CGContextRef context, HIThemeOrientation) {
    if (!usable(bounds, info, context) ||
        (info->kind != kHIThemeFrameTextFieldSquare && info->kind != kHIThemeFrameListBox))
        return kHIThemeParamErr;
    Painter paint(context, *bounds);
    // Every state other than inactive, pressed included, gets the active colours.
    bool active = info->state != kThemeStateInactive;
    if (info->kind == kHIThemeFrameListBox) {
        // A sunken edge: darker above and left.
        uint32_t dark = active ? 0x7A7A7A : 0xB8B8B8, light = active ? 0xC4C4C4 : 0xD8D8D8;
        // The top and bottom lines own the corners, so the upper right pixel is dark and the lower
        // left one light.
        paint.top(dark);
        paint.left(dark);
        paint.bottom(light);
        paint.right(light);
    } else {
        paint.outline(active ? 0x8E8E8E : 0xC0C0C0);
    }
    // Focus is a translucent tint of the interior. Without it the interior is not painted, and
    // whatever the caller drew there stays.
    if (info->isFocused)
        paint.inside(1, 0x4080CF, 0.35);
    return kHIThemeNoErr;
}

OSStatus HIThemeDrawGroupBox(const HIRect* bounds, const HIThemeGroupBoxDrawInfo* info,
                             CGContextRef context, HIThemeOrientation) {
    // The kinds are 0 and 1 in an unsigned type, so one upper limit rejects all others.
    if (!usable(bounds, info, context) || info->kind > kHIThemeGroupBoxKindSecondary)
        return kHIThemeParamErr;
    Painter paint(context, *bounds);
    // A lightly darkened well with a soft border.
    paint.inside(1, 0x000000, info->kind == kHIThemeGroupBoxKindPrimary ? 0.06 : 0.03);
    // Translucent black darkens whatever background lies below. The well stops one pixel short of
    // the edge, so its alpha does not add to the border's.
    paint.outline(0x000000, info->state == kThemeStateInactive ? 0.12 : 0.24);
    return kHIThemeNoErr;
}

OSStatus HIThemeDrawButton(const HIRect* bounds, const HIThemeButtonDrawInfo* info,
                           CGContextRef context, HIThemeOrientation, HIRect* labelRect) {
    if (!usable(bounds, info, context) || info->kind != kThemeSmallBevelButton)
        return kHIThemeParamErr;
    Painter paint(context, *bounds);
    // A pressed button looks the same as one that is on. An inactive state changes nothing here.
    bool on = info->value == kThemeButtonOn || info->state == kThemeStatePressed;
    // Two bands, lighter above, inside a dark rim.
    uint32_t upper = on ? 0xB4B4B4 : 0xFCFCFC, lower = on ? 0xA0A0A0 : 0xEBEBEB;
    // An odd height gives a fraction, 10.5 for 21. Both bands use the same dividing coordinate and
    // their heights add up to the whole, so no gap opens between them.
    CGFloat half = paint.h() / 2;
    paint.fill(CGRectMake(paint.x(), paint.y(), paint.w(), half), upper);
    paint.fill(CGRectMake(paint.x(), paint.y() + half, paint.w(), paint.h() - half), lower);
    // Comes after the bands because they reach to the edges and would cover the rim.
    paint.outline(on ? 0x5E5E5E : 0x8E8E8E);
    labelInset(*bounds, 3, labelRect);
    return kHIThemeNoErr;
}

OSStatus HIThemeDrawTabPane(const HIRect* bounds, const HIThemeTabPaneDrawInfo* info,
                            CGContextRef context, HIThemeOrientation) {
    if (!usable(bounds, info, context) || info->direction > kThemeTabSouth)
        return kHIThemeParamErr;
    Painter paint(context, *bounds);
    paint.fillAll(0xE4E4E4);
    // The whole outline goes first and one side is then painted over in an opaque darker colour;
    // the other order would lose that side.
    paint.outline(0x9C9C9C);
    // The side that meets the tabs is darker.
    if (info->direction == kThemeTabNorth)
        paint.top(0x6E6E6E);
    else
        paint.bottom(0x6E6E6E);
    return kHIThemeNoErr;
}

OSStatus HIThemeDrawTab(const HIRect* bounds, const HIThemeTabDrawInfo* info, CGContextRef context,
                        HIThemeOrientation, HIRect* labelRect) {
    // The styles are listed one by one because their values have a gap at 1; the directions are
    // contiguous and need only a limit.
    if (!usable(bounds, info, context) ||
        (info->style != kThemeTabFront && info->style != kThemeTabNonFront &&
         info->style != kThemeTabFrontInactive && info->style != kThemeTabNonFrontInactive) ||
        info->direction > kThemeTabSouth)
        return kHIThemeParamErr;
    Painter paint(context, *bounds);
    // One style value holds two independent facts, whether the tab is in front and whether it is
    // inactive; they are separated here.
    bool front = info->style == kThemeTabFront || info->style == kThemeTabFrontInactive;
    bool inactive =
        info->style == kThemeTabFrontInactive || info->style == kThemeTabNonFrontInactive;
    if (inactive) {
        paint.fillAll(front ? 0xD4D4D4 : 0xF4F4F4);
        paint.outline(0xB4B4B4);
    } else {
        paint.fillAll(front ? 0x5B9BE8 : 0xF0F0F0);
        paint.outline(front ? 0x2F63A8 : 0x9C9C9C);
    }
    // A highlight along the outer side.
    CGFloat outer = info->direction == kThemeTabNorth ? paint.y() + 1 : paint.y() + paint.h() - 2;
    // The highlight lies next to the rim and stops a pixel short at both ends to spare the
    // outline. In a tab 23 high it is row 1 for north and row 21 for south.
    paint.fill(CGRectMake(paint.x() + 1, outer, paint.w() - 2, 1),
               front && !inactive ? 0x8DBBF2 : 0xFFFFFF);
    // Separators: a darker line just inside the edge.
    uint32_t line = inactive ? 0x9C9C9C : 0x5A5A5A;
    // A separator replaces the outline's own column between the corners, so it must follow the
    // outline. The two bits are tested apart, so 0x18 gives both lines; a tab at most 2 wide gets
    // none.
    if ((info->adornment & kHIThemeTabAdornmentLeadingSeparator) && paint.w() > 2)
        paint.fill(CGRectMake(paint.x(), paint.y() + 1, 1, paint.h() - 2), line);
    if ((info->adornment & kHIThemeTabAdornmentTrailingSeparator) && paint.w() > 2)
        paint.fill(CGRectMake(paint.x() + paint.w() - 1, paint.y() + 1, 1, paint.h() - 2), line);
    labelInset(*bounds, 2, labelRect);
    return kHIThemeNoErr;
}

OSStatus HIThemeDrawSeparator(const HIRect* bounds, const HIThemeSeparatorDrawInfo* info,
                              CGContextRef context, HIThemeOrientation) {
    if (!usable(bounds, info, context))
        return kHIThemeParamErr;
    Painter paint(context, *bounds);
    uint32_t dark = info->state == kThemeStateInactive ? 0xBEBEBE : 0x9A9A9A;
    // A groove: a dark line and a light one beside it, in the middle.
    if (paint.w() >= paint.h()) {
        // The cast drops the fraction so that the pair keeps to whole pixels from the origin.
        // Height 5 gives rows 2 and 3, height 4 rows 1 and 2, and height 1 just the dark row 0.
        CGFloat v = paint.y() + static_cast<int>((paint.h() - 1) / 2);
        paint.fill(CGRectMake(paint.x(), v, paint.w(), 1), dark);
        if (paint.h() > 1)
            paint.fill(CGRectMake(paint.x(), v + 1, paint.w(), 1), 0xFFFFFF);
    } else {
        // The same rule turned on its side, with columns in place of rows.
        CGFloat h = paint.x() + static_cast<int>((paint.w() - 1) / 2);
        paint.fill(CGRectMake(h, paint.y(), 1, paint.h()), dark);
        if (paint.w() > 1)
            paint.fill(CGRectMake(h + 1, paint.y(), 1, paint.h()), 0xFFFFFF);
    }
    return kHIThemeNoErr;
}

OSStatus HIThemeBrushCreateCGColor(ThemeBrush brush, CGColorRef* color) {
    // Checked first because both ways out below store something: the new colour, or null for an
    // unknown brush so that no stale pointer stays behind.
    if (!color)
        return kHIThemeParamErr;
    for (const BrushEntry& entry : kBrushes)
        if (entry.brush == brush) {
            *color = colorOf(entry.rgb);
            return kHIThemeNoErr;
        }
    *color = nullptr;
    return kHIThemeParamErr;
}

OSStatus GetThemeMetric(ThemeMetric metric, int32_t* value) {
    for (const MetricEntry& entry : kMetrics)
        if (entry.metric == metric) {
            // A null value is accepted, which makes the call a plain test of whether the metric
            // exists.
            if (value)
                *value = entry.value;
            return kHIThemeNoErr;
        }
    return kHIThemeParamErr;
}

CGColorRef CGColorCreateSystemColor(int32_t index) {
    // The range test comes before the table is read, so a negative or too large index falls back
    // to entry 29.
    return colorOf(index >= 1 && index <= 31 ? kSystemColors[index] : kSystemColors[29]);
}
