/*
 * Places the first child inside a view according to style bits, or lets a second child fill the
 * space the first leaves. Adding a child, a size change and a child's size request all end in
 * realign, which works from the current frames. A group name is kept only as its hash.
 */
#include "gui/views/ualignview.h"

#include "containers/cmstring.h"

namespace Kestrovan {

UAlignView::UAlignView(const URect& frame, uint32 style, const char* groupName)
    : UView(frame, nullptr), style(style) {
    if (groupName)
        setGroup(groupName);
}

uint32 UAlignView::hashName(const char* name) {
    return CmString(name ? name : "").hash(uint32(-1));
}

void UAlignView::setGroup(const char* name) {
    group = hashName(name);
}

// Compares hashes, not text, so two names with the same hash count as one group; null matches the
// empty name.
bool UAlignView::isGroup(const char* name) const {
    return hashName(name) == group;
}

bool UAlignView::addView(UView* child) {
    bool added = UView::addView(child);
    realign();
    return added;
}

void UAlignView::onSizeChanged(const URect& oldBounds) {
    // Without an adjusting style the alignment alone places the first
    // child: the attach layout does not run.
    if (style & (kHAdjust | kVAdjust))
        UView::onSizeChanged(oldBounds);
    realign();
}

// Answers true whatever the base class says; realign then overrides the position the child asked
// for.
bool UAlignView::onChildSizeRequest(UView* child, const URect& newFrame, bool redraw) {
    UView::onChildSizeRequest(child, newFrame, redraw);
    realign();
    return true;
}

void UAlignView::realign() {
    UView* first = getFirstChild();
    if (!first)
        return;
    URect f(first->getFrame());
    if (style & (kHAdjust | kVAdjust)) {
        // With any other count nothing moves, and the resizing and alignment below are skipped
        // too.
        if (getChildCount() != 2)
            return;
        URect rest(getLocalRect());
        if (style & kVAdjust)
            rest.top = f.getHeight();
        if (style & kHAdjust)
            rest.left = f.getWidth();
        getLastChild()->setFrame(rest, true);
        return;
    }
    // Only grows the view: a 120 wide child widens a 100 wide view to 120, a 40 wide one leaves
    // it.
    if (style & kResizeToChild) {
        URect grown(frame);
        if (f.getWidth() > grown.getWidth())
            grown.right = grown.left + f.getWidth();
        if (f.getHeight() > grown.getHeight())
            grown.bottom = grown.top + f.getHeight();
        if (grown.isNotEqual(frame)) {
            if (parent)
                parent->onChildSizeRequest(this, grown, isOpen());
            else
                setFrame(grown, false);
        }
    }
    // Uses the view's size after the request above. In a width of 100, a 40 wide child goes to 30
    // centred or 60 at the right; an axis without a style bit keeps its position.
    Point at(f.left, f.top);
    if (style & kHCenter)
        at.h = (getWidth() - f.getWidth()) / 2;
    else if (style & kRight)
        at.h = getWidth() - f.getWidth();
    if (style & kVCenter)
        at.v = (getHeight() - f.getHeight()) / 2;
    else if (style & kBottom)
        at.v = getHeight() - f.getHeight();
    f.moveTo(at);
    first->setFrame(f, true);
    // Tested after the move, so the aligned position decides.
    if (style & kHideClipped) {
        if (getBounds().contains(f))
            first->open();
        else
            first->close();
    }
}

UAlignView::UAlignView(const UAlignView& source, CopyTag)
    : UView(source, CopyTag()), style(source.style), group(source.group) {
    flags = source.flags;
    bounds = source.bounds;
    frame = source.frame;
    title = source.title;
    tooltip = source.tooltip;
}

CmObject* UAlignView::clone() const {
    return new UAlignView(*this, CopyTag());
}

}  // namespace Kestrovan
