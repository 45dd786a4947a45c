/*
 * Turns window-system values into the framework's own and back: modifier bits and key events
 * become a UKeyCode, texts and images become objects of the window system. makeKeyCode drives the
 * key part and asks the lookup functions in a fixed order, in which zero means not found. The
 * remaining helpers stand alone: they log exceptions with their call stack, find the main screen
 * and run a modal window. No state is kept between calls.
 */
#include "frame/mac/cocoaconversions.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>

#include "appkit/nsapplication.h"
#include "appkit/nsevent.h"
#include "appkit/nsimage.h"
#include "appkit/nsscreen.h"
#include "appkit/nsstringobject.h"
#include "appkit/nswindow.h"
#include "coregraphics/cgcolor.h"
#include "coregraphics/cgimage.h"
#include "gui/core/iplatformeventhandler.h"

namespace Kestrovan {

int32 convertModifierFlags(uint32 flags) {
    int32 modifiers = 0;
    if (flags & NSShiftKeyMask)
        modifiers |= UKeyCode::kShift;
    if (flags & NSAlternateKeyMask)
        modifiers |= UKeyCode::kOption;
    if (flags & NSCommandKeyMask)
        modifiers |= UKeyCode::kCommand;
    if (flags & NSControlKeyMask)
        modifiers |= UKeyCode::kControl;
    return modifiers;
}

namespace {

// The hardware key code of each letter key "A" to "Z".
constexpr uint8 kLetterKeyCodes[26] = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                       45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};

// Gives 145 for A up to 170 for Z: hardware code 11 sits at index 1, so the result is 65 + 1 + 80
// = 146. Zero means the code is not in the table.
uint8 letterKey(unsigned short keyCode) {
    for (int i = 0; i < 26; i++)
        if (kLetterKeyCodes[i] == keyCode)
            return uint8('A' + i + 0x50);
    return 0;
}

struct SpecialKey {
    char16 character;
    uint8 virtualKey;
};
// Several characters may share a virtual key: 0x08 and 0x7F both give 1.
constexpr SpecialKey kSpecialKeys[] = {
    {0x08, 1},    {0x7F, 1},    {0x09, 2},    {0x19, 2},    {0x0D, 4},    {0x1B, 6},
    {0x20, 7},    {0xF700, 12}, {0xF701, 14}, {0xF702, 11}, {0xF703, 13}, {0xF710, 65},
    {0xF711, 66}, {0xF712, 67}, {0xF727, 21}, {0xF728, 22}, {0xF729, 10}, {0xF72B, 9},
    {0xF72C, 15}, {0xF72D, 16}, {0xF730, 5},  {0xF738, 18}, {0xF739, 3},  {0xF740, 8},
    {0xF741, 17}, {0xF746, 23},
};

// The run 0xF704 to 0xF70F maps by arithmetic to 40 to 51, so 0xF706 gives 42; other characters
// are searched in the table.
uint8 specialKey(char16 ch) {
    if (ch >= 0xF704 && ch <= 0xF70F)
        return uint8(40 + (ch - 0xF704));
    for (const SpecialKey& key : kSpecialKeys)
        if (key.character == ch)
            return key.virtualKey;
    return 0;
}

// Works from the hardware code, since a keypad digit has the same character as the digit in the
// main row. Codes 82 to 89 become 24 to 31, so 84 gives 26.
uint8 keypadKey(unsigned short keyCode) {
    switch (keyCode) {
        case 65:
            return 38;
        case 67:
            return 34;
        case 69:
            return 35;
        case 75:
            return 39;
        case 76:
            return 19;
        case 78:
            return 37;
        case 91:
            return 32;
        case 92:
            return 33;
        default:
            return keyCode >= 82 && keyCode <= 89 ? uint8(24 + (keyCode - 82)) : 0;
    }
}

}  // namespace

UKeyCode& makeKeyCode(UKeyCode& out, NSEvent* event) {
    char16 ch = 0;
    uint8 virtualKey = 0;
    uint32 flags = 0;
    if (event) {
        flags = uint32(event->modifierFlags());
        const std::u16string& text = event->charactersIgnoringModifiers();
        if (text.size() == 1) {
            ch = text[0];
            // A plain letter such as "a" skips this lookup and ends with virtual key 0, so its
            // character alone identifies it.
            if (ch > 0x80)
                virtualKey = letterKey(event->keyCode());
            if (!virtualKey) {
                virtualKey = specialKey(ch);
                // A character found in the special table wins; the keypad is asked last.
                if (!virtualKey)
                    virtualKey = keypadKey(event->keyCode());
            }
        }
    }
    out = UKeyCode(ch, virtualKey, uint8(convertModifierFlags(flags)));
    return out;
}

void logCocoaException(const NSException& exception) {
    NSLog("%@ - %@", {exception.name(), exception.reason()});
    printCallStack(&exception.callStackReturnAddresses());
}

void printCallStack(const std::vector<uintptr_t>* returnAddresses) {
    if (!returnAddresses || returnAddresses->empty())
        return;
    std::vector<void*> buffer;
    for (uintptr_t address : *returnAddresses) buffer.push_back(reinterpret_cast<void*>(address));
    char** symbols = backtrace_symbols(buffer.data(), int(buffer.size()));
    for (size_t i = 0; i < buffer.size(); i++) {
        if (symbols)
            std::fprintf(stderr, "%s\n", symbols[i]);
        else
            std::fprintf(stderr, "%#018llx\n",
                         static_cast<unsigned long long>((*returnAddresses)[i]));
    }
    // backtrace_symbols returns the array and its texts as one block, so a single free is enough;
    // freeing null does nothing.
    std::free(symbols);
}

void emptyPlatformHook() {}

NSScreen* getMainScreen() {
    std::vector<NSScreen*> screens = NSScreen::screens();
    return screens.empty() ? nullptr : screens.front();
}

NSStringObject* toNSString(const ConstString& text) {
    if (text.isEmpty())
        return NSStringObject::stringWithString(u"");
    // The CFString is owned here and must be released, but not before the string object has been
    // made from it.
    CFStringRef string = text.toCFString();
    NSStringObject* made = NSStringObject::stringWithCFString(string);
    if (string)
        CFRelease(string);
    return made ? made : NSStringObject::stringWithString(u"");
}

NSImage* makeNSImage(CGImageRef image, float alpha) {
    if (!image)
        return nullptr;
    const size_t width = CGImageGetWidth(image);
    const size_t height = CGImageGetHeight(image);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Four bytes a pixel, so a row of 100 pixels takes 400 bytes. The context keeps its own hold
    // on the colour space, which can therefore be released at once, even when no context was made.
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, space,
                                                 kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    if (!context)
        return nullptr;
    // Must be set before drawing, because it applies to what is drawn afterwards.
    CGContextSetAlpha(context, alpha);
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), image);
    CGImageRef drawn = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    if (!drawn)
        return nullptr;
    auto* picture = new NSImage(drawn, NSSize{CGFloat(width), CGFloat(height)});
    CGImageRelease(drawn);
    return picture;
}

void runModalWindow(NSWindow* window) {
    NSModalSession* session = NSApp->beginModalSessionForWindow(window);
    for (;;) {
        NSApp->runModalSession(session);
        // Tested after each turn of the session, since handling an event is what may hide the
        // window; a hidden window skips the tracking pass and goes straight to the end of the
        // session.
        if (!NSSend(window, &NSWindow::isVisible))
            break;
        if (IPlatformEventHandler* handler = getPlatformEventHandler())
            handler->trackEvents(IPlatformEventHandler::kTrackingWait);
    }
    NSApp->endModalSession(session);
}

}  // namespace Kestrovan
