// The native file system's operations that change or describe named files
// and folders: removing, folders, renaming, moving, copying, the trash, valid
// names, sizes as text, error texts and symbolic links.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "containers/ffiletype.h"
#include "containers/translatedstring.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fnposixtext.h"

namespace Kestrovan {

namespace {

// The name of a path's text after its last separator.
const char* lastComponent(const char* text) {
    const char* slash = std::strrchr(text, '/');
    return slash ? slash + 1 : text;
}

// One mkdir is tried for each prefix that ends before a slash, then for the whole text: "/a/b"
// tries "/a" and "/a/b". A name that exists already counts as made. On failure errno still tells
// why, and trashItem returns it.
bool makeFolders(const std::string& folder) {
    // Counting from 1 keeps the leading slash of an absolute path from giving an empty first part;
    // the round where at equals the size makes the last folder.
    for (size_t at = 1; at <= folder.size(); at++) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The absolute form of a POSIX text, percent-escaped as trash records keep it.
std::string escapedAbsolutePath(const char* text) {
    std::string path = text;
    // A relative text counts from the working folder. getcwd allocates its result when given no
    // buffer, so it is freed here.
    if (path.empty() || path[0] != '/') {
        char* here = getcwd(nullptr, 0);
        path = std::string(here ? here : "") + "/" + path;
        std::free(here);
    }
    std::string escaped;
    for (unsigned char c : path) {
        // The bytes are taken unsigned, so those above 127 fall outside the plain ranges and print
        // as two digits: a space becomes %20 and the UTF-8 letter é becomes %C3%A9.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     std::strchr("/-_.~", c);
        if (plain) {
            escaped += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        }
    }
    return escaped;
}

// The trash of the user: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash. An
// item on another file system goes to the trash at the top of that file
// system, .Trash-<user ID>.
std::string trashFolderFor(const char* item) {
    std::string home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0])
        home = std::string(data) + "/Trash";
    else if (const char* user = std::getenv("HOME"); user && user[0])
        home = std::string(user) + "/.local/share/Trash";
    struct stat itemInfo, homeInfo;
    // lstat looks at the item itself, so a symbolic link is judged by the file system that holds
    // the link. When the item cannot be examined, the trash of the home folder is the answer,
    // which is empty when neither variable is set.
    if (lstat(item, &itemInfo) != 0)
        return home;
    // The folder is made before its device is compared, because stat needs it to exist. The
    // devices must match because a rename cannot cross file systems.
    if (!home.empty() && makeFolders(home) && stat(home.c_str(), &homeInfo) == 0 &&
        homeInfo.st_dev == itemInfo.st_dev)
        return home;
    // The top of the item's file system: the last folder above it on its device.
    char* resolved = realpath(item, nullptr);
    if (!resolved)
        return home;
    std::string top = resolved;
    std::free(resolved);
    // Climbs while the parent is on the item's device. With a disk mounted at /mnt/usb,
    // /mnt/usb/docs/a.txt goes to /mnt/usb/docs, then to /mnt/usb, and stops there because /mnt is
    // on another device; user 1000 gets /mnt/usb/.Trash-1000.
    for (;;) {
        size_t slash = top.rfind('/');
        std::string parent = slash == 0 ? "/" : top.substr(0, slash);
        struct stat parentInfo;
        if (top == "/" || stat(parent.c_str(), &parentInfo) != 0 ||
            parentInfo.st_dev != itemInfo.st_dev)
            break;
        top = parent;
    }
    // A top of "/" is dropped so that the result does not begin with two slashes.
    return (top == "/" ? "" : top) + "/.Trash-" + std::to_string(getuid());
}

TranslatedString noErrorText{u"No error occurred.", nullptr};
TranslatedString readWriteErrorText{
    u"A reading/writing error occurred. This disk is not working normaly.", nullptr};
TranslatedString notFoundText{u"The file/folder could not be found at this location.", nullptr};
TranslatedString nameTooLongText{u"This name is too long.", nullptr};
TranslatedString diskFullText{u"This disk is full.", nullptr};
TranslatedString readOnlyText{u"This disk is read only.", nullptr};
TranslatedString notAllowedText{u"This operation is not allowed.", nullptr};
// Ends in a space because getErrorText appends the system's own words to it.
TranslatedString unexpectedText{u"An unexpected error occurred. The system's description is: ",
                                nullptr};

TranslatedString bytesText{u"Bytes", nullptr};
TranslatedString kilobytesText{u"KB", nullptr};
TranslatedString megabytesText{u"MB", nullptr};
TranslatedString gigabytesText{u"GB", nullptr};

// Positive cases are error numbers of the system; the negative codes share the same messages. Null
// means that no message fits, and getErrorText then falls back to the system's description.
TranslatedString* errorMessageOf(int32 code) {
    switch (code) {
        case 0:
        case -39:
            return &noErrorText;
        case EIO:
        case -36:
        case -38:
            return &readWriteErrorText;
        case ENOENT:
        case -35:
        case -43:
            return &notFoundText;
        case ENAMETOOLONG:
            return &nameTooLongText;
        case ENOSPC:
        case -33:
        case -34:
            return &diskFullText;
        case EROFS:
        case -44:
            return &readOnlyText;
        case EPERM:
        case EACCES:
        case -45:
        case -46:
        case -54:
        case -61:
            return &notAllowedText;
        default:
            return nullptr;
    }
}

// Whether a new name is one component of a path: not empty, no separator,
// neither "." nor "..".
bool isSingleName(const char16* name) {
    if (!name || !name[0])
        return false;
    for (const char16* c = name; *c; c++) {
        if (*c == FPath::kSeparator)
            return false;
    }
    // Just the two exact names are refused: ".profile" and "..." pass.
    return !(name[0] == u'.' && (!name[1] || (name[1] == u'.' && !name[2])));
}

}  // namespace

// Returns 0 or the error number itself, not -1. The kernel checks the new name and renames in one
// step, so an item that appears at the target after a caller's own check gives EEXIST and is left
// alone.
int renameWithoutReplacing(const char* from, const char* to) {
    HeldPath source(from);
    HeldPath target(to);
    if (renameat2(source.at, source.name, target.at, target.name, RENAME_NOREPLACE) == 0)
        return 0;
    int failure = errno;
    // File systems that cannot keep the new name free themselves.
    if (failure == EINVAL || failure == ENOSYS || failure == EOPNOTSUPP)
        return renameByLinking(from, to);
    return failure;
}

// Gets the same promise from calls that fail when the new name is taken. A file gets a second hard
// link and then loses its old name; a folder, which cannot be hard linked, has its new name
// claimed by an empty folder first. Returns 0 or an error number.
int renameByLinking(const char* from, const char* to) {
    struct stat info;
    if (heldStat(from, &info, false) != 0)
        return errno;
    if (S_ISDIR(info.st_mode)) {
        if (heldMakeFolder(to, 0700) != 0)
            return errno;
        // A folder may replace an empty folder, so the rename takes the place of the one just
        // made. If something was put into that one meanwhile, the rename fails and nothing is
        // lost.
        if (heldRename(from, to) != 0) {
            // The error is kept before the clean-up, whose own calls may change errno.
            int failure = errno;
            HeldPath made(to);
            unlinkat(made.at, made.name, AT_REMOVEDIR);
            return failure;
        }
        return 0;
    }
    if (heldLink(from, to) != 0)
        return errno;
    // Until this succeeds the file has both names. If the old one cannot be removed, the new one
    // is taken back, so that a failed rename leaves the file as it was.
    if (heldUnlink(from) != 0) {
        int failure = errno;
        heldUnlink(to);
        return failure;
    }
    return 0;
}

// unlink refuses folders and removes a symbolic link itself, not its target. Listeners are told
// after the removal has succeeded.
bool FNFileSystem::remove(FPath* file) {
    PosixText posix(file);
    if (!posix || heldUnlink(posix) != 0)
        return false;
    signalPathChange(kChangeRemoved, file, nullptr);
    return true;
}

// Works upwards by recursion until it meets a folder that exists, then makes the missing ones on
// the way back. With only /a there, a call for the folder /a/b/c makes /a/b, then /a/b/c, with a
// signal for each.
bool FNFileSystem::createFolder(FPath* path) {
    Held<FNPath> native(toNativePath(path));
    if (!native || native->getFolder().isEmpty())
        return false;
    // A file's path asks for the folder that holds it, which lets createFile pass the path of the
    // file to come. The climb is done on a copy, so the caller's path still names the file.
    if (native->getKind() == FPath::kFile) {
        Held<FNPath> holder = copyOf(native.get());
        return holder->ascend() && createFolder(holder.get());
    }
    if (folderExists(native.get()))
        return true;
    // A root that is not there cannot be made; this also ends the recursion.
    if (native->isRoot())
        return false;
    Held<FNPath> parent = copyOf(native.get());
    if (!parent->ascend() || !createFolder(parent.get()))
        return false;
    PosixText posix(native.get());
    if (!posix || mkdir(posix, 0777) != 0)
        return false;
    native->setKind(FPath::kFolder);
    signalPathChange(kChangeWritten, native.get(), nullptr);
    return true;
}

// Without recursive, just an empty folder can go. With it, the contents go first, depth first, and
// the first failure ends the work; what was removed by then stays removed.
bool FNFileSystem::removeFolder(FPath* folder, bool recursive) {
    Held<FNPath> native(toNativePath(folder));
    if (!native)
        return false;
    if (recursive) {
        Held<FFileIterator> iterator(newIterator(native.get(), 0));
        // The iterator took its list of names when it was made, so removing entries does not
        // disturb it. It reuses one path object for its entries, hence the copy given to the
        // nested call.
        while (FPath* entry = iterator ? iterator->next() : nullptr) {
            // A link is removed itself; what it points to is not emptied.
            bool removed = entry->isFolder() && !isSymbolicLink(entry)
                               ? removeFolder(copyOf(entry).get(), true)
                               : remove(entry);
            if (!removed)
                return false;
        }
    }
    PosixText posix(native.get());
    return posix && rmdir(posix) == 0;
}

// The working folder belongs to the whole process, so this changes what every relative path means,
// those completed by escapedAbsolutePath included.
bool FNFileSystem::setCurrentFolder(FPath* folder) {
    PosixText posix(folder);
    return posix && chdir(posix) == 0;
}

// A native path is changed in place: it carries the new name after success and its old name after
// failure. For a URL a temporary native path is changed, and the caller's object keeps its text.
bool FNFileSystem::rename(FPath* path, const char16* newName) {
    Held<FNPath> native(toNativePath(path));
    // The new name stays in the item's folder: one component only.
    if (!native || !isSingleName(newName))
        return false;
    // Copied before setName changes the path, both for the signal and for putting the name back.
    Held<FNPath> oldPath = copyOf(native.get());
    PosixText oldText(native.get());
    native->setName(ConstString(newName));
    PosixText newText(native.get());
    if (oldText && newText) {
        // The same name is a success with nothing to do. Without this test the item would clash
        // with itself and the rename would fail.
        if (std::strcmp(oldText, newText) == 0)
            return true;
        // An item of the new name is never replaced.
        if (renameWithoutReplacing(oldText, newText) == 0) {
            signalPathChange(kChangeRenamed, native.get(), oldPath.get());
            return true;
        }
    }
    native->setName(oldPath->getName());
    return false;
}

bool FNFileSystem::move(FPath* source, FPath* destination, bool updateSource) {
    if (!source || !destination || !source->isOfClass(FNPath::kClassName, true) ||
        !destination->isOfClass(FNPath::kClassName, true))
        return false;
    // exists does not follow links, so even a link whose target is missing blocks the destination.
    if (exists(destination) || !exists(source))
        return false;
    auto* from = static_cast<FNPath*>(source);
    auto* to = static_cast<FNPath*>(destination);
    PosixText fromText(from);
    PosixText toText(to);
    if (!fromText || !toText)
        return false;
    // What appears at the destination meanwhile is not replaced either.
    int failure = renameWithoutReplacing(fromText, toText);
    if (failure == 0) {
        signalPathChange(kChangeRemoved, source, nullptr);
        signalPathChange(kChangeWritten, destination, nullptr);
    } else if (failure == EXDEV) {
        // Across file systems: copied, then the original removed.
        if (!copy(source, destination, nullptr, nullptr))
            return false;
        // Reached only after a complete copy. Since copy refuses folders, a folder can be moved
        // within one file system but not to another.
        remove(source);
    } else {
        return false;
    }
    if (updateSource)
        from->setFromPosixPath(toText);
    return true;
}

bool FNFileSystem::copy(FPath* source, FPath* destination, UProgressHook* hook, int32*) {
    if (!source || !destination || !source->isOfClass(FNPath::kClassName, true) ||
        !destination->isOfClass(FNPath::kClassName, true))
        return false;
    // Both tests are needed: the path may be marked as a folder, or be marked as a file while the
    // disk holds a folder there.
    if (source->isFolder() || folderExists(source))
        return false;
    Held<FPath> target;
    // An existing folder as destination receives the file under its own name: /a/x.txt copied to
    // /b becomes /b/x.txt. A destination marked as a folder that does not exist is refused below.
    if (folderExists(destination)) {
        target.reset(
            new FNPath(source->getName(), *static_cast<FNPath*>(destination), FPath::kFile));
    } else if (destination->isFolder()) {
        return false;
    } else {
        // The holder drops one reference at the end, so the caller's object needs an extra one
        // here, as the new path above has its own.
        destination->addReference();
        target.reset(destination);
    }
    // Type and creator codes do not exist on this system. A path inside a
    // mounted archive is reached through the archive's file system.
    FPath* sourceMember = nullptr;
    FPath* targetMember = nullptr;
    // routeToArchive hands over a reference to the archive and one to the member path. The holders
    // release both on every way out; the member's holder can be made only after the call has
    // filled the pointer.
    Held<FFileSystem> sourceArchive(isArchivePath(source) ? routeToArchive(source, &sourceMember)
                                                          : nullptr);
    FFileSystem* sourceSystem = isArchivePath(source) ? sourceArchive.get() : this;
    Held<FPath> heldSourceMember(sourceMember);
    Held<FFileSystem> targetArchive(
        isArchivePath(target.get()) ? routeToArchive(target.get(), &targetMember) : nullptr);
    FFileSystem* targetSystem = isArchivePath(target.get()) ? targetArchive.get() : this;
    Held<FPath> heldTargetMember(targetMember);
    // An archive path that leads to no archive ends the copy instead of being tried as a native
    // path.
    if (!sourceSystem || !targetSystem)
        return false;
    return copyFile(sourceSystem, sourceMember ? sourceMember : source, targetSystem,
                    targetMember ? targetMember : target.get(), hook, false, nullptr);
}

bool FNFileSystem::copyResourceFork(FPath*, FPath*, UProgressHook*) {
    // Files have no resource fork here: nothing to copy.
    return true;
}

bool FNFileSystem::changeFileType(FPath* path, const FFileType& type) {
    if (!path)
        return false;
    // The path itself is changed first to find the new name, so this copy is what still names the
    // file on the disk.
    Held<FPath> oldPath = copyOf(path);
    path->setFileType(type);
    path->applyFileTypeExtension(true);
    String newName(path->getName());
    newName.widen(0);
    // When rename fails it leaves the old name in oldPath, which is why the name can be restored
    // from there below.
    if (rename(oldPath.get(), newName.chars16()))
        return true;
    // The file kept its name: so does the path.
    path->setName(oldPath->getName());
    path->setFileType(oldPath->getStoredFileType());
    return false;
}

// Returns 0 or an error number. The order matters: the record is created exclusively to claim the
// name, it is written in full, and then the item is moved. Each failure after the claim removes
// the record, so none is left without its item.
int FNFileSystem::trashItem(FNPath* path) {
    PosixText item(path);
    if (!item)
        return ENAMETOOLONG;
    std::string trash = trashFolderFor(item);
    if (trash.empty())
        return ENOENT;
    std::string files = trash + "/files";
    std::string info = trash + "/info";
    if (!makeFolders(files) || !makeFolders(info))
        return errno;
    std::string name = lastComponent(item);
    std::string target = files + "/" + name;
    std::string record = info + "/" + name + ".trashinfo";
    // The record claims the name.
    int fd = open(record.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    // The files folder may hold an item of this name that has no record. The claim is then given
    // up and reported as EEXIST, which makes moveToTrash choose another name.
    struct stat existing;
    if (lstat(target.c_str(), &existing) == 0) {
        ::close(fd);
        unlink(record.c_str());
        return EEXIST;
    }
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    std::string text =
        "[Trash Info]\nPath=" + escapedAbsolutePath(item) + "\nDeletionDate=" + date + "\n";
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // A short write counts as an error, and the item then stays where it is.
    int failure = !written ? EIO : renameWithoutReplacing(item, target.c_str());
    if (failure)
        unlink(record.c_str());
    return failure;
}

bool FNFileSystem::moveToTrash(FPath* path) {
    Held<FNPath> native(toNativePath(path));
    if (!native)
        return false;
    int failure = trashItem(native.get());
    if (failure == 0) {
        signalPathChange(kChangeRemoved, path, nullptr);
        return true;
    }
    if (failure != EEXIST)
        return false;
    // The trash holds that name: the item takes the time of day first.
    const String& name = native->getName();
    // The last dot splits the name so that the extension survives: report.txt at 14:05:09 becomes
    // "report 14-5-9.txt", the numbers being unpadded.
    int32 dot = name.searchBackwardChar16(name.length() - 1, u'.');
    String base(name, dot >= 0 ? dot : -1);
    String extension;
    if (dot >= 0)
        name.copySubstring(extension, dot);
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    String stamp;
    stamp.format8(" %d-%d-%d", local.tm_hour, local.tm_min, local.tm_sec);
    // The new name is built in strings of its own, because name refers to the path's own name,
    // which rename changes.
    base.appendString(stamp).appendString(extension);
    base.widen(0);
    if (!rename(native.get(), base.chars16()))
        return false;
    // The item now has the stamped name in its own folder, and the whole attempt is repeated with
    // it.
    return moveToTrash(native.get());
}

bool FNFileSystem::isWritable(FPath* path) {
    if (isArchivePath(path))
        return false;
    PosixText posix(path);
    struct stat info;
    if (!posix || stat(posix, &info) != 0)
        return false;
    // One matching class is enough. A file of mode 0644 is writable for its owner, by the last
    // test, and not for another user. stat was used, so a link is judged by its target.
    return (info.st_mode & S_IWOTH) || ((info.st_mode & S_IWGRP) && getgid() == info.st_gid) ||
           ((info.st_mode & S_IWUSR) && getuid() == info.st_uid);
}

bool FNFileSystem::isHidden(FPath* path) {
    if (!path)
        return true;
    // For an archive member the flag alone decides, and a path already marked invisible needs no
    // look at the disk.
    if (isArchivePath(path) || !path->isVisible())
        return !path->isVisible();
    if (!path->isOfClass(FNPath::kClassName, true))
        return false;
    PosixText posix(static_cast<FNPath*>(path));
    struct stat info;
    if (!posix || lstat(posix, &info) != 0)
        return true;
    // What the desktop hides: names beginning with a dot.
    return lastComponent(posix)[0] == '.';
}

// Returns whether the text was changed; widening it does not count. With no replacement given,
// "a/b?" becomes "a_b_".
bool FNFileSystem::makeValidName(String& name, char16 replacement, bool trim) {
    bool changed = false;
    if (trim)
        changed = name.stripCharClass(0);
    if (name.length() > FNPath::kPosixBufferSize) {
        name.eraseRange(FNPath::kPosixBufferSize);
        changed = true;
    }
    if (!name.isWideText())
        name.widen(0);
    if (name.substituteChars16(u"/*?", replacement ? replacement : u'_'))
        changed = true;
    return changed;
}

// Slashes stay, since they separate the folders. The two calls have different default
// replacements, and both run before the results are combined, so a star does not keep the question
// marks from being replaced.
bool FNFileSystem::makeValidFolderText(String& text, char16 replacement) {
    bool star = text.substituteChars16(u"*", replacement ? replacement : u'x');
    bool question = text.substituteChars16(u"?", replacement ? replacement : u'S');
    return star || question;
}

bool FNFileSystem::formatFileSize(FPath* path, String& text, int32 largestUnit) {
    double size = static_cast<double>(getFileSize(path));
    // An empty file and one whose size cannot be read both give 0, and the text is then left
    // untouched.
    if (size <= 0)
        return false;
    static TranslatedString* const units[] = {&bytesText, &kilobytesText, &megabytesText,
                                              &gigabytesText};
    // Units count from 1 for bytes to 4 for gigabytes, and largestUnit caps the climb. 1536 gives
    // "1.500 KB"; exactly 1024 stays in bytes, as the comparison is strict; 3145728 gives "3.000
    // MB", or "3072.000 KB" with a largest unit of 2.
    int32 unit = 1;
    if (largestUnit != 1 && size > 1024) {
        size /= 1024;
        unit = 2;
        while (size > 1024 && unit != largestUnit && unit < 4) {
            size /= 1024;
            unit++;
        }
    }
    text.format8("%.3f ", size);
    text.appendText16(TranslatedString::get(*units[unit - 1]));
    return true;
}

void FNFileSystem::getErrorText(int32 code, String& text) {
    if (TranslatedString* message = errorMessageOf(code)) {
        text.assignText16(TranslatedString::get(*message));
        return;
    }
    text.assignText16(TranslatedString::get(unexpectedText));
    String description;
    // The system's text is tried as UTF-8 first and taken as plain 8-bit text when that fails.
    if (!description.assignUtf8(strerror(code)))
        description.assignText8(strerror(code));
    text.appendString(description);
}

bool FNFileSystem::isSymbolicLink(FPath* path) {
    PosixText posix(path);
    struct stat info;
    return posix && lstat(posix, &info) == 0 && S_ISLNK(info.st_mode);
}

bool FNFileSystem::readSymbolicLink(FPath* path, String& target) {
    PosixText posix(path);
    char buffer[FNPath::kPosixBufferSize];
    // readlink writes no terminating zero, so one byte of the buffer is kept back for it. The
    // target comes back as the link stores it, possibly relative.
    ssize_t n = posix ? readlink(posix, buffer, sizeof buffer - 1) : -1;
    if (n < 0)
        return false;
    buffer[n] = 0;
    target.assignText8(buffer);
    return true;
}

// The target's text is stored in the link without a check that it exists. symlink fails when the
// link's name is taken, so nothing is replaced.
bool FNFileSystem::makeSymbolicLink(FPath* target, FPath* link) {
    PosixText targetText(target);
    PosixText linkText(link);
    return targetText && linkText && symlink(targetText, linkText) == 0;
}

bool FNFileSystem::canMakeAlias(FPath*, FPath*) {
    // There are no alias records on this system.
    return false;
}

// Follows one link, so the result may be a link again. A native path is changed in place, and only
// once the target is known to exist.
bool FNFileSystem::resolveAlias(FPath* path) {
    Held<FNPath> native(toNativePath(path));
    String target;
    if (!native || !isSymbolicLink(native.get()) || !readSymbolicLink(native.get(), target))
        return false;
    // A relative target counts from the folder of the link.
    std::string text = target.chars8();
    // The folder part keeps its last slash: a link /a/b/l with the target ../c gives /a/b/../c.
    if (text.empty() || text[0] != '/') {
        PosixText link(native.get());
        std::string folder(link, lastComponent(link) - static_cast<const char*>(link));
        text = folder + text;
    }
    // The target is tried on a path of its own, so that a failure leaves the caller's path on the
    // link.
    Held<FNPath> resolved(new FNPath(FPath::kFile));
    if (!resolved->setFromPosixPath(text.c_str()) || !exists(resolved.get()))
        return false;
    native->setFromPosixPath(text.c_str());
    native->setKind(FPath::kFile);
    return true;
}

}  // namespace Kestrovan
