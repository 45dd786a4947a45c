/*
 * Shows a value's text in a data field, which is the view's bounds, and draws the title in the
 * rest of the frame. Construction runs initLayout, which picks brush, font and display width and
 * ends in updateBounds, where style bits and display width become the field rectangle. Painting is
 * split: drawBackground draws border and title in view coordinates, while drawContent fills the
 * field and hands over to drawText. Font and brush are looked up in the scheme at each paint
 * unless ownResources marks them as set by a caller. Text to be seen comes from getScreenText, so
 * a subclass can mask it there.
 */
#include "gui/controls/utextdisplay.h"

#include "components/fmessage.h"
#include "gui/controls/utexttruncation.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/idatasource.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalue.h"
#include "gui/views/ucursor.h"
#include "gui/views/udragpack.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

int32 schemeColor(const char* name) {
    return UScheme::findColor(name);
}
int32 schemeFont(const char* name) {
    return UScheme::findFont(name);
}
// Without a scheme the metric is 0, so the border arithmetic of the callers needs no null check of
// its own.
int32 schemeMetric(UScheme* scheme, const char* name) {
    return scheme ? scheme->getMetric(UScheme::findMetric(name)) : 0;
}

}  // namespace

UTextDisplay::UTextDisplay(const URect& frame, int32 style, UValue* value, const char16* title,
                           int32 width)
    : UControl(frame, title, value, style), displayWidth(width) {
    if (!value) {
        // The control holds the only reference to its own text value.
        auto* text = new UStringValue();
        // setValue has to come before dropReference: until the control holds its reference, the
        // one from new is all that keeps the text value alive.
        setValue(text);
        text->dropReference();
    }
    initLayout();
}

UTextDisplay::UTextDisplay() : UControl() {}

// The computed display width and justification are copied as they stand; initLayout is not run
// again for a copy.
UTextDisplay::UTextDisplay(const UTextDisplay& source, ControlCopyTag tag)
    : UControl(source, tag),
      font(source.font),
      background(source.background),
      justification(source.justification),
      ownResources(source.ownResources),
      displayWidth(source.displayWidth),
      units(source.units) {}

CmObject* UTextDisplay::clone() const {
    return new UTextDisplay(*this, ControlCopyTag());
}

UScheme* UTextDisplay::displayScheme() {
    UScheme* scheme = getScheme();
    return scheme ? scheme : UScheme::getCurrent(UScheme::mainScheme);
}

UFont UTextDisplay::getTitleFont() {
    UScheme* scheme = displayScheme();
    if (!scheme)
        return UFont();
    return UFont(scheme->getFont(schemeFont((style & kLed) ? "smalllabel" : "label")));
}

int32 UTextDisplay::getTitleWidth() {
    if (title.isEmpty())
        return 0;
    return measureStringWidth(getTitleFont(), getTitle());
}

// Only a titled display with a negative width gets a computed one. With kNoTitle the width stays
// negative, which updateBounds treats like 0: the field fills the view.
void UTextDisplay::initLayout() {
    if (UScheme* scheme = displayScheme()) {
        bool led = style & kLed;
        background = scheme->getBrush(schemeColor(led ? "datafieldledback" : "datafieldback"));
        font = UFont(scheme->getFont(schemeFont(led ? "smalllabel" : "smalldata")));
        font.setColor(scheme->getColor(schemeColor("datafieldfore")));
    }
    font.setMode(1);
    if (!title.isEmpty() && displayWidth < 0 && !(style & kNoTitle)) {
        if (style & kSizeDisplay) {
            UScheme* scheme = displayScheme();
            // What the title, its gap of 6 and the border leave over goes to the field. In a view
            // 200 wide with a title of 60 and a border metric of 2, that is 200 - 60 - 6 = 134,
            // less 2 * 2, so 130.
            displayWidth = getWidth() - getTitleWidth() - 6;
            if ((style & kLed) && (style & kBorder))
                displayWidth -= 1;
            else if (style & kBorder)
                displayWidth -= 2 * schemeMetric(scheme, "datafieldborder");
        } else
            displayWidth = 100;
        // At least 20 units stay outside the field for the title: in a view 110 wide the default
        // of 100 becomes 90.
        if (displayWidth > getWidth() - 20)
            displayWidth = getWidth() - 20;
        justification = kLeft;
    }
    updateBounds();
}

// Starts from the whole view in its own coordinates, takes off the border, then applies the
// display width. It must run again after a change of width, border style or title.
void UTextDisplay::updateBounds() {
    URect field(0, 0, frame.getWidth(), frame.getHeight());
    if (style & kBorder) {
        if (style & kLed) {
            // The LED border takes one unit at the right and bottom only, unlike the scheme
            // border, which takes its metric from all four sides.
            field.right -= 1;
            field.bottom -= 1;
        } else {
            int32 border = schemeMetric(displayScheme(), "datafieldborder");
            field = URect(field.left + border, field.top + border, field.right - border,
                          field.bottom - border);
        }
    }
    // A positive width fixes the field at one edge. With 200 wide, border 2 and display width 130,
    // the field runs from 2 to 132, or from 68 to 198 with kTitleRight, which leaves the title the
    // left part.
    if (displayWidth > 0) {
        if (style & kTitleRight)
            field.left = field.right - displayWidth;
        else
            field.right = field.left + displayWidth;
    } else if (style & kTitleRight)
        field.left += getTitleWidth() + 6;
    bounds = field;
}

// The own-font flag makes getTextFont use this font instead of the scheme's. With kLedMixMap the
// colour that came with the font is replaced by the scheme's field colour.
void UTextDisplay::setFont(const UFont& newFont) {
    font = newFont;
    font.setMode(1);
    ownResources |= kOwnFont;
    if (style & kLedMixMap)
        if (UScheme* scheme = displayScheme())
            font.setColor(scheme->getColor(schemeColor("datafieldfore")));
}

// Without the flag getFieldBrush would go on preferring the scheme's brush to this one.
void UTextDisplay::setBackground(const UBrush& brush) {
    background = brush;
    ownResources |= kOwnBackground;
}

// The width is capped at the view's width but has no lower limit, since 0 and negative values have
// a meaning in updateBounds. No redraw is requested here.
void UTextDisplay::setDisplayWidth(int32 width) {
    displayWidth = width > getWidth() ? getWidth() : width;
    updateBounds();
}

void UTextDisplay::setUnits(const char16* text) {
    units = String(text ? text : u"");
}

void UTextDisplay::getText(String& text) {
    if (!value->isEnabled() && (style & kHideInactive))
        text = String(u"");
    else
        value->toString(text);
}

bool UTextDisplay::setText(const char16* text) {
    if (!value->isEnabled())
        return false;
    value->fromString(text);
    return true;
}

int32 UTextDisplay::handleMessage(FMessage& message) {
    // Answered before the base class sees it, so wheel messages go unhandled.
    if (message.isMessage("Wheel"))
        return 0;
    return UControl::handleMessage(message);
}

bool UTextDisplay::onMouseDown(const Point& where) {
    // The base view gets the click first. What it leaves is reported to the value's target, and
    // only a nonzero answer from there counts the click as used.
    if (UView::onMouseDown(where))
        return true;
    CmObject* target = value->getTarget();
    if (!target || !value->isEnabled())
        return false;
    FMessage message("TD Mouse Down");
    message.setInt("Tag", value->getTag());
    message.setObject("Control", this, kBorrow);
    return target->handleMessage(message) != 0;
}

bool UTextDisplay::onMouseEnter(const Point& where) {
    // The tooltip is refilled at each entry, so it follows the value, and it takes the screen text
    // so that a masked display does not reveal its content.
    if (style & kAutoTooltip) {
        String text;
        getScreenText(text);
        setTooltip(text.chars16());
    }
    return UControl::onMouseEnter(where);
}

void UTextDisplay::setViewEnabled(bool enable) {
    // The old state has to be read before the base call changes it. The title lies outside the
    // bounds, hence the redraw of the whole frame.
    bool was = !(flags & kDisabled);
    UControl::setViewEnabled(enable);
    if (was != enable && isOpen() && !title.isEmpty())
        invalidateFrame();
}

bool UTextDisplay::onDragEnter(const Point&, UDragPack* pack) {
    IDataSource* data = pack ? pack->getData() : nullptr;
    if (!(style & kAcceptsDrop) || !data || !data->hasText())
        return false;
    // The cursor changes only for a drop that would be accepted; onDragLeave puts it back.
    setCursor(UCursor::findCursor("copy"));
    return true;
}

bool UTextDisplay::onDragLeave(const Point&, UDragPack*) {
    if (style & kAcceptsDrop)
        resetCursor();
    return style & kAcceptsDrop;
}

int32 UTextDisplay::onDrop(const Point&, UDragPack* pack) {
    IDataSource* data = pack ? pack->getData() : nullptr;
    String text;
    if (!data || !data->hasText() || !data->getText(text))
        return 0;
    return dropText(text.chars16());
}

int32 UTextDisplay::dropText(const char16* text) {
    if (!(style & kAcceptsDrop) || !text)
        return 0;
    // setText is virtual, so a text edit with an open editor receives the drop in that editor.
    setText(text);
    invalidate();
    return 2;
}

void UTextDisplay::setTitle(const char16* text) {
    // The first call covers the area of the old title, the second that of the new one; either
    // title may be empty.
    if (!title.isEmpty())
        invalidateFrame();
    UControl::setTitle(text);
    if (!title.isEmpty())
        invalidateFrame();
}

bool UTextDisplay::setFrame(const URect& newFrame, bool redraw) {
    // Must precede the base call, while frame still holds the old size. The field takes up the
    // whole difference: growing from 200 to 240 turns a display width of 130 into 170 and leaves
    // the title's space alone.
    if (style & kSizeDisplay)
        displayWidth += newFrame.getWidth() - frame.getWidth();
    return UControl::setFrame(newFrame, redraw);
}

void UTextDisplay::onSizeChanged(const URect& oldBounds) {
    UControl::onSizeChanged(oldBounds);
    if (getBounds() == oldBounds)
        return;
    // Here the field's edge moves and the title with it, so the content area alone would not be
    // enough.
    if (style & kSizeDisplay) {
        invalidateFrame();
        return;
    }
    bool widthChanged = oldBounds.getWidth() != getBounds().getWidth();
    bool heightChanged = oldBounds.getHeight() != getBounds().getHeight();
    uint8 j = justification;
    // Redraws only where the text's place depends on the changed dimension. Left-justified text
    // stays put when only the width changes, unless it is shortened to fit; with no top or bottom
    // flag it shifts with the height. Without any flag each change of size counts.
    if ((widthChanged && ((j & kRight) || j == kTop || j == kBottom || (style & kFitString))) ||
        (heightChanged && ((j & kBottom) || j == kLeft || j == kRight)) || j == 0)
        invalidate();
}

// The margins are ignored. The field keeps its width and the frame is fitted around it, the
// reverse of the sum in initLayout: title 60 + 6 + field 130 + 2 * 2 gives 200.
void UTextDisplay::sizeToFit(int32, int32) {
    if (title.isEmpty())
        return;
    updateBounds();
    int32 needed = getTitleWidth() + 6 + getBounds().getWidth();
    if ((style & kLed) && (style & kBorder))
        needed += 1;
    else if (style & kBorder)
        needed += 2 * schemeMetric(displayScheme(), "datafieldborder");
    if (needed == frame.getWidth())
        return;
    URect fitted(frame);
    // The edge on the field's side stays fixed, so the view grows or shrinks on the title's side.
    if (style & kTitleRight)
        fitted.left = fitted.right - needed;
    else
        fitted.right = fitted.left + needed;
    // A parent is asked and decides about the new frame; only a view without one resizes itself.
    if (UView* owner = getParent())
        owner->onChildSizeRequest(this, fitted, isOpen());
    else
        setFrame(fitted, false);
}

UBrush UTextDisplay::getFieldBrush() {
    if (ownResources & kOwnBackground)
        return background;
    if (UScheme* scheme = displayScheme())
        return scheme->getBrush(schemeColor((style & kLed) ? "datafieldledback" : "datafieldback"));
    return background;
}

int32 UTextDisplay::getTextMargin() const {
    if ((style & kTransparent) && !(style & kBorder))
        return 0;
    return (justification & kLeft) ? 5 : 1;
}

UColor UTextDisplay::getLedGadgetColor(UScheme* scheme) {
    UColor colour;
    if (scheme && scheme->findSkinColor("datafieldledgadget", colour))
        return colour;
    return UColor("datafieldledgadget", 1);
}

// The object is shared by all text displays, so a caller that goes on to change it or needs it
// past the next call must copy it, as drawText does.
UFont& UTextDisplay::getTextFont() {
    static UFont shared;
    UScheme* scheme = displayScheme();
    bool own = (ownResources & kOwnFont) || (style & kLed);
    if (!value->isEnabled()) {
        // An own or LED font keeps its face when the value is disabled and only takes the inactive
        // colour.
        shared = own || !scheme ? font : UFont(scheme->getFont(schemeFont("smalldata")));
        if (scheme)
            shared.setColor(scheme->getColor(schemeColor("datafieldforeinactive")));
    } else if (own || !scheme)
        shared = font;
    else {
        shared = UFont(scheme->getFont(schemeFont("smalldata")));
        shared.setColor(
            scheme->getColor(schemeColor((style & kTransparent) ? "labelcolor" : "datafieldfore")));
    }
    shared.setMode(1);
    if (style & kTransparent)
        shared.setMode(0);
    // This comes last so that the default colour replaces whichever colour was chosen above, the
    // inactive one included.
    int32 defaultValue = 0;
    if ((style & kShowDefault) && value->getDefaultValue(defaultValue) &&
        value->getValue() == defaultValue) {
        UColor colour;
        if (scheme)
            scheme->getNamedColor("datafielddefault", 1, colour);
        else
            colour = UColor(int32(1));
        shared.setColor(colour);
    }
    return shared;
}

void UTextDisplay::drawText(UDrawPort& port, const URect& rect) {
    String text;
    getScreenText(text);
    // With kHideInactive a disabled value has empty text, and the units must vanish with it rather
    // than stand alone.
    if (!units.isEmpty() && (value->isEnabled() || !(style & kHideInactive))) {
        text.appendText8(" ");
        text.appendString(units);
    }
    port.setBrush(getFieldBrush());
    UFont plain(getTextFont());
    port.setFont(plain);
    int32 margin = getTextMargin();
    // The units are already part of the text here, so they count towards the width. A
    // left-justified field 130 wide leaves 130 - 5 = 125.
    if (style & kFitString)
        truncateTextToWidth(text, plain, rect.getWidth() - margin);
    plain.setMode(0);
    port.setFont(plain);
    port.drawStringInRect(text.chars16(), rect, justification, margin);
}

void UTextDisplay::drawContent(const URect&) {
    if (style & kNoDraw)
        return;
    UDrawPort port(this);
    URect field(getLocalRect());
    if (!(style & kTransparent)) {
        port.setBrush(getFieldBrush());
        port.paintRect(field);
    }
    drawText(port, field);
}

bool UTextDisplay::drawBackground(const URect&) {
    if (style & kNoDraw)
        return true;
    UDrawPort port(this);
    // The bounds are in view coordinates, and border and title lie outside the content area, so
    // the content offset must not be applied.
    port.ignoreContentOffset();
    const URect& field = getBounds();
    if (style & kBorder) {
        if (style & kLed) {
            port.setPen(UPen(font.getColor()));
            port.frameRect(URect(field.left - 1, field.top - 1, field.right + 1, field.bottom + 1));
        } else if (UScheme* scheme = displayScheme()) {
            int32 border = schemeMetric(scheme, "datafieldborder");
            URect framed(field.left - border, field.top - border, field.right + border,
                         field.bottom + border);
            // Transparent wins over the enabled state; only an opaque field shows a different
            // frame for a disabled value.
            int32 code = (style & kTransparent) ? 0 : value->isEnabled() ? 7 : 8;
            scheme->drawElement(port, framed, code, nullptr);
        }
    }
    if (!title.isEmpty())
        drawTitle(port);
    return true;
}

void UTextDisplay::drawTitle(UDrawPort& port, const URect& field) {
    UScheme* scheme = displayScheme();
    UFont titleFont = getTitleFont();
    if (style & kLed) {
        UColor colour;
        if (scheme)
            scheme->getNamedColor("ledLabelColor", 3, colour);
        else
            colour = UColor(int32(3));
        titleFont.setColor(colour);
    } else if (scheme)
        titleFont.setColor(scheme->getColor(
            schemeColor(value->isEnabled() ? "labelcolor" : "labelcolorinactive")));
    port.setFont(titleFont);
    URect whole(0, 0, frame.getWidth(), frame.getHeight());
    if (style & kTitleRight) {
        // The title ends 5 before the field's outer edge region: with the field at 68 and a border
        // metric of 2 its right limit is 68 - 5 + 2 = 65. On the other side the gap comes from the
        // text margin of 5.
        URect r(whole.left, whole.top, field.left - 5 + schemeMetric(scheme, "datafieldborder"),
                whole.bottom);
        port.drawStringInRect(getTitle(), r, kRight, 0);
    } else {
        URect r(field.right, whole.top, whole.right, whole.bottom);
        port.drawStringInRect(getTitle(), r, kLeft, 5);
    }
}

}  // namespace Kestrovan
