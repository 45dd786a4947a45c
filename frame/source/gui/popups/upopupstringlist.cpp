/*
 * Implements the option menu's list on a UStringList and puts its maker into
 * UPopupStringList::maker during static initialisation, so that users need only the slot and the
 * abstract face.
 */
#include "gui/popups/upopupstringlist.h"

#include "gui/lists/ustringlist.h"

namespace Kestrovan {

namespace {

// The option menu's list: a UStringList of the frame and style.
class StringListPopup : public UPopupStringList {
public:
    StringListPopup(const URect& frame, int32 listStyle)
        : list(new UStringList(frame, 0, listStyle, 0, nullptr)) {}
    // Gives up the reference that came with new in the constructor.
    ~StringListPopup() override { list->dropReference(); }
    StringListPopup(const StringListPopup&) = delete;
    StringListPopup& operator=(const StringListPopup&) = delete;

    UMatrixView* getListView() override { return list; }
    void removeAll() override { list->removeAll(); }
    void addString(const char16* text) override { list->addString(text); }
    void selectRow(int32 row) override {
        list->deselectAll();
        list->selectRow(row);
        list->setMarkedRow(row);
        list->scrollToCell(0, row);
    }

private:
    UStringList* list;
};

// The constant exists for its initialiser, which fills the slot as a side effect.
const bool makerRegistered = [] {
    UPopupStringList::maker = [](const URect& frame, int32 listStyle) -> UPopupStringList* {
        return new StringListPopup(frame, listStyle);
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
