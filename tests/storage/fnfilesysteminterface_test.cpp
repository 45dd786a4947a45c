/*
 * Checks the file system, the iterator and the selectors through their interfaces, where integer
 * codes take the place of the bool and null results of the native class. For the file operations 0
 * means done, 1 failed, absent or cancelled, and 2 an argument that is refused; the iterator adds
 * 4 and 5 for having nothing to list. Objects come from the class factory by id, and results are
 * handed back through out pointers that the caller releases. Selector results arrive in a host
 * list class that is registered here before the tests run.
 */
#include "storage/fnfilesysteminterface.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "containers/cmtime.h"
#include "containers/fstream.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/furl.h"
#include "storage/ufileselector.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The host list of the tests: keeps the POSIX texts of the paths added.
class RecordingHostList : public FObject, public IHostList {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        if (supplyInterface<IHostList>(this, iid, obj))
            return kResultOk;
        return FObject::getInterface(iid, obj);
    }
    // Both bases declare the counting methods, so these overrides send calls through either kind
    // of pointer to the one count kept by FObject.
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }
    int32 addItem(FUnknown* item) override {
        // The object comes with a reference to give back, which is dropped once its text is taken.
        // The list keeps text and no pointer, so it does not keep the paths alive.
        FObject* object = FObject::unknownToObject(item);
        items.push_back(posixOf(static_cast<FPath*>(object)));
        object->dropReference();
        return kResultOk;
    }
    std::vector<std::string> items;
};

FObject* createHostList() {
    return new RecordingHostList;
}
// Constructing this object is what registers the class. At namespace scope that happens before the
// first test, so a list can be made from its id when a selector has paths to return.
MetaClass hostListClass(nullptr, &createHostList, kHostListClassID.bytes());

IFileSystem2* fileSystemFace() {
    // The holder lets go on return, yet the interface stays usable: behind it is the process-wide
    // file system, not an object made for this call.
    Held<FObject> made(ClassFactory::instance()->createByCID(IFileSystem2::iid.bytes()));
    return queryInterface<IFileSystem2>(made.get());
}

// Chooses the given paths in every dialog.
struct ChoosingDialog {
    explicit ChoosingDialog(std::vector<std::string> paths) {
        choices = std::move(paths);
        // The lambda captures nothing, so the choices and the last mode are kept in static
        // members. They outlive the dialog object, and lastMode keeps its value until the next
        // dialog is run.
        UFileSelector::setOpenFileSelector([](UFileSelector& selector) {
            lastMode = selector.getMode();
            for (const std::string& choice : choices)
                selector.addPath(
                    *nativePath(choice, selector.getMode() == 3 ? FPath::kFolder : FPath::kFile));
            return !choices.empty();
        });
    }
    ~ChoosingDialog() { UFileSelector::setOpenFileSelector(nullptr); }
    static inline std::vector<std::string> choices;
    static inline int32 lastMode = -1;
};

}  // namespace

TEST(IFileSystem, EitherIdCreatesTheNativeFileSystem) {
    ClassFactory* factory = ClassFactory::instance();
    // For these ids the factory creates nothing new; both yield the instance that gFileSystem
    // points to.
    Held<FObject> first(factory->createByCID(IFileSystem::iid.bytes()));
    Held<FObject> second(factory->createByCID(IFileSystem2::iid.bytes()));
    EXPECT_EQ(gFileSystem, first.get());
    EXPECT_EQ(first.get(), second.get());
    IFileSystem* face = queryInterface<IFileSystem>(first.get());
    EXPECT_EQ(static_cast<IFileSystem*>(fileSystemFace()), face);
}

TEST(IFileSystem, RefusesPathsThatAreNotNativePaths) {
    IFileSystem2* system = fileSystemFace();
    ASSERT_NE(nullptr, system);
    // A plain FPath, not an FNPath: it offers the IPath interface but is refused by the type of
    // the object behind it.
    FPath foreign(u"/tmp/x", FPath::kFile);
    // An address used purely as a marker and not called through: it tells whether an out pointer
    // was written.
    IBStream* marker = reinterpret_cast<IBStream*>(&foreign);
    IBStream* stream = marker;
    EXPECT_EQ(2, system->openFile(static_cast<IPath*>(&foreign), 0, &stream));
    EXPECT_EQ(marker, stream) << "left as it was";
    EXPECT_EQ(2, system->createFile(static_cast<IPath*>(&foreign), 0, &stream));
    // createFile clears the out pointer even when it refuses the path, whereas openFile above left
    // it alone.
    EXPECT_EQ(nullptr, stream);
    EXPECT_EQ(2, system->remove(nullptr));
    EXPECT_EQ(2, system->fileExists(static_cast<IPath*>(&foreign), nullptr));
    EXPECT_EQ(2, system->closeFile(static_cast<IPath*>(&foreign)));
    PathPtr native = nativePath("/tmp");
    // The source is a proper native path here, so the refusal is due to the null target.
    EXPECT_EQ(2, system->move(static_cast<IPath*>(native.get()), nullptr, 0));
}

TEST(IFileSystem, AnswersAsTheNativeFileSystem) {
    TemporaryFolder folder;
    IFileSystem2* system = fileSystemFace();
    PathPtr file = nativePath(folder / "data.bin");
    IBStream* stream = nullptr;
    ASSERT_EQ(0, system->createFile(static_cast<IPath*>(file.get()), 2 | 64, &stream));
    ASSERT_NE(nullptr, stream);
    int32 written = 0;
    char bytes[] = "abc";
    EXPECT_EQ(kResultOk, stream->write(bytes, 3, &written));
    EXPECT_EQ(0, system->closeFile(stream)) << "closing releases the stream";
    EXPECT_EQ("abc", folder.read("data.bin"));

    ASSERT_EQ(0, system->openFile(static_cast<IPath*>(file.get()), 0, &stream));
    system->closeFile(stream);
    PathPtr missing = nativePath(folder / "missing.bin");
    // Starts from a non-null value so that the null below proves a write: an open that fails on a
    // missing file clears the pointer, unlike one refused for its path type.
    stream = reinterpret_cast<IBStream*>(file.get());
    EXPECT_EQ(1, system->openFile(static_cast<IPath*>(missing.get()), 0, &stream));
    EXPECT_EQ(nullptr, stream);

    // Neither of the possible answers, so both checks below show that the flag was written. The
    // return code says the same the other way round: 0 with 1 when the file is there, 1 with 0
    // when it is not.
    int32 exists = -1;
    EXPECT_EQ(0, system->fileExists(static_cast<IPath*>(file.get()), &exists));
    EXPECT_EQ(1, exists);
    EXPECT_EQ(1, system->fileExists(static_cast<IPath*>(missing.get()), &exists));
    EXPECT_EQ(0, exists);

    PathPtr tree = nativePath(folder / "tree", FPath::kFolder);
    EXPECT_EQ(0, system->createFolder(static_cast<IPath*>(tree.get())));
    EXPECT_EQ(0, system->folderExists(static_cast<IPath*>(tree.get())));
    // Gives the tree two levels, since removing a folder has to take its content along and a plain
    // rmdir would fail on it.
    ASSERT_TRUE(folder.makeFolder("tree/inner"));
    ASSERT_TRUE(folder.write("tree/inner/x.txt", "x"));
    EXPECT_EQ(0, system->remove(static_cast<IPath*>(tree.get())));
    // Asks the system directly, so the check does not depend on the interface being tested.
    struct stat info;
    EXPECT_NE(0, stat((folder / "tree").c_str(), &info)) << "the whole content is gone";
    EXPECT_EQ(1, system->folderExists(static_cast<IPath*>(tree.get())));

    EXPECT_EQ(0, system->rename(static_cast<IPath*>(file.get()), u"renamed.bin"));
    EXPECT_EQ("abc", folder.read("renamed.bin"));
    EXPECT_EQ(1, system->remove(static_cast<IPath*>(missing.get())));

    // A value other than 0 shows that the flags were written; a null path is accepted for this
    // question.
    int32 flags = 7;
    EXPECT_EQ(0, system->getFlags(nullptr, &flags));
    EXPECT_EQ(0, flags);
}

TEST(IFileSystem, MakesNamesValidInTheCallersBuffer) {
    IFileSystem2* system = fileSystemFace();
    // The result tells whether the name was already fine: 1 leaves the text alone, 0 means it was
    // changed in place. In "  a/b  " the outer spaces go and the slash becomes an underscore,
    // giving "a_b".
    struct Case {
        const char16* name;
        int32 result;
        const char16* after;
    } cases[] = {
        {u"valid.txt", 1, u"valid.txt"},
        {u"what?.txt", 0, u"what_.txt"},
        {u"  a/b  ", 0, u"a_b"},
    };
    for (const Case& c : cases) {
        char16 buffer[IPath::kPathBufferSize] = {};
        // copy adds no terminator, so the buffer is zeroed first and one place is held back for
        // the closing zero.
        std::u16string(c.name).copy(buffer, IPath::kPathBufferSize - 1);
        EXPECT_EQ(c.result, system->makeValidName(buffer));
        EXPECT_EQ(std::u16string(c.after), std::u16string(buffer));
    }
}

TEST(IFileSystem, GivesTheFileTimesAskedFor) {
    TemporaryFolder folder;
    IFileSystem2* system = fileSystemFace();
    ASSERT_TRUE(folder.write("t.txt", "t"));
    PathPtr file = nativePath(folder / "t.txt");
    Held<CmTime> time(new CmTime);
    FUnknown* timeFace = static_cast<FObject*>(time.get());
    // Kind 2 is refused although the target fits, and kind 1 is refused when the target is a path
    // instead of a time. Kind 1 with a CmTime fills in the time of the last change.
    EXPECT_EQ(2, system->getFileTime(static_cast<IPath*>(file.get()), 2, timeFace));
    EXPECT_EQ(2, system->getFileTime(static_cast<IPath*>(file.get()), 1,
                                     static_cast<IPath*>(file.get())));
    EXPECT_EQ(0, system->getFileTime(static_cast<IPath*>(file.get()), 1, timeFace));
    CmTime modified, created;
    ASSERT_TRUE(gFileSystem->getFileTime(file.get(), modified, created));
    EXPECT_EQ(modified.getSeconds(), time->getSeconds());
}

TEST(IFileSystem, CreatesPathsFromTextsAndFileUrls) {
    IFileSystem2* system = fileSystemFace();
    // Plain text is taken as it stands. For a file URL the scheme and the host "localhost" are
    // dropped and escapes are decoded as bytes: %20 becomes a space and %C3%A9 the two UTF-8 bytes
    // of one letter. In "100%.txt" no two hex digits follow the percent sign, so it stays.
    struct Case {
        const char16* text;
        const char* posix;
    } cases[] = {
        {u"/music/song.mid", "/music/song.mid"},
        {u"file:///music/My%20Song%3B.mid", "/music/My Song;.mid"},
        {u"file://localhost/tmp/%C3%A9t%C3%A9.txt", "/tmp/\xC3\xA9t\xC3\xA9.txt"},
        {u"file:///a/100%.txt", "/a/100%.txt"},
    };
    for (const Case& c : cases) {
        IPath* path = nullptr;
        ASSERT_EQ(0, system->createPath(c.text, &path));
        ASSERT_NE(nullptr, path);
        FObject* object = FObject::unknownToObject(path);
        ASSERT_TRUE(object->isOfClass(FNPath::kClassName, true));
        EXPECT_EQ(c.posix, posixOf(static_cast<FPath*>(object)));
        // Two references are held, one from unknownToObject and one from createPath, and each has
        // to be given back.
        object->dropReference();
        path->dropReference();
    }
}

TEST(IFileSystem, RunsSelectorsIntoAHostList) {
    TemporaryFolder folder;
    IFileSystem2* system = fileSystemFace();
    FileTypeInfo types[2] = {{0x54455854, "txt", "Text"}, {0x4D696469, "mid", "MIDI"}};
    FUnknown* result = nullptr;
    // Without a type the call is refused at once; no dialog has been set up at this point.
    EXPECT_EQ(2, system->runFileSelector2(u"Open", nullptr, 0, 0, nullptr, 0, &result));
    {
        ChoosingDialog dialog({"/x/a.mid", "/x/b.mid"});
        ASSERT_EQ(0, system->runFileSelector2(u"Open", types, 2, 1, nullptr, 0, &result));
        // Flags of 0 run the selector in mode 1, which accepts several files, and both choices
        // reach the list in their order.
        EXPECT_EQ(1, ChoosingDialog::lastMode);
        auto* list = static_cast<RecordingHostList*>(FObject::unknownToObject(result));
        EXPECT_EQ((std::vector<std::string>{"/x/a.mid", "/x/b.mid"}), list->items);
        // As with the paths above, the object pointer and the interface pointer each carry a
        // reference.
        list->dropReference();
        result->dropReference();
        ASSERT_EQ(0, system->runFileSelector2(u"Save", types, 2, 0, nullptr, 4 | 2, &result));
        // The flags 4 | 2 lead to mode 2, the one for saving.
        EXPECT_EQ(2, ChoosingDialog::lastMode);
        result->dropReference();

        IPath* path = nullptr;
        // The simpler call returns a path instead of a list; one path comes back although the
        // dialog offers two.
        ASSERT_EQ(0, system->runFileSelector(0, u"Open", &types[0], &path));
        EXPECT_EQ(0, ChoosingDialog::lastMode);
        path->dropReference();
    }
    {
        // The temporary folder serves as the choice because selecting a folder succeeds just for
        // one that exists.
        ChoosingDialog dialog({folder.path()});
        IPath* chosen = nullptr;
        ASSERT_EQ(0, system->selectFolder(0, u"Folder", nullptr, &chosen));
        EXPECT_EQ(3, ChoosingDialog::lastMode);
        chosen->dropReference();
    }
    // With no choices the callback returns false, so the calls below report a cancel with 1 and
    // deliver neither a list nor a path.
    ChoosingDialog none({});
    result = nullptr;
    EXPECT_EQ(1, system->runFileSelector2(u"Open", types, 2, 0, nullptr, 2, &result));
    EXPECT_EQ(nullptr, result);
    IPath* path = nullptr;
    EXPECT_EQ(1, system->runFileSelector(1, u"Save", &types[1], &path));
    EXPECT_EQ(1, system->selectFolder(0, u"Folder", nullptr, &path));
    EXPECT_EQ(nullptr, path);
}

TEST(IFileIterator, ListsAFolderOnceStarted) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.write("one.txt", "1"));
    Held<FObject> made(ClassFactory::instance()->createByCID(IFileIterator::iid.bytes()));
    IFileIterator* iterator = queryInterface<IFileIterator>(made.get());
    ASSERT_NE(nullptr, iterator);
    // Before a successful start there is no listing: reset answers 5 and next gives null, without
    // harm to a later start.
    EXPECT_EQ(5, iterator->reset());
    EXPECT_EQ(nullptr, iterator->next());
    EXPECT_EQ(2, iterator->start(nullptr, 0));
    PathPtr root = nativePath(folder.path(), FPath::kFolder);
    ASSERT_EQ(0, iterator->start(static_cast<IPath*>(root.get()), 0));
    IPath* entry = iterator->next();
    ASSERT_NE(nullptr, entry);
    char16 name[IPath::kPathBufferSize];
    entry->getNameText(name);
    EXPECT_EQ(std::u16string(u"one.txt"), std::u16string(name));
    // An entry from next belongs to the caller, who has to release it.
    entry->dropReference();
    EXPECT_EQ(nullptr, iterator->next());
    // Once the listing has reached its end, reset begins it again, and the one file is delivered a
    // second time.
    EXPECT_EQ(0, iterator->reset());
    entry = iterator->next();
    ASSERT_NE(nullptr, entry);
    entry->dropReference();

    // A start that makes no iterator replaces the listing all the same.
    Held<FUrl> remote(new FUrl(u"http://example.org/folder/"));
    // A web address offers IPath but no folder to list, so start answers 4. The earlier listing is
    // gone too: next gives null and reset 5, as before the first start.
    EXPECT_EQ(4, iterator->start(static_cast<IPath*>(remote.get()), 0));
    EXPECT_EQ(nullptr, iterator->next());
    EXPECT_EQ(5, iterator->reset());
    iterator->dropReference();
}
