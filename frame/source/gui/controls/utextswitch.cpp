/*
 * Draws switches that carry text and lets the user rename one in place. A double-click opens a
 * text edit over the switch, bound to the same value that holds the title. When the editor signals
 * its end, the switch posts itself a message, and handling that message removes the editor and
 * copies the value's text into the title. The two-text switch has no editor: it picks one of two
 * texts and fonts from the switch state and draws it on top of the base drawing.
 */
#include "gui/controls/utextswitch.h"

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "gui/controls/utextedit.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

// The first five are indexes into the scheme's colours and fonts, while kWhite goes straight into
// a UColor.
constexpr int32 kButtonFaceColor = 0;
constexpr int32 kLabelFont = 1;
constexpr int32 kLargeDataFont = 6;
constexpr int32 kLabelColor = 20;
constexpr int32 kLabelInactiveColor = 21;
constexpr int32 kWhite = 1;
constexpr int32 kInlineEditStyle = 0x20;
// Links objectUpdated, which posts it, with handleMessage, which acts on it.
constexpr const char* kRemoveEditControl = "Remove EditControl";

UFont schemeFont(UView* view, int32 index) {
    UScheme* scheme = schemeOf(view);
    return scheme ? scheme->getFont(index) : UFont(0, 11);
}

// Black in the font counts as "no colour of its own": drawContent lets any other font colour win
// over the scheme's label colour.
bool isBlack(const UColor& colour) {
    return colour == UColor(int32(0));
}

}  // namespace

// --- UTextSwitch ---------------------------------------------------------------------------

UTextSwitch::UTextSwitch(const URect& frame, UBitmap* bitmap, const char16* title, int32 style,
                         UValue* value)
    : USwitch(frame, value, bitmap, style) {
    // The creation reference is the one the destructor drops.
    titleValue = new UStringValue(title);
    setTitle(title);
    font = schemeFont(this, kLabelFont);
}

UTextSwitch::UTextSwitch(const URect& frame, UBitmap* bitmap, int32 style, UValue* value,
                         UStringValue* given)
    : USwitch(frame, value, bitmap, style), titleValue(given) {
    // A given value needs a reference of its own here, because the destructor drops one in either
    // case. The title is a copy of the value's text at this moment; endInlineEdit copies it again
    // after a rename.
    if (titleValue) {
        titleValue->addReference();
        String text;
        titleValue->toString(text);
        setTitle(text.chars16());
    } else {
        titleValue = new UStringValue;
    }
    font = schemeFont(this, kLabelFont);
}

UTextSwitch::UTextSwitch(const URect& frame, UBitmap* bitmap, const char16* title, int32 style)
    : UTextSwitch(frame, bitmap, title, style, nullptr) {
    // Runs after the delegated constructor has set the font, which would otherwise overwrite this
    // colour.
    if ((style & 3) != 0)
        if (UScheme* scheme = schemeOf(this))
            font.setColor(scheme->getColor(kLabelColor));
}

UTextSwitch::UTextSwitch() = default;

// The title value is shared, not copied, so a rename in one switch changes the text behind the
// other as well. An open inline editor stays with the source.
UTextSwitch::UTextSwitch(const UTextSwitch& source, ControlCopyTag)
    : USwitch(source, ControlCopyTag()),
      font(source.font),
      textOffset(source.textOffset),
      titleValue(source.titleValue),
      alignment(source.alignment) {
    if (titleValue)
        titleValue->addReference();
}

UTextSwitch::~UTextSwitch() {
    // A posted end of the inline edit must not reach a destroyed switch.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    // The editor may live on for a while, and must not signal a switch that is being destroyed.
    if (inlineEditor)
        inlineEditor->detachDependent(this);
    if (titleValue)
        titleValue->dropReference();
}

CmObject* UTextSwitch::clone() const {
    return new UTextSwitch(*this, ControlCopyTag());
}

void UTextSwitch::setTitle(const char16* text) {
    const String wanted(text ? text : u"");
    // The length test keeps a title that is just the start of the old one, such as "Vol" after
    // "Volume", from passing as equal. An unchanged title causes no redraw.
    if (title.compareFrom(0, wanted) == 0 && title.length() == wanted.length())
        return;
    UView::setTitle(wanted.chars16());
    redrawRect(bounds);
}

// Widens the switch when its title does not fit and never narrows it. Take a frame from 100 to
// 150, alignment 0 and a text 60 wide: the need is 85. Attached on the left only it becomes 100 to
// 185, on the right only 65 to 150, otherwise it grows about its centre to 82 to 167.
void UTextSwitch::sizeToFit(int32, int32) {
    if (bitmap || getTitle()[0] == 0)
        return;
    const int32 need = measureStringWidth(font, getTitle()) + (alignment != 0 ? 10 : 25);
    if (frame.getWidth() >= need)
        return;
    URect fitted(frame);
    const uint32 attach = getAttachFlags();
    if ((attach & kAttachLeft) && !(attach & kAttachRight)) {
        fitted.right = fitted.left + need;
    } else if ((attach & kAttachRight) && !(attach & kAttachLeft)) {
        fitted.left = fitted.right - need;
    } else {
        fitted.left = (fitted.left + fitted.right - need) / 2;
        fitted.right = fitted.left + need;
    }
    // Inside a parent the new frame is just a request, so that the container can arrange its other
    // children.
    if (UView* container = getParent())
        container->onChildSizeRequest(this, fitted, isOpen());
    else
        setFrame(fitted, false);
}

void UTextSwitch::drawContent(const URect&) {
    const bool enabled = value->isEnabled();
    if (!enabled && (style & kHideInactive))
        return;
    const int32 mode = getMode();
    const bool atMax = value->getValue() == value->getMax();
    // In the kOnOff and kOn modes pressing inverts the look, so a switch at its maximum appears
    // unlit while held down. In the other modes either the maximum or the press lights it.
    const bool lit =
        (mode == kOnOff || mode == kOn) ? (atMax != isPressed()) : (atMax || isPressed());
    UScheme* scheme = schemeOf(this);
    UColor textColour(int32(0));
    if (!enabled) {
        if (scheme)
            textColour = scheme->getColor(kLabelInactiveColor);
    } else if (!isBlack(font.getColor())) {
        textColour = font.getColor();
    }

    UDrawPort port(this);
    if (bitmap) {
        drawBitmapFrame(port, 4);
    } else {
        URect local = getLocalRect();
        if (style & kRollover) {
            if (!isMouseOver() && !lit) {
                if (scheme)
                    textColour = scheme->getColor(kLabelColor);
            } else {
                // The skin's own rollover colour comes first, then the scheme's button face, then
                // a fixed colour when there is no scheme.
                UColor face(int32(0));
                if (!scheme || scheme->findSkinColor("rolloverButton", face) == 0)
                    face = scheme ? scheme->getColor(kButtonFaceColor) : UColor(int32(5));
                UBrush brush(face);
                brush.alpha = 0.5f;
                port.setBrush(brush);
                port.paintRect(local);
                local.right -= 1;
                local.bottom -= 1;
                if (scheme)
                    scheme->drawButtonFrame(port, local, lit);
            }
            // Repeats the earlier choice because the idle branch above has just replaced it with
            // the label colour.
            if (!isBlack(font.getColor()))
                textColour = font.getColor();
        } else if (!(style & kNoDraw)) {
            // An unlit switch is drawn with code 4 in every mode. Lit, kOnOff uses 6, kOff stays
            // at 4 and the remaining modes use 5.
            int32 code = 4;
            if (mode == kOnOff)
                code = lit ? 6 : 4;
            else if (mode != kOff)
                code = lit ? 5 : 4;
            if (scheme)
                scheme->drawElement(port, bounds, code, nullptr);
            if (enabled && UDesktop::instance()->getFocusView() == this)
                drawFocus(true);
        }
    }

    URect textRect = getLocalRect();
    textRect.offset(textOffset.h, textOffset.v);
    if (style & kRollover)
        textRect.left += 3;
    // Moves the text by one pixel along with a pressed button. A kToggle switch that rests at its
    // maximum is lit too, but its text moves only while it is pressed.
    if ((mode == kPush || mode == kButton) && lit && (!(style & kToggle) || isPressed()))
        textRect.offset(1, 1);
    // The bits are set in the member itself and stay set, so sizeToFit afterwards adds a margin of
    // 10 instead of 25.
    if (textOffset.h != 0)
        alignment |= 1;
    if (textOffset.v != 0)
        alignment |= 0x10;
    // Colour and mode are changed in a copy, because the font's own colour decides the text colour
    // at the next drawing.
    UFont shown(font);
    shown.setColor(textColour);
    shown.setMode(0);
    port.setFont(shown);
    port.drawStringInRect(getTitle(), textRect, alignment, 0);
}

// A disabled switch swallows the click. The test for an open inline editor keeps a second
// double-click from creating another one.
bool UTextSwitch::onMouseDown(const Point& where) {
    if (!value->isEnabled())
        return true;
    UController* controller = UController::peekInstance();
    if ((style & kEdit) && !inlineEditor && controller && controller->isDoubleClick()) {
        inlineEditor = new UTextEdit(getLocalRect(), kInlineEditStyle, titleValue, nullptr, 0);
        inlineEditor->setFont(font);
        inlineEditor->setBackground(UBrush(UColor(int32(kWhite))));
        inlineEditor->setJustification(0x1);
        // Done before the editor is added and focused, so that no signal from it is missed.
        inlineEditor->attachDependent(this);
        addView(inlineEditor);
        inlineEditor->takeFocus();
        return true;
    }
    if (isShaped() && !hitTestShape(where))
        return false;
    return USwitchBase::onMouseDown(where);
}

void UTextSwitch::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == inlineEditor) {
        // The removal is posted, not done here, because the signal comes from inside the editor's
        // own code, and dropping it now could destroy it while that code still runs.
        if (message == 1)
            FMessenger::instance()->post(this, new FMessage(kRemoveEditControl), false, 0);
        return;
    }
    USwitch::objectUpdated(changed, message);
}

void UTextSwitch::endInlineEdit() {
    // Several signals can post several messages; the first one does the work and the rest end
    // here.
    if (!inlineEditor)
        return;
    UTextEdit* going = inlineEditor;
    // Cleared and detached before the removal, so that anything the editor signals while it is
    // taken out no longer reaches this switch.
    inlineEditor = nullptr;
    going->detachDependent(this);
    // The child list's reference comes back with the removal.
    if (removeView(going))
        going->dropReference();
    String text;
    titleValue->toString(text);
    setTitle(text.chars16());
}

int32 UTextSwitch::handleMessage(FMessage& message) {
    if (message.isMessage(kRemoveEditControl)) {
        endInlineEdit();
        return 1;
    }
    return USwitch::handleMessage(message);
}

// --- UStateTextSwitch -----------------------------------------------------------------------

UStateTextSwitch::UStateTextSwitch(const URect& frame, UBitmap* bitmap, const char16* off,
                                   const char16* on, UValue* value, int32 style)
    : USwitch(frame, value, bitmap, style),
      onText(on ? on : u""),
      offText(off ? off : u""),
      textRect(0, 0, frame.getWidth(), frame.getHeight()) {
    // The text area set above is in local coordinates: a frame 40 wide and 20 high gives 0, 0, 40,
    // 20 wherever it lies.
    initFonts();
}

UStateTextSwitch::UStateTextSwitch(const URect& frame, UBitmap* bitmap, const char16* off,
                                   const char16* on, int32 style)
    : UStateTextSwitch(frame, bitmap, off, on, nullptr, style) {}

UStateTextSwitch::UStateTextSwitch() = default;

UStateTextSwitch::UStateTextSwitch(const UStateTextSwitch& source, ControlCopyTag)
    : USwitch(source, ControlCopyTag()),
      onFont(source.onFont),
      offFont(source.offFont),
      onText(source.onText),
      offText(source.offText),
      textRect(source.textRect) {}

void UStateTextSwitch::initFonts() {
    onFont = schemeFont(this, kLargeDataFont);
    onFont.setColor(UColor(int32(0)));
    onFont.setMode(0);
    offFont = onFont;
}

CmObject* UStateTextSwitch::clone() const {
    return new UStateTextSwitch(*this, ControlCopyTag());
}

// Compares the whole style, not just its mode bits, so a style with any additional bit gets no
// text. The result is null for a disabled switch too, and fontOut is then left unset.
const char16* UStateTextSwitch::getShownText(const UFont** fontOut) {
    if (!value->isEnabled())
        return nullptr;
    bool on = false;
    switch (style) {
        case kPush:
        case kButton:
            on = getSubFrame() != 0;
            break;
        case kOnOff:
        case kOn: {
            const int32 index = getFrameIndex();
            on = index == 1 || index == 2;
            break;
        }
        default:
            return nullptr;
    }
    if (fontOut)
        *fontOut = on ? &onFont : &offFont;
    return on ? onText.chars16() : offText.chars16();
}

void UStateTextSwitch::drawContent(const URect& region) {
    // The base drawing must come first, or it would cover the text. The font pointer is valid
    // whenever a text is returned.
    USwitch::drawContent(region);
    const UFont* font = nullptr;
    const char16* text = getShownText(&font);
    if (!text)
        return;
    UDrawPort port(this);
    port.setFont(*font);
    port.drawStringInRect(text, textRect, 0, 0);
}

}  // namespace Kestrovan
