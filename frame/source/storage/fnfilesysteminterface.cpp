/*
 * Gives components an interface to the native file system, an iterator over folder entries, and
 * the registry entries through which both are created. A call arrives with untyped interface
 * pointers; these are first resolved to native objects, a wrong or missing one is refused as an
 * invalid argument, and the operation is then forwarded and its outcome turned into a result code.
 * The file-system face is made on first request, belongs to the file system and is not reference
 * counted, whereas iterators are ordinary counted objects. Paths, streams and lists handed out
 * carry a reference that the component must drop.
 */
#include "storage/fnfilesysteminterface.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmtime.h"
#include "containers/ffiletype.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/furl.h"

namespace Kestrovan {

namespace {

// The object behind an interface pointer when it is of the class (one
// reference for the caller); null otherwise.
template <class T>
Held<T> objectOfClass(FUnknown* unknown, const char* className) {
    // The lookup yields a reference. On a match Held takes it over; on a mismatch it is dropped
    // below, so neither way leaks. The cast is unchecked, so T and className must name the same
    // class.
    FObject* object = unknown ? FObject::unknownToObject(unknown) : nullptr;
    if (object && object->isOfClass(className, true))
        return Held<T>(static_cast<T*>(object));
    if (object)
        object->dropReference();
    return Held<T>();
}

Held<FNPath> nativePath(FUnknown* unknown) {
    return objectOfClass<FNPath>(unknown, FNPath::kClassName);
}

IPath* pathFace(FNPath* path) {
    return path ? static_cast<IPath*>(path) : nullptr;
}

int32 doneOrNot(bool done) {
    return done ? kFileSystemDone : kFileSystemNotDone;
}

// A text field of a record, read up to its zero or its end.
String recordText(const char* field, size_t size) {
    // The field may fill its array without a closing zero, so the search is bounded: an
    // 8-character text in an 8-byte field gives length 8 and reads nothing beyond it.
    size_t length = strnlen(field, size);
    String text;
    text.assignText8(field, static_cast<int32>(length));
    text.widen(0);
    return text;
}

// The caller owns the new type's reference and must drop it, since the selectors do not take it
// over.
FFileType* newFileType(const FileTypeInfo& info) {
    FFileType* type = new FFileType(info.macType);
    type->setDosType(recordText(info.extension, sizeof info.extension));
    type->setName(recordText(info.name, sizeof info.name));
    return type;
}

}  // namespace

// The IFileSystem2 face of a native file system: each operation is the file
// system's own behind the argument checks.
class FNFileSystem::Interface final : public IFileSystem2 {
public:
    explicit Interface(FNFileSystem& system) : system(system) {}

    int32 getInterface(const FUID& iid, void** obj) override {
        return system.getInterface(iid, obj);
    }
    // Both counts are forwarded to the file system, which answers a constant 1. A component's
    // reference therefore does not prolong the face's life; it ends with the file system that owns
    // it.
    int32 addReference() override { return system.addReference(); }
    int32 dropReference() override { return system.dropReference(); }

    int32 createFile(FUnknown* path, int32 mode, IBStream** stream) override {
        // Cleared ahead of open, which clears it only after its argument checks; thus a refused
        // path also leaves null here, while openFile leaves the caller's pointer untouched in that
        // case.
        if (stream)
            *stream = nullptr;
        return open(path, mode, stream, true);
    }

    int32 openFile(FUnknown* path, int32 mode, IBStream** stream) override {
        return open(path, mode, stream, false);
    }

    int32 closeFile(FUnknown* stream) override {
        Held<FStream> held = objectOfClass<FStream>(stream, FStream::kClassName);
        if (!held)
            return kFileSystemInvalidArgument;
        // The answer of closeStream is not passed on: done means that the argument was a stream.
        // The reference held for the call is dropped on return.
        system.closeStream(held.get());
        return kFileSystemDone;
    }

    int32 remove(FUnknown* path) override {
        Held<FNPath> native = nativePath(path);
        if (!native)
            return kFileSystemInvalidArgument;
        // The kind stored in the path decides, not what is on disk. A folder goes with all its
        // contents. Paths from createPath have the kind file, and a successful folderExists on the
        // same object turns it into folder.
        if (native->getKind() == FPath::kFolder)
            return doneOrNot(system.removeFolder(native.get(), true));
        return doneOrNot(system.remove(native.get()));
    }

    int32 fileExists(FUnknown* path, int32* exists) override {
        Held<FNPath> native = nativePath(path);
        if (!native)
            return kFileSystemInvalidArgument;
        // The answer is given twice, as result code and through the optional pointer. A refused
        // path leaves *exists unwritten.
        bool present = system.exists(native.get());
        if (exists)
            *exists = present ? 1 : 0;
        return doneOrNot(present);
    }

    int32 rename(FUnknown* path, const char16* newName) override {
        Held<FNPath> native = nativePath(path);
        if (!native || !newName)
            return kFileSystemInvalidArgument;
        return doneOrNot(system.rename(native.get(), newName));
    }

    int32 move(FUnknown* source, FUnknown* destination, int32 updateSource) override {
        Held<FNPath> from = nativePath(source);
        Held<FNPath> to = nativePath(destination);
        if (!from || !to)
            return kFileSystemInvalidArgument;
        return doneOrNot(system.move(from.get(), to.get(), updateSource != 0));
    }

    // Works in place on the caller's buffer. Not done means that the name needed no change and was
    // left as it was, not that something failed. For example "a/b" becomes "a_b" and answers done,
    // while "ab" answers not done.
    int32 makeValidName(char16* name) override {
        if (!name)
            return kFileSystemInvalidArgument;
        String text;
        size_t length = 0;
        while (length < IPath::kPathBufferSize && name[length]) ++length;
        text.assignText16(name, static_cast<int32>(length));
        if (!system.makeValidName(text, 0, true))
            return kFileSystemNotDone;
        text.widen(0);
        // One place is kept for the closing zero, so the highest index written is kPathBufferSize
        // - 1.
        int32 size = text.length();
        if (size >= IPath::kPathBufferSize)
            size = IPath::kPathBufferSize - 1;
        std::memcpy(name, text.chars16(), sizeof(char16) * static_cast<size_t>(size));
        name[size] = 0;
        return kFileSystemDone;
    }

    // The new path is of kind file even when the text names a folder, which matters to remove. Its
    // first reference goes to the caller.
    int32 createPath(const char16* text, IPath** path) override {
        if (!text || !path)
            return kFileSystemInvalidArgument;
        // A "file" URL names its decoded path; any other text is a path.
        FUrl url(text);
        String native;
        if (!url.getNativePathText(native))
            native.assignText16(text);
        *path = pathFace(new FNPath(native, FPath::kFile));
        return kFileSystemDone;
    }

    int32 runFileSelector(int32 save, const char16* title, FileTypeInfo* type,
                          IPath** path) override {
        if (!path)
            return kFileSystemInvalidArgument;
        // Without a type record the selector gets a null type. Held releases the type after the
        // selector has returned, on both exits.
        Held<FFileType> fileType(type ? newFileType(*type) : nullptr);
        FNPath* chosen =
            save
                ? system.runSaveSelectorForType(title, fileType.get(), nullptr, nullptr, 0, nullptr)
                : system.runFileSelectorForType(title, fileType.get(), nullptr, nullptr, 0);
        // When nothing was chosen, *path keeps its former value; otherwise the selector's
        // reference passes straight to the caller.
        if (!chosen)
            return kFileSystemNotDone;
        *path = pathFace(chosen);
        return kFileSystemDone;
    }

    int32 folderExists(FUnknown* path) override {
        Held<FNPath> native = nativePath(path);
        if (!native)
            return kFileSystemInvalidArgument;
        // On success this also changes the caller's path object to kind folder, because the native
        // path is that same object and no copy.
        return doneOrNot(system.folderExists(native.get()));
    }

    int32 createFolder(FUnknown* path) override {
        Held<FNPath> native = nativePath(path);
        if (!native)
            return kFileSystemInvalidArgument;
        return doneOrNot(system.createFolder(native.get()));
    }

    int32 getFlags(FUnknown* path, int32* flags) override {
        (void)path;
        if (flags)
            *flags = 0;
        return kFileSystemDone;
    }

    int32 selectFolder(int32 option, const char16* title, FUnknown* initialPath,
                       IPath** folder) override {
        (void)option;
        if (!folder)
            return kFileSystemInvalidArgument;
        // The initial path is optional: null or an object of another class gives an empty holder,
        // and the selector is run without one.
        Held<FNPath> initial = nativePath(initialPath);
        FNPath* chosen = system.selectFolder(title, initial.get());
        if (!chosen)
            return kFileSystemNotDone;
        *folder = pathFace(chosen);
        return kFileSystemDone;
    }

    int32 getFileTime(FUnknown* path, int32 which, FUnknown* time) override {
        Held<FNPath> native = nativePath(path);
        Held<CmTime> result = objectOfClass<CmTime>(time, "CmTime");
        if (!native || !result || (which != 0 && which != 1))
            return kFileSystemInvalidArgument;
        CmTime modified, created;
        if (!system.getFileTime(native.get(), modified, created))
            return kFileSystemNotDone;
        // 0 asks for the creation time and 1 for the modification time, the reverse of
        // getFileTime's parameter order. The caller's time object is written only after the query
        // succeeded.
        result->setSeconds((which == 0 ? created : modified).getSeconds());
        return kFileSystemDone;
    }

    int32 runFileSelector2(const char16* title, FileTypeInfo* types, int32 count, int16 typeIndex,
                           FUnknown* initialPath, int32 flags, FUnknown** result) override {
        if (!types || !result || count < 0)
            return kFileSystemInvalidArgument;
        CmLinkedList typeList;
        // The list merely points at the types; their references stay with made, which releases
        // them after the selector. A list that released them too would drop each one twice.
        typeList.setOwnership(CmContainer::kPointsOnly);
        std::vector<FFileType*> made;
        for (int32 i = 0; i < count; i++) {
            made.push_back(newFileType(types[i]));
            typeList.add(made.back());
        }
        Held<FNPath> initial = nativePath(initialPath);
        CmLinkedList chosen;
        chosen.setOwnership(CmContainer::kShares);
        // The save flag is tested first, so flags 6 (4 and 2) runs the save selector. 2 alone
        // picks one file to open, and with neither bit several may be chosen. All three deliver
        // their choice through the same list.
        if (flags & 4) {
            if (FNPath* path = system.runSaveSelector(title, &typeList, typeIndex, initial.get(),
                                                      nullptr, 0, nullptr)) {
                chosen.add(path);
                // The sharing list has taken its own reference, so the one that came from the
                // selector is given back.
                path->dropReference();
            }
        } else if (flags & 2) {
            // The namespace must be spelled out: this class has a member of the same name, which
            // would otherwise hide the free function.
            if (FNPath* path = Kestrovan::runFileSelector(title, &typeList, typeIndex,
                                                          initial.get(), nullptr, 0, nullptr)) {
                chosen.add(path);
                path->dropReference();
            }
        } else {
            system.runMultiFileSelector(title, &chosen, &typeList, typeIndex, initial.get(),
                                        nullptr, 0, nullptr);
        }
        // The selectors leave the types to their owner: released here.
        for (FFileType* type : made) type->dropReference();
        if (chosen.isEmpty())
            return kFileSystemNotDone;
        ClassFactory* factory = ClassFactory::instance();
        IHostList* list =
            factory ? factory->createInstance<IHostList>(kHostListClassID.bytes()) : nullptr;
        // A missing factory or list class answers not done, the same code as an empty choice, and
        // *result stays unwritten.
        if (!list)
            return kFileSystemNotDone;
        std::unique_ptr<CmIterator> paths(chosen.newIterator());
        while (!paths->done()) list->addItem(pathFace(static_cast<FNPath*>(paths->next())));
        *result = list;
        return kFileSystemDone;
    }

private:
    // Shared by createFile and openFile. The error number is not asked for, so every failure to
    // open answers not done.
    int32 open(FUnknown* path, int32 mode, IBStream** stream, bool create) {
        Held<FNPath> native = nativePath(path);
        if (!native || !stream)
            return kFileSystemInvalidArgument;
        *stream = nullptr;
        // Only these four mode bits are let through. A request for a descriptor (32) is dropped:
        // mode 34 becomes 2, a plain read-write open.
        int32 reduced = mode & (1 | 2 | 4 | 8);
        FStream* opened = create ? system.createFile(native.get(), reduced, nullptr)
                                 : system.openRead(native.get(), reduced, nullptr);
        if (!opened)
            return kFileSystemNotDone;
        *stream = static_cast<IBStream*>(opened);
        return kFileSystemDone;
    }

    FNFileSystem& system;
};

// Both interface IDs get the same face, and repeated requests the same pointer. No reference is
// added because the face does not count them. The face forwards its own queries here, so either
// object answers alike.
int32 FNFileSystem::getInterface(const FUID& iid, void** obj) {
    if (iid == IFileSystem2::iid || iid == IFileSystem::iid) {
        if (!componentFace)
            componentFace.reset(new Interface(*this));
        *obj = static_cast<IFileSystem2*>(componentFace.get());
        return kResultOk;
    }
    return FFileSystem::getInterface(iid, obj);
}

// Defined here because Interface is a complete type only in this source; the header just declares
// it, and deleting needs the full class.
void FNFileSystem::FaceDeleter::operator()(Interface* face) const {
    delete face;
}

// --- IFileIteratorImpl ------------------------------------------------------

IFileIteratorImpl::~IFileIteratorImpl() {
    if (iterator)
        iterator->dropReference();
}

int32 IFileIteratorImpl::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IFileIterator>(this, iid, obj))
        return kResultOk;
    return FObject::getInterface(iid, obj);
}

int32 IFileIteratorImpl::start(FUnknown* folder, int32 flags) {
    // Any path class is accepted here, not just native ones. A refused argument returns before the
    // old listing is touched, so that one stays usable.
    Held<FPath> path = objectOfClass<FPath>(folder, FPath::kClassName);
    if (!path)
        return kFileSystemInvalidArgument;
    // A new start replaces the listing, also when it makes none.
    FFileIterator* made = gFileSystem ? gFileSystem->newIterator(path.get(), flags) : nullptr;
    if (iterator)
        iterator->dropReference();
    iterator = made;
    return made ? kFileSystemDone : kFileSystemNoIterator;
}

// Null means the end of the listing and equally that no listing exists.
IPath* IFileIteratorImpl::next() {
    FPath* entry = iterator ? iterator->next() : nullptr;
    if (!entry)
        return nullptr;
    // The iterator keeps its own hold on the entry, so the caller is given a separate reference to
    // drop.
    entry->addReference();
    return static_cast<IPath*>(entry);
}

int32 IFileIteratorImpl::reset() {
    // Also the case after a start that produced no iterator, since that start discarded the former
    // one.
    if (!iterator)
        return kFileSystemNotStarted;
    iterator->reset();
    return kFileSystemDone;
}

// --- Class registry ---------------------------------------------------------

namespace {

FObject* createFileSystem() {
    if (!gFileSystem)
        return nullptr;
    // The native file system ignores references: every creation is it.
    gFileSystem->addReference();
    return gFileSystem;
}

FObject* createFileIterator() {
    // A fresh object has no listing: until start succeeds, next gives null and reset answers not
    // started.
    return new IFileIteratorImpl;
}

// Both file-system IDs share one creator. It reads gFileSystem when an object is requested, not
// when these statics are built, so their construction order relative to the file system does not
// matter.
MetaClass fileSystemClass(nullptr, &createFileSystem, IFileSystem::iid.bytes());
MetaClass fileSystem2Class(nullptr, &createFileSystem, IFileSystem2::iid.bytes());
MetaClass fileIteratorClass(nullptr, &createFileIterator, IFileIterator::iid.bytes());

}  // namespace

}  // namespace Kestrovan
