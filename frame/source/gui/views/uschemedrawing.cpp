// The scheme's drawing of the standard elements and its control factory.
#include <array>

#include "coregraphics/hitheme.h"
#include "gui/graphics/cgcolorsupport.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/graphics/ushadow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Valid control kinds run from 0 to 8; both tables are sized by this and the range checks below
// use it, so a new kind means raising it first.
constexpr int32 kControlKinds = 9;
std::array<USchemeControlFactory, kControlKinds> schemeControls{};
std::array<USchemeControlFactory, kControlKinds> systemSchemeControls{};

// Scheme colours and fonts the elements use.
enum : int32 {
    kButtonBottom = 3,
    kButtonTop2 = 4,
    kFrameTop = 7,
    kFrameBottom = 8,
    kDataFieldBack = 12,
    kDataFieldFore = 13,
    kDataFieldTop = 15,
    kDataFieldBottom = 16,
    kWindowBack = 17
};
enum : int32 { kLabelFont = 1, kDataFont = 4 };
enum : int32 { kBlackColour = 0, kBlueColour = 18 };
constexpr int32 kMarginMetric = 0;

void line(UDrawPort& port, int32 h1, int32 v1, int32 h2, int32 v2) {
    port.moveTo(UPoint(h1, v1));
    port.lineTo(UPoint(h2, v2));
}

URect inset(const URect& rect, int32 by) {
    URect r(rect);
    r.inset(by);
    return r;
}

// The rectangle in the device's coordinates, by the port's transform.
Rect toDevice(UDrawPort& port, const URect& rect) {
    const UTransform2D& t = port.getTransform();
    Rect r(rect);
    // Scaling comes before the offset, which is already in device units: with a scale of 2 and an
    // offset of 10, an edge at 5 becomes 20.
    if (t.scaleH != 1) {
        r.left *= t.scaleH;
        r.right *= t.scaleH;
    }
    if (t.scaleV != 1) {
        r.top *= t.scaleV;
        r.bottom *= t.scaleV;
    }
    r.offset(t.offsetH, t.offsetV);
    return r;
}

// The device's context with its clip applied; null when the port has none.
CGContextRef deviceContext(UDrawPort& port) {
    UPhysicalDrawDevice* device = port.getDevice();
    if (!device)
        return nullptr;
    // Theme and Core Graphics calls draw on the context directly and bypass the port, so the
    // port's clip has to be applied here first. The context itself can also be null, which is why
    // callers test the result before drawing.
    device->applyClip();
    return device->getContext();
}

// The colour of a group box's title plate: in a dialog window the theme's
// dialog background (black when the theme has none), elsewhere the view's
// background (the window's background colour without a view) brightened.
UColor plateColour(UDrawPort& port, const UColor& windowBack) {
    UView* view = port.getView();
    UWindow* window = view ? view->getWindow() : nullptr;
    if (window && (window->getStyle() & UWindow::kSystemBackground)) {
        CFObject<CGColorRef> theme;
        if (HIThemeBrushCreateCGColor(kThemeBrushModelessDialogBackgroundActive, &theme) ==
                kHIThemeNoErr &&
            theme)
            return colorFromNSColor(theme);
        return UColor(int32(kBlackColour));
    }
    const UBrush* background = view ? view->getBackgroundColor() : nullptr;
    // The copy matters, since brightening the view's own brush colour in place would change it at
    // each drawing.
    UColor plate = background ? background->getColor() : windowBack;
    plate.adjustBrightness(1.5);
    return plate;
}

// A group box's title plate with a soft shadow and the title centred on it.
void drawTitlePlate(UDrawPort& port, const URect& plateRect, const char16* title,
                    const UColor& windowBack, int32 margin) {
    UShadow shadow(Point(2, 2), UColor(int32(kBlackColour)), 1.5f, 0.333f);
    // The port gets the address of a local object, so the shadow has to be taken off again before
    // this function returns. Clearing it ahead of the title also keeps the text from casting one.
    port.setShadow(&shadow);
    UBrush brush(plateColour(port, windowBack));
    brush.alpha = 0.9f;
    port.setBrush(brush);
    port.paintRect(plateRect);
    port.setShadow(nullptr);
    port.drawStringInRect(title, plateRect, 0, margin / 2);
}

}  // namespace

// Accepts kinds 0 to 5 and 8, so the slots of 6 and 7 stay empty and createControl gives null for
// them. Registering a kind again replaces its factory, and an empty factory clears the slot.
bool registerSchemeControl(int32 kind, USchemeControlFactory factory) {
    if (kind < 0 || kind >= kControlKinds || kind == 6 || kind == 7)
        return false;
    schemeControls[static_cast<size_t>(kind)] = factory;
    return true;
}

bool registerSystemSchemeControl(int32 kind, USchemeControlFactory factory) {
    if (kind != 2 && kind != 3)
        return false;
    systemSchemeControls[static_cast<size_t>(kind)] = factory;
    return true;
}

UView* UScheme::createControl(int32 kind, const URect& frame, int32 style, UValue* value,
                              const char16* title) {
    // The range is checked before the cast to size_t, where a negative kind would turn into a huge
    // index.
    if (kind < 0 || kind >= kControlKinds)
        return nullptr;
    USchemeControlFactory factory = schemeControls[static_cast<size_t>(kind)];
    return factory ? factory(frame, style, value, title) : nullptr;
}

UView* USystemScheme::createControl(int32 kind, const URect& frame, int32 style, UValue* value,
                                    const char16* title) {
    // There is no fallback for these two kinds: when the system slot is empty the answer is null,
    // even if UScheme has a factory registered for the same kind.
    if (kind == 2 || kind == 3) {
        USchemeControlFactory factory = systemSchemeControls[static_cast<size_t>(kind)];
        return factory ? factory(frame, style, value, title) : nullptr;
    }
    return UScheme::createControl(kind, frame, style, value, title);
}

// Codes below zero paint with whatever pen and brush the port holds at the time, while the others
// go to a method that picks its own look. Only codes 2 and 3 use extra, as the title. The result
// is 1 for an unknown code too, so callers can't tell from it whether something was drawn.
int32 UScheme::drawElement(UDrawPort& port, const URect& rect, int32 code, const char16* extra) {
    switch (code) {
        case -3:
            port.frameRect(rect);
            break;
        case -2:
            port.fillRoundRect(rect, 15);
            break;
        case -1:
            port.paintRect(rect);
            break;
        case 0:
        case 1:
            drawFrame(port, rect, 0);
            break;
        case 2:
            drawGroupBox(port, rect, extra);
            break;
        case 3:
            drawGroupBoxOffset(port, rect, extra);
            break;
        case 4:
            drawButtonFace(port, rect);
            break;
        case 5:
        case 6:
            drawButtonFacePressed(port, rect);
            break;
        case 7:
            drawTextFieldFrame(port, rect);
            break;
        case 8:
            drawInactiveFrame(port, rect);
            break;
        case 9:
            drawSwitchFace(port, rect);
            break;
        case 10:
            drawSwitchFaceOn(port, rect);
            break;
        case 11:
        case 12:
            drawTabPane(port, rect, code == 11);
            break;
        case 13:
        case 14:
            drawTopTab(port, rect, code == 13);
            break;
        case 15:
        case 16:
            drawBottomTab(port, rect, code == 15);
            break;
        case 17:
            drawSeparator(port, rect);
            break;
        default:
            break;
    }
    return 1;
}

// Maps a theme code to an HITheme call on the device's context. The codes follow drawElement's
// numbers except that 1, 6, 9 and 10 draw nothing here; the methods for those elements pass 0, 4
// or 5 instead.
void UScheme::drawThemeElement(UDrawPort& port, const URect& rect, int32 themeCode) {
    Rect r = toDevice(port, rect);
    CGContextRef context = deviceContext(port);
    if (!context)
        return;
    HIRect bounds = CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
    switch (themeCode) {
        case 0:
        case 7:
        case 8: {
            // Code 7 gives the square text field frame, 0 and 8 the list box frame, and 8 alone is
            // drawn inactive.
            HIThemeFrameDrawInfo info{
                0, themeCode == 7 ? kHIThemeFrameTextFieldSquare : kHIThemeFrameListBox,
                themeCode == 8 ? kThemeStateInactive : kThemeStateActive, false};
            HIThemeDrawFrame(&bounds, &info, context, kHIThemeOrientationNormal);
            break;
        }
        case 2:
        case 3: {
            HIThemeGroupBoxDrawInfo info{0, kThemeStateActive, kHIThemeGroupBoxKindPrimary};
            HIThemeDrawGroupBox(&bounds, &info, context, kHIThemeOrientationNormal);
            break;
        }
        case 4:
        case 5: {
            HIThemeButtonDrawInfo info{0, kThemeStateActive, kThemeSmallBevelButton,
                                       themeCode == 5 ? kThemeButtonOn : kThemeButtonOff,
                                       kThemeAdornmentNone};
            HIThemeDrawButton(&bounds, &info, context, kHIThemeOrientationNormal, nullptr);
            break;
        }
        case 11:
        case 12: {
            HIThemeTabPaneDrawInfo info{0, kThemeStateActive,
                                        themeCode == 11 ? kThemeTabNorth : kThemeTabSouth,
                                        kHIThemeTabSizeNormal};
            HIThemeDrawTabPane(&bounds, &info, context, kHIThemeOrientationNormal);
            break;
        }
        case 13:
        case 14:
        case 15:
        case 16: {
            // Odd codes are the front tabs; codes up to 14 sit on the north side of a pane, 15 and
            // 16 on its south side. So 15 is a front tab at the bottom.
            bool front = themeCode == 13 || themeCode == 15;
            HIThemeTabDrawInfo info{0, front ? kThemeTabFront : kThemeTabNonFront,
                                    themeCode <= 14 ? kThemeTabNorth : kThemeTabSouth,
                                    kHIThemeTabSizeNormal, kThemeAdornmentNone,
                                    kHIThemeTabKindNormal, kHIThemeTabPositionMiddle};
            HIThemeDrawTab(&bounds, &info, context, kHIThemeOrientationNormal, nullptr);
            break;
        }
        case 17: {
            HIThemeSeparatorDrawInfo info{0, kThemeStateActive};
            HIThemeDrawSeparator(&bounds, &info, context, kHIThemeOrientationNormal);
            break;
        }
        default:
            break;
    }
}

void UScheme::drawFrame(UDrawPort& port, const URect& rect, int32) {
    drawThemeElement(port, inset(rect, 2), 0);
}

// Measures the title first, moves the box's top edge down by half the plate's height, draws the
// box and puts the plate over it. With a margin of 10, a rectangle starting at 20 and a title
// measured as 60 wide and 12 high from 0, the plate runs from 30 to 100, is 16 high, and the box's
// top drops by 8.
void UScheme::drawGroupBox(UDrawPort& port, const URect& rect, const char16* title) {
    URect r(rect);
    URect t(0, 0, 0, 0);
    int32 margin = getMetric(kMarginMetric);
    if (title) {
        // The font must be set before measuring, and the same font stays on the port for
        // drawTitlePlate's text.
        port.setFont(UFont(getFont(kLabelFont)));
        port.getStringRect(title, t);
        t.right += margin;
        t.bottom += 4;
        t.offset(margin + r.left, 0);
        r.top += (t.bottom - t.top) / 2;
    }
    drawThemeElement(port, r, 2);
    if (!title)
        return;
    drawTitlePlate(port, t, title, getColor(kWindowBack), margin);
}

// Differs from drawGroupBox in two ways: the plate keeps the title's measured height without the
// extra 4, and the box's left and top edges move in by 1 while right and bottom stay.
void UScheme::drawGroupBoxOffset(UDrawPort& port, const URect& rect, const char16* title) {
    URect r(rect);
    URect t(0, 0, 0, 0);
    int32 margin = getMetric(kMarginMetric);
    if (title) {
        port.setFont(UFont(getFont(kLabelFont)));
        port.getStringRect(title, t);
        t.right += margin;
        t.offset(margin + r.left, 0);
        r.top += (t.bottom - t.top) / 2;
    }
    r.left += 1;
    r.top += 1;
    drawThemeElement(port, r, 3);
    if (!title)
        return;
    drawTitlePlate(port, t, title, getColor(kWindowBack), margin);
}

void UScheme::drawButtonFace(UDrawPort& port, const URect& rect) {
    drawThemeElement(port, rect, 4);
}

void UScheme::drawButtonFacePressed(UDrawPort& port, const URect& rect) {
    drawThemeElement(port, rect, 5);
}

// Pressed swaps the two colours, which makes the button look sunk. The lines go through right and
// bottom themselves, whereas drawEdgeFrame ends at right - 1 and bottom - 1.
void UScheme::drawButtonFrame(UDrawPort& port, const URect& rect, bool pressed) {
    int32 c1 = pressed ? kButtonBottom : kButtonTop2, c2 = pressed ? kButtonTop2 : kButtonBottom;
    const Rect& r = rect;
    port.setPen(getPen(c1));
    port.moveTo(UPoint(r.left, r.bottom - 1));
    port.lineTo(UPoint(r.left, r.top));
    port.lineTo(UPoint(pressed ? r.right : r.right - 1, r.top));
    port.setPen(getPen(c2));
    port.moveTo(UPoint(r.left, r.bottom));
    port.lineTo(UPoint(r.right, r.bottom));
    port.lineTo(UPoint(r.right, r.top));
}

void UScheme::drawTextFieldFrame(UDrawPort& port, const URect& rect) {
    drawThemeElement(port, inset(rect, 2), 7);
}

void UScheme::drawInactiveFrame(UDrawPort& port, const URect& rect) {
    drawThemeElement(port, inset(rect, 2), 8);
}

void UScheme::drawSwitchFace(UDrawPort& port, const URect& rect) {
    drawThemeElement(port, rect, 4);
}

void UScheme::drawSwitchFaceOn(UDrawPort& port, const URect& rect) {
    drawThemeElement(port, rect, 5);
}

void UScheme::drawTabPane(UDrawPort& port, const URect& rect, bool top) {
    drawThemeElement(port, rect, top ? 11 : 12);
}

void UScheme::drawTopTab(UDrawPort& port, const URect& rect, bool front) {
    drawThemeElement(port, rect, front ? 13 : 14);
}

void UScheme::drawBottomTab(UDrawPort& port, const URect& rect, bool front) {
    drawThemeElement(port, rect, front ? 15 : 16);
}

void UScheme::drawSeparator(UDrawPort& port, const URect& rect) {
    drawThemeElement(port, rect, 17);
}

void UScheme::drawSeparatorBar(UDrawPort& port, const URect& rect, bool sidesOnly) {
    const Rect& r = rect;
    // The background goes down first and the lines over it; the other way round it would wipe them
    // out.
    port.setBrush(getBrush(kWindowBack));
    port.paintRect(rect);
    if (sidesOnly) {
        port.setPen(getPen(kDataFieldBottom));
        line(port, r.left, r.top, r.left, r.bottom - 1);
        port.setPen(getPen(kDataFieldTop));
        line(port, r.right - 1, r.bottom - 2, r.right - 1, r.top + 1);
        return;
    }
    port.setPen(getPen(kDataFieldBottom));
    port.moveTo(UPoint(r.left, r.bottom - 2));
    port.lineTo(UPoint(r.left, r.top));
    port.lineTo(UPoint(r.right, r.top));
    port.setPen(getPen(kDataFieldTop));
    port.moveTo(UPoint(r.left, r.bottom - 1));
    port.lineTo(UPoint(r.right - 1, r.bottom - 1));
    port.lineTo(UPoint(r.right - 1, r.top + 1));
}

void UScheme::drawProgressBar(UDrawPort& port, const URect& rect, int32 ignored, const char16* text,
                              double fraction) {
    // A copy takes the colour and the mode, so the scheme's own font stays unchanged.
    UFont font(getFont(kDataFont));
    font.setColor(getColor(kDataFieldFore));
    font.setMode(0);
    port.setFont(font);
    UBrush fill{int32(kBlueColour)};
    fillProgressBar(port, rect, ignored, text, fill, font, fraction);
}

void UScheme::fillProgressBar(UDrawPort& port, const URect& rect, int32, const char16* text,
                              const UBrush& fill, const UFont& font, double fraction) {
    const Rect& r = rect;
    // A negative fraction means there is no progress to show: the area is cleared with the
    // window's background and the text is left out.
    if (fraction < 0) {
        port.setBrush(getBrush(kWindowBack));
        port.paintRect(rect);
        return;
    }
    auto x = static_cast<int32>(static_cast<float>(r.right) * static_cast<float>(fraction));
    port.setBrush(getBrush(kDataFieldBack));
    port.paintRect(URect(x, r.top, r.right, r.bottom));
    port.setBrush(fill);
    port.paintRect(URect(r.left, r.top, x, r.bottom));
    if (text) {
        port.setFont(font);
        port.drawStringInRect(text, rect, 0, 0);
    }
}

void UScheme::drawColumnHeaderFrame(UDrawPort& port, const URect& rect) {
    drawEdgeFrame(port, rect, true);
}

void UScheme::drawColumnHeaderTitle(UDrawPort& port, const URect& rect, const char16* text) {
    port.drawStringInRect(text, rect, 1, 5);
}

// The marker has a fixed size and starts 5 units in from the left and top, whatever the
// rectangle's extent. Each slope is two lines side by side. With left at 10 and top at 0, x is 15
// and y is 5, so the first stroke of the upward marker runs from (15, 11) to (19, 4).
void UScheme::drawSortMarker(UDrawPort& port, const URect& rect, bool down) {
    int32 x = rect.left + 5, y = rect.top + 5;
    if (!down) {
        port.setPen(getPen(kFrameBottom));
        line(port, x, y + 6, x + 4, y - 1);
        line(port, x, y + 5, x + 3, y);
        port.setPen(getPen(kFrameTop));
        line(port, x + 7, y + 6, x + 4, y);
        line(port, x + 8, y + 7, x + 5, y + 1);
        port.setPen(getPen(kFrameTop));
        line(port, x, y + 6, x + 7, y + 6);
    } else {
        port.setPen(getPen(kFrameBottom));
        line(port, x, y, x + 4, y + 7);
        line(port, x, y + 1, x + 3, y + 6);
        port.setPen(getPen(kFrameTop));
        line(port, x + 7, y, x + 4, y + 6);
        line(port, x + 8, y - 1, x + 5, y + 5);
        port.setPen(getPen(kFrameBottom));
        line(port, x, y, x + 7, y);
    }
}

// The two paths divide the corners between them. For a rectangle from (0, 0) to (10, 6) the first
// runs (0, 5), (0, 0), (8, 0) and the second (1, 5), (9, 5), (9, 0), so the bottom left corner
// belongs to the first and the top right one to the second.
void UScheme::drawEdgeFrame(UDrawPort& port, const URect& rect, bool raised) {
    int32 c1 = raised ? kFrameTop : kFrameBottom, c2 = raised ? kFrameBottom : kFrameTop;
    const Rect& r = rect;
    port.setPen(getPen(c1));
    port.moveTo(UPoint(r.left, r.bottom - 1));
    port.lineTo(UPoint(r.left, r.top));
    port.lineTo(UPoint(r.right - 2, r.top));
    port.setPen(getPen(c2));
    port.moveTo(UPoint(r.left + 1, r.bottom - 1));
    port.lineTo(UPoint(r.right - 1, r.bottom - 1));
    port.lineTo(UPoint(r.right - 1, r.top));
}

// A sunken frame one unit outside a raised one gives the groove, so the drawing reaches 1 unit
// beyond rect on each side: for 10 to 50 the outer frame spans 9 to 51.
void UScheme::drawGroove(UDrawPort& port, const URect& rect, int32) {
    URect outer(rect);
    outer.inset(-1);
    drawEdgeFrame(port, outer, false);
    drawEdgeFrame(port, rect, true);
}

void UScheme::drawCross(UDrawPort& port, const URect& rect, const UColor& colour) {
    UPen pen(colour);
    pen.width = 2;
    pen.antialias = 1;
    port.setPen(pen);
    // The cross needs a square, so the longer side is cut to the shorter one and the square is
    // centred in rect. In a rectangle 15 wide and 11 high it takes 2 to 13 across.
    Rect s(rect);
    int32 width = s.getWidth(), height = s.getHeight();
    if (width > height) {
        s.right = s.left + height;
        s.centerH(rect);
    } else if (height > width) {
        s.bottom = s.top + width;
        s.centerV(rect);
    }
    // The side is rounded down to an even number so that both diagonals cross on a whole
    // coordinate: 11 becomes 10, and the lines between (2, 0) and (12, 10) and between (12, 0) and
    // (2, 10) cross at (7, 5).
    s.right = s.left + 2 * (s.getWidth() / 2);
    s.bottom = s.top + 2 * (s.getHeight() / 2);
    line(port, s.left, s.top, s.right, s.bottom);
    line(port, s.right, s.top, s.left, s.bottom);
}

void UScheme::drawCheckBoxCell(UDrawPort& port, const URect& rect, int32 state,
                               const UColor& frameColour, const UColor& fillColour,
                               const UColor& markColour, int32 size) {
    const Rect& r = rect;
    // Centres a box of the given size in the cell. For a cell 20 wide and 16 high and a size of 11
    // the offsets are 4 and 2, so the box spans 4 to 15 and 2 to 13. A size well above the cell's
    // gives a negative offset, and the box sticks out of it.
    URect box(rect);
    box.offset((r.right - r.left - size) / 2, (r.bottom - r.top - size) / 2);
    box.right = box.left + size;
    box.bottom = box.top + size;
    port.setPen(UPen(frameColour));
    port.setBrush(UBrush(fillColour));
    port.paintRect(box);
    port.frameRect(box);
    // State 1 marks the box in the given colour and 2 in a brightened one; any other state leaves
    // it empty.
    if (state == 1 || state == 2) {
        UColor mark(markColour);
        if (state == 2)
            mark.adjustBrightness(1.5);
        drawCross(port, inset(box, 3), mark);
    }
}

void UScheme::drawBox(UDrawPort& port, const URect& rect) {
    port.setPen(UPen(getColor(6)));
    port.setBrush(UBrush(getColor(12)));
    port.paintRect(rect);
    port.frameRect(rect);
}

void UScheme::drawExpansionBox(UDrawPort& port, const URect& box, bool expanded,
                               const UColor& frameColour, const UColor& fillColour,
                               const UColor& markColour) {
    port.setPen(UPen(frameColour));
    port.setBrush(UBrush(fillColour));
    port.paintRect(box);
    port.frameRect(box);
    const Rect& r = box;
    // In a box 9 units across that starts at 0 the middle is 4 and the strokes run from 2 to 6, so
    // the sign is symmetric.
    const int32 midV = r.top + (r.bottom - r.top - 1) / 2;
    const int32 midH = r.left + (r.right - r.left - 1) / 2;
    port.setPen(UPen(markColour));
    port.moveTo(UPoint(r.left + 2, midV));
    port.lineTo(UPoint(r.right - 3, midV));
    if (!expanded) {
        port.moveTo(UPoint(midH, r.top + 2));
        port.lineTo(UPoint(midH, r.bottom - 3));
    }
}

// Draws a mark 7 units wide as three equal strokes, each one unit lower, which gives it its
// thickness. In a 15 by 15 rectangle at the origin x is 4 and y is 3, so the first stroke runs (4,
// 6), (6, 8), (11, 3).
void UScheme::drawCheckMark(UDrawPort& port, const URect& rect, const UColor& colour) {
    port.setPen(UPen(colour));
    const Rect& r = rect;
    int32 x = r.left + (r.right - r.left - 7) / 2;
    int32 y = r.top - 1 + (r.bottom - r.top - 7) / 2;
    for (int32 row = 0; row < 3; row++) {
        port.moveTo(UPoint(x, y + 3 + row));
        port.lineTo(UPoint(x + 2, y + 5 + row));
        port.lineTo(UPoint(x + 7, y + row));
    }
}

void UScheme::drawDisclosureTriangle(UDrawPort& port, const URect& rect, bool down,
                                     const UColor& strokeColour, const UColor& fillColour) {
    Rect r = toDevice(port, rect);
    CGContextRef context = deviceContext(port);
    if (!context)
        return;
    CGFloat l = r.left, t = r.top, rr = r.right, b = r.bottom;
    // The antialiasing and colours set below would otherwise carry over to whatever is drawn next
    // on this context.
    CGContextSaveGState(context);
    CGContextSetShouldAntialias(context, true);
    CGContextBeginPath(context);
    if (down) {
        CGContextMoveToPoint(context, l + 1, t + 2);
        CGContextAddLineToPoint(context, rr - 1, t + 2);
        CGContextAddLineToPoint(context, l + 1 + (rr - l - 2) * 0.5, b);
    } else {
        CGContextMoveToPoint(context, l + 2, t);
        CGContextAddLineToPoint(context, l + 2, b - 2);
        CGContextAddLineToPoint(context, rr, t + (b - t - 2) * 0.5);
    }
    CGContextClosePath(context);
    CFObject<CGColorRef> fill(createCGColor(fillColour, 1.0f));
    CFObject<CGColorRef> stroke(createCGColor(strokeColour, 1.0f));
    CGContextSetFillColorWithColor(context, fill);
    CGContextSetStrokeColorWithColor(context, stroke);
    // Fill and stroke go in one call because drawing a path also empties it, which would leave
    // nothing for a second call.
    CGContextDrawPath(context, kCGPathFillStroke);
    CGContextRestoreGState(context);
}

}  // namespace Kestrovan
