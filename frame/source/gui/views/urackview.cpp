/*
 * Stacks child views and keeps a second list of those that can expand, in the order they were
 * added. addView and removeView keep that list in step with the children, and the index, name and
 * state methods work on it. Expansion changes go out through setExpanded on each view; an
 * expandStateChanged message coming in triggers the rack's value, which the rack holds by
 * reference.
 */
#include "gui/views/urackview.h"

#include <algorithm>
#include <cstring>

#include "base/bitset.h"
#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "gui/core/uelementmakers.h"
#include "gui/values/uvalue.h"
#include "gui/views/uexpandview.h"

namespace Kestrovan {

namespace {

// The builder's element "rack".
const bool registered = [] {
    // Set during static initialisation, so the maker is in place without any call to this code.
    UElementMakers::rackView = [](const URect& rect, UValue* value) -> UView* {
        return new URackView(rect, value);
    };
    return true;
}();

}  // namespace

URackView::URackView(const URect& frame, UValue* value) : URowColumn(frame, 2), value(value) {
    setStateSaved(true);
    if (value)
        value->addReference();
}

URackView::~URackView() {
    if (value)
        value->dropReference();
    value = nullptr;
}

URackView::URackView(const URackView& source, CopyTag)
    : URowColumn(source, CopyTag()), value(source.value) {
    if (value)
        value->addReference();
}

CmObject* URackView::clone() const {
    return new URackView(*this, CopyTag());
}

bool URackView::addView(UView* child) {
    if (!URowColumn::addView(child))
        return false;
    // Only the exact class is listed, which also makes the cast below valid; a derived class stays
    // an ordinary child.
    if (child->isExactClass("UExpandView")) {
        auto* view = static_cast<UExpandView*>(child);
        if (std::find(expandViews.begin(), expandViews.end(), view) == expandViews.end())
            expandViews.push_back(view);
    }
    return true;
}

bool URackView::removeView(UView* child) {
    bool removed = URowColumn::removeView(child);
    // Compares pointers only, so it works for a child of any class and does nothing for one that
    // was not listed.
    if (removed)
        expandViews.erase(std::remove(expandViews.begin(), expandViews.end(), child),
                          expandViews.end());
    return removed;
}

int32 URackView::handleMessage(FMessage& message) {
    if (message.isMessage("UExpandViewAware"))
        return 1;
    if (message.isMessage("expandStateChanged")) {
        if (value)
            value->setValueAndPerform(0);
        return 1;
    }
    return URowColumn::handleMessage(message);
}

bool URackView::saveAttributes(FAttributes& attributes) {
    // States are stored under the view's name, so restoring them does not depend on the order of
    // the views.
    for (UExpandView* view : expandViews)
        attributes.setInt64(view->getName().chars8(), view->isExpanded() ? 1 : 0);
    return true;
}

bool URackView::loadAttributes(FAttributes& attributes) {
    for (UExpandView* view : expandViews) {
        int32 state = 0;
        bool present = attributes.getInt32(view->getName().chars8(), state);
        // A view without a stored entry is collapsed, not left as it was.
        view->setExpanded(present && state >= 1);
    }
    return true;
}

UExpandView* URackView::getExpandView(int32 index) const {
    return index >= 0 && index < countExpandViews() ? expandViews[size_t(index)] : nullptr;
}

bool URackView::expandExclusively(UExpandView* view, bool on) {
    if (!view)
        return false;
    // Switching off touches this view alone and leaves the others as they are; the result is then
    // that of setExpanded.
    if (!on)
        return view->setExpanded(false);
    // A copy: a view may leave the rack while the others change.
    std::vector<UExpandView*> views(expandViews);
    for (UExpandView* each : views) each->setExpanded(each == view);
    return true;
}

void URackView::setAllExpanded(bool on) {
    std::vector<UExpandView*> views(expandViews);
    for (UExpandView* each : views) each->setExpanded(on);
}

int32 URackView::getExpandedIndex() const {
    for (size_t i = 0; i < expandViews.size(); i++)
        if (expandViews[i]->isExpanded())
            return int32(i);
    return -1;
}

void URackView::expandNext() {
    if (expandViews.empty())
        return;
    int32 at = getExpandedIndex();
    // With three views, index 2 wraps to 0, and -1 for none expanded also starts at 0.
    int32 next = at < 0 || at + 1 >= countExpandViews() ? 0 : at + 1;
    expandExclusively(expandViews[size_t(next)], true);
}

void URackView::expandPrevious() {
    if (expandViews.empty())
        return;
    int32 at = getExpandedIndex();
    // With three views, both 0 and -1 lead to 2, the last one.
    int32 previous = at <= 0 ? countExpandViews() - 1 : at - 1;
    expandExclusively(expandViews[size_t(previous)], true);
}

UExpandView* URackView::findExpandView(const char* name) const {
    if (!name)
        return nullptr;
    for (UExpandView* view : expandViews)
        if (std::strcmp(view->getName().chars8(), name) == 0)
            return view;
    return nullptr;
}

// An unknown or null name answers 0, the same as a collapsed view.
int32 URackView::isExpanded(const char* name) const {
    UExpandView* view = findExpandView(name);
    return view && view->isExpanded() ? 1 : 0;
}

bool URackView::setExpandedByName(const char* name, bool on, bool exclusive) {
    UExpandView* view = findExpandView(name);
    if (!view)
        return false;
    return exclusive ? expandExclusively(view, on) : view->setExpanded(on);
}

void URackView::setExpandedStates(const BitSet& states) {
    std::vector<UExpandView*> views(expandViews);
    // Views beyond the end of the set are collapsed: with 2 bits and 4 views, views 2 and 3 close.
    // The size check comes first, so test is not asked for a bit outside the set.
    for (size_t i = 0; i < views.size(); i++)
        views[i]->setExpanded(i < states.getBitCount() && states.test(int32(i)));
}

}  // namespace Kestrovan
