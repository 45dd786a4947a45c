/*
 * Turns mouse presses and the Return and Enter keys into changes of a value, and picks the part of
 * a bitmap strip that shows the result. The mode in the low byte of the style word decides both. A
 * press is first tracked to its release in some modes, then the mode's case changes the value or
 * sends a message. Drawing works back from the value and the pressed and mouse-over flags to a
 * state, a frame within it and a row of the strip. Pending events run during tracking, so a
 * handler holds the switch and its value until it returns.
 */
#include "gui/controls/uswitch.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "edit/commands/gcommand.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/upen.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uieventcollection.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"

namespace Kestrovan {

namespace {

// Holds an object for the length of a scope.
struct Held {
    // The object must not be null. The reference taken here is matched by the one dropped in the
    // destructor, on early returns too, which is why copying is disabled.
    explicit Held(CmObject* object) : object(object) { object->addReference(); }
    ~Held() { object->dropReference(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    CmObject* object;
};

}  // namespace

// Splits the text at spaces, commas and tabs. Unknown words are skipped, and null gives 0, which
// is the push mode. For example, "onoff rollover" gives 1 | 0x400 = 0x401.
int32 USwitchBase::parseStyle(const char* words) {
    // The position of a word is its mode number, so the order must match the mode enumeration:
    // "push" is 0 and "postmessage" is 10.
    static const char* const modes[] = {"push",     "onoff",  "on",          "off",
                                        "button",   "menu",   "commandmenu", "repeat",
                                        "multiple", "notify", "postmessage"};
    static const struct {
        const char* word;
        int32 bit;
    } bits[] = {{"immediate", kImmediate},
                {"hide-inactive", kHideInactive},
                {"rollover", kRollover},
                {"nodraw", kNoDraw},
                {"modifiedclick", kModifiedClick},
                {"clickthrough", kClickThrough},
                {"edit", kEdit},
                {"shaped", kShaped},
                {"scheme", kScheme},
                {"firecommand", kFireCommand},
                {"toggle", kToggle},
                {"respectwidth", kRespectWidth},
                {"invert", kInvert}};
    int32 result = 0;
    if (!words)
        return 0;
    const std::string text(words);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(" ,\t", start);
        if (end == std::string::npos)
            end = text.size();
        // Two separators in a row give an empty word, which matches neither table.
        const std::string word = text.substr(start, end - start);
        for (int32 i = 0; i < int32(sizeof modes / sizeof *modes); i++)
            if (word == modes[i])
                result = (result & ~0xFF) | i;
        for (const auto& entry : bits)
            if (word == entry.word)
                result |= entry.bit;
        start = end + 1;
    }
    return result;
}

// --- USwitchBase ---------------------------------------------------------------------

USwitchBase::USwitchBase(const URect& frame, UValue* value, UBitmap* bitmap, int32 style)
    : UControl(frame, nullptr, nullptr, style), bitmap(bitmap) {
    if (value) {
        UControl::setValue(value);
    } else {
        auto* own = new UValue;
        UControl::setValue(own);
        // The creating reference is given up here, leaving the value's lifetime to the control.
        own->dropReference();
    }
    if (bitmap)
        bitmap->addReference();
}

USwitchBase::USwitchBase(const URect& frame, UBitmap* bitmap, int32 style)
    : USwitchBase(frame, nullptr, bitmap, style) {}

USwitchBase::USwitchBase() = default;

// A copy shares the source's bitmap and takes its own reference, to match the drop in the
// destructor.
USwitchBase::USwitchBase(const USwitchBase& source, ControlCopyTag)
    : UControl(source, ControlCopyTag()), bitmap(source.bitmap) {
    if (bitmap)
        bitmap->addReference();
}

USwitchBase::~USwitchBase() {
    if (bitmap)
        bitmap->dropReference();
}

CmObject* USwitchBase::clone() const {
    return new USwitchBase(*this, ControlCopyTag());
}

void USwitchBase::setBitmap(UBitmap* newBitmap) {
    // The new bitmap is referenced before the old one is dropped, so passing the bitmap already
    // set cannot destroy it in between.
    if (newBitmap)
        newBitmap->addReference();
    if (bitmap)
        bitmap->dropReference();
    bitmap = newBitmap;
    invalidRect(getLocalRect());
}

// Looks at most one level deep: a skin bitmap is replaced by its source, which must then be a
// pixel bitmap itself. The result carries no extra reference, so a caller that keeps it must add
// one.
UDIBitmap* USwitchBase::getPixelBitmap() const {
    if (!bitmap)
        return nullptr;
    UBitmap* source = bitmap;
    // The pixel class is tested first, so a bitmap that already qualifies is not unwrapped.
    if (!source->isOfClass(UDIBitmap::kClassName, true) && source->isOfClass("USkinBitmap", true))
        source = source->getSourceBitmap();
    if (source && source->isOfClass(UDIBitmap::kClassName, true))
        return static_cast<UDIBitmap*>(source);
    return nullptr;
}

// Does nothing unless the switch's own bitmap is a pixel bitmap; a skin bitmap is not unwrapped
// here. The opacity goes onto a copy, so others holding the old bitmap see no change. Values are
// limited to 0 to 255: 300 becomes 255 and -5 becomes 0.
void USwitchBase::setBitmapAlpha(int16 alpha) {
    if (!bitmap || !bitmap->isOfClass(UDIBitmap::kClassName, true))
        return;
    auto* copy = new UDIBitmap(bitmap);
    copy->setAlpha(uint8(std::clamp<int16>(alpha, 0, 255)));
    bitmap->dropReference();
    // The copy's creating reference becomes the switch's own, so none is added.
    bitmap = copy;
}

void USwitchBase::redrawSwitch() {
    redrawRect(getLocalRect());
}

// Number of frame groups in the strip. It must agree with the range of getStateIndex, since
// getFrameHeight divides the bitmap by it.
int32 USwitchBase::getStateCount() {
    switch (getMode()) {
        case kOnOff:
        case kOn:
        case kMenu:
        case kCommandMenu:
            return 2;
        case kMultiple:
            return value->getMax();
        default:
            return 1;
    }
}

// Height of one frame in the strip. An on/off switch with rollover has 3 * 2 = 6 frames, so a
// bitmap 120 high gives 20. Without a bitmap it is the switch's own height, and a state count of
// zero or less gives 0 instead of a division by zero.
int32 USwitchBase::getFrameHeight() {
    if (!bitmap)
        return getHeight();
    const int64 frames = int64(getFramesPerState()) * getStateCount();
    return frames > 0 ? int32(bitmap->getHeight() / frames) : 0;
}

// Picks the frame group for the value. A disabled value gives group 0 before inversion is looked
// at. Modes other than on/off, on and multiple start from 0, and show their value through
// getSubFrame where they show it at all.
int32 USwitchBase::getStateIndex() {
    if (!value->isEnabled())
        return 0;
    const int32 mode = getMode();
    int32 s = 0;
    if (mode == kOnOff || mode == kOn)
        s = value->getValue() != value->getMin() ? 1 : 0;
    else if (mode == kMultiple)
        s = value->getValue();
    // Inversion mirrors the index within the state count. Two-state modes swap 0 and 1; a multiple
    // switch with maximum 4 and value 1 gets 4 - 1 - 1 = 2. In the remaining modes the index is 0
    // and stays 0.
    if (style & kInvert) {
        if (mode == kOnOff || mode == kOn || mode == kMenu || mode == kCommandMenu)
            s = 1 - s;
        else if (mode == kMultiple)
            s = saturatedSum(int64(value->getMax()) - 1, -int64(s));
        else
            s = 0 - s;
    }
    return s;
}

// Picks the frame within a group: 0 is normal, 1 pressed and 2 mouse over. Pressed wins over mouse
// over, which wins over the value. A toggling push switch, or an off or menu switch, rests on
// frame 1 while its value is away from the minimum.
int32 USwitchBase::getSubFrame() {
    const int32 mode = getMode();
    int32 base = 0;
    if (mode == kPush && (style & kToggle) && value->getValue() != value->getMin())
        base = 1;
    else if ((mode == kOff || mode == kMenu) && value->getValue() > value->getMin())
        base = 1;
    if (isPressed())
        return 1;
    if ((style & kRollover) && isMouseOver())
        return 2;
    return base;
}

// For an on/off switch with rollover that is on and under the mouse, this is 3 * 1 + 2 = 5, the
// last of its six frames.
int32 USwitchBase::getFrameIndex() {
    return saturatedSum(int64(getFramesPerState()) * getStateIndex(), getSubFrame());
}

void USwitchBase::drawBitmapFrame(UDrawPort& port, int16 mode) {
    if (!bitmap)
        return;
    // The product is taken in 64 bits so that a large value cannot overflow it. With frames 20
    // high, index 5 starts at row 100. A start outside the bitmap draws nothing.
    const int32 y0 = saturatedSum(int64(getFrameHeight()) * getFrameIndex(), 0);
    if (y0 < 0 || y0 >= bitmap->getHeight())
        return;
    // The source rectangle has the switch's size, not the frame's, so the two agree only while the
    // switch is as large as one frame, as sizeToBitmap leaves it.
    port.drawBitmapRect(bitmap, URect(0, y0, getWidth(), y0 + getHeight()), getLocalRect(), mode);
}

// Keeps the top left corner and takes the bitmap's width and one frame's height. With the
// respect-width style a bitmap of another width is first rebuilt to the present width, so only the
// height follows the strip.
void USwitchBase::sizeToBitmap() {
    if (!bitmap) {
        if (frame.isEmpty()) {
            UScheme* scheme = schemeOf(this);
            const int32 width = scheme ? scheme->getMetric(UScheme::findMetric("buttonwidth")) : 0;
            const int32 height =
                scheme ? scheme->getMetric(UScheme::findMetric("buttonheight")) : 0;
            setFrame(URect(0, 0, width, height), true);
        }
        return;
    }
    const int32 width = frame.getWidth();
    if ((style & kRespectWidth) && width > 0 && bitmap->getWidth() != width) {
        UDIBitmap* source = getPixelBitmap();
        UDIBitmap* copy = nullptr;
        // Either branch leaves one reference to give back, so the single drop after the loop suits
        // a borrowed bitmap and a new one alike.
        if (source)
            source->addReference();
        else
            source = new UDIBitmap(bitmap);
        const int32 height = source->getHeight();
        const int32 sourceWidth = source->getWidth();
        copy = new UDIBitmap(Point(width, height), 32);
        // The left and right edges are copied unchanged and the middle is repeated. A source 40
        // wide has margins of 10 and a middle of 20. At a target width of 100, column 5 comes from
        // 5, column 35 from 10 + 25 % 20 = 15, and column 95 from 40 - 5 = 35.
        const int32 margin = std::min(sourceWidth / 4, 16);
        const int32 middle = sourceWidth - 2 * margin;
        for (int32 y = 0; y < height; y++) {
            const uint8* in = source->getRow(y);
            uint8* out = copy->getRow(y);
            if (!in || !out)
                continue;
            for (int32 x = 0; x < width; x++) {
                int32 from;
                if (x < margin)
                    from = x;
                else if (x >= width - margin)
                    from = sourceWidth - (width - x);
                else
                    from =
                        middle > 0 ? margin + (x - margin) % middle : std::min(x, sourceWidth - 1);
                if (from >= 0 && from < sourceWidth)
                    std::memcpy(out + x * 4, in + from * 4, 4);
            }
        }
        source->dropReference();
        bitmap->dropReference();
        // The rebuilt strip replaces the original for good, so a later call at the same width
        // finds matching widths and skips the rebuild.
        bitmap = copy;
    }
    frame.right = frame.left + bitmap->getWidth();
    frame.bottom = frame.top + getFrameHeight();
    updateBounds();
}

// Lets pending events run once. Without a controller it answers false, which ends the waiting
// loops instead of letting them spin.
bool USwitchBase::trackingPass() {
    UController* controller = UController::peekInstance();
    return controller && controller->processPendingEvents() != 0;
}

void USwitchBase::waitForRelease() {
    while (heldMouseButtons() != 0)
        if (!trackingPass())
            break;
}

void USwitchBase::fireSwitchEvent(int32 index) {
    UIEventCollection::instance().fireEvent(this, index);
}

// Only the notify and post modes send, and only with a target and an enabled value. In notify mode
// the target runs inside this call, so the message can borrow the value and the switch, and the
// result is the target's answer. In post mode true means only that the message was posted.
bool USwitchBase::sendMouseDownMessage() {
    CmObject* target = value->getTarget();
    if (!target || !value->isEnabled())
        return false;
    const int32 mode = getMode();
    if (mode != kNotify && mode != kPostMessage)
        return false;
    auto* message = new FMessage("Switch Mouse Down");
    message->setInt("Tag", int64(value->getTag()));
    if (mode == kNotify) {
        message->setObject("Value", value, FAttributeList::kBorrow);
        message->setObject("Control", this, FAttributeList::kBorrow);
        const bool answered = target->handleMessage(*message) != 0;
        message->dropReference();
        return answered;
    }
    // A posted message may be delivered after the window closed: it holds
    // the value and the switch.
    message->setObject("Value", value, FAttributeList::kShare);
    message->setObject("Control", this, FAttributeList::kShare);
    FMessenger::instance()->post(target, message, false, 0);
    return true;
}

// Changes the value for one press. In repeat mode, or with a span of at most 1, it goes to the
// maximum and stepped stays false, which tells the caller to bring it back. Otherwise it moves on
// one step, wrapping from maximum to minimum, and stepped tells the caller to leave it there.
void USwitchBase::act(UValue* acted, bool& stepped) {
    stepped = false;
    if (getMode() == kRepeat || acted->getSpan() <= 1) {
        acted->setValueAndPerform(acted->getMax());
    } else {
        if (acted->getValue() == acted->getMax())
            acted->setValueAndPerform(acted->getMin());
        else
            acted->increment();
        stepped = true;
    }
}

// The result says whether the press was used up. A click-through switch still acts but answers
// false, unless it also wants a modified click and a modifier key is down. A disabled switch uses
// up the press without acting.
bool USwitchBase::onMouseDown(const Point&) {
    // Event passes and value actions below may release the switch or give it another value. The
    // two holds keep both alive, and the local pointer keeps the beginning and end of the action
    // on the same value.
    Held self(this);
    UValue* acted = value;
    Held heldValue(acted);
    if (!acted->isEnabled())
        return true;
    if ((style & kModifiedClick) && UController::getKeyModifiers() == 0)
        return false;
    const bool clickThrough = (style & kClickThrough) != 0;
    const bool answer =
        !(clickThrough && (!(style & kModifiedClick) || UController::getKeyModifiers() == 0));
    const int32 mode = getMode();
    const bool bracketed = acted->isEditBracketed();

    // Tracking.
    bool tracked = false;
    // These modes wait for the release before they act, so the user can still cancel. The
    // immediate and click-through styles and a bracketed value skip the wait and act on the press.
    const bool tracks = mode == kPush || mode == kOnOff || mode == kOn || mode == kButton ||
                        mode == kMultiple || mode > kPostMessage;
    if (tracks && !(style & (kImmediate | kClickThrough)) && !bracketed) {
        setPressed(true);
        redrawSwitch();
        bool inside = true;
        while (heldMouseButtons() != 0) {
            tracked = true;
            UPoint where;
            // If no position is available, the last known inside state stays in force.
            if (getMousePosition(where)) {
                const bool nowInside = hitTest(where);
                if (nowInside != inside) {
                    inside = nowInside;
                    setPressed(inside);
                    redrawSwitch();
                }
            }
            if (!trackingPass())
                break;
        }
        setPressed(false);
        // A release outside cancels: the value is untouched and no edit start is reported, but the
        // press counts as used up.
        if (!inside) {
            redrawSwitch();
            return true;
        }
    }

    switch (mode) {
        case kOnOff:
            notifyEditStart();
            if (bracketed)
                acted->beginEdit();
            // Any value other than the minimum counts as on and goes to the minimum. The event
            // fires before the value changes.
            if (acted->getValue() == acted->getMin()) {
                fireSwitchEvent(UIEventCollection::kSwitchOn);
                acted->setValueAndPerform(acted->getMax());
            } else {
                fireSwitchEvent(UIEventCollection::kSwitchOff);
                acted->setValueAndPerform(acted->getMin());
            }
            // A bracketed value skipped tracking, so the button may still be down. The edit stays
            // open until the release, and the redraw comes first to show the new state meanwhile.
            if (bracketed) {
                redrawSwitch();
                waitForRelease();
                acted->endEdit(true);
            }
            break;
        case kOn:
            notifyEditStart();
            fireSwitchEvent(UIEventCollection::kSwitchOn);
            acted->setValueAndPerform(acted->getMax());
            redrawSwitch();
            break;
        case kOff:
            notifyEditStart();
            fireSwitchEvent(UIEventCollection::kSwitchOff);
            acted->setValueAndPerform(acted->getMin());
            redrawSwitch();
            break;
        case kMenu:
        case kCommandMenu: {
            setPressed(true);
            redrawSwitch();
            notifyEditStart();
            // The menu's corner is the switch's lower left, converted to screen coordinates.
            Point where(0, getHeight());
            localToScreenPoint(where);
            if (USwitchHooks::popupValueMenu)
                USwitchHooks::popupValueMenu(where, acted, 1, mode == kCommandMenu);
            redrawSwitch();
            // The chosen entry is cleared with a plain set, which does not ask for the action
            // again.
            if (mode == kCommandMenu)
                acted->setValue(0);
            setPressed(false);
            redrawSwitch();
            break;
        }
        case kNotify:
        case kPostMessage:
            setPressed(true);
            redrawSwitch();
            notifyEditStart();
            sendMouseDownMessage();
            while (heldMouseButtons() != 0)
                if (!trackingPass())
                    break;
            setPressed(false);
            redrawSwitch();
            break;
        // Push, button, repeat and multiple switches, as well as mode numbers beyond the named
        // ones.
        default: {
            setPressed(true);
            redrawSwitch();
            notifyEditStart();
            if (bracketed)
                acted->beginEdit();
            bool stepped = false;
            act(acted, stepped);
            // After tracking, the press is already over. Otherwise the loop waits for the release,
            // so a momentary value keeps its maximum as long as the button is down.
            if (!tracked) {
                UController* controller = UController::peekInstance();
                uint32 last = UController::readTicks();
                int32 delay = kFirstRepeat;
                while (heldMouseButtons() != 0) {
                    if (!trackingPass())
                        break;
                    if (mode == kRepeat && controller) {
                        const uint32 now = UController::readTicks();
                        // The unsigned difference stays right when the tick counter wraps: from
                        // 0xFFFFFFF0 to 0x10 is 32. The first repeat needs more than 650 ticks,
                        // later ones more than 50 since the last repeat.
                        if (int32(now - last) > delay) {
                            acted->setValueAndPerform(acted->getMax());
                            last = now;
                            delay = kNextRepeat;
                        }
                    }
                }
            }
            // A momentary value returns to its minimum here. A button does so with a plain set, so
            // only its press performs; the others perform on release too. With the fire-command
            // style the return is left to objectUpdated.
            if (!stepped && !(style & kFireCommand)) {
                if (mode == kButton)
                    acted->setValue(acted->getMin());
                else
                    acted->setValueAndPerform(acted->getMin());
            }
            if (bracketed)
                acted->endEdit(true);
            setPressed(false);
            redrawSwitch();
            break;
        }
    }
    return answer;
}

// Return and Enter stand in for a press, with a fixed hold time since no release is awaited. A
// disabled switch, or a mode without a case here, takes the key and does nothing.
bool USwitchBase::onKeyDown(const UKeyCode& key) {
    if (key.virtualKey != kReturnKey && key.virtualKey != kEnterKey)
        return false;
    if (!value)
        return false;
    Held self(this);
    UValue* acted = value;
    Held heldValue(acted);
    if (!acted->isEnabled())
        return true;
    const int32 mode = getMode();
    const bool bracketed = acted->isEditBracketed();
    UController* controller = UController::peekInstance();
    auto sleep = [&](int32 milliseconds) {
        if (controller && milliseconds > 0)
            controller->sleep(milliseconds);
    };
    switch (mode) {
        case kOnOff:
            notifyEditStart();
            if (bracketed)
                acted->beginEdit();
            if (acted->getValue() == acted->getMin())
                acted->setValueAndPerform(acted->getMax());
            else
                acted->setValueAndPerform(acted->getMin());
            if (bracketed) {
                redrawSwitch();
                sleep(kKeyHoldTime);
                acted->endEdit(true);
            }
            return true;
        case kPush:
        case kOn:
        case kButton:
        case kRepeat: {
            setPressed(true);
            redrawSwitch();
            if (bracketed)
                acted->beginEdit();
            bool stepped = false;
            // The same split as in act: a span of 2 or more steps and wraps, a smaller one goes to
            // the maximum and returns after the hold.
            if ((mode == kPush || mode == kButton) && acted->getSpan() >= 2) {
                if (acted->getValue() == acted->getMax())
                    acted->setValueAndPerform(acted->getMin());
                else
                    acted->increment();
                stepped = true;
            } else {
                acted->setValueAndPerform(acted->getMax());
            }
            sleep(kKeyHoldTime);
            if (!stepped) {
                if (mode == kButton)
                    acted->setValue(acted->getMin());
                else
                    acted->setValueAndPerform(acted->getMin());
            }
            if (bracketed)
                acted->endEdit(true);
            setPressed(false);
            redrawSwitch();
            return true;
        }
        case kNotify:
        case kPostMessage: {
            setPressed(true);
            redrawSwitch();
            const uint32 start = UController::readTicks();
            sendMouseDownMessage();
            // The time spent sending counts towards the hold. If it took 40, the sleep is 130 - 40
            // = 90; if it took longer than 130, the result is negative and the sleep is skipped.
            sleep(kKeyHoldTime - int32(UController::readTicks() - start));
            setPressed(false);
            redrawSwitch();
            return true;
        }
        default:
            return true;
    }
}

// With the fire-command style, a change to a nonzero value fires the command named by two
// attributes. The value then returns to 0 even if an attribute is missing, and the nonzero test
// keeps that return from firing again. The base class is told afterwards, so it finds the value
// already at 0.
void USwitchBase::objectUpdated(CmObject* changed, int32 message) {
    if ((style & kFireCommand) && message == 1 && changed == value && value->getValue() != 0) {
        const char* category = getString8Attribute("commandCategory");
        const char* name = getString8Attribute("commandName");
        if (category && name) {
            auto* command = new GCommand(category, name, static_cast<const char16*>(nullptr));
            command->fire(0);
            command->dropReference();
        }
        value->setValue(0);
    }
    UControl::objectUpdated(changed, message);
}

bool USwitchBase::onMouseMove(const Point&) {
    return true;
}

bool USwitchBase::onMouseEnter(const Point&) {
    if (!(style & kRollover))
        return false;
    setMouseOver(true);
    return true;
}

bool USwitchBase::onMouseExit(const Point&) {
    if (style & kRollover)
        setMouseOver(false);
    return true;
}

// Losing the focus redraws the content to wipe out the dotted frame. Gaining it draws the frame 3
// units in; a switch of 80 by 24 gets corners (3, 3) and (76, 20), moved by 1 both ways when
// pressed or nonzero.
bool USwitchBase::drawFocus(bool hasFocus) {
    if (!value->isEnabled())
        return true;
    if (!hasFocus) {
        drawContent(getLocalRect());
        return true;
    }
    UDrawPort port(this);
    const int32 shift = (isPressed() || value->getValue() != 0) ? 1 : 0;
    UPen pen{UColor(int32(0))};
    pen.dotted = 1;
    port.setPen(pen);
    const int32 right = getWidth() - 4 + shift;
    const int32 bottom = getHeight() - 4 + shift;
    const int32 left = 3 + shift;
    const int32 top = 3 + shift;
    port.moveTo(UPoint(left, top));
    port.lineTo(UPoint(right, top));
    port.lineTo(UPoint(right, bottom));
    port.lineTo(UPoint(left, bottom));
    port.lineTo(UPoint(left, top));
    return true;
}

// --- USwitch -----------------------------------------------------------------------------

USwitch::USwitch(const URect& frame, UValue* value, UBitmap* bitmap, int32 style)
    : USwitchBase(frame, value, bitmap, style) {
    // Only this class fits its frame on construction; the base constructor leaves the frame as
    // given.
    sizeToBitmap();
}

USwitch::USwitch(const URect& frame, UBitmap* bitmap, int32 style)
    : USwitch(frame, nullptr, bitmap, style) {}

USwitch::USwitch() = default;

CmObject* USwitch::clone() const {
    return new USwitch(*this, ControlCopyTag());
}

bool USwitch::isShaped() {
    if (!(style & kShaped))
        return false;
    UDIBitmap* pixels = getPixelBitmap();
    return pixels && pixels->getRow(0) != nullptr;
}

// The point is moved into the current frame of the strip: with frames 20 high, index 5 and a
// vertical position of 7, row 107 is read. The clickable shape therefore follows the state shown.
// Without pixels to consult, the whole rectangle counts as hit.
bool USwitch::hitTestShape(const Point& p) {
    UDIBitmap* pixels = getPixelBitmap();
    if (!pixels)
        return true;
    const int32 y = saturatedSum(int64(getFrameHeight()) * getFrameIndex(), p.v);
    const uint8* row = pixels->getRow(y);
    // Points left or right of the strip lie outside the picture: not hit.
    if (!row)
        return true;
    if (p.h < 0 || p.h >= pixels->getWidth())
        return false;
    // Pixels are four bytes wide and the first byte decides: zero is transparent, anything else is
    // a hit.
    return row[p.h * 4] != 0;
}

bool USwitch::onMouseDown(const Point& where) {
    if (isShaped() && !hitTestShape(where))
        return false;
    return USwitchBase::onMouseDown(where);
}

bool USwitch::onMouseEnter(const Point& where) {
    if (isShaped() && !hitTestShape(where))
        return false;
    return USwitchBase::onMouseEnter(where);
}

bool USwitch::onMouseMove(const Point& where) {
    if (isShaped() && !hitTestShape(where)) {
        // Moving onto a transparent pixel counts as leaving, so the mouse-over state ends although
        // the mouse is still within the rectangle.
        onMouseExit(where);
        return false;
    }
    return true;
}

void USwitch::drawContent(const URect&) {
    const bool enabled = value->isEnabled();
    if (!enabled && (style & kHideInactive))
        return;
    UDrawPort port(this);
    drawBitmapFrame(port, enabled ? 4 : 5);
    // The focus frame goes on last, over the bitmap. drawFocus(true) does not draw the content
    // again, so the two methods do not call each other endlessly.
    if (enabled && UDesktop::instance()->getFocusView() == this)
        drawFocus(true);
}

int32 USwitch::handleMessage(FMessage& message) {
    if (message.isMessage("Wheel"))
        return 0;
    if (message.isMessage("GetOpticalClientRect")) {
        const double threshold = message.getFloat("Threshold");
        // The rectangle starts as the full bounds, which remain the answer without a pixel bitmap.
        // The message owns it from setObject on, so it must not be deleted here.
        auto* rect = new URect(bounds);
        if (UDIBitmap* pixels = getPixelBitmap())
            pixels->getOpticalRect(*rect, float(threshold));
        message.setObject("OpticalClient", rect, FAttributeList::kOwn);
        return 1;
    }
    return UControl::handleMessage(message);
}

}  // namespace Kestrovan
