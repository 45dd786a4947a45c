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
// or its document is damaged) is not lost to the next save: that save keeps
// it as "<name>.damaged" first and tells the user once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "base/fslotregistry.h"
#include "containers/fattributes.h"
#include "containers/ffiletype.h"
#include "containers/iptr.h"
#include "storage/ffilestream.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"
#include "storage/fnposixtext.h"
#include "storage/fsafesave.h"
#include "storage/fxmlarchive.h"

namespace Kestrovan {

namespace {

const int32 kOpenForReading = 5;
const int32 kCreateForWriting = 2;
// The suffix of the temporary file a save writes first.
const char16* const kSavingSuffix = u".saving";
// Attribute files hold the user's settings, among them credentials: only the
// user may read them.
const mode_t kFileMode = 0600;

const FFileType& gXmlFileType = FXmlArchive::getFileType();

FXmlArchive::ReplaceQuestion gReplaceQuestion = nullptr;
const FSlot replaceQuestionSlot{&gReplaceQuestion, "FXmlArchive::setReplaceQuestion",
                                "kestrovan_storage", FSlot::filledBy("kestrovan_storage")};

void release(FNPath*& path) {
    if (path)
        path->dropReference();
    path = nullptr;
}

// The files of the preferences folder refused at loading, by their path.
std::mutex gRefusedLock;
std::set<std::string> gRefused;

std::string pathText(FPath* path) {
    PosixText text(path);
    return text ? std::string(text) : std::string();
}

void markRefused(FPath* path, bool refused) {
    std::string text = pathText(path);
    if (text.empty())
        return;
    std::lock_guard<std::mutex> guard(gRefusedLock);
    if (refused)
        gRefused.insert(text);
    else
        gRefused.erase(text);
}

bool isRefused(FPath* path) {
    std::string text = pathText(path);
    std::lock_guard<std::mutex> guard(gRefusedLock);
    return !text.empty() && gRefused.count(text) != 0;
}

// Tells the user, in the log and through the application's alert box where
// there is one, that a refused file was kept.
void reportKept(const ConstString& name, const String& keptName) {
    String text("The settings file \"");
    text.appendString(name);
    text.appendText8(
        "\" could not be read and is replaced by the new settings. The old file is kept as \"");
    text.appendString(keptName);
    text.appendText8("\".");
    std::fprintf(stderr, "%s\n", text.chars8());
    if (gSettingsFileNotice)
        gSettingsFileNotice(text.chars16());
}

}  // namespace

FFileType& FXmlArchive::getFileType() {
    static FFileType* type = [] {
        static FFileType xmlType("Kestrovan XML File", "TEXT", "xml", "xml", "xml");
        FFileType::registerType(&xmlType);
        return &xmlType;
    }();
    return *type;
}

void FXmlArchive::setReplaceQuestion(ReplaceQuestion question) {
    gReplaceQuestion = question;
}

FXmlArchive::Saving::~Saving() {
    release(target);
    release(temporary);
    release(keptCopy);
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
    return openFileForLoading(name, fromPreferences);
}

FStream* FXmlArchive::openFileForLoading(const ConstString& name, bool& fromPreferences) {
    fromPreferences = false;
    for (int32 location : {FNPath::kPreferencesFolder, FNPath::kApplicationFolder}) {
        Held<FNPath> path(newFilePath(name, location, false));
        FStream* stream =
            path ? gFileSystem->openRead(path.get(), kOpenForReading, nullptr) : nullptr;
        if (stream) {
            fromPreferences = location == FNPath::kPreferencesFolder;
            return stream;
        }
        // There, but not to be opened (the user may not read it, or it is
        // no file): the next save would replace it unseen.
        if (path && location == FNPath::kPreferencesFolder && gFileSystem->exists(path.get()))
            markRefused(path.get(), true);
    }
    return nullptr;
}

void FXmlArchive::loadEnded(const ConstString& name, bool fromPreferences, bool loaded) {
    if (!fromPreferences)
        return;
    Held<FNPath> path(newFilePath(name, FNPath::kPreferencesFolder, false));
    if (path)
        markRefused(path.get(), !loaded);
}

bool FXmlArchive::keepRefusedFile(const ConstString& name, FNPath* target) {
    if (!isRefused(target))
        return true;
    String keptName(name);
    keptName.appendText16(kDamagedSuffix);
    Held<FNPath> kept(static_cast<FNPath*>(target->clone()));
    kept->setFileType(FFileType());
    kept->setName(keptName);
    PosixText from(target);
    PosixText to(kept.get());
    if (!from || !to)
        return false;
    // One generation: an older kept file gives way. A second link keeps the
    // refused file in its place until the new one is complete; where no
    // link can be made, the file moves aside.
    ::unlink(to);
    if (::link(from, to) != 0 && std::rename(from, to) != 0) {
        std::fprintf(stderr,
                     "The settings file \"%s\" could not be read, nor kept: it is not replaced.\n",
                     String(name).chars8());
        return false;
    }
    markRefused(target, false);
    reportKept(name, keptName);
    return true;
}

FStream* FXmlArchive::openFileForWriting(const ConstString& name, bool ask, Saving& saving) {
    saving.target = newFilePath(name, FNPath::kPreferencesFolder, true);
    if (!saving.target)
        return nullptr;
    bool exists = gFileSystem->exists(saving.target);
    if (exists && ask && (!gReplaceQuestion || !gReplaceQuestion(name)))
        return nullptr;
    if (exists) {
        if (!keepRefusedFile(name, saving.target))
            return nullptr;
        exists = gFileSystem->exists(saving.target);
    }

    if (exists) {
        // The kept copy: a second link to the previous file, which itself
        // stays where it is.
        String keptName(name);
        keptName.appendText16(kKeptSuffix);
        saving.keptCopy = newFilePath(keptName, FNPath::kPreferencesFolder, false);
        if (saving.keptCopy) {
            if (gFileSystem->exists(saving.keptCopy))
                gFileSystem->remove(saving.keptCopy);
            PosixText from(saving.target);
            PosixText to(saving.keptCopy);
            if (!from || !to || ::link(from, to) != 0)
                release(saving.keptCopy);
        }
    }

    // The temporary file: the file's name with a suffix, numbered when that
    // is taken (a save that was cut short may have left one).
    saving.temporary = static_cast<FNPath*>(saving.target->clone());
    saving.temporary->setFileType(FFileType());
    String temporaryName(saving.target->getName());
    temporaryName.appendText16(kSavingSuffix);
    saving.temporary->setName(temporaryName);
    saving.temporary->makeUnique();
    FStream* stream = gFileSystem->createFile(saving.temporary, kCreateForWriting, nullptr);
    if (!stream) {
        commitFile(false, nullptr, saving);
        return nullptr;
    }
    if (stream->isOfClass(FFileStream::kClassName, true)) {
        int32 fd = static_cast<FFileStream*>(stream)->getSystemDescriptor();
        if (fd >= 0)
            ::fchmod(fd, kFileMode);
    }
    return stream;
}

bool FXmlArchive::commitFile(bool written, FStream* stream, Saving& saving) {
    if (stream) {
        written = written && stream->isValid() && SafeSave::flushToDisk(stream);
        if (!gFileSystem->closeStream(stream))
            written = false;
    }
    bool replaced = false;
    if (written && saving.temporary && saving.target) {
        replaced = SafeSave::replaceFile(saving.temporary, saving.target);
        if (replaced)
            release(saving.temporary);
    }
    if (saving.temporary)
        gFileSystem->remove(saving.temporary);
    if (saving.keptCopy)
        gFileSystem->remove(saving.keptCopy);
    release(saving.temporary);
    release(saving.keptCopy);
    return replaced;
}

bool FXmlArchive::loadFile(const ConstString& name, const char* rootName, FAttributes* tree) {
    if (!tree)
        return false;
    bool fromPreferences = false;
    FStream* stream = openFileForLoading(name, fromPreferences);
    if (!stream)
        return false;
    bool loaded;
    {
        FXmlArchive archive(stream, kReading);
        loaded = archive.read(rootName, tree);
    }
    gFileSystem->closeStream(stream);
    loadEnded(name, fromPreferences, loaded);
    return loaded;
}

bool FXmlArchive::loadObject(const ConstString& name, const char* rootName, CmObject* object) {
    if (!object)
        return false;
    bool fromPreferences = false;
    FStream* stream = openFileForLoading(name, fromPreferences);
    if (!stream)
        return false;
    bool loaded = readObject(stream, rootName, object);
    gFileSystem->closeStream(stream);
    loadEnded(name, fromPreferences, loaded);
    return loaded;
}

bool FXmlArchive::saveFile(const ConstString& name, const char* rootName, FAttributes* tree,
                           bool askBeforeReplacing) {
    if (!tree || !rootName)
        return false;
    Saving saving;
    FStream* stream = openFileForWriting(name, askBeforeReplacing, saving);
    if (!stream)
        return false;
    bool written;
    {
        FXmlArchive archive(stream, kWriting);
        written = archive.write(rootName, tree);
    }
    return commitFile(written, stream, saving);
}

bool FXmlArchive::saveObject(const ConstString& name, const char* rootName, CmObject* object,
                             bool askBeforeReplacing) {
    if (!object || !rootName)
        return false;
    Saving saving;
    FStream* stream = openFileForWriting(name, askBeforeReplacing, saving);
    if (!stream)
        return false;
    bool written = false;
    {
        Held<FAttributes> tree(FAttributes::newTree());
        if (tree && object->saveAttributes(*tree)) {
            FXmlArchive archive(stream, kWriting);
            written = archive.write(rootName, tree.get());
        }
    }
    return commitFile(written, stream, saving);
}

bool FXmlArchive::removeFile(const ConstString& name) {
    Held<FNPath> path(newFilePath(name, FNPath::kPreferencesFolder, false));
    return path && gFileSystem->remove(path.get());
}

bool FXmlArchive::fileExists(const ConstString& name) {
    Held<FNPath> path(newFilePath(name, FNPath::kPreferencesFolder, false));
    return path && gFileSystem->exists(path.get());
}

}  // namespace Kestrovan
