/*
 * Turns clicks, wheel turns and key presses on a text field into changes of its bound value, and
 * draws the field with its arrow, title and focus ring. A click reaches onMouseDown, which opens
 * the value's own menu, a menu built from the value's texts, or a scrolling list; the open
 * functions here store a choice between beginEdit and endEdit. The drawing and layout code shares
 * the bounds rectangle, from which updateBounds has usually cut the arrow's width, so bounds must
 * be current before anything is measured or painted. The toggle and the two popup controls at the
 * end replace the click handling with their own.
 */
#include "gui/popups/uoptionmenu.h"

#include <algorithm>

#include "carbon/hithemefocus.h"
#include "components/fmessage.h"
#include "gui/controls/uswitch.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uelementmakers.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/upen.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/lists/umatrixview.h"
#include "gui/menus/umenuvalue.h"
#include "gui/menus/uvaluemenu.h"
#include "gui/popups/upopupselector.h"
#include "gui/popups/upopupstringlist.h"
#include "gui/popups/usubrectview.h"
#include "gui/values/uvalueproxy.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// Virtual keys.
constexpr uint8 kEndKey = 9, kHomeKey = 10, kUpKey = 12, kDownKey = 14, kPageUpKey = 15,
                kPageDownKey = 16, kPadPlusKey = 35, kPadMinusKey = 37;

// Without a scheme a metric counts as 0, so borders and scroll bar widths drop out of the sums
// that use them.
int32 schemeMetric(UScheme* scheme, const char* name) {
    return scheme ? scheme->getMetric(UScheme::findMetric(name)) : 0;
}

// The entry the value shows: by tag in tag mode, else by leaf index.
UMenuItem* currentEntry(UMenuValue* menuValue, UMenu* menu) {
    // Either lookup can come back without an entry when the value matches nothing in the menu, so
    // the caller tests the result.
    return menuValue->isTagMode() ? menu->findItemByTag(menuValue->getValue())
                                  : menu->getLeafItem(menuValue->getValue());
}

// Reads the text of the value's present state, so it has to be asked after the value has moved.
bool isSeparatorText(UValue* value) {
    String text;
    value->toString(text);
    return text.compareFrom(0, String(kSeparatorTitle)) == 0 && text.length() == 3;
}

// The view builder and the menu switches reach the option menus through
// these.
const bool registered = [] {
    // These assignments happen during static initialisation. The lambdas capture nothing and can
    // therefore be stored as plain functions.
    UElementMakers::optionMenu = [](const URect& rect, int32 style, UValue* value,
                                    const char16* text, int32 displayWidth,
                                    const Rect& popup) -> UView* {
        auto* menu = new UOptionMenu(rect, style, value, text, displayWidth);
        menu->setMenuRect(URect(popup));
        return menu;
    };
    UElementMakers::optionToggle = [](const URect& rect, int32 style, UValue* value,
                                      const char16* text, int32 displayWidth) -> UView* {
        return new UOptionToggle(rect, style, value, text, displayWidth);
    };
    // popupValueMenu answers with an index, where 0 is a valid first entry. Comparing with >= 0
    // keeps that choice from being taken for a dismissed menu.
    USwitchHooks::popupValueMenu = [](const Point& where, UValue* value, int32 kind, bool noMark) {
        return popupValueMenu(value, UPoint(where.h, where.v), kind != 0, noMark) >= 0;
    };
    return true;
}();

}  // namespace

// --- Construction -----------------------------------------------------------------------

UOptionMenu::UOptionMenu(const URect& frame, int32 style, UValue* value, const char16* title,
                         int32 displayWidth)
    : UTextDisplay(frame, style, value, title, displayWidth) {
    construct(title);
}

UOptionMenu::UOptionMenu() : UTextDisplay() {
    setJustification(kLeft);
}

UOptionMenu::UOptionMenu(const URect& frame, int32 style, UMenu* menu, const char16* title,
                         int32 displayWidth, bool tagMode)
    : UTextDisplay(frame, style, nullptr, title, displayWidth) {
    // The base is built without a value because the menu value is made here. The creating
    // reference is dropped only after setValue, since dropping it sooner could free the value
    // before the control has it.
    auto* menuValue = new UMenuValue(menu, tagMode);
    if ((style & kMenuFlag) && menu)
        menu->changeFlags(0x4, true);
    setValue(menuValue);
    menuValue->dropReference();
    construct(title);
    updateBounds();
}

// menuOpen is not taken from the source, as an open menu belongs to the control that was clicked.
UOptionMenu::UOptionMenu(const UOptionMenu& source, ControlCopyTag tag)
    : UTextDisplay(source, tag), menuRect(source.menuRect) {}

void UOptionMenu::construct(const char16* title) {
    // The text stands left in the field, 5 pixels in.
    setJustification(kLeft);
    // Sizing sits inside the focus test, so kNoFocus also keeps a titled control at the width it
    // was given. sizeToFit may return early, which is why updateBounds follows in every case.
    if (title && title[0] && !(style & kNoFocus)) {
        setWantsFocus(true);
        if (!(style & kNoSizeToTitle))
            sizeToFit(0, 0);
    }
    updateBounds();
}

CmObject* UOptionMenu::clone() const {
    return new UOptionMenu(*this, ControlCopyTag());
}

// --- Value and menu ---------------------------------------------------------------------

UMenuValue* UOptionMenu::getMenuValue() {
    UValue* bound = getValue();
    if (!bound)
        return nullptr;
    if (bound->isOfClass("UMenuValue", true))
        return static_cast<UMenuValue*>(bound);
    // Looks through one proxy layer, so a control bound to a proxy of a menu value still opens the
    // real menu. The pointer returned carries no reference for the caller to drop.
    if (bound->isOfClass("UValueProxy", true)) {
        UValue* subject = static_cast<UValueProxy*>(bound)->getSubject();
        if (subject && subject->isOfClass("UMenuValue", true))
            return static_cast<UMenuValue*>(subject);
    }
    return nullptr;
}

UMenu* UOptionMenu::getMenu() {
    UMenuValue* menuValue = getMenuValue();
    return menuValue ? menuValue->getUMenu() : nullptr;
}

// Target and tag are read before setValue, which may release the old value. The new menu value
// works by index, and neither the old number nor the old tag mode is carried over.
void UOptionMenu::setMenu(UMenu* menu) {
    UValue* old = getValue();
    CmObject* target = old ? old->getTarget() : nullptr;
    const int32 tag = old ? old->getTag() : 0;
    auto* menuValue = new UMenuValue(menu, false);
    menuValue->setTarget(target, tag, false);
    setValue(menuValue);
    menuValue->dropReference();
}

void UOptionMenu::getText(String& text) {
    // In title mode the field names the menu rather than the current choice. Without a menu it
    // falls back to the control's own title.
    if (isTitleMode()) {
        UMenu* menu = getMenu();
        if (menu && getMenuValue())
            text = String(menu->getTitle());
        else
            text = String(getTitle());
        return;
    }
    UValue* bound = getValue();
    // With kHideInactive a disabled value shows as an empty field, not as greyed text.
    if (!bound->isEnabled() && (style & kHideInactive)) {
        text = String(u"");
        return;
    }
    bound->toString(text);
}

// --- Opening ----------------------------------------------------------------------------

void UOptionMenu::redrawFrame() {
    // The arrow and the field's frame lie outside the content: the whole
    // frame shows whether the menu is open.
    invalidateFrame();
    if (!isUpdateDeferred())
        if (UWindow* window = getWindow())
            window->updateNow();
}

// Runs the whole popup before it returns. A missing or disabled value still answers true, so the
// click counts as handled though nothing opens.
bool UOptionMenu::onMouseDown(const Point&) {
    UValue* bound = getValue();
    if (!bound || !bound->isEnabled())
        return true;
    // The action started by a choice may remove this control or close its window. Both are held
    // until the closing redraw is done, and the control's own reference goes last because no
    // member may be touched after it.
    addReference();
    UWindow* window = getWindow();
    if (window)
        window->addReference();
    // The popup hangs from the control's bottom left corner, converted to screen coordinates.
    Point corner(0, getHeight());
    localToScreenPoint(corner);
    const UPoint where(corner.h, corner.v);
    menuOpen = 1;
    // The frame is left alone only when a bit of 0x8200 is set without kHoverLook. Style 0x8000
    // alone skips both redraws, while 0x8000 with kHoverLook keeps them.
    const bool redrawAround = !((style & 0x8200) && !(style & kHoverLook));
    if (redrawAround)
        redrawFrame();

    UMenuValue* menuValue = getMenuValue();
    // kRefreshItems and kTitleMode override kListMode, because those two are served by the menu
    // paths. A menu value without a menu that is not in list mode ends up in openValueMenu.
    const bool listMode = (style & kListMode) && !(style & (kRefreshItems | kTitleMode));
    if (menuValue && menuValue->getUMenu() && !listMode) {
        openMenuMode(menuValue, where);
    } else if (listMode && menuValue) {
        IMenuPopupSelector* own = nullptr;
        // A menu value can supply its own selector, which then runs the popup in place of
        // openList. The interface arrives with a reference that has to be dropped here.
        if (menuValue->getInterface(IMenuPopupSelector::iid, reinterpret_cast<void**>(&own)) ==
                kResultOk &&
            own) {
            own->popup(where, this);
            own->dropReference();
        } else {
            // The range is updated first because openList reads the value's minimum and maximum.
            if (menuValue->getUMenu())
                menuValue->updateRange();
            openList(menuValue, where);
        }
    } else if (listMode) {
        openList(nullptr, where);
    } else {
        openValueMenu(where);
    }

    menuOpen = 0;
    // A hover-look control is redrawn only if it is still hovered. That is asked afresh, since the
    // mouse may have left or the action may have disabled the value meanwhile.
    if (!(style & kHoverLook) || isHovered()) {
        if (redrawAround)
            redrawFrame();
    }
    if (window)
        window->dropReference();
    dropReference();
    return true;
}

// The menu is held for the whole call because the action may give the value another one.
// updateMenuState and popupEnded form a pair around the popup and run whether or not something is
// chosen.
void UOptionMenu::openMenuMode(UMenuValue* menuValue, const UPoint& where) {
    UMenu* menu = menuValue->getUMenu();
    menu->addReference();
    menuValue->updateMenuState();
    if (style & kRefreshItems)
        menu->canSelect();
    UMenuItem* checked = nullptr;
    int32 preselect = UMenu::kNoPreselection;
    if (!isTitleMode()) {
        menuValue->updateRange();
        checked = currentEntry(menuValue, menu);
        if (menuValue->isTagMode())
            preselect = menuValue->getValue();
        // After this test, checked is set only if the tick was placed here. An entry that was
        // ticked already is forgotten, so the cleanup after the popup cannot remove a tick that
        // belongs to the menu.
        if (checked && !checked->isChecked())
            checked->setChecked(true);
        else
            checked = nullptr;
    }
    UMenuItem* chosen = nullptr;
    int32 tag = 0;
    const int32 index = menu->popup(Point(where.h, where.v), -1, &tag, preselect, &chosen, this);
    // The borrowed tick is removed before the choice is performed, so the action finds the menu as
    // it was.
    if (checked)
        checked->setChecked(false);
    if (index >= 0) {
        menuValue->beginEdit();
        // Index and tag are separate numbers: choosing the third entry, tagged 700, stores 700 in
        // tag mode and 2 otherwise.
        menuValue->setValueAndPerform(menuValue->isTagMode() ? tag : index);
        menuValue->endEdit(true);
    }
    menuValue->popupEnded();
    menu->dropReference();
}

// Builds a temporary menu by stepping the value through its whole range and asking it for the text
// of each state. Exactly one entry is requested per state, which lets the chosen index be turned
// back into a value by adding the minimum.
void UOptionMenu::openValueMenu(const UPoint& where) {
    UValue* bound = getValue();
    auto* menu = new UMenu(nullptr, 0x440 | ((style & kMenuFlag) ? 0x4 : 0));
    CmObject* target = bound->getTarget();
    // The target is held because the action performed by the choice could otherwise release it
    // during the call.
    if (target)
        target->addReference();
    const int32 start = bound->getValue();
    const int32 minimum = bound->getMin();
    int32 preselect = UMenu::kNoPreselection;
    // Notification stays off while the states are tried, so observers don't see values nobody
    // chose. The starting value must be back before it is turned on again.
    bound->enableNotification(false);
    for (int32 state = minimum; state <= bound->getMax(); state++) {
        bound->setValue(state);
        String text;
        bound->toString(text);
        // The command number is the state plus 1, so a range from -1 to 3 gives the numbers 0 to
        // 4. In title mode the entries share the number 0, and none is ticked or preselected.
        UMenuItem* entry =
            menu->addCommandItem(text.chars16(), isTitleMode() ? 0 : state + 1, nullptr);
        if (!isTitleMode() && entry && state == start) {
            entry->setChecked(true);
            preselect = state + 1;
        }
    }
    bound->setValue(start);
    bound->enableNotification(true);
    UMenuItem* chosen = nullptr;
    int32 tag = 0;
    const int32 index = menu->popup(Point(where.h, where.v), -1, &tag, preselect, &chosen, this);
    if (index >= 0) {
        bound->beginEdit();
        // With a minimum of -1, index 2 stands for the value 1. Choosing the current value again
        // performs nothing, except in title mode, where the entries act as commands and have to
        // work each time.
        if (isTitleMode() || minimum + index != bound->getValue())
            bound->setValueAndPerform(minimum + index);
        bound->endEdit(true);
    }
    menu->dropReference();
    if (target)
        target->dropReference();
}

// Fills a string list and runs it in a popup selector. The menu value may be null, in which case
// the rows come from the bound value alone.
void UOptionMenu::openList(UMenuValue* menuValue, const UPoint& where) {
    if (!UPopupStringList::maker)
        return;
    UValue* bound = getValue();
    // The width comes from menuRect, then from the display width, then from the control itself.
    // With an empty menuRect, a display width of 80 and a 15 pixel scroll bar, the list is 95 wide
    // and 100 high.
    int32 width = menuRect.getWidth();
    if (width <= 0)
        width = getDisplayWidth() > 0 ? getDisplayWidth() : getWidth();
    int32 height = menuRect.getHeight();
    if (height <= 0)
        height = 100;
    width += schemeMetric(displayScheme(), "scrollbarwidth");
    UPopupStringList* list = UPopupStringList::maker(URect(0, 0, width, height), 0x20000012);
    if (!list)
        return;
    list->removeAll();
    int32 current = -1;
    UMenu* menu = menuValue ? menuValue->getUMenu() : nullptr;
    // Tags need not be consecutive, so stepping the value from minimum to maximum would give rows
    // the menu doesn't have. In tag mode row i is therefore leaf item i, and if several entries
    // carry the current tag the first is selected.
    const bool byTags = menuValue && menuValue->isTagMode() && menu;
    if (byTags) {
        for (int32 i = 0; i < menu->countLeafItems(); i++) {
            UMenuItem* entry = menu->getLeafItem(i);
            list->addString(entry->getTitle());
            if (entry->getItemTag() == bound->getValue() && current < 0)
                current = i;
        }
    } else {
        // The value itself is stepped to get the texts, so it is silenced first and restored
        // before notification returns.
        const int32 start = bound->getValue();
        bound->enableNotification(false);
        for (int32 state = bound->getMin(); state <= bound->getMax(); state++) {
            bound->setValue(state);
            String text;
            bound->toString(text);
            list->addString(text.chars16());
        }
        bound->setValue(start);
        bound->enableNotification(true);
        // Rows count from 0 and values from the minimum: with a minimum of 1 the value 4 is row 3,
        // and choosing row 3 gives 4 again.
        current = start - bound->getMin();
    }
    if (current >= 0)
        list->selectRow(current);
    int32 row = current, column = -1;
    UMatrixPopupSelector selector(list->getListView(), this);
    // The left and top of menuRect shift the list from the control's lower corner; its width and
    // height were used for the size.
    const UPoint at(where.h + menuRect.left, where.v + menuRect.top);
    if (selector.popup(at, &row, &column, 0) && row >= 0) {
        int32 chosen = bound->getMin() + row;
        if (byTags) {
            UMenuItem* entry = menu->getLeafItem(row);
            chosen = entry ? entry->getItemTag() : bound->getValue();
        }
        // The row already selected is performed again when it is chosen, unlike the current entry
        // in openValueMenu.
        bound->beginEdit();
        bound->setValueAndPerform(chosen);
        bound->endEdit(true);
    }
    delete list;
}

// Outside the shape, a hover-look control lets the click go by. Other controls answer true even
// with a disabled value, when nothing opens.
bool UOptionMenu::onMouseDownOutsideShape(const Point& where) {
    if (style & kHoverLook)
        return false;
    if (getValue() && getValue()->isEnabled())
        onMouseDown(where);
    return true;
}

// --- Wheel and keys ---------------------------------------------------------------------------

int32 UOptionMenu::handleMessage(FMessage& message) {
    // Wheel messages end here with 1 even when they change nothing, so the base class sees only
    // the other messages.
    if (!message.isMessage("Wheel"))
        return UTextDisplay::handleMessage(message);
    UValue* bound = getValue();
    int64 axis = 0, distance = 0;
    message.getInt("Axis", axis);
    message.getInt("Distance", distance);
    if (axis == 2 || !bound || !bound->isEnabled() || isTitleMode())
        return 1;
    // Only the sign of the distance counts, so a message moves the value one step however large it
    // is. A distance of 3 becomes -3 and decrements, but for kInvertedWheelKind it stays 3 and
    // increments.
    if (bound->getKindCode() != int32(UValue::kInvertedWheelKind))
        distance = -distance;
    if (distance < 0) {
        bound->decrement();
        // The text is tested after the step, and a separator is passed by a second step in the
        // same direction.
        if (isSeparatorText(bound))
            bound->decrement();
    } else {
        bound->increment();
        if (isSeparatorText(bound))
            bound->increment();
    }
    return 1;
}

// False leaves the key to others: in title mode, with a missing or disabled value, with a modifier
// held, or for a key not listed. A listed key answers true even if the value is already at its
// limit. The page keys move one step, like the arrows.
bool UOptionMenu::onKeyDown(const UKeyCode& key) {
    UValue* bound = getValue();
    if (isTitleMode() || !bound || !bound->isEnabled() || key.modifiers != 0)
        return false;
    int32 direction = 0;
    bool toEnd = false;
    switch (key.virtualKey) {
        case kUpKey:
        case kPageUpKey:
        case kPadMinusKey:
            direction = -1;
            break;
        case kDownKey:
        case kPageDownKey:
        case kPadPlusKey:
            direction = 1;
            break;
        case kHomeKey:
            direction = -1;
            toEnd = true;
            break;
        case kEndKey:
            direction = 1;
            toEnd = true;
            break;
        default:
            return false;
    }
    // A tag-mode menu value steps through its (refreshed) menu as the wheel
    // does: value +- 1 could be a tag the menu does not offer.
    UMenuValue* menuValue = getMenuValue();
    if (menuValue && menuValue->isTagMode() && menuValue->getUMenu()) {
        UMenu* menu = menuValue->getUMenu();
        // The menu is brought up to date although it is not shown, and popupEnded closes that
        // again before returning.
        menuValue->updateMenuState();
        if (toEnd) {
            const int32 count = menu->countLeafItems();
            for (int32 i = 0; i < count; i++) {
                // Searches inwards from the chosen end and stops at the first real entry. With 5
                // items, End tries index 4, then 3 if 4 is a separator.
                UMenuItem* entry = menu->getLeafItem(direction < 0 ? i : count - 1 - i);
                if (entry && !entry->isSeparator()) {
                    if (entry->getItemTag() != menuValue->getValue())
                        menuValue->setValueAndPerform(entry->getItemTag());
                    break;
                }
            }
        } else if (direction < 0) {
            menuValue->decrement();
        } else {
            menuValue->increment();
        }
        menuValue->popupEnded();
        return true;
    }
    // The new value is clamped to the range and performed only if it differs. At a maximum of 5,
    // the down key computes 6, gets 5 and performs nothing.
    int32 next = bound->getValue();
    if (toEnd)
        next = direction < 0 ? bound->getMin() : bound->getMax();
    else if (direction < 0)
        next = std::max(next - 1, bound->getMin());
    else
        next = std::min(next + 1, bound->getMax());
    if (next != bound->getValue())
        bound->setValueAndPerform(next);
    return true;
}

// --- Layout ------------------------------------------------------------------------------

int32 UOptionMenu::getArrowWidth() const {
    if (style & kSmallLook)
        return kSmallArrowWidth;
    return (style & kThemeLook) ? kThemeArrowWidth : kArrowWidth;
}

void UOptionMenu::updateBounds() {
    // In these looks the content covers the whole frame, and a hover arrow is painted over it. In
    // the others the arrow's strip lies to the right of bounds, and code that needs both adds
    // getArrowWidth back.
    if (style & (kHoverLook | kTransparentLook)) {
        bounds = URect(0, 0, frame.getWidth(), frame.getHeight());
        return;
    }
    UTextDisplay::updateBounds();
    if (!(style & kNoArrow))
        bounds.right -= getArrowWidth();
}

void UOptionMenu::onSizeChanged(const URect& oldBounds) {
    // The old bounds are copied before the base class is called because it may already change
    // them.
    URect before = bounds;
    UTextDisplay::onSizeChanged(oldBounds);
    updateBounds();
    if (!(bounds == before))
        invalidate();
}

// Both arguments are ignored; the width follows from the title, and the height stays.
void UOptionMenu::sizeToFit(int32, int32) {
    if (title.isEmpty() || isTitleMode())
        return;
    UScheme* scheme = displayScheme();
    UFont titleFont;
    if (scheme)
        titleFont = UFont(
            scheme->getFont(UScheme::findFont((style & kSmallLook) ? "smalllabel" : "label")));
    int32 allowance = kArrowWidth;
    if (style & kSmallLook)
        allowance = (style & kThemeLook) ? 8 : kSmallArrowWidth;
    else if (style & kThemeLook)
        allowance = kThemeArrowWidth + 2 * schemeMetric(scheme, "datafieldborder");
    // The text width is taken from bounds, which must match the current style first.
    updateBounds();
    const int32 textWidth = bounds.getWidth() + ((style & kNoArrow) ? 0 : getArrowWidth());
    // In the plain look the allowance and the subtracted arrow cancel out. With a 60 pixel title,
    // an 80 pixel text area and an arrow of, say, 14 pixels, the control needs 60 + 80 + 14 + 6 =
    // 160.
    const int32 needed = measureStringWidth(titleFont, getTitle()) + textWidth + 6 + allowance -
                         ((style & kNoArrow) ? 0 : getArrowWidth());
    if (needed == frame.getWidth())
        return;
    URect fitted(frame);
    fitted.right = fitted.left + needed;
    // A parent is only asked, so it can arrange its other children; without one the control
    // resizes itself.
    if (UView* owner = getParent())
        owner->onChildSizeRequest(this, fitted, isOpen());
    else
        setFrame(fitted, false);
}

// --- Drawing -------------------------------------------------------------------------------

bool UOptionMenu::isHovered() {
    // A disabled value never counts as hovered, which also keeps the hover frame and arrow from
    // being drawn.
    return (getFlags() & kMouseOver) != 0 && getValue() && getValue()->isEnabled();
}

URect UOptionMenu::getArrowRect() {
    // Places the arrow inside the right edge of the frame. In a frame 100 wide it spans 86 to 99,
    // or 91 to 99 in the small look.
    if (style & kHoverLook) {
        const int32 width = (style & kSmallLook) ? 8 : 13;
        return URect(frame.getWidth() - 1 - width, 2, frame.getWidth() - 1, frame.getHeight() - 1);
    }
    // An empty rectangle means no arrow. Having both bits of 0x201 set overrides kNoArrow, and
    // drawBackground makes the same test, so the two must change together.
    if ((style & kNoArrow) && !((style & 0x201) == 0x201))
        return URect();
    URect area(bounds.right, bounds.top, bounds.right + getArrowWidth(), bounds.bottom);
    if (style & kThemeLook) {
        area.offset(3, 0);
        // With a border of 2 the inset is -1 and the area grows by a pixel on each side; with no
        // border it shrinks by one.
        area.inset(1 - schemeMetric(displayScheme(), "datafieldborder"));
    }
    return area;
}

URect UOptionMenu::getTitleRect() {
    if (title.isEmpty() || (style & UTextDisplay::kTitleRight))
        return URect();
    return URect(titleFieldEdge(), 0, frame.getWidth(), frame.getHeight());
}

int32 UOptionMenu::titleFieldEdge() {
    // The text display's background covers the text area and the arrow's
    // place beside it; the title stands beside that, never under the arrow.
    int32 edge = bounds.right;
    if (!(style & (kNoArrow | kSmallLook)))
        edge += kTextAreaWidening;
    URect arrow = getArrowRect();
    return arrow.isEmpty() ? edge : std::max(edge, arrow.right);
}

void UOptionMenu::fillField(UDrawPort& port, const URect& rect) {
    port.setBrush(getFieldBrush());
    port.paintRect(rect);
}

void UOptionMenu::drawArrow(UDrawPort& port) {
    URect area = getArrowRect();
    if (area.isEmpty())
        return;
    UScheme* scheme = displayScheme();
    if (!(style & kSmallLook)) {
        // The scheme has separate elements for the open and closed arrow, which is why onMouseDown
        // redraws when menuOpen changes.
        if (scheme)
            scheme->drawElement(port, area, menuOpen ? 10 : 9, nullptr);
    } else if (!(style & (kPlainText | kHoverLook))) {
        fillField(port, area);
    }
    UColor colour(int32(0));
    if (!getValue()->isEnabled() && scheme)
        colour = scheme->getColor(UScheme::findColor("labelcolorinactive"));
    port.setBrush(UBrush(colour));
    // The down triangle: strokes of 6, 4 and 2 pixels about the centre.
    const int32 h = area.left - 1 + area.getWidth() / 2;
    // For an area 13 wide starting at 86, h is 86 - 1 + 6 = 91, and the strokes cover 89 to 95, 90
    // to 94 and 91 to 93. The added 1 is there because a rectangle's right and bottom edges are
    // not painted.
    const int32 v = area.top + area.getHeight() / 2;
    static const int32 down[3][4] = {{-2, -1, 3, -1}, {-1, 0, 2, 0}, {0, 1, 1, 1}};
    for (const auto& stroke : down)
        port.paintRect(URect(h + stroke[0], v + stroke[1], h + stroke[2] + 1, v + stroke[3] + 1));
}

bool UOptionMenu::drawBackground(const URect&) {
    if (style & kTransparentLook)
        return true;
    if ((style & kNoArrow) && !(style & kThemeLook) && title.isEmpty())
        return true;
    UDrawPort port(this);
    // The frame, arrow and title lie outside the content area, so this port works in the control's
    // whole local space.
    port.ignoreContentOffset();
    UScheme* scheme = displayScheme();
    // The hover look has no background of its own: it gets a frame under the mouse and nothing
    // otherwise. Its arrow is left to drawContent.
    if (style & kHoverLook) {
        if (isHovered()) {
            if (style & kPlainText)
                drawLedFrame(port, getLocalRect());
            else if (scheme)
                scheme->drawElement(port, getLocalRect(), 7, nullptr);
        }
        return true;
    }
    if ((style & kThemeLook) && !(style & kSmallLook) && scheme) {
        // The frame goes around the field and the arrow together, so the arrow's width is added
        // after growing by the border. It is painted first because the arrow and the field are
        // laid over it.
        URect framed(bounds);
        const int32 border = schemeMetric(scheme, "datafieldborder");
        framed.inset(-border);
        if (!(style & kNoArrow))
            framed.right += getArrowWidth();
        if (style & kPlainText)
            drawLedFrame(port, framed);
        else
            scheme->drawElement(port, framed, getValue()->isEnabled() ? 7 : 8, nullptr);
    }
    if (!(style & kNoArrow) || (style & 0x201) == 0x201)
        drawArrow(port);
    if (!(style & kPlainText))
        fillField(port, bounds);
    if (!title.isEmpty()) {
        URect field(bounds);
        // The field passed on is widened past the arrow, so the title starts beyond it.
        field.right = titleFieldEdge();
        drawTitle(port, field);
    }
    return true;
}

void UOptionMenu::drawLedFrame(UDrawPort& port, const URect& rect) {
    port.setPen(UPen(getLedGadgetColor(displayScheme())));
    port.frameRect(rect);
}

void UOptionMenu::drawContent(const URect&) {
    if (style & (kNoContent | kTransparentLook))
        return;
    UValue* bound = getValue();
    UDrawPort port(this);
    URect field(getLocalRect());
    // With kMinimumEmpty the lowest value stands for no choice, so the field is filled but no text
    // is written.
    if ((style & kMinimumEmpty) && bound->getValue() == bound->getMin()) {
        if (!(style & kPlainText))
            fillField(port, field);
        return;
    }
    if (style & kHoverLook) {
        if (isHovered()) {
            // The arrow is measured in the whole frame while the text uses content coordinates, so
            // the arrow needs a port of its own. It is painted before the text.
            UDrawPort outer(this);
            outer.ignoreContentOffset();
            drawArrow(outer);
        }
        drawText(port, field);
        return;
    }
    if (!(style & kPlainText))
        fillField(port, field);
    drawText(port, field);
}

UFont& UOptionMenu::getTextFont() {
    // This is a reference to the base class's font, and the assignments below change that font in
    // place. A caller that needs the result for longer should copy it.
    UFont& shared = UTextDisplay::getTextFont();
    if (((style & kHoverLook) && !isHovered()) || (style & kPlainText)) {
        UScheme* scheme = displayScheme();
        // A font set on the control itself wins over the scheme's label font and is also used when
        // there is no scheme. The colour still comes from the scheme if there is one.
        if (!(ownResources & kOwnFont) && scheme)
            shared = UFont(scheme->getFont(UScheme::findFont("label")));
        else
            shared = font;
        if (scheme)
            shared.setColor(scheme->getColor(
                UScheme::findColor(getValue()->isEnabled() ? "labelcolor" : "labelcolorinactive")));
    }
    return shared;
}

bool UOptionMenu::redrawRect(const URect& rect) {
    if (style & kTransparentLook)
        return true;
    return UTextDisplay::redrawRect(rect);
}

// Entering a hover-look control only sets the mouse-over state and skips the base class, while
// leaving clears it and then calls the base class as well.
bool UOptionMenu::onMouseEnter(const Point& where) {
    if (style & kHoverLook) {
        setMouseOver(true);
        return true;
    }
    return UTextDisplay::onMouseEnter(where);
}

bool UOptionMenu::onMouseExit(const Point& where) {
    if (style & kHoverLook)
        setMouseOver(false);
    return UTextDisplay::onMouseExit(where);
}

bool UOptionMenu::drawFocus(bool focused) {
    if (!(style & kThemeLook) || !focused)
        return true;
    UDrawPort port(this);
    port.ignoreContentOffset();
    UPhysicalDrawDevice* device = port.getDevice();
    // The ring is drawn by the system straight into the context, not through the port, so the
    // port's clip has to be applied first.
    CGContextRef context = device ? (device->applyClip(), device->getContext()) : nullptr;
    if (!context)
        return true;
    const UTransform2D& t = port.getTransform();
    URect ring(bounds);
    if (!(style & kNoArrow))
        ring.right += getArrowWidth();
    // For the same reason the port's offset is added by hand; without it the ring would stand at
    // the local position instead of the control's place.
    ring.offset(t.offsetH, t.offsetV);
    HIRect rect = CGRectMake(ring.left, ring.top, ring.getWidth(), ring.getHeight());
    HIThemeDrawFocusRect(&rect, true, context, kHIThemeOrientationNormal);
    return true;
}

void UOptionMenu::onLooseFocus() {
    UWindow* window = getWindow();
    if (!window)
        return;
    Point origin;
    localToWindowPoint(origin);
    // The ring drawFocus laid around the field and its arrow, with what
    // lies a little outside it.
    URect around(bounds);
    if (!(style & kNoArrow))
        around.right += getArrowWidth();
    around.offset(origin.h, origin.v);
    // A negative inset enlarges: a span from 20 to 120 is invalidated from 10 to 130.
    around.inset(-10);
    window->invalidRect(around);
}

// --- UOptionToggle --------------------------------------------------------------------------

UOptionToggle::UOptionToggle(const URect& frame, int32 style, UValue* value, const char16* title,
                             int32 displayWidth)
    : UTextDisplay(frame, style, value, title, displayWidth) {
    // Without a value given, the toggle makes one of its own and gives up the creating reference
    // once it is bound.
    if (!value) {
        auto* onOff = new UValue();
        setValue(onOff);
        onOff->dropReference();
    }
    sizeToFit(0, 0);
    updateBounds();
}

UOptionToggle::UOptionToggle(const UOptionToggle& source, ControlCopyTag tag)
    : UTextDisplay(source, tag) {}

CmObject* UOptionToggle::clone() const {
    return new UOptionToggle(*this, ControlCopyTag());
}

bool UOptionToggle::onMouseDown(const Point&) {
    UValue* bound = getValue();
    if (!bound || !bound->isEnabled())
        return true;
    const bool bracketed = bound->isEditBracketed();
    if (bracketed)
        bound->beginEdit();
    // From the maximum the value wraps to the minimum. Below it, the plain kind jumps straight to
    // the maximum, while other kinds go up in steps, so a range of 0 to 2 runs 0, 1, 2, 0.
    if (bound->getValue() >= bound->getMax())
        bound->setValueAndPerform(bound->getMin());
    else if (bound->getKindCode() == int32(UValue::kPlainKind))
        bound->setValueAndPerform(bound->getMax());
    else
        bound->increment();
    // A bracketed value keeps its edit open until the mouse buttons are up, so the edit lasts as
    // long as the press. The redraw comes first to show the new state while the button is held,
    // and pending events are processed so the loop can see the release.
    if (bracketed) {
        redraw();
        if (UController* controller = UController::peekInstance())
            while (controller->getCurrentMouseButtons() != 0) controller->processPendingEvents();
        bound->endEdit(true);
    }
    return true;
}

// --- UOptionPopup and UPopupWindowControl -------------------------------------------------------

UOptionPopup::UOptionPopup(const URect& frame, int32 style, UValue* value, const char16* title,
                           int32 displayWidth)
    : UOptionMenu(frame, style, value, title, displayWidth) {}

// Skips the menu and list paths of the base class and leaves everything about the popup to
// openPopup, which is reached only with an enabled value.
bool UOptionPopup::onMouseDown(const Point& where) {
    if (getValue() && getValue()->isEnabled())
        return openPopup(where);
    return true;
}

// Takes over the caller's reference to the grid: none is added here, yet the destructor drops one.
// The value's range is fitted to the cells, so 12 cells give 0 to 11.
UPopupWindowControl::UPopupWindowControl(const URect& frame, const char16* title,
                                         USubRectView* grid, UValue* value)
    : UOptionMenu(frame, kNoSizeToTitle, value, title, -1), grid(grid) {
    if (grid && getValue()) {
        getValue()->setMin(0);
        getValue()->setMax(grid->getCount() - 1);
    }
}

UPopupWindowControl::~UPopupWindowControl() {
    if (grid)
        grid->dropReference();
}

bool UPopupWindowControl::onMouseDown(const Point&) {
    if (!grid)
        return true;
    // The grid opens a fixed 18 pixels below the control's top, whatever its height. A negative
    // cell means nothing was chosen.
    Point at(0, 18);
    localToScreenPoint(at);
    const int32 cell = USubRectView::trackPopup(grid, UPoint(at.h, at.v));
    if (cell >= 0 && getValue())
        getValue()->setValueAndPerform(cell);
    return true;
}

}  // namespace Kestrovan
