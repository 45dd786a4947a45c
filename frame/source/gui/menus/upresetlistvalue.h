// UPresetListValue: the value behind every preset menu, popup and box. Its
// integer value is the flat index of the current preset of a preset list
// tree (-1: none): the presets of the root list first, then, breadth first,
// those of each sub-list; after the last preset, per preset hook, a
// separator and the hook's action entries. Choosing an index recalls that
// preset into the watched object (or, through a state store, into the
// owner); the value also stores the current state as a new preset (asking
// for its name), renames and removes the current preset.
//
// IPresetStorage makes and restores the state behind a preset for an owner;
// IPresetNameCallback names a preset without asking the user;
// IPresetValueHook adds action entries after the presets.
//
// Main thread only.
#pragma once

#include "base/fstring.h"
#include "components/fpreset.h"
#include "components/fpresetpointer.h"
#include "containers/fattributes.h"
#include "containers/translatedstring.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

class IList;

// The texts the preset dialogs share: the name dialog's title and prompt,
// and the "Presets" title of lists and frames.
namespace PresetTexts {
extern TranslatedString nameDialogTitle;
extern TranslatedString namePrompt;
extern TranslatedString presets;
}  // namespace PresetTexts

class IPresetStorage {
public:
    // The state of the owner as a tree, with one reference for the caller;
    // null when it cannot be made. When the state is made only once the
    // name is known, the owner is a CmString holding the name.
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

class IPresetValueHook : public FUnknown {
public:
    static constexpr FUID iid{0x8D3F1A62, 0x4B7C4E09, 0x9A25C7E1, 0x06D4F3B8};

    virtual ~IPresetValueHook() = default;
    virtual int32 getActionCount() = 0;
    // Null for an index without an action.
    virtual const char16* getActionTitle(int32 index) = 0;
    virtual int32 performAction(int32 index, CmObject* owner, IPresetStorage* storage) = 0;
};

// Turns a flat index of the root's tree into the (sub-)list holding it and
// the index in that list; false when there is none.
bool locatePresetIndex(FPresetList* root, int32& index, FPresetList*& list);

class UPresetListValue : public UValue {
    CMCLASS(UPresetListValue, UValue)

public:
    // The value flag under which the state is made only once the name is
    // known (for a value without owner).
    static constexpr uint32 kDeferredState = 0x01000000;
    // The separator entry's text.
    static constexpr const char16* kSeparatorText = u"~-~";

    // For a state store: mode 2, no current preset, none text "-"; the list
    // is held (retain). The preset hooks list comes from the class registry.
    UPresetListValue(CmObject* owner, FPresetList* list, IPresetStorage* storage);
    // For a watched object, without owner or state store: the current index
    // is the object's among the presets.
    UPresetListValue(CmObject* watched, FPresetList* list, int16 mode);
    // The copy refers to the same list (held once more), state store and
    // name callback, and keeps the same hooks in a hooks list of its own.
    UPresetListValue(const UPresetListValue& other);
    // Gives the list back, empties and releases the hooks list.
    ~UPresetListValue() override;
    UPresetListValue& operator=(const UPresetListValue&) = delete;

    static FObject* create();

    // --- Overrides -------------------------------------------------------------

    // A change of the watched object looks its index up again (lists of a
    // kind other than 2, mode without 0x1).
    void objectUpdated(CmObject* changed, int32 message) override;
    // "MenuSelect" sets the value to its "Tag"; every message is handled.
    int32 handleMessage(FMessage& message) override;
    UPresetListValue* clone() const override;
    // With notification off only the index is stored. Otherwise a preset
    // index recalls the preset (a change signalled when it was not current);
    // a hook's action entry performs the action.
    void setValue(int32 value) override;
    using UValue::setValue;
    int32 getValue() const override { return current; }
    // -1, or 0 while notification is off.
    int32 getMin() const override;
    // The presets - 1, plus 1 + the action count per hook.
    int32 getMax() const override;
    // The none text, the preset's name ("Preset %d" for an empty one, with
    // the sub-list's name and " - " before it), "~-~" for a separator, the
    // hook's action title.
    void toString(String& text) override;
    // Renames the current preset.
    void fromString(const char16* text) override;

    // --- Added operations --------------------------------------------------------

    virtual void setNoneText(const char16* text);
    // Stores the current state as a new preset, named through the callback
    // or the name dialog (title: its title, null for the standard one).
    virtual bool storePreset(const char16* title);
    virtual bool removeCurrentPreset();
    virtual bool renameCurrentPreset();
    // The current preset's list allows changing it.
    virtual bool canModifyCurrent();

    // Turns a flat index into the (sub-)list holding it and the index in
    // that list; false when there is none.
    bool locate(int32& index, FPresetList*& list) const;
    // The presets of the whole tree.
    int32 getPresetCount() const;
    // The flat index of the sub-list's first preset: 0 for the root, -1
    // when the sub-list is not in the tree.
    int32 getBaseIndex(FPresetList* subList) const;
    // Recalls the current preset; false when it cannot be found or has no
    // object (an alert then, and no current preset). Outside attribute mode
    // the value's own pointer takes the preset's object (a copy, unless a
    // folder list handed out its own); other pointers are not redirected.
    bool recallCurrent();
    // -3 no name or read-only, -2 cancelled, -1 a new name, else the index
    // of the preset to overwrite.
    int32 checkPresetName(FPresetList* target, const String& name, bool mayOverwrite);

    // The state is made once the name is known (a value without owner).
    void setDeferredState(bool on) { changeFlags(kDeferredState, on); }
    void setNameCallback(IPresetNameCallback* callback) { nameCallback = callback; }
    IPresetNameCallback* getNameCallback() const { return nameCallback; }
    FPresetList* getPresetList() const { return list; }
    IPresetStorage* getPresetStorage() const { return storage; }
    CmObject* getOwner() const { return owner; }
    CmObject* getWatchedObject() const { return pointer.getTarget(); }
    int16 getMode() const { return mode; }
    const String& getNoneText() const { return noneText; }
    IList* getHooks() const { return hooks; }

    // The hook and the action index of a flat index past the presets; the
    // action index is -1 for a hook's separator. False outside the hooks.
    bool locateHookEntry(int32 index, IPresetValueHook*& hook, int32& action) const;

private:
    UPresetListValue();
    // The hooks list from the class registry, or null.
    static IList* createHooksList();
    // The index of the watched object among the presets (-1 when none).
    int32 findWatchedObject() const;
    // Adds the object as a preset of the name to the target; when r >= 0 it
    // takes the place of preset r. The new preset's index, or -1.
    int32 addOrReplace(FPresetList* target, CmObject* object, const String& name, int32 r);
    void setCurrent(int32 index, bool signal);

    int32 current;
    int16 mode;
    FPresetPointer pointer;
    CmObject* owner;
    String noneText;
    FPresetList* list;
    IPresetStorage* storage;
    IList* hooks;
    IPresetNameCallback* nameCallback;
};

}  // namespace Kestrovan
