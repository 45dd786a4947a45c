#include "gui/core/ukeyselector.h"

#include <cctype>
#include <cstring>

#include "components/fmessage.h"
#include "gui/core/ucontroller.h"
#include "mach/platformclock.h"

namespace Kestrovan {

namespace {

// The entry text lower-cased and narrowed to 8 bits.
char narrowLower(char16 c) {
    return static_cast<char>(toLowerChar16(c));
}

}  // namespace

UKeySelector::UKeySelector(IKeySelector* newClient) : client(newClient) {
    typed.setDelta(kGrowth);
}

UKeySelector::~UKeySelector() {
    if (lastKeyTime != -1)
        if (UController* controller = UController::peekInstance())
            controller->removeIdleReceiver(this);
}

int32 UKeySelector::currentTicks() {
    // The controller's clock when there is one; the same platform clock in
    // milliseconds otherwise.
    if (UController* controller = UController::peekInstance())
        return int32(controller->getTicks());
    return int32(uint32(PlatformClock::now() / 1000000u));
}

void UKeySelector::reset() {
    if (lastKeyTime != -1)
        if (UController* controller = UController::peekInstance())
            controller->removeIdleReceiver(this);
    typed.setUsedSize(0);
    lastKeyTime = -1;
}

String UKeySelector::getTypedText() const {
    if (typed.getUsedSize() == 0)
        return String("");
    return String(reinterpret_cast<const char*>(typed.getData()), int32(typed.getUsedSize()),
                  false);
}

bool UKeySelector::addKey(const UKeyCode& key) {
    if (key.modifiers != 0 || !client || key.character == 0 || key.character > 0xFF ||
        !std::isprint(static_cast<unsigned char>(key.character))) {
        reset();
        return false;
    }
    const char ch = narrowLower(key.character);
    int32 start = -1, cookie = 0;
    String text;
    if (!client->getCurrentItem(start, cookie, text))
        return false;
    const uint32 n = typed.getUsedSize();
    const uint8* chars = typed.getData();
    int32 item = start;
    bool have = true;
    if (n == 0) {
        // The first letter looks past the current entry; only a list of one
        // entry gives the start entry back, and that entry is then the one
        // candidate.
        text = String();
        have = client->getNextItem(item, cookie, text);
    }
    while (have) {
        bool match = text.length() > int32(n) && narrowLower(text.charAt16(int32(n))) == ch;
        for (uint32 i = 0; match && i < n; i++)
            match = narrowLower(text.charAt16(int32(i))) == static_cast<char>(chars[i]);
        if (match) {
            if (lastKeyTime == -1)
                if (UController* controller = UController::peekInstance())
                    controller->addIdleReceiver(this);
            lastKeyTime = currentTicks();
            if (lastKeyTime == -1)
                lastKeyTime = 0;
            typed.appendChar8(ch);
            client->selectItem(item == start ? -1 : item, cookie);
            return true;
        }
        text = String();
        have = client->getNextItem(item, cookie, text) && item != start;
    }
    client->selectItem(-1, cookie);
    return false;
}

int32 UKeySelector::handleMessage(FMessage& message) {
    if (std::strcmp(message.getMessageID(), "Idle") != 0)
        return CmObject::handleMessage(message);
    if (lastKeyTime != -1 && int32(uint32(currentTicks()) - uint32(lastKeyTime)) < kTimeout + 1)
        return 1;
    reset();
    return 1;
}

CmObject* UKeySelector::clone() const {
    auto* copy = new UKeySelector(client);
    copy->typed.copyFrom(typed);
    copy->typed.setDelta(kGrowth);
    copy->lastKeyTime = lastKeyTime;
    return copy;
}

}  // namespace Kestrovan
