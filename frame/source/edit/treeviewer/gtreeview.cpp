// The tree views: scroll views around a tree or folder viewer, and the
// explorer that puts both side by side.
#include "edit/treeviewer/gtreeview.h"

#include "edit/treeviewer/gfoldertitleview.h"
#include "edit/treeviewer/gfolderviewer.h"
#include "edit/treeviewer/gtreeviewer.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/ucolumnview.h"
#include "gui/views/useparatorview.h"

namespace Kestrovan {

namespace {

constexpr uint32 kTreeStyleHeader = 0x4;
constexpr uint32 kTreeStyleTransparent = 0x4000;
// The folder pane's path bar height.
constexpr int32 kTitleBarHeight = 20;

}  // namespace

// --- GTreeViewBase ----------------------------------------------------------------------

GTreeViewBase::GTreeViewBase(const URect& frame, uint64 scrollStyle, int32 headerHeight)
    : UScrollView(frame, scrollStyle | kTransparent, nullptr, headerHeight) {}

// Null when there is no content view or it is of another class, so callers have to test the
// result.
GTreeViewerBase* GTreeViewBase::getViewer() const {
    UView* view = getContentView();
    if (view && view->isOfClass(GTreeViewerBase::kClassName, true))
        return static_cast<GTreeViewerBase*>(view);
    return nullptr;
}

// Converts by way of window coordinates, which both views can translate to and from. A false
// result leaves out unchanged.
bool GTreeViewBase::toViewer(const UPoint& point, UPoint& out) {
    GTreeViewerBase* viewer = getViewer();
    Point where(point.h, point.v);
    if (!viewer || !hitTestContent(where))
        return false;
    localToWindowPoint(where);
    viewer->windowToLocalPoint(where);
    out = UPoint(where.h, where.v);
    return true;
}

// The order of the && matters: getViewer is used untested only because toViewer has already found
// a viewer. A point outside the content leaves depth and row unwritten.
bool GTreeViewBase::hitTestRow(const UPoint& point, int32* depth, int32* row) {
    UPoint inside;
    return toViewer(point, inside) && getViewer()->hitRow(inside, depth, row);
}

bool GTreeViewBase::clickExpandBoxAt(const UPoint& point) {
    UPoint inside;
    return toViewer(point, inside) && getViewer()->clickExpandBoxAtPoint(inside);
}

// Header and viewer have to share one list, or their columns would no longer match. A view without
// a column header just skips the first part.
void GTreeViewBase::setColumnList(UColumnList* list) {
    UView* headerView = getHeaderView();
    if (headerView && headerView->isOfClass(UColumnView::kClassName, true))
        static_cast<UColumnView*>(headerView)->setColumnList(list);
    if (GTreeViewerBase* viewer = getViewer())
        viewer->setColumnList(list);
}

// The bounds are updated even when no header is wanted. The rest needs a viewer, so the content
// view has to be set first.
void GTreeViewBase::showColumnHeader(bool show) {
    updateBounds();
    GTreeViewerBase* viewer = getViewer();
    if (!show || !viewer)
        return;
    // A list the viewer already has is kept. A new one is released after the hand-over, which
    // gives up the reference held here since its creation.
    if (!viewer->getColumnList()) {
        auto* list = new UColumnList(3);
        viewer->setColumnList(list);
        list->dropReference();
    }
    addStyle(kMoveTitle);
    auto* headerView = new UColumnView(URect(0, 0, getWidth(), getHeaderHeight()),
                                       viewer->getColumnList(), viewer);
    // A header view that was not accepted is released here, since it has found no owner.
    if (!setHeaderView(headerView))
        headerView->dropReference();
}

void GTreeViewBase::onSizeChanged(const URect& oldBounds) {
    UScrollView::onSizeChanged(oldBounds);
    GTreeViewerBase* viewer = getViewer();
    // Nothing is recomputed until the window is open. The second argument is true only for a
    // changed height: going from 300 to 200 high passes true, a change of width alone passes
    // false.
    if (viewer && isWindowOpen())
        viewer->updateSize(false, oldBounds.getHeight() != getHeight());
}

// --- GTreeView ------------------------------------------------------------------------------

GTreeView::GTreeView(const URect& frame, GTreeInformer* informer, uint32 treeStyle,
                     uint64 scrollStyle, int32 headerHeight)
    : GTreeViewBase(frame,
                    scrollStyle | ((treeStyle & kTreeStyleHeader) ? uint64(kTitle) : uint64(0)),
                    headerHeight) {
    // Has to come before showColumnHeader, which returns early when it finds no viewer.
    setContentView(
        new GTreeViewer(URect(0, 0, frame.getWidth(), frame.getHeight()), informer, treeStyle));
    showColumnHeader((treeStyle & kTreeStyleHeader) != 0);
    if (treeStyle & kTreeStyleTransparent)
        addStyle(kNoScreenCopy);
}

GTreeEntry* GTreeView::getOpenedEntry() const {
    GTreeViewerBase* viewer = getViewer();
    return viewer ? viewer->getOpenedEntry() : nullptr;
}

// --- GFolderView ------------------------------------------------------------------------------

GFolderView::GFolderView(const URect& frame, GTreeInformer* informer, uint64 style,
                         int32 headerHeight)
    : GTreeViewBase(frame, style, headerHeight) {
    build(new GFolderViewer(URect(0, 0, frame.getWidth(), frame.getHeight()), informer), style);
}

GFolderView::GFolderView(const URect& frame, GTreeViewerBase* master, uint64 style,
                         int32 headerHeight)
    : GTreeViewBase(frame, style, headerHeight) {
    build(new GFolderViewer(URect(0, 0, frame.getWidth(), frame.getHeight()), master), style);
}

// Takes the viewer out of the tree view and leaves the rest to the constructor above; a null
// master is passed on as a null viewer.
GFolderView::GFolderView(const URect& frame, GTreeView* master, uint64 style, int32 headerHeight)
    : GFolderView(frame, master ? master->getViewer() : nullptr, style, headerHeight) {}

void GFolderView::build(GFolderViewer* viewer, uint64 style) {
    setContentView(viewer);
    showColumnHeader((style & kTitle) != 0);
}

GFolderViewer* GFolderView::getFolderViewer() const {
    UView* view = getContentView();
    if (view && view->isOfClass(GFolderViewer::kClassName, true))
        return static_cast<GFolderViewer*>(view);
    return nullptr;
}

// --- GExplorerView ------------------------------------------------------------------------------

GExplorerView::GExplorerView(const URect& frame, GTreeInformer* informer, const char* columnTitle,
                             bool withTitleBar, int32 splitPosition, int32 headerHeight)
    : UView(frame, columnTitle) {
    const int32 width = getWidth(), height = getHeight();
    int32 leftWidth = width / 2, rightWidth = width / 2;
    // Without a positive split both panes get half: a width of 600 gives 300 and 300, while a
    // split of 200 gives 200 and 400.
    if (splitPosition > 0) {
        leftWidth = splitPosition;
        rightWidth = width - splitPosition;
    }
    const bool titled = columnTitle != nullptr;
    treeView = new GTreeView(
        URect(0, 0, leftWidth, height), informer, 0x1 | (titled ? kTreeStyleHeader : 0),
        UScrollView::kHScroll | UScrollView::kVScroll | UScrollView::kBorder, headerHeight);
    if (titled) {
        // This list replaces the one that showColumnHeader made while the tree view was built, in
        // the header as well as in the viewer.
        auto* list = new UColumnList(3);
        String title(columnTitle);
        list->addColumn(50, title.chars16(), -1, 0, nullptr);
        treeView->setColumnList(list);
        list->dropReference();
    }
    addView(treeView);

    uint64 folderStyle = withTitleBar ? 0x13 : 0x11;
    if (titled)
        folderStyle |= UScrollView::kTitle;
    const int32 folderTop = withTitleBar ? kTitleBarHeight : 0;
    // The tree view has to exist by now, because its viewer becomes the folder viewer's master.
    // The frame is measured from the corner of the group that will hold it, hence rightWidth, and
    // starts at 20 when there is a path bar.
    folderView = new GFolderView(URect(0, folderTop, rightWidth, height), treeView, folderStyle,
                                 headerHeight);
    folderView->setAttachFlags(kAttachAll);
    if (withTitleBar) {
        titleBar = new GFolderTitleView(URect(0, 0, rightWidth, kTitleBarHeight),
                                        folderView->getFolderViewer());
        titleBar->setAttachFlags(kAttachLeft | kAttachTop | kAttachRight);
    }
    auto* group = new UView(URect(leftWidth, 0, width, height), nullptr);
    group->addView(folderView);
    if (titleBar)
        group->addView(titleBar);
    addView(group);
    // The separator is given two views to stand between, so the folder pane and its path bar were
    // put into one group.
    splitBar = new USeparatorView(treeView, group, 0x100, nullptr);
    addView(splitBar);
}

}  // namespace Kestrovan
