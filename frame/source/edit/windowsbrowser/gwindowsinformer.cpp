// The tree informer over the desktop's windows.
#include "edit/windowsbrowser/gwindowsinformer.h"

#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The root's data is the desktop, which getChildren recognises in order to list the top-level
// windows. The caller receives one reference.
GTree* newWindowsTree() {
    return new GTree(nullptr, UDesktop::instance(), 0);
}

UWindow* asWindow(CmObject* object) {
    return object && object->isOfClass(UWindow::kClassName, true) ? static_cast<UWindow*>(object)
                                                                  : nullptr;
}

// Null for a viewer that does not derive from GTreeViewerBase; the loops over the viewers skip
// such a one.
GTreeViewerBase* asViewer(ITreeViewer* viewer) {
    return dynamic_cast<GTreeViewerBase*>(viewer);
}

}  // namespace

MetaClass GWindowsInformer::metaClass("GWindowsInformer", &GWindowsInformer::create, nullptr,
                                      &GTreeInformer::metaClass);

FObject* GWindowsInformer::create() {
    return new GWindowsInformer;
}

// The tree is made in the base initialiser, so it is already in place when the body runs.
GWindowsInformer::GWindowsInformer() : GTreeInformer(newWindowsTree(), kNoRenaming | kNoMoving) {
    // The informer holds its own reference of the tree.
    tree->dropReference();
    tree->setAllExpanded(true);
    UDesktop::instance()->attachDependent(this);
}

// The desktop may already be gone, so it is looked up with peekInstance and tested. Detaching
// keeps it from notifying a deleted informer.
GWindowsInformer::~GWindowsInformer() {
    if (UDesktop* desktop = UDesktop::peekInstance())
        desktop->detachDependent(this);
}

// The order matters: selections and focus refer to tree entries, so they are cleared in each
// viewer before those entries are discarded. The viewers are measured and redrawn only after the
// tree has been expanded again.
void GWindowsInformer::objectUpdated(CmObject* changed, int32) {
    UDesktop* desktop = UDesktop::peekInstance();
    // The null test comes first because a null sender would otherwise equal an absent desktop.
    if (!changed || changed != desktop || !tree)
        return;
    for (int32 i = 0; i < countViewers(); i++)
        if (GTreeViewerBase* viewer = asViewer(getViewer(i))) {
            if (GSelection* selection = viewer->getSelection())
                selection->removeAll();
            viewer->setFocusEntry(nullptr, true, true, true);
        }
    tree->discardChildren(tree->getRoot());
    tree->setAllExpanded(true);
    for (int32 i = 0; i < countViewers(); i++)
        if (GTreeViewerBase* viewer = asViewer(getViewer(i))) {
            viewer->updateSize(true, true);
            viewer->redraw();
        }
}

// An untitled window and an object that is no window both give an empty title.
String GWindowsInformer::getTitle(CmObject* object) {
    if (UWindow* window = asWindow(object))
        if (const char16* title = window->getTitle())
            return String(title);
    return String();
}

int32 GWindowsInformer::getIcon(CmObject*, bool, UBitmap*&) {
    return kNoIcon;
}

// Bit 0x1 must be set and bit 0x2 clear: flags of 0x1 pass, while 0x2 and 0x3 return false.
bool GWindowsInformer::onEntryClick(GTreeEntry* entry, const URect&, int32, ITreeViewer*,
                                    int32 flags) {
    UWindow* window = entry ? asWindow(entry->getData()) : nullptr;
    if (!window || !(flags & 0x1) || (flags & 0x2))
        return false;
    window->toFront();
    // The focus goes to viewer 0, even if the click came from another viewer.
    if (GTreeViewerBase* first = asViewer(getViewer(0)))
        if (UDesktop* desktop = UDesktop::peekInstance())
            desktop->setFocusView(first);
    return true;
}

// True for a window without children too; getChildren then simply adds nothing.
bool GWindowsInformer::mayHaveChildren(CmObject* object, GTreeEntry*) {
    return asWindow(object) != nullptr;
}

// Windows with a parent are left out because the tree lists them below that parent. The browser's
// "Close Windows" for all windows uses the same list. Without a desktop it is empty.
std::vector<UWindow*> GWindowsInformer::topLevelWindows() {
    std::vector<UWindow*> windows;
    if (UDesktop* desktop = UDesktop::peekInstance())
        for (UWindow* window : desktop->getWindows())
            if (window && window != desktop && !window->getParentWindow() &&
                window->getWindowType() != UWindow::kOverlayWindow)
                windows.push_back(window);
    return windows;
}

bool GWindowsInformer::getChildren(CmObject* object, CmContainer& list, int32&) {
    UWindow* window = asWindow(object);
    if (!window)
        return true;
    // The desktop is a window as well, so it has to be recognised before the general case, which
    // would list its child windows instead.
    if (window == UDesktop::peekInstance()) {
        for (UWindow* each : topLevelWindows()) list.add(each);
        return true;
    }
    for (UWindow* child : window->getChildWindows()) list.add(child);
    return true;
}

}  // namespace Kestrovan
