/*
 * Adds two selection commands to a context menu and carries them out when the menu reports back.
 * The "ContextMenu" message builds the items with this view as their target, and "MenuSelect"
 * later returns the chosen tag. Both work on the given bit set if there is one, otherwise on the
 * matrix view's own selection.
 */
#include "gui/lists/uselectallnoneview.h"

#include "base/bitset.h"
#include "components/fmessage.h"
#include "containers/itranslator.h"
#include "gui/core/translatedtext.h"
#include "gui/lists/umatrixview.h"
#include "gui/menus/umenu.h"

namespace Kestrovan {

namespace {

enum Tag : int32 { kSelectAllTag = 0, kSelectNoneTag = 1 };

}  // namespace

// Neither pointer is referenced, so both objects must outlive this view and its clones.
USelectAllNoneView::USelectAllNoneView(UMatrixView* view, BitSet* selection)
    : UView(view ? URect(0, 0, view->getFrame().getWidth(), view->getFrame().getHeight())
                 : URect(0, 0, 0, 0),
            nullptr),
      matrixView(view),
      selection(selection) {
    setAttachFlags(kAttachAll);
}

CmObject* USelectAllNoneView::clone() const {
    auto* copy = new USelectAllNoneView(matrixView, selection);
    // The constructor sizes the copy from the matrix view, so this view's own frame is put back
    // afterwards.
    copy->setFrame(getFrame(), false);
    return copy;
}

int32 USelectAllNoneView::handleMessage(FMessage& message) {
    if (message.isMessage("ContextMenu")) {
        auto* menu = dynamic_cast<UMenu*>(message.getObject("Menu"));
        if (!menu || !message.getObject("Where") || (!selection && !matrixView))
            return -1;
        const BitSet& set = selection ? *selection : matrixView->getSelection();
        uint32 count = set.countSet(set.getBitCount());
        uint32 total = set.getBitCount();
        if (menu->getItemCount() > 0)
            menu->addSeparator();
        // With 5 of 5 rows set only Select None is enabled; with no rows at all, both items are
        // disabled.
        if (UMenuItem* all =
                menu->addCommandItem(translatedText(u"Select All"), kSelectAllTag, this))
            all->setEnabled(count != total);
        if (UMenuItem* none =
                menu->addCommandItem(translatedText(u"Select None"), kSelectNoneTag, this))
            none->setEnabled(count != 0);
        return 2;
    }
    if (message.isMessage("MenuSelect")) {
        int64 tag = message.getInt("Tag");
        if (tag == kSelectAllTag || tag == kSelectNoneTag) {
            if (selection) {
                if (tag == kSelectAllTag)
                    selection->setAll();
                else
                    selection->clearAll();
            } else if (matrixView) {
                if (tag == kSelectAllTag)
                    matrixView->selectAll();
                else
                    matrixView->deselectAll();
            }
            // Changing a bare bit set repaints nothing by itself, so the matrix view is
            // invalidated here.
            if (matrixView)
                matrixView->invalidate();
        }
        return 1;
    }
    return 0;
}

}  // namespace Kestrovan
