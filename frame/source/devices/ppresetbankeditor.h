// The patch bank editor: the preset banks of one device node as a tree on
// the left (banks, their sub-banks as folders, and presets), the editor of
// the selected preset on the right. "Enable Edit" switches editing on (the
// "Commands" menu, renaming and deleting); "Undo" reverts the unsaved
// changes of the preset editor.
//
// PDeviceBankInformer is the tree's informer (renaming, deleting, the
// editing permission); PPresetEditController is what a bank supplies to edit
// one preset; PPresetBankEditController is the editor's unit.
#pragma once

#include "devices/ppresetinformer.h"
#include "edit/viewers/geditunitcontroller.h"

class PDeviceNode;
class PPresetBank;

namespace Kestrovan {
class GTreeView;
class UMenu;
class UOptionMenu;
class UValue;
class UView;
}  // namespace Kestrovan

class PDeviceBankInformer : public PPresetInformerBase {
    FCLASS(PDeviceBankInformer, PPresetInformerBase)

public:
    // The informer flags that switch editing of entries off.
    static constexpr uint32 kEditingOff = kNoRenaming | kNoMoving | kNoCellEditing;

    // Root data: the node; editing is on only when every bank of the node
    // is editable.
    explicit PDeviceBankInformer(PDeviceNode* node);
    PDeviceBankInformer(const PDeviceBankInformer&) = default;
    PDeviceBankInformer* clone() const override { return new PDeviceBankInformer(*this); }

    bool isEditEnabled() const { return editEnabled; }
    // The flag and the informer flags that follow it.
    void setEditEnabled(bool enabled);
    Kestrovan::GTreeView* getTreeView() const { return treeView; }
    void setTreeView(Kestrovan::GTreeView* view) { treeView = view; }

    // Defers change 1 to the dependents (the editor hears the selection).
    void selectionChanged(Kestrovan::ITreeViewer* viewer) override;
    // A bank: renamed; a preset: renamed by its bank. The top bank signals
    // change 1 after a rename.
    bool rename(Kestrovan::GTreeEntry* entry, const char16* name) override;
    // The presets among the entries (one parent only) that their bank lets
    // go: 1 when removed, -1 when nothing was.
    int32 deleteEntries(Kestrovan::CmContainer& entries) override;
    // The tree shows the banks as they are: nothing is dropped into it or
    // moved within it, and its entries leave only through deleteEntries.
    // Renaming stays with rename and the editing flags.
    bool canAccept(Kestrovan::CmObject*, Kestrovan::CmObject*) override { return false; }
    bool canRemove(Kestrovan::CmObject*, bool) override { return false; }
    bool moveObjects(Kestrovan::CmContainer&, Kestrovan::CmObject*, Kestrovan::CmObject*) override {
        return false;
    }

private:
    Kestrovan::GTreeView* treeView = nullptr;
    bool editEnabled = true;
};

class PPresetEditController : public Kestrovan::FController {
    FCLASS(PPresetEditController, Kestrovan::FController)

public:
    PPresetEditController();
    ~PPresetEditController() override;
    PPresetEditController(const PPresetEditController&) = delete;
    PPresetEditController& operator=(const PPresetEditController&) = delete;

    // The view that edits the preset.
    virtual Kestrovan::UView* createView(const Kestrovan::URect& rect) = 0;
    // Before the editor is released.
    virtual void detach() = 0;
    // Undoes the changes not yet stored.
    virtual void revertChanges() = 0;
    // Switching off with unsaved changes reverts them (the modified value
    // goes to 0 as a user edit). True.
    virtual bool setEditEnabled(bool enabled);

    bool isEditEnabled() const { return editEnabled; }
    // 1 while the preset has unsaved changes.
    Kestrovan::UValue* getModifiedValue() const { return modified; }

    using FController::createView;

private:
    bool editEnabled = false;
    Kestrovan::UValue* modified;
};

class PPresetBankEditController : public Kestrovan::GEditUnitController {
    FCLASS(PPresetBankEditController, Kestrovan::GEditUnitController)

public:
    // The menu tags.
    enum Commands : int32 {
        kCreateBank = 3000,
        kNewFolder = 3002,
        kNewPreset = 3003,
        kAddMultiplePresets = 3004
    };
    static constexpr int32 kHeaderHeight = 24;

    explicit PPresetBankEditController(PDeviceNode* node);
    ~PPresetBankEditController() override;
    PPresetBankEditController(const PPresetBankEditController&) = delete;
    PPresetBankEditController& operator=(const PPresetBankEditController&) = delete;
    // The editor owns its views: it is not copied.
    FController* clone() const override { return nullptr; }

    // "Patch Bank Editor".
    bool getWindowTitle(Kestrovan::String& title) override;
    // The edit frame with the tree and the "Commands" popup on the left, the
    // "Undo" button and the preset editor's area on the right.
    Kestrovan::UView* createFrame(const Kestrovan::URect& rect) override;
    void objectUpdated(Kestrovan::CmObject* changed, int32 message) override;
    // "ContextMenu" and "MenuSelect"; others as the unit.
    int32 handleMessage(Kestrovan::FMessage& message) override;

    // The tree view over a new informer of the node; null once there is one.
    Kestrovan::GTreeView* createTreeView(const Kestrovan::URect& rect);
    // A new "Commands" menu for the caller.
    Kestrovan::UMenu* buildCommandsMenu();
    // The one selected entry; null for none or several.
    Kestrovan::GTreeEntry* getSelectedEntry();
    // Asks for a name and makes a sub-bank of that name.
    void newFolder(PPresetBank* bank);

    PDeviceBankInformer* getInformer() const { return informer; }
    PPresetEditController* getPresetEditor() const { return presetEditor; }
    Kestrovan::UValue* getEditEnableValue() const { return editEnable; }
    Kestrovan::UValue* getUndoValue() const { return undo; }
    Kestrovan::UOptionMenu* getCommandsPopup() const { return commandsPopup; }
    Kestrovan::UView* getEditArea() const { return editArea; }

private:
    Kestrovan::UView* makeHeader(int32 width);
    bool editingAllowed() const;
    void installCommandsMenu();
    // Replaces the preset editor by the one of the viewer's current entry.
    bool replacePresetEditor();
    void releasePresetEditor();
    void updateUndo();

    PDeviceBankInformer* informer = nullptr;
    PDeviceNode* node;
    Kestrovan::UView* editArea = nullptr;
    PPresetEditController* presetEditor = nullptr;
    Kestrovan::UValue* editEnable = nullptr;
    Kestrovan::UValue* undo = nullptr;
    Kestrovan::UOptionMenu* commandsPopup = nullptr;
};
