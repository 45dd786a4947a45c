// The tree views: the scroll views that other parts of the program put into
// their windows around a tree viewer, with an optional column header.
// GTreeView holds an outline (GTreeViewer), GFolderView a folder viewer
// (GFolderViewer). GExplorerView puts a tree view and a folder view side
// by side with a split bar between them, the folder pane following the
// folder opened in the tree.
#pragma once

#include "gui/controls/uscrollview.h"

namespace Kestrovan {

class GFolderTitleView;
class GFolderViewer;
class GTreeEntry;
class GTreeInformer;
class GTreeViewerBase;
class UColumnList;
class USeparatorView;

class GTreeViewBase : public UScrollView {
    FCLASS(GTreeViewBase, UScrollView)

public:
    // The scroll style plus "transparent" (the viewer paints its rows and
    // background itself), no content; header height -1 takes the scheme's
    // "columnheaderheight".
    GTreeViewBase(const URect& frame, uint64 scrollStyle, int32 headerHeight);

    // The content viewer; none before one is set.
    GTreeViewerBase* getViewer() const;
    // The row under a point of this view (it must hit the scrolled content).
    bool hitTestRow(const UPoint& point, int32* depth, int32* row);
    // A click at a point of this view on an expand box expands or collapses
    // its entry; false when the point is on none.
    bool clickExpandBoxAt(const UPoint& point);
    // The column list of the header view and the content viewer.
    void setColumnList(UColumnList* list);
    // Gives the viewer a column list when it has none and sets a header
    // view over it; show false only recomputes the bounds.
    void showColumnHeader(bool show);

    // Lets the viewer keep filling the visible area: it recounts its rows
    // only when the height changed.
    void onSizeChanged(const URect& oldBounds) override;
    // A tree view owns its viewer and header: it is not copied.
    CmObject* clone() const override { return nullptr; }

protected:
    // The point of this view in the viewer's coordinates; false when it
    // misses the content.
    bool toViewer(const UPoint& point, UPoint& out);
};

class GTreeView : public GTreeViewBase {
    FCLASS(GTreeView, GTreeViewBase)

public:
    // The tree style is the outline's style word: 0x4 asks for the column
    // header (the scroll style gets "title" for it), 0x4000 makes the view
    // transparent (scrolling then redraws instead of moving pixels).
    GTreeView(const URect& frame, GTreeInformer* informer, uint32 treeStyle, uint64 scrollStyle,
              int32 headerHeight);

    GTreeEntry* getOpenedEntry() const;
};

class GFolderView : public GTreeViewBase {
    FCLASS(GFolderView, GTreeViewBase)

public:
    // The style is the scroll style; its bit 0x4 asks for the header. The
    // folder viewer is built on the informer (no master), on a master
    // viewer, or on the content viewer of a master tree view.
    GFolderView(const URect& frame, GTreeInformer* informer, uint64 style, int32 headerHeight);
    GFolderView(const URect& frame, GTreeViewerBase* master, uint64 style, int32 headerHeight);
    GFolderView(const URect& frame, GTreeView* master, uint64 style, int32 headerHeight);

    GFolderViewer* getFolderViewer() const;

private:
    void build(GFolderViewer* viewer, uint64 style);
};

class GExplorerView : public UView {
    FCLASS(GExplorerView, UView)

public:
    // A tree view on the left, a folder view (with the path bar above it
    // when asked) on the right, split at splitPosition (half the width for
    // 0 or less). A column title gives both panes a header; it is also the
    // view's title.
    GExplorerView(const URect& frame, GTreeInformer* informer, const char* columnTitle,
                  bool withTitleBar, int32 splitPosition, int32 headerHeight);

    GTreeView* getTreeView() const { return treeView; }
    GFolderView* getFolderView() const { return folderView; }
    GFolderTitleView* getTitleBar() const { return titleBar; }
    USeparatorView* getSplitBar() const { return splitBar; }

    CmObject* clone() const override { return nullptr; }

private:
    GTreeView* treeView = nullptr;
    GFolderView* folderView = nullptr;
    GFolderTitleView* titleBar = nullptr;
    USeparatorView* splitBar = nullptr;
};

}  // namespace Kestrovan
