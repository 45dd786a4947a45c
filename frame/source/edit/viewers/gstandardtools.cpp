/*
 * Supplies the tools that size, draw and draw lines, each answering a press with a manipulator
 * that then runs the gesture. Only the size tool touches the selection: it makes sure the pressed
 * object is selected before it builds a GSizeManipulator from the object's rectangle. Its cursor
 * is worked out from the same edge bits that it hands to the manipulator.
 */
#include "edit/viewers/gstandardtools.h"

#include "containers/translatedstring.h"
#include "edit/viewers/gmanipulationhook.h"
#include "edit/viewers/gselection.h"
#include "edit/viewers/gsizemanipulator.h"
#include "edit/viewers/gviewer.h"
#include "gui/views/ucursor.h"

namespace Kestrovan {

namespace {

TranslatedString sizeTitle{u"Size Objects", nullptr};
TranslatedString drawTitle{u"Draw", nullptr};
TranslatedString lineTitle{u"Line", nullptr};

// The values must stay equal to the low four bits of GSizeManipulator::Edges, because the tool
// passes its edges on unconverted.
enum Edge : int32 { kLeft = 0x1, kTop = 0x2, kRight = 0x4, kBottom = 0x8 };

}  // namespace

// --- GSizeTool ----------------------------------------------------------------------

GSizeTool::GSizeTool(GViewer* viewer, int32 edges) : GTool(viewer), edges(edges) {
    flags = kSelectsObjects;
}

const char16* GSizeTool::getTitle() {
    return TranslatedString::get(sizeTitle);
}

// Works out which edge the point belongs to when the tool covers both of a pair, and shows the
// sizing cursor only if a single edge results. Without an object or its rectangle it stays with
// the arrow.
UCursor* GSizeTool::getCursor(const UPoint& point) {
    CmObject* object = viewer ? viewer->findObjectAt(point) : nullptr;
    URect r;
    if (!object || !viewer->getObjectRect(object, r))
        return UCursor::findCursor("arrow");
    // With just one edge the place within the object does not matter.
    if (edges == kLeft || edges == kTop || edges == kRight || edges == kBottom)
        return UCursor::findCursor("size-vertical");
    int32 part = 0;
    // With left and right both set, the nearer half decides: for a rectangle from 100 to 200 the
    // middle is 150, so 149 gives left and 150 gives right.
    if ((edges & kLeft) && (edges & kRight))
        part = point.h < r.left + (r.right - r.left) / 2 ? kLeft : kRight;
    else
        part = (edges & kLeft) ? kLeft : (edges & kRight) ? kRight : 0;
    if ((edges & kTop) && (edges & kBottom))
        part += point.v < r.top + (r.bottom - r.top) / 2 ? kTop : kBottom;
    else
        part += (edges & kTop) ? kTop : (edges & kBottom) ? kBottom : 0;
    // Left and top together give 0x1 + 0x2 = 0x3, which is no single edge, so corners get the
    // arrow.
    bool single = part == kLeft || part == kTop || part == kRight || part == kBottom;
    return UCursor::findCursor(single ? "size-vertical" : "arrow");
}

GManipulator* GSizeTool::createManipulator(GViewer* inViewer, const UPoint& point) {
    GSelection* selection = inViewer ? inViewer->getSelection() : nullptr;
    CmObject* object = selection ? inViewer->findObjectAt(point) : nullptr;
    if (!object)
        return nullptr;
    // An object that is already selected leaves the selection alone, including any others in it.
    // Otherwise the swap runs with notification off, and the viewer is called once before and once
    // after it.
    if (!selection->containsEqual(object)) {
        selection->setNotify(false);
        inViewer->selectionWillChange(selection);
        selection->removeAll();
        selection->add(object);
        selection->setNotify(true);
        inViewer->selectionChanged(selection);
    }
    URect objectRect(0, 0, 0, 0);
    // Whatever a failed call left in the rectangle is discarded, so the manipulator starts from
    // zeros.
    if (!inViewer->getObjectRect(object, objectRect))
        objectRect = URect(0, 0, 0, 0);
    URect limit = inViewer->getLocalRect();
    // The manipulator also uses this limit for common positions until setCommonPositionLimit
    // replaces it.
    return new GSizeManipulator(inViewer, point, edges, objectRect, limit, object);
}

// --- GDrawTool -----------------------------------------------------------------------

GDrawTool::GDrawTool(GViewer* viewer) : GTool(viewer) {
    crossHair = 1;
    selectionKinds = 1;
}

const char16* GDrawTool::getTitle() {
    return TranslatedString::get(drawTitle);
}

UCursor* GDrawTool::getCursor(const UPoint&) {
    return UCursor::findCursor("pencil");
}

// The manipulator is made even without a viewer; the viewer is needed only for the cross-hair,
// which both the viewer and the tool must want.
GManipulator* GDrawTool::createManipulator(GViewer* inViewer, const UPoint& point) {
    auto* manipulator = new GDirectManipulator(inViewer, point, 0, nullptr);
    if (inViewer && inViewer->isCrossHairEnabled() && wantsCrossHair())
        manipulator->addHook(new GCrossHairCursorManipHook(1, 1));
    return manipulator;
}

// --- GLineTool ------------------------------------------------------------------------

const char16* GLineTool::getTitle() {
    return TranslatedString::get(lineTitle);
}

UCursor* GLineTool::getCursor(const UPoint&) {
    return UCursor::findCursor("cross");
}

GManipulator* GLineTool::createManipulator(GViewer* inViewer, const UPoint& point) {
    return new GLineManipulator(inViewer, point);
}

}  // namespace Kestrovan
