/*
 * Implements check boxes, cross boxes and radio buttons, drawn by the scheme or from a bitmap. The
 * state lives in the control's UValue: the minimum means off, anything else on, and a click or key
 * writes the maximum or minimum back. UCheckBoxBase handles the mouse, keys, focus outline, title
 * and width, while the derived classes draw the box and the radio kinds set kRadio. A startup
 * procedure registers factories for the custom check box and radio button with the scheme.
 */
#include "gui/controls/ucheckbox.h"

#include "base/onetimeprocedure.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kLabelFont = 1;
constexpr int32 kFrameTopColor = 7;
constexpr int32 kFrameBottomColor = 8;
constexpr int32 kDataFieldBackColor = 12;
constexpr int32 kDataFieldForeColor = 13;
constexpr int32 kLabelColor = 20;
constexpr int32 kLabelInactiveColor = 21;
constexpr int32 kFrameElement = 7;
constexpr int32 kInactiveFrameElement = 8;
constexpr int32 kBoxSize = 13;
constexpr uint8 kSpaceKey = 7;
constexpr float kFullCircle = 6.2831855f;

// Compares the class by its name, so the dialog's header isn't needed here. A view without a
// window counts as not being in a dialog.
bool inModalDialog(UView* view) {
    UWindow* window = view->getWindow();
    return window && window->isOfClass("UModalDialog", true);
}

UView* makeCheckBox(const URect& frame, int32, UValue* value, const char16* title) {
    return new UCustomCheckBox(frame, value, title);
}

UView* makeRadioButton(const URect& frame, int32, UValue* value, const char16* title) {
    return new UCustomRadioButton(frame, value, title);
}

bool checkBoxStartup(OneTimeProcedure*) {
    return UCheckBoxBase::registerSchemeControls();
}

OneTimeProcedure checkBoxProcedure(true, &checkBoxStartup, "UCheckBoxBase", 50);

}  // namespace

// --- UCheckBoxBase ---------------------------------------------------------------

bool UCheckBoxBase::registerSchemeControls() {
    // The second registration is tried only if the first succeeds, and startup reports success
    // when both did.
    return registerSchemeControl(2, &makeCheckBox) && registerSchemeControl(3, &makeRadioButton);
}

UCheckBoxBase::UCheckBoxBase(const URect& frame, UValue* value, const char16* title)
    : UControl(frame, title, value, 0) {
    setWantsFocus(true);
    updateBounds();
    // While this constructor runs, getBoxWidth is the base version and gives 0. The derived
    // constructors therefore call sizeToFit again once their own part of the object exists.
    sizeToFit();
}

UCheckBoxBase::UCheckBoxBase() = default;

UCheckBoxBase::UCheckBoxBase(const UCheckBoxBase& source, ControlCopyTag)
    : UControl(source, ControlCopyTag()), font(source.font), checkFlags(source.checkFlags) {}

CmObject* UCheckBoxBase::clone() const {
    return new UCheckBoxBase(*this, ControlCopyTag());
}

bool UCheckBoxBase::isOn() const {
    // A value somewhere between minimum and maximum also counts as on: 3 in a range of 0 to 10
    // shows the mark, and the next click sets it to 0.
    return value->getValue() != value->getMin();
}

void UCheckBoxBase::setFont(const UFont& newFont) {
    font = newFont;
    // From here on getTitleFont prefers this font to the scheme's, and drawContent keeps its
    // colour while the value is enabled.
    checkFlags |= kOwnFont;
}

void UCheckBoxBase::drawBox(UDrawPort&) {}

int32 UCheckBoxBase::getBoxWidth() {
    return 0;
}

URect UCheckBoxBase::getBoxRect() const {
    // Centres the 13-pixel box vertically: a control 20 high has it from 3 to 16.
    const int32 top = (getHeight() - kBoxSize) / 2;
    return URect(0, top, kBoxSize, top + kBoxSize);
}

UFont UCheckBoxBase::getTitleFont() {
    if (checkFlags & kOwnFont)
        return font;
    UScheme* scheme = schemeOf(this);
    return scheme ? scheme->getFont(kLabelFont) : UFont(0, 11);
}

void UCheckBoxBase::drawContent(const URect&) {
    UDrawPort port(this);
    drawBox(port);

    UFont titleFont = getTitleFont();
    UScheme* scheme = schemeOf(this);
    // The inactive colour replaces even the colour of a font set by setFont; the normal label
    // colour is used just for the scheme's font.
    if (!value->isEnabled()) {
        if (scheme)
            titleFont.setColor(scheme->getColor(kLabelInactiveColor));
    } else if (!(checkFlags & kOwnFont) && scheme) {
        titleFont.setColor(scheme->getColor(kLabelColor));
    }
    port.setFont(titleFont);
    UTextMetrics metrics;
    port.getFontMetrics(metrics);
    // Centres the line of text and steps down to its baseline: with a height of 20, ascent 10 and
    // descent 3, the baseline is at 3 + 10 = 13.
    const int32 y = (getHeight() - metrics.ascent - metrics.descent) / 2 + metrics.ascent;
    port.drawString(getTitle(), UPoint(getBoxWidth() + kTitleGap, y));
}

void UCheckBoxBase::redrawControl() {
    redrawRect(URect(0, 0, getWidth(), getHeight()));
}

void UCheckBoxBase::toggle() {
    if (value->getValue() == value->getMin())
        value->setValueAndPerform(value->getMax());
    else
        value->setValueAndPerform(value->getMin());
}

// Tracks the whole click in a loop of its own and returns once the buttons are up. The value is
// written after the release and only if the mouse is then inside, so dragging off the control
// cancels the click.
bool UCheckBoxBase::onMouseDown(const Point&) {
    if (!value->isEnabled())
        return true;
    // Hold the control and its value while the tracking loop runs.
    addReference();
    // Kept apart from the member because events handled in the loop may change or remove the
    // control; the click still ends on the value it started with.
    UValue* tracked = value;
    tracked->addReference();

    setPressed(true);
    redrawControl();
    bool inside = true;
    while (heldMouseButtons() != 0) {
        UPoint where;
        // If the position can't be read, the last known state stays in force.
        if (getMousePosition(where)) {
            const bool nowInside = hitTest(where);
            // Redraws just when the mouse crosses the edge, not on each pass.
            if (nowInside != inside) {
                inside = nowInside;
                setPressed(inside);
                redrawControl();
            }
        }
        // Asked for again on each pass, since handling events may have ended the controller;
        // without one the loop stops.
        UController* controller = UController::peekInstance();
        if (!controller)
            break;
        controller->processPendingEvents();
    }
    setPressed(false);

    // A radio button that is already on ignores the click, so it can't be switched off this way.
    if (inside && !((checkFlags & kRadio) && tracked->getValue() != tracked->getMin())) {
        // A push button sends a pulse: listeners see the maximum, then the minimum, and the value
        // ends up off.
        if (checkFlags & kPush) {
            tracked->setValueAndPerform(tracked->getMax());
            tracked->setValueAndPerform(tracked->getMin());
        } else if (tracked->getValue() == tracked->getMin()) {
            tracked->setValueAndPerform(tracked->getMax());
        } else {
            tracked->setValueAndPerform(tracked->getMin());
        }
    }
    // The last use of the control has to come before the references are dropped, since
    // dropReference may destroy it.
    redrawControl();
    tracked->dropReference();
    dropReference();
    return true;
}

bool UCheckBoxBase::onKeyDown(const UKeyCode& key) {
    if (key.virtualKey != kSpaceKey)
        return false;
    // Tested before the dialog, so a disabled box answers true for the space key wherever it is.
    if (!value->isEnabled())
        return true;
    // Outside a modal dialog the space key is refused and the state stays as it is.
    if (!inModalDialog(this))
        return false;
    if ((checkFlags & kRadio) && value->getValue() != value->getMin())
        return true;
    toggle();
    return true;
}

void UCheckBoxBase::onFocus() {
    invalidate();
}

void UCheckBoxBase::onLooseFocus() {
    invalidate();
    // Removes the outline at once, unless the window is collecting updates; then the invalidated
    // area waits for the next one.
    if (UWindow* window = getWindow())
        if (!window->isUpdateDeferred())
            window->updateNow();
}

bool UCheckBoxBase::drawFocus(bool focused) {
    // Draws nothing when the focus goes; the outline disappears through the repaint that
    // onLooseFocus asks for.
    if (!value->isEnabled() || !focused)
        return true;
    UDrawPort port(this);
    UFont titleFont = getTitleFont();
    URect text;
    measureStringRect(titleFont, getTitle(), text);
    // Puts the outline where drawContent writes the title, centred vertically: a text 12 high in a
    // control 20 high starts at 4.
    text.offset(getBoxWidth() + kTitleGap, (getHeight() - text.bottom) / 2);
    UPen pen{UColor(int32(0))};
    pen.dotted = 10;
    port.setPen(pen);
    port.moveTo(UPoint(text.left, text.top));
    port.lineTo(UPoint(text.right, text.top));
    port.lineTo(UPoint(text.right, text.bottom));
    port.lineTo(UPoint(text.left, text.bottom));
    port.lineTo(UPoint(text.left, text.top));
    return true;
}

void UCheckBoxBase::setTitle(const char16* text) {
    UControl::setTitle(text);
    // The width depends on the title, so a new text needs a new fit.
    sizeToFit();
}

// Ignores both arguments and adapts the width alone. A box 16 wide with a title of 60 pixels gives
// 16 + 1 + 25 + 60 = 102; without a title it is 17.
void UCheckBoxBase::sizeToFit(int32, int32) {
    int32 width = getBoxWidth() + 1;
    if (getTitle()[0]) {
        // Uses the main scheme rather than the view's own, so a width can be worked out in the
        // constructor, before the view has a parent.
        UScheme* scheme = UScheme::mainScheme;
        const UFont label = scheme ? scheme->getFont(kLabelFont) : UFont(0, 11);
        width += 25 + measureStringWidth(label, getTitle());
    }
    // Stops when nothing changes, which spares the container a needless request.
    if (width == frame.getWidth())
        return;
    const URect fitted(frame.left, frame.top, frame.left + width, frame.bottom);
    // A container gets a request and settles the layout itself; a view without a parent sets its
    // frame directly.
    if (UView* container = getParent())
        container->onChildSizeRequest(this, fitted, isOpen());
    else
        setFrame(fitted, false);
}

// --- The 13-pixel kinds ----------------------------------------------------------

namespace {

void drawSchemeBox(UCheckBoxBase& box, UDrawPort& port, const URect& rect, bool cross) {
    UScheme* scheme = schemeOf(&box);
    if (!scheme)
        return;
    // Pressed and disabled boxes share the inactive frame. Without a scheme no box is drawn.
    const bool plain = box.getValue()->isEnabled() && !box.isPressed();
    scheme->drawElement(port, rect, plain ? kFrameElement : kInactiveFrameElement, nullptr);
    if (!box.isOn())
        return;
    URect mark(rect);
    // Leaves a mark of 7 by 7 pixels inside the 13-pixel box.
    mark.inset(3);
    const UColor colour = scheme->getColor(kDataFieldForeColor);
    if (cross)
        scheme->drawCross(port, mark, colour);
    else
        scheme->drawCheckMark(port, mark, colour);
}

}  // namespace

UCustomCheckBox::UCustomCheckBox(const URect& frame, UValue* value, const char16* title)
    : UCheckBoxBase(frame, value, title) {
    sizeToFit();
}

CmObject* UCustomCheckBox::clone() const {
    return new UCustomCheckBox(*this, ControlCopyTag());
}

void UCustomCheckBox::drawBox(UDrawPort& port) {
    drawSchemeBox(*this, port, getBoxRect(), false);
}

UCrossBox::UCrossBox(const URect& frame, UValue* value, const char16* title)
    : UCheckBoxBase(frame, value, title) {
    sizeToFit();
}

CmObject* UCrossBox::clone() const {
    return new UCrossBox(*this, ControlCopyTag());
}

void UCrossBox::drawBox(UDrawPort& port) {
    drawSchemeBox(*this, port, getBoxRect(), true);
}

UCustomRadioButton::UCustomRadioButton(const URect& frame, UValue* value, const char16* title)
    : UCheckBoxBase(frame, value, title) {
    // Makes onMouseDown and onKeyDown leave a button that is on alone; it goes off when its value
    // is changed from elsewhere.
    checkFlags |= kRadio;
    sizeToFit();
}

CmObject* UCustomRadioButton::clone() const {
    return new UCustomRadioButton(*this, ControlCopyTag());
}

void UCustomRadioButton::drawBox(UDrawPort& port) {
    UScheme* scheme = schemeOf(this);
    if (!scheme)
        return;
    const URect box = getBoxRect();
    const bool plain = value->isEnabled() && !isPressed();
    if (plain) {
        port.setBrush(scheme->getBrush(kDataFieldBackColor));
    } else {
        // A pressed or disabled button is filled with the view's own background, or with the field
        // colour if it has none.
        const UBrush* background = getBackgroundColor();
        port.setBrush(background ? *background : scheme->getBrush(kDataFieldBackColor));
    }
    port.setPen(scheme->getPen(kFrameBottomColor));
    port.fillEllipse(box, 0, kFullCircle);

    // The shading: only the lower right part of a lighter outline shows.
    URect savedClip;
    // Saved because the narrower clip below would also cut off the dot and later drawing such as
    // the title.
    port.getClipRect(savedClip);
    URect shade(box);
    // Shifting the clip by 3 leaves out the first three rows and columns of the box, where the
    // darker outline stays.
    shade.offset(3, 3);
    port.setClipRect(shade);
    port.setPen(scheme->getPen(kFrameTopColor));
    port.frameEllipse(box, 0, kFullCircle);
    port.setClipRect(savedClip);

    if (!isOn())
        return;
    URect dot(box);
    // The dot is 13 - 2 * 4 = 5 pixels across. While the button is pressed it takes the field's
    // background colour.
    dot.inset(4);
    port.setPen(scheme->getPen(kFrameBottomColor));
    port.setBrush(scheme->getBrush(isPressed() ? kDataFieldBackColor : kDataFieldForeColor));
    port.fillEllipse(dot, 0, kFullCircle);
}

// --- The bitmap kinds --------------------------------------------------------------

UBitmapCheckBox::UBitmapCheckBox(const URect& frame, UValue* value, const char16* title,
                                 UBitmap* bitmap)
    : UCheckBoxBase(frame, value, title), bitmap(bitmap) {
    if (bitmap)
        bitmap->addReference();
    // Now that the bitmap member is set, getBoxWidth gives its width and the fit includes the box.
    sizeToFit();
}

UBitmapCheckBox::UBitmapCheckBox(const UBitmapCheckBox& source, ControlCopyTag)
    : UCheckBoxBase(source, ControlCopyTag()), bitmap(source.bitmap) {
    // The copy shares the bitmap and drops a reference in its own destructor, so it has to take
    // one.
    if (bitmap)
        bitmap->addReference();
}

UBitmapCheckBox::~UBitmapCheckBox() {
    if (bitmap)
        bitmap->dropReference();
}

CmObject* UBitmapCheckBox::clone() const {
    return new UBitmapCheckBox(*this, ControlCopyTag());
}

int32 UBitmapCheckBox::getBoxWidth() {
    return bitmap ? bitmap->getWidth() : 0;
}

void UBitmapCheckBox::drawBox(UDrawPort& port) {
    if (!bitmap)
        return;
    const int32 frameHeight = bitmap->getHeight() / 6;
    const int32 width = bitmap->getWidth();
    // The bitmap holds six equal frames from top to bottom: off, off pressed, off disabled, then
    // the same three for on. Disabled wins over pressed. In a bitmap 96 high a frame is 16 high,
    // and on and pressed gives index 4, rows 64 to 80.
    const int32 index = (isOn() ? 3 : 0) + (!value->isEnabled() ? 2 : isPressed() ? 1 : 0);
    const int32 top = (getHeight() - frameHeight) / 2;
    port.drawBitmapRect(bitmap, URect(0, index * frameHeight, width, (index + 1) * frameHeight),
                        URect(0, top, width, top + frameHeight), 4);
}

UBitmapRadioButton::UBitmapRadioButton(const URect& frame, UValue* value, const char16* title,
                                       UBitmap* bitmap)
    : UBitmapCheckBox(frame, value, title, bitmap) {
    checkFlags |= kRadio;
}

CmObject* UBitmapRadioButton::clone() const {
    return new UBitmapRadioButton(*this, ControlCopyTag());
}

}  // namespace Kestrovan
