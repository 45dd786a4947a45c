// The BIN file operations of FNewArchive: object data stored under a bare
// name in the application's standard folders.
#include "base/fstring.h"
#include "containers/ffiletype.h"
#include "containers/iptr.h"
#include "storage/ffilestream.h"
#include "storage/ffilesystem.h"
#include "storage/fnewarchive.h"
#include "storage/fnpath.h"
#include "storage/fsafesave.h"
#include "storage/fxmlarchive.h"

namespace Kestrovan {

namespace {

// Open modes of the native file system: reading, and writing (truncating).
const int32 kOpenForReading = 1;
const int32 kCreateForWriting = 2;

// The suffix of the temporary file a save writes first.
const char16* const kSavingSuffix = u".saving";

// The BIN file of the bare name in a standard folder, made for the caller
// (streams keep a reference on the path they were opened from); null when the
// name is not bare or the folder is not there (made first when create is set).
Held<FNPath> binFilePath(const ConstString& name, int32 location, bool create) {
    Held<FNPath> path(new FNPath(FPath::kFile));
    path->setName(name);
    if (!SafeSave::isBareName(path->getName()) ||
        !path->setToStandardFolder(location, nullptr, create))
        return nullptr;
    path->setFileType(FNewArchive::getFileType());
    path->applyFileTypeExtension(false);
    return path;
}

}  // namespace

bool FNewArchive::fileExists(const ConstString& name) {
    Held<FNPath> path = binFilePath(name, FNPath::kPreferencesFolder, false);
    return path && gFileSystem->exists(path.get());
}

bool FNewArchive::removeFile(const ConstString& name) {
    Held<FNPath> path = binFilePath(name, FNPath::kPreferencesFolder, false);
    return path && gFileSystem->remove(path.get());
}

bool FNewArchive::renameFile(const ConstString& name, const ConstString& newName) {
    Held<FNPath> path = binFilePath(name, FNPath::kPreferencesFolder, false);
    Held<FNPath> target = binFilePath(newName, FNPath::kPreferencesFolder, false);
    if (!path || !target || !gFileSystem->exists(path.get()) || gFileSystem->exists(target.get()))
        return false;
    return gFileSystem->rename(path.get(), target->getName().nativeChars());
}

bool FNewArchive::saveToFile(const ConstString& name, CmObject* object) {
    Held<FNPath> path = binFilePath(name, FNPath::kPreferencesFolder, true);
    if (!object || !path)
        return false;

    // A file refused as it was read is kept first, not replaced unseen.
    SafeSave::SaveUnderWay underWay;
    if (!FXmlArchive::keepRefusedFile(path->getName(), path.get(), nullptr))
        return false;
    // The temporary file: the file's name with a suffix, numbered when that
    // is taken (a save that was cut short, or one under way, holds it).
    FNPath* made = nullptr;
    FStream* stream =
        SafeSave::createTemporaryFile(path.get(), kSavingSuffix, kCreateForWriting, made);
    Held<FNPath> temporary(made);
    if (!stream)
        return false;
    bool saved;
    {
        FNewArchive archive(stream, kWriting);
        saved = object->save(archive) && archive.getError() == 0;
    }
    saved = saved && SafeSave::flushToDisk(stream);
    gFileSystem->closeStream(stream);

    // The finished file replaces the old one in one step.
    if (saved && SafeSave::replaceFile(temporary.get(), path.get()))
        return true;
    gFileSystem->remove(temporary.get());
    return false;
}

bool FNewArchive::loadFromFile(const ConstString& name, CmObject* object) {
    if (!object)
        return false;
    FStream* stream = nullptr;
    // The preferences folder's file is read as the settings files are: what
    // is no file (a named pipe would wait for a writer) is refused, told,
    // and kept by the next save; the application's copy is not read then.
    if (Held<FNPath> path = binFilePath(name, FNPath::kPreferencesFolder, false)) {
        bool refused = false;
        stream = FXmlArchive::openSettingsFile(path.get(), path->getName(), &refused);
        if (refused)
            return false;
    }
    if (Held<FNPath> path = stream ? nullptr : binFilePath(name, FNPath::kApplicationFolder, false))
        stream = gFileSystem->openRead(path.get(), kOpenForReading, nullptr);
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
