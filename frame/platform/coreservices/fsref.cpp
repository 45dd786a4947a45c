/*
 * Makes path-based file references and resolves a symbolic link by one level. Both functions use
 * lstat, so a link is seen as itself, and both change the reference only once the item is known to
 * exist.
 */
#include "coreservices/fsref.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
    if (!path || !ref)
        return kCSParamErr;
    const char* text = reinterpret_cast<const char*>(path);
    struct stat info;
    if (!*text || lstat(text, &info) != 0)
        return kCSFileNotFoundErr;
    ref->path = text;
    if (isDirectory)
        *isDirectory = S_ISDIR(info.st_mode);
    return kCSNoErr;
}

OSErr FSResolveAliasFile(FSRef* ref, Boolean, Boolean* targetIsFolder, Boolean* wasAliased) {
    if (!ref)
        return OSErr(kCSParamErr);
    struct stat info;
    if (lstat(ref->path.c_str(), &info) != 0)
        return OSErr(kCSFileNotFoundErr);
    bool link = S_ISLNK(info.st_mode);
    std::string target = ref->path;
    if (link) {
        // Some file systems report size 0 for a link, hence the 255. The spare byte exposes
        // truncation, which readlink does not report: a completely filled buffer is refused.
        std::vector<char> buffer(size_t(info.st_size > 0 ? info.st_size : 255) + 1);
        ssize_t length = readlink(ref->path.c_str(), buffer.data(), buffer.size());
        if (length <= 0 || size_t(length) >= buffer.size())
            return OSErr(kCSFileNotFoundErr);
        target.assign(buffer.data(), size_t(length));
        // A link "/a/b/link" to "c" gives "/a/b/c".
        if (target[0] != '/') {
            size_t slash = ref->path.rfind('/');
            target = (slash == std::string::npos ? std::string() : ref->path.substr(0, slash + 1)) +
                     target;
        }
        // Refills info, so targetIsFolder describes the target; a target that is itself a link is
        // no folder.
        if (lstat(target.c_str(), &info) != 0)
            return OSErr(kCSFileNotFoundErr);
        ref->path = target;
    }
    if (targetIsFolder)
        *targetIsFolder = S_ISDIR(info.st_mode);
    if (wasAliased)
        *wasAliased = link;
    return OSErr(kCSNoErr);
}
