// Type-ahead selection for list-like views. The view (the client, through
// IKeySelector) hands each key press to its UKeySelector; typing the first
// letters of an entry selects the next entry whose text starts with them.
// The typed text is forgotten when no key has matched for more than 1000 ms
// (checked on the controller's "Idle" passes) or when a key with modifiers
// or without a printable character arrives.
#pragma once

#include "base/fbuffer.h"
#include "base/fstring.h"
#include "containers/cmobject.h"
#include "gui/core/ukeycode.h"

namespace Kestrovan {

class IKeySelector {
public:
    // The entry where a search starts (the current one), a cookie for the
    // client's own use and the entry's text; false when there is none.
    virtual bool getCurrentItem(int32& item, int32& cookie, String& text) = 0;
    // Advances to the next entry, wrapping from the last to the first, and
    // gives its text; false when there is none.
    virtual bool getNextItem(int32& item, int32 cookie, String& text) = 0;
    // Ends a search: item -1 changes nothing, any other item is selected.
    virtual void selectItem(int32 item, int32 cookie) = 0;

protected:
    ~IKeySelector() = default;
};

class UKeySelector : public CmObject {
    FCLASS(UKeySelector, CmObject)

public:
    // Milliseconds without a matching key after which the typed text is
    // forgotten.
    static constexpr int32 kTimeout = 1000;
    // The step in which the typed text grows.
    static constexpr uint32 kGrowth = 128;

    explicit UKeySelector(IKeySelector* client);
    // Leaves the idle receivers when a search is in progress.
    ~UKeySelector() override;

    UKeySelector(const UKeySelector&) = delete;
    UKeySelector& operator=(const UKeySelector&) = delete;

    // A new selector for the client (one reference for the caller).
    static UKeySelector* create(IKeySelector* client) { return new UKeySelector(client); }

    // One key press; true when an entry matched.
    virtual bool addKey(const UKeyCode& key);

    // "Idle": ends the search once more than 1000 ms passed since the last
    // matching key. Other messages are not handled.
    int32 handleMessage(FMessage& message) override;
    // The same client, a copy of the typed text and the same last key
    // time; the copy is not an idle receiver.
    CmObject* clone() const override;
    const MetaClass* getMetaClass() const override { return nullptr; }

    // The lower-case 8-bit text typed so far.
    String getTypedText() const;
    bool isSearching() const { return lastKeyTime != -1; }
    IKeySelector* getClient() const { return client; }

private:
    // Forgets the typed text and leaves the idle receivers.
    void reset();
    static int32 currentTicks();

    IKeySelector* client;  // not reference-counted
    Buffer typed;
    int32 lastKeyTime = -1;
};

}  // namespace Kestrovan
