/*
 * Draws a row of equally wide tabs and keeps the selected index in step with an optional value.
 * layoutTabs computes the tab width and area once the window is open; drawing and hit testing then
 * rely on these. A click goes through setActiveIndex to the value, and a change of the value comes
 * back through objectUpdated. The pane list holds references that are handed over in addView and
 * released by the destructor.
 */
#include "gui/views/utabview.h"

#include "components/fmessage.h"
#include "gui/core/uelementmakers.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uformatstring.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/upanetabs.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

UFont schemeFont(UScheme* scheme, const char* name) {
    if (!scheme)
        return UFont();
    // Returns a copy, so callers can change its style and colour without touching the scheme's
    // font.
    return UFont(scheme->getFont(UScheme::findFont(name)));
}

}  // namespace

UTabView::UTabView(const URect& frame, uint32 style) : UView(frame, nullptr), style(style) {
    // The list itself does not manage the panes' references; the destructor releases them
    // explicitly.
    panes.setOwnership(CmContainer::kPointsOnly);
    if (style & kSkipResize)
        tabFlags |= kSkipResizeFlag;
    if (style & kRespectValue)
        tabFlags |= kFollowValue;
    bounds = URect(0, 0, frame.getWidth(), frame.getHeight());
}

UTabView::UTabView(const UTabView& source, CopyTag)
    : UView(source, UView::CopyTag()),
      style(source.style),
      tabFlags(source.tabFlags),
      tabWidth(source.tabWidth),
      fixedTabWidth(source.fixedTabWidth),
      tabArea(source.tabArea),
      activeIndex(source.activeIndex),
      active(source.active) {
    frame = source.frame;
    bounds = source.bounds;
    // Together with the next line this keeps the open state of the source and drops only its
    // pressed and mouse-over states.
    flags = source.flags & ~uint32(kOpen | kPressed | kMouseOver);
    flags |= source.flags & kOpen;
    title = source.title;
    tooltip = source.tooltip;
    panes.setOwnership(CmContainer::kPointsOnly);
    PaneTabs::sharePanes(source.panes, panes);
    if (source.value) {
        value = source.value;
        // The copy registers with the same value under its own reference, so both tab views follow
        // one selection.
        value->addReference();
        value->attachDependent(this);
    }
}

UTabView::~UTabView() {
    // A child that is also a pane loses the pane's reference here and the
    // child's with the child list (the view's destructor).
    for (int32 i = 0; i < children.getCount(); i++) {
        CmObject* child = children.at(i);
        if (panes.containsIdentical(child)) {
            panes.remove(child);
            child->dropReference();
        }
    }
    PaneTabs::releasePanes(panes);
    PaneTabs::releaseValue(value, this);
}

CmObject* UTabView::clone() const {
    return new UTabView(*this, CopyTag());
}

void UTabView::raiseMaximum() {
    // Indices start at 0, so three panes need a maximum of 2. A larger maximum is left as it is.
    if (value && value->getMax() < panes.getCount() - 1)
        value->setMax(panes.getCount() - 1);
}

void UTabView::setValue(UValue* newValue) {
    PaneTabs::releaseValue(value, this);
    if (!newValue)
        return;
    // Raised before the index and the value are matched, so that the index of the last pane lies
    // within the range.
    if (newValue->getMax() < panes.getCount() - 1)
        newValue->setMax(panes.getCount() - 1);
    // With kFollowValue the tabs take over what the value holds; otherwise the value receives the
    // current index. The tab view registers as a dependent only afterwards, so this first write is
    // not reported back to it.
    if (tabFlags & kFollowValue)
        setActiveIndex(newValue->getValue());
    else if (activeIndex >= 0)
        newValue->setValue(activeIndex);
    value = newValue;
    value->addReference();
    value->attachDependent(this);
}

void UTabView::setActiveIndex(int32 index) {
    // Stored before the value is told: when the value notifies its dependents, objectUpdated finds
    // the same index and stops there instead of setting it again. The index is not checked against
    // the panes; one out of range leaves no tab drawn as selected.
    activeIndex = index;
    if (value)
        value->setValueAndPerform(index);
}

void UTabView::getTabRect(int32 index, URect& rect) const {
    // With the area starting at 0 and a width of 80, tab 2 runs from 160 to 240.
    rect.left = tabArea.left + index * tabWidth;
    rect.top = tabArea.top;
    rect.right = rect.left + tabWidth;
    rect.bottom = tabArea.bottom;
}

bool UTabView::addView(UView* pane) {
    if (!pane)
        return false;
    panes.add(pane);
    // Panes do not become children, so while the tab view has none, adding a further pane selects
    // the first tab again.
    if (children.getCount() == 0 && !(tabFlags & kFollowValue))
        setActiveIndex(0);
    layoutTabs();
    raiseMaximum();
    return true;
}

bool UTabView::removeView(UView* pane) {
    panes.remove(pane);
    return true;
}

int32 UTabView::measureTitle(const char16* text, const UFont& font) {
    return text && *text ? measureStringWidth(font, text) : 0;
}

void UTabView::layoutTabs() {
    if (!isWindowOpen())
        return;
    UScheme* scheme = getScheme();
    if (fixedTabWidth > 0) {
        tabWidth = fixedTabWidth;
    } else {
        // Measured in bold because the selected tab is drawn bold: any title must fit when its tab
        // is chosen, without the widths changing.
        UFont bold = schemeFont(scheme, "tab");
        bold.setStyleBits(UFont::kBold);
        int32 widest = 0;
        for (int32 i = 0; i < panes.getCount(); i++) {
            int32 w = measureTitle(getPane(i)->getTitle(), bold);
            if (w > widest)
                widest = w;
        }
        tabWidth = PaneTabs::tabWidth(widest, 18, panes.getCount(), getWidth());
    }
    // Without a scheme the height is 0, and then no click can hit a tab.
    const int32 height = scheme ? scheme->getMetric(UScheme::findMetric("tabheight")) : 0;
    tabArea = URect(0, 0, getWidth(), height);
}

void UTabView::drawContent(const URect&) {
    UDrawPort port(this);
    drawTabs(port);
}

void UTabView::drawTabs(UDrawPort& port) {
    UScheme* scheme = getScheme();
    UFont font = schemeFont(scheme, "tab");
    if (scheme)
        font.setColor(scheme->getColor(UScheme::findColor("labelcolor")));
    URect savedClip;
    port.getClipRect(savedClip);
    URect tab(tabArea.left, tabArea.top, tabArea.left + tabWidth, tabArea.bottom);
    for (int32 i = 0; i < panes.getCount(); i++) {
        // Each tab is its own clip, so a long title cannot run into its neighbour; the caller's
        // clip is put back after the loop.
        port.setClipRect(tab);
        const bool selected = i == activeIndex;
        if (scheme)
            scheme->drawElement(port, tab, selected ? kSelectedTabElement : kTabElement, nullptr);
        // One font serves the whole row, so bold must be taken off again for the tabs after the
        // selected one.
        if (selected)
            font.setStyleBits(UFont::kBold);
        else
            font.clearStyle(UFont::kBold);
        port.setFont(font);
        PaneTabs::drawTitle(port, getPane(i)->getTitle(), tab, tab.getWidth());
        tab.offset(tabWidth, 0);
    }
    port.setClipRect(savedClip);
}

bool UTabView::onMouseDown(const Point& where) {
    // A disabled value blocks the selection, but the click still counts as handled.
    if (value && !value->isEnabled())
        return true;
    if (panes.getCount() == 0)
        return false;
    for (int32 i = 0; i < panes.getCount(); i++) {
        URect tab;
        getTabRect(i, tab);
        // Left and top belong to the tab, right and bottom do not: with a width of 80, a click at
        // 80 hits tab 1 and not tab 0.
        if (where.h >= tab.left && where.h < tab.right && where.v >= tab.top &&
            where.v < tab.bottom) {
            setActiveIndex(i);
            // Needed here because setActiveIndex does not redraw, and objectUpdated sees no
            // difference once the index is stored.
            invalidate();
            return true;
        }
    }
    return false;
}

void UTabView::objectUpdated(CmObject* changed, int32) {
    if (!value || changed != value)
        return;
    const int32 current = value->getValue();
    if (current != activeIndex) {
        setActiveIndex(current);
        invalidate();
    }
}

bool UTabView::onActivate(bool isActive) {
    const int32 state = isActive ? 1 : 0;
    if (state != active) {
        active = state;
        invalidate();
    }
    return UView::onActivate(isActive);
}

void UTabView::attached(UView* parentView) {
    // The value may have changed since it was bound, so the index is read again before the
    // children are told which one is active.
    if ((tabFlags & kFollowValue) && value)
        setActiveIndex(value->getValue());
    layoutTabs();
    active = 1;
    PaneTabs::tellAttached(getFirstChild(), activeIndex);
    UView::attached(parentView);
}

}  // namespace Kestrovan

namespace Kestrovan {

namespace {

// The view builder's "multipane" element with "hideFrame".
const bool registeredTabViewMaker = [] {
    // Runs during static initialization and puts the maker into UElementMakers, so the element is
    // available without an explicit call. A width of 0 or less leaves the tabs to be sized from
    // their titles.
    UElementMakers::tabView = [](const URect& rect, int32 style, UValue* value,
                                 int32 tabWidth) -> UView* {
        auto* view = new UTabView(rect, uint32(style));
        view->setValue(value);
        if (tabWidth > 0)
            view->setTabWidth(tabWidth);
        return view;
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
