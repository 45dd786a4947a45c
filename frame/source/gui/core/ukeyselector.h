// Type-ahead selection: a list view (the client, IKeySelector) hands each
// typed key to its UKeySelector, which gathers the typed text and walks the
// client's items from the first one it offers, asking each item's text,
// until one matches; that item is selected. The cookie belongs to the
// selector and is not used by the client.
//
// This is the face the lists use. The selector itself is made by the
// function registered with UKeySelector::setMaker; until one is registered
// UKeySelector::create answers null and the lists go without type-ahead.
#pragma once

#include "base/fstring.h"
#include "gui/core/ukeycode.h"

namespace Kestrovan {

class IKeySelector {
public:
    // The first item to match: its index and text; false when there is none.
    virtual bool getFirstItem(int32& index, void* cookie, String& text) = 0;
    // The item after index (index advances); false when it has no text.
    virtual bool getNextItem(int32& index, void* cookie, String& text) = 0;
    virtual void selectItem(int32 index, void* cookie) = 0;

protected:
    ~IKeySelector() = default;
};

class UKeySelector {
public:
    typedef UKeySelector* (*Maker)(IKeySelector* client);

    virtual ~UKeySelector() = default;
    // A typed key; true when it was taken for the typed text.
    virtual bool addKey(const UKeyCode& key) = 0;

    // A new selector for the client (the caller owns it), or null without a
    // registered maker.
    static UKeySelector* create(IKeySelector* client);
    // Registers the maker (null unregisters); answers the previous one.
    static Maker setMaker(Maker newMaker);
};

}  // namespace Kestrovan
