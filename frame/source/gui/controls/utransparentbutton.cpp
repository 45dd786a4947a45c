/*
 * Draws a flat button from the value's state and the sub-frame reported by the switch base. The
 * drawing first works out whether the button is on or highlighted and returns early when the style
 * asks for nothing to be shown. It then paints in layers: face, frame, icon, title and focus mark,
 * with getLayout placing the icon and the text.
 */
#include "gui/controls/utransparentbutton.h"

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubrush.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

constexpr int32 kButtonFaceBrush = 0;
constexpr int32 kSmallLabelFont = 2;
constexpr int32 kLabelColor = 20;
constexpr int32 kLabelInactiveColor = 21;
constexpr int32 kGray30 = 5;
constexpr int32 kIconGap = 3;

}  // namespace

UTransparentButton::UTransparentButton(const URect& frame, UValue* value, UBitmap* bitmap,
                                       int32 style, const char16* title)
    : USwitchBase(frame, value, bitmap, style) {
    if (title)
        setTitle(title);
}

UTransparentButton::UTransparentButton(const URect& frame, UBitmap* bitmap, int32 style)
    : USwitchBase(frame, nullptr, bitmap, style) {}

UTransparentButton::UTransparentButton(const URect& frame, const char16* title, int32 style)
    : USwitchBase(frame, nullptr, nullptr, style) {
    if (title)
        setTitle(title);
}

UTransparentButton::UTransparentButton() = default;

CmObject* UTransparentButton::clone() const {
    return new UTransparentButton(*this, ControlCopyTag());
}

// With a title the icon sits at the left edge, otherwise it is centred. A 16 x 16 icon in a titled
// button 24 high goes to (3, 4), and the text starts at 19 + 3 = 22. Without a bitmap the
// rectangle is empty and the text starts at 0.
void UTransparentButton::getLayout(URect& iconRect, int32& textStart, bool on) {
    iconRect = URect();
    textStart = 0;
    if (!bitmap)
        return;
    const int32 width = bitmap->getWidth();
    const int32 height = bitmap->getHeight();
    iconRect = URect(0, 0, width, height);
    if (getTitle()[0]) {
        iconRect.offset(kIconGap, (getHeight() - height) / 2);
        textStart = iconRect.right + kIconGap;
    } else {
        iconRect.offset((getWidth() - width) / 2, (getHeight() - height) / 2);
    }
    // Shifts the icon by one pixel as a pressed look. The text start is already computed, so the
    // title does not move with it.
    if (on && (!(style & kRollover) || (style & kNoDraw)))
        iconRect.offset(1, 1);
}

void UTransparentButton::drawContent(const URect&) {
    const bool rollover = (style & kRollover) != 0;
    const bool nodraw = (style & kNoDraw) != 0;
    const int32 sub = getSubFrame();
    // kNoDraw alone suppresses everything, title and focus included. Together with kRollover it
    // still draws while highlighted or on.
    if (nodraw && !rollover)
        return;
    // A value above its minimum or sub-frame 1 means on. On implies highlighted except in
    // kMultiple mode, where the highlight needs a sub-frame above 0 as well.
    bool on, highlight;
    if (value->getValue() > value->getMin() || sub == 1) {
        on = true;
        highlight = getMode() == kMultiple ? sub > 0 : true;
    } else {
        on = false;
        highlight = sub > 0;
    }
    if (nodraw && !highlight && !on)
        return;
    const URect local = getLocalRect();
    URect frameRect(local);
    frameRect.right -= 1;
    frameRect.bottom -= 1;
    UDrawPort port(this);
    UScheme* scheme = schemeOf(this);
    const bool hasTitle = getTitle()[0] != 0;

    // kNoDraw leaves out the face just for buttons without a title.
    if (!nodraw || hasTitle) {
        if (!rollover) {
            if (scheme) {
                port.setBrush(scheme->getBrush(kButtonFaceBrush));
                port.paintRect(local);
            }
        } else if (highlight) {
            UColor face = UColor(kGray30);
            UScheme* current = UScheme::getCurrent(UScheme::mainScheme);
            // The grey is assigned again when the lookup fails, so the face does not depend on
            // what the lookup left in the variable.
            if (!current || current->findSkinColor("rolloverButton", face) == 0)
                face = UColor(int32(kGray30));
            port.setBrush(UBrush(face));
            port.paintRect(local);
        }
    }
    // An idle rollover button gets no frame, so it shows just its icon and title.
    if (scheme && !(rollover && !highlight && !on))
        scheme->drawButtonFrame(port, frameRect, on);

    URect iconRect;
    int32 textStart = 0;
    getLayout(iconRect, textStart, on);
    if (bitmap)
        port.drawBitmap(bitmap, UPoint(iconRect.left, iconRect.top), value->isEnabled() ? 3 : 8);

    if (hasTitle) {
        // This is a local copy, so the mode and colour set below do not alter the scheme's font.
        UFont font = scheme ? scheme->getFont(kSmallLabelFont) : UFont(0, 10);
        font.setMode(0);
        if (scheme)
            font.setColor(scheme->getColor(value->isEnabled() ? kLabelColor : kLabelInactiveColor));
        port.setFont(font);
        port.drawStringInRect(getTitle(), URect(textStart, 0, getWidth() - textStart, getHeight()),
                              bitmap ? 1 : 0, 0);
    }
    if (UDesktop::instance()->getFocusView() == this)
        drawFocus(true);
}

}  // namespace Kestrovan
