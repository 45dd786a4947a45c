#include "storage/fsafesave.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "containers/ffiletype.h"
#include "containers/iptr.h"
#include "storage/ffilestream.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"
#include "storage/fnposixtext.h"

namespace Kestrovan {

namespace {

// The folder's entries reach the disk (after a rename in it).
void syncFolderOf(const char* file) {
    if (!std::strchr(file, '/'))
        return;
    int fd = heldOpen(SafeSave::folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The owner the kernel shows, in a user namespace, for a user the namespace
// does not map: the overflow ID (/proc/sys/kernel/overflowuid), where it
// lies outside every range of the namespace's map; none (-1) where it is
// mapped, as it is outside any user namespace (the whole range mapped onto
// itself) and in one that maps it (a folder of that ID is then a real
// user's). None too where /proc cannot be read. Known per namespace: a
// process may enter another.
uid_t unmappedOwner() {
    static std::mutex lock;
    static ino_t knownSpace = 0;
    static uid_t knownOwner = static_cast<uid_t>(-1);
    struct stat space;
    const ino_t here = ::stat("/proc/self/ns/user", &space) == 0 ? space.st_ino : 0;
    std::lock_guard<std::mutex> guard(lock);
    if (here != 0 && here == knownSpace)
        return knownOwner;
    uid_t unmapped = static_cast<uid_t>(-1);
    unsigned long overflow = 0;
    FILE* file = std::fopen("/proc/sys/kernel/overflowuid", "re");
    const bool known = file && std::fscanf(file, "%lu", &overflow) == 1;
    if (file)
        std::fclose(file);
    if (FILE* map = known ? std::fopen("/proc/self/uid_map", "re") : nullptr) {
        // Each line: the first ID inside, the first outside, the count.
        unsigned long inside = 0;
        unsigned long outside = 0;
        unsigned long count = 0;
        bool mapped = false;
        while (!mapped && std::fscanf(map, "%lu %lu %lu", &inside, &outside, &count) == 3)
            mapped = overflow >= inside && overflow - inside < count;
        std::fclose(map);
        if (!mapped)
            unmapped = static_cast<uid_t>(overflow);
    }
    knownSpace = here;
    knownOwner = unmapped;
    return unmapped;
}

// Whether the owner is one the user namespace hides (unmappedOwner): root
// or any other user outside it, which cannot be told apart.
bool isUnmapped(uid_t owner) {
    const uid_t unmapped = unmappedOwner();
    return unmapped != static_cast<uid_t>(-1) && owner == unmapped;
}

// Whether the owner counts as this process's user or root.
bool ownerCounts(uid_t owner) {
    return owner == ::geteuid() || owner == 0 || isUnmapped(owner);
}

// Whether the group is this process's user's private group: the user's
// primary group or one listing the user, with no other member, and nobody
// else's primary group. Answers are kept per user and group.
bool isPrivateGroup(gid_t group) {
    static std::mutex lock;
    static std::map<std::pair<uid_t, gid_t>, bool> known;
    const uid_t user = ::geteuid();
    std::lock_guard<std::mutex> guard(lock);
    if (auto found = known.find({user, group}); found != known.end())
        return found->second;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* me = nullptr;
    bool mine = false;
    bool alone = ::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &me) == 0 && me;
    const std::string name = alone ? me->pw_name : "";
    mine = alone && me->pw_gid == group;
    struct group groupEntry;
    struct group* listed = nullptr;
    std::vector<char> groupBuffer(65536);
    if (alone &&
        ::getgrgid_r(group, &groupEntry, groupBuffer.data(), groupBuffer.size(), &listed) == 0 &&
        listed)
        for (char** member = listed->gr_mem; member && *member; member++) {
            if (name == *member)
                mine = true;
            else
                alone = false;
        }
    if (alone && mine) {
        // The user database, entry by entry: another user of that primary
        // group may write where the group may.
        // An entry that cannot be read might be one: the group is not taken
        // for private then.
        ::setpwent();
        struct passwd* other = nullptr;
        int read = 0;
        while (alone && (read = ::getpwent_r(&entry, buffer.data(), buffer.size(), &other)) == 0 &&
               other)
            alone = other->pw_gid != group || other->pw_uid == user;
        ::endpwent();
        if (read != 0 && read != ENOENT)
            alone = false;
    }
    const bool answer = alone && mine;
    known[{user, group}] = answer;
    return answer;
}

// Whether a user other than this process's (and root) may write into the
// folder of the status given, its modes as they are: root may write
// anywhere; the folder's owner may change its modes.
bool othersMayWrite(const struct stat& folder) {
    return !ownerCounts(folder.st_uid) || (folder.st_mode & S_IWOTH) != 0 ||
           ((folder.st_mode & S_IWGRP) != 0 && !isPrivateGroup(folder.st_gid));
}

// Whether an entry (a link, a folder or a file) of the status given, in a
// folder of the status given, may have been placed by another user as one
// the user namespace hides: in a folder others may write to, sticky or not,
// an owner the namespace does not map may be any user's, the folder's
// owner's ID shown for it or not.
bool hiddenOwnerInSharedFolder(const struct stat& folder, const struct stat& entry) {
    return isUnmapped(entry.st_uid) && othersMayWrite(folder);
}

// A link of the status given, in a folder of the status given, may be
// followed: the user's own or root's, in a folder nobody else may write to
// or in a sticky folder of the link's owner; never one of an owner the
// namespace hides in a folder others may write to.
bool mayFollow(const struct stat& folder, const struct stat& link) {
    if (!ownerCounts(link.st_uid) || hiddenOwnerInSharedFolder(folder, link))
        return false;
    return !othersMayWrite(folder) ||
           ((folder.st_mode & S_ISVTX) != 0 && folder.st_uid == link.st_uid);
}

// What the name of a file of this process's carries besides the process's
// ID: a mark of the running system, made of the kernel's start (a new one at
// every boot of every machine) and of the namespace the process IDs belong
// to (a container's own), as 16 hexadecimal digits. A process ID in a name
// is one of this system only under this system's mark: a file of another
// machine sharing the folder (over the network), of an earlier start of this
// one or of a container names a process there. known is false where the
// system cannot be told (no /proc): then no mark is certainly this system's.
struct SystemMark {
    std::string text;
    bool known = false;
};

SystemMark thisSystem() {
    std::string identity;
    bool known = false;
    if (FILE* file = std::fopen("/proc/sys/kernel/random/boot_id", "re")) {
        char boot[64];
        known = std::fgets(boot, sizeof boot, file) != nullptr && std::strlen(boot) >= 32;
        if (known)
            identity = boot;
        std::fclose(file);
    }
    struct stat space;
    if (::stat("/proc/self/ns/pid", &space) == 0)
        identity += std::to_string(space.st_dev) + ":" + std::to_string(space.st_ino);
    else
        known = false;
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : identity) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return {text, known};
}

// "<system's mark>-<process ID>": what ends the name of a file of this
// process's, here the system's mark.
std::string ownerText(const SystemMark& here) {
    return here.text + "-" + std::to_string(::getpid());
}

// Whether /proc shows the processes of this process's namespace: in a
// container seeing the machine's /proc, "/proc/<ID>" is another process.
bool procShowsOurProcesses() {
    char self[32];
    const ssize_t length = ::readlink("/proc/self", self, sizeof self - 1);
    if (length <= 0)
        return false;
    self[length] = 0;
    return std::strtol(self, nullptr, 10) == static_cast<long>(::getpid());
}

// When the process of the ID started (seconds since 1970); false when
// that cannot be read.
bool processStartTime(pid_t process, time_t& started) {
    if (!procShowsOurProcesses())
        return false;
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/stat", static_cast<int>(process));
    FILE* file = std::fopen(name, "re");
    if (!file)
        return false;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // The start time, in clock ticks since the boot, is the 20th field
    // after the command's name, which ends with the line's last ')'.
    const char* field = read ? std::strrchr(line, ')') : nullptr;
    for (int skipped = 0; field && skipped < 20; skipped++) field = std::strchr(field + 1, ' ');
    if (!field)
        return false;
    const unsigned long long ticks = std::strtoull(field + 1, nullptr, 10);
    unsigned long long boot = 0;
    if (FILE* status = std::fopen("/proc/stat", "re")) {
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "btime ", 6) == 0)
                boot = std::strtoull(line + 6, nullptr, 10);
        std::fclose(status);
    }
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (boot == 0 || perSecond <= 0)
        return false;
    started = static_cast<time_t>(boot + ticks / static_cast<unsigned long long>(perSecond));
    return true;
}

// Whether the process of this system that made a temporary file, last
// changed at the time given, may still be writing it: a process of the ID
// runs (this one included) and started no later than that change (a file
// of an earlier process of this one's ID is no file of this one's). Where
// that cannot be told, it may.
bool makerMayRun(pid_t process, time_t changed) {
    if (process <= 0)
        return true;
    if (::kill(process, 0) != 0 && errno == ESRCH)
        return false;
    time_t started = 0;
    // The start time is whole seconds since the boot, itself a whole second.
    constexpr time_t kRounding = 2;
    return !processStartTime(process, started) || started <= changed + kRounding;
}

// The maker a file's name gives after the prefix: "<mark>-<ID>" or
// "<mark>-<ID>-<number>", the mark 16 hexadecimal digits. False for a name
// of any other form.
bool makerOf(const char* name, const std::string& prefix, std::string& mark, pid_t& process) {
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return false;
    const char* at = name + prefix.size();
    constexpr size_t kMarkLength = 16;
    for (size_t i = 0; i < kMarkLength; i++)
        if (!(at[i] >= '0' && at[i] <= '9') && !(at[i] >= 'a' && at[i] <= 'f'))
            return false;
    mark.assign(at, kMarkLength);
    at += kMarkLength;
    if (*at++ != '-')
        return false;
    // A whole number without a sign or leading zero, up to the end or a '-'.
    auto number = [](const char*& text, long& value) {
        char* end = nullptr;
        errno = 0;
        value = *text >= '1' && *text <= '9' ? std::strtol(text, &end, 10) : 0;
        if (value <= 0 || errno != 0 || (*end != 0 && *end != '-'))
            return false;
        text = end;
        return true;
    };
    long value = 0;
    if (!number(at, value) || value > INT32_MAX)
        return false;
    process = static_cast<pid_t>(value);
    long count = 0;
    return *at == 0 || (*++at != 0 && number(at, count) && *at == 0);
}

// The form of the names of the previous release, without the system's mark:
// "<ID>" after the prefix for a temporary file; for a name of a keep,
// nothing or "-<number>" after the name and suffix. False for another form.
bool isUnmarkedName(const char* name, const std::string& prefix, bool keeping) {
    const std::string bare = prefix.substr(0, prefix.size() - 1);
    if (keeping && bare == name)
        return true;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return false;
    const char* at = name + prefix.size();
    if (*at < '1' || *at > '9')
        return false;
    while (*at >= '0' && *at <= '9') at++;
    return *at == 0;
}

// What a leftover of the folder is: a temporary file of a save, which goes;
// or a name a keep gave a file on its way, which goes only where the file
// has another name still, and is otherwise put back at the name the keep
// was giving it.
enum class Leftover { temporary, keeping };

// Removes (or puts back) the user's files named "<name><suffix>-<mark>-<ID>
// [-<number>]" in the folder, or of the previous release's form (see
// isUnmarkedName), whose process cannot be at work on them any more: of this
// system, once the process has ended; of another system, of the previous
// release or where this one cannot be told, a day after. A temporary file is
// judged by its last change; a keep's name by when it was given (the file's
// status change: a second name or a rename sets it), as a file kept keeps
// the old times of its contents. A file of any other name, kind or owner
// stays.
void removeLeftovers(const std::string& folder, const std::string& name, const std::string& suffix,
                     const SystemMark& here, Leftover kind) {
    DIR* entries = heldOpenFolder(folder.c_str());
    if (!entries)
        return;
    const std::string prefix = name + suffix + "-";
    const bool keeping = kind == Leftover::keeping;
    constexpr time_t kDay = 24 * 60 * 60;
    const time_t now = ::time(nullptr);
    const int at = ::dirfd(entries);
    while (const dirent* entry = ::readdir(entries)) {
        std::string mark;
        pid_t maker = 0;
        const bool marked = makerOf(entry->d_name, prefix, mark, maker);
        struct stat status;
        if ((!marked && !isUnmarkedName(entry->d_name, prefix, keeping)) ||
            ::fstatat(at, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        const time_t changed = keeping ? status.st_ctim.tv_sec : status.st_mtim.tv_sec;
        const bool ended = marked && here.known && mark == here.text ? !makerMayRun(maker, changed)
                                                                     : changed < now - kDay;
        if (!ended)
            continue;
        // The only name of a kept file: it takes the name it was to have,
        // where that is free; it never goes.
        if (keeping && status.st_nlink == 1)
            renameWithoutReplacing((folder + "/" + entry->d_name).c_str(),
                                   (folder + "/" + name).c_str());
        else
            ::unlinkat(at, entry->d_name, 0);
    }
    ::closedir(entries);
}

// The leftovers beside the file of the names "<file><suffix>-...".
void removeLeftoversOf(const std::string& file, const std::string& suffix, const SystemMark& here,
                       Leftover kind) {
    removeLeftovers(SafeSave::folderOf(file), file.substr(file.rfind('/') + 1), suffix, here, kind);
}

// The saves under way (the low 32 bits) and the signal that ends the
// process once they are over (the high 32 bits, 0 for none), in one word:
// a signal handler and a save that ends see each other's change.
std::atomic<uint64_t> gSaves{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "a signal handler changes it");
constexpr uint64_t kSaveCountMask = 0xFFFFFFFFu;

[[noreturn]] void endBy(int signalNumber) {
    ::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

}  // namespace

std::string SafeSave::folderOf(const std::string& file) {
    size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return file.substr(0, slash == 0 ? 1 : slash);
}

bool SafeSave::trustsFolder(const struct stat& folder) {
    return S_ISDIR(folder.st_mode) && ownerCounts(folder.st_uid) &&
           (!othersMayWrite(folder) || (folder.st_mode & S_ISVTX) != 0);
}

bool SafeSave::trustsEntry(const struct stat& folder, const struct stat& entry) {
    return ownerCounts(entry.st_uid) && !hiddenOwnerInSharedFolder(folder, entry);
}

std::string SafeSave::refusalReason(int32 refusal, const std::string& folder) {
    const std::string quoted = "the folder \"" + folder + "\" on its way";
    switch (refusal) {
        case kLinkNotTrusted:
            return (folder.empty() ? std::string("it") : quoted) +
                   " is a symbolic link another user may have placed: it belongs to another "
                   "user, or lies in a folder others may write to, so it is not followed";
        case kFolderNotTrusted:
            return quoted +
                   " is one another user may have placed or may change: it belongs "
                   "to another user, or others may write to it, so it is not used";
        case kFolderMissingBeforeParent:
            return quoted + ", before a \"..\", does not exist, so it is not made";
        case kEntryNotTrusted:
            return "it is a file another user may have placed: it belongs to another user, so "
                   "it is not used";
        default:
            return std::string();
    }
}

bool SafeSave::isBareName(const String& name) {
    if (name.isEmpty() || !name.isWideText() || name.countChar16(FPath::kSeparator) > 0)
        return false;
    const char16* chars = name.chars16();
    return !(chars[0] == u'.' && (chars[1] == 0 || (chars[1] == u'.' && chars[2] == 0)));
}

bool SafeSave::flushToDisk(FStream* stream) {
    return stream && stream->isOfClass(FFileStream::kClassName, true) &&
           static_cast<FFileStream*>(stream)->flushToDisk();
}

namespace {

// The path of an entry of the folder open as fd, leading through the
// descriptor (the system's link of the descriptor to the folder it holds),
// so that it reaches that folder whatever happens to the folder's own path:
// the file system's calls take it apart and ask relative to the descriptor
// (HeldPath), so it needs no /proc.
std::string throughDescriptor(int fd, const std::string& name) {
    const std::string folder = "/proc/self/fd/" + std::to_string(fd);
    return name.empty() ? folder : folder + "/" + name;
}

// The names of a path's text, "." and empty ones left out.
std::vector<std::string> namesOf(const std::string& path) {
    std::vector<std::string> names;
    for (size_t at = 0; at <= path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        if (end > at && path.compare(at, end - at, ".") != 0)
            names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// Whether the folder of the status given, an entry of the folder open as
// holder, may lie on the way: trusted (SafeSave::trustsFolder), and as an
// entry of that folder too (SafeSave::trustsEntry).
bool trustedIn(int holder, const struct stat& folder) {
    struct stat above;
    return SafeSave::trustsFolder(folder) && ::fstat(holder, &above) == 0 &&
           SafeSave::trustsEntry(above, folder);
}

// One name of the walk: the caller's (given) or of a link's text; last
// for the path's own name (or the last name of the links it leads to).
struct WalkStep {
    std::string name;
    bool given;
    bool last;
};

}  // namespace

void SafeSave::CheckedPath::reach(int at, const std::string& entry, const std::string& text) {
    folder = at;
    name = entry;
    folderText = text;
    reached = true;
}

void SafeSave::CheckedPath::walk(const std::string& path, int32 options) {
    // As the system follows links: a bounded number of them; and as many
    // folders made again where another process removes them meanwhile.
    constexpr int kMostLinks = 40;
    constexpr int kMostMade = 40;
    std::deque<WalkStep> steps;
    const std::vector<std::string> names = namesOf(path);
    for (size_t at = 0; at < names.size(); at++)
        steps.push_back({names[at], true, at + 1 == names.size()});
    // A path ending in ".." names a folder: the folder's own path's.
    const bool namesFolder = (options & (kNamesFolder | kMakeOwnFolder)) != 0;
    if (steps.empty() || (steps.back().name == ".." && !namesFolder)) {
        error = path.empty() ? ENOENT : EISDIR;
        return;
    }
    // The folder at hand, open, and its path as the disk names it.
    std::string here;
    if (path[0] != '/') {
        char current[PATH_MAX];
        if (!::getcwd(current, sizeof current)) {
            error = errno;
            return;
        }
        here = std::strcmp(current, "/") == 0 ? "" : current;
    }
    int at = ::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) {
        error = errno;
        return;
    }
    // The caller's path up to the folder at hand, as the caller names it.
    std::string given = path[0] == '/' ? "" : ".";
    int links = 0;
    int made = 0;
    bool inOwnLink = false;
    auto stop = [&](int number, int32 refused = kLinkFollowed) {
        error = number;
        refusal = refused;
        ::close(at);
    };
    // Every folder the walk enters is trusted first, as an entry of the
    // folder it enters from; one it starts at or goes up to, as an entry
    // of the folder above it (the root is its own). The refusal names it as
    // the caller named it.
    auto distrusts = [&](int folder, const std::string& named) {
        struct stat status;
        const int above = ::openat(folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        const bool trusted =
            above >= 0 && ::fstat(folder, &status) == 0 && trustedIn(above, status);
        if (above >= 0)
            ::close(above);
        if (!trusted)
            link = named.empty() ? "/" : named;
        return !trusted;
    };
    if (distrusts(at, here))
        return stop(0, kFolderNotTrusted);
    while (!steps.empty()) {
        const WalkStep step = steps.front();
        steps.pop_front();
        if (step.name == "..") {
            int up = ::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (up < 0)
                return stop(errno);
            ::close(at);
            at = up;
            here.resize(here.rfind('/') == std::string::npos ? 0 : here.rfind('/'));
            if (step.given)
                given += "/..";
            if (distrusts(at, step.given ? given : here))
                return stop(0, kFolderNotTrusted);
            if (!step.last)
                continue;
            // The path names the folder gone up to: its entry in the
            // folder above it (the root is its own).
            const size_t slash = here.rfind('/');
            if (slash == std::string::npos)
                return reach(at, ".", here);
            int above = ::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (above < 0)
                return stop(errno);
            ::close(at);
            return reach(above, here.substr(slash + 1), here.substr(0, slash));
        }
        const bool own = step.last && step.given;
        const std::string named = (step.given ? given : here) + "/" + step.name;
        int entry = ::openat(at, step.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        const int openError = entry < 0 ? errno : 0;
        // A folder the caller names before a "..", next or further on: the
        // ".." goes up from it or from a folder below it, so it must be
        // there; it is never made, nor any below it.
        const bool beforeParent =
            step.given && std::any_of(steps.begin(), steps.end(), [](const WalkStep& later) {
                return later.given && later.name == "..";
            });
        if (openError == ENOENT && beforeParent) {
            link = named;
            return stop(ENOENT, kFolderMissingBeforeParent);
        }
        if (openError == ENOENT && step.given && made < kMostMade &&
            (options & (step.last ? kMakeOwnFolder : kMakeFolders)) != 0) {
            if (::mkdirat(at, step.name.c_str(), 0700) != 0 && errno != EEXIST)
                return stop(errno);
            made++;
            steps.push_front(step);
            continue;
        }
        if (own && (entry >= 0 || openError == ENOENT)) {
            ownFolder = ::dup(at);
            ownName = step.name;
        }
        // A missing entry: its folder is reached. A missing folder on the
        // way of the link at the path's own name is the link's refusal.
        if (openError == ENOENT && step.last)
            return reach(at, step.name, here);
        if (openError == ENOENT && inOwnLink) {
            link = here + "/" + step.name;
            for (const WalkStep& rest : steps) link += "/" + rest.name;
            return stop(0, kLinkIntoMissingFolder);
        }
        struct stat status;
        if (entry < 0 || ::fstat(entry, &status) != 0) {
            const int reason = entry < 0 ? openError : errno;
            if (entry >= 0)
                ::close(entry);
            return stop(reason);
        }
        if (S_ISLNK(status.st_mode)) {
            struct stat holder;
            int32 refused = kLinkFollowed;
            if (own && (options & (kFollowOwnLink | kStopAtOwnLink)) == 0)
                refused = kLinkNotWanted;
            else if (::fstat(at, &holder) != 0 || !mayFollow(holder, status))
                refused = kLinkNotTrusted;
            if (refused == kLinkFollowed && own && (options & kStopAtOwnLink) != 0) {
                ::close(entry);
                return reach(at, step.name, here);
            }
            // The link's text, read from the link whose owner and folder
            // were checked.
            char text[PATH_MAX];
            const ssize_t length =
                refused == kLinkFollowed ? ::readlinkat(entry, "", text, sizeof text) : 0;
            const int reason = length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG;
            ::close(entry);
            if (refused != kLinkFollowed) {
                link = named;
                ownLinkRefused = own;
                return stop(0, refused);
            }
            if (++links > kMostLinks)
                return stop(ELOOP);
            if (length <= 0 || length >= static_cast<ssize_t>(sizeof text))
                return stop(reason);
            const std::string target(text, static_cast<size_t>(length));
            const std::vector<std::string> targetNames = namesOf(target);
            if (targetNames.empty() || (step.last && targetNames.back() == ".."))
                return stop(step.last ? EISDIR : ENOENT);
            for (size_t back = targetNames.size(); back-- > 0;)
                steps.push_front(
                    {targetNames[back], false, step.last && back + 1 == targetNames.size()});
            if (target[0] == '/') {
                int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (root < 0)
                    return stop(errno);
                ::close(at);
                at = root;
                here.clear();
                if (distrusts(at, here))
                    return stop(0, kFolderNotTrusted);
            }
            if (step.given)
                given = named;
            inOwnLink = inOwnLink || own;
            ownLinkFollowed = ownLinkFollowed || own;
            continue;
        }
        if (step.last) {
            ::close(entry);
            if (namesFolder && S_ISDIR(status.st_mode) && !trustedIn(at, status)) {
                link = named;
                return stop(0, kFolderNotTrusted);
            }
            struct stat holder;
            if ((options & kTrustedEntry) != 0 &&
                (::fstat(at, &holder) != 0 || !trustsEntry(holder, status))) {
                link = named;
                ownLinkRefused = true;
                return stop(0, kEntryNotTrusted);
            }
            return reach(at, step.name, here);
        }
        if (!S_ISDIR(status.st_mode)) {
            ::close(entry);
            return stop(ENOTDIR);
        }
        if (!trustedIn(at, status)) {
            ::close(entry);
            link = named;
            return stop(0, kFolderNotTrusted);
        }
        ::close(at);
        at = entry;
        here += "/" + step.name;
        if (step.given)
            given = named;
    }
    // Not reached: the path's own name always ends the walk.
    stop(ENOENT);
}

SafeSave::CheckedPath::CheckedPath(const std::string& path, int32 options) {
    walk(path, options);
}

SafeSave::CheckedPath::~CheckedPath() {
    if (folder >= 0)
        ::close(folder);
    if (ownFolder >= 0)
        ::close(ownFolder);
}

bool SafeSave::CheckedPath::getStatus(struct stat& status) const {
    if (!reached) {
        errno = error != 0 ? error : EACCES;
        return false;
    }
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string SafeSave::CheckedPath::place(const char* otherName) const {
    return reached ? throughDescriptor(folder, otherName ? otherName : name) : std::string();
}

std::string SafeSave::CheckedPath::ownPlace(const char* otherName) const {
    return reached && ownFolder >= 0 ? throughDescriptor(ownFolder, otherName ? otherName : ownName)
                                     : place(otherName);
}

std::string SafeSave::CheckedPath::resolved() const {
    return reached ? folderText + "/" + name : std::string();
}

bool SafeSave::reachFolder(const std::string& path, bool make) {
    CheckedPath folder(path,
                       CheckedPath::kFollowOwnLink | CheckedPath::kNamesFolder |
                           (make ? CheckedPath::kMakeFolders | CheckedPath::kMakeOwnFolder : 0));
    struct stat status;
    if (!folder.getStatus(status))
        return false;
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

void SafeSave::removeOwnLeftovers(const std::string& file, const std::string& suffix) {
    removeLeftoversOf(file, suffix, thisSystem(), Leftover::keeping);
}

std::string SafeSave::ownFileName(const std::string& file, const std::string& suffix) {
    const SystemMark here = thisSystem();
    removeLeftoversOf(file, suffix, here, Leftover::keeping);
    return file + suffix + "-" + ownerText(here);
}

FStream* SafeSave::createTemporaryFile(FNPath* target, const char16* suffix, int32 mode,
                                       FNPath*& temporary) {
    temporary = nullptr;
    if (!target || !gFileSystem)
        return nullptr;
    const SystemMark here = thisSystem();
    if (PosixText file(target); file) {
        String narrowSuffix(suffix);
        narrowSuffix.narrow(65001);
        removeLeftoversOf(std::string(file), narrowSuffix.chars8() ? narrowSuffix.chars8() : "",
                          here, Leftover::temporary);
    }
    Held<FNPath> candidate(static_cast<FNPath*>(target->clone()));
    candidate->setFileType(FFileType());
    // The name tells whose the file is: the system's mark and the process's
    // ID, numbered where the process has a save of the target under way
    // already.
    std::u16string owned = suffix;
    for (char c : "-" + ownerText(here)) owned += static_cast<char16>(c);
    constexpr int kMostTries = 100;
    for (int tries = 1; tries <= kMostTries; tries++) {
        std::u16string numbered = owned;
        if (tries > 1) {
            numbered += u'-';
            for (char digit : std::to_string(tries)) numbered += static_cast<char16>(digit);
        }
        String name(target->getName());
        name.appendText16(numbered.c_str());
        candidate->setName(name);
        int32 error = 0;
        errno = 0;
        FStream* stream =
            gFileSystem->createFile(candidate.get(), mode | FFileSystem::kModeExclusive, &error);
        if (stream) {
            temporary = candidate.release();
            return stream;
        }
        if (error != EEXIST) {
            // Where the folder could not be made, errno tells why.
            if (error != 0)
                errno = error;
            return nullptr;
        }
    }
    errno = EEXIST;
    return nullptr;
}

bool SafeSave::replaceFile(FNPath* temporary, FNPath* target) {
    if (!temporary || !target)
        return false;
    PosixText from(temporary);
    PosixText to(target);
    if (!from || !to || heldRename(from, to) != 0)
        return false;
    syncFolderOf(to);
    return true;
}

SafeSave::SaveUnderWay::SaveUnderWay() {
    gSaves.fetch_add(1);
}

SafeSave::SaveUnderWay::~SaveUnderWay() {
    const uint64_t left = gSaves.fetch_sub(1) - 1;
    if ((left & kSaveCountMask) == 0 && (left >> 32) != 0)
        endBy(static_cast<int>(left >> 32));
}

bool SafeSave::endAfterSaves(int signalNumber) {
    uint64_t saves = gSaves.load();
    do {
        // No save under way; or one that has not ended since the last
        // forced end (a file system that hangs): this one insists.
        if ((saves & kSaveCountMask) == 0 || (saves >> 32) != 0)
            return false;
    } while (!gSaves.compare_exchange_weak(
        saves, (saves & kSaveCountMask) | (static_cast<uint64_t>(signalNumber) << 32)));
    return true;
}

}  // namespace Kestrovan
