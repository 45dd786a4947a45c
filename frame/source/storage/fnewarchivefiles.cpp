// The BIN file operations of FNewArchive: object data stored under a bare
// name in the application's standard folders.
#include <unistd.h>

#include <cstdio>

#include "base/fstring.h"
#include "storage/ffilestream.h"
#include "storage/ffilesystem.h"
#include "storage/ffiletype.h"
#include "storage/fnewarchive.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

// Open modes of the native file system: reading, and writing (truncating).
const int32 kOpenForReading = 1;
const int32 kCreateForWriting = 2;

// The suffix of the temporary file a save writes first.
const char16* const kSavingSuffix = u".saving";

// A name that stays inside the folder it is placed in.
bool isBareName(const ConstString& name) {
    String text(name);
    if (text.isEmpty() || (!text.isWideText() && !text.widen(0)))
        return false;
    if (text.countChar16(u'/') > 0)
        return false;
    const char16* chars = text.chars16();
    bool dots = chars[0] == u'.' && (chars[1] == 0 || (chars[1] == u'.' && chars[2] == 0));
    return !dots;
}

// The BIN file of the bare name in a standard folder; false when the name is
// not bare or the folder is not there (made first when create is set).
bool binFilePath(FNPath& path, const ConstString& name, int32 location, bool create) {
    if (!isBareName(name))
        return false;
    path.setName(name);
    path.setKind(FPath::kFile);
    if (!path.setToStandardFolder(location, nullptr, create))
        return false;
    path.setFileType(FNewArchive::getFileType());
    path.applyFileTypeExtension(false);
    return true;
}

// Writes out what the stream holds to the disk; false when the system
// reported a write error on the way.
bool flushToDisk(FStream* stream) {
    if (!stream->isOfClass(FFileStream::kClassName, true))
        return false;
    auto* file = static_cast<FFileStream*>(stream);
    if (file->getError() != 0)
        return false;
    if (FILE* handle = file->getFile()) {
        if (std::fflush(handle) != 0 || std::ferror(handle))
            return false;
        return ::fsync(fileno(handle)) == 0;
    }
    return file->getDescriptor() >= 0 && ::fsync(file->getDescriptor()) == 0;
}

}  // namespace

bool FNewArchive::fileExists(const ConstString& name) {
    FNPath path;
    return binFilePath(path, name, FNPath::kPreferencesFolder, false) &&
           gFileSystem->exists(&path);
}

bool FNewArchive::removeFile(const ConstString& name) {
    FNPath path;
    return binFilePath(path, name, FNPath::kPreferencesFolder, false) &&
           gFileSystem->remove(&path);
}

bool FNewArchive::renameFile(const ConstString& name, const ConstString& newName) {
    FNPath path;
    FNPath target;
    if (!binFilePath(path, name, FNPath::kPreferencesFolder, false) ||
        !binFilePath(target, newName, FNPath::kPreferencesFolder, false))
        return false;
    if (!gFileSystem->exists(&path) || gFileSystem->exists(&target))
        return false;
    return gFileSystem->rename(&path, target.getName().nativeChars());
}

bool FNewArchive::saveToFile(const ConstString& name, CmObject* object) {
    FNPath path;
    if (!object || !binFilePath(path, name, FNPath::kPreferencesFolder, true))
        return false;

    // The temporary file: the file's name with a suffix, numbered when that
    // is taken (a save that was cut short may have left one).
    FNPath temporary(path);
    temporary.setFileType(FFileType());
    String temporaryName(path.getName());
    temporaryName.appendText16(kSavingSuffix);
    temporary.setName(temporaryName);
    temporary.makeUnique();

    FStream* stream = gFileSystem->createFile(&temporary, kCreateForWriting, nullptr);
    if (!stream)
        return false;
    bool saved;
    {
        FNewArchive archive(stream, kWriting);
        saved = object->save(archive) && archive.getError() == 0;
    }
    saved = saved && flushToDisk(stream);
    gFileSystem->closeStream(stream);

    if (saved && gFileSystem->rename(&temporary, path.getName().nativeChars()))
        return true;
    gFileSystem->remove(&temporary);
    return false;
}

bool FNewArchive::loadFromFile(const ConstString& name, CmObject* object) {
    if (!object)
        return false;
    FStream* stream = nullptr;
    for (int32 location : {FNPath::kPreferencesFolder, FNPath::kApplicationFolder}) {
        FNPath path;
        if (binFilePath(path, name, location, false))
            stream = gFileSystem->openRead(&path, kOpenForReading, nullptr);
        if (stream)
            break;
    }
    if (!stream)
        return false;
    bool loaded;
    {
        FNewArchive archive(stream, kReading);
        loaded = object->load(archive) && archive.getError() == 0;
    }
    gFileSystem->closeStream(stream);
    return loaded;
}

}  // namespace Kestrovan
