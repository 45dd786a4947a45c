// The organizer of window layouts: a panel built from the template
// "WindowLayoutManager" (the skin's, else the compiled-in one) with two
// lists, the current layout list and the workspaces, each with columns for
// position, name, lock and ID, buttons that create, remove, activate and
// convert entries, and switches for the window manager's flags.
// UWindowManagerController drives the buttons and switches and keeps the
// lists current while the manager signals changes; UWindowManagerDef shows
// one list in a matrix view: drawing, clicks, in-place renaming and keys.
// One organizer at a time. Main thread only.
#pragma once

#include <vector>

#include "gui/lists/umatrixdef.h"
#include "gui/values/uvaluecontainer.h"

namespace Kestrovan {

class ULabel;
class UMatrixView;
class UValue;
class UWindowLayout;

class UWindowManagerController : public UValueContainer {
    FCLASS(UWindowManagerController, UValueContainer)

public:
    // The value tags.
    enum Tag : int32 {
        kNewWorkspace = 0,
        kRemoveWorkspace = 1,
        kActivateWorkspace = 2,
        kNewLayout = 3,
        kRemoveLayout = 4,
        kRestoreLayout = 5,
        kUseIDs = 6,
        kKeepOpen = 7,
        kProjectLayouts = 8,
        kOk = 9,
        kLayoutToWorkspace = 10,
        kWorkspaceToLayout = 11,
        kAutoInstantiate = 12
    };
    // The list kinds.
    enum ListKind : int32 { kLayoutList = 0, kWorkspaceList = 1 };
    // The template of the organizer.
    static constexpr const char* kTemplateName = "WindowLayoutManager";
    // The matrix style of the lists.
    static constexpr uint64 kListStyle = 0x24200016;

    // The values, the controller a dependent of the window manager.
    UWindowManagerController();
    // "Keep Open" into the defaults; the controller leaves the manager.
    ~UWindowManagerController() override;
    UWindowManagerController(const UWindowManagerController&) = delete;
    UWindowManagerController& operator=(const UWindowManagerController&) = delete;
    // A new controller with copies of this one's values, without list views
    // or title label (not a dependent of the manager).
    UValueContainer* clone() const override;

    // Brings the organizer to front, or builds and opens it as a panel.
    static void openOrganizer();
    // The compiled-in template.
    static const char* getTemplateText();

    UView* createView(FTagNode* element) override;
    UView* viewCreated(UView* view, FTagNode* element) override;
    void objectUpdated(CmObject* changed, int32 message) override;

    // A list view of the kind over the rectangle.
    UMatrixView* createListView(const URect& rect, int32 kind);
    // The view's row count set anew (selection cleared) or the view redrawn.
    void refreshList(UMatrixView* view);
    UMatrixView* getLayoutListView() const { return layoutListView; }
    UMatrixView* getWorkspaceListView() const { return workspaceListView; }
    ULabel* getTitleLabel() const { return titleLabel; }
    // The title of "layoutsTitle" by "projectLayouts".
    const char16* getLayoutsTitle();

private:
    struct CopyTag {};
    UWindowManagerController(const UWindowManagerController& source, CopyTag);
    void pressed(int32 tag);
    void addEntry(int32 tag);
    void removeEntries(int32 tag);
    void activateEntry(int32 tag);
    void closeOrganizer();
    // The rows of the view that are selected, in order.
    static std::vector<int32> selectedRows(UMatrixView* view);

    UMatrixView* workspaceListView = nullptr;
    UMatrixView* layoutListView = nullptr;
    ULabel* titleLabel = nullptr;
};

class UWindowManagerDef : public UMatrixDef {
    FCLASS(UWindowManagerDef, UMatrixDef)

public:
    // The tags of the in-place editors: name and ID of a row.
    static constexpr int32 kNameTag = 1000;
    static constexpr int32 kIDTag = 23000;

    explicit UWindowManagerDef(int32 kind) : kind(kind) {}
    ~UWindowManagerDef() override;

    bool getRowText(int32 row, String& text) override;
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // A click (byKeyboard false) or Return on a cell.
    bool editCell(const URect& cell, int32 column, int32 row, bool byKeyboard) override;
    // Return and Enter activate the first selected row; Escape closes the
    // organizer later.
    bool onKeyDown(const UKeyCode& key) override;
    void objectUpdated(CmObject* changed, int32 message) override;
    // A view that lets the definition go first drops the in-place editor,
    // whose value reports to the definition.
    void setMatrixView(UMatrixView* view) override;

    void beginRename(const URect& cell, int32 row);
    void beginEditID(const URect& cell, int32 row);
    bool activateRow(int32 row);
    int32 getRowCount();
    int32 getKind() const { return kind; }
    // The controller's "keepOpen" value (a reference held).
    void setKeepOpenValue(UValue* value);

private:
    UWindowLayout* entryAt(int32 row);
    void toggleLocks();
    void chooseID(const URect& cell, int32 row);

    UValue* keepOpen = nullptr;
    int32 kind;
};

}  // namespace Kestrovan
