// The registries through which other modules add their own view kinds,
// controls and schemes to the description language: view classes by the
// name of a 'view' element, control classes by the "class" of a 'control'
// element, schemes by the "scheme" of a template. Each registry is a global
// list that owns its records; a name registered twice keeps both records and
// lookups find the earlier one. Names are compared whole and case-sensitive.
//
// Registration runs at start-up and lookups while views are built, both on
// the main thread; nothing locks.
#pragma once

#include "base/fstring.h"
#include "containers/cmilinkedlist.h"

namespace Kestrovan {

class FTagNode;
class IController;
class UScheme;
class UView;

// Makes the view of a description element for the controller (one
// reference for the caller), or null.
typedef UView* (*UViewCreateFunction)(FTagNode* element, IController* controller);

class UViewClass : public CmILink {
    FCLASS(UViewClass, CmILink)

public:
    UViewClass(const char* name, UViewCreateFunction create);
    const MetaClass* getMetaClass() const override { return nullptr; }
    CmILink* clone() const override { return new UViewClass(name.chars8(), create); }

    // Appends a record; the list's add result.
    static bool registerClass(const char* name, UViewCreateFunction create);
    static bool isRegistered(const char* name) { return lookup(name) != nullptr; }
    // The first record of the name, or null.
    static UViewClass* lookup(const char* name);

    String name;
    UViewCreateFunction create;
};

class UControlClass : public CmILink {
    FCLASS(UControlClass, CmILink)

public:
    UControlClass(const char* name, UViewCreateFunction create);
    const MetaClass* getMetaClass() const override { return nullptr; }
    CmILink* clone() const override { return new UControlClass(name.chars8(), create); }

    static bool registerClass(const char* name, UViewCreateFunction create);
    static bool isRegistered(const char* name) { return lookup(name) != nullptr; }
    static UControlClass* lookup(const char* name);

    String name;
    UViewCreateFunction create;
};

class USchemeClass : public CmILink {
    FCLASS(USchemeClass, CmILink)

public:
    // The record points to the scheme; whoever registers it keeps it alive.
    USchemeClass(const char* name, UScheme* scheme);
    const MetaClass* getMetaClass() const override { return nullptr; }
    CmILink* clone() const override { return new USchemeClass(name.chars8(), scheme); }

    static bool registerClass(const char* name, UScheme* scheme);
    static bool isRegistered(const char* name) { return lookup(name) != nullptr; }
    static USchemeClass* lookup(const char* name);

    String name;
    UScheme* scheme;
};

}  // namespace Kestrovan
