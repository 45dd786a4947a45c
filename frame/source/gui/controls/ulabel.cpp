/*
 * Shows a line of text, fits its own frame around it on request, and can blink by opening and
 * closing itself. A change of title or font leads to sizeToFit, which measures the text and then
 * asks the parent for the new frame, or sets it directly if there is no parent. The alignment bits
 * decide which edge stays put during fitting and whether a resize needs a redraw. The blinking
 * label is driven by idle messages and has to be registered with the controller exactly while its
 * blinking flag is set.
 */
#include "gui/controls/ulabel.h"

#include "components/fmessage.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/udrawport.h"
#include "gui/views/upopupwindow.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

UScheme* currentScheme() {
    return UScheme::getCurrent(UScheme::mainScheme);
}

// The popup window's notice shows its text in a label as wide as the text.
UView* makeNoticeLabel(const char16* text, const UFont* font) {
    // The 10 by 10 frame is only a start. The constructor fits the width to the text, and setFont
    // fits it again for the given font.
    auto* label = new ULabel(URect(0, 0, 10, 10), text, 0, ULabel::kFitWidth);
    if (font)
        label->setFont(*font);
    return label;
}

const bool noticeViewMakerRegistered = [] {
    UPopupWindow::noticeViewMaker = &makeNoticeLabel;
    return true;
}();

}  // namespace

ULabel::ULabel(const URect& frame, const char16* text, int32 alignment, int32 fitFlags)
    : UView(frame, nullptr), alignment(alignment), fitFlags(fitFlags) {
    if (text)
        title = String(text);
    // The font has to be in place before the fit below, because the text is measured with it.
    if (UScheme* scheme = currentScheme()) {
        font = UFont(scheme->getFont(UScheme::findFont("label")));
        font.setColor(scheme->getColor(UScheme::findColor("labelcolor")));
    }
    if (fitFlags)
        sizeToFit(0, 0);
}

ULabel::ULabel() : UView() {}

ULabel::ULabel(const ULabel& source, CopyTag tag)
    : UView(source, tag),
      font(source.font),
      alignment(source.alignment),
      fitFlags(source.fitFlags) {
    flags = source.flags;
    bounds = source.bounds;
    frame = source.frame;
    title = source.title;
    tooltip = source.tooltip;
}

CmObject* ULabel::clone() const {
    return new ULabel(*this, CopyTag());
}

void ULabel::setFont(const UFont& newFont) {
    font = newFont;
    if (fitFlags)
        sizeToFit(0, 0);
}

void ULabel::setTitle(const char16* text) {
    String replacement(text ? text : u"");
    // A negative result means that no difference was found. An unchanged title then costs neither
    // a new fit nor a redraw.
    if (replacement.findMismatch(title) < 0)
        return;
    UView::setTitle(text);
    if (fitFlags)
        sizeToFit(0, 0);
    invalidate();
}

void ULabel::drawContent(const URect&) {
    UDrawPort port(this);
    URect r(getLocalRect());
    r.top += 1;
    r.bottom -= 1;
    port.setFont(font);
    if (font.getMode() == 1)
        if (const UBrush* back = getBackgroundColor())
            port.setBrush(*back);
    port.drawStringInRect(getTitle(), r, alignment, 0);
}

void ULabel::sizeToFit(int32, int32) {
    // An empty title leaves the frame as it is instead of collapsing it.
    if (title.isEmpty())
        return;
    URect measured;
    measureStringRect(font, getTitle(), measured);
    int32 w = measured.getWidth() + 2;
    int32 h = measured.getHeight();
    if (w == frame.getWidth() && h == frame.getHeight())
        return;
    URect fitted(frame);
    if (fitFlags & kFitWidth) {
        if (alignment & kLeft)
            fitted.right = fitted.left + w;
        else if (alignment & kRight)
            fitted.left = fitted.right - w;
        else {
            // Centred text keeps its middle: a frame from 10 to 110 with w 60 becomes 30 to 90.
            // Left and right alignment keep their own edge instead.
            fitted.left = fitted.left + (frame.getWidth() - w) / 2;
            fitted.right = fitted.left + w;
        }
    }
    if (fitFlags & kFitHeight) {
        if (alignment & kTop)
            fitted.bottom = fitted.top + h;
        else if (alignment & kBottom)
            fitted.top = fitted.bottom - h;
        else {
            fitted.top = (fitted.top + fitted.bottom - h) / 2;
            fitted.bottom = fitted.top + h;
        }
    }
    // The parent receives the wish and may arrange the change itself, so the frame need not equal
    // fitted after this call.
    if (UView* owner = getParent())
        owner->onChildSizeRequest(this, fitted, isOpen());
    else
        setFrame(fitted, false);
}

void ULabel::onSizeChanged(const URect& oldBounds) {
    bool widthChanged = oldBounds.getWidth() != getWidth();
    bool heightChanged = oldBounds.getHeight() != getHeight();
    // Redraws if the text moves with the resize. A bare kTop or kBottom means centred across, a
    // bare kLeft or kRight means centred in height, and 0 means both; text fixed to the left or
    // top edge stays where it is.
    if ((widthChanged && ((alignment & kRight) || alignment == kTop || alignment == kBottom)) ||
        (heightChanged && ((alignment & kBottom) || alignment == kLeft || alignment == kRight)) ||
        alignment == 0)
        invalidate();
    UView::onSizeChanged(oldBounds);
}

UBlinkLabel::UBlinkLabel(const URect& frame, const char16* title, int32 alignment, int32 fitFlags)
    : ULabel(frame, title, alignment, fitFlags) {}

UBlinkLabel::~UBlinkLabel() {
    if (blinking)
        if (UController* controller = UController::peekInstance())
            controller->removeIdleReceiver(this);
}

void UBlinkLabel::setBlinking(bool on) {
    if (on == (blinking != 0))
        return;
    blinking = on;
    UController* controller = UController::peekInstance();
    if (on) {
        if (controller)
            controller->addIdleReceiver(this);
    } else {
        if (controller)
            controller->removeIdleReceiver(this);
        // Blinking may stop during the closed half, so the label is opened to stay visible.
        open();
    }
}

int32 UBlinkLabel::handleMessage(FMessage& message) {
    if (!message.isMessage("Idle"))
        return 0;
    int64 ticks = 0;
    if (message.getInt("CurrentTicks", ticks) != kResultOk)
        if (UController* controller = UController::peekInstance())
            ticks = controller->getTicks();
    uint32 t = uint32(ticks);
    // The period divides here and must not be zero. With a period of 500, remainders 0 to 250
    // close the label and 251 to 499 open it.
    if (t % uint32(period) > uint32(period) / 2)
        open();
    else
        close();
    return 1;
}

}  // namespace Kestrovan
