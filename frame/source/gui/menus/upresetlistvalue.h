// UPresetListValue: the value that shows a preset list and stores the state
// of an object in it as a new preset. IPresetStorage makes and restores the
// state behind a preset; IPresetNameCallback names a preset without asking
// the user. Of the value this header holds the store of a preset named by
// its callback, which preset banks use; the menus and dialogs subsystem
// completes the class in place (its index, recall, rename and removal, the
// name dialog).
#pragma once

#include "base/fstring.h"
#include "components/fpreset.h"
#include "gui/values/uvalue.h"
#include "storage/fattributes.h"

namespace Kestrovan {

class IPresetStorage {
public:
    // The state of the owner as a tree, with one reference for the caller;
    // null when it cannot be made.
    virtual FAttributes* createPresetState(CmObject* owner) = 0;
    // Puts the state into the owner.
    virtual bool restorePresetState(CmObject* owner, FAttributes* state) = 0;

protected:
    ~IPresetStorage() = default;
};

class IPresetNameCallback {
public:
    // The name of the preset about to be stored; false cancels.
    virtual bool getPresetName(CmObject* object, String& name) = 0;

protected:
    ~IPresetNameCallback() = default;
};

class UPresetListValue : public UValue {
    FCLASS(UPresetListValue, UValue)

public:
    // Holds the list (retain) for its life.
    UPresetListValue(CmObject* owner, FPresetList* list, IPresetStorage* storage)
        : owner(owner), list(list), storage(storage), nameCallback(nullptr), current(-1) {
        if (list)
            list->retain();
    }
    ~UPresetListValue() override {
        if (list)
            list->release();
    }
    UPresetListValue(const UPresetListValue&) = delete;

    void setNameCallback(IPresetNameCallback* callback) { nameCallback = callback; }
    int32 getValue() const override { return current; }

    // The owner's state from the storage, named by the callback, added to
    // the list as a modifiable preset at its end; the new preset becomes
    // current and change 1 is signalled. A name a preset of the list has
    // already makes the store fail, as does a missing state, list or name.
    // Without a callback the name would come from the name dialog, which
    // arrives with the dialogs; until then the store fails.
    virtual bool storePreset(const char16* /*title*/) {
        if (!list || !storage)
            return false;
        FAttributes* state = storage->createPresetState(owner);
        if (!state)
            return false;
        String name;
        if (!nameCallback || !nameCallback->getPresetName(owner, name) || name.isEmpty() ||
            hasPresetNamed(name)) {
            state->dropReference();
            return false;
        }
        name.widen(0);
        int32 index = list->addPreset(state, name.chars16(), true, -1);
        if (index < 0)
            return false;
        current = index;
        signalChange(kChanged);
        return true;
    }

private:
    bool hasPresetNamed(const String& name) {
        ConstString wanted(name);
        for (int32 i = 0; i < list->countPresets(); i++) {
            const char16* other = list->getPresetName(i);
            if (other && ConstString(other).compareFrom(0, wanted) == 0)
                return true;
        }
        return false;
    }

    CmObject* owner;
    FPresetList* list;
    IPresetStorage* storage;
    IPresetNameCallback* nameCallback;
    int32 current;
};

}  // namespace Kestrovan
