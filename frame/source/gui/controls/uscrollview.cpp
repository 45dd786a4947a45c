/*
 * Shows a content view through a clipping client view and moves it as two scroll values change.
 * Bars, wheel, middle-button drags and the reveal calls write to the values; objectUpdated, called
 * for a changed value, shifts the content frame and copies or repaints pixels. In the other
 * direction, a resize of the view or a size request from the content goes through
 * updateScrollRanges, which may add or drop bars before new maxima and step sizes are derived.
 * Geometry is computed from the style bits, so a bit has to be set or cleared before the
 * rectangles are asked for.
 */
#include "gui/controls/uscrollview.h"

#include <algorithm>
#include <cmath>

#include "components/fmessage.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/uscrollbar.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uelementmakers.h"
#include "gui/values/uscrollvalue.h"
#include "gui/views/iplatformwindow.h"
#include "gui/views/ucursor.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kWorkAreaBrush = 22;
constexpr int32 kDefaultBarWidth = 16;
constexpr int32 kBarKind = 4;
// A bit in the mask returned by getMouseButtons, so it is tested with & and not compared.
constexpr int16 kMiddleButton = 2;

UScheme* currentScheme() {
    return UScheme::getCurrent(UScheme::mainScheme);
}

// The fallback covers both a missing scheme and a metric name that is not found, which findMetric
// reports as a negative index.
int32 schemeMetric(const char* name, int32 fallback) {
    UScheme* scheme = currentScheme();
    int32 index = UScheme::findMetric(name);
    return scheme && index >= 0 ? scheme->getMetric(index) : fallback;
}

// Callers may bind a plain UValue to an axis, so step sizes and the step source are reached
// through this checked cast. Null comes back for a null value as well as for one of another class.
UScrollValue* asScrollValue(UValue* value) {
    return value && value->isOfClass(UScrollValue::kClassName, true)
               ? static_cast<UScrollValue*>(value)
               : nullptr;
}

// False when there is no controller, which also ends the drag loop in onMouseDown.
bool processPendingEvents() {
    UController* controller = UController::peekInstance();
    return controller && controller->processPendingEvents() != 0;
}

void tellWindow(UWindow* window, const char* id) {
    FMessage message(id);
    window->handleMessage(message);
}

}  // namespace

// --- Construction -------------------------------------------------------------------------

UScrollView::UScrollView() = default;

// The order matters: headerHeight and the bounds must be set before getContentArea is asked for
// the client frame, and both values must exist before a bar is created around them. The ranges
// come last because they compare the client with the content. A headerHeight of -1 takes the
// height from the scheme.
UScrollView::UScrollView(const URect& frame, uint64 style, UView* content, int32 headerHeight)
    : UView(frame, nullptr), style(style), content(content) {
    this->headerHeight =
        headerHeight == -1 ? schemeMetric("columnheaderheight", kDefaultBarWidth) : headerHeight;
    updateBounds();
    client = new UScrollClient(getContentArea());
    if (UScheme* scheme = currentScheme())
        client->setBrush(scheme->getBrush(kWorkAreaBrush));
    client->setAttachFlags(kAttachAll);
    if (content)
        client->addView(content);
    addView(client);
    horizontalValue = new UScrollValue;
    horizontalValue->attachDependent(this);
    verticalValue = new UScrollValue;
    verticalValue->attachDependent(this);
    if (style & kHScroll)
        createHorizontalBar();
    if (style & kVScroll)
        createVerticalBar();
    updateScrollRanges();
}

// Values can be shared with other owners and outlive this view, so it detaches itself before
// giving up its reference; otherwise a later change could notify a destroyed dependent.
UScrollView::~UScrollView() {
    for (UValue** slot : {&horizontalValue, &verticalValue}) {
        if (*slot) {
            (*slot)->detachDependent(this);
            (*slot)->dropReference();
            *slot = nullptr;
        }
    }
}

int32 UScrollView::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IScrollViewValues>(this, iid, obj))
        return kResultOk;
    return UView::getInterface(iid, obj);
}

// The content is passed as null, so the copy starts with an empty client. The constructor rebuilds
// the bars from the style and makes new scroll values, which means that neither the scroll
// position nor bound values nor the header view carry over.
CmObject* UScrollView::clone() const {
    auto* copy = new UScrollView(frame, style, nullptr, headerHeight);
    copy->bands = bands;
    copy->horizontalUnit = horizontalUnit;
    copy->verticalUnit = verticalUnit;
    copy->horizontalWheelStep = horizontalWheelStep;
    copy->verticalWheelStep = verticalWheelStep;
    if (client && copy->client)
        copy->client->setBrush(client->getBrush());
    copy->setAttachFlags(getAttachFlags());
    return copy;
}

int32 UScrollView::getScrollBarWidth() {
    return schemeMetric("scrollbarwidth", kDefaultBarWidth);
}

// kBorder wins when both bits are set: the result is then 2, not 1 or 3.
int32 UScrollView::borderWidth() const {
    return (style & kBorder) ? 2 : (style & kOutline) ? 1 : 0;
}

// Insets the frame size by the border on all four sides. A 100 by 80 frame with kBorder gives
// bounds of (2, 2, 98, 78).
void UScrollView::updateBounds() {
    int32 b = borderWidth();
    bounds = URect(b, b, frame.getWidth() - b, frame.getHeight() - b);
}

// --- Geometry -------------------------------------------------------------------------------

URect UScrollView::getContentArea() const {
    int32 s = getScrollBarWidth();
    int32 top = ((style & kTitleGap) ? 2 : 0) + ((style & kTitle) ? headerHeight : 0);
    URect area(0, top, getWidth(), getHeight());
    if (style & kHScroll)
        area.bottom -= s;
    if (style & kVScroll)
        area.right -= s;
    return area;
}

// Becomes 1 when the window is sizable with a size grip and this view's bottom right corner lies
// less than one bar width from the window's, in both directions. The bar rectangles then stay
// clear of that corner even if there is a single bar. Without a window the answer is 0, so it has
// to be worked out again after attaching.
void UScrollView::updateSizeGripCorner() {
    sizeGripCorner = 0;
    UWindow* window = getWindow();
    if (!window)
        return;
    uint32 both = UWindow::kSizable | UWindow::kSizeGrip;
    if ((window->getStyle() & both) != both)
        return;
    int32 s = getScrollBarWidth();
    Point corner(getWidth(), getHeight());
    localToWindowPoint(corner);
    sizeGripCorner =
        corner.h > window->getWidth() - s && corner.v > window->getHeight() - s ? 1 : 0;
}

// Without kVScroll the rectangle has no width. The bottom gives way to the other bar or the size
// grip, then to the bands. Example: height 100, bar width 16, kHScroll set and a bottom band of 20
// end the bar at 64. Bands of 0 or -1 reserve nothing.
URect UScrollView::getVerticalBarRect() {
    updateSizeGripCorner();
    int32 s = getScrollBarWidth();
    URect r(getWidth(), getContentArea().top, getWidth(), getHeight());
    if (style & kVScroll)
        r.left -= s;
    if ((style & kHScroll) || sizeGripCorner)
        r.bottom -= s;
    if (bands.bottom > 0)
        r.bottom -= bands.bottom;
    if (bands.top > 0)
        r.top += bands.top;
    return r;
}

// Mirrors getVerticalBarRect along the other axis: the right end yields to the vertical bar or the
// size grip, and positive left and right bands shorten the bar further.
URect UScrollView::getHorizontalBarRect() {
    updateSizeGripCorner();
    int32 s = getScrollBarWidth();
    URect r(0, getHeight(), getWidth(), getHeight());
    if (style & kHScroll)
        r.top -= s;
    if ((style & kVScroll) || sizeGripCorner)
        r.right -= s;
    if (bands.right > 0)
        r.right -= bands.right;
    if (bands.left > 0)
        r.left += bands.left;
    return r;
}

bool UScrollView::isNeighbour(UView* child) const {
    return child != client && child != horizontalBar && child != verticalBar;
}

// Handles child views that share the bar's strip in the reserved bands. If the bar would be
// shorter than kShortBar, the children in a band are closed and the bar takes the band's space;
// otherwise they are opened again. The caller's rectangle is changed in place, so it must be
// applied with setFrame afterwards.
void UScrollView::displaceNeighbours(bool vertical, URect& r) {
    if (getChildCount() == 0 || !(vertical ? verticalBar : horizontalBar))
        return;
    auto length = [&] { return vertical ? r.getHeight() : r.getWidth(); };
    // A child belongs to a band if its leading edge lies in the half-open range from..to. A child
    // starting exactly at the end is therefore left alone.
    auto place = [&](int32 from, int32 to, bool tooShort) {
        for (int32 i = 0; i < getChildCount(); i++) {
            auto* child = static_cast<UView*>(getChildList().at(i));
            if (!isNeighbour(child))
                continue;
            int32 edge = vertical ? child->getFrame().top : child->getFrame().left;
            if (edge < from || edge >= to)
                continue;
            if (tooShort)
                child->close();
            else
                child->open();
        }
    };
    int32 low = vertical ? bands.top : bands.left;
    int32 high = vertical ? bands.bottom : bands.right;
    if (low > 0) {
        bool tooShort = length() < kShortBar;
        place(0, low, tooShort);
        if (tooShort)
            (vertical ? r.top : r.left) = 0;
    }
    if (high > 0) {
        // Measured afresh, because the first band may already have been given to the bar and made
        // it long enough to spare this one.
        bool tooShort = length() < kShortBar;
        int32 end = vertical ? r.bottom : r.right;
        place(end, end + high, tooShort);
        if (tooShort)
            (vertical ? r.bottom : r.right) += high;
    }
}

// With adjust false the neighbours keep their open or closed state and the bar keeps its bands
// free; the displacement runs on resizing, on attaching and when kDisplaceNeighbours is added.
void UScrollView::placeVerticalBar(bool adjust) {
    if (!verticalBar)
        return;
    URect r = getVerticalBarRect();
    if (adjust && (style & kDisplaceNeighbours))
        displaceNeighbours(true, r);
    verticalBar->setFrame(r, true);
}

void UScrollView::placeHorizontalBar(bool adjust) {
    if (!horizontalBar)
        return;
    URect r = getHorizontalBarRect();
    if (adjust && (style & kDisplaceNeighbours))
        displaceNeighbours(false, r);
    horizontalBar->setFrame(r, true);
}

void UScrollView::setClientArea() {
    if (client)
        client->setFrame(getContentArea(), true);
}

// --- Bars and values ----------------------------------------------------------------------

namespace {

// The scheme may supply its own control, so the result is held as a plain UView and need not be a
// UScrollBar. The standard bar steps in when there is no scheme or it returns null.
UView* makeBar(const URect& rect, int32 orientation, UValue* value) {
    UView* bar = nullptr;
    if (UScheme* scheme = currentScheme())
        bar = scheme->createControl(kBarKind, rect, orientation, value, nullptr);
    return bar ? bar : new UScrollBar(rect, orientation, value);
}

}  // namespace

void UScrollView::createVerticalBar() {
    // A bar added to a scrolled view keeps the position: the ranges are
    // recomputed right after.
    if (verticalValue && verticalValue->getMax() < 10)
        verticalValue->setMax(10);
    verticalBar = makeBar(getVerticalBarRect(), UScrollBar::kVertical, verticalValue);
    verticalBar->setAttachFlags(kAttachTop | kAttachRight | kAttachBottom);
    addView(verticalBar);
}

void UScrollView::createHorizontalBar() {
    if (horizontalValue && horizontalValue->getMax() < 10)
        horizontalValue->setMax(10);
    horizontalBar = makeBar(getHorizontalBarRect(), UScrollBar::kHorizontal, horizontalValue);
    horizontalBar->setAttachFlags(kAttachLeft | kAttachRight | kAttachBottom);
    addView(horizontalBar);
}

// Shared by both axes. The view holds its own reference to the bound value, so the caller keeps
// the one it had. Passing null leaves the axis without a value, which the other methods check for.
void UScrollView::bindValue(UValue*& slot, UValue* value, UView* bar) {
    // More than a shortcut: the old value is released before the new one is referenced, so
    // rebinding the same object could otherwise destroy it halfway through.
    if (slot == value)
        return;
    if (slot) {
        slot->detachDependent(this);
        slot->dropReference();
    }
    slot = value;
    if (value) {
        value->addReference();
        value->attachDependent(this);
    }
    // A bar made by the scheme may not be a control, so its class is checked before the cast.
    if (bar && value && bar->isOfClass("UControl", true))
        static_cast<UControl*>(bar)->setValue(value);
    updateScrollRanges();
}

void UScrollView::setHorizontalScrollValue(UValue* value) {
    bindValue(horizontalValue, value, horizontalBar);
}

void UScrollView::setVerticalScrollValue(UValue* value) {
    bindValue(verticalValue, value, verticalBar);
}

// The position counts in scroll units when a unit is set, otherwise in pixels. Nothing happens on
// an axis without a value.
void UScrollView::setHorizontalPosition(int32 position) {
    if (horizontalValue)
        horizontalValue->setValue(position);
}

void UScrollView::setVerticalPosition(int32 position) {
    if (verticalValue)
        verticalValue->setValue(position);
}

int32 UScrollView::getVerticalPosition() const {
    return verticalValue ? verticalValue->getValue() : 0;
}

// A unit above 0 is the number of pixels that one step of the value stands for; 0 or less makes
// the value count pixels. The ranges are recomputed because their maxima are expressed in these
// units.
int32 UScrollView::setScrollUnits(int32 horizontal, int32 vertical) {
    horizontalUnit = horizontal;
    verticalUnit = vertical;
    updateScrollRanges();
    return 1;
}

// An argument of -2 or less leaves that band as it was. -1 and 0 are stored but reserve no space,
// since the bar rectangle reacts to positive bands alone.
void UScrollView::setHorizontalBands(int32 left, int32 right) {
    if (left > -2)
        bands.left = left;
    if (right > -2)
        bands.right = right;
    placeHorizontalBar(false);
    updateScrollRanges();
}

void UScrollView::setVerticalBands(int32 top, int32 bottom) {
    if (top > -2)
        bands.top = top;
    if (bottom > -2)
        bands.bottom = bottom;
    placeVerticalBar(false);
    updateScrollRanges();
}

// The old content is taken out of the client, but no reference to it is dropped here, unlike with
// the header in setHeaderView.
int32 UScrollView::setContentView(UView* view) {
    if (content && client)
        client->removeView(content);
    content = view;
    // No position from 0 up equals -1, so the next notification places the new content even if the
    // scroll value has not changed.
    lastHorizontalPosition = lastVerticalPosition = -1;
    if (content && client)
        client->addView(content);
    updateScrollRanges();
    return 1;
}

// Refused without kTitle, and the passed view is then left untouched. On success the view takes
// over the caller's reference: none is added here, and one is dropped when the header is replaced.
bool UScrollView::setHeaderView(UView* view) {
    if (!(style & kTitle))
        return false;
    if (header) {
        removeView(header);
        header->dropReference();
    }
    header = view;
    if (header)
        addView(header);
    return true;
}

// The client has to be resized first, because the ranges are derived from its frame. The vertical
// bar follows since its top is that of the content area.
int32 UScrollView::setHeaderHeight(int32 height) {
    headerHeight = height;
    setClientArea();
    updateScrollRanges();
    placeVerticalBar(false);
    return 0;
}

void UScrollView::setBackgroundBrush(const UBrush& brush) {
    if (client)
        client->setBrush(brush);
}

// Returns true only if a bar was created, in which case the client area and the scroll values are
// already up to date. updateScrollRanges relies on this to stop early.
bool UScrollView::addStyle(uint64 mask) {
    style |= mask;
    bool created = false;
    if ((mask & kHScroll) && !horizontalBar) {
        createHorizontalBar();
        // The new bar claims the shared corner, so the bar that was there before has to be
        // shortened.
        placeVerticalBar(false);
        created = true;
    }
    if ((mask & kVScroll) && !verticalBar) {
        createVerticalBar();
        placeHorizontalBar(false);
        created = true;
    }
    if (created) {
        setClientArea();
        // Calls updateScrollValues and not updateScrollRanges, which would weigh up the automatic
        // bars again and could call back into addStyle.
        updateScrollValues();
        return true;
    }
    // An exact comparison: the bit combined with others is stored but does not reposition the bars
    // here.
    if (mask == kDisplaceNeighbours) {
        placeVerticalBar(true);
        placeHorizontalBar(true);
    }
    return false;
}

// The counterpart of addStyle, with the same meaning of the result: true says a bar went away and
// the values were refreshed. An axis that loses its bar is first scrolled back to 0, as the user
// would have no bar left to bring the hidden part into view.
bool UScrollView::removeStyle(uint64 mask) {
    style &= ~mask;
    bool removed = false;
    int32 movedH = 0;
    if ((mask & kHScroll) && horizontalBar) {
        if (horizontalValue)
            horizontalValue->setValue(0);
        if (content) {
            URect f(content->getFrame());
            // Moves the content's left edge to 0 directly, so the outcome does not depend on
            // whether setValue has already led to objectUpdated.
            movedH = -f.left;
            f.offset(-f.left, 0);
            content->setFrame(f, true);
        }
        removeView(horizontalBar);
        horizontalBar->dropReference();
        horizontalBar = nullptr;
        placeVerticalBar(false);
        removed = true;
    }
    if ((mask & kVScroll) && verticalBar) {
        if (verticalValue)
            verticalValue->setValue(0);
        if (content) {
            URect f(content->getFrame());
            f.offset(0, -f.top);
            content->setFrame(f, true);
        }
        removeView(verticalBar);
        verticalBar->dropReference();
        verticalBar = nullptr;
        placeHorizontalBar(false);
        removed = true;
    }
    if (!removed)
        return false;
    setClientArea();
    // With a bar gone the client is larger, so the content grows to fill it but is not shrunk.
    // Content 150 wide in a client of 184 becomes 184; content 300 wide stays 300.
    if (content && client) {
        URect f(content->getFrame());
        f.right = f.left + std::max(f.getWidth(), client->getFrame().getWidth());
        f.bottom = f.top + std::max(f.getHeight(), client->getFrame().getHeight());
        content->setFrame(f, true);
    }
    if ((style & kMoveTitle) && header && movedH != 0) {
        URect f(header->getFrame());
        f.left -= movedH;
        header->setFrame(f, true);
    }
    updateScrollValues();
    return true;
}

// Decides about automatic bars, then refreshes the values. A bar appears once the content exceeds
// the client by more than kAutoBarAllowance, but goes away only when the content fits completely.
// In between the present state is kept, which stops a bar from flickering on and off near the
// limit.
void UScrollView::updateScrollRanges() {
    if (!content || !client)
        return;
    const URect& clientFrame = client->getFrame();
    const URect& contentFrame = content->getFrame();
    if (style & kAutoHideHorizontal) {
        uint64 add = 0, drop = 0;
        if (clientFrame.getWidth() < contentFrame.getWidth()) {
            if (!horizontalBar &&
                contentFrame.getWidth() - clientFrame.getWidth() > kAutoBarAllowance)
                add |= kHScroll;
        } else if (horizontalBar) {
            drop |= kHScroll;
        }
        if (style & kAutoHideVertical) {
            if (clientFrame.getHeight() < contentFrame.getHeight()) {
                if (!verticalBar &&
                    contentFrame.getHeight() - clientFrame.getHeight() > kAutoBarAllowance)
                    add |= kVScroll;
            } else if (verticalBar) {
                drop |= kVScroll;
            }
        }
        // A successful addStyle or removeStyle has refreshed the values with the new client size,
        // so going on would repeat the work. If bars are added, a pending removal on the other
        // axis waits for the next call.
        if (add && addStyle(add))
            return;
        if (drop && removeStyle(drop))
            return;
    } else if (style & kAutoHideVertical) {
        if (clientFrame.getHeight() < contentFrame.getHeight()) {
            if (!verticalBar &&
                contentFrame.getHeight() - clientFrame.getHeight() > kAutoBarAllowance &&
                addStyle(kVScroll))
                return;
        } else if (verticalBar && removeStyle(kVScroll)) {
            return;
        }
    }
    updateScrollValues();
}

// Derives maximum, steps and visible size from the client and content frames without touching the
// bars. Axes with a kSlaveTarget bit are left out, so their range must be set elsewhere.
void UScrollView::updateScrollValues() {
    if (!content || !client)
        return;
    auto update = [](UValue* value, int32 unit, int32 visible, int32 total) {
        // The visible size rounds down and the total rounds up, so a partly shown last unit can
        // still be reached. With unit 20, client 110 and content 205 this gives 5 and 11, hence a
        // maximum of 6.
        if (unit > 0) {
            visible = visible / unit;
            total = (total + unit - 1) / unit;
        }
        visible = std::max(visible, 1);
        total = std::max(total, 1);
        int32 shown = std::min(total, visible);
        if (UScrollValue* scroll = asScrollValue(value)) {
            // In pixel mode a line is a fifth of the visible size and a page leaves a tenth as
            // overlap: 200 visible of 500 gives a line of 40, a page of 180 and a maximum of 300.
            scroll->setLineStep(unit <= 0 ? visible / 5 : 1);
            scroll->setPageStep(visible - visible / 10);
            scroll->setVisibleSize(shown);
        }
        // Cannot go negative, because shown is at most total; content that fits gets a maximum of
        // 0.
        value->setMax(total - shown);
    };
    if (horizontalValue && !(style & kSlaveTargetHorizontal))
        update(horizontalValue, horizontalUnit, client->getFrame().getWidth(),
               content->getFrame().getWidth());
    if (verticalValue && !(style & kSlaveTargetVertical))
        update(verticalValue, verticalUnit, client->getFrame().getHeight(),
               content->getFrame().getHeight());
}

// --- Scrolling ------------------------------------------------------------------------------

void UScrollView::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || (changed != horizontalValue && changed != verticalValue)) {
        UView::objectUpdated(changed, message);
        return;
    }
    if (!content || !client)
        return;
    int32 dh = 0, dv = 0;
    if (horizontalValue && horizontalValue->getValue() != lastHorizontalPosition) {
        int32 v = horizontalValue->getValue();
        int32 pixels = horizontalUnit > 0 ? v * horizontalUnit : v;
        lastHorizontalPosition = pixels;
        // The content's edge sits at minus the scroll position, so the sum is the distance still
        // to go. With left at -30 and a new position of 50, dh is 20 and the frame ends at -50.
        dh = content->getFrame().left + pixels;
    }
    if (verticalValue && verticalValue->getValue() != lastVerticalPosition) {
        int32 v = verticalValue->getValue();
        int32 pixels = verticalUnit > 0 ? v * verticalUnit : v;
        lastVerticalPosition = pixels;
        dv = content->getFrame().top + pixels;
    }
    if (dh == 0 && dv == 0)
        return;
    UWindow* window = getWindow();
    bool windowOpen = window && isWindowOpen();
    if (dh != 0 && header && (style & kMoveTitle)) {
        if (windowOpen)
            window->updateNow();
        URect f(header->getFrame());
        f.left -= dh;
        header->setFrame(f, false);
        header->invalidate();
    }
    UDesktop* desktop = UDesktop::instance();
    // A temporary editor inside this view is released before the content moves. Updating the
    // window right after repaints the place it covered, so that the copy below does not carry its
    // pixels along.
    UView* editor = desktop->getTemporaryFocusView();
    if (editor && editor != UDesktop::noFocus() && editor->isDescendantOf(this) &&
        !(style & kKeepEditControl)) {
        desktop->releaseTemporaryFocus(window);
        if (windowOpen)
            window->updateNow();
    }
    bool updateAfter = false;
    if (windowOpen && isOpen() && !window->isUpdateDeferred()) {
        // Screen pixels can be reused only if the client overlaps itself after the move. A jump of
        // 200 in a client 184 wide leaves no overlap, and the client is invalidated as a whole.
        URect moved(client->getFrame());
        moved.offset(dh, dv);
        bool copied = false;
        if (!(style & kNoScreenCopy) && moved.intersect(client->getFrame())) {
            URect visible;
            IPlatformWindow* platform = window->getPlatformWindow();
            if (platform && client->getVisibleRect(visible)) {
                // The platform scrolls in window coordinates, while the visible rectangle is local
                // to the client. Moving to a higher position shifts the pixels the opposite way,
                // hence the negative distances.
                Point origin(visible.left, visible.top);
                client->localToWindowPoint(origin);
                Rect inWindow(origin.h, origin.v, origin.h + visible.getWidth(),
                              origin.v + visible.getHeight());
                platform->scrollRect(inWindow, Point(-dh, -dv));
                copied = true;
            }
        }
        if (!copied)
            client->invalidate();
        updateAfter = true;
    } else {
        client->invalidate();
    }
    // The frame has to move before the window is updated, since the newly exposed part is drawn
    // from the content's new place. No redraw is requested here because the copy or the
    // invalidation has dealt with it.
    URect f(content->getFrame());
    f.offset(-dh, -dv);
    content->setFrame(f, false);
    if (updateAfter)
        window->updateNow();
}

bool UScrollView::scrollByPage(int32 direction) {
    return scrollBySteps(direction, true);
}

bool UScrollView::scrollByLine(int32 direction) {
    return scrollBySteps(direction, false);
}

// Directions -1 and 1 act on the horizontal value, -2 and 2 on the vertical one, the negative ones
// towards the start. False means an unknown direction or a value without step sizes; true does not
// promise that the position changed.
bool UScrollView::scrollBySteps(int32 direction, bool page) {
    UValue* value = direction == -1 || direction == 1   ? horizontalValue
                    : direction == -2 || direction == 2 ? verticalValue
                                                        : nullptr;
    UScrollValue* scroll = asScrollValue(value);
    if (!scroll)
        return false;
    int32 step = page ? scroll->getPageStep() : scroll->getLineStep();
    scroll->setValue(scroll->getValue() + (direction < 0 ? -step : step));
    return true;
}

int32 UScrollView::getVisibleWidth() const {
    return client ? client->getFrame().getWidth() : 0;
}

int32 UScrollView::getVisibleHeight() const {
    return client ? client->getFrame().getHeight() : 0;
}

// Gives the client rectangle in this view's coordinates by shifting its local rectangle to the
// client's origin. The argument is left unchanged on false.
bool UScrollView::getClientFrame(URect& rect) const {
    if (!client)
        return false;
    rect = client->getLocalRect();
    rect.offset(client->getFrame().left, client->getFrame().top);
    return true;
}

// The point arrives in this view's coordinates. The chain from content to this view is collected
// inside out, then walked in reverse, because each conversion expects a point in the parent's
// coordinates.
bool UScrollView::hitTestContent(const Point& where) {
    if (!content || !content->isDescendantOf(this))
        return false;
    std::vector<UView*> path;
    for (UView* v = content; v && v != this; v = v->getParent()) path.push_back(v);
    Point p(where);
    for (auto it = path.rbegin(); it != path.rend(); ++it) (*it)->parentToLocalPoint(p);
    return content->hitTest(p);
}

// Scrolls one axis by as little as needed. A range lying within the visible part, or reaching past
// both of its ends, causes no movement. kRefused means the step source's limiter said it is too
// early, and the value was not touched.
UScrollView::Reveal UScrollView::revealAxis(UValue* value, int32 unit, int32 visibleLow,
                                            int32 visibleHigh, int32 low, int32 high, bool toTop) {
    if (!value)
        return Reveal::kUnchanged;
    bool before = low < visibleLow && high < visibleHigh;
    bool after = high > visibleHigh && low > visibleLow;
    if (!before && !after)
        return Reveal::kUnchanged;
    int32 s = unit > 0 ? unit : 1;
    int32 cur = value->getValue();
    // d is how far the content has to shift. The low edges are aligned if the range starts too
    // early, is longer than the visible part, or toTop is set; otherwise the high edges are. With
    // 100..200 visible and a range of 230..260, d is -60 and the position grows by 60; with toTop
    // it grows by 130.
    int32 d = (low < visibleLow || high - low > visibleHigh - visibleLow || toTop)
                  ? visibleLow - low
                  : -(high - visibleHigh);
    int32 next = unit > 0 ? (cur * s - d) / s : cur - d;
    UScrollValue* scroll = asScrollValue(value);
    if (scroll && scroll->getStepSource()) {
        if (!scroll->isAutoScrollDue(std::abs(d) / 50.0))
            return Reveal::kRefused;
        // The second argument tells the step source the direction: 1 towards the start, 2 towards
        // the end.
        next = scroll->getStepSource()->step(next, next <= cur ? 1 : 2);
    }
    value->setValueAndPerform(next);
    // Read back from the value, because the requested position may not be the one it took.
    return value->getValue() != cur ? Reveal::kScrolled : Reveal::kUnchanged;
}

bool UScrollView::revealRect(UView*, const URect& visible, const URect& rect, bool toTop) {
    // A refusal of the automatic-scroll limiter ends the whole call.
    Reveal vertical = revealAxis(verticalValue, verticalUnit, visible.top, visible.bottom, rect.top,
                                 rect.bottom, toTop);
    if (vertical == Reveal::kRefused)
        return false;
    Reveal horizontal = revealAxis(horizontalValue, horizontalUnit, visible.left, visible.right,
                                   rect.left, rect.right, toTop);
    if (horizontal == Reveal::kRefused)
        return false;
    bool scrolled = vertical == Reveal::kScrolled || horizontal == Reveal::kScrolled;
    UWindow* window = getWindow();
    if (scrolled && window && isWindowOpen() && !window->isUpdateDeferred()) {
        // The controller's immediate update: an idle pass (the content follows
        // the values), the key modifiers read again, and the platform's
        // pending events, which draw the window; it waits for nothing.
        if (UController* controller = UController::peekInstance())
            controller->updateNow();
        else
            window->updateNow();
    }
    return scrolled;
}

// Scrolls so that what is now at origin appears at target. A negative target coordinate leaves
// that axis alone. From 120 to 20 at position 40 gives 140 in pixels; with unit 10 and position 40
// it gives (100 + 400) / 10 = 50. The result says that a value was set, not that it moved.
bool UScrollView::scrollOriginTo(const Point& origin, const Point& target) {
    bool set = false;
    auto axis = [&set](UValue* value, int32 unit, int32 o, int32 t) {
        if (!value || t < 0 || t == o)
            return;
        int32 cur = value->getValue();
        value->setValueAndPerform(unit >= 1 ? (o - t + cur * unit) / unit : o - t + cur);
        set = true;
    };
    axis(verticalValue, verticalUnit, origin.v, target.v);
    axis(horizontalValue, horizontalUnit, origin.h, target.h);
    return set;
}

// Works out how far a drag near the edge should scroll and leaves the distances with the scroller
// as pending; the values are not changed here. This view is entered with zero distances first, so
// it stays known to the scroller even when nothing is due.
bool UScrollView::autoScroll(UScroller& scroller, UView* view) {
    // The starts stay: they belong to the whole drag.
    scroller.setPending(nullptr, 0, 0);
    if (!view || !view->isDescendantOf(this))
        return false;
    scroller.setPending(this, 0, 0);
    UPoint mouse;
    if (!view->getMousePosition(mouse))
        return false;
    int32 margin = scroller.getMargin();
    // A box of the margin's size around the mouse is tested against the visible part, so scrolling
    // starts before the pointer leaves it. With margin 10, the mouse at 195 and an end at 200, the
    // overshoot is 5.
    URect m(mouse.h - margin, mouse.v - margin, mouse.h + margin, mouse.v + margin);
    URect v;
    view->getVisibleRect(v);
    bool refused = false;
    auto axis = [&](UValue* value, int32 unit, int32 mLow, int32 mHigh, int32 vLow,
                    int32 vHigh) -> int32 {
        if (!value || (mLow >= vLow && mHigh <= vHigh))
            return 0;
        int32 cur = value->getValue();
        int32 current = unit > 0 ? cur * unit : cur;
        int32 overshoot, target;
        if (mLow < vLow) {
            overshoot = vLow - mLow;
            target = current - overshoot;
        } else {
            overshoot = mHigh - vHigh;
            target = current + overshoot;
        }
        // Rounds to the nearest unit. With unit 20 at value 3, an overshoot of 5 gives 75 / 20 = 3
        // and no movement, while 10 gives 80 / 20 = 4.
        if (unit > 0)
            target = (target + unit / 2) / unit;
        UScrollValue* scroll = asScrollValue(value);
        if (scroll && scroll->getStepSource()) {
            // The limiter gets the overshoot relative to the margin, 0.5 for 5 out of 10. A
            // refusal on either axis ends the call, with the zero distances still pending.
            double ratio = margin > 0 ? double(overshoot) / margin : 1.0;
            if (!scroll->isAutoScrollDue(ratio)) {
                refused = true;
                return 0;
            }
            target = scroll->getStepSource()->step(target, target <= cur ? 1 : 2);
        }
        return value->constrain(target) - cur;
    };
    int32 dv = axis(verticalValue, verticalUnit, m.top, m.bottom, v.top, v.bottom);
    if (refused)
        return false;
    int32 dh = axis(horizontalValue, horizontalUnit, m.left, m.right, v.left, v.right);
    if (refused)
        return false;
    scroller.setPending(this, dh, dv);
    return dh != 0 || dv != 0;
}

// --- Input ----------------------------------------------------------------------------------

bool UScrollView::handleWheel(FMessage& message) {
    int64 axis = message.getInt("Axis");
    int32 distance = int32(message.getInt("Distance"));
    uint32 modifiers = UController::getKeyModifiers();
    bool vertical = !(modifiers & (UController::kShift | UController::kCommand)) &&
                    !(style & kScrollWheelHorizontal) && axis != 2 && verticalValue;
    UValue* value = vertical ? verticalValue : horizontalValue;
    if (!value)
        return true;
    int32 unit = vertical ? verticalUnit : horizontalUnit;
    int32 wheelStep = vertical ? verticalWheelStep : horizontalWheelStep;
    int32 step;
    // A configured wheel step is in pixels and is converted to units. Otherwise a fifth of the
    // visible size is used: 200 pixels at unit 20 are 10 units, so the step is 2.
    if (wheelStep > 0) {
        step = unit > 0 ? wheelStep / unit : wheelStep;
    } else {
        int32 visible = vertical ? getVisibleHeight() : getVisibleWidth();
        step = (unit > 0 ? visible / unit : visible) / 5;
    }
    int32 cur = value->getValue();
    // The signs differ: a positive distance moves towards the top on the vertical axis but towards
    // the right on the horizontal one.
    value->setValueAndPerform(vertical ? cur - step * distance : cur + step * distance);
    return true;
}

int32 UScrollView::handleMessage(FMessage& message) {
    if (message.isMessage("Wheel"))
        return handleWheel(message) ? 1 : 0;
    // Not passed to the content from here; the client forwards a context menu request that was
    // aimed at the client itself.
    if (message.isMessage("ContextMenu"))
        return 0;
    return content ? content->handleMessage(message) : 0;
}

// Dragging with the middle button pans the content. The method keeps control in its own loop until
// the buttons are released or event processing reports false, and the window is told before and
// after.
bool UScrollView::onMouseDown(const Point& where) {
    UController* controller = UController::peekInstance();
    if (!controller || !(controller->getMouseButtons() & kMiddleButton))
        return UView::onMouseDown(where);
    UWindow* window = getWindow();
    if (!window)
        return false;
    // Events handled inside the loop may release this view, so it holds a reference to itself.
    // Dropping it has to come last, as no member may be used afterwards.
    addReference();
    tellWindow(window, "WillScroll");
    int32 vStart = verticalValue ? verticalValue->getValue() : 0;
    int32 hStart = horizontalValue ? horizontalValue->getValue() : 0;
    UDesktop* desktop = UDesktop::instance();
    desktop->pushCursor(UCursor::findCursor("movehand"), this);
    Point last(where);
    while (true) {
        UPoint p;
        if (getMousePosition(p) && (p.h != last.h || p.v != last.v)) {
            // Computed from the values at the start of the drag and not from the previous step, so
            // limits hit on the way do not add up to an offset. Dragging down by 30 from 50 leads
            // to 20.
            if (verticalValue)
                verticalValue->setValueAndPerform(vStart + where.v - p.v);
            if (horizontalValue)
                horizontalValue->setValueAndPerform(hStart + where.h - p.h);
            last = p;
        }
        if (heldMouseButtons() == 0 || !processPendingEvents())
            break;
    }
    desktop->popCursor();
    tellWindow(window, "ScrollDone");
    dropReference();
    return true;
}

// --- Layout and drawing ---------------------------------------------------------------------

void UScrollView::onSizeChanged(const URect& oldBounds) {
    UView::onSizeChanged(oldBounds);
    UWindow* window = getWindow();
    if (!window) {
        updateScrollRanges();
        return;
    }
    // While updates are deferred, objectUpdated merely invalidates instead of copying pixels and
    // drawing in the middle of the layout. The earlier state is restored at the end, since a
    // caller may have deferred updates already.
    bool deferred = window->isUpdateDeferred();
    window->setUpdateDeferred(true);
    updateScrollRanges();
    placeVerticalBar(true);
    placeHorizontalBar(true);
    // Neither bar covers the square where they meet, so it is invalidated separately.
    if (horizontalBar && verticalBar) {
        int32 s = getScrollBarWidth();
        URect corner(getWidth() - s, getHeight() - s, getWidth(), getHeight());
        if (style & kBorder) {
            corner.right += 2;
            corner.bottom += 2;
            // Extends the area back over the old corner. Growing from 200 to 230 with bars of 16
            // moves the left edge from 214 to 184, where the old corner began.
            corner.left -= std::max(0, getWidth() - oldBounds.getWidth());
            corner.top -= std::max(0, getHeight() - oldBounds.getHeight());
        }
        Point origin(corner.left, corner.top);
        localToWindowPoint(origin);
        corner.offset(origin.h - corner.left, origin.v - corner.top);
        window->UView::invalidRect(corner);
    }
    window->setUpdateDeferred(deferred);
}

// The size grip test needs a window and gave 0 without one, so the bars are placed again once the
// view has a parent.
void UScrollView::attached(UView* parent) {
    UView::attached(parent);
    updateScrollRanges();
    placeVerticalBar(true);
    placeHorizontalBar(true);
}

bool UScrollView::drawBackground(const URect&) {
    if (!(style & (kBorder | kOutline)))
        return true;
    UScheme* scheme = getScheme();
    if (!scheme)
        scheme = currentScheme();
    if (!scheme)
        return true;
    UDrawPort port(this);
    // The frame is drawn in the border zone outside the inset bounds, so the port has to work from
    // the frame's origin.
    port.ignoreContentOffset();
    URect whole(getFrameSizeRect());
    if (style & kBorder)
        scheme->drawFrame(port, whole,
                          sizeGripCorner || ((style & kHScroll) && (style & kVScroll)) ? 1 : 0);
    else
        scheme->drawGroupBox(port, whole, nullptr);
    return true;
}

// --- UScrollClient --------------------------------------------------------------------------

UScrollClient::UScrollClient(const URect& frame) : UView(frame, nullptr) {}

// Null while the client has no parent or sits in a view of another class. scrollStyle then reports
// 0, and drawContent fills the background as usual.
UScrollView* UScrollClient::scrollView() const {
    UView* up = getParent();
    return up && up->isOfClass("UScrollView", true) ? static_cast<UScrollView*>(up) : nullptr;
}

uint64 UScrollClient::scrollStyle() const {
    UScrollView* owner = scrollView();
    return owner ? owner->getStyle() : 0;
}

int32 UScrollClient::handleMessage(FMessage& message) {
    if (message.isMessage("ContextMenu") && message.getObject("BaseView") == this)
        if (UView* first = getFirstChild())
            return first->handleMessage(message);
    return 0;
}

// Copies the brush and attach flags but not the content, which matches UScrollView::clone.
CmObject* UScrollClient::clone() const {
    auto* copy = new UScrollClient(frame);
    copy->brush = brush;
    copy->setAttachFlags(getAttachFlags());
    return copy;
}

// With kTransparentContent the brush is kept out from under the content and fills just the area
// around it. Otherwise the whole region is filled, unless kTransparent is set.
void UScrollClient::drawContent(const URect& region) {
    uint64 s = scrollStyle();
    UView* content = getFirstChild();
    if (s & UScrollView::kTransparentContent) {
        URect all(getLocalRect());
        URect covered = content ? URect(content->getFrame()) : URect();
        // Without overlap an empty rectangle in the top left corner stands in, so the second strip
        // covers the entire client.
        if (!covered.intersect(all))
            covered = URect(all.left, all.top, all.left, all.top);
        UDrawPort port(this);
        port.setBrush(brush);
        // The left and right strips take the full height, the upper and lower ones just the
        // covered width, so none overlap. Content of 100 by 50 at the origin of a 184 by 84 client
        // leaves 100..184 on the right and 50..84 below.
        URect strips[] = {URect(all.left, all.top, covered.left, all.bottom),
                          URect(covered.right, all.top, all.right, all.bottom),
                          URect(covered.left, all.top, covered.right, covered.top),
                          URect(covered.left, covered.bottom, covered.right, all.bottom)};
        for (const URect& strip : strips)
            if (!strip.isEmpty())
                port.paintRect(strip);
    } else if (!(s & UScrollView::kTransparent)) {
        UDrawPort port(this);
        port.setBrush(brush);
        port.paintRect(region);
    }
    UView::drawContent(region);
}

// The content hears of the new size before its frame is adjusted. kAdjustTargetHeight takes
// precedence, so with both bits set the width is not adapted.
void UScrollClient::onSizeChanged(const URect& oldBounds) {
    UView* content = getFirstChild();
    if (content) {
        FMessage message("UpdateSize");
        URect old(oldBounds);
        URect now(bounds);
        // The message borrows pointers to local rectangles, so the content must not keep them
        // beyond the call.
        message.setObject("OldSize", &old, FMessage::kBorrow);
        message.setObject("NewSize", &now, FMessage::kBorrow);
        content->handleMessage(message);
        uint64 s = scrollStyle();
        URect f(content->getFrame());
        if (s & UScrollView::kAdjustTargetHeight) {
            f.bottom = f.top + frame.getHeight();
            content->setFrame(f, true);
        } else if (s & UScrollView::kAdjustTargetWidth) {
            f.right = f.left + frame.getWidth();
            content->setFrame(f, true);
        }
    }
    UView::onSizeChanged(oldBounds);
}

// Every request is granted. The ranges have to follow the new content size, and that may in turn
// add or remove automatic bars.
bool UScrollClient::onChildSizeRequest(UView* child, const URect& newFrame, bool redraw) {
    if (child)
        child->setFrame(newFrame, redraw);
    if (UScrollView* owner = scrollView())
        owner->updateScrollRanges();
    return true;
}

}  // namespace Kestrovan

namespace Kestrovan {

namespace {

// The view builder's "scrollview" element.
const bool registeredScrollViewMaker = [] {
    // Runs during static initialisation; the constant exists to give the assignment a place to
    // happen. The optional arguments may be null, which keeps the view's own values and the
    // scheme's brush.
    UElementMakers::scrollView = [](const URect& frame, uint64 style, UView* content,
                                    int32 headerHeight, UValue* horizontal, UValue* vertical,
                                    const UColor* background) -> UView* {
        auto* view = new UScrollView(frame, style, content, headerHeight);
        if (horizontal)
            view->setHorizontalScrollValue(horizontal);
        if (vertical)
            view->setVerticalScrollValue(vertical);
        if (background)
            view->setBackgroundBrush(UBrush(*background));
        return view;
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
