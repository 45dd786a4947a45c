// GPreferenceEditor: the modal "Preferences" dialog. The preference tree
// on the left, the page of the selected entry on the right under a header
// naming it. The tree view widens to its widest title, and the dialog
// grows to a page larger than its frame or a header wider than its display.
// Pages are built once and kept while the dialog lives; their
// controls edit the preferences' edit copies. Apply and OK hand the edits
// of the shown preferences to the program, OK also stores every preference
// in the defaults and writes the defaults file, Cancel drops them. With
// presets enabled a row of preset controls ("Configurations") and a "Store"
// column choose what a preset keeps. The selected page is remembered in the
// defaults ("PreferenceEditor" / "FocusEntry").
#pragma once

#include <map>

#include "gui/app/umodaldialog.h"

namespace Kestrovan {

class GTree;
class GTreeEntry;
class GTreeView;
class GTreeViewerBase;
class UFrame;
class UPresetListValue;
class UTextDisplay;

class GPreferenceEditor : public UModalDialog {
    FCLASS(GPreferenceEditor, UModalDialog)

public:
    enum Tag : int32 {
        kOkTag = 1,
        kCancelTag = -1,
        kApplyTag = 1000,
        kDefaultsTag = 1001,
        kStorePresetTag = 1002,
        kRenamePresetTag = 1003,
        kDeletePresetTag = 1004,
        kMarkedOnlyTag = 1005
    };
    static constexpr const char* kDefaultsGroup = "PreferenceEditor";
    static constexpr const char* kFocusKey = "FocusEntry";
    static constexpr int32 kStoreColumnWidth = 35;

    // Over the manager's tree; focus index -1 shows the page remembered in
    // the defaults.
    GPreferenceEditor(GTree* tree, int32 focusIndex);
    // Ends every edit, releases the pages and remembers the focused page.
    ~GPreferenceEditor() override;
    GPreferenceEditor(const GPreferenceEditor&) = delete;
    GPreferenceEditor& operator=(const GPreferenceEditor&) = delete;

    // The tree viewer's selection and the controls' values.
    void objectUpdated(CmObject* changed, int32 message) override;
    // A second "File" / "Preferences" command closes the dialog.
    int32 handleMessage(FMessage& message) override;
    // An editor owns its pages and views: it is not copied.
    CmObject* clone() const override { return nullptr; }

    // Shows or hides the "Store" column.
    void setStoreMarkedOnly(bool on);
    // apply of every preference of the tree whose shown flag is set.
    void applyShown();
    // The page of an entry: its preference's own view, or the views of its
    // value preferences in sort-key order; null when it has none.
    UView* buildPage(GTreeEntry* entry, const URect& pageRect);

    GTreeViewerBase* getTreeViewer() const { return treeViewer; }
    GTreeView* getTreeView() const { return treeView; }
    UFrame* getPageFrame() const { return pageFrame; }
    UView* getCurrentPage() const { return currentPage; }
    UTextDisplay* getTitleDisplay() const { return titleDisplay; }
    UPresetListValue* getPresetsValue() const { return presetsValue; }
    // Shows the entry's page (the tree viewer's focus).
    void showPage(GTreeEntry* entry);
    // The pages (entries that may have children) below the root, depth
    // first; the entry's position among them, or their number when it is
    // none.
    static int32 pageIndexOf(GTree* tree, GTreeEntry* entry);
    static GTreeEntry* pageAt(GTree* tree, int32 index);

private:
    void addButtonRow(const UPoint& firstButton);
    void addPresetRow(int32 outerBottom);
    void resetFocusedPage();
    void grow(int32 dx, int32 dy);

    GTree* tree = nullptr;
    GTreeView* treeView = nullptr;
    GTreeViewerBase* treeViewer = nullptr;
    UFrame* pageFrame = nullptr;
    UView* currentPage = nullptr;
    UTextDisplay* titleDisplay = nullptr;
    UPresetListValue* presetsValue = nullptr;
    std::map<GTreeEntry*, UView*> pageCache;  // one reference each
};

}  // namespace Kestrovan
