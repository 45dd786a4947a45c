// Classes of the window system's object model found by their names, as the
// runtime's class lookup finds them (objc_lookUpClass). A class is an
// object of its own that answers its class methods as actions: a method of
// one argument is asked for with respondsToSelector and sent with
// tryToPerform, the argument in place of the sender. A class is known by
// its name from its registration to its disposal.
#pragma once

#include <string>

#include "appkit/nsaction.h"

class NSClassObject : public NSObject, public NSActionTarget {
public:
    explicit NSClassObject(const std::string& name) : name(name) {}
    const char* className() const override { return "NSClassObject"; }
    const std::string& getName() const { return name; }

private:
    std::string name;
};

typedef NSClassObject* Class;

// Makes the class known by its name (retained); false when a class of that
// name is known already (that one stays) or for null.
bool objc_registerClassPair(Class cls);
// Forgets the class (when it is the one known by its name) and releases it.
void objc_disposeClassPair(Class cls);
// The class known by the name; null when none is (or for null).
Class objc_lookUpClass(const char* name);
