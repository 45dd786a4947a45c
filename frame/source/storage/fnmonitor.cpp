/*
 * Takes in changes to files and folders, as messages or by direct call, drops those that match an
 * ignore pattern and tells the listeners whose folders contain the changed path. Listeners with
 * their folders stand in one list; use-counted path entries stand in another, which is changed
 * under the lock. The two are filled by separate calls, but removing a listener's folder also
 * gives back a use of its path entry, and an empty path list stops the monitor. One monitor serves
 * the process, made on demand or installed from outside.
 */
#include "storage/fnmonitor.h"

#include "containers/cmregularexpression.h"

namespace Kestrovan {

namespace {

// Null counts as empty text. The lengths are compared first, so a text and a mere beginning of it,
// such as "*.tmp" and "*.tm", stay different.
bool sameTextIgnoringCase(const char16* a, const char16* b) {
    ConstString first(a ? a : u"");
    ConstString second(b ? b : u"");
    return first.length() == second.length() && first.compareFrom(0, second, -1, true) == 0;
}

}  // namespace

FNListenerEntry::FNListenerEntry(FNMonitorListener* listener) : listener(listener), paths(0, 10) {
    paths.setOwnership(CmContainer::kShares);
}

FNPathEntry::FNPathEntry(FPath* path) : path(path) {
    if (path)
        path->addReference();
}

FNPathEntry::~FNPathEntry() {
    if (path)
        path->dropReference();
}

FNMonitor::FNMonitor() {
    // The lists own their elements, so taking an entry or pattern out of its list is all the other
    // methods do to release it.
    listeners.setOwnership(CmContainer::kOwns);
    pathEntries.setOwnership(CmContainer::kOwns);
    ignorePatterns.setOwnership(CmContainer::kOwns);
}

FNMonitor::~FNMonitor() {
    if (isStarted() || thread)
        stop();
    {
        FGuard guard(lock);
        pathEntries.removeAll();
    }
    if (IMessenger* messenger = getMessenger())
        messenger->cancel(static_cast<FObject*>(this), nullptr);
    // Otherwise instance() would hand out a destroyed monitor. The test leaves a different,
    // installed monitor in place.
    if (current == this)
        current = nullptr;
}

FNMonitor* FNMonitor::instance() {
    if (!current && !FObject::isTerminating()) {
        current = new FNMonitor;
        madeByProcess = true;
        // Released with the other singletons at exit.
        static bool registered = false;
        if (!registered) {
            registered = true;
            // The address of current is registered, not the object, so one registration also
            // covers a monitor made later.
            FObject::registerSingleton(reinterpret_cast<FObject**>(&current));
        }
    }
    return current;
}

void FNMonitor::releaseMadeInstance() {
    if (current && madeByProcess) {
        FNMonitor* made = current;
        // Cleared before the reference is dropped, so that nothing reached from the destructor
        // finds the dying monitor through current.
        current = nullptr;
        made->dropReference();
    }
    madeByProcess = false;
}

void FNMonitor::setInstance(FNMonitor* monitor) {
    releaseMadeInstance();
    current = monitor;
}

int32 FNMonitor::getInterface(const FUID& id, void** obj) {
    if (receiverPart.supply(id, obj))
        return kResultOk;
    return CmObject::getInterface(id, obj);
}

int32 FNMonitor::receiveMessage(IMessage* message) {
    if (!message || !message->isMessage(kPathChangedMessage))
        return 0;
    FObject* object = FObject::unknownToObject(message->getUnknown(kChangeKey));
    if (!object)
        return 1;
    if (object->isOfClass(FileSystemChange::kClassName, true))
        handleChange(static_cast<FileSystemChange*>(object));
    object->dropReference();
    return 1;
}

void FNMonitor::handleChange(FileSystemChange* change) {
    if (!change)
        return;
    // Patterns see path1 only: a rename is judged by its new name, and a change without path1 is
    // never ignored.
    if (!ignorePatterns.isEmpty() && change->getPath1()) {
        String full;
        change->getPath1()->getFullPath(full);
        for (int32 i = 0; i < ignorePatterns.getCount(); i++)
            if (static_cast<CmRegularExpression*>(ignorePatterns.at(i))->match(full.chars16()))
                return;
    }
    FNPath* path = change->getPath();
    if (!path)
        return;
    // A listener may remove itself while it is told: walk by index and
    // stop at the end of what is left.
    for (int32 i = 0; i < listeners.getCount(); i++) {
        auto* entry = static_cast<FNListenerEntry*>(listeners.at(i));
        if (!entry->getListener())
            continue;
        CmArray& folders = entry->getPaths();
        for (int32 j = 0; j < folders.getCount(); j++) {
            if (path->isInside(*static_cast<FPath*>(folders.at(j)))) {
                // One call per change is enough, even when a listener watches both /a and /a/b and
                // /a/b/c changes. The loop must also end here because a listener that removed
                // itself has taken entry and folders with it.
                entry->getListener()->pathChanged(change);
                break;
            }
        }
    }
}

void FNMonitor::start() {
    state |= kStarted;
    if (!thread) {
        thread = new FNMonitorThread(this);
        thread->setPriority(0);
        thread->start();
    }
}

void FNMonitor::stop() {
    state &= ~kStarted;
    if (thread) {
        thread->join(-1);
        thread->cancel();
        delete thread;
        thread = nullptr;
    }
}

FNListenerEntry* FNMonitor::findEntry(FNMonitorListener* listener) const {
    for (int32 i = 0; i < listeners.getCount(); i++) {
        auto* entry = static_cast<FNListenerEntry*>(listeners.at(i));
        if (entry->getListener() == listener)
            return entry;
    }
    return nullptr;
}

// Only the listener's own folder list grows here; uses of path entries are counted by
// addPathEntry. A path given twice is stored twice, and a null path leaves a new listener with no
// folders, so it is told nothing.
bool FNMonitor::addListenerPath(FNMonitorListener* listener, FPath* path) {
    FNListenerEntry* entry = findEntry(listener);
    if (!entry) {
        entry = new FNListenerEntry(listener);
        listeners.add(entry);
    }
    if (path)
        entry->getPaths().add(path);
    return true;
}

bool FNMonitor::removeListener(FNMonitorListener* listener, FPath* path) {
    FNListenerEntry* entry = findEntry(listener);
    if (!entry)
        return false;
    CmArray& folders = entry->getPaths();
    // Backwards, so that removeAt does not shift folders still to be visited. The path entry is
    // released first, while folder is still held by the list.
    for (int32 i = folders.getCount() - 1; i >= 0; i--) {
        auto* folder = static_cast<FPath*>(folders.at(i));
        if (!path || folder->isEqual(path)) {
            releasePathEntry(folder);
            folders.removeAt(i);
        }
    }
    if (folders.isEmpty())
        listeners.remove(entry);
    if (pathEntries.isEmpty())
        stop();
    return true;
}

void FNMonitor::addPathEntry(FPath* path) {
    FGuard guard(lock);
    for (int32 i = 0; i < pathEntries.getCount(); i++) {
        auto* entry = static_cast<FNPathEntry*>(pathEntries.at(i));
        if (entry->getPath() && entry->getPath()->isEqual(path)) {
            entry->retain();
            return;
        }
    }
    pathEntries.add(new FNPathEntry(path));
}

bool FNMonitor::releasePathEntry(FPath* path) {
    FGuard guard(lock);
    for (int32 i = 0; i < pathEntries.getCount(); i++) {
        auto* entry = static_cast<FNPathEntry*>(pathEntries.at(i));
        if (!entry->getPath() || !entry->getPath()->isEqual(path))
            continue;
        // release() answers the count before: for a path added twice the first call gets 2 and
        // keeps the entry, the second gets 1 and removes it.
        if (entry->release() != 1)
            return false;
        pathEntries.removeAt(i);
        return true;
    }
    return false;
}

void FNMonitor::addIgnorePattern(const char16* pattern) {
    for (int32 i = 0; i < ignorePatterns.getCount(); i++)
        if (sameTextIgnoringCase(
                static_cast<CmRegularExpression*>(ignorePatterns.at(i))->pattern.chars16(),
                pattern))
            return;
    ignorePatterns.add(new CmRegularExpression(pattern, false));
}

void FNMonitor::removeIgnorePattern(const char16* pattern) {
    for (int32 i = 0; i < ignorePatterns.getCount(); i++) {
        if (sameTextIgnoringCase(
                static_cast<CmRegularExpression*>(ignorePatterns.at(i))->pattern.chars16(),
                pattern)) {
            ignorePatterns.removeAt(i);
            return;
        }
    }
}

void FNMonitor::makeWatchPattern(const FPath& path, bool recursive, String& out) {
    String full;
    path.getFullPath(full);
    // Added before the doubling, so its backslash is doubled too: C:\Work becomes C:\Work\* and
    // then C:\\Work\\*.
    if (recursive)
        full.appendText16(u"\\*");
    out.assignText16(u"");
    for (int32 i = 0; i < full.length(); i++) {
        char16 c = full.charAt16(i);
        out.appendChar16(c);
        if (c == u'\\')
            out.appendChar16(u'\\');
    }
}

}  // namespace Kestrovan
