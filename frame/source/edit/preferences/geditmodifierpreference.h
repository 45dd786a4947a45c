// The "Tool Modifiers" preference page: the sets of the program's edit
// modifier pool in a list, the chosen set's actions with their modifier keys
// in a table, a field showing the modifier keys held at this moment and an
// "Assign" button that gives them to the selected action.
//
// GEditModifierPreference edits a working copy of the global pool while the
// page is open; Apply reads it into the global pool, Defaults puts back the
// words the clients registered (a snapshot taken just before the first
// stored tree is read), and the pool is stored in the settings file
// "Edit Modifiers". GEditModifierView is the page, PToolActionDef the
// table's model.
#pragma once

#include "edit/commands/gpreference.h"
#include "gui/lists/umatrixdef.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class GEditModifierPool;
class GEditModifiers;
class GEditModifierView;
class UStringList;
class UTextDisplay;

class GEditModifierPreference : public GPreference {
    FCLASS(GEditModifierPreference, GPreference)

public:
    static constexpr int32 kMinimumWidth = 350;

    GEditModifierPreference();
    ~GEditModifierPreference() override;
    GEditModifierPreference& operator=(const GEditModifierPreference&) = delete;

    // Adds the page "Tool Modifiers" under "Editing" when there is a
    // preference manager (once per process).
    static void registerPage();

    // Opens the page over a working copy of the global pool; the frame is
    // at least 350 pixels wide.
    UView* createView(const URect& frame) override;
    // Drops the working copy and forgets the page; unapplied edits go.
    void endEdit() override;
    void apply() override;
    void resetToDefault() override;
    // The settings file "Edit Modifiers", root "EditModifiers".
    void storeToDefaults() override;
    void loadFromDefaults() override;
    // The key in preset trees: the name of the settings file, "Edit
    // Modifiers"; answers true.
    bool getDefaultsPath(String& out) const override;

    // The working copy's form while the page is open, else the global pool's.
    bool saveAttributes(FAttributes& attributes) override;
    // Takes the defaults snapshot first when there is none; then into the
    // working copy while the page is open, else into the global pool.
    bool loadAttributes(FAttributes& attributes) override;
    GEditModifierPreference* clone() const override;

    GEditModifierPool* getWorkingCopy() const { return workingCopy; }
    GEditModifierView* getPageView() const { return pageView; }
    // The words the clients registered, or null before the first restore.
    static GEditModifierPool* getDefaultsSnapshot();

private:
    GEditModifierPreference(const GEditModifierPreference& other);

    GEditModifierPool* workingCopy = nullptr;  // owned
    GEditModifierView* pageView = nullptr;     // one reference while open
};

class PToolActionDef : public UMatrixDef {
    FCLASS(PToolActionDef, UMatrixDef)

public:
    PToolActionDef() = default;

    void setModifiers(GEditModifiers* set) { modifiers = set; }
    GEditModifiers* getModifiers() const { return modifiers; }

    // Column 0 the action's translated name, column 1 its modifier keys or
    // "(none)"; nothing without a set.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // Gives the word to the selected action; a word another action holds is
    // taken from it only when the user agrees to overwrite.
    void assignModifiers(int32 word);

    // "(none)" for 0, else the modifier names as key codes show them.
    static String modifierText(int32 word);

private:
    GEditModifiers* modifiers = nullptr;  // not owned
};

class GEditModifierView : public UView {
    FCLASS(GEditModifierView, UView)

public:
    static constexpr int32 kSetListTag = 1000;
    static constexpr int32 kAssignTag = 1001;

    // Builds the page over the pool (not owned).
    GEditModifierView(const URect& frame, GEditModifierPool* pool);
    ~GEditModifierView() override;
    GEditModifierView(const GEditModifierView&) = delete;
    GEditModifierView& operator=(const GEditModifierView&) = delete;

    void objectUpdated(CmObject* changed, int32 message) override;
    // Follows the modifier keys held.
    void onIdle() override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;
    // A page belongs to its preference: it is not copied.
    CmObject* clone() const override { return nullptr; }

    // The pool's set names, sorted; the first selected.
    void updateSetList();
    // The pool is going away before the page: the page shows nothing more.
    void forgetPool();

    UStringList* getSetList() const { return setList; }
    PToolActionDef* getActionDef() const { return actions; }
    UTextDisplay* getModifierField() const { return modifierField; }
    int32 getLastModifiers() const { return lastModifiers; }

private:
    void showSelectedSet();

    GEditModifierPool* pool;
    UStringList* setList = nullptr;
    PToolActionDef* actions = nullptr;
    int32 lastModifiers = 0;
    UTextDisplay* modifierField = nullptr;
};

}  // namespace Kestrovan
