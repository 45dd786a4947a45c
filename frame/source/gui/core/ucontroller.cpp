// The parts of the platform-services controller that the libraries below the
// application core reach: its platform interfaces, the current mouse event,
// the key modifiers and their names, the keyboard hooks and the clock.
#include "gui/core/ucontroller.h"

#include <string>
#include <string_view>

#include "base/fthread.h"
#include "gui/core/iplatformeventhandler.h"
#include "mach/platformclock.h"

namespace Kestrovan {

namespace {

bool contains(const char16* text, const char16* word) {
    std::u16string_view haystack(text);
    return haystack.find(word) != std::u16string_view::npos;
}

}  // namespace

IPlatform2* UController::getPlatform() {
    if (!current)
        return nullptr;
    current->addReference();
    return static_cast<IPlatform2*>(current);
}

int32 UController::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatform::iid || iid == IPlatform2::iid) {
        addReference();
        *obj = static_cast<IPlatform2*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

// --- Application state and input ---------------------------------------------

int32 UController::exchangeStateWord(int32 value) {
    int32 previous = stateWord;
    stateWord = value;
    return previous;
}

void UController::setMouseEvent(const Point& position, int16 buttons) {
    mousePosition = position;
    mouseButtons = buttons;
    doubleClick = kNotAsked;
    dragDetected = 0;
}

Point& UController::getMouseEventPosition(Point& point) const {
    point = mousePosition;
    return point;
}

bool UController::isDoubleClick() {
    if (doubleClick == kNotAsked) {
        IPlatformEventHandler* handler = getPlatformEventHandler();
        doubleClick = handler && handler->isDoubleClick() ? kDoubleClick : kNoDoubleClick;
    }
    return doubleClick == kDoubleClick;
}

bool UController::detectDrag() {
    if (dragDetected == 1)
        return true;
    IPlatformEventHandler* handler = getPlatformEventHandler();
    if (handler && handler->detectDrag()) {
        dragDetected = 1;
        return true;
    }
    return false;
}

int16 UController::getCurrentMouseButtons() {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    return handler ? int16(handler->getMouseButtons()) : 0;
}

void UController::refreshKeyModifiers() {
    if (IPlatformEventHandler* handler = getPlatformEventHandler())
        setKeyModifiers(uint32(handler->getModifiers()));
}

const char16* UController::getModifierText(int32 bits) {
    static std::u16string text;
    text = (bits & kShift) ? u"Shift" : u"";
    const struct {
        int32 bit;
        const char16* name;
    } names[] = {{kCommand, u"Command"}, {kOption, u"Option"}, {kControl, u"Control"}};
    for (const auto& name : names) {
        if (!(bits & name.bit))
            continue;
        if (!text.empty())
            text += u'+';
        text += name.name;
    }
    return text.c_str();
}

int32 UController::parseModifierText(const char16* text) {
    if (!text)
        return 0;
    int32 bits = 0;
    if (contains(text, u"Shift"))
        bits |= kShift;
    if (contains(text, u"Alt") || contains(text, u"Option"))
        bits |= kOption;
    // "Ctrl" names the command bit.
    if (contains(text, u"Ctrl") || contains(text, u"Command"))
        bits |= kCommand;
    if (contains(text, u"Meta") || contains(text, u"Control"))
        bits |= kControl;
    return bits;
}

void UController::addKeyboardHook(IKeyboardHook* hook) {
    if (hook)
        keyboardHooks.insert(keyboardHooks.begin(), hook);
}

void UController::removeKeyboardHook(IKeyboardHook* hook) {
    for (auto it = keyboardHooks.begin(); it != keyboardHooks.end(); ++it) {
        if (*it == hook) {
            keyboardHooks.erase(it);
            return;
        }
    }
}

// --- Clock and threads ----------------------------------------------------------------

uint32 UController::readTicks() {
    // Milliseconds in 64 bits, then the low 32 bits: the count wraps at
    // 2^32 ms, and readings are compared by their wrapped difference.
    return uint32(PlatformClock::now() / 1000000u);
}

void UController::sleep(int32 milliseconds) {
    FThread::sleep(milliseconds);
}

void UController::sleepUntil(uint32 ticks) {
    int32 left = int32(ticks - readTicks());
    if (left > 0)
        FThread::sleep(left);
}

}  // namespace Kestrovan
