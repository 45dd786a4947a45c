#include "storage/fsafesave.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "storage/ffilestream.h"
#include "storage/fnpath.h"
#include "storage/fnposixtext.h"

namespace Kestrovan {

namespace {

// The folder's entries reach the disk (after a rename in it).
void syncFolderOf(const char* file) {
    std::string folder(file);
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return;
    folder.resize(slash == 0 ? 1 : slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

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

}  // namespace Kestrovan
