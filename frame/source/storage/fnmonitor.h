// FileSystemChange: one change the native file system made on disk, with the
// paths it concerns. FNMonitor: the process-wide receiver of these changes,
// which tells the objects that watch the affected folders. The native file
// system posts each change to the monitor through the messenger, as the
// message "PathChanged" that owns the change under "change"; with no monitor
// or no messenger nothing is reported. The monitor handles the message on
// the main thread, whichever thread made the change: it drops changes whose
// path matches one of its ignore patterns and passes the others to every
// listener that watches a folder containing the changed path.
//
// The monitor's thread would watch the disk for changes made by other
// programs; here its body ends at once, so only the system's own operations
// are reported.
#pragma once

#include <atomic>
#include <initializer_list>

#include "base/flock.h"
#include "base/fthread.h"
#include "containers/cmarray.h"
#include "containers/cmobject.h"
#include "storage/fmessagereceiverpart.h"
#include "storage/fnpath.h"

namespace Kestrovan {

class FileSystemChange : public CmObject {
    FCLASS(FileSystemChange, CmObject)

public:
    // What happened to the path.
    enum Kind : int32 {
        kCreated = 1,  // created or written: a written file closed, a folder made,
                       // the destination of a move
        kRemoved = 2,  // deleted, moved to the trash, the source of a move
        kRenamed = 4   // path1 under its new name, path2 under its old name
    };

    // Takes over one reference to each of the three paths (null allowed).
    // path is the main path: a copy of path1, or of path2 when there is no
    // path1, of its own.
    FileSystemChange(int32 kind, FNPath* path, FNPath* path1, FNPath* path2)
        : kind(kind), path(path), path1(path1), path2(path2) {}
    ~FileSystemChange() override {
        for (FNPath* held : {path, path1, path2})
            if (held)
                held->dropReference();
    }

    FileSystemChange(const FileSystemChange&) = delete;
    FileSystemChange& operator=(const FileSystemChange&) = delete;
    // Not copied: null.
    CmObject* clone() const override { return nullptr; }

    int32 getKind() const { return kind; }
    FNPath* getPath() const { return path; }
    FNPath* getPath1() const { return path1; }
    FNPath* getPath2() const { return path2; }

private:
    int32 kind;
    FNPath* path;
    FNPath* path1;
    FNPath* path2;
};

// An object told of the changes below the folders it watches.
class FNMonitorListener {
public:
    virtual void pathChanged(FileSystemChange* change) = 0;

protected:
    ~FNMonitorListener() = default;
};

// One listener with the folders it watches (shared: a reference each).
class FNListenerEntry : public CmObject {
    FCLASS(FNListenerEntry, CmObject)

public:
    explicit FNListenerEntry(FNMonitorListener* listener);
    FNListenerEntry(const FNListenerEntry&) = delete;
    FNListenerEntry& operator=(const FNListenerEntry&) = delete;
    CmObject* clone() const override { return nullptr; }

    FNMonitorListener* getListener() const { return listener; }
    CmArray& getPaths() { return paths; }

private:
    FNMonitorListener* listener;
    CmArray paths;
};

// A watched path with its use count; the two values belong to a platform
// watch, which this system does not make.
class FNPathEntry : public CmObject {
    FCLASS(FNPathEntry, CmObject)

public:
    // Holds a reference to the path; use count 1.
    explicit FNPathEntry(FPath* path);
    ~FNPathEntry() override;
    FNPathEntry(const FNPathEntry&) = delete;
    FNPathEntry& operator=(const FNPathEntry&) = delete;
    CmObject* clone() const override { return nullptr; }

    FPath* getPath() const { return path; }
    // Adds one use.
    void retain() { useCount.fetch_add(1); }
    // Takes one use away; answers the count before.
    int32 release() { return useCount.fetch_sub(1); }
    int32 getUseCount() const { return useCount.load(); }

private:
    FPath* path;
    // Kept for a platform watch of the folder; nothing here watches one.
    [[maybe_unused]] int32 platformWatch = 0;
    [[maybe_unused]] int32 platformFlags = 0;
    std::atomic<int32> useCount{1};
};

class FNMonitor;

class FNMonitorThread : public FThread {
public:
    static constexpr const char* kThreadName = "File system monitor";
    explicit FNMonitorThread(FNMonitor* monitor) : FThread(kThreadName), monitor(monitor) {}
    // Nothing to watch: ends at once.
    int32 run() override { return 0; }

private:
    // The monitor a watching thread would report to; this one watches nothing.
    [[maybe_unused]] FNMonitor* monitor;
};

class FNMonitor : public CmObject {
    FCLASS(FNMonitor, CmObject)

public:
    // The message that carries a change to the monitor, its object under
    // kChangeKey.
    static constexpr const char* kPathChangedMessage = "PathChanged";
    static constexpr const char* kChangeKey = "change";

    // Stopped, with no listeners, paths or patterns.
    FNMonitor();
    // Stops, releases every path entry and takes back what is still posted
    // to it.
    ~FNMonitor() override;
    FNMonitor(const FNMonitor&) = delete;
    FNMonitor& operator=(const FNMonitor&) = delete;
    // Not copied: null.
    CmObject* clone() const override { return nullptr; }

    // The monitor of the process, made on the first call and released at
    // exit; null from then on.
    static FNMonitor* instance();
    // Puts another monitor in the process's place (null: none until the
    // next instance call); a monitor the process made itself is released.
    // The caller keeps what it installs and removes it before it goes.
    static void setInstance(FNMonitor* monitor);

    // IMessageReceiver among the interfaces answered: the messenger delivers
    // through it.
    int32 getInterface(const FUID& id, void** obj) override;
    // "PathChanged" with a "change": filtered and passed to the listeners.
    // 0 for any other message, else 1.
    virtual int32 receiveMessage(IMessage* message);
    // What receiveMessage does with the change; also for callers that hold
    // a change themselves.
    void handleChange(FileSystemChange* change);

    // Sets the started state and starts the thread (lowest priority).
    void start();
    // Clears the started state; waits for the thread and releases it.
    void stop();
    bool isStarted() const { return (state & kStarted) != 0; }

    // Appends the path to the listener's folders (an entry is made for a new
    // listener); true.
    bool addListenerPath(FNMonitorListener* listener, FPath* path);
    // Removes the listener's folders equal to the path, or all of them for
    // null, releasing their path entries; a listener left without folders
    // goes; with no path entry left the monitor stops. False for a listener
    // that is not there.
    bool removeListener(FNMonitorListener* listener, FPath* path = nullptr);
    // Adds a watched path, or a use of one already there.
    void addPathEntry(FPath* path);
    // Takes a use from the first entry of the path; true when that was its
    // last use and the entry went.
    bool releasePathEntry(FPath* path);
    int32 countPathEntries() const { return pathEntries.getCount(); }

    // A wildcard pattern (case-insensitive) of full paths whose changes are
    // not passed on; one text is added once, ignoring case.
    void addIgnorePattern(const char16* pattern);
    // Removes the first pattern with the text, ignoring case.
    void removeIgnorePattern(const char16* pattern);
    int32 countIgnorePatterns() const { return ignorePatterns.getCount(); }

    // out = the path's full text, followed by "\*" when recursive; then every
    // backslash is doubled.
    static void makeWatchPattern(const FPath& path, bool recursive, String& out);

private:
    enum State : int32 { kStarted = 1 };

    FNListenerEntry* findEntry(FNMonitorListener* listener) const;
    static void releaseMadeInstance();

    int32 state = 0;
    CmArray listeners{0, 10};
    CmArray pathEntries{0, 10};
    CmArray ignorePatterns{0, 10};
    FNMonitorThread* thread = nullptr;
    FLock lock;
    FMessageReceiverPart<FNMonitor> receiverPart{*this};

    inline static FNMonitor* current = nullptr;
    inline static bool madeByProcess = false;
};

}  // namespace Kestrovan
