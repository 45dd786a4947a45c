#include "gui/lists/ucolumnview.h"

#include "gui/core/uscheme.h"
#include "gui/graphics/ufont.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/views/udrawport.h"

namespace Kestrovan {

namespace {

// The scheme's "column" font.
constexpr int32 kColumnFont = 11;

}  // namespace

UColumnView::UColumnView(const URect& frame, UColumnList* columns, UView* content)
    : UView(frame, nullptr), content(content) {
    setColumnList(columns);
}

UColumnView::~UColumnView() {
    if (columnList && !setupName.isEmpty())
        columnList->storeSetup(setupName.chars8());
    setColumnList(nullptr);
}

void UColumnView::setColumnList(UColumnList* columns) {
    if (columns == columnList)
        return;
    if (columns) {
        columns->addReference();
        columns->attachDependent(this);
    }
    if (columnList) {
        columnList->detachDependent(this);
        columnList->dropReference();
    }
    columnList = columns;
    invalidate();
}

void UColumnView::restoreSetup(const char* name) {
    setupName = String(name ? name : "");
    if (columnList && !setupName.isEmpty() && columnList->restoreSetup(setupName.chars8()))
        columnList->signalChange(1);
}

void UColumnView::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == columnList) {
        invalidate();
        return;
    }
    UView::objectUpdated(changed, message);
}

void UColumnView::drawContent(const URect& update) {
    UScheme* scheme = getScheme();
    if (!scheme)
        scheme = UScheme::getCurrent(UScheme::mainScheme);
    if (columnList && scheme) {
        UDrawPort port(this);
        port.setFont(scheme->getFont(kColumnFont));
        // The header follows the content sideways.
        int32 x = content ? content->getFrame().left : 0;
        int32 height = getHeight();
        int32 visible = columnList->countVisibleColumns();
        for (int32 i = 0, shown = 0; i < columnList->getCount(); i++) {
            UColumn* column = columnList->getColumnAt(i);
            if (!column->isVisible())
                continue;
            bool last = ++shown == visible;
            URect cell(x, 0,
                       last ? std::max(x + column->getWidth(), getWidth()) : x + column->getWidth(),
                       height);
            x += column->getWidth();
            if (cell.right < update.left || cell.left > update.right)
                continue;
            scheme->drawColumnHeaderFrame(port, cell);
            scheme->drawColumnHeaderTitle(port, cell, column->getTitle().chars16());
        }
    }
    UView::drawContent(update);
}

}  // namespace Kestrovan
