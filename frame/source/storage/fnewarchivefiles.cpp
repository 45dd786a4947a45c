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

    // Written beside the file and put in its place in one step; a file
    // refused as it was read is kept first, not replaced unseen.
    return FXmlArchive::writeSettingsFile(path.get(), [object](FStream* stream) {
        FNewArchive archive(stream, kWriting);
        return object->save(archive) && archive.getError() == 0;
    });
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
    // The copy that comes with the application, read as the program's own.
    if (Held<FNPath> path = stream ? nullptr : binFilePath(name, FNPath::kApplicationFolder, false))
        stream = FXmlArchive::openProgramFile(path.get());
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
