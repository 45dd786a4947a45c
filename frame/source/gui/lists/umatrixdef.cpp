/*
 * Gives the answers a grid gets from a definition that overrides nothing. Focus and selection are
 * allowed, while editing, keys, drags and row texts are declined; false from the focus and
 * selection drawing leaves that work to the grid. The text and colour helpers reach the scheme and
 * the grid through matrixView, so they have an effect only once a view is set.
 */
#include "gui/lists/umatrixdef.h"

#include "gui/graphics/ucolor.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

bool UMatrixDef::drawCell(UDrawPort&, const URect&, int32, int32) {
    return true;
}

bool UMatrixDef::drawFocusCell(UDrawPort&, const URect&, int32, int32) {
    return false;
}

bool UMatrixDef::drawRowSelection(UDrawPort&, const URect&, int32) {
    return false;
}

bool UMatrixDef::editCell(const URect&, int32, int32, bool) {
    return false;
}

bool UMatrixDef::canFocusCell(int32, int32) {
    return true;
}

bool UMatrixDef::cellFocused(int32, int32, bool) {
    return true;
}

int32 UMatrixDef::getTextWidth(const String& text, int16 style) {
    if (!matrixView)
        return 0;
    UScheme* scheme = matrixView->getScheme();
    if (!scheme)
        scheme = UScheme::getCurrent(UScheme::mainScheme);
    if (!scheme)
        return 0;
    // A copy, so setting the style leaves the scheme's font unchanged.
    UFont font(scheme->getFont(UMatrixView::kListFont));
    font.setStyle(style);
    return measureStringWidth(font, text.chars16());
}

bool UMatrixDef::selectRow(int32) {
    return true;
}

bool UMatrixDef::deselectRow(int32) {
    return true;
}

// A definition that keeps the selection itself must override this, or every row counts as
// selected.
bool UMatrixDef::isRowSelected(int32) {
    return true;
}

void UMatrixDef::willSelectRow(int32) {}

// The grid stores this answer, and 0 refuses the drag.
int32 UMatrixDef::dragEnter(UDragPack*, int32, int32) {
    return 0;
}

int32 UMatrixDef::drop(UDragPack*, int32, int32) {
    return 0;
}

bool UMatrixDef::onKeyDown(const UKeyCode&) {
    return false;
}

bool UMatrixDef::mouseOverCell(int32, int32) {
    return false;
}

bool UMatrixDef::getRowText(int32, String&) {
    return false;
}

void UMatrixDef::setColor(int32 index, const UColor& colour) {
    if (UMatrixClient* grid = matrixView ? matrixView->getGrid() : nullptr)
        grid->setColor(index, colour);
}

UColor& UMatrixDef::getColor(int32 index) {
    // Shared by all callers without a grid; a colour written through this reference shows up for
    // the next one.
    static UColor none;
    UMatrixClient* grid = matrixView ? matrixView->getGrid() : nullptr;
    return grid ? grid->getColor(index) : none;
}

void UMatrixDef::setColorByName(int32 index, const char* name) {
    UScheme* scheme = matrixView ? matrixView->getScheme() : nullptr;
    if (!scheme)
        scheme = UScheme::getCurrent(UScheme::mainScheme);
    UColor colour;
    // An unknown or null name leaves the table entry as it was.
    if (scheme && name && scheme->findSkinColor(name, colour))
        setColor(index, colour);
}

}  // namespace Kestrovan
