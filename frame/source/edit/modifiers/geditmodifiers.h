// GEditModifiers: a named set of actions, each with the modifier word (the
// bits of the key modifiers: 1 Shift, 2 Option, 4 Command, 8 Control) that
// stands for it during a mouse gesture. GEditModifierPool keeps the
// program's sets, so that tools and controls ask for an action's word
// instead of hard-coding it. Both store themselves as attribute trees with
// readable modifier texts; the pool is kept in the XML attribute file
// "Edit Modifiers" of the settings folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/fslotregistry.h"
#include "base/ftypes.h"
#include "containers/cmarray.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class FAttributes;

class GEditModifiers : public CmObject {
    CMCLASS(GEditModifiers, CmObject)

public:
    static constexpr int32 kShift = 0x1;
    static constexpr int32 kOption = 0x2;
    static constexpr int32 kCommand = 0x4;
    static constexpr int32 kControl = 0x8;

    explicit GEditModifiers(const char* name);
    static FObject* create();

    const char* getName() const { return name.c_str(); }

    // Stores the word under the action's name; a new name adds the action.
    // Conflicts are not checked here.
    void setModifiers(const char* action, int32 word);
    // The word of the action; 0 when the action is unknown.
    int32 getModifiers(const char* action) const;
    int32 countActions() const { return int32(actions.size()); }
    // By position in the sorted action list: null, 0 and false out of range.
    const char* getActionName(int32 index) const;
    int32 getModifiersAt(int32 index) const;
    bool setModifiersAt(int32 index, int32 word);
    // True when two different actions hold the same non-zero word.
    bool hasConflicts() const;

    // One text per action under its name: the modifier text, "none" for 0.
    bool saveAttributes(FAttributes& attributes) override;
    // Reads the words of the known actions; never adds one. A read that
    // would give two actions the same non-zero word is undone as a whole.
    bool loadAttributes(FAttributes& attributes) override;
    GEditModifiers* clone() const override;

    // "Shift", "Command", "Option", "Control" of the set bits, in that
    // order, joined with "+"; empty for 0.
    static std::string getModifierText(int32 word);
    // The bits whose names ("Shift"; "Alt"/"Option"; "Ctrl"/"Command";
    // "Meta"/"Control") occur anywhere in the text, case-sensitively.
    static int32 parseModifierText(const char16* text);

private:
    typedef std::pair<std::string, int64> Action;
    std::string name;
    std::vector<Action> actions;  // sorted by name

    int32 indexOf(const char* action) const;
};

class GEditModifierPool : public CmObject {
    CMCLASS(GEditModifierPool, CmObject)

public:
    // The attribute file of the settings folder and its root kind.
    static constexpr const char* kFileName = "Edit Modifiers";
    static constexpr const char* kRootName = "EditModifiers";

    GEditModifierPool();
    ~GEditModifierPool() override;
    static FObject* create();

    // The program's pool; its sets live until the program exits.
    static GEditModifierPool& global();

    // Appends the set; the pool takes over the caller's reference. The
    // first set added to the global pool registers the preference page
    // "Tool Modifiers" while the page switch is on (off at start).
    void addModifiers(GEditModifiers* set);
    static inline bool editModifierPageSwitch = false;
    // Registers the page with the preference manager when there is one; the
    // preferences library above installs it.
    typedef void (*PageRegistrar)();
    static inline PageRegistrar registerPage = nullptr;
    static inline const FSlot registerPageSlot{&registerPage, "GEditModifierPool::registerPage",
                                               "kestrovan_edit_modifiers",
                                               FSlot::filledBy("kestrovan_edit_preferences")};
    // The first set of the name (case-sensitive, whole), or null.
    GEditModifiers* findModifiers(const char* name) const;
    int32 countModifiers() const { return sets.getCount(); }
    GEditModifiers* getModifiersAt(int32 index) const;

    // Each set's attribute form under the set's name.
    bool saveAttributes(FAttributes& attributes) override;
    // Each set reads the sub-tree of its name; others are ignored.
    bool loadAttributes(FAttributes& attributes) override;
    GEditModifierPool* clone() const override;

    // The file "Edit Modifiers" of the settings folder: written to a
    // temporary file and put in place in one step (false, the old file
    // kept, when that fails); read into the known sets (false when the
    // file is missing or no such document).
    bool saveToFile() const;
    bool loadFromFile();

private:
    CmArray sets;
};

}  // namespace Kestrovan
