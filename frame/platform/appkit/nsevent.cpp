/*
 * Builds events and answers questions about the mouse and keyboard as they are now.
 * mouseEventWithType fills the fields common to all events and autoreleases the object; the key,
 * other and scroll factories call it first and then add their own fields, so they must not
 * autorelease again. The static queries ask the window back end at the time of the call, so their
 * answers can differ from the location and flags stored in an event.
 */
#include "appkit/nsevent.h"

#include "appkit/nsapplication.h"
#include "appkit/nsbackend.h"

NSEvent* NSEvent::mouseEventWithType(NSEventType type, NSPoint location, NSUInteger flags,
                                     NSTimeInterval time, NSInteger windowNumber,
                                     NSInteger clickCount, float) {
    auto* event = new NSEvent;
    event->eventType = type;
    event->location = location;
    event->flags = flags;
    event->time = time;
    event->number = windowNumber;
    event->clicks = clickCount;
    // The button follows from the type: right is 1 and other is 2. An event for a further button
    // needs setButtonNumber afterwards, and types not listed here keep 0.
    switch (type) {
        case NSRightMouseDown:
        case NSRightMouseUp:
        case NSRightMouseDragged:
            event->button = 1;
            break;
        case NSOtherMouseDown:
        case NSOtherMouseUp:
        case NSOtherMouseDragged:
            event->button = 2;
            break;
        default:
            break;
    }
    return static_cast<NSEvent*>(event->autorelease());
}

NSEvent* NSEvent::keyEventWithType(NSEventType type, NSPoint location, NSUInteger flags,
                                   NSTimeInterval time, NSInteger windowNumber,
                                   const std::u16string& characters,
                                   const std::u16string& charactersIgnoringModifiers,
                                   bool isARepeat, unsigned short keyCode) {
    // The click count is 0 for a key event, and the type is stored as given, so the caller chooses
    // between key down and key up.
    NSEvent* event = mouseEventWithType(type, location, flags, time, windowNumber, 0);
    event->text = characters;
    event->plainText = charactersIgnoringModifiers;
    event->repeat = isARepeat;
    event->code = keyCode;
    return event;
}

NSEvent* NSEvent::otherEventWithType(NSEventType type, NSPoint location, NSUInteger flags,
                                     NSTimeInterval time, NSInteger windowNumber, short subtype,
                                     NSInteger data1, NSInteger data2) {
    NSEvent* event = mouseEventWithType(type, location, flags, time, windowNumber, 0);
    event->sub = subtype;
    event->d1 = data1;
    event->d2 = data2;
    return event;
}

NSEvent* NSEvent::scrollWheelEvent(NSPoint location, NSUInteger flags, NSTimeInterval time,
                                   NSInteger windowNumber, double deltaX, double deltaY) {
    NSEvent* event = mouseEventWithType(NSScrollWheel, location, flags, time, windowNumber, 0);
    event->dx = deltaX;
    event->dy = deltaY;
    return event;
}

// The event stores just the window's number, so each call looks it up again and reflects the
// application's windows at that moment.
NSWindow* NSEvent::window() const {
    return NSApplication::sharedApplication()->windowWithWindowNumber(number);
}

NSPoint NSEvent::mouseLocation() {
    return NSGetWindowBackend()->mouseLocation();
}

NSUInteger NSEvent::pressedMouseButtons() {
    return NSGetWindowBackend()->pressedMouseButtons();
}

NSUInteger NSEvent::modifierFlagsNow() {
    return NSGetWindowBackend()->modifierFlags();
}

NSTimeInterval NSEvent::doubleClickInterval() {
    return NSGetWindowBackend()->doubleClickInterval();
}
