/*
 * Shows and edits a mark kept as the kMarked flag on tree entries, so drawing and clicking share
 * no other state. A click runs from onEntryClick to toggleMark, which sets the flag on the entry
 * and, through markBelow, on entries further down. The viewer's window is then invalidated, and
 * drawCell shows the new flags.
 */
#include "edit/preferences/gtreeprefinformer.h"

#include "edit/commands/gpreference.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ucolor.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kStoreColumn = 1;

void markBelow(GTreeEntry* start, GTreeEntry* clicked, bool on) {
    for (GTreeEntry* child = start->getFirstChild(); child; child = child->getNextSibling()) {
        // Entries that cannot have children get no mark, but the recursion still goes through
        // them. The start entry itself is not changed here.
        if (child != clicked && child->mayHaveChildren())
            child->changeFlag(GPreferenceManager::kMarked, on);
        markBelow(child, clicked, on);
    }
}

}  // namespace

String GTreePrefInformer::getTitle(CmObject* object) {
    if (object && object->isOfClass(GPreference::kClassName, true))
        return static_cast<GPreference*>(object)->getTitle();
    return String();
}

bool GTreePrefInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell,
                                 int32 column, int32) {
    if (column != kStoreColumn)
        return false;
    if (entry && entry->hasFlag(GPreferenceManager::kMarked)) {
        UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
        UColor colour;
        UColor::fromText("gray80", colour);
        // Centres the mark, which is 8 high: a cell with top 100 and height 20 gives 100 + 6 =
        // 106, so it spans 106 to 114.
        const int32 top = cell.top + (cell.getHeight() - 8) / 2;
        if (scheme)
            scheme->drawCheckMark(port, URect(cell.left, top, cell.left + 30, top + 8), colour);
    }
    return true;
}

bool GTreePrefInformer::toggleMark(GTreeEntry* entry, int32 column, bool everyPage) {
    if (column != kStoreColumn || !entry)
        return false;
    // The clicked entry alone decides the new state: if it was unmarked, entries below that were
    // already marked stay marked instead of flipping.
    const bool on = !entry->hasFlag(GPreferenceManager::kMarked);
    entry->changeFlag(GPreferenceManager::kMarked, on);
    GTreeEntry* start = entry;
    if (everyPage)
        if (GTree* tree = entry->getTree())
            start = tree->getRoot();
    markBelow(start, entry, on);
    return true;
}

bool GTreePrefInformer::onEntryClick(GTreeEntry* entry, const URect&, int32 column,
                                     ITreeViewer* viewer, int32) {
    if (!toggleMark(entry, column, UController::getKeyModifiers() != 0))
        return false;
    if (UWindow* window = viewer ? viewer->getViewerWindow() : nullptr)
        window->invalidateFrame();
    return true;
}

}  // namespace Kestrovan
