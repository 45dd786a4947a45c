// Selectors of the window-system stand-in: interned action names
// ("copy:"), and the table in which a class registers the actions its objects
// answer, so that respondsToSelector and performSelector work by name and a
// nil-targeted action can walk the responder chain. An action takes the
// sender (or another object) and answers an object (null for none).
#pragma once

#include <functional>

#include "appkit/nsobject.h"

struct NSSelectorName;
typedef const NSSelectorName* SEL;

// The one selector of the name; equal names give the same selector. Null
// for null.
SEL NSSelectorFromString(const char* name);
const char* NSStringFromSelector(SEL selector);

// Registers an action for the objects of class C (and its subclasses): the
// table tries each registration of the selector by C++ type. The last
// registration for the same class wins.
template <class C>
void NSRegisterAction(SEL selector, std::function<NSObject*(C*, NSObject*)> action);

// Whether the object answers the selector (by a registered action).
bool NSRespondsToSelector(const NSObject* object, SEL selector);
// Runs the object's action with the argument; null when it answers none.
NSObject* NSPerformSelector(NSObject* object, SEL selector, NSObject* argument);

// The number object that performSelector answers for a BOOL or an integer.
class NSNumber : public NSObject {
public:
    explicit NSNumber(long long value) : number(value) {}
    const char* className() const override { return "NSNumber"; }
    // Autoreleased.
    static NSNumber* numberWithBool(bool value);
    static NSNumber* numberWithInteger(long long value);
    bool boolValue() const { return number != 0; }
    long long integerValue() const { return number; }
    unsigned long long unsignedIntegerValue() const {
        return static_cast<unsigned long long>(number);
    }

private:
    long long number;
};

namespace NSSelectorTable {
// Registration with a type test: the entry's object matches when the test
// says so.
void add(SEL selector, const void* typeKey, std::function<bool(const NSObject*)> accepts,
         std::function<NSObject*(NSObject*, NSObject*)> perform);
}  // namespace NSSelectorTable

template <class C>
void NSRegisterAction(SEL selector, std::function<NSObject*(C*, NSObject*)> action) {
    static const char typeKey = 0;
    NSSelectorTable::add(
        selector, &typeKey,
        [](const NSObject* object) { return dynamic_cast<const C*>(object) != nullptr; },
        [action](NSObject* object, NSObject* argument) {
            return action(dynamic_cast<C*>(object), argument);
        });
}
