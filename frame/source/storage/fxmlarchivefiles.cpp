// The attribute files of FXmlArchive: documents stored under a bare name in
// the application's preferences folder, read also from the application's
// folder.
//
// A save never touches the file it replaces until the new one is complete:
// the document goes to a temporary file beside it, which is flushed to the
// disk and then renamed over the old file in one step. While it is being
// written, the previous file is kept as "<name>_old.xml" too (a second link
// to the same data), which goes once the save has ended either way.
//
// A file of the preferences folder that a load refuses (it cannot be opened,
// or its document is damaged) is not lost: the user is told at once, naming
// the file, and the next save (or removal) of it keeps it as
// "<name>.damaged" first, where it can. A save that fails leaves the old
// file and tells the user which file and the reason the system gave.
//
// A settings file is reached, to be read, written or removed, from the root
// of its path one folder at a time, through no symbolic link another user
// can have placed (SafeSave::CheckedPath): the folders and links on its way
// and a link at its own name, which is then written where it points (the
// file there keeps its mode); the passwords' file is never read or written
// through a link at its name. A forced end of the process lets a save under
// way finish. The other files the framework reads by itself from the
// preferences folder are opened, refused, told and kept the same way
// (openSettingsFile).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "containers/fattributes.h"
#include "containers/ffiletype.h"
#include "containers/iptr.h"
#include "containers/translatedstring.h"
#include "storage/fapplicationglobals.h"
#include "storage/ffilestream.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"
#include "storage/fnposixtext.h"
#include "storage/fsafesave.h"
#include "storage/fxmlarchive.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

const int32 kOpenForReading = 5;
const int32 kCreateForWriting = 2;
// The suffix of the temporary file a save writes first.
const char16* const kSavingSuffix = u".saving";
// The suffix of the names a keep of a refused file gives it on its way to
// "<name>.damaged" (SafeSave::ownFileName).
const char* const kKeepingSuffix = ".keeping";
// Attribute files hold the user's settings, among them credentials: only the
// user may read them.
const mode_t kFileMode = 0600;

const FFileType& gXmlFileType = FXmlArchive::getFileType();

TranslatedString replaceQuestionText{u"Do you want to replace ", nullptr};
TranslatedString replaceText{u"Replace", nullptr};
TranslatedString cancelText{u"Cancel", nullptr};

void release(FNPath*& path) {
    if (path)
        path->dropReference();
    path = nullptr;
}

std::string pathText(FPath* path) {
    PosixText text(path);
    return text ? std::string(text) : std::string();
}

// The path's text whatever its length, to name it (a settings path longer
// than the program handles is refused, and told); empty when it has none.
std::string fullText(FPath* path) {
    String full;
    path->getFullPath(full);
    std::string bytes;
    return FNPath::encodeNativeText(full, bytes) ? bytes : pathText(path);
}

// Whether the settings path is longer than the program handles: it has a
// text, but none the system calls can take.
bool isTooLong(FPath* path) {
    return path && pathText(path).empty() && !fullText(path).empty();
}

// A file as a load refused it: the file of the path then (links followed),
// by device, inode and status change (the system gives a freed inode
// number to the next new file at once), and, where it could be read (and
// is not too large), its size and a hash of its contents.
struct RefusedFile {
    bool identified = false;
    bool folder = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    bool read = false;
    off_t size = 0;
    uint64 hash = 0;
};

// A hash of the contents of the open file, eight bytes a step (the file is
// read in whole blocks, so the steps do not depend on what each read
// returns); false when it cannot be read to its end.
bool hashContents(int fd, uint64& hash) {
    constexpr uint64 kPrime = 0x100000001b3ull;
    hash = 0xcbf29ce484222325ull;
    std::vector<unsigned char> block(65536);
    for (bool end = false; !end;) {
        size_t filled = 0;
        while (filled < block.size()) {
            ssize_t got = ::read(fd, block.data() + filled, block.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0) {
                end = true;
                break;
            }
            filled += static_cast<size_t>(got);
        }
        size_t at = 0;
        for (; at + 8 <= filled; at += 8) {
            uint64 word;
            std::memcpy(&word, block.data() + at, 8);
            hash = (hash ^ word) * kPrime;
            hash ^= hash >> 29;
        }
        for (; at < filled; at++) hash = (hash ^ block[at]) * kPrime;
    }
    return true;
}

// The largest file whose contents identify it; a larger one is known by
// its device and inode alone (reading it whole would hold up the start).
constexpr off_t kMostHashedBytes = 64 << 20;

// The file at the path as it is now; contents only when asked. Where they
// are read, the file known is the one read.
RefusedFile identify(const std::string& path, bool withContents) {
    RefusedFile file;
    struct stat status;
    if (path.empty() || heldStat(path.c_str(), &status, true) != 0)
        return file;
    if (withContents && S_ISREG(status.st_mode) && status.st_size <= kMostHashedBytes) {
        int fd = heldOpen(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd >= 0) {
            if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                status.st_size <= kMostHashedBytes)
                file.read = hashContents(fd, file.hash);
            ::close(fd);
        }
    }
    file.identified = true;
    file.folder = S_ISDIR(status.st_mode);
    file.device = status.st_dev;
    file.inode = status.st_ino;
    file.changed = status.st_ctim;
    file.size = status.st_size;
    return file;
}

// Whether the file now at the path is the one refused: the same file,
// unchanged in its status since, or one of the same contents. now is the
// file looked at.
bool isTheRefusedFile(const std::string& path, const RefusedFile& refused, RefusedFile& now) {
    now = identify(path, false);
    if (!now.identified || !refused.identified)
        return false;
    if (now.device == refused.device && now.inode == refused.inode &&
        now.changed.tv_sec == refused.changed.tv_sec &&
        now.changed.tv_nsec == refused.changed.tv_nsec)
        return true;
    if (!refused.read || now.size != refused.size)
        return false;
    now = identify(path, true);
    return now.read && now.hash == refused.hash;
}

// The files of the preferences folder refused at loading, by their path.
std::mutex gRefusedLock;
std::map<std::string, RefusedFile> gRefused;

// The file at the settings path as it is now, reached through its checked
// folders (a link at its name followed where the file is read through one);
// unidentified where the path is not reached.
RefusedFile identifyChecked(const std::string& path, bool followOwnLink) {
    SafeSave::CheckedPath checked(path, followOwnLink ? SafeSave::CheckedPath::kFollowOwnLink : 0);
    return checked.isReached() ? identify(checked.place(), true) : RefusedFile();
}

// True when the mark changed. followOwnLink: whether the file is read
// through a link at its name.
bool markRefused(FPath* path, bool refused, bool followOwnLink = true) {
    std::string text = fullText(path);
    if (text.empty())
        return false;
    if (!refused) {
        std::lock_guard<std::mutex> guard(gRefusedLock);
        return gRefused.erase(text) != 0;
    }
    // Refused again: the file refused last is the one a save keeps (another
    // may have taken the place of the first since), though the refusal is
    // told only once.
    RefusedFile file = identifyChecked(text, followOwnLink);
    std::lock_guard<std::mutex> guard(gRefusedLock);
    auto [entry, added] = gRefused.emplace(text, file);
    if (!added)
        entry->second = file;
    return added;
}

bool findRefused(FPath* path, RefusedFile& file) {
    std::string text = fullText(path);
    std::lock_guard<std::mutex> guard(gRefusedLock);
    auto found = text.empty() ? gRefused.end() : gRefused.find(text);
    if (found == gRefused.end())
        return false;
    file = found->second;
    return true;
}

// The passwords' file: never through a link, always the user's alone.
bool isPrivateFile(const ConstString& name) {
    return name.findMismatch(String(FXmlArchive::kPasswordsName)) < 0;
}

// The preferences folder as the system names it, made or not; empty when
// there is none.
std::string preferencesFolderText() {
    FNPath& set = FNPath::standardFolder(0);
    String full;
    set.getFullPath(full);
    std::string text = full.isEmpty() ? FNPath::getSettingsFolder(false) : fullText(&set);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The settings file of the name as the preferences folder's text places it:
// nothing on its way checked or made (CheckedPath does that); null when the
// name is not bare, or there is no application or settings folder.
FNPath* newSettingsPath(const ConstString& name) {
    const std::string folder = getApplication() ? preferencesFolderText() : std::string();
    if (folder.empty())
        return nullptr;
    FNPath holder(FPath::kFolder);
    holder.setFromPosixPath(folder.c_str());
    auto* path = new FNPath(name, holder, FPath::kFile);
    if (!SafeSave::isBareName(path->getName())) {
        path->dropReference();
        return nullptr;
    }
    path->setFileType(FXmlArchive::getFileType());
    path->applyFileTypeExtension(false);
    return path;
}

// A path of the text, of the settings files' type.
FNPath* newPathAt(const std::string& text) {
    auto* path = new FNPath(FPath::kFile);
    path->setFromPosixPath(text.c_str());
    path->setFileType(FXmlArchive::getFileType());
    return path;
}

// Asks the user whether the existing file of the name is to be replaced;
// true for the first button, "Replace".
bool userAllowsReplacing(const ConstString& name) {
    String question(TranslatedString::get(replaceQuestionText));
    question.appendString(name);
    question.appendText16(u"?");
    return showAlert(question.chars16(), 1, TranslatedString::get(replaceText),
                     TranslatedString::get(cancelText)) == 1;
}

// The path as the user finds it: without repeated separators and "." or
// ".." steps; a ".." after a symbolic link to a folder goes up from where
// the link leads, as the system goes.
std::string normalised(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return path;
    std::vector<std::string> parts;
    auto joined = [&parts] {
        std::string text;
        for (const std::string& part : parts) text += "/" + part;
        return text.empty() ? std::string("/") : text;
    };
    for (size_t at = 1; at <= path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part != "..") {
            parts.push_back(part);
            continue;
        }
        struct stat status;
        char real[PATH_MAX];
        std::string above = joined();
        if (!parts.empty() && ::lstat(above.c_str(), &status) == 0 && S_ISLNK(status.st_mode) &&
            ::realpath(above.c_str(), real)) {
            parts.clear();
            for (std::string rest = real; !rest.empty() && rest != "/";) {
                size_t slash = rest.rfind('/');
                parts.insert(parts.begin(), rest.substr(slash + 1));
                rest.resize(slash);
            }
        }
        if (!parts.empty())
            parts.pop_back();
    }
    return joined();
}

// The file's path as the user finds it, else where the settings folder keeps
// it, else its bare name.
std::string shownName(const ConstString& name, FNPath* path) {
    if (std::string text = path ? fullText(path) : std::string(); !text.empty())
        return normalised(text);
    String file(name);
    file.narrow(65001);
    const std::string bare = file.chars8() ? file.chars8() : "";
    const std::string folder = preferencesFolderText();
    return !folder.empty() && file.chars8() ? normalised(folder + "/" + bare + ".xml") : bare;
}

// The words of a reason that speak of the file refused, as said of one file
// and of several (a notice naming several files speaks of them all).
struct SaidOf {
    const char* one;
    const char* several;
};
constexpr SaidOf kFolder{"it is a folder", "they are folders"};
constexpr SaidOf kNamedPipe{"it is a named pipe, not a file", "they are named pipes, not files"};
constexpr SaidOf kSocket{"it is a socket, not a file", "they are sockets, not files"};
constexpr SaidOf kDevice{"it is a device, not a file", "they are devices, not files"};
constexpr SaidOf kNotAFile{"it is not a file", "they are not files"};
constexpr SaidOf kDamaged{"its contents are damaged", "their contents are damaged"};
constexpr SaidOf kTooLong{"its path is too long", "their paths are too long"};
constexpr SaidOf kLinkAtTheName{"it is a symbolic link, and this file is never",
                                "they are symbolic links, and these files are never"};
constexpr SaidOf kLinkOfAnother{
    "it is a symbolic link another user may have placed: it belongs to another user, or lies in "
    "a folder others may write to, so it is not followed",
    "they are symbolic links another user may have placed: each belongs to another user, or "
    "lies in a folder others may write to, so none is followed"};
constexpr SaidOf kLinkInto{"it is a symbolic link to", "they are symbolic links to"};
constexpr SaidOf kSaidOfSeveral[] = {kFolder,        kNamedPipe, kSocket,  kDevice,
                                     kNotAFile,      kDamaged,   kTooLong, kLinkAtTheName,
                                     kLinkOfAnother, kLinkInto};

// The system's reason, in the notices' words.
std::string reasonOf(int error) {
    if (error == ENAMETOOLONG)
        return std::string(kTooLong.one) + ": the program handles paths of up to " +
               std::to_string(FNPath::kPosixBufferSize - 1) + " bytes";
    return error == EISDIR ? kFolder.one : std::strerror(error);
}

// Why an entry of the status given is no settings file; empty for a file.
std::string notAFileReason(const struct stat& status) {
    if (S_ISREG(status.st_mode))
        return std::string();
    if (S_ISDIR(status.st_mode))
        return reasonOf(EISDIR);
    return S_ISFIFO(status.st_mode)                             ? kNamedPipe.one
           : S_ISSOCK(status.st_mode)                           ? kSocket.one
           : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? kDevice.one
                                                                : kNotAFile.one;
}

// Why a link on the way to the settings file was not followed, in the
// notices' words: the link at its own name, or folderLink, one on its way;
// linked, the file a link names in a missing folder; use, what is never
// done through a link at the passwords' name ("read", "written").
std::string linkRefusalReason(int32 refusal, const std::string& folderLink,
                              const std::string& linked, const char* use) {
    switch (refusal) {
        case SafeSave::kLinkNotTrusted:
        case SafeSave::kFolderNotTrusted:
        case SafeSave::kFolderMissingBeforeParent:
        case SafeSave::kEntryNotTrusted:
            return SafeSave::refusalReason(
                refusal, folderLink.empty() ? folderLink : normalised(folderLink));
        case SafeSave::kLinkNotWanted:
            return std::string(kLinkAtTheName.one) + " " + use + " through one";
        case SafeSave::kLinkIntoMissingFolder:
            return std::string(kLinkInto.one) + " \"" + normalised(linked) +
                   "\", in a folder that does not exist";
        default:
            return std::string();
    }
}

// "<name>.damaged" beside the file, as the system names it; where a folder
// holds that name (no file can take a folder's place), the first of
// "<name>.damaged-2", "-3", ... that no folder holds (a file there is an
// earlier kept copy, which gives way as one at "<name>.damaged" does).
// Empty where the path is too long, or folders hold every name.
std::string keptFileOf(const ConstString& name, FNPath* file) {
    String keptName(name);
    keptName.appendText16(FXmlArchive::kDamagedSuffix);
    Held<FNPath> kept(static_cast<FNPath*>(file->clone()));
    kept->setFileType(FFileType());
    kept->setName(keptName);
    const std::string first = pathText(kept.get());
    constexpr int kMostNumbers = 100;
    for (int number = 1; !first.empty() && number <= kMostNumbers; number++) {
        const std::string candidate = number == 1 ? first : first + "-" + std::to_string(number);
        struct stat status;
        if (heldStat(candidate.c_str(), &status, false) != 0 || !S_ISDIR(status.st_mode))
            return candidate;
    }
    return std::string();
}

// The name a save of the name keeps the refused file at the path under
// (keptFileOf), where it can: the file it replaces is reached (the links to
// it followed), is no folder, and its folder takes a new name; empty where
// it cannot.
std::string keptNameOf(const ConstString& name, FNPath* path) {
    SafeSave::CheckedPath file(pathText(path),
                               isPrivateFile(name) ? 0 : SafeSave::CheckedPath::kFollowOwnLink);
    struct stat status;
    if (!file.isReached() || (file.getStatus(status) && S_ISDIR(status.st_mode)) ||
        heldAccess(file.place("").c_str(), W_OK | X_OK) != 0)
        return std::string();
    Held<FNPath> reached(newPathAt(file.place()));
    const std::string kept = keptFileOf(name, reached.get());
    return kept.empty() ? kept : kept.substr(kept.rfind('/') + 1);
}

// Tells the user: a line of the log each, and the application's alert box
// (where there is one, and someone may be there to answer it) all of them in
// one box.
void tell(const std::vector<std::string>& lines) {
    if (lines.empty())
        return;
    std::string all;
    for (const std::string& line : lines) {
        std::fprintf(stderr, "%s\n", line.c_str());
        all += all.empty() ? line : "\n" + line;
    }
    if (gSettingsFileNotice && !gSettingsNoticesUnattended.load()) {
        String text;
        text.assignUtf8(all.c_str());
        gSettingsFileNotice(text.chars16());
    }
}

// A file refused at loading, as its notice tells it: where the user finds
// it, why, the name a save keeps it under (empty where none can) and
// whether its owner writes it again (only then does a save keep it).
struct Refusal {
    std::string shown;
    std::string reason;
    std::string kept;
    FXmlArchive::WrittenAgain writtenAgain;
};

// What the start gathers on a thread while a RefusedLoads lives: the files
// refused, and the notices held until an alert can be shown whole.
struct Gathered {
    std::vector<Refusal> refusals;
    std::vector<std::string> held;
};
thread_local FXmlArchive::RefusedLoads* tRefusedLoads = nullptr;
thread_local Gathered* tGathered = nullptr;

// The texts in quotes, "a", "b" and "c".
std::string quotedList(const std::vector<std::string>& texts) {
    std::string list;
    for (size_t at = 0; at < texts.size(); at++)
        list += (at == 0                  ? ""
                 : at + 1 == texts.size() ? " and "
                                          : ", ") +
                ("\"" + texts[at] + "\"");
    return list;
}

// The reason, said of several files at once: the words that speak of the
// file (its opening words, and "on its way") speak of them all.
std::string reasonOfSeveral(const std::string& reason) {
    std::string several = reason;
    for (const SaidOf& words : kSaidOfSeveral)
        if (several.compare(0, std::strlen(words.one), words.one) == 0) {
            several.replace(0, std::strlen(words.one), words.several);
            break;
        }
    for (size_t at; (at = several.find(" on its way")) != std::string::npos;)
        several.replace(at, std::strlen(" on its way"), " on their way");
    return several;
}

// The notice of files refused for one reason: the files a save keeps with
// the names it keeps them under, and the files left as they are.
std::string refusedNotice(const std::vector<Refusal>& files) {
    std::vector<std::string> shown;
    std::vector<std::string> kept;
    std::vector<std::string> keptNames;
    std::vector<std::string> left;
    for (const Refusal& file : files) {
        shown.push_back(file.shown);
        const bool keeps = !file.kept.empty() && file.writtenAgain && file.writtenAgain();
        (keeps ? kept : left).push_back(file.shown);
        if (keeps)
            keptNames.push_back(file.kept);
    }
    const bool one = files.size() == 1;
    std::string line = (one ? "The settings file " : "The settings files ") + quotedList(shown) +
                       " could not be read (" +
                       (one ? files[0].reason : reasonOfSeveral(files[0].reason)) +
                       "); the program goes on without " + (one ? "it" : "them");
    if (kept.empty())
        return line + (one ? " and leaves it as it is." : " and leaves them as they are.");
    line += ". A save of the settings keeps ";
    if (left.empty())
        return line + (one ? "it" : "them") + " as " + quotedList(keptNames) + ".";
    return line + quotedList(kept) + " as " + quotedList(keptNames) + " and leaves " +
           quotedList(left) + (left.size() == 1 ? " as it is." : " as they are.");
}

// The start's notices not yet told, in order: a settings file notice, or a
// notice held until an alert could be shown whole; and the thread that
// gathered them, the one to tell them. Process-wide: a quit that comes
// while one of them is shown tells the rest (tellUntold).
struct Untold {
    std::string text;
    bool settings = true;
};
std::mutex gUntoldLock;
std::deque<Untold> gUntold;
std::thread::id gUntoldTeller;

// Tells the start's notices not yet told, one by one, on the thread that
// gathered them (a save on another thread leaves them to it); each after a
// quit request on the standard error output alone.
void tellUntold() {
    for (;;) {
        Untold next;
        {
            std::lock_guard<std::mutex> guard(gUntoldLock);
            if (gUntold.empty() || gUntoldTeller != std::this_thread::get_id())
                return;
            next = std::move(gUntold.front());
            gUntold.pop_front();
        }
        if (next.settings) {
            tell({next.text});
        } else if (gSettingsNoticesUnattended.load()) {
            std::fprintf(stderr, "%s\n", next.text.c_str());
        } else {
            String text;
            text.assignUtf8(next.text.c_str());
            showAlert(text.chars16());
        }
    }
}

// Refused as it was loaded, for the reason given: told once, when the
// refusal begins (or, while a RefusedLoads lives, with the others refused
// for the same reason). The notice promises the kept copy only where a save
// can make it and the file's owner writes it again; never for a link not
// followed, which stays as it is.
void reportRefused(const ConstString& name, FNPath* path, const std::string& reason,
                   bool linkRefused, const FXmlArchive::WrittenAgain& writtenAgain) {
    Refusal refusal{shownName(name, path), reason, std::string(), writtenAgain};
    if (!linkRefused)
        refusal.kept = keptNameOf(name, path);
    if (tGathered)
        tGathered->refusals.push_back(refusal);
    else
        tell({refusedNotice({refusal})});
}

// Why the save of the settings file failed, in the notices' words.
std::string failureReason(const FXmlArchive::Saving& saving) {
    if (saving.linkRefusal != SafeSave::kLinkFollowed)
        return linkRefusalReason(
            saving.linkRefusal, saving.refusedLink ? pathText(saving.refusedLink) : std::string(),
            saving.linkedFile ? pathText(saving.linkedFile) : std::string(), "written");
    return saving.systemError != 0 ? reasonOf(saving.systemError)
                                   : "its settings cannot be written";
}

// The save stopped on the way to its file: the system's reason, or the link
// it did not follow.
void noteNotReached(const SafeSave::CheckedPath& checked, FXmlArchive::Saving& saving) {
    saving.systemError = checked.getError();
    saving.linkRefusal = checked.getRefusal();
    if (saving.linkRefusal == SafeSave::kLinkIntoMissingFolder)
        saving.linkedFile = newPathAt(checked.getLink());
    else if (saving.linkRefusal != SafeSave::kLinkFollowed && !checked.isOwnLinkRefused())
        saving.refusedLink = newPathAt(checked.getLink());
}

// A stream for reading on fd, a file opened without waiting, as the path:
// null, with the reason given (none where nothing is there), when it could
// not be opened or is no file. fd goes with the stream, or is closed.
FStream* streamOnFile(int fd, FNPath* path, std::string& refused) {
    if (fd < 0) {
        if (errno != ENOENT)
            refused = reasonOf(errno);
        return nullptr;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !(refused = notAFileReason(status)).empty()) {
        if (refused.empty())
            refused = reasonOf(errno);
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        refused = reasonOf(errno);
        ::close(fd);
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IOFBF, FFileStream::kBufferSize);
    auto* stream = new FFileStream(kOpenForReading);
    stream->setPath(path);
    stream->setFile(file);
    return stream;
}

// The settings file of the path opened for reading through its checked
// folders: null when there is none (nothing at its name, or no folder on
// its way), or, with the reason given, when it is refused.
FStream* openCheckedFile(FNPath* path, bool followOwnLink, std::string& refused,
                         bool& linkRefused) {
    linkRefused = false;
    const std::string text = pathText(path);
    if (isTooLong(path)) {
        // Nothing to keep: the file is not reached.
        linkRefused = true;
        refused = reasonOf(ENAMETOOLONG);
        return nullptr;
    }
    // A file another user may have placed (another user's, at its name or
    // where the user's own link there leads) is refused as such a link is.
    SafeSave::CheckedPath checked(text,
                                  SafeSave::CheckedPath::kTrustedEntry |
                                      (followOwnLink ? SafeSave::CheckedPath::kFollowOwnLink : 0));
    if (!checked.isReached()) {
        // A link into a missing folder holds nothing either.
        if (checked.getRefusal() == SafeSave::kLinkIntoMissingFolder)
            return nullptr;
        if (checked.getRefusal() != SafeSave::kLinkFollowed) {
            linkRefused = true;
            refused = linkRefusalReason(checked.getRefusal(),
                                        checked.isOwnLinkRefused() ? "" : checked.getLink(),
                                        checked.getLink(), "read");
            return nullptr;
        }
        // A loop of links at its name is a file that cannot be read; a
        // folder on its way that is missing or none holds no file.
        SafeSave::CheckedPath own(text, SafeSave::CheckedPath::kStopAtOwnLink);
        struct stat status;
        if (checked.getError() != ENOENT && own.getStatus(status))
            refused = reasonOf(checked.getError());
        return nullptr;
    }
    // What is no file is refused before it is opened (a named pipe would
    // wait for a writer), and again as it is opened, without waiting.
    struct stat status;
    if (!checked.getStatus(status))
        return nullptr;
    refused = notAFileReason(status);
    if (!refused.empty())
        return nullptr;
    return streamOnFile(::openat(checked.getFolder(), checked.getName().c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC),
                        path, refused);
}

// The settings file at the path opened through its checked folders
// (openCheckedFile); a refusal is marked, and told as it begins. refused:
// whether it was refused.
FStream* openTellingRefusal(const ConstString& name, FNPath* path, bool followOwnLink,
                            bool& refused, const FXmlArchive::WrittenAgain& writtenAgain) {
    std::string reason;
    bool linkRefused = false;
    FStream* stream = openCheckedFile(path, followOwnLink, reason, linkRefused);
    refused = !reason.empty();
    if (refused && markRefused(path, true, followOwnLink))
        reportRefused(name, path, reason, linkRefused, writtenAgain);
    return stream;
}

// The failed saves gathered on this thread while a FailedSaves lives.
thread_local FXmlArchive::FailedSaves* tFailedSaves = nullptr;
thread_local std::vector<std::string>* tFailedLines = nullptr;

}  // namespace

FXmlArchive::FailedSaves::FailedSaves() : outer(tFailedSaves) {
    tFailedSaves = this;
    if (!outer)
        tFailedLines = new std::vector<std::string>;
}

FXmlArchive::FailedSaves::~FailedSaves() {
    tFailedSaves = outer;
    if (outer)
        return;
    std::vector<std::string>* lines = tFailedLines;
    tFailedLines = nullptr;
    tell(*lines);
    delete lines;
}

FXmlArchive::RefusedLoads::RefusedLoads() : outer(tRefusedLoads) {
    tRefusedLoads = this;
    if (!outer)
        tGathered = new Gathered;
}

FXmlArchive::RefusedLoads::~RefusedLoads() {
    tRefusedLoads = outer;
    if (outer)
        return;
    std::unique_ptr<Gathered> gathered(tGathered);
    tGathered = nullptr;
    // One notice for each reason, in the order first told, each naming its
    // files; then the notices held.
    std::vector<std::vector<Refusal>> byReason;
    for (const Refusal& refusal : gathered->refusals) {
        auto same = std::find_if(byReason.begin(), byReason.end(), [&](const auto& group) {
            return group[0].reason == refusal.reason;
        });
        if (same == byReason.end())
            byReason.push_back({refusal});
        else
            same->push_back(refusal);
    }
    {
        std::lock_guard<std::mutex> guard(gUntoldLock);
        gUntoldTeller = std::this_thread::get_id();
        for (const std::vector<Refusal>& group : byReason)
            gUntold.push_back({refusedNotice(group), true});
        for (std::string& text : gathered->held) gUntold.push_back({std::move(text), false});
    }
    tellUntold();
}

bool FXmlArchive::RefusedLoads::hold(const char16* text) {
    if (!tGathered || !text)
        return false;
    String line(text);
    line.narrow(65001);
    tGathered->held.push_back(line.chars8() ? line.chars8() : "");
    return true;
}

void FXmlArchive::RefusedLoads::tellTheRest() {
    tellUntold();
}

void FXmlArchive::reportFailedSave(const ConstString& name, const Saving& saving) {
    if (saving.declined)
        return;
    FNPath* shown = saving.shown ? saving.shown : saving.target;
    Held<FNPath> path(shown ? static_cast<FNPath*>(shown->clone()) : newSettingsPath(name));
    std::string line = "The settings file \"" + shownName(name, path.get()) +
                       "\" could not be saved (" + failureReason(saving) +
                       "); it is left as it was, without this session's changes.";
    // Alone, a failed save is its caller's to show; the log has it.
    if (tFailedLines)
        tFailedLines->push_back(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

FFileType& FXmlArchive::getFileType() {
    static FFileType xmlType("Kestrovan XML File", "TEXT", "xml", "xml", "xml");
    return xmlType;
}

FXmlArchive::Saving::~Saving() {
    release(target);
    release(temporary);
    release(keptCopy);
    release(linkedFile);
    release(refusedLink);
    release(shown);
    delete folders;
    delete underWay;
}

FNPath* FXmlArchive::newFilePath(const ConstString& name, int32 location, bool create) {
    auto* path = new FNPath(FPath::kFile);
    path->setName(name);
    if (!SafeSave::isBareName(path->getName()) ||
        !path->setToStandardFolder(location, nullptr, create)) {
        path->dropReference();
        return nullptr;
    }
    path->setFileType(getFileType());
    path->applyFileTypeExtension(false);
    return path;
}

FStream* FXmlArchive::openFileForReading(const ConstString& name) {
    bool fromPreferences = false;
    return openFileForLoading(name, fromPreferences, alwaysWritten);
}

FStream* FXmlArchive::openFileForLoading(const ConstString& name, bool& fromPreferences,
                                         const WrittenAgain& writtenAgain) {
    fromPreferences = false;
    // The preferences folder's file, reached through its checked folders.
    // There, but not to be opened (the user may not read it, or it is no
    // file): the next save would replace it unseen, so it is refused and
    // told. A link to a missing file holds nothing: the save writes the
    // file it names. A link not followed is told too, and stays as it is.
    if (Held<FNPath> path(newSettingsPath(name)); path) {
        bool refused = false;
        if (FStream* stream =
                openTellingRefusal(name, path.get(), !isPrivateFile(name), refused, writtenAgain)) {
            fromPreferences = true;
            return stream;
        }
    }
    // The copy that comes with the application.
    Held<FNPath> path(newFilePath(name, FNPath::kApplicationFolder, false));
    return path ? openProgramFile(path.get()) : nullptr;
}

void FXmlArchive::loadEnded(const ConstString& name, bool fromPreferences, bool loaded,
                            const WrittenAgain& writtenAgain) {
    if (!fromPreferences)
        return;
    Held<FNPath> path(newSettingsPath(name));
    if (path && markRefused(path.get(), !loaded, !isPrivateFile(name)) && !loaded)
        reportRefused(name, path.get(), kDamaged.one, false, writtenAgain);
}

namespace {

// Whether the file at the path is the one seen.
bool isTheFileSeen(const std::string& path, const RefusedFile& seen) {
    struct stat status;
    return heldStat(path.c_str(), &status, false) == 0 && status.st_dev == seen.device &&
           status.st_ino == seen.inode;
}

// Puts a file moved aside by mistake back to its name, unless another has
// taken that name meanwhile (a newer file): it goes then.
void putBack(const std::string& aside, const std::string& name) {
    if (renameWithoutReplacing(aside.c_str(), name.c_str()) == EEXIST)
        heldUnlink(aside.c_str());
}

enum class Keeping { kept, notRefused, failed };

// Keeps the refused file at from as to, replacing what to names only once
// the refused file is there. The check that the file at from is the refused
// one and its keeping are one: the file goes to a name of this process's
// first (a second link, or, where none can be made, the file itself moved),
// and only when that is the file checked does it take to's place; another
// file that took from's place meanwhile (another copy of the program kept
// the refused file and saved a good one) is left where it was, and checked
// in turn. Nothing is left under the name of this process's.
Keeping keepRefused(const std::string& from, const std::string& to, const RefusedFile& refused) {
    // One keep at a time in the process: the name is the process's own.
    static std::mutex keeping;
    std::lock_guard<std::mutex> guard(keeping);
    const std::string ownName = SafeSave::ownFileName(to, kKeepingSuffix);
    std::string placed = ownName;
    int numbered = 1;
    constexpr int kMostTries = 100;
    for (int tries = 0; tries < kMostTries; tries++) {
        RefusedFile seen;
        if (!isTheRefusedFile(from, refused, seen))
            return Keeping::notRefused;
        if (seen.folder) {
            errno = EISDIR;
            return Keeping::failed;
        }
        bool moved = false;
        if (heldLink(from.c_str(), placed.c_str()) != 0) {
            const int error = errno;
            // Gone meanwhile: checked again. Left by an earlier process of
            // this one's ID, cut short: a second name of a file goes; the
            // only name of one (which its tidying could not put back) stays,
            // and this keep takes a numbered name.
            struct stat left;
            if (error == EEXIST && heldStat(placed.c_str(), &left, false) == 0 &&
                left.st_nlink == 1) {
                placed = ownName + "-" + std::to_string(++numbered);
                continue;
            }
            if (error == ENOENT || (error == EEXIST && heldUnlink(placed.c_str()) == 0))
                continue;
            if (error == EEXIST || heldRename(from.c_str(), placed.c_str()) != 0)
                return Keeping::failed;
            moved = true;
        }
        if (!isTheFileSeen(placed, seen)) {
            if (moved)
                putBack(placed, from);
            else
                heldUnlink(placed.c_str());
            continue;
        }
        // An older kept file gives way, but only to the new copy in its
        // place. Where to names the refused file already (another copy
        // kept it too), the rename leaves both names: this one goes. Gone
        // from its name of this process's meanwhile (another copy's tidying
        // took this one for ended and put it back at to): checked again.
        if (heldRename(placed.c_str(), to.c_str()) != 0) {
            const int error = errno;
            if (error == ENOENT)
                continue;
            if (moved)
                putBack(placed, from);
            else
                heldUnlink(placed.c_str());
            errno = error;
            return Keeping::failed;
        }
        heldUnlink(placed.c_str());
        return Keeping::kept;
    }
    errno = EAGAIN;
    return Keeping::failed;
}

}  // namespace

bool FXmlArchive::keepRefusedFile(const ConstString& name, FNPath* target, FNPath* file) {
    RefusedFile refusedFile;
    if (!findRefused(target, refusedFile))
        return true;
    // Never kept without a word: a refusal still among the start's notices
    // (a quit came while one of them was shown) is told first.
    tellUntold();
    FNPath* refused = file ? file : target;
    const std::string from = pathText(refused);
    const std::string to = keptFileOf(name, refused);
    if (from.empty() || to.empty()) {
        errno = ENAMETOOLONG;
        return false;
    }
    switch (keepRefused(from, to, refusedFile)) {
        case Keeping::failed:
            return false;
        case Keeping::kept:
        case Keeping::notRefused:
            // Kept; or another file took the refused one's place (another
            // copy of the program kept it and saved a good one), which is no
            // damaged file: either way none is at the name any more.
            markRefused(target, false);
            return true;
    }
    return false;
}

FStream* FXmlArchive::openFileForWriting(const ConstString& name, bool ask, Saving& saving) {
    errno = 0;
    saving.shown = newSettingsPath(name);
    if (!saving.shown) {
        saving.systemError = errno;
        return nullptr;
    }
    if (isTooLong(saving.shown)) {
        saving.systemError = ENAMETOOLONG;
        return nullptr;
    }
    // The file is reached from the root of its path, the missing folders on
    // its way made. A settings file kept elsewhere through a symbolic link
    // is written there, beside the file the link names: the links stay. A
    // link that another user may have placed, on the way or at the file's
    // name, is not followed, nor one into a missing folder, nor any at the
    // passwords' name, and a file of another user's is not replaced: that
    // save is refused, link and target as they were.
    const bool privateFile = isPrivateFile(name);
    saving.folders = new SafeSave::CheckedPath(
        pathText(saving.shown), SafeSave::CheckedPath::kMakeFolders |
                                    SafeSave::CheckedPath::kTrustedEntry |
                                    (privateFile ? 0 : SafeSave::CheckedPath::kFollowOwnLink));
    const SafeSave::CheckedPath& folders = *saving.folders;
    if (!folders.isReached()) {
        noteNotReached(folders, saving);
        return nullptr;
    }
    Held<FNPath> own(newPathAt(folders.ownPlace()));
    bool exists = gFileSystem->exists(own.get());
    if (exists && ask && !userAllowsReplacing(name)) {
        saving.declined = true;
        return nullptr;
    }
    saving.underWay = new SafeSave::SaveUnderWay;
    saving.target = newPathAt(folders.place());
    // A keep cut short between its renames (its process ended) left the
    // refused file under a name of its own: it takes its kept name now.
    if (const std::string kept = keptFileOf(name, saving.target); !kept.empty())
        SafeSave::removeOwnLeftovers(kept, kKeepingSuffix);
    if (exists) {
        if (!keepRefusedFile(name, saving.shown, saving.target)) {
            saving.systemError = errno;
            return nullptr;
        }
    }
    const bool linked = folders.followedOwnLink();
    if (linked) {
        release(saving.shown);
        saving.shown = newPathAt(folders.resolved());
    }
    // The new file is the user's alone; one reached through a link keeps
    // the mode of the file it replaces (kept in a repository of the user's
    // settings, say), the passwords' file aside.
    mode_t fileMode = kFileMode;
    struct stat status;
    exists = folders.getStatus(status);
    if (linked && !privateFile && exists && S_ISREG(status.st_mode))
        fileMode = status.st_mode & 0777;

    if (exists) {
        // The kept copy: a second link to the previous file, which itself
        // stays where it is.
        String keptName(name);
        keptName.appendText16(kKeptSuffix);
        saving.keptCopy = static_cast<FNPath*>(own->clone());
        saving.keptCopy->setName(keptName);
        saving.keptCopy->applyFileTypeExtension(false);
        if (gFileSystem->exists(saving.keptCopy))
            gFileSystem->remove(saving.keptCopy);
        PosixText from(saving.target);
        PosixText to(saving.keptCopy);
        if (!from || !to || heldLink(from, to) != 0)
            release(saving.keptCopy);
    }

    // The temporary file: the file's name with a suffix and this process's
    // ID, made the user's alone as it is made: it will hold the settings,
    // the passwords among them.
    FStream* stream = SafeSave::createTemporaryFile(saving.target, kSavingSuffix,
                                                    kCreateForWriting | FFileSystem::kModePrivate,
                                                    saving.temporary);
    if (!stream) {
        saving.systemError = errno;
        commitFile(false, nullptr, saving);
        return nullptr;
    }
    if (stream->isOfClass(FFileStream::kClassName, true)) {
        int32 fd = static_cast<FFileStream*>(stream)->getSystemDescriptor();
        if (fd >= 0)
            ::fchmod(fd, fileMode);
    }
    return stream;
}

bool FXmlArchive::commitFile(bool written, FStream* stream, Saving& saving) {
    if (stream) {
        auto* file = stream->isOfClass(FFileStream::kClassName, true)
                         ? static_cast<FFileStream*>(stream)
                         : nullptr;
        errno = 0;
        bool flushed = written && stream->isValid() && SafeSave::flushToDisk(stream);
        int error = errno;
        // A write the system refused shows only as a short count, or at the
        // flush: the stream keeps the reason.
        if (!flushed && saving.systemError == 0)
            saving.systemError = file && file->getSystemError() != 0 ? file->getSystemError()
                                 : written                           ? error
                                                                     : 0;
        written = flushed;
        errno = 0;
        if (!gFileSystem->closeStream(stream)) {
            if (written && saving.systemError == 0)
                saving.systemError = errno;
            written = false;
        }
    }
    bool replaced = false;
    if (written && saving.temporary && saving.target) {
        errno = 0;
        replaced = SafeSave::replaceFile(saving.temporary, saving.target);
        if (replaced)
            release(saving.temporary);
        else if (saving.systemError == 0)
            saving.systemError = errno;
    }
    if (saving.temporary)
        gFileSystem->remove(saving.temporary);
    if (saving.keptCopy)
        gFileSystem->remove(saving.keptCopy);
    release(saving.temporary);
    release(saving.keptCopy);
    return replaced;
}

bool FXmlArchive::loadFile(const ConstString& name, const char* rootName, FAttributes* tree,
                           const WrittenAgain& writtenAgain) {
    if (!tree)
        return false;
    bool fromPreferences = false;
    FStream* stream = openFileForLoading(name, fromPreferences, writtenAgain);
    if (!stream)
        return false;
    bool loaded;
    {
        FXmlArchive archive(stream, kReading);
        loaded = archive.read(rootName, tree);
    }
    gFileSystem->closeStream(stream);
    loadEnded(name, fromPreferences, loaded, writtenAgain);
    return loaded;
}

bool FXmlArchive::loadObject(const ConstString& name, const char* rootName, CmObject* object) {
    if (!object)
        return false;
    bool fromPreferences = false;
    FStream* stream = openFileForLoading(name, fromPreferences, alwaysWritten);
    if (!stream)
        return false;
    bool loaded = readObject(stream, rootName, object);
    gFileSystem->closeStream(stream);
    loadEnded(name, fromPreferences, loaded, alwaysWritten);
    return loaded;
}

bool FXmlArchive::saveFile(const ConstString& name, const char* rootName, FAttributes* tree,
                           bool askBeforeReplacing) {
    if (!tree || !rootName)
        return false;
    Saving saving;
    FStream* stream = openFileForWriting(name, askBeforeReplacing, saving);
    if (!stream) {
        reportFailedSave(name, saving);
        return false;
    }
    bool written;
    {
        FXmlArchive archive(stream, kWriting);
        written = archive.write(rootName, tree);
    }
    if (commitFile(written, stream, saving))
        return true;
    reportFailedSave(name, saving);
    return false;
}

bool FXmlArchive::saveObject(const ConstString& name, const char* rootName, CmObject* object,
                             bool askBeforeReplacing) {
    if (!object || !rootName)
        return false;
    Saving saving;
    FStream* stream = openFileForWriting(name, askBeforeReplacing, saving);
    if (!stream) {
        reportFailedSave(name, saving);
        return false;
    }
    bool written = false;
    {
        Held<FAttributes> tree(FAttributes::newTree());
        if (tree && object->saveAttributes(*tree)) {
            FXmlArchive archive(stream, kWriting);
            written = archive.write(rootName, tree.get());
        }
    }
    if (commitFile(written, stream, saving))
        return true;
    reportFailedSave(name, saving);
    return false;
}

bool FXmlArchive::removeFile(const ConstString& name) {
    Held<FNPath> path(newSettingsPath(name));
    if (!path)
        return false;
    // The file is reached through no link another user may have placed, and
    // is not another user's; a link at its name is removed itself.
    SafeSave::CheckedPath folders(pathText(path.get()), SafeSave::CheckedPath::kStopAtOwnLink |
                                                            SafeSave::CheckedPath::kTrustedEntry);
    Held<FNPath> file(folders.isReached() ? newPathAt(folders.place()) : nullptr);
    if (file ? !gFileSystem->exists(file.get())
             : folders.getRefusal() == SafeSave::kLinkFollowed)
        return false;
    SafeSave::SaveUnderWay underWay;
    // A refused file is moved aside, never lost. Where the name is the
    // user's own link, the link goes and the file it names stays as it is.
    errno = 0;
    struct stat entry;
    const bool ownLink = file && folders.getStatus(entry) && S_ISLNK(entry.st_mode);
    if (file && (ownLink || keepRefusedFile(name, path.get(), file.get())) &&
        gFileSystem->remove(file.get())) {
        if (ownLink)
            markRefused(path.get(), false);
        return true;
    }
    // The file stays with what it held: told as a failed save is.
    Saving saving;
    if (file)
        saving.systemError = errno;
    else
        noteNotReached(folders, saving);
    saving.shown = path.release();
    reportFailedSave(name, saving);
    return false;
}

bool FXmlArchive::fileExists(const ConstString& name) {
    Held<FNPath> path(newFilePath(name, FNPath::kPreferencesFolder, false));
    return path && gFileSystem->exists(path.get());
}

FStream* FXmlArchive::openSettingsFile(FNPath* path, const ConstString& name, bool* refused,
                                       const WrittenAgain& writtenAgain) {
    bool wasRefused = false;
    FStream* stream =
        path ? openTellingRefusal(name, path, true, wasRefused, writtenAgain) : nullptr;
    // Opened, or nothing there: a refusal told before has ended.
    if (path && !wasRefused)
        markRefused(path, false);
    if (refused)
        *refused = wasRefused;
    return stream;
}

FStream* FXmlArchive::openProgramFile(FNPath* path) {
    PosixText text(path);
    if (!path || !text)
        return nullptr;
    std::string notAFile;
    return streamOnFile(::open(text, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), path, notAFile);
}

bool FXmlArchive::writeSettingsFile(FNPath* target, const std::function<bool(FStream*)>& write,
                                    bool replace) {
    const std::string text = target ? pathText(target) : std::string();
    if (text.empty())
        return false;
    // Reached from the root of its path as the settings files are, its
    // missing folders made: through no link or folder another user may have
    // placed, and over no file of another user's; the user's own link at
    // its name is followed, and stays. Every step goes through the folder
    // reached, held open.
    SafeSave::CheckedPath folders(text, SafeSave::CheckedPath::kMakeFolders |
                                            SafeSave::CheckedPath::kFollowOwnLink |
                                            SafeSave::CheckedPath::kTrustedEntry);
    if (!folders.isReached())
        return false;
    Held<FNPath> place(newPathAt(folders.place()));
    if (!replace && gFileSystem->exists(place.get()))
        return false;
    SafeSave::SaveUnderWay underWay;
    if (replace && !keepRefusedFile(target->getName(), target, place.get()))
        return false;
    FNPath* made = nullptr;
    FStream* stream =
        SafeSave::createTemporaryFile(place.get(), kSavingSuffix, kCreateForWriting, made);
    Held<FNPath> temporary(made);
    if (!stream)
        return false;
    bool written = write(stream) && stream->isValid() && SafeSave::flushToDisk(stream);
    written = gFileSystem->closeStream(stream) && written;
    if (written && (replace ? SafeSave::replaceFile(temporary.get(), place.get())
                            : gFileSystem->move(temporary.get(), place.get(), false)))
        return true;
    gFileSystem->remove(temporary.get());
    return false;
}

}  // namespace Kestrovan
