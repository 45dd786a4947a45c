/*
 * Registers the maker for the builder's "expandable" element and runs the opening and closing of
 * the view. Header clicks, changes of the bound value and the start style all end in setExpanded,
 * which lets openExpansion or closeExpansion change the child and the height, then records the
 * state and writes it to the value. A value change caused by that write finds the state already
 * equal and goes no further. Group clicks first collect the views below the aware ancestor and
 * then call setExpanded on them one by one.
 */
#include "gui/views/uexpandview.h"

#include <cstring>
#include <vector>

#include "components/fmessage.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uelementmakers.h"
#include "gui/core/utemplateviewbuilder.h"
#include "gui/values/fcontroller.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The builder's element "expandable".
const bool registered = [] {
    UElementMakers::expandView = [](const URect& rect, int32 style, const char16* title,
                                    UValue* value, const char* expandTemplate,
                                    IController* controller, const char* id) -> UView* {
        auto* view = new UExpandView(rect, uint32(style), title, value);
        // With kStartExpand this call already builds the expansion and writes the value, before
        // the view has its id.
        view->setExpansion(expandTemplate, controller);
        view->setName(id);
        return view;
    };
    return true;
}();

}  // namespace

UExpandView::UExpandView(const URect& frame, uint32 style, const char16* title, UValue* value)
    : UView(frame, nullptr), style(style), collapsedHeight(frame.getHeight()), value(value) {
    if ((style & kTitle) && titleLabelMaker)
        if (UView* label = titleLabelMaker(URect(5, 0, 40, 20), title))
            UView::addView(label);
    if (value) {
        value->addReference();
        value->attachDependent(this);
    }
}

// The dependency ends before the reference is dropped, so the value cannot notify a view that is
// going away. An expansion that is no child at this point is one kept by a closed kStaticExpand
// view, whose reference lies here.
UExpandView::~UExpandView() {
    if (value) {
        value->detachDependent(this);
        value->dropReference();
        value = nullptr;
    }
    // An attached expansion goes with the children.
    if (expansion && indexOfChild(expansion) < 0)
        expansion->dropReference();
    expansion = nullptr;
    if (builder)
        builder->dropReference();
    builder = nullptr;
}

UExpandView::UExpandView(const UExpandView& source, CopyTag)
    : UView(source, CopyTag()),
      style(source.style),
      collapsedHeight(source.collapsedHeight),
      builder(source.builder),
      templateName(source.templateName),
      id(source.id),
      value(source.value) {
    flags = source.flags;
    frame = source.frame;
    bounds = source.bounds;
    // An open source is taller than its header, so the height is cut back: top 10, bottom 130 and
    // collapsed height 20 give the copy a bottom of 30.
    frame.bottom = frame.top + collapsedHeight;
    updateBounds();
    title = source.title;
    tooltip = source.tooltip;
    if (builder)
        builder->addReference();
    // The copy shares the value with a reference and a dependency of its own. If the value is
    // non-zero the copy still starts closed; attached brings the two into line.
    if (value) {
        value->addReference();
        value->attachDependent(this);
    }
}

CmObject* UExpandView::clone() const {
    // The copy is collapsed, without expansion or children; it builds its
    // own expansion from the same template when it opens.
    return new UExpandView(*this, CopyTag());
}

void UExpandView::setExpansion(const char* name, IController* newBuilder) {
    // A call with neither a name nor a builder leaves both unset, so a later call can still fill
    // them.
    if (!templateName.isEmpty() || builder)
        return;
    templateName.assignText8(name ? name : "");
    builder = newBuilder;
    if (builder)
        builder->addReference();
    if (style & kStartExpand)
        setExpanded(true);
}

bool UExpandView::setExpanded(bool state) {
    if (state == isExpanded())
        return true;
    // The old state stays in force while this runs, so during opening onChildSizeRequest does not
    // yet pass size changes on. A refusal leaves the state and the value untouched.
    bool done = state ? openExpansion() : closeExpansion();
    if (!done)
        return false;
    invalidate();
    // Must precede the write to the value: objectUpdated compares the value with this state and
    // would otherwise toggle again.
    expanded = state ? 1 : 0;
    if (value)
        value->setValueAndPerform(expanded);
    return true;
}

bool UExpandView::openExpansion() {
    // A kStaticExpand view comes back here with its kept expansion and needs no new build.
    if (!expansion) {
        if (!builder)
            return false;
        expansion = UTemplateViewBuilder::build(templateName.chars8(), builder);
        if (!expansion)
            return false;
    }
    // With a collapsed height of 20 and an expansion 100 high, the expansion spans 20 to 120 at
    // the view's full width.
    URect placed(0, collapsedHeight, getWidth(),
                 collapsedHeight + expansion->getFrame().getHeight());
    expansion->setFrame(placed, true);
    UView::addView(expansion);
    sizeToFit(-1, 0);
    return true;
}

bool UExpandView::closeExpansion() {
    if (!expansion)
        return false;
    UView::removeView(expansion);
    // A view that keeps its expansion also keeps the state inside it. Otherwise the builder hears
    // "Reset State" while the expansion still exists, and the next opening builds a new one.
    if (!(style & kStaticExpand)) {
        if (builder) {
            FMessage message("Reset State");
            message.setObject("Parent", this, FMessage::kBorrow);
            builder->notify(message);
        }
        expansion->dropReference();
        expansion = nullptr;
    }
    askFrame(URect(frame.left, frame.top, frame.right, frame.top + collapsedHeight));
    return true;
}

// The parent decides on the size where there is one, because it may have to move the neighbours; a
// view outside a tree sizes itself.
void UExpandView::askFrame(const URect& asked) {
    if (parent)
        parent->onChildSizeRequest(this, asked, true);
    else
        setFrame(asked, true);
}

// Command is tested first and so wins when Option is held too. A plain click that closes touches
// this view alone; only opening affects the rest of the group. The result tells whether this view
// reached the asked state.
bool UExpandView::setExpandedByUser(bool state) {
    uint32 modifiers = UController::getKeyModifiers();
    if (modifiers & UController::kCommand)
        return setExpanded(state);
    if (modifiers & UController::kOption) {
        setGroupExpanded(state);
        return isExpanded() == state;
    }
    if (state) {
        expandExclusive();
        return isExpanded();
    }
    return setExpanded(false);
}

UView* UExpandView::findAwareParent() const {
    for (UView* ancestor = parent; ancestor; ancestor = ancestor->getParent()) {
        FMessage message("UExpandViewAware");
        if (ancestor->handleMessage(message) == 1)
            return ancestor;
    }
    return nullptr;
}

// The group always holds at least this view, so callers need no empty case. It holds plain
// pointers without references, so no listed view may be deleted while a caller walks it.
void UExpandView::collectGroup(std::vector<UExpandView*>& group) const {
    group.clear();
    if (UView* aware = findAwareParent()) {
        CmDLinkedList found;
        aware->collectChildrenOfClass("UExpandView", found, true);
        for (int32 i = 0; i < found.getCount(); i++)
            group.push_back(static_cast<UExpandView*>(found.at(i)));
    }
    if (group.empty())
        group.push_back(const_cast<UExpandView*>(this));
}

bool UExpandView::hasGroupSiblings() const {
    std::vector<UExpandView*> group;
    collectGroup(group);
    return group.size() > 1;
}

void UExpandView::expandExclusive() {
    std::vector<UExpandView*> group;
    collectGroup(group);
    for (UExpandView* view : group) view->setExpanded(view == this);
}

void UExpandView::setGroupExpanded(bool state) {
    std::vector<UExpandView*> group;
    collectGroup(group);
    for (UExpandView* view : group) view->setExpanded(state);
}

void UExpandView::objectUpdated(CmObject* changed, int32 message) {
    if (!value || changed != value)
        return;
    if (message == UValue::kChanged) {
        bool wanted = value->getValue() != 0;
        if (wanted != isExpanded())
            setExpanded(wanted);
    } else if (message == UValue::kDestroyed) {
        // The member is cleared first, so nothing reached from here uses the dying value. With a
        // count of 1 the reference is left alone, as dropping the last one would delete the value
        // a second time.
        UValue* going = value;
        value = nullptr;
        going->detachDependent(this);
        if (going->getReferenceCount() > 1)
            going->dropReference();
    }
}

bool UExpandView::onMouseDown(const Point& where) {
    if (UView::onMouseDown(where))
        return true;
    UDesktop* desktop = UDesktop::peekInstance();
    if (desktop && desktop->getTemporaryFocusView())
        return false;
    // The header is the strip above the collapsed height: with 20, a click at 19 toggles and one
    // at 20 does not.
    if (!(style & kTitleExpand) || where.v >= collapsedHeight)
        return false;
    setExpandedByUser(!isExpanded());
    // The click counts as consumed even when the view could not open or close.
    return true;
}

bool UExpandView::containsView(const UView* view) {
    if (UView::containsView(view))
        return true;
    // A closed kStaticExpand view has its expansion outside the tree, where the base class does
    // not find it, yet it still belongs to this view.
    if (expansion && !expansion->getParent())
        return view == expansion || expansion->containsView(view);
    return false;
}

// When the open expansion changes size, the view asks for a matching height of its own. It uses
// the size reached, not the one asked: header 20 and expansion 150 give 170.
bool UExpandView::onChildSizeRequest(UView* child, const URect& asked, bool redraw) {
    bool done = UView::onChildSizeRequest(child, asked, redraw);
    if (done && child && child == expansion && isExpanded()) {
        URect own(frame.left, frame.top, frame.right,
                  frame.top + collapsedHeight + expansion->getFrame().getHeight());
        askFrame(own);
    }
    return done;
}

// Taking an open view out of a window that stays open marks the value as being edited; attached
// ends that state when the view is put back. The window is looked up before the base class handles
// the removal.
void UExpandView::removed(UView* from) {
    if (value && value->getValue() > 0) {
        UWindow* window = getWindow();
        if (window && !(window->getWindowState() & UWindow::kClosed)) {
            value->setEditingFlag(true);
            value->performed();
        }
    }
    UView::removed(from);
}

void UExpandView::attached(UView* to) {
    if (value) {
        if (value->isEditing()) {
            value->setEditingFlag(false);
            value->performed();
        }
        // Treated like a change notice, so a value that changed while the view was outside the
        // tree, or a fresh collapsed copy, is brought into line.
        objectUpdated(value, UValue::kChanged);
    }
    UView::attached(to);
}

}  // namespace Kestrovan
