// The two trees of the Key Commands dialog over a command manager.
//
// GCommandInformer: every category with its commands; the commands' keys in
// the second column ("Keys", the display texts joined by "; ") and, while
// informer flag 4 is clear, a third column "Store" of check marks (entry
// flag 4) that picks the commands an alternative key set or a preset holds.
// A click in the Store cell toggles the mark of the entry and everything
// below it; with a modifier key held, of the whole tree.
//
// GMacroCommandInformer: the macros of the category "Macro" with their
// steps; a macro's title is edited in place, which renames the macro and
// tells the dialog's controller.
#pragma once

#include "edit/trees/gtreeinformer.h"

namespace Kestrovan {

class GCommand;
class GCommandEditController;
class GCommandManager;

class GCommandInformer : public GTreeInformer {
    CMCLASS(GCommandInformer, GTreeInformer)

public:
    // Informer flag: the Store column is hidden (cell clicks are off).
    static constexpr uint32 kStoreHidden = 0x4;
    // Entry flag: the entry is marked in the Store column.
    static constexpr uint16 kMarked = 0x4;
    enum Column : int32 { kTitleColumn = 0, kKeysColumn = 1, kStoreColumn = 2 };

    GCommandInformer(GTree* tree, uint32 flags);
    GCommandInformer(const GCommandInformer& other) = default;
    GCommandInformer* clone() const override { return new GCommandInformer(*this); }

    String getTitle(CmObject* object) override;
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column,
                  int32 row) override;
    bool setupColumns(CmObject* object, UColumnList* columns, int32 style) override;
    bool onEntryClick(GTreeEntry* entry, const URect& cell, int32 column, ITreeViewer* viewer,
                      int32 flags) override;
    bool mayHaveChildren(CmObject* object, GTreeEntry* parent) override;
    bool getChildren(CmObject* object, CmContainer& list, int32& options) override;

    bool isStoreShown() const { return (getFlags() & kStoreHidden) == 0; }
    // The keys of the command as the Keys column shows them.
    static String keysText(GCommandManager* manager, GCommand* command);
    // The manager the tree stands on.
    GCommandManager* getManager();
};

class GMacroCommandInformer : public GTreeInformer {
    CMCLASS(GMacroCommandInformer, GTreeInformer)

public:
    // The controller is told of renamed macros; it is not held.
    GMacroCommandInformer(GTree* tree, uint32 flags, GCommandEditController* controller);
    GMacroCommandInformer(const GMacroCommandInformer& other) = default;
    GMacroCommandInformer* clone() const override { return new GMacroCommandInformer(*this); }

    String getTitle(CmObject* object) override;
    // Renames the macro (title and 8-bit name); false for other entries.
    bool rename(GTreeEntry* entry, const char16* text) override;
    int32 getIcon(CmObject* object, bool opened, UBitmap*& icon) override;
    bool setupColumns(CmObject* object, UColumnList* columns, int32 style) override;
    bool mayHaveChildren(CmObject* object, GTreeEntry* parent) override;
    bool getChildren(CmObject* object, CmContainer& list, int32& options) override;
    bool canRename(CmObject* object) override;

    GCommandManager* getManager();

private:
    GCommandEditController* controller;
};

}  // namespace Kestrovan
