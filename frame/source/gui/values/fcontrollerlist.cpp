/*
 * Keeps named controllers in an owning list and walks it in the order of adding. Each entry holds
 * a reference to its controller, so removing the entry is what lets the controller go. Messages
 * and conditions are offered along the list until one controller settles them. Name lookup first
 * tries a dotted path, if that is switched on, and then the plain entry names.
 */
#include "gui/values/fcontrollerlist.h"

#include "containers/cmarray.h"
#include "containers/cmstring.h"

namespace Kestrovan {

// --- FControllerEntry -------------------------------------------------------

FControllerEntry::FControllerEntry(const char* name, IController* controller)
    : name(name), controller(controller) {
    if (controller)
        controller->addReference();
}

FControllerEntry::~FControllerEntry() {
    if (controller)
        controller->dropReference();
    controller = nullptr;
}

FControllerEntry* FControllerEntry::clone() const {
    // The name is assigned as a String afterwards, so wide text need not pass through the 8-bit
    // constructor argument.
    FControllerEntry* copy = new FControllerEntry(nullptr, controller);
    copy->name = name;
    return copy;
}

// --- FControllerList --------------------------------------------------------

FControllerList::FControllerList() : resolvePaths(false), busy(false) {
    entries.setOwnership(CmContainer::kOwns);
}

FControllerList::~FControllerList() {
    entries.removeAll();
}

// Names are not checked for duplicates; a lookup finds the entry added first.
IController* FControllerList::addController(const char* name, IController* controller) {
    entries.append(new FControllerEntry(name, controller));
    return controller;
}

void FControllerList::removeController(IController* controller) {
    for (int32 i = 0; i < entries.getCount(); i++) {
        FControllerEntry* entry = entryAt(i);
        if (entry->getController() == controller) {
            entries.removeElement(entry);
            // Stopping here leaves further entries of the same controller in place and avoids
            // using the removed entry.
            return;
        }
    }
}

FControllerEntry* FControllerList::entryAt(int32 index) const {
    return index < 0 ? nullptr : static_cast<FControllerEntry*>(entries.at(index));
}

IController* FControllerList::getControllerAt(int32 index) const {
    FControllerEntry* entry = entryAt(index);
    return entry ? entry->getController() : nullptr;
}

const char* FControllerList::getNameAt(int32 index) {
    FControllerEntry* entry = entryAt(index);
    if (!entry)
        return nullptr;
    String& name = entry->getName();
    // Narrowing changes the stored name itself, so the returned pointer refers to the entry's own
    // text and must not outlive the entry.
    if (name.isEmpty() || (name.isWideText() && !name.narrow(0)))
        return "";
    return name.chars8();
}

int32 FControllerList::notify(FMessage& message) {
    // This stops endless recursion when a sub-controller sends the message back to the list.
    if (busy)
        return 0;
    busy = true;
    int32 answer = 0;
    for (int32 i = 0; i < entries.getCount(); i++) {
        IController* controller = getControllerAt(i);
        if (!controller)
            continue;
        int32 result = controller->notify(message);
        // Answers 0, 2, 0 give 2 after a full walk; 0, 2, 1 give 1, and later controllers do not
        // see the message.
        if (result == 1) {
            answer = 1;
            break;
        }
        if (result == 2)
            answer = 2;
    }
    busy = false;
    return answer;
}

bool FControllerList::testCondition(const ConstString& condition) {
    for (int32 i = 0; i < entries.getCount(); i++) {
        IController* controller = getControllerAt(i);
        if (controller && controller->testCondition(condition))
            return true;
    }
    return false;
}

IController* FControllerList::findEntry(const char* name) const {
    ConstString wanted(name);
    for (int32 i = 0; i < entries.getCount(); i++) {
        FControllerEntry* entry = entryAt(i);
        // The first match decides, even if its entry holds a null controller.
        if (entry->getName().compareFrom(0, wanted) == 0)
            return entry->getController();
    }
    return nullptr;
}

IController* FControllerList::resolvePath(const char* name) {
    CmArray parts;
    CmString::splitToArray(name, &parts, '.', true, true);
    // The walk starts at this list and asks each controller found for the next part, so nested
    // lists resolve their own names. For "a.b" it asks this list for "a" and that controller for
    // "b". A null on the way ends it, and a name without parts finds nothing.
    IController* found = parts.getCount() > 0 ? this : nullptr;
    for (int32 i = 0; found && i < parts.getCount(); i++)
        found = found->getController(static_cast<CmString*>(parts.at(i))->chars8());
    return found;
}

IController* FControllerList::getController(const char* name) {
    if (!name || !*name)
        return nullptr;
    // A failed path falls through to the plain search, which can still find an entry whose name
    // contains the dot.
    if (resolvePaths && std::strchr(name, '.')) {
        if (IController* found = resolvePath(name))
            return found;
    }
    return findEntry(name);
}

}  // namespace Kestrovan
