/*
 * Lets the user drag a bar between two groups of panes, side by side or stacked, and resizes them
 * with it. The constructor opens a gap between two panes and places the bar there. A mouse drag, a
 * reset, a restored position and a pane that became too small after a resize then all end in
 * moveBy, which shifts the panes' edges and the bar by one distance. The kMoving bit in style
 * marks a running move so that onSizeChanged stays out of it. A plain separator line and the hook
 * through which the view builder makes bars come with it.
 */
#include "gui/views/useparatorview.h"

#include <algorithm>

#include "base/iupdatehandler.h"
#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "containers/translatedstring.h"
#include "gui/core/iplatformeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uelementmakers.h"
#include "gui/graphics/ubitmap.h"
#include "gui/views/ucursor.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/usprite.h"
#include "gui/views/uviewsupport.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

TranslatedString resetTooltip{u"Reset Position with a Double-Click", {}};
constexpr const char* kPositionKey = "Position";
constexpr int32 kSpriteColour = 9;
// Set while the separators above one bar move along with it.
bool movingAbove = false;

bool processPendingEvents() {
    UController* controller = UController::peekInstance();
    return controller && controller->processPendingEvents() != 0;
}

// The frame's top-left in window coordinates.
Point windowOrigin(UView* view) {
    Point p(view->getFrame().left, view->getFrame().top);
    if (UView* parent = view->getParent())
        parent->localToWindowPoint(p);
    return p;
}

void paintSprite(UDrawPort* port, USprite* sprite) {
    port->resetBrush(kSpriteColour);
    port->paintRect(sprite->getRect());
}

}  // namespace

// --- Grips ----------------------------------------------------------------------------------

void USeparatorView::stretchGrip(UDrawPort& port, UBitmap* bitmap, const URect& rect,
                                 const URect&) {
    URect source(0, 0, bitmap->getWidth(), bitmap->getHeight());
    port.drawBitmapRect(bitmap, source, rect, 4);
}

// Repeats the bitmap along the bar and cuts the last piece to fit: 25 units with a bitmap 10 wide
// give pieces of 10, 10 and 5. A width of 0 would keep the loop from advancing, hence the early
// return.
void USeparatorView::tileGripHorizontally(UDrawPort& port, UBitmap* bitmap, const URect& rect,
                                          const URect&) {
    int32 w = bitmap->getWidth(), h = bitmap->getHeight();
    if (w <= 0)
        return;
    for (int32 x = rect.left; x < rect.right; x += w) {
        int32 part = std::min(w, rect.right - x);
        port.drawBitmapRect(bitmap, URect(0, 0, part, h), URect(x, rect.top, x + part, rect.bottom),
                            4);
    }
}

void USeparatorView::tileGripVertically(UDrawPort& port, UBitmap* bitmap, const URect& rect,
                                        const URect&) {
    int32 w = bitmap->getWidth(), h = bitmap->getHeight();
    if (h <= 0)
        return;
    for (int32 y = rect.top; y < rect.bottom; y += h) {
        int32 part = std::min(h, rect.bottom - y);
        port.drawBitmapRect(bitmap, URect(0, 0, w, part), URect(rect.left, y, rect.right, y + part),
                            4);
    }
}

// --- Construction -----------------------------------------------------------------------------

USeparatorView::USeparatorView(UView* first, UView* second, uint32 style, UBitmap* grip)
    : UView(URect(), nullptr), style(style), gripBitmap(grip) {
    // A stacked pair has a horizontal bar between its panes, so its grip is tiled horizontally.
    if (style & kTileBitmap)
        drawGrip = isStacked() ? &tileGripHorizontally : &tileGripVertically;
    setStateSaved(true);
    if (style & kResetDoubleClick)
        setTooltip(TranslatedString::get(resetTooltip));
    setRelayoutOnParentResize(true);
    if (first)
        topLeftViews.push_back(first);
    if (second)
        bottomRightViews.push_back(second);
    if (gripBitmap)
        gripBitmap->addReference();
    // The settings above hold for a bar without panes too; the placing below needs both, so such a
    // bar keeps the frame it started with.
    if (!first || !second)
        return;
    bool stacked = isStacked();
    // In these two styles the opposite minimum stores a starting size instead; onMouseDown uses it
    // as the length of the bar's travel, and the setters refuse to overwrite it.
    if (style & kTopLeftMax)
        minBottomRight = first->getFrame().getWidth();
    else if (style & kBottomRightMax)
        minTopLeft = second->getFrame().getWidth();
    int32 t = (style & kSimple) ? 3 : 5;

    // The bar shares its attach flags with one pane, so the two keep together when the parent is
    // resized, while the other pane is attached on all sides. With kAttachTopLeft it is the second
    // pane that goes with the bar.
    UView* attached = (style & kAttachTopLeft) ? second : first;
    UView* other = attached == first ? second : first;
    uint32 sides;
    if (!stacked)
        sides = (style & kAttachTopLeft) ? kAttachTop | kAttachRight | kAttachBottom
                                         : kAttachLeft | kAttachTop | kAttachBottom;
    else
        sides = (style & kAttachTopLeft) ? kAttachLeft | kAttachRight | kAttachBottom
                                         : kAttachLeft | kAttachTop | kAttachRight;
    attached->setAttachFlags(sides);
    setAttachFlags(sides);
    other->setAttachFlags(kAttachAll);

    URect a(first->getFrame()), b(second->getFrame());
    int32& aEdge = stacked ? a.bottom : a.right;
    int32& bEdge = stacked ? b.top : b.left;
    bool keepTL = (style & kKeepTopLeft) != 0, keepBR = (style & kKeepBottomRight) != 0;
    // Widens the gap by d, or narrows it when d is negative. A kept pane doesn't give way;
    // otherwise both do and the odd unit goes to the second: for 5 the first edge moves back by 2
    // and the second on by 3.
    auto share = [&](int32 d) {
        if (keepTL)
            bEdge += d;
        else if (keepBR)
            aEdge -= d;
        else {
            aEdge -= d / 2;
            bEdge += d - d / 2;
        }
    };
    int32 gap = bEdge - aEdge;
    int32 bitmapSize =
        gripBitmap ? (stacked ? gripBitmap->getHeight() : gripBitmap->getWidth()) : gap;
    // A bitmap fixes the gap at its own thickness: with a gap of 4 and a bitmap of 9, share(5)
    // opens the missing 5. The minimum t applies in the other branch.
    if (gripBitmap && bitmapSize != gap) {
        share(bitmapSize - gap);
    } else {
        // Overlapping panes are first pulled apart until they touch, then the gap is widened to t.
        // With kKeepTopLeft, edges at 102 and 98 first become 102 and 102, then 102 and 107 for a
        // t of 5.
        if (gap < 0)
            share(-gap);
        gap = bEdge - aEdge;
        if (gap < t) {
            if (keepTL)
                bEdge = aEdge + t;
            else if (keepBR)
                aEdge = bEdge - t;
            else {
                int32 middle = (aEdge + bEdge) / 2;
                aEdge = middle - t / 2;
                bEdge = middle + t / 2;
            }
        }
    }
    if (!keepTL)
        setViewFrame(first, a, true);
    if (!keepBR)
        setViewFrame(second, b, true);
    // The parent may answer a size request with another frame than the one asked for, so the bar
    // is placed between the frames the panes really have.
    a = first->getFrame();
    b = second->getFrame();
    if (!stacked)
        frame = URect(a.right, std::max(a.top, b.top), b.left, std::min(a.bottom, b.bottom));
    else
        frame = URect(std::max(a.left, b.left), a.bottom, std::min(a.right, b.right), b.top);
    updateBounds();
}

// The copy takes over the limits, the reset position and the grip but not the pane lists, which
// name the source's views; it has to be given panes of its own.
USeparatorView::USeparatorView(const USeparatorView& source, CopyTag tag)
    : UView(source, tag),
      style(source.style),
      minTopLeft(source.minTopLeft),
      minBottomRight(source.minBottomRight),
      resetPosition(source.resetPosition),
      gripBitmap(source.gripBitmap),
      drawGrip(source.drawGrip) {
    frame = source.frame;
    bounds = source.bounds;
    flags = source.flags & ~uint32(kOpen | kPressed | kMouseOver);
    flags |= kOpen;
    tooltip = source.tooltip;
    if (gripBitmap)
        gripBitmap->addReference();
}

CmObject* USeparatorView::clone() const {
    return new USeparatorView(*this, CopyTag());
}

USeparatorView::~USeparatorView() {
    if (gripBitmap)
        gripBitmap->dropReference();
}

// --- Lists and limits -------------------------------------------------------------------------

UView* USeparatorView::getFirstTopLeft() const {
    return topLeftViews.empty() ? nullptr : topLeftViews.front();
}

UView* USeparatorView::getFirstBottomRight() const {
    return bottomRightViews.empty() ? nullptr : bottomRightViews.front();
}

void USeparatorView::setMinimumTopLeft(int32 minimum) {
    if (!(style & kBottomRightMax))
        minTopLeft = minimum;
}

void USeparatorView::setMinimumBottomRight(int32 minimum) {
    if (!(style & kTopLeftMax))
        minBottomRight = minimum;
}

// With align, the view's edge next to the bar is set to that of the first pane in the list. moveBy
// shifts each listed edge by the same amount and doesn't realign, so a difference here would stay.
void USeparatorView::addTopLeftView(UView* view, bool align) {
    if (!view)
        return;
    if (align && !topLeftViews.empty()) {
        URect f(view->getFrame());
        (isStacked() ? f.bottom : f.right) = isStacked() ? topLeftViews.front()->getFrame().bottom
                                                         : topLeftViews.front()->getFrame().right;
        setViewFrame(view, f, true);
    }
    topLeftViews.push_back(view);
}

void USeparatorView::addBottomRightView(UView* view, bool align) {
    if (!view)
        return;
    if (align && !bottomRightViews.empty()) {
        URect f(view->getFrame());
        (isStacked() ? f.top : f.left) = isStacked() ? bottomRightViews.front()->getFrame().top
                                                     : bottomRightViews.front()->getFrame().left;
        setViewFrame(view, f, true);
    }
    bottomRightViews.push_back(view);
}

bool USeparatorView::containsView(const UView* view) {
    for (auto* list : {&topLeftViews, &bottomRightViews, &movingViews})
        if (std::find(list->begin(), list->end(), view) != list->end())
            return true;
    return false;
}

// Takes the view out of all three lists; one that stays listed would still be resized or shifted
// by the next moveBy.
void USeparatorView::forgetView(UView* view) {
    for (auto* list : {&topLeftViews, &bottomRightViews, &movingViews}) std::erase(*list, view);
}

int32 USeparatorView::along(const UView* view) const {
    return isStacked() ? view->getFrame().getHeight() : view->getFrame().getWidth();
}

void USeparatorView::setViewFrame(UView* view, const URect& newFrame, bool redraw) {
    if (UView* parent = view->getParent())
        parent->onChildSizeRequest(view, newFrame, redraw);
    else
        view->setFrame(newFrame, redraw);
}

// --- Moving ---------------------------------------------------------------------------------

void USeparatorView::collectSeparatorsAbove(std::vector<USeparatorView*>& above) {
    above.clear();
    UView* parent = getParent();
    if (!parent || !isStacked())
        return;
    for (int32 i = 0; i < parent->getChildCount(); i++) {
        auto* child = static_cast<UView*>(parent->getChildList().at(i));
        if (child != this && child->isOfClass("USeparatorView", true) &&
            static_cast<USeparatorView*>(child)->isStacked() && child->getFrame().top < frame.top)
            above.push_back(static_cast<USeparatorView*>(child));
    }
    // Topmost first: onMouseDown and onSizeChanged rely on front() being the topmost bar.
    std::sort(above.begin(), above.end(), [](USeparatorView* x, USeparatorView* y) {
        return x->getFrame().top < y->getFrame().top;
    });
}

void USeparatorView::moveSeparatorsAbove(int32 delta, bool redraw) {
    // Each bar above is moved with moveBy, which would gather the bars above it again and shift
    // them twice; the flag stops that.
    if (movingAbove)
        return;
    std::vector<USeparatorView*> above;
    collectSeparatorsAbove(above);
    if (above.empty())
        return;
    movingAbove = true;
    // The bar that leads in the direction of movement goes first, so that a pane between two bars
    // grows before it is cut back and doesn't become too small in between.
    if (delta > 0)
        std::reverse(above.begin(), above.end());
    for (USeparatorView* bar : above) bar->moveBy(delta, redraw);
    movingAbove = false;
}

// Moves the bar by delta, positive to the right or down. With 10, panes at 0 to 100 and 105 to 300
// around a bar at 100 become 0 to 110 and 115 to 300. The limits are not applied here.
void USeparatorView::moveBy(int32 delta, bool redraw) {
    if (delta == 0)
        return;
    bool stacked = isStacked();
    UWindow* window = getWindow();
    // Nested moves of the bars above find updates already deferred and leave the flush to the
    // outermost call; a bar without a window counts as deferred, so it skips the flush as well.
    bool wasDeferred = window ? window->isUpdateDeferred() : true;
    if (window)
        window->setUpdateDeferred(true);
    if ((style & kMultiple) && delta < 0)
        moveSeparatorsAbove(delta, redraw);
    for (UView* view : topLeftViews) {
        URect f(view->getFrame());
        (stacked ? f.bottom : f.right) += delta;
        setViewFrame(view, f, redraw);
    }
    for (UView* view : bottomRightViews) {
        URect f(view->getFrame());
        (stacked ? f.top : f.left) += delta;
        setViewFrame(view, f, redraw);
    }
    for (UView* view : movingViews) {
        URect f(view->getFrame());
        f.offset(stacked ? 0 : delta, stacked ? delta : 0);
        setViewFrame(view, f, redraw);
    }
    if ((style & kMultiple) && delta > 0)
        moveSeparatorsAbove(delta, redraw);
    URect own(frame);
    own.offset(stacked ? 0 : delta, stacked ? delta : 0);
    setViewFrame(this, own, redraw);
    if (window && !wasDeferred) {
        if (auto* manager = queryInterface<IUpdateManager>(FObject::getUpdateHandler())) {
            // Queued changes are delivered while updates are still held back, so that updateNow
            // then paints the final layout in one go.
            manager->deliverDeferredChanges(nullptr);
            manager->dropReference();
        }
        window->setUpdateDeferred(false);
        window->updateNow();
    }
}

void USeparatorView::resetToStart() {
    if (resetPosition != -1)
        moveBy(resetPosition - getPosition(), true);
}

// --- Input ----------------------------------------------------------------------------------

bool USeparatorView::onMouseEnter(const Point&) {
    if (style & kNoTouch)
        return false;
    setCursor(UCursor::findCursor(isStacked() ? "split-vertical" : "split-horizontal"));
    return true;
}

bool USeparatorView::onMouseExit(const Point&) {
    return !(style & kMoving);
}

bool USeparatorView::onMouseDown(const Point& where) {
    if (style & kNoTouch)
        return false;
    UController* controller = UController::peekInstance();
    if ((style & kResetDoubleClick) && controller && controller->isDoubleClick()) {
        // The parent is offered the reset first, and the bar moves by itself only when the message
        // is not answered with 1.
        FMessage message("Reset Position");
        message.setObject("Separator", this, FMessage::kBorrow);
        UView* parent = getParent();
        if (!parent || parent->handleMessage(message) != 1)
            moveBy(resetPosition - getPosition(), true);
        return true;
    }
    UWindow* window = getWindow();
    UView* first = getFirstTopLeft();
    UView* second = getFirstBottomRight();
    if (!window)
        return false;
    // The loop below lets other events be handled, which might drop the last reference elsewhere;
    // this one keeps the bar alive until the end of the method.
    addReference();
    {
        FMessage begin("Begin Manipulation");
        window->handleMessage(begin);
    }
    style |= kMoving;
    bool stacked = isStacked();
    auto axis = [stacked](const Point& p) { return stacked ? p.v : p.h; };

    // The limits of the bar's position, in window coordinates.
    int32 low = 0, high = 0x3fffffff;
    if (first) {
        low = axis(windowOrigin(first)) + minTopLeft;
        // With the bars above moving along, upward travel takes space from the topmost pane alone,
        // so the room comes from there: 120 high with a minimum of 50, it has 70 to give, and a
        // first pane from 200 to 280 yields a low of 210.
        if ((style & kMultiple) && stacked) {
            std::vector<USeparatorView*> above;
            collectSeparatorsAbove(above);
            if (!above.empty()) {
                USeparatorView* top = above.front();
                UView* pane = top->getFirstTopLeft();
                int32 room = pane ? along(pane) - top->getMinimumTopLeft() : 0;
                low = axis(windowOrigin(first)) + along(first) - room;
            }
        }
    }
    if (second)
        high = axis(windowOrigin(second)) + along(second) - minBottomRight;
    if (style & kBottomRightMax)
        low = high - minTopLeft;
    if (style & kTopLeftMax)
        high = low + minBottomRight;

    Point start = windowOrigin(this);
    URect startRect(start.h, start.v, start.h + frame.getWidth(), start.v + frame.getHeight());
    int32 grab = axis(where) + (stacked ? bounds.top : bounds.left);
    USprite* sprite = nullptr;
    bool live = (style & kLiveUpdate) != 0;
    // Without live updating just the sprite follows the mouse, and the panes are moved once after
    // the loop by the total.
    if (!live) {
        sprite = new USprite(window, startRect, 0, &paintSprite,
                             UPoint(startRect.left, startRect.top), 0);
        sprite->show(nullptr, nullptr);
    }
    int32 position = axis(start);
    int32 total = 0;
    while (heldMouseButtons() != 0) {
        UPoint mouse;
        if (window->getWindowMousePosition(mouse)) {
            // Taking off the point where the bar was grabbed keeps it from jumping to the pointer:
            // with the mouse at 215 and a grab of 3 the bar would start at 212. The limits are
            // applied to that result.
            int32 next = axis(mouse) - grab;
            if (next < low)
                next = low;
            else if (next > high)
                next = high;
            if (next != position) {
                int32 step = next - position;
                position = next;
                total += step;
                if (live) {
                    moveBy(step, true);
                } else {
                    URect moved(startRect);
                    moved.offset(stacked ? 0 : total, stacked ? total : 0);
                    sprite->moveTo(nullptr, UPoint(moved.left, moved.top));
                }
            }
        }
        if (!processPendingEvents())
            break;
    }
    if (sprite) {
        sprite->hide(nullptr);
        sprite->dropReference();
        if (total != 0)
            moveBy(total, true);
    }
    style &= ~uint32(kMoving);
    {
        FMessage end("End Manipulation");
        window->handleMessage(end);
    }
    dropReference();
    return true;
}

// --- Layout ---------------------------------------------------------------------------------

void USeparatorView::onSizeChanged(const URect& oldBounds) {
    UView::onSizeChanged(oldBounds);
    // A running move changes the bar's own frame too; reacting to that would start another
    // correction inside it.
    if (style & kMoving)
        return;
    UView* a = getFirstTopLeft();
    UView* b = getFirstBottomRight();
    if (!a || !b)
        return;
    bool aSmall = along(a) < minTopLeft;
    // With stacked bars above that move along, the bar's moves grow or
    // shrink only the topmost pane above them: unless the pane just above
    // the bar is itself too small, that topmost pane stands in for it,
    // against its own bar's minimum.
    UView* pane = a;
    int32 paneMinimum = minTopLeft;
    if (!aSmall && (style & kMultiple) && isStacked()) {
        std::vector<USeparatorView*> above;
        collectSeparatorsAbove(above);
        if (!above.empty() && above.front()->getFirstTopLeft()) {
            pane = above.front()->getFirstTopLeft();
            paneMinimum = above.front()->getMinimumTopLeft();
        }
    }
    int32 paneSize = along(pane), bSize = along(b);
    bool paneSmall = paneSize < paneMinimum, bSmall = bSize < minBottomRight;
    int32 move = 0;
    // The bar shifts when one pane is too small and the other can spare the missing amount. A pane
    // of 40 with a minimum of 60 against one of 200 with a minimum of 50 gives a move of 20, since
    // 180 remain. If both are too small, the sizes stay.
    if (paneSmall && !bSmall) {
        if (bSize - (paneMinimum - paneSize) >= minBottomRight)
            move = paneMinimum - paneSize;
    } else if (!paneSmall && bSmall) {
        if (paneSize - (minBottomRight - bSize) >= paneMinimum)
            move = -(minBottomRight - bSize);
    }
    if (move == 0)
        return;
    URect before(bounds);
    style |= kMoving;
    moveBy(move, true);
    style &= ~uint32(kMoving);
    if (!before.isEqual(bounds) && !(style & kSimple))
        invalidate();
}

void USeparatorView::attached(UView* parent) {
    // Recorded on the first attachment and kept through later ones, so a reset goes back to the
    // position the bar had then.
    if (resetPosition == -1)
        resetPosition = getPosition();
    UView::attached(parent);
}

bool USeparatorView::saveAttributes(FAttributes& attributes) {
    return attributes.setInt64(kPositionKey, getPosition());
}

bool USeparatorView::loadAttributes(FAttributes& attributes) {
    int64 position = 0;
    if (!attributes.getInt64(kPositionKey, position))
        return false;
    // The stored number has 64 bits; clamping it before the cast keeps a large one from wrapping
    // round.
    int32 wanted = int32(std::clamp<int64>(position, -0x3fffffff, 0x3fffffff));
    if (wanted != getPosition())
        moveBy(wanted - getPosition(), true);
    return true;
}

// --- Drawing --------------------------------------------------------------------------------

void USeparatorView::drawContent(const URect& region) {
    if (style & kSimple)
        return;
    UDrawPort port(this);
    if (gripBitmap) {
        drawGrip(port, gripBitmap, getLocalRect(), region);
        return;
    }
    UScheme* scheme = getScheme();
    if (!scheme)
        scheme = UScheme::getCurrent(UScheme::mainScheme);
    // The splitter element: a side-by-side bar (a vertical one) shows its
    // two sides, a stacked one its full frame.
    if (scheme)
        scheme->drawSeparatorBar(port, getLocalRect(), !isStacked());
}

// --- USeparator -------------------------------------------------------------------------------

USeparator::USeparator(const URect& frame) : UView(frame, nullptr) {}

CmObject* USeparator::clone() const {
    // The copy gets the frame and the attach flags; other settings of the source are not carried
    // over here.
    auto* copy = new USeparator(frame);
    copy->setAttachFlags(getAttachFlags());
    return copy;
}

bool USeparator::drawBackground(const URect&) {
    UScheme* scheme = getScheme();
    if (!scheme)
        scheme = UScheme::getCurrent(UScheme::mainScheme);
    if (!scheme)
        return true;
    UDrawPort port(this);
    port.ignoreContentOffset();
    scheme->drawSeparator(port, getFrameSizeRect());
    return true;
}

bool USeparator::setFrame(const URect& newFrame, bool redraw) {
    // The comparison has to come before the base call, which replaces the frame.
    bool changed = !frame.isEqual(newFrame);
    bool result = UView::setFrame(newFrame, redraw);
    if (changed && redraw)
        invalidate();
    return result;
}

}  // namespace Kestrovan

namespace Kestrovan {

namespace {

// The view builder's "separated" element: a bar between each two views.
const bool registeredSeparatorMaker = [] {
    // Set during static initialisation. The limits follow after construction because the
    // constructor doesn't take them; with kTopLeftMax or kBottomRightMax the setter for the stored
    // size ignores the value given here.
    UElementMakers::separatorView = [](UView* before, UView* after, uint32 style, UBitmap* bitmap,
                                       int32 minTopLeft, int32 minBottomRight) -> UView* {
        if (!before || !after)
            return nullptr;
        auto* bar = new USeparatorView(before, after, style, bitmap);
        bar->setMinimumTopLeft(minTopLeft);
        bar->setMinimumBottomRight(minBottomRight);
        return bar;
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
