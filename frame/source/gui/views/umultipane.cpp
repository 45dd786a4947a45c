/*
 * Keeps a list of panes, shows at most one of them, and draws the tab row and themed frame around
 * it. Clicks, Command-Tab, changes of the bound value and the adding or removing of panes lead to
 * setActivePane, which swaps the child view, records activeIndex and writes the index to the
 * value. layoutTabs works out tabRow and tabWidth once the window is open; drawing and hit testing
 * both read them through getTabRect. updateBounds limits bounds to the content area, so the tabs
 * lie outside it.
 */
#include "gui/views/umultipane.h"

#include "components/fmessage.h"
#include "coregraphics/hitheme.h"
#include "gui/core/uelementmakers.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/uvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/upanetabs.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr uint8 kTabKey = 2;
constexpr int32 kSizeChanged = 11;

// The builder's 'multipane' element without "hideFrame".
const bool registered = [] {
    // Set during static initialisation, so the builder needs only this hook. A tab width of 0 or
    // less is not passed on, and layoutTabs then measures the titles.
    UElementMakers::multiPane = [](const URect& rect, int32 style, UValue* value,
                                   int32 tabWidth) -> UView* {
        auto* view = new UMultiPane(rect, style);
        view->setValue(value);
        if (tabWidth > 0)
            view->setTabWidth(tabWidth);
        return view;
    };
    return true;
}();

// The port's rectangle on its device, and the device's context with the
// port's clip applied (null without a device).
HIRect onDevice(UDrawPort& port, const URect& rect) {
    Rect r(rect);
    port.getTransform().transformRect(r);
    return CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

CGContextRef contextOf(UDrawPort& port) {
    UPhysicalDrawDevice* device = port.getDevice();
    if (!device)
        return nullptr;
    // Applied on each call, because drawTabs changes the port's clip from tab to tab.
    device->applyClip();
    return device->getContext();
}

}  // namespace

UMultiPane::UMultiPane(const URect& frame, int32 style) : UView(frame, nullptr), style(style) {
    panes.setOwnership(CmContainer::kPointsOnly);
    // Style and flag bits are numbered differently, so they are translated one by one: style 0x14
    // gives paneFlags 0x3. The side of the tabs has no flag and is read from style.
    if (style & kSkipResize)
        paneFlags |= kSkipResizeFlag;
    if (style & kHideTabs)
        paneFlags |= kHideTabsFlag;
    if (style & kHideFrame)
        paneFlags |= kHideFrameFlag;
    if (style & kRespectValue)
        paneFlags |= kRespectValueFlag;
    updateBounds();
    setWantsFocus(true);
}

UMultiPane::UMultiPane(const UMultiPane& source, CloneTag)
    : UView(source, UView::CopyTag()),
      style(source.style),
      paneFlags(source.paneFlags),
      tabWidth(source.tabWidth),
      fixedTabWidth(source.fixedTabWidth),
      tabRow(source.tabRow),
      activated(source.activated) {
    // activeIndex is not copied: it stays -1, which matches a copy without children.
    flags = source.flags;
    frame = source.frame;
    bounds = source.bounds;
    title = source.title;
    tooltip = source.tooltip;
    // The copy has no children: it shares the panes (a reference of its
    // own to each) and shows none until one is activated.
    panes.setOwnership(CmContainer::kPointsOnly);
    PaneTabs::sharePanes(source.panes, panes);
    if (source.value) {
        value = source.value;
        value->addReference();
        value->attachDependent(this);
    }
}

UMultiPane::~UMultiPane() {
    // A shown pane loses the pane list's hold here and its reference with
    // the child list.
    while (UView* child = getFirstChild()) {
        // Leaves the list first, so that releasePanes below does not meet a shown pane a second
        // time.
        panes.removeElement(child);
        UView::removeView(child);
        child->dropReference();
    }
    PaneTabs::releasePanes(panes);
    PaneTabs::releaseValue(value, this);
}

CmObject* UMultiPane::clone() const {
    return new UMultiPane(*this, CloneTag());
}

UView* UMultiPane::getPane(int32 index) const {
    return index >= 0 && index < panes.getCount() ? static_cast<UView*>(panes.at(index)) : nullptr;
}

int32 UMultiPane::tabHeight() {
    UScheme* scheme = getScheme();
    return scheme ? scheme->getMetric(UScheme::findMetric("tabheight")) : 0;
}

// The maximum only grows: three panes need at least 2, and a value that already reaches 10 keeps
// it.
void UMultiPane::raiseMaximum() {
    if (value && value->getMax() < panes.getCount() - 1)
        value->setMax(panes.getCount() - 1);
}

void UMultiPane::setValue(UValue* newValue) {
    PaneTabs::releaseValue(value, this);
    if (!newValue)
        return;
    value = newValue;
    value->addReference();
    // The range is raised before the index is written, so that the last pane's index fits. The
    // view becomes a dependent last, so this write is not reported back to it.
    raiseMaximum();
    if (activeIndex >= 0)
        value->setValue(activeIndex);
    value->attachDependent(this);
}

void UMultiPane::getTabRect(int32 index, URect& rect) const {
    rect.left = tabRow.left + index * tabWidth;
    rect.top = tabRow.top;
    rect.right = rect.left + tabWidth;
    rect.bottom = tabRow.bottom;
}

// In a 300 by 200 frame with top tabs 20 high, top is 20 + 4 + 10 = 34 and the content area is (8,
// 34, 292, 192). The half tab height matches the shift that layoutTabs gives the row.
void UMultiPane::updateBounds() {
    const int32 th = tabHeight();
    const int32 width = frame.getWidth(), height = frame.getHeight();
    URect content(kMargin, kTopMargin, width - kMargin, height - kMargin);
    if (style & kTabsTop)
        content.top = th + kTopMargin;
    else if (style & kTabsBottom)
        content.bottom = height - kMargin - th;
    content.top += th / 2;
    bounds = content;
}

int32 UMultiPane::measureTitle(const char16* text, const UFont& font) {
    return text && *text ? measureStringWidth(font, text) : 0;
}

void UMultiPane::layoutTabs() {
    // addView may come here before the window is open; attached and onSizeChanged run the layout
    // again.
    if (!isWindowOpen() || (paneFlags & kHideTabsFlag))
        return;
    const int32 count = panes.getCount();
    const int32 width = frame.getWidth(), height = frame.getHeight();
    if (fixedTabWidth >= 1) {
        tabWidth = fixedTabWidth;
    } else {
        UScheme* scheme = getScheme();
        UFont bold = scheme ? UFont(scheme->getFont(UScheme::findFont("tab"))) : UFont();
        // Measured in bold because drawTabs sets the front tab's title in bold, and each tab can
        // become the front one.
        bold.setStyleBits(UFont::kBold);
        int32 widest = 0;
        for (int32 i = 0; i < count; i++)
            if (int32 w = measureTitle(getPane(i)->getTitle(), bold); w > widest)
                widest = w;
        tabWidth = widest;
    }
    // A fixed width is shared out too when the tabs do not fit.
    tabWidth = PaneTabs::tabWidth(tabWidth, fixedTabWidth >= 1 ? 0 : kTabPadding, count, width);
    const int32 th = tabHeight();
    // Three tabs of 80 in a 300 by 200 view, 20 high, start as (8, 0, 248, 20) and end up at (30,
    // 10, 270, 30); bottom tabs end up between 170 and 190.
    URect row(kMargin, 0, kMargin + count * tabWidth, th);
    if (!(style & kTabsTop))
        row = URect(kMargin, height - th, kMargin + count * tabWidth, height);
    // Centred across the view, and straddling the pane's edge: top tabs
    // move down by half their height, bottom tabs up (so they stay inside
    // the view).
    row.offset((width - row.getWidth()) / 2 - row.left, (style & kTabsTop) ? th / 2 : -(th / 2));
    tabRow = row;
}

// An index without a pane is still stored and sent to the value; the view is then empty.
void UMultiPane::setActivePane(int32 index) {
    UWindow* window = getWindow();
    if (window)
        window->setUpdateDeferred(true);
    while (UView* child = getFirstChild()) UView::removeView(child);
    if (UView* pane = getPane(index)) {
        UView::addView(pane);
        FMessage message("SetActivePane");
        message.setObject("View", pane, FMessage::kBorrow);
        message.setInt("Index", index);
        pane->handleMessage(message);
    }
    // Set before the value is told: a notification that returns through objectUpdated then finds
    // the same index and does not switch again.
    activeIndex = index;
    if (value)
        value->setValueAndPerform(index);
    if (window) {
        window->setUpdateDeferred(false);
        window->updateNow();
    }
}

bool UMultiPane::addView(UView* pane) {
    if (!pane)
        return false;
    panes.add(pane);
    // With kRespectValue nothing is shown yet; attached picks the pane by the value's number.
    if (children.getCount() == 0 && !(paneFlags & kRespectValueFlag))
        setActivePane(0);
    layoutTabs();
    raiseMaximum();
    return true;
}

bool UMultiPane::removeView(UView* pane) {
    if (!pane || !panes.containsIdentical(pane))
        return false;
    // Looked up before the removal, which shifts the indexes. If the active pane goes, the first
    // remaining one replaces it, or none when the list is empty.
    UView* active = getPane(activeIndex);
    panes.removeElement(pane);
    if (pane == active) {
        if (isShown(pane))
            UView::removeView(pane);
        setActivePane(0);
    }
    return false;
}

void UMultiPane::objectUpdated(CmObject* changed, int32) {
    if (!value || changed != value)
        return;
    const int32 current = value->getValue();
    if (current != activeIndex) {
        setActivePane(current);
        invalidateFrame();
    }
}

bool UMultiPane::onMouseDownOutsideShape(const Point& where) {
    // A disabled value blocks switching, yet the click counts as handled, whether it hit a tab or
    // not.
    if (value && !value->isEnabled())
        return true;
    for (int32 i = 0; i < panes.getCount(); i++) {
        URect tab;
        getTabRect(i, tab);
        if (tab.containsPoint(where)) {
            setActivePane(i);
            invalidateFrame();
            if (UWindow* window = getWindow())
                window->updateNow();
            return true;
        }
    }
    return false;
}

bool UMultiPane::onKeyDown(const UKeyCode& key) {
    if (key.virtualKey != kTabKey || !(key.modifiers & UKeyCode::kCommand))
        return UView::onKeyDown(key);
    const int32 count = panes.getCount();
    // Without panes there is nothing to switch to: the key is left alone.
    if (count == 0)
        return UView::onKeyDown(key);
    // The index may come from the value, anywhere in its range.
    const int64 step = (key.modifiers & UKeyCode::kShift) ? count - 1 : 1;
    // Going back adds count - 1, so with three panes 0 leads to 2. The sum is 64 bits wide because
    // an index near the int32 limit would overflow. A negative index can leave a negative
    // remainder: from -5 forwards, -4 % 3 is -1, corrected to 2.
    const int64 next = (int64(activeIndex) + step) % count;
    setActivePane(int32(next < 0 ? next + count : next));
    invalidateFrame();
    return true;
}

void UMultiPane::attached(UView* parentView) {
    // The value's pane has to be in place before tellAttached is given the first child.
    if ((paneFlags & kRespectValueFlag) && value)
        setActivePane(value->getValue());
    layoutTabs();
    activated = 1;
    PaneTabs::tellAttached(getFirstChild(), activeIndex);
    UView::attached(parentView);
}

bool UMultiPane::onActivate(bool active) {
    const int32 state = active ? 1 : 0;
    // Redraws only on a real change; activated selects the active or inactive look of the frame
    // and tabs.
    if (state != activated) {
        activated = state;
        invalidateFrame();
    }
    return UView::onActivate(active);
}

const UBrush* UMultiPane::getBackgroundColor() {
    UScheme* scheme = getScheme();
    return scheme ? &scheme->getBrush(UScheme::findColor("windowback")) : nullptr;
}

void UMultiPane::onSizeChanged(const URect& oldBounds) {
    const int32 oldTabWidth = tabWidth;
    const int32 oldWidth = oldBounds.getWidth();
    layoutTabs();
    updateBounds();
    if (tabWidth != oldTabWidth || bounds.getWidth() != oldWidth)
        invalidateFrame();
    // Every pane follows the size by its attach sides, shown or not: the
    // hidden ones join the child list for the pass only.
    int32 shown = children.getCount();
    // The hidden panes go straight into the child list, not through UView::addView, so isShown,
    // which looks at the parent, still tells them apart. They must stay behind the shown entries,
    // because they are trimmed from the end after the layout.
    for (int32 i = 0; i < panes.getCount(); i++)
        if (!isShown(getPane(i)))
            children.add(getPane(i));
    layoutChildrenByAttach(oldBounds);
    while (children.getCount() > shown) children.removeAt(children.getCount() - 1);
    signalChange(kSizeChanged);
}

void UMultiPane::sizeToFit(int32 hMargin, int32 vMargin) {
    if (paneFlags & kSkipResizeFlag) {
        UView::sizeToFit(hMargin, vMargin);
        return;
    }
    // Starts as wide as all tabs together, so narrow panes do not shrink the view below its tab
    // row.
    URect united(0, 0, panes.getCount() * tabWidth, 0);
    for (int32 i = 0; i < panes.getCount(); i++) united.join(getPane(i)->getFrame());
    // The frame's extra beyond the content area.
    const int32 extraH = frame.getWidth() - bounds.getWidth();
    // With the content area (8, 34, 292, 192) in a 300 by 200 frame, the extra is 16 across and 42
    // down.
    const int32 extraV = frame.getHeight() - bounds.getHeight();
    URect fitted(frame);
    if (hMargin >= 0)
        fitted.right = frame.left + united.right + hMargin + extraH;
    if (vMargin >= 0)
        fitted.bottom = frame.top + united.bottom + vMargin + extraV;
    fitted.right += kMargin;
    fitted.bottom += kMargin;
    if (fitted == frame)
        return;
    // Hidden panes are locked too, since the layout pass in onSizeChanged includes them.
    for (int32 i = 0; i < panes.getCount(); i++) getPane(i)->setLayoutLocked(true, false);
    if (parent)
        parent->onChildSizeRequest(this, fitted, isOpen());
    else
        setFrame(fitted, false);
    for (int32 i = 0; i < panes.getCount(); i++) getPane(i)->setLayoutLocked(false, false);
}

bool UMultiPane::drawBackground(const URect&) {
    UDrawPort port(this);
    port.ignoreContentOffset();
    const int32 th = tabHeight();
    const int32 width = frame.getWidth(), height = frame.getHeight();
    // With top tabs 20 high in a 300 by 200 view this becomes (8, 20, 292, 192). Its upper edge
    // runs through the middle of the tab row, and the tabs are drawn afterwards so that they cover
    // it.
    URect pane(0, 0, width, height);
    if (style & kTabsTop)
        pane.top = th;
    else if (style & kTabsBottom)
        pane.bottom = height - th;
    pane.left += kMargin;
    pane.right -= kMargin;
    if (style & kTabsTop)
        pane.bottom -= kMargin;
    else if (style & kTabsBottom)
        pane.top += kMargin;
    if (!(paneFlags & kHideFrameFlag))
        if (CGContextRef context = contextOf(port)) {
            HIRect bounds = onDevice(port, pane);
            HIThemeTabPaneDrawInfo info{1, activated ? kThemeStateActive : kThemeStateInactive,
                                        (style & kTabsTop) ? kThemeTabNorth : kThemeTabSouth,
                                        kHIThemeTabSizeNormal};
            HIThemeDrawTabPane(&bounds, &info, context, kHIThemeOrientationNormal);
        }
    if (!(paneFlags & kHideTabsFlag))
        drawTabs(port);
    return true;
}

void UMultiPane::drawTabs(UDrawPort& port) {
    UScheme* scheme = getScheme();
    UFont font(0, kTitleSize);
    if (scheme)
        font.setColor(scheme->getColor(UScheme::findColor("labelcolor")));
    const int32 overlap = scheme ? scheme->getMetric(UScheme::findMetric("taboverlap")) : 0;
    const bool top = (style & kTabsTop) != 0;
    const int32 count = panes.getCount();
    URect savedClip;
    port.getClipRect(savedClip);
    for (int32 i = 0; i < count; i++) {
        URect tab;
        getTabRect(i, tab);
        if (top)
            tab.bottom += overlap;
        else
            tab.top -= overlap;
        // Has to be set before contextOf, which applies the port's clip to the device.
        port.setClipRect(URect(tab.left - 1, tab.top, tab.right, tab.bottom));
        const bool front = i == activeIndex;
        ThemeTabStyle look = front ? (activated ? kThemeTabFront : kThemeTabFrontInactive)
                                   : (activated ? kThemeTabNonFront : kThemeTabNonFrontInactive);
        // The front tab has both separators and the tab after it none, so their shared edge gets
        // one line. With tab 1 of four in front, 0 and 3 have a leading separator, 1 has both and
        // 2 has none.
        ThemeButtonAdornment adornment = kHIThemeTabAdornmentLeadingSeparator;
        if (front)
            adornment =
                kHIThemeTabAdornmentLeadingSeparator | kHIThemeTabAdornmentTrailingSeparator;
        else if (i - 1 == activeIndex)
            adornment = kThemeAdornmentNone;
        HIThemeTabPosition position = count == 1       ? kHIThemeTabPositionOnly
                                      : i == 0         ? kHIThemeTabPositionFirst
                                      : i == count - 1 ? kHIThemeTabPositionLast
                                                       : kHIThemeTabPositionMiddle;
        if (CGContextRef context = contextOf(port)) {
            HIRect bounds = onDevice(port, tab);
            HIThemeTabDrawInfo info{1,
                                    look,
                                    top ? kThemeTabNorth : kThemeTabSouth,
                                    kHIThemeTabSizeNormal,
                                    adornment,
                                    kHIThemeTabKindNormal,
                                    position};
            HIThemeDrawTab(&bounds, &info, context, kHIThemeOrientationNormal, nullptr);
        }
        // One font object serves the whole loop, so bold has to be cleared again after the front
        // tab.
        if (front)
            font.setStyleBits(UFont::kBold);
        else
            font.clearStyle(UFont::kBold);
        port.setFont(font);
        PaneTabs::drawTitle(port, getPane(i)->getTitle(),
                            URect(tab.left, tab.top, tab.right, tab.bottom - 2), tabWidth);
    }
    port.setClipRect(savedClip);
}

}  // namespace Kestrovan
