/*
 * Derives a content area from the frame rectangle, the style and the title, and leaves the
 * painting of the decoration to the scheme. The bounds depend on all three, so construction, a new
 * title and a content resize each go through updateBounds. Two styles also act on input by
 * reporting a mouse press or a wheel message as handled.
 */
#include "gui/views/uframe.h"

#include "components/fmessage.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/upen.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

UFrame::UFrame(const URect& frame, int32 style, const char* text)
    : UFrame(frame, style, kDefaultBrush, text) {}

UFrame::UFrame(const URect& frame, int32 style, int32 colorIndex, const char* text)
    : UView(frame, text), style(style) {
    // Without any scheme the brush keeps its default value.
    if (UScheme* scheme = frameScheme())
        brush = scheme->getBrush(colorIndex);
    updateBounds();
}

UScheme* UFrame::frameScheme() {
    if (UScheme* scheme = getScheme())
        return scheme;
    return UScheme::getCurrent(UScheme::mainScheme);
}

void UFrame::setBrush(const UBrush& newBrush) {
    brush = newBrush;
}

void UFrame::setContentSize(const URect& size, bool redraw) {
    // The bounds must be current, since the difference to the wanted content size is added to the
    // outer frame. With a 2 pixel border, a frame 100 wide holds 96; asking for 120 adds 24, and
    // the frame of 124 then holds 120.
    updateBounds();
    int32 dw = size.getWidth() - getWidth();
    int32 dh = size.getHeight() - getHeight();
    if (dw == 0 && dh == 0)
        return;
    URect resized(frame);
    resized.right += dw;
    resized.bottom += dh;
    setFrame(resized, redraw);
}

int32 UFrame::handleMessage(FMessage& message) {
    if (style == kWheelMoveTrue && message.isMessage("Wheel"))
        return 1;
    return UView::handleMessage(message);
}

UFrame::UFrame(const UFrame& source, CopyTag)
    : UView(source, CopyTag()), style(source.style), brush(source.brush) {
    // The bounds are copied as they stand, so cloning needs no scheme and measures no title.
    flags = source.flags;
    bounds = source.bounds;
    frame = source.frame;
    title = source.title;
    tooltip = source.tooltip;
}

CmObject* UFrame::clone() const {
    return new UFrame(*this, CopyTag());
}

bool UFrame::drawBackground(const URect&) {
    URect whole(getFrameSizeRect());
    UDrawPort port(this);
    port.ignoreContentOffset();
    port.setBrush(brush);
    if (style == kFrameRect || style == kSeparator)
        port.setPen(UPen(brush.getColor()));
    if (style != kInvisible)
        if (UScheme* scheme = frameScheme()) {
            // An empty title reaches the scheme as null, matching updateBounds, which reserves no
            // title room for it.
            const char16* text = getTitle();
            scheme->drawElement(port, whole, style, *text ? text : nullptr);
        }
    return true;
}

const UBrush* UFrame::getBackgroundColor() {
    // Negative styles answer with their own brush, as does a frame without parent. The others,
    // such as kGroupFrame, pass the question to the parent.
    if (style < 0 || !parent)
        return &brush;
    return parent->getBackgroundColor();
}

bool UFrame::onMouseDown(const Point& where) {
    if (style == kMouseDownTrue)
        return true;
    return UView::onMouseDown(where);
}

void UFrame::setTitle(const char16* text) {
    UView::setTitle(text);
    // A title that appears, vanishes or changes height moves the top of the content area.
    updateBounds();
}

void UFrame::updateBounds() {
    int32 w = frame.getWidth(), h = frame.getHeight();
    const char16* text = getTitle();
    // These two styles have no inset; their content covers the whole frame.
    if (style == kSolidRect || style == kFrameRect) {
        bounds = URect(0, 0, w, h);
    } else if ((style == kDialogFrame || style == kGroupFrame) && *text) {
        URect measured;
        if (UScheme* scheme = frameScheme())
            measureStringRect(scheme->getFont(1), text, measured);
        else
            measureStringRect(UFont(), text, measured);
        // The title's height plus 4 goes off the top. A title 12 high in a frame of 200 x 100
        // gives (2, 16, 198, 98).
        bounds = URect(2, measured.getHeight() + 4, w - 2, h - 2);
    } else {
        bounds = URect(2, 2, w - 2, h - 2);
    }
    invalidateFrame();
}

}  // namespace Kestrovan
