/*
 * Handles the panes, the bound value and the tab titles for views that show one of several panes.
 * sharePanes and releasePanes are counterparts: each reference added by the first is dropped by
 * the second.
 */
#include "gui/views/upanetabs.h"

#include "components/fmessage.h"
#include "containers/cmcontainer.h"
#include "gui/graphics/uformatstring.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uview.h"

namespace Kestrovan {

namespace PaneTabs {

void sharePanes(const CmContainer& source, CmContainer& target) {
    for (int32 i = 0; i < source.getCount(); i++) {
        CmObject* pane = source.at(i);
        pane->addReference();
        target.add(pane);
    }
}

void releasePanes(CmContainer& panes) {
    while (panes.getCount() > 0) {
        CmObject* pane = panes.at(0);
        // Removed before the drop, so the list does not hold a pane that the drop may destroy.
        panes.removeAt(0);
        pane->dropReference();
    }
}

void releaseValue(UValue*& value, FObject* dependent) {
    if (!value)
        return;
    value->detachDependent(dependent);
    value->dropReference();
    value = nullptr;
}

int32 tabWidth(int32 widestTitle, int32 padding, int32 count, int32 viewWidth) {
    int32 width = widestTitle > 0 ? widestTitle + padding : 0;
    // With a widest title of 80, padding 20 and 4 tabs, 400 exceeds a view of 300, so each tab
    // gets 75. The division rounds down.
    if (count > 0 && width * count > viewWidth)
        width = viewWidth / count;
    return width;
}

void drawTitle(UDrawPort& port, const char16* title, const URect& tab, int32 width) {
    String text(title ? title : u"");
    const char16* shown = text.isEmpty() ? u"" : text.chars16();
    if (port.getStringWidth(shown) <= width) {
        port.drawStringInRect(shown, tab, 0, 0);
        return;
    }
    URect narrowed(tab.left + 2, tab.top, tab.right - 2, tab.bottom);
    UFormatString::truncateToWidth(port, text, narrowed, 0);
    port.drawStringInRect(text.isEmpty() ? u"" : text.chars16(), narrowed, 1, 0);
}

void tellAttached(UView* shown, int32 index) {
    if (!shown)
        return;
    FMessage message("SetActivePane");
    // The message lives on the stack, so the pane must not keep it after handling.
    message.setInt("Index", index);
    message.setInt("onAttach", 1);
    shown->handleMessage(message);
}

}  // namespace PaneTabs

}  // namespace Kestrovan
