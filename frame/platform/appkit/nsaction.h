// Actions of the window-system stand-in: a selector names an action
// ("copy:", "performClose:"); an object that answers actions derives from
// NSActionTarget; an action sent to a null target goes along the responder
// chain (the key window's first responder and the responders after it, the
// key window and its delegate, the main window and its delegate, the
// application and its delegate).
#pragma once

#include <cstring>

#include "appkit/nsobject.h"

// A selector: the action's name, compared by its text; null is no action.
typedef const char* SEL;

inline bool NSEqualSelectors(SEL a, SEL b) {
    return a == b || (a && b && std::strcmp(a, b) == 0);
}

class NSMenuItem;

// Something that answers actions: a menu entry's target, a responder, a
// window's or the application's delegate. Mixed into the classes that
// answer actions; found with dynamic_cast.
class NSActionTarget {
public:
    virtual ~NSActionTarget() = default;
    virtual bool respondsToSelector(SEL) const { return false; }
    // Performs the action; false when the object does not answer it.
    virtual bool tryToPerform(SEL, NSObject* /*sender*/) { return false; }
};

// Asked whether a menu entry that sends its action to this object can be
// chosen now (the entries of menus that enable their items automatically).
class NSMenuItemValidation {
public:
    virtual ~NSMenuItemValidation() = default;
    virtual bool validateMenuItem(NSMenuItem* item) = 0;
};

// The object that answers action: the target itself when it is given
// (null when it does not answer it), else the first along the responder
// chain that does. Null: none.
NSActionTarget* NSTargetForAction(SEL action, NSObject* target);
// Sends action to the target (or along the responder chain for null);
// false when nothing answered it.
bool NSSendAction(SEL action, NSObject* target, NSObject* sender);
