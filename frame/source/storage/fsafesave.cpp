#include "storage/fsafesave.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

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
    int fd = ::open(SafeSave::folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The link whose status is given may be followed (see isTrustedLink).
bool mayFollow(const std::string& link, const struct stat& status) {
    const uid_t user = ::geteuid();
    if (status.st_uid != user && status.st_uid != 0)
        return false;
    struct stat folder;
    if (::stat(SafeSave::folderOf(link).c_str(), &folder) != 0)
        return false;
    // Root may write anywhere; the folder's owner may change its modes.
    const bool othersMayWrite = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
                                (folder.st_uid != user && folder.st_uid != 0);
    return !othersMayWrite || ((folder.st_mode & S_ISVTX) != 0 && folder.st_uid == status.st_uid);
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
// process's.
std::string ownerText() {
    return thisSystem().text + "-" + std::to_string(::getpid());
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
// runs (this one included) and started no later than that change. Where
// that cannot be told, it may.
bool makerMayRun(pid_t process, time_t changed) {
    if (process <= 0 || process == ::getpid())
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

// Removes the user's files named "<prefix><mark>-<ID>[-<number>]" in the
// folder that no save can be writing: of this system, when the process has
// ended; of another (or where this one cannot be told), when unchanged for
// a day. A file of any other name, kind or owner stays.
void removeLeftovers(const std::string& folder, const std::string& prefix) {
    DIR* entries = ::opendir(folder.c_str());
    if (!entries)
        return;
    const SystemMark here = thisSystem();
    constexpr time_t kDay = 24 * 60 * 60;
    const time_t now = ::time(nullptr);
    const int at = ::dirfd(entries);
    while (const dirent* entry = ::readdir(entries)) {
        std::string mark;
        pid_t maker = 0;
        struct stat status;
        if (!makerOf(entry->d_name, prefix, mark, maker) ||
            ::fstatat(at, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        const time_t changed = status.st_mtim.tv_sec;
        const bool ended =
            here.known && mark == here.text ? !makerMayRun(maker, changed) : changed < now - kDay;
        if (ended)
            ::unlinkat(at, entry->d_name, 0);
    }
    ::closedir(entries);
}

// The leftovers of files of the form "<file><suffix>-<mark>-<ID>[-<number>]".
void removeLeftoversOf(const std::string& file, const std::string& suffix) {
    removeLeftovers(SafeSave::folderOf(file), file.substr(file.rfind('/') + 1) + suffix + "-");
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

bool SafeSave::isTrustedLink(const char* link) {
    struct stat status;
    return link && ::lstat(link, &status) == 0 && S_ISLNK(status.st_mode) &&
           mayFollow(link, status);
}

FNPath* SafeSave::newResolvedTarget(FNPath* target, bool followLinks, int32& refusal) {
    refusal = kLinkFollowed;
    if (!target)
        return nullptr;
    PosixText start(target);
    if (!start) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    std::string file(start);
    // As the system follows links: a bounded number of them.
    constexpr int kMostLinks = 40;
    for (int followed = 0;; followed++) {
        struct stat status;
        if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        if (!followLinks || !mayFollow(file, status)) {
            refusal = followLinks ? kLinkNotTrusted : kLinkNotWanted;
            break;
        }
        if (followed == kMostLinks) {
            errno = ELOOP;
            return nullptr;
        }
        char text[FNPath::kPosixBufferSize];
        ssize_t length = ::readlink(file.c_str(), text, sizeof text);
        if (length <= 0 || length >= static_cast<ssize_t>(sizeof text)) {
            if (length >= 0)
                errno = ENAMETOOLONG;
            return nullptr;
        }
        std::string named(text, static_cast<size_t>(length));
        if (named[0] != '/')
            named = file.substr(0, file.rfind('/') + 1) + named;
        file = named;
    }
    // A link to a file in a folder that is not there: the save would make
    // the folders wherever the link points.
    struct stat folder;
    if (refusal == kLinkFollowed && file != start.text &&
        (::stat(SafeSave::folderOf(file).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)))
        refusal = kLinkIntoMissingFolder;
    auto* resolved = static_cast<FNPath*>(target->clone());
    if (file != start.text)
        resolved->setFromPosixPath(file.c_str());
    return resolved;
}

std::string SafeSave::ownFileName(const std::string& file, const std::string& suffix) {
    removeLeftoversOf(file, suffix);
    return file + suffix + "-" + ownerText();
}

FStream* SafeSave::createTemporaryFile(FNPath* target, const char16* suffix, int32 mode,
                                       FNPath*& temporary) {
    temporary = nullptr;
    if (!target || !gFileSystem)
        return nullptr;
    if (PosixText file(target); file) {
        String narrowSuffix(suffix);
        narrowSuffix.narrow(65001);
        removeLeftoversOf(std::string(file), narrowSuffix.chars8() ? narrowSuffix.chars8() : "");
    }
    Held<FNPath> candidate(static_cast<FNPath*>(target->clone()));
    candidate->setFileType(FFileType());
    // The name tells whose the file is: the system's mark and the process's
    // ID, numbered where the process has a save of the target under way
    // already.
    std::u16string owned = suffix;
    for (char c : "-" + ownerText()) owned += static_cast<char16>(c);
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
    if (!from || !to || std::rename(from, to) != 0)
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
