/*
 * Holds what the tools have in common: a list of options with one current id, the viewer to
 * configure, and an optional panel for choosing among the options. A choice made by index or id
 * ends in setCurrentOption, which tells dependents, viewer and panel in turn. getCursor and
 * getIcon then answer from the current option. The tool is a dependent of the panel's window while
 * that is open, so either can go first.
 */
#include "edit/viewers/gtool.h"

#include "components/fmessage.h"
#include "edit/viewers/gviewer.h"
#include "gui/core/uskinbitmaps.h"
#include "gui/graphics/ubitmap.h"
#include "gui/views/ucursor.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

// --- GToolOption ----------------------------------------------------------------

GToolOption::GToolOption(const char* title, int32 id, UBitmap* icon, UCursor* cursor)
    : title(title ? title : ""), id(id), icon(icon), cursor(cursor) {
    // Each option holds its own reference to icon and cursor, and either may be null. The copy
    // constructor takes further references, as every destructor drops its own.
    if (icon)
        icon->addReference();
    if (cursor)
        cursor->addReference();
}

GToolOption::GToolOption(const GToolOption& other)
    : CmObject(), title(other.title), id(other.id), icon(other.icon), cursor(other.cursor) {
    if (icon)
        icon->addReference();
    if (cursor)
        cursor->addReference();
}

GToolOption::~GToolOption() {
    if (icon)
        icon->dropReference();
    if (cursor)
        cursor->dropReference();
}

// --- GTool ----------------------------------------------------------------------

GTool::GTool(GViewer* viewer) : viewer(viewer) {
    options.setOwnership(CmContainer::kOwns);
}

// The copy takes over the options and the tool's state but neither the viewer nor the open panel,
// so a clone must be given its viewer through setViewer.
GTool::GTool(const GTool& other)
    : CmObject(),
      flags(other.flags),
      crossHair(other.crossHair),
      crossHairOption(other.crossHairOption),
      currentOption(other.currentOption),
      hoverPart(other.hoverPart),
      selectionKinds(other.selectionKinds) {
    options.setOwnership(CmContainer::kOwns);
    options.copyFrom(other.options);
}

GTool::~GTool() {
    // The panel keeps no reference to its tool: it closes with it, so that
    // no switch of it reaches a tool that is gone.
    if (optionPanel) {
        // The fields are cleared and the dependency is cut before the window closes, so that
        // closing it cannot call back into a tool that is being destroyed. The panel forgets the
        // tool before that for the same reason.
        IToolOptionPanel* panel = optionPanel;
        UWindow* window = optionPanelWindow;
        optionPanel = nullptr;
        optionPanelWindow = nullptr;
        window->detachDependent(this);
        panel->forgetTool();
        window->closeWindow();
    }
    options.removeAll();
}

UBitmap* GTool::findSkinBitmap(const char* name) {
    return USkinBitmaps::find(name);
}

// Message 2 from the panel's window makes the tool let go of the panel, after which
// openOptionPanel can make a new one. Anything else goes to the base class.
void GTool::objectUpdated(CmObject* changed, int32 message) {
    if (optionPanel && changed && changed == optionPanelWindow && message == 2) {
        changed->detachDependent(this);
        optionPanel = nullptr;
        optionPanelWindow = nullptr;
        return;
    }
    CmObject::objectUpdated(changed, message);
}

// Passes the current option id and the tool itself, which the message only borrows. Without a
// viewer nothing is sent.
void GTool::configureViewer() {
    if (!viewer)
        return;
    FMessage message("ToolConfigure");
    message.setInt("OptionTag", currentOption);
    message.setObject("Tool", this, FMessage::kBorrow);
    viewer->handleMessage(message);
}

void GTool::setViewer(GViewer* newViewer) {
    viewer = newViewer;
    // A current option of -1 stands for none, and a new viewer is then not configured.
    if (viewer && currentOption != -1)
        configureViewer();
}

GToolOption* GTool::findOption(int32 id) const {
    for (int32 i = 0; i < options.getCount(); i++)
        if (getOption(i)->getId() == id)
            return getOption(i);
    return nullptr;
}

UCursor* GTool::getCursor(const UPoint&) {
    // The order must follow the hover part values, since the lookup uses the part minus one: part
    // 1 takes "size-horizontal". A new part needs its cursor at the matching place.
    static const char* const hoverCursors[] = {"size-horizontal", "size-vertical", "size-sw-ne",
                                               "size-nw-se", "pencil"};
    // A hovered part takes precedence over the current option's cursor. Negative option ids are
    // not looked up at all.
    if (hoverPart >= kHoverHorizontal && hoverPart <= kHoverPencil)
        return UCursor::findCursor(hoverCursors[hoverPart - 1]);
    if (currentOption >= 0)
        if (GToolOption* option = findOption(currentOption))
            return option->getCursor();
    return nullptr;
}

UBitmap* GTool::getIcon() {
    if (currentOption >= 0)
        if (GToolOption* option = findOption(currentOption))
            return option->getIcon();
    return nullptr;
}

// The id is stored first, because the viewer's message and the panel's index are both derived from
// it. It is not checked against the list: an unknown id gives the panel index -1.
void GTool::setCurrentOption(int32 id) {
    currentOption = id;
    signalChange(1);
    configureViewer();
    if (optionPanel)
        optionPanel->selectOptionIndex(getCurrentOptionIndex());
}

void GTool::openOptionPanel(CmObject* owner) {
    // At most one panel is open per tool, and none is made without options or a maker.
    if (optionPanel || options.getCount() == 0 || !optionPanelMaker)
        return;
    IToolOptionPanel* panel = optionPanelMaker(this, owner);
    UWindow* window = panel ? panel->getPanelWindow() : nullptr;
    // The fields stay unset when the maker gives no panel or the panel has no window, so a later
    // call can try again.
    if (!window)
        return;
    optionPanel = panel;
    optionPanelWindow = window;
    // Attached before the window opens, so objectUpdated hears of it from the start. The
    // destructor and objectUpdated undo this.
    window->attachDependent(this);
    window->open();
}

void GTool::updateOptionPanel(bool active) {
    if (optionPanel)
        optionPanel->updateSelection(active);
}

void GTool::addOption(const char* title, int32 id, UBitmap* icon, UCursor* cursor) {
    // The first option becomes current by plain assignment, so neither dependents nor the viewer
    // are told at this point.
    if (options.getCount() == 0)
        currentOption = id;
    options.add(new GToolOption(title, id, icon, cursor));
}

int32 GTool::getCurrentOptionIndex() const {
    for (int32 i = 0; i < options.getCount(); i++)
        if (getOption(i)->getId() == currentOption)
            return i;
    return -1;
}

// An index outside the list, such as the -1 of getCurrentOptionIndex, changes nothing.
void GTool::selectOptionIndex(int32 index) {
    if (index >= 0 && index < options.getCount())
        setCurrentOption(getOption(index)->getId());
}

// Both id and title must match, and a null title counts as an empty one. The length check keeps
// "Pen" from matching "Pencil".
bool GTool::hasOption(const char* title, int32 id) const {
    String wanted(title ? title : "");
    for (int32 i = 0; i < options.getCount(); i++) {
        GToolOption* option = getOption(i);
        if (option->getId() == id && option->getTitle().compareFrom(0, wanted) == 0 &&
            option->getTitle().length() == wanted.length())
            return true;
    }
    return false;
}

// Answers whether the part really changed, so a caller can skip work when it did not.
bool GTool::setHoverPart(int32 part) {
    if (hoverPart == part)
        return false;
    hoverPart = part;
    return true;
}

}  // namespace Kestrovan
