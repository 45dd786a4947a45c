/*
 * Shows one branch of a processor's actions as matrix rows and turns clicks and arrow keys into
 * undo and redo steps. Only rebuildRows fills the rows and sets currentRow; drawing and click
 * handling read both. Stepping does not touch them directly: the processor's changes come back
 * through the controller's messages to objectUpdated, which rebuilds while the view is open, and
 * viewAttached catches up on messages ignored before that. A click on row r aims at currentRow ==
 * r - 1.
 */
#include "edit/history/gactionprocessordef.h"

#include <cstdio>

#include "edit/commands/gaction.h"
#include "edit/commands/gactionnodeiterator.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/history/gactionprocessorcontroller.h"
#include "edit/history/gedithistoryinput.h"
#include "edit/history/gedithistorytexts.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/ugeometry.h"
#include "gui/graphics/upen.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixview.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kListBackground = 28;
constexpr int32 kForeColor = 1;
constexpr int32 kUndoneTextColor = 9;  // "Gray 70"
constexpr int32 kLineColor = 18;       // "Blue"
constexpr int32 kMarkColor = 20;       // "Dark Blue"
constexpr uint8 kUpArrow = 12;
constexpr uint8 kDownArrow = 14;
constexpr int32 kTextInset = 3;

}  // namespace

GActionProcessorDef::GActionProcessorDef(GActionProcessorController* controller)
    : controller(controller), rows(0, 10) {
    rows.setOwnership(CmContainer::kShares);
    if (controller) {
        controller->addReference();
        controller->attachDependent(this);
    }
}

GActionProcessorDef::~GActionProcessorDef() {
    // The value of a "Details" edit still open names this definition as its
    // target: it forgets it now.
    FObject::signalChange(UValue::kDestroyed);
    if (controller) {
        // Detach before dropping the reference: this may be the last one, and the controller must
        // still exist to be detached from.
        controller->detachDependent(this);
        controller->dropReference();
        controller = nullptr;
    }
    rows.removeAll();
}

// The index one past the last action, which is the view's empty row, gives null like any other row
// out of range. Callers rely on this instead of testing for that row themselves.
GAction* GActionProcessorDef::getActionAt(int32 row) const {
    if (row < 0 || row >= rows.getCount())
        return nullptr;
    CmObject* element = rows.at(row);
    return element && element->isOfClass(GAction::kClassName, true) ? static_cast<GAction*>(element)
                                                                    : nullptr;
}

bool GActionProcessorDef::rebuildRows() {
    // The edit goes first: objectUpdated stores its text in whichever action stands at the focus
    // row, and after the refill that could be a different one.
    if (matrixView)
        matrixView->setEditControl(nullptr, false);
    // The comparison below is by address. Without the extra references a freed action's address
    // could be reused by a new one, and changed rows would pass as the same.
    std::vector<CmObject*> old;
    for (int32 i = 0; i < rows.getCount(); i++) old.push_back(rows.at(i));
    // The old actions stay alive until the comparison below.
    for (CmObject* action : old) action->addReference();
    rows.removeAll();

    CmObjectFilter* filter = controller ? controller->getFilter() : nullptr;
    GActionProcessor* processor = controller ? controller->getProcessor() : nullptr;
    int32 newCurrent = -1;
    if (processor) {
        int32 executed = 0;
        IActionIterator* walk = processor->createIterator(controller->getSelectedBranch());
        while (!walk->isDone()) {
            GAction* action = walk->nextAction();
            if (!action || (filter && !action->acceptVisitor(*filter, 0)))
                continue;
            rows.add(action);
            // Counts only actions the filter accepted, so currentRow is an index into the visible
            // rows. With five actions, the first three done, it becomes 2; if the filter hides one
            // of those three, it becomes 1. With none done it is -1.
            if (action->getState() == ActionState::kDone)
                executed++;
        }
        walk->dropReference();
        newCurrent = executed - 1;
    }

    bool sameRows = int32(old.size()) == rows.getCount();
    for (int32 i = 0; sameRows && i < rows.getCount(); i++) sameRows = old[size_t(i)] == rows.at(i);
    for (CmObject* action : old) action->dropReference();
    // A view that does not yet have the row count for these actions must be set up even if the
    // actions themselves are unchanged, for example when it is attached to a definition already
    // filled. The extra row is the empty one at the end.
    bool viewBehind = matrixView && matrixView->getRowCount() != rows.getCount() + 1;
    if (newCurrent == currentRow && sameRows && !viewBehind)
        return false;
    currentRow = newCurrent;
    if (matrixView) {
        matrixView->setRowCount(rows.getCount() + 1);
        matrixView->scrollToCell(-1, currentRow);
    }
    return true;
}

void GActionProcessorDef::objectUpdated(CmObject* changed, int32 message) {
    if (controller && changed == controller) {
        if (message == GActionProcessorController::kSelectNext ||
            message == GActionProcessorController::kSelectPrevious)
            return;
        if (!matrixView || !matrixView->isOpen())
            return;
        // A new selection redraws even with identical rows, because the position line depends on
        // whether the active branch is shown.
        if (rebuildRows() || message == GActionProcessorController::kSelectionChanged)
            matrixView->redrawRow(-1);
        return;
    }
    if (changed && changed->isOfClass(UValue::kClassName, true)) {
        auto* value = static_cast<UValue*>(changed);
        // Values other than the "Details" text edit end here too; the base class hears of neither
        // values nor the controller.
        if (value->getTag() != kDetailsTag || !value->isOfClass(UStringValue::kClassName, true) ||
            !matrixView)
            return;
        // The edit's value does not say which row it belongs to, so the focus row decides.
        if (GAction* action = getActionAt(matrixView->getFocusRow())) {
            String text = static_cast<UStringValue*>(value)->getString();
            action->setDescription(text.chars16());
        }
        return;
    }
    UMatrixDef::objectUpdated(changed, message);
}

bool GActionProcessorDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) {
    if (GAction* action = getActionAt(row)) {
        UMatrixClient* grid = matrixView ? matrixView->getGrid() : nullptr;
        // The tint marks keyboard focus, which is why focusChanged invalidates the view both on
        // gaining and on losing it.
        if (grid && grid->hasFocus())
            if (UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme)) {
                UColor fill(scheme->getColor(kListBackground));
                fill.adjustBrightness(0.95);
                port.setBrush(UBrush(fill));
                port.paintRect(cell);
            }
        UFont font(port.getFont());
        bool executed = action->getState() == ActionState::kDone;
        if (executed && matrixView)
            font.setColor(getColor(kForeColor));
        else if (!executed)
            font.setColor(UColor(kUndoneTextColor));
        port.setFont(font);

        String text;
        int32 alignment = getCellText(column, row, text);
        if (!text.isEmpty())
            port.drawStringInRect(text.chars16(), cell, alignment, kTextInset);
    }
    drawPosition(port, cell, column, row);
    return true;
}

// Clears the text first, so the empty last row and unknown columns return an empty string whatever
// the caller passed in.
int32 GActionProcessorDef::getCellText(int32 column, int32 row, String& text) const {
    text.assignText16(u"");
    GAction* action = getActionAt(row);
    if (!action)
        return 1;
    switch (column) {
        case kNumber: {
            char number[16];
            std::snprintf(number, sizeof number, "%d", row + 1);
            text.assignText8(number);
            return 2;
        }
        case kAction:
            text = action->getTitle();
            return 1;
        case kTime:
            action->getTime().toString(text, 1);
            return 1;
        case kState: {
            int32 state = action->getState();
            text.assignText16(state == ActionState::kDone     ? EditHistoryTexts::executed()
                              : state == ActionState::kUndone ? EditHistoryTexts::undone()
                                                              : u"~~~");
            // More than one follower means the history forks after this action; with three, the
            // state text gets " - Br: 3" appended.
            int32 followers = action->countFollowers();
            if (followers > 1) {
                char branches[32];
                std::snprintf(branches, sizeof branches, " - Br: %d", followers);
                text.appendText8(branches);
            }
            return 1;
        }
        case kDetails:
            if (!action->getDescription(text))
                text.assignText16(u"");
            return 1;
        default:
            return 1;
    }
}

void GActionProcessorDef::drawPosition(UDrawPort& port, const URect& cell, int32 column,
                                       int32 row) {
    if (!controller || !controller->getProcessor() || !controller->isActiveBranchShown())
        return;
    // Both rows at the boundary draw the line on their shared edge, so redrawing either one alone
    // restores its part. With currentRow -1 no row is the lower case and row 0 draws it along its
    // top.
    bool lower = row == currentRow;
    if (!lower && row != currentRow + 1)
        return;
    int32 y = lower ? cell.bottom : cell.top;
    UPen pen{UColor(kLineColor)};
    pen.width = 2;
    port.setPen(pen);
    port.moveTo(UPoint(cell.left - 1, y));
    port.lineTo(UPoint(cell.right + 1, y));
    if (column != kNumber)
        return;
    int32 h = (cell.bottom - cell.top) / 2;
    // Each row draws half of a marker pointing right. With rows 20 high meeting at y 40, h is 10:
    // the current row fills from y 30 to 40, the next from 40 to 50, and both have their tip at
    // left + 10. The fourth point closes the outline.
    UPolygon triangle(4);
    triangle.addPoint(Point(cell.left, y));
    triangle.addPoint(Point(cell.left + h, y));
    triangle.addPoint(Point(cell.left, lower ? y - h : y + h));
    triangle.addPoint(Point(cell.left, y));
    port.resetBrush(kMarkColor);
    port.fillPolygon(triangle);
}

bool GActionProcessorDef::editCell(const URect& cell, int32 column, int32 row, bool byKeyboard) {
    if (column == kDetails) {
        // A single click on "Details" is declined and does not step the history; a double click on
        // the empty last row is accepted but opens no edit.
        if (!byKeyboard && !EditHistoryInput::isDoubleClick())
            return false;
        if (GAction* action = getActionAt(row))
            if (matrixView) {
                String text;
                if (!action->getDescription(text))
                    text.assignText8("");
                matrixView->createTextEditControl(cell, text.chars16(), this, kDetailsTag, 1);
            }
        return true;
    }
    if (!controller || !controller->getProcessor() || byKeyboard || !matrixView ||
        !controller->isActiveBranchShown())
        return false;
    int32 target = row;
    for (;;) {
        // A negative target stands for the last row, which is looked up on each pass because the
        // row count can change while events are delivered. Choosing that empty row redoes
        // everything.
        int32 r = target < 0 ? matrixView->getRowCount() - 1 : target;
        // This guard is required: moveTo takes a step before it tests for the goal, so calling it
        // when already in place would redo one action too many.
        if (currentRow != r - 1)
            moveTo(r);
        if (!EditHistoryInput::flushEvents() || EditHistoryInput::heldButtons() == 0)
            return true;
        // The dialog may have gone while the events were delivered.
        if (!matrixView || !controller->getProcessor())
            return true;
        target = rowUnderMouse(target);
    }
}

void GActionProcessorDef::moveTo(int32 row) {
    GActionProcessor* processor = controller->getProcessor();
    processor->setBatchMode(true);
    // Goal and direction are fixed before the first step, since stepping can lead to a rebuild
    // that changes rows and currentRow. With actions 0 to 4 and currentRow 2, row 1 has action 0
    // as its goal and undoes 2 and 1. The empty row has no goal and redoes until redo fails.
    GAction* action = getActionAt(row);
    GAction* goal = action ? action->getParentAction() : nullptr;
    bool undo = row - 1 < currentRow;
    for (;;) {
        bool stepped = undo ? processor->undo() : processor->redo();
        if (!stepped || processor->getUndoAction() == goal)
            break;
    }
    processor->setBatchMode(false);
}

// Inside the client area but on no row, the answer is -1; at or above its top edge and within its
// width, it is row 0. Elsewhere the old target stays, so moving sideways off the list changes
// nothing.
int32 GActionProcessorDef::rowUnderMouse(int32 target) {
    UPoint mouse;
    if (!matrixView->getMousePosition(mouse))
        return target;
    int32 column = -1, row = -1;
    if (matrixView->getCellRect(mouse, &column, &row) && row >= 0)
        return row;
    URect client;
    if (!matrixView->getClientFrame(client))
        return target;
    if (client.containsPoint(mouse))
        return -1;
    if (mouse.v <= client.top && mouse.h >= client.left && mouse.h <= client.right)
        return 0;
    return target;
}

bool GActionProcessorDef::onKeyDown(const UKeyCode& key) {
    if (key.modifiers != 0 || !controller)
        return false;
    const char* name = key.virtualKey == kUpArrow     ? "performUndo"
                       : key.virtualKey == kDownArrow ? "performRedo"
                                                      : nullptr;
    UValue* value = name ? controller->getValue(name) : nullptr;
    if (!value)
        return false;
    // With another branch shown the key is still consumed, but no step is taken.
    if (controller->isActiveBranchShown()) {
        value->setValueAndPerform(1);
        // Back to 0, so that the next key press sets the value to 1 as a change again.
        value->setValue(0);
    }
    return true;
}

void GActionProcessorDef::setMatrixView(UMatrixView* view) {
    UMatrixDef::setMatrixView(view);
    if (view && view->getGrid())
        view->getGrid()->setWantsFocus(true);
}

void GActionProcessorDef::viewAttached(bool attached) {
    if (attached)
        rebuildRows();
}

void GActionProcessorDef::focusChanged(bool hasFocus) {
    if (!matrixView)
        return;
    if (hasFocus)
        if (UWindow* window = matrixView->getWindow())
            window->setFocusView(matrixView->getGrid());
    matrixView->invalidate();
}

}  // namespace Kestrovan
