// The recent documents: the list's order and its limit, its two stored
// forms, and the menus that show it and open what is chosen.
#include "edit/application/grecentdocumentpaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "components/fmessage.h"
#include "containers/cmlinkedlist.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "editingapplication.h"
#include "gui/menus/umenubar.h"
#include "storage/fnewarchive.h"
#include "support/fuzzseedfile.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The tests work on the one shared list of recent paths: they fill it, store and load it in two
// forms, and show it in menus. Files are really created, because loading drops paths whose files
// are gone. Order is checked through a single text of names, newest first. A menu choice comes
// back to the list as a message whose tag is the index of the entry, and the application opens
// that path. List and limit are reset around each test, as both would last into the next one.
class RecentDocuments : public EditingApplicationFixture {
protected:
    void SetUp() override {
        EditingApplicationFixture::SetUp();
        list.removeAll();
        list.setMaximum(GRecentDocumentPaths::kDefaultMaximum);
    }
    void TearDown() override {
        list.removeAll();
        list.setMaximum(GRecentDocumentPaths::kDefaultMaximum);
        EditingApplicationFixture::TearDown();
    }
    // Adds "home/<name>" (made as a file first).
    bool add(const std::string& name) {
        folder.write("home/" + name, "x");
        return list.addPath(nativePath(folder / ("home/" + name)).get());
    }
    std::string names() { return namesOf(list); }
    static std::string namesOf(const GRecentDocumentPaths& paths) {
        std::string out;
        // Names are joined by single blanks, so a name that itself holds a blank, such as "also
        // kept", can only be told apart by knowing the files added.
        for (int32 i = 0; i < paths.getCount(); i++)
            out += (i ? " " : "") + text8(paths.getPath(i)->getName());
        return out;
    }
    // The list's own data in an object archive.
    std::string binaryForm() {
        FMemoryStream stream;
        FNewArchive writer(&stream, FArchive::kWriting);
        EXPECT_TRUE(list.save(writer));
        // The bytes are copied with their length, as the stream ends with this function and the
        // data may hold zeros.
        return std::string(reinterpret_cast<const char*>(stream.getData()),
                           static_cast<size_t>(stream.getSize()));
    }
    bool loadBinary(const std::string& bytes) {
        FMemoryStream stream;
        stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
        // Writing leaves the position at the end, so the stream is rewound before the archive
        // reads it.
        stream.rewind();
        FNewArchive reader(&stream, FArchive::kReading);
        return list.load(reader);
    }
    GRecentDocumentPaths& list = GRecentDocumentPaths::instance();
};

TEST_F(RecentDocuments, TheNewestComesFirstAndTheListKeepsOneLessThanItsMaximum) {
    // The tenth file pushes out f0, so nine names remain.
    for (int i = 0; i < 10; i++) EXPECT_TRUE(add("f" + std::to_string(i)));
    EXPECT_EQ(names(), "f9 f8 f7 f6 f5 f4 f3 f2 f1");

    // The first again: only the drop of the oldest (the list was full) counts.
    EXPECT_TRUE(add("f9"));
    EXPECT_EQ(names(), "f9 f8 f7 f6 f5 f4 f3 f2");
    // Eight entries are left now, one below what the list can keep, and f9 is first already:
    // nothing is dropped or moved, so the answer is false.
    EXPECT_FALSE(add("f9"));

    // One from the middle moves to the front.
    EXPECT_TRUE(add("f5"));
    EXPECT_EQ(names(), "f5 f9 f8 f7 f6 f4 f3 f2");

    // A lower maximum trims at once: 5 keeps four names, and the older f6, f4, f3 and f2 go.
    list.setMaximum(5);
    EXPECT_EQ(names(), "f5 f9 f8 f7");
    EXPECT_FALSE(list.addPath(nullptr));
}

TEST_F(RecentDocuments, BothStoredFormsLosePathsWhoseFilesAreGone) {
    add("kept");
    add("gone");
    add("also kept");
    Held<FAttributes> attributes(new FAttributes);
    ASSERT_TRUE(list.saveAttributes(*attributes));
    const std::string binary = binaryForm();
    // An object archive makes the list again by its class name.
    FMemoryStream record;
    {
        FNewArchive writer(&record, FArchive::kWriting);
        ASSERT_TRUE(writer.writeObject(&list));
    }
    // The file disappears only after all forms were stored, so they still contain its path and the
    // loading has to leave it out.
    ASSERT_EQ(std::remove((folder / "home/gone").c_str()), 0);

    list.removeAll();
    ASSERT_TRUE(list.loadAttributes(*attributes));
    EXPECT_EQ(names(), "also kept kept");
    list.removeAll();
    ASSERT_TRUE(loadBinary(binary));
    EXPECT_EQ(names(), "also kept kept");
    record.rewind();
    FNewArchive reader(&record, FArchive::kReading);
    // The archive creates a second list, separate from the shared one, and Held releases it.
    Held<CmObject> made(reader.readObject(GRecentDocumentPaths::kClassName));
    ASSERT_NE(made, nullptr);
    // With false the class must match exactly; a derived one would not do.
    ASSERT_TRUE(made->isOfClass(GRecentDocumentPaths::kClassName, false));
    EXPECT_EQ(namesOf(*static_cast<GRecentDocumentPaths*>(made.get())), "also kept kept");

    // The seed is the class name, a zero byte and the list's own data. The size is passed along
    // because the text contains zeros.
    std::string seed = std::string(GRecentDocumentPaths::kClassName) + '\0' + binary;
    keepFuzzSeed("archive", "GRecentDocumentPaths", seed.data(), seed.size());
}

TEST_F(RecentDocuments, ADamagedContainerFormLeavesTheListAsItWas) {
    add("one");
    add("two");
    const std::string binary = binaryForm();
    // Added after storing, so the list differs from the stored form and a partly applied load
    // would show.
    add("three");
    // One cut leaves only 7 bytes, the other lacks just the last byte, so both an early and a very
    // late end of the data are tried.
    for (size_t cut : {size_t(7), binary.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(loadBinary(binary.substr(0, cut)));
        EXPECT_EQ(names(), "three two one");
    }
    // A form that holds objects other than paths keeps only the paths.
    FMemoryStream stream;
    {
        FNewArchive writer(&stream, FArchive::kWriting);
        CmLinkedList mixed;
        mixed.setOwnership(CmContainer::kOwns);
        mixed.append(new FAttributes);
        // A clone goes in, because the container owns what it holds and the original still belongs
        // to the list. Index 2 is the oldest path, "one".
        mixed.append(static_cast<FNPath*>(list.getPath(2)->clone()));
        ASSERT_TRUE(mixed.save(writer));
    }
    ASSERT_TRUE(loadBinary(std::string(reinterpret_cast<const char*>(stream.getData()),
                                       static_cast<size_t>(stream.getSize()))));
    // Loading replaces the whole list: "three" and "two" are gone, and the attributes object was
    // skipped.
    EXPECT_EQ(names(), "one");
}

TEST_F(RecentDocuments, MenusNumberTheEntriesAndTellDocumentsOfOneNameApart) {
    ASSERT_TRUE(folder.makeFolder("home/a") && folder.makeFolder("home/b"));
    add("a/song.tdoc");
    add("b/song.tdoc");
    add("other.tdoc");
    UMenu* menu = application->createRecentDocumentsMenu(u"Recent");
    // Null updates all menus that the application has registered; passing a menu updates that one.
    application->updateRecentDocumentsMenus(nullptr);
    ASSERT_EQ(menu->getItemCount(), 3);
    // The folder is shown only where names clash, so this entry goes without it.
    EXPECT_EQ(text8(String(menu->getItem(0)->getTitle())), "1 other.tdoc");
    EXPECT_EQ(text8(String(menu->getItem(1)->getTitle())),
              "2 song.tdoc (" + folder.path() + "/home/b/)");
    EXPECT_EQ(text8(String(menu->getItem(2)->getTitle())),
              "3 song.tdoc (" + folder.path() + "/home/a/)");
    EXPECT_EQ(menu->getItem(2)->getMnemonic(), u'3');
    // Title and mnemonic count from 1 but the tag from 0: the entry titled "2" has the tag 1, its
    // index in the list.
    EXPECT_EQ(menu->getItem(1)->getItemTag(), 1);
    EXPECT_TRUE(menu->isEnabled());

    list.removeAll();
    application->updateRecentDocumentsMenus(menu);
    EXPECT_EQ(menu->getItemCount(), 0);
    EXPECT_FALSE(menu->isEnabled());
    // Unregistered before the reference is dropped, so that the application does not keep a
    // pointer to a released menu.
    application->unregisterObject(menu);
    EXPECT_TRUE(application->getRecentDocumentsMenus().empty());
    menu->dropReference();
}

TEST_F(RecentDocuments, ALongFolderIsShownByItsEnds) {
    std::string deep = std::string(60, 'x');
    ASSERT_TRUE(folder.makeFolder("home/" + deep) &&
                folder.makeFolder("home/" + deep + "/" + std::string(60, 'y')));
    add(deep + "/" + std::string(60, 'y') + "/n.tdoc");
    // A second file of the same name makes the folders appear. Added last, it takes index 0 and
    // moves the deep one to index 1.
    add("n.tdoc");
    Held<UMenu> menu(new UMenu(u"Recent"));
    application->updateRecentDocumentsMenus(menu.get());
    std::string title = text8(String(menu->getItem(1)->getTitle()));
    std::string folderText = folder.path() + "/home/" + deep + "/" + std::string(60, 'y') + "/";
    // The folder is cut to its first and last 46 characters with "..." between them, 95 in all.
    // With the 10 characters before it and the closing bracket the title has 106, so the menu
    // entry cuts it once more.
    std::string shown = "2 n.tdoc (" + folderText.substr(0, 46) + "..." +
                        folderText.substr(folderText.size() - 46) + ")";
    // The menu entry itself keeps at most 96 characters of it.
    EXPECT_EQ(title, shown.substr(0, 96) + "...");
}

TEST_F(RecentDocuments, ChoosingAnEntryOpensItsDocumentInTheApplicationMenuOfTheFileMenu) {
    PathPtr path = writeDocumentFile("chosen.tdoc", "chosen text");
    list.addPath(path.get());
    // The bar comes first, because the recent menu is then placed in its File menu.
    UMenuBar* bar = application->createMenuBar();
    UMenu* menu = application->createRecentDocumentsMenu(u"Open Recent");
    UMenu* file = application->getFileMenu();
    // Positions are counted back from the end, so entries further up in the File menu do not
    // matter here.
    int32 count = file->getItemCount();
    EXPECT_EQ(file->getItem(count - 1)->getItemTag(), UApplication::kQuitTag);
    EXPECT_TRUE(file->getItem(count - 2)->isSeparator());
    EXPECT_EQ(file->getItem(count - 3), menu);
    EXPECT_TRUE(file->getItem(count - 4)->isSeparator());
    application->updateRecentDocumentsMenus(nullptr);

    FMessage choose("MenuSelect");
    choose.setInt("Tag", 0);
    EXPECT_EQ(list.handleMessage(choose), 1);
    ASSERT_EQ(application->opened.size(), 1u);
    EXPECT_EQ(textOf(application->opened[0]), "chosen text");
    choose.setInt("Tag", 5);
    // An index past the end still counts as handled, but opens nothing.
    EXPECT_EQ(list.handleMessage(choose), 1);
    EXPECT_EQ(application->opened.size(), 1u);
    bar->dropReference();
}

}  // namespace
