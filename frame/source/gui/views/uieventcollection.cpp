/*
 * Finds the view entry that a mouse event concerns and starts the action stored there for that
 * event. A mouse call on the collection is dropped while a modal dialog blocks its window;
 * otherwise an entry is looked up and its runEvent() stops the running handler and executes the
 * new one. An action that ends by itself reports through finished(), which clears the entry's
 * current handler. Entries and handlers are reference counted, but the pointers from a handler to
 * its entry and from the collection to views are not, so they have to be cleared when their target
 * goes.
 */
#include "gui/views/uieventcollection.h"

#include "gui/graphics/uanimation.h"
#include "gui/graphics/udelegatedbitmap.h"
#include "gui/views/udesktop.h"
#include "gui/views/uview.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int kModalDialogType = 2;

// The position is the event number used by UIEventCollection::Event and by an entry's handler
// array: index 2 is onMousedown here and kMouseDown there. Reordering one without the others would
// attach actions to the wrong events.
const char* const kEventNames[UIEventEntry::kEventCount] = {
    "onMouseover", "onMouseout", "onMousedown", "onMouseup", "onSwitchon", "onSwitchoff"};

}  // namespace

// --- UIEventHandler -----------------------------------------------------------------

CmObject* UIEventHandler::clone() const {
    auto* copy = new UIEventHandler;
    copy->entry = entry;
    return copy;
}

void UIEventHandler::finished() {
    // The entry is null until setHandler() stores the handler, and again once the entry has
    // released it.
    if (entry)
        entry->clearCurrentHandler(this);
}

// --- UAnimationExecutor -------------------------------------------------------------

UAnimationExecutor::UAnimationExecutor(UAnimation* animation, UAnimatedBitmap* bitmap)
    : animation(animation), bitmap(bitmap) {
    if (bitmap)
        bitmap->addReference();
    if (animation)
        animation->attachDependent(this);
}

UAnimationExecutor::~UAnimationExecutor() {
    if (animation) {
        // Another executor may have put its own animation on the same bitmap since then, and that
        // one has to stay.
        if (bitmap && bitmap->getAnimation() == animation)
            bitmap->setAnimation(nullptr);
        // Detached before the release: if someone else keeps the animation alive, it must not
        // notify a deleted observer.
        animation->detachDependent(this);
        animation->dropReference();
    }
    // After the animation, which may draw on the bitmap until it goes.
    if (bitmap)
        bitmap->dropReference();
}

CmObject* UAnimationExecutor::clone() const {
    // The constructor takes over one animation reference without adding any, so the copy's share
    // is counted here. The bitmap needs no such step, as the constructor counts it.
    if (animation)
        animation->addReference();
    auto* copy = new UAnimationExecutor(animation, bitmap);
    copy->entry = entry;
    return copy;
}

// Whatever message the animation sends is taken as its end, so the message number is not looked
// at.
void UAnimationExecutor::objectUpdated(CmObject* changed, int32) {
    if (!animation || changed != animation)
        return;
    if (bitmap && bitmap->getAnimation() == animation)
        bitmap->setAnimation(nullptr);
    animation->redrawOwner(false);
    finished();
}

void UAnimationExecutor::execute() {
    if (!animation)
        return;
    animation->start();
    if (bitmap)
        bitmap->setAnimation(animation);
}

// Leaves the entry's current handler alone; that is cleared when the animation's update reaches
// objectUpdated().
void UAnimationExecutor::stop(bool now) {
    if (!animation)
        return;
    if (now)
        animation->stop();
    else
        animation->requestStop();
}

// --- UIScriptExecutor ---------------------------------------------------------------

UIScriptExecutor::UIScriptExecutor(CmObject* script, UView* view) : script(script), view(view) {
    if (script)
        script->addReference();
}

UIScriptExecutor::~UIScriptExecutor() {
    if (script)
        script->dropReference();
}

CmObject* UIScriptExecutor::clone() const {
    auto* copy = new UIScriptExecutor(script, view);
    copy->entry = entry;
    return copy;
}

void UIScriptExecutor::execute() {
    if (script && runner)
        runner(script, view);
}

// --- UIEventEntry -------------------------------------------------------------------

UIEventEntry::~UIEventEntry() {
    for (UIEventHandler*& handler : handlers) {
        if (handler) {
            // A handler can outlive the entry through another reference; with a null entry its
            // later finished() does nothing.
            handler->setEntry(nullptr);
            handler->dropReference();
            handler = nullptr;
        }
    }
}

CmObject* UIEventEntry::clone() const {
    auto* copy = new UIEventEntry;
    for (int32 i = 0; i < kEventCount; i++) {
        if (handlers[i]) {
            // The copy shares the handlers instead of cloning them, so each needs a reference for
            // the copy's destructor to drop.
            handlers[i]->addReference();
            copy->handlers[i] = handlers[i];
        }
    }
    copy->current = current;
    return copy;
}

UIEventHandler* UIEventEntry::getHandler(int32 index) const {
    return index >= 0 && index < kEventCount ? handlers[index] : nullptr;
}

void UIEventEntry::setHandler(int32 index, UIEventHandler* handler) {
    if (index < 0 || index >= kEventCount) {
        // The caller gives its reference away even with a bad index, so it is dropped here and not
        // leaked.
        if (handler)
            handler->dropReference();
        return;
    }
    if (UIEventHandler* old = handlers[index]) {
        // The current pointer holds no reference and must not go on naming a handler that is about
        // to be released.
        if (current == old)
            current = nullptr;
        old->setEntry(nullptr);
        old->dropReference();
    }
    handlers[index] = handler;
    if (handler)
        handler->setEntry(this);
}

void UIEventEntry::runEvent(int32 index) {
    UIEventHandler* handler = getHandler(index);
    if (handler) {
        // Repeating an event calls execute() again without a stop. With A current, an event
        // handled by B stops A at once, while an event without a handler only asks A to end and
        // leaves it current.
        if (current && current != handler)
            current->stop(true);
        // Set before execute(), so that an action that ends within the call is already current and
        // gets cleared by finished().
        current = handler;
        handler->execute();
    } else if (current) {
        current->stop(false);
    }
}

// --- UIEventCollection --------------------------------------------------------------

const char* UIEventCollection::getEventName(int32 index) {
    return index >= 0 && index < UIEventEntry::kEventCount ? kEventNames[index] : nullptr;
}

UIEventCollection& UIEventCollection::instance() {
    static UIEventCollection collection;
    if (!collection.isProcessCollection) {
        collection.isProcessCollection = true;
        processCollection = &collection;
    }
    return collection;
}

void UIEventCollection::forgetView(UView* view) {
    // Uses the pointer and not instance(), which would create the collection just to forget a
    // view, or reach it after its destruction at exit.
    if (processCollection)
        processCollection->removeView(view);
}

UIEventCollection::~UIEventCollection() {
    // Copies made by clone() leave the flag false, so destroying one does not unregister the
    // process's collection.
    if (isProcessCollection)
        processCollection = nullptr;
    for (auto& [view, entry] : entries) entry->dropReference();
    entries.clear();
}

CmObject* UIEventCollection::clone() const {
    auto* copy = new UIEventCollection;
    for (const auto& [view, entry] : entries) {
        entry->addReference();
        copy->entries.emplace(view, entry);
    }
    copy->hoverView = hoverView;
    copy->hoverEntry = hoverEntry;
    copy->mouseDispatch = mouseDispatch;
    return copy;
}

UIEventEntry* UIEventCollection::findEntry(UView* view) const {
    auto found = entries.find(view);
    return found == entries.end() ? nullptr : found->second;
}

void UIEventCollection::setHandler(UView* view, int32 index, UIEventHandler* handler) {
    UIEventEntry* entry = findEntry(view);
    // The entry is made even for a null handler, after which hasEntry() and fireEvent() answer
    // true for the view.
    if (!entry) {
        entry = new UIEventEntry;
        entries.emplace(view, entry);
    }
    entry->setHandler(index, handler);
}

UIEventHandler* UIEventCollection::getHandler(UView* view, int32 index) const {
    UIEventEntry* entry = findEntry(view);
    return entry ? entry->getHandler(index) : nullptr;
}

bool UIEventCollection::hasEntry(UView* view) const {
    return findEntry(view) != nullptr;
}

bool UIEventCollection::fireEvent(UView* view, int32 index) {
    UIEventEntry* entry = findEntry(view);
    if (!entry)
        return false;
    // The action may remove the view and with it the map's reference; this one keeps the entry
    // alive until runEvent() returns.
    entry->addReference();
    entry->runEvent(index);
    entry->dropReference();
    return true;
}

void UIEventCollection::removeView(UView* view) {
    // Done before the lookup, because a view without an entry can be the hovered one too.
    if (view == hoverView) {
        hoverView = nullptr;
        hoverEntry = nullptr;
    }
    auto found = entries.find(view);
    if (found == entries.end())
        return;
    UIEventEntry* entry = found->second;
    // Erased before the release, so that a lookup made while the handlers go no longer finds the
    // entry.
    entries.erase(found);
    if (entry == hoverEntry)
        hoverEntry = nullptr;
    entry->dropReference();
}

bool UIEventCollection::blockedByModal(UView* root) {
    UWindow* modal = UDesktop::instance()->findWindowByType(kModalDialogType);
    if (!modal)
        return false;
    return !root || root->getWindow() != modal;
}

void UIEventCollection::onMouseMove(UView* root, const Point& where) {
    if (!root || blockedByModal(root))
        return;
    UView* found = root->findViewAt(where, true, nullptr);
    if (!found || !found->isOpen() || found == hoverView)
        return;
    if (UIEventEntry* leaving = hoverEntry) {
        // Cleared first, so that the entry is no longer the hovered one while its action runs.
        hoverEntry = nullptr;
        leaving->addReference();
        leaving->runEvent(kMouseOut);
        leaving->dropReference();
    }
    if (UIEventEntry* entering = findEntry(found)) {
        entering->runEvent(kMouseOver);
        // Looked up again, since the action just run may have removed the view's entry.
        hoverEntry = findEntry(found);
    }
    hoverView = found;
}

void UIEventCollection::onMouseDown(UView* root, const Point& where) {
    if (!root || blockedByModal(root))
        return;
    if (UIEventEntry* entry = findEntryAt(root, where))
        entry->runEvent(kMouseDown);
}

void UIEventCollection::onMouseUp(UView* root, const Point& where) {
    if (!root || blockedByModal(root))
        return;
    if (UIEventEntry* entry = findEntryAt(root, where))
        entry->runEvent(kMouseUp);
}

// Searches depth first, converting the point to each child's coordinates on the way down. An entry
// deeper inside a hit child wins over the child's own; a hit child with neither is passed over and
// the next sibling is tried, so among overlapping siblings the first in list order with an entry
// is taken.
UIEventEntry* UIEventCollection::findEntryAt(UView* view, const Point& where) const {
    if (!view)
        return nullptr;
    const CmDLinkedList& children = view->getChildList();
    for (int32 i = 0; i < children.getCount(); i++) {
        auto* child = static_cast<UView*>(children.at(i));
        if (!child->isOpen())
            continue;
        Point local(where);
        child->parentToLocalPoint(local);
        if (!child->hitTest(local))
            continue;
        if (UIEventEntry* inner = findEntryAt(child, local))
            return inner;
        if (UIEventEntry* own = findEntry(child))
            return own;
    }
    return nullptr;
}

}  // namespace Kestrovan
