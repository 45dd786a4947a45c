/*
 * Drives the preset pool and its three kinds of list through real files in a temporary folder.
 * Pool lists are stored together in RAMPresets.xml, own-file lists each in a .pxml file, and
 * folder lists keep one .xml file per preset and work on the disk at once. The tests save and load
 * through saveToFolder and loadFromFolder, or through the static load and save procedures, which
 * use the standard folders. All of them share the global pool, so the fixture empties it around
 * each test, and tests release the folder lists they ask for.
 */
#include "components/fpresetpool.h"

#include <expat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "components/ffilepresetlist.h"
#include "components/fmessenger.h"
#include "containers/cmlinkedlist.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "presethelpers.h"
#include "storage/ffilesystem.h"
#include "storage/fnewarchive.h"
#include "storage/fnpath.h"
#include "storage/fxmlarchive.h"
#include "support/countedobject.h"
#include "support/deadline.h"
#include "support/memorystream.h"
#include "support/notafile.h"
#include "support/standardfolders.h"

using namespace Kestrovan;
using KestrovanTest::nameAt;
using KestrovanTest::settings;
using KestrovanTest::valueOf;

namespace {

// The global pool, emptied before and after each test, with the standard
// folders in a fresh temporary folder.
class FPresetPoolTest : public KestrovanTest::StandardFolders {
protected:
    void SetUp() override {
        // The folders come first, so that nothing done with the pool can touch the real preference
        // folders.
        StandardFolders::SetUp();
        pool = FPresetPool::instance();
        ASSERT_NE(nullptr, pool);
        pool->getLists().removeAll();
    }
    // Writes tell the file system's listeners through the messenger; those
    // notes are delivered before the next test.
    void TearDown() override {
        // This empties the pool and own-file lists. Folder lists are kept in getFileLists() and
        // leave it with their last release, which is up to each test.
        pool->getLists().removeAll();
        // Repeated until nothing is waiting, since delivering one note may post another.
        while (FMessenger::instance()->hasPosted(nullptr, nullptr))
            FMessenger::instance()->dispatchPosted();
        StandardFolders::TearDown();
    }
    // Only builds the path and makes nothing on disk. Saving to "store/Presets" works without the
    // folder being there first.
    Held<FNPath> folderAt(const std::string& relative) {
        return Held<FNPath>(
            new FNPath(ConstString((temporary / relative).c_str()), FPath::kFolder));
    }
    // Where folder lists asked for without a base folder, and the load and save procedures, keep
    // their files, relative to the temporary folder.
    std::string presets(const std::string& relative) { return "prefs/Presets/" + relative; }

    FPresetPool* pool = nullptr;
};

// --- Folder lists -----------------------------------------------------------------

TEST_F(FPresetPoolTest, AFolderListWritesReadsRenamesAndRemovesFiles) {
    // The number selects the kind of list: 0 gives a pool list, 1 an own-file list, and 2 a folder
    // list.
    FPresetList* list = pool->getPresetList(u"My Sets", 2, nullptr);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(FPresetList::kFolderList, list->getKind());
    EXPECT_EQ(0, list->countPresets());
    // The requested position 5 is ignored: a folder list is ordered by name. Bass gets index 0,
    // and when Arp is added later it takes 0 and moves Bass to 1.
    EXPECT_EQ(0, list->addPreset(settings(4), u"Bass", true, 5));
    ASSERT_TRUE(temporary.exists(presets("My Sets/Bass.xml")));
    std::string text = temporary.read(presets("My Sets/Bass.xml"));
    // The document element is the list's name made fit for XML, with the space turned into an
    // underscore, followed by "Preset".
    EXPECT_NE(std::string::npos, text.find("<My_SetsPreset>")) << text;

    // The same file again is refused and left alone.
    EXPECT_EQ(-1, list->addPreset(settings(5), u"Bass", true, -1));
    EXPECT_EQ(text, temporary.read(presets("My Sets/Bass.xml")));
    EXPECT_EQ(0, list->addPreset(settings(6), u"Arp", false, -1));

    // A folder list reads the object from its file on each request and the caller owns the result,
    // hence the Held. Pool lists hand out the object they hold, and the tests there do not release
    // it.
    Held<CmObject> object(list->getPresetObject(1));
    EXPECT_EQ(4, valueOf(object.get()));
    EXPECT_EQ(u"Bass", nameAt(*list, 1));

    // The rename moves the file. "Lead" still sorts after "Arp", so the index stays 1 for the
    // calls below.
    EXPECT_TRUE(list->renamePreset(1, u"Lead"));
    EXPECT_TRUE(list->isPresetNameChanged(1));
    EXPECT_TRUE(temporary.exists(presets("My Sets/Lead.xml")));
    EXPECT_FALSE(temporary.exists(presets("My Sets/Bass.xml")));
    EXPECT_FALSE(list->renamePreset(0, u"Other")) << "a fixed preset";

    // Removing a preset from a folder list deletes its file as well.
    EXPECT_TRUE(list->removePreset(1));
    EXPECT_FALSE(temporary.exists(presets("My Sets/Lead.xml")));
    EXPECT_EQ(1, list->countPresets());

    // Asked for again: the same list, one more holder; the last release
    // takes it off the pool.
    EXPECT_EQ(list, pool->getPresetList(u"My Sets", 2, nullptr));
    EXPECT_EQ(2, list->getReferenceCount());
    list->release();
    EXPECT_EQ(1, pool->getFileLists().getCount());
    list->release();
    EXPECT_EQ(0, pool->getFileLists().getCount());
}

TEST_F(FPresetPoolTest, APresetFileReadsBackLongWideEscapedAndNonUtf8Texts) {
    // Values and keys written longer than a token of the XML reader.
    const std::u16string letters(2100, u'a');
    // This character takes three bytes in UTF-8, so 700 of them make 2100 bytes. The 450
    // ampersands grow in the same way: written as "&amp;" they take 450 * 5 = 2250.
    const std::u16string cjk(700, u'\u6f22');
    const std::u16string ampersands(450, u'&');
    // The byte 0xFF never occurs in UTF-8, so the key cannot be written as it is and still has to
    // come back unchanged.
    const std::string highKey(342, '\xff');
    // Hides the settings() helper for the rest of this test.
    Held<FAttributes> settings(new FAttributes);
    settings->setString16("Letters", letters.c_str(), true);
    settings->setString16("CJK", cjk.c_str(), true);
    settings->setString16("Amps", ampersands.c_str(), true);
    // A lone 0xE9 would begin a three-byte sequence in UTF-8, so this value is not valid there
    // either.
    settings->setString8(highKey.c_str(), "caf\xe9", true);
    settings->appendString("Names", cjk.c_str(), true);

    FPresetList* list = pool->getPresetList(u"Hard", 2, nullptr);
    ASSERT_NE(nullptr, list);
    // The list takes over one reference, and the Held keeps the other.
    settings->addReference();
    int32 index = list->addPreset(settings.get(), u"Texts", true, -1);
    ASSERT_GE(index, 0);
    Held<CmObject> object(list->getPresetObject(index));
    // The class is checked before the cast below, since a preset file can give back objects of
    // other classes.
    ASSERT_TRUE(object && object->isOfClass(FAttributes::kClassName, true));
    auto* read = static_cast<FAttributes*>(object.get());
    String text;
    ASSERT_TRUE(read->getStringObject("Letters", text));
    EXPECT_EQ(letters, std::u16string(text.chars16()));
    ASSERT_TRUE(read->getStringObject("CJK", text));
    EXPECT_EQ(cjk, std::u16string(text.chars16()));
    ASSERT_TRUE(read->getStringObject("Amps", text));
    EXPECT_EQ(ampersands, std::u16string(text.chars16()));
    ASSERT_TRUE(read->getStringObject(highKey.c_str(), text));
    EXPECT_EQ("caf\xe9", std::string(text.chars8()));
    ASSERT_TRUE(read->getNextString("Names", text));
    EXPECT_EQ(cjk, std::u16string(text.chars16()));
    list->release();
}

TEST_F(FPresetPoolTest, APresetFileGivesBackAnyStoredObjectAsWellAsATree) {
    FPresetList* list = pool->getPresetList(u"Sets", 2, nullptr);
    ASSERT_NE(nullptr, list);
    // Written through the list's own writer: the file names the class.
    ASSERT_EQ(0, list->addPreset(new KestrovanTest::CountedObject(3), u"Other", true, -1));
    ASSERT_LE(0, list->addPreset(settings(7), u"Tree", true, -1));
    ASSERT_EQ(2, list->countPresets());
    EXPECT_NE(std::string::npos, temporary.read(presets("Sets/Other.xml")).find("CountedObject"));

    // By name "Other" comes before "Tree", so the object that is no attribute tree is at index 0.
    Held<CmObject> object(list->getPresetObject(0));
    ASSERT_TRUE(object && object->isOfClass(KestrovanTest::CountedObject::kClassName, true));
    EXPECT_EQ(3, static_cast<KestrovanTest::CountedObject*>(object.get())->value);
    Held<CmObject> tree(list->getPresetObject(1));
    EXPECT_EQ(7, valueOf(tree.get()));
    list->release();
}

TEST_F(FPresetPoolTest, ACopyClonesPoolListsAndSharesFolderLists) {
    pool->findOrCreateList(u"Synth", false)->addPreset(settings(1), u"P", true, -1);
    FPresetList* folderList = pool->getPresetList(u"Sets", 2, nullptr);
    {
        Held<FPresetPool> copy(pool->clone());
        EXPECT_NE(pool->findList(ConstString(u"Synth")), copy->findList(ConstString(u"Synth")));
        ASSERT_EQ(1, copy->getFileLists().getCount());
        EXPECT_EQ(folderList, copy->getFileLists().at(0));
        EXPECT_EQ(2, folderList->getReferenceCount());
    }
    EXPECT_EQ(1, folderList->getReferenceCount());
    // Destroying the copy gives back only its own reference. The list must stay registered with
    // the original pool until the test's release below.
    ASSERT_EQ(1, pool->getFileLists().getCount());
    folderList->release();
    EXPECT_EQ(0, pool->getFileLists().getCount());
}

TEST_F(FPresetPoolTest, AScanTakesPresetFilesAndSubFoldersOnly) {
    ASSERT_TRUE(std::filesystem::create_directories(temporary / "base/Presets/Kits/Drums"));
    ASSERT_TRUE(temporary.makeFolder("outside"));
    // Reached only through the two symbolic links made below. If the scan followed them, a preset
    // "secret" and a sub-list "Linked" would show up.
    temporary.write("outside/secret.xml", "x");
    // Two of these count for the list itself: "b.xml" and "a.XML", whose ending matches in any
    // case. The .pxml file, the text file and the hidden file are passed over, and the last one
    // belongs to the sub-folder.
    for (const char* name :
         {"b.xml", "a.XML", "list.pxml", "notes.txt", ".hidden.xml", "Drums/kick.xml"})
        ASSERT_TRUE(temporary.write(std::string("base/Presets/Kits/") + name, "x"));
    std::filesystem::create_directory_symlink(temporary / "outside",
                                              temporary / "base/Presets/Kits/Linked");
    std::filesystem::create_symlink(temporary / "outside/secret.xml",
                                    temporary / "base/Presets/Kits/secret.xml");

    Held<FNPath> base = folderAt("base");
    // A base folder places the list at base/Presets/Kits. The unknown kind -7 still gives a folder
    // list here.
    FPresetList* list = pool->getPresetList(u"Kits", -7, base.get());
    ASSERT_NE(nullptr, list);
    // The files hold no preset document, yet they are listed: the scan goes by names, and the
    // content matters only when an object is asked for.
    ASSERT_EQ(2, list->countPresets());
    EXPECT_EQ(u"a", nameAt(*list, 0));
    EXPECT_EQ(u"b", nameAt(*list, 1));
    EXPECT_TRUE(list->isPresetModifiable(0));
    ASSERT_EQ(1, list->countSubLists());
    auto* drums = static_cast<FFilePresetList*>(list->findSubList(u"Drums"));
    ASSERT_NE(nullptr, drums);
    EXPECT_EQ(u"kick", nameAt(*drums, 0));
    // A scanned sub-folder takes the prefix of the list above it, "Kits", not its own name.
    EXPECT_EQ(0, drums->getPrefix().compareFrom(0, ConstString("Kits")));
    // A file that is no preset document gives no object.
    EXPECT_EQ(nullptr, list->getPresetObject(0));
    EXPECT_FALSE(list->collectPresetObjects(&pool->getFileLists()));
    list->release();
}

TEST_F(FPresetPoolTest, NamesThatLeaveTheFolderAreRefused) {
    // Names become folder names, so empty ones, dot names, those with a slash and those with
    // control characters, 0x7F included, give no list at all.
    for (const char16* name :
         {u"", u".", u"..", u"../x", u"a/b", u".hidden", u"bad\x01name", u"del\x7f"}) {
        // The name itself may not be printable, so a failure shows its length.
        EXPECT_EQ(nullptr, pool->getPresetList(name, 2, nullptr)) << std::u16string(name).size();
    }
    FPresetList* list = pool->getPresetList(u"Sets", 2, nullptr);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(0, list->addPreset(settings(1), u"Kept", true, -1));
    for (const char16* name : {u"../../escape", u"..", u"/etc/passwd", u".profile", u"a\nb"}) {
        // The same rule holds for names of new presets, for renames and for sub-lists. A refusal
        // leaves the list as it was, with "Kept" alone in it.
        EXPECT_EQ(-1, list->addPreset(settings(2), name, true, -1));
        EXPECT_FALSE(list->renamePreset(0, name));
        EXPECT_EQ(nullptr, list->addSubList(name));
    }
    // Where "../../escape" would lead from prefs/Presets/Sets: two folders up, to prefs.
    EXPECT_FALSE(temporary.exists("prefs/escape.xml"));
    EXPECT_FALSE(temporary.exists("escape.xml"));
    EXPECT_TRUE(temporary.exists(presets("Sets/Kept.xml")));
    EXPECT_EQ(1, list->countPresets());
    FPresetList* sub = list->addSubList(u"Sub");
    ASSERT_NE(nullptr, sub);
    EXPECT_FALSE(temporary.exists(presets("Sets/Sub"))) << "nothing is made on disk";
    list->release();

    // An own-file list whose ID came from a file names no file outside.
    pool->findOrCreateList(u"../evil", true)->addPreset(settings(3), u"E", true, -1);
    Held<FNPath> folder = folderAt("store/Presets");
    // One refused list makes the whole save report false, but RAMPresets.xml is written all the
    // same.
    EXPECT_FALSE(pool->saveToFolder(*folder));
    EXPECT_FALSE(temporary.exists("store/evil.pxml"));
    EXPECT_TRUE(temporary.exists("store/Presets/RAMPresets.xml"));
}

// The document element of a folder list's files, by the list's name. Files
// written earlier with the name unchanged are still read where our reader
// took them (a byte that is no UTF-8 was written as '?'); a list whose name
// gave no element that reads ("<x>") had files that never loaded.
struct ElementCase {
    const char* folder;  // UTF-8, also the list's name
    const char* prefix;  // null: made from the name
    const char* element;
    bool olderFileLoads;
};

// Whether expat reads the document whole.
bool isWellFormed(const std::string& document) {
    // Without an encoding given here, expat follows the document's own declaration, or UTF-8 if it
    // has none. It serves as a second opinion beside the project's own reader.
    XML_Parser parser = XML_ParserCreate(nullptr);
    // The last argument marks this as the final piece, so a document that breaks off early is an
    // error too.
    bool read =
        XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return read;
}

TEST_F(FPresetPoolTest, FolderListNamesGiveDocumentsThatReadBack) {
    // A character that may not stand in an element name becomes _xHHHH_: '&' is 0x26 and gives
    // _x0026_. A digit is escaped only at the start, so "1st" gives _x0031_st, and letters such as
    // the accented ones stay. The undecodable byte 0xFF gives _xDCFF_. The accented literal is
    // split because the "c" of "code" would otherwise be read as one more hex digit of the escape
    // before it.
    const ElementCase cases[] = {
        {"Plain", nullptr, "PlainPreset", true},
        {"A&B", nullptr, "A_x0026_BPreset", true},
        {"<x>", nullptr, "_x003C_x_x003E_Preset", false},
        {"two words", nullptr, "two_wordsPreset", true},
        {"1st", nullptr, "_x0031_stPreset", true},
        {"\xc3\x9cn\xc3\xaf"
         "code",
         nullptr,
         "\xc3\x9cn\xc3\xaf"
         "codePreset",
         true},
        {"Empty", "", "Preset", true},
        {"Bad\xff", nullptr, "Bad_xDCFF_Preset", true},
    };
    ASSERT_TRUE(temporary.makeFolder("lists"));
    int64 value = 0;
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string folderText = std::string("lists/") + c.folder;
        ASSERT_TRUE(temporary.makeFolder(folderText));
        // The folder's bytes as they are on disk.
        Held<FNPath> folder(new FNPath(FPath::kFolder));
        // Taken from the raw bytes, so that the name with 0xFF in it reaches the list unchanged.
        ASSERT_TRUE(folder->setFromPosixPath((temporary / folderText).c_str()));
        // Each call makes a list that scans the folder anew. The list takes over the path it gets,
        // so it is given a clone.
        auto newList = [&] {
            return Held<FFilePresetList>(
                new FFilePresetList(static_cast<FNPath*>(folder->clone()), c.prefix));
        };
        Held<FFilePresetList> list = newList();
        // Each case uses two values, one per file: 1 and 2 for the first, 5 and 6 for the third. A
        // value read back therefore tells which file it came from.
        int64 written = ++value;
        ASSERT_EQ(0, list->addPreset(settings(written), u"New", true, -1));
        std::string text = temporary.read(folderText + "/New.xml");
        // The line ends on both sides make the match exact: the element stands on its own line,
        // with no attributes.
        EXPECT_NE(std::string::npos, text.find(std::string("\r<") + c.element + ">\r")) << text;
        EXPECT_TRUE(isWellFormed(text)) << text;

        // The file as the earlier writer made it: the element unchanged.
        String older(list->getPrefix());
        older.appendText8("Preset");
        // The archive is given 8-bit text for the element's name, so a wide prefix is narrowed
        // first.
        if (older.isWideText())
            older.narrow(65001);
        Held<FAttributes> tree(FAttributes::newTree());
        // The two entries the reader of a preset file needs: whether the preset may be modified,
        // and the object itself.
        tree->setInt64("Can Modify", 1);
        int64 olderValue = ++value;
        Held<FAttributes> preset(settings(olderValue));
        tree->setOptionalObject("Preset", preset.get(), FAttributes::kBorrow);
        Held<KestrovanTest::MemoryStream> stream(new KestrovanTest::MemoryStream);
        {
            // The archive is gone before the bytes are taken from the stream.
            FXmlArchive archive(stream.get(), FArchive::kWriting);
            archive.write(older.chars8(), tree.get());
        }
        const std::vector<uint8>& bytes = stream->bytes();
        ASSERT_TRUE(
            temporary.write(folderText + "/Old.xml", std::string(bytes.begin(), bytes.end())));

        Held<FFilePresetList> fresh = newList();
        // By name "New" comes before "Old", so index 0 is the file written now and index 1 the
        // earlier form.
        ASSERT_EQ(2, fresh->countPresets());
        EXPECT_EQ(u"New", nameAt(*fresh, 0));
        EXPECT_EQ(written, valueOf(Held<CmObject>(fresh->getPresetObject(0)).get()));
        // valueOf gives -1 when no settings came back, which is expected just for "<x>", whose
        // older element is no XML.
        EXPECT_EQ(c.olderFileLoads ? olderValue : -1,
                  valueOf(Held<CmObject>(fresh->getPresetObject(1)).get()));
    }
}

// A sub-list made by the list names its files after itself; a scan gives
// every sub-folder the prefix of the list above. Either list over the folder
// reads the files of both, so that nothing stored is lost between runs.
TEST_F(FPresetPoolTest, SubListFilesReadBackWhicheverWayTheListWasMade) {
    FPresetList* list = pool->getPresetList(u"Device A&B", 2, nullptr);
    ASSERT_NE(nullptr, list);
    FPresetList* made = list->addSubList(u"My Sub");
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(0, made->addPreset(settings(1), u"Made", true, -1));
    EXPECT_NE(std::string::npos,
              temporary.read(presets("Device A&B/My Sub/Made.xml")).find("<My_SubPreset>"));
    // The last release takes the list off the pool, so the next request has to scan the folder and
    // cannot return the list in memory.
    list->release();

    // The next run: the sub-list comes from the scan.
    list = pool->getPresetList(u"Device A&B", 2, nullptr);
    FPresetList* scanned = list->findSubList(u"My Sub");
    ASSERT_NE(nullptr, scanned);
    ASSERT_EQ(1, scanned->addPreset(settings(2), u"Scanned", true, -1));
    // The scanned sub-list writes with the prefix of the list above, so this folder now holds
    // files with two different document elements.
    EXPECT_NE(
        std::string::npos,
        temporary.read(presets("Device A&B/My Sub/Scanned.xml")).find("<Device_A_x0026_BPreset>"));
    ASSERT_EQ(2, scanned->countPresets());
    // "Made" carries the element of the sub-list's own name and "Scanned" that of the parent.
    // Reading both shows that a file is not turned away for the other's element.
    EXPECT_EQ(1, valueOf(Held<CmObject>(scanned->getPresetObject(0)).get()));
    EXPECT_EQ(2, valueOf(Held<CmObject>(scanned->getPresetObject(1)).get()));
    // Made again over the folder that is there.
    FPresetList* again = list->addSubList(u"My Sub");
    ASSERT_NE(nullptr, again);
    ASSERT_EQ(2, again->countPresets());
    EXPECT_EQ(2, valueOf(Held<CmObject>(again->getPresetObject(1)).get()));
    list->release();
}

// --- The pool ---------------------------------------------------------------------

TEST_F(FPresetPoolTest, ListsComeBackFromTheirFiles) {
    FPresetList* synth = pool->getPresetList(u"Synth", 0, nullptr);
    // A list that exists is returned as it is: asking for an own-file list does not change its
    // kind.
    ASSERT_EQ(synth, pool->findOrCreateList(u"Synth", true));
    EXPECT_EQ(FPresetList::kPoolList, synth->getKind());
    synth->addPreset(settings(1), u"One", true, -1);
    synth->addPreset(settings(2), u"Factory", false, -1);
    FPresetList* themes = pool->getPresetList(u"Themes", 1, nullptr);
    EXPECT_EQ(FPresetList::kOwnFileList, themes->getKind());
    themes->addPreset(settings(3), u"Dark", true, -1);

    Held<FNPath> folder = folderAt("store/Presets");
    ASSERT_TRUE(pool->saveToFolder(*folder));
    EXPECT_TRUE(temporary.exists("store/Presets/RAMPresets.xml"));
    EXPECT_TRUE(temporary.exists("store/Presets/Themes.pxml"));
    // An own-file list is stored in its own file alone. If it were in the pool's file too, each
    // load would add its presets twice.
    EXPECT_EQ(std::string::npos, temporary.read("store/Presets/RAMPresets.xml").find("Dark"));

    // A second pool, so that what it holds can only have come from the files.
    FPresetPool other;
    ASSERT_TRUE(other.loadFromFolder(*folder));
    ASSERT_EQ(2, other.getLists().getCount());
    FPresetList* read = other.findList(ConstString(u"Synth"));
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(1, read->countPresets()) << "fixed presets are not stored";
    EXPECT_EQ(1, valueOf(read->getPresetObject(0)));
    FPresetList* readThemes = other.findList(ConstString(u"Themes"));
    ASSERT_NE(nullptr, readThemes);
    // The kind is not lost by storing: a list read from a .pxml file is again an own-file list and
    // will be saved to its own file.
    EXPECT_EQ(FPresetList::kOwnFileList, readThemes->getKind());

    // Loading again adds: the presets double.
    ASSERT_TRUE(other.loadFromFolder(*folder));
    EXPECT_EQ(2, read->countPresets());
    EXPECT_EQ(2, readThemes->countPresets());
}

TEST_F(FPresetPoolTest, AListFileMergesIntoAPlainListOfItsID) {
    pool->findOrCreateList(u"Themes", true)->addPreset(settings(1), u"Dark", true, -1);
    Held<FNPath> folder = folderAt("store/Presets");
    ASSERT_TRUE(pool->saveToFolder(*folder));

    FPresetPool other;
    // A pool list with the same ID is there before the load. The file's presets go into it, no
    // second list appears, and its kind stays as it was.
    FPresetList* plain = other.findOrCreateList(u"Themes", false);
    ASSERT_TRUE(other.loadFromFolder(*folder));
    EXPECT_EQ(1, other.getLists().getCount());
    EXPECT_EQ(FPresetList::kPoolList, plain->getKind());
    EXPECT_EQ(1, plain->countPresets());
}

TEST_F(FPresetPoolTest, APoolFileStopsAtAListWithoutID) {
    // The pool's own file, with the second list's ID taken out.
    FPresetPool source;
    for (const char16* id : {u"First", u"Second", u"Third"})
        source.findOrCreateList(id, false)->addPreset(settings(1), u"P", true, -1);
    Held<FNPath> folder = folderAt("store/Presets");
    ASSERT_TRUE(source.saveToFolder(*folder));
    std::string text = temporary.read("store/Presets/RAMPresets.xml");
    // Searched with the quotes, so that only the stored ID matches.
    size_t second = text.find("\"Second\"");
    ASSERT_NE(std::string::npos, second) << text;
    size_t start = text.rfind('<', second);
    // Swaps the whole element around the ID, both brackets included, for an unrelated entry, so
    // the document still reads. With '<' at 100 and '>' at 130 the length is 130 + 1 - 100 = 31.
    text.replace(start, text.find('>', second) + 1 - start, "<int name=\"NoID\" value=\"1\"/>");
    ASSERT_TRUE(temporary.write("store/Presets/RAMPresets.xml", text));

    FPresetPool other;
    // Stopping early is still reported as success. "First" was read before the gap, and "Third",
    // though intact, is not reached.
    EXPECT_TRUE(other.loadFromFolder(*folder)) << text;
    EXPECT_EQ(1, other.getLists().getCount());
    EXPECT_NE(nullptr, other.findList(ConstString(u"First")));
}

TEST_F(FPresetPoolTest, FailedSavesAndLoadsAreReportedAndLoseNothing) {
    Held<FNPath> folder = folderAt("store/Presets");
    // Nothing in the pool: nothing written, an earlier file left as it was.
    ASSERT_TRUE(std::filesystem::create_directories(temporary / "store/Presets"));
    ASSERT_TRUE(temporary.write("store/Presets/RAMPresets.xml", "earlier"));
    // An empty pool saves successfully without writing. The content "earlier" would be lost if an
    // empty document were written over it.
    EXPECT_TRUE(pool->saveToFolder(*folder));
    EXPECT_EQ("earlier", temporary.read("store/Presets/RAMPresets.xml"));

    // A file that cannot be read is a failed load; the file stays.
    FPresetPool other;
    EXPECT_FALSE(other.loadFromFolder(*folder));
    EXPECT_EQ("earlier", temporary.read("store/Presets/RAMPresets.xml"));
    EXPECT_TRUE(other.getLists().isEmpty());

    // A file that cannot be replaced is a failed save; no temporary file
    // stays behind.
    pool->findOrCreateList(u"Synth", false)->addPreset(settings(1), u"P", true, -1);
    // The file has to go first, as a folder cannot be made under the same name. That folder then
    // stands in the way of the new file.
    std::filesystem::remove(temporary / "store/Presets/RAMPresets.xml");
    ASSERT_TRUE(temporary.makeFolder("store/Presets/RAMPresets.xml"));
    EXPECT_FALSE(pool->saveToFolder(*folder));
    int entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(temporary / "store/Presets")) {
        (void)entry;
        entries++;
    }
    // The one entry is the folder itself; a temporary file left by the failed save would make it
    // 2.
    EXPECT_EQ(1, entries);
}

// A pool file that is no file (a named pipe would wait for a writer) is a
// failed load at once, and the next save keeps it as
// "RAMPresets.xml.damaged" beside the new file. (A folder cannot be moved
// aside: that save fails, above.)
TEST_F(FPresetPoolTest, APoolFileThatIsNoFileIsRefusedAndKeptByTheNextSave) {
    pool->findOrCreateList(u"Synth", false)->addPreset(settings(1), u"P", true, -1);
    // Numbers the folders store1, store2 and so on, so that no entry meets what an earlier round
    // left.
    int folders = 0;
    for (const KestrovanTest::NotAFile& entry : KestrovanTest::kNotAFile) {
        if (entry.type == S_IFDIR)
            continue;
        SCOPED_TRACE(entry.kind);
        const std::string relative = "store" + std::to_string(++folders) + "/Presets";
        ASSERT_TRUE(std::filesystem::create_directories(temporary / relative));
        Held<FNPath> folder = folderAt(relative);
        const std::string file = temporary / relative + "/RAMPresets.xml";
        ASSERT_TRUE(KestrovanTest::makeNotAFile(entry, file));
        // Remembered to prove that the very same entry was moved aside and not another one made in
        // its place.
        const ino_t inode = KestrovanTest::inodeAt(file);
        {
            // Without a limit, a load that waits on a pipe would hang the whole test run. The
            // block ends the deadline before the save.
            KestrovanTest::Deadline deadline(
                10, "the pool's load, its file " + std::string(entry.kind));
            FPresetPool other;
            EXPECT_FALSE(other.loadFromFolder(*folder));
        }
        EXPECT_TRUE(pool->saveToFolder(*folder));
        EXPECT_TRUE(KestrovanTest::isStillThere(entry, file + ".damaged", inode));
        // The save has put a regular file in place of the refused entry, so the same folder now
        // loads.
        FPresetPool other;
        EXPECT_TRUE(other.loadFromFolder(*folder));
        EXPECT_FALSE(other.getLists().isEmpty());
    }
}

// --- The procedures ---------------------------------------------------------------

// Writes the older binary form of a pool holding one list.
void writeOldPool(const std::string& path) {
    CmLinkedList lists;
    // The container owns the list appended below and drops it on return.
    lists.setOwnership(CmContainer::kOwns);
    auto* list = new FPresetList(u"Legacy");
    list->addPreset(settings(42), u"Old", true, -1);
    lists.append(list);
    Held<FNPath> file(new FNPath(ConstString(path.c_str()), FPath::kFile));
    FStream* stream = gFileSystem->createFile(file.get(), 2, nullptr);
    ASSERT_NE(nullptr, stream);
    {
        FNewArchive archive(stream, FArchive::kWriting);
        // The qualified call writes the form of the base container, whatever the linked list may
        // do itself.
        ASSERT_TRUE(lists.CmContainer::save(archive));
    }
    // Closed only after the archive's block has ended, as the archive writes to this stream.
    gFileSystem->closeStream(stream);
}

TEST_F(FPresetPoolTest, TheOlderFileGoesOnlyAfterASuccessfulSave) {
    ASSERT_TRUE(temporary.makeFolder("app"));
    writeOldPool(temporary / "app/Presets2.bin");
    ASSERT_TRUE(temporary.makeFolder("prefs"));
    EXPECT_TRUE(FPresetPool::runLoadProcedure());
    FPresetList* legacy = pool->findList(ConstString(u"Legacy"));
    ASSERT_NE(nullptr, legacy);
    EXPECT_EQ(42, valueOf(legacy->getPresetObject(0)));
    // Loading alone must leave the older file: until a save succeeds it is the only copy on disk.
    EXPECT_TRUE(temporary.exists("app/Presets2.bin"));

    EXPECT_TRUE(FPresetPool::runSaveProcedure());
    EXPECT_FALSE(temporary.exists("app/Presets2.bin"));
    EXPECT_TRUE(temporary.exists(presets("RAMPresets.xml")));

    // The next run reads the XML form.
    pool->getLists().removeAll();
    EXPECT_TRUE(FPresetPool::runLoadProcedure());
    ASSERT_NE(nullptr, pool->findList(ConstString(u"Legacy")));
    // One preset, not two: the older file is gone and cannot be merged in a second time.
    EXPECT_EQ(1, pool->findList(ConstString(u"Legacy"))->countPresets());
}

TEST_F(FPresetPoolTest, AnOlderFileThatFailsToLoadIsKept) {
    ASSERT_TRUE(temporary.makeFolder("app"));
    writeOldPool(temporary / "app/Presets2.bin");
    std::string bytes = temporary.read("app/Presets2.bin");
    // Without its last five bytes the file still begins properly but breaks off inside the data.
    std::string cut = bytes.substr(0, bytes.size() - 5);
    ASSERT_TRUE(temporary.write("app/Presets2.bin", cut));
    EXPECT_FALSE(FPresetPool::runLoadProcedure());
    // Nothing of the broken file may stay in the pool, not even what came before the break.
    EXPECT_TRUE(pool->getLists().isEmpty());
    // A successful save removes the older file only if that file was loaded. Here it was not, so
    // it must stay byte for byte.
    EXPECT_TRUE(FPresetPool::runSaveProcedure());
    EXPECT_EQ(cut, temporary.read("app/Presets2.bin"));
}

TEST_F(FPresetPoolTest, TheApplicationsPresetsAreCopiedOnce) {
    // Plays the presets delivered with the application: saved to app/Presets, from where the load
    // procedure copies them to the preferences.
    FPresetPool shipped;
    shipped.findOrCreateList(u"Factory", false)->addPreset(settings(7), u"F", true, -1);
    Held<FNPath> folder = folderAt("app/Presets");
    ASSERT_TRUE(shipped.saveToFolder(*folder));
    ASSERT_TRUE(temporary.makeFolder("app/Presets/Kits"));
    ASSERT_TRUE(temporary.write("app/Presets/Kits/k.xml", "x"));

    // The callbacks stay for the run and every later load calls them: this
    // one is added once and counted from here.
    static int calls = 0;
    // The static is set up once per process, so repeating the test adds no second callback. The
    // comma expression makes the call and gives true.
    static bool added = (pool->addLoadCallback([] { calls++; }), true);
    (void)added;
    int before = calls;
    EXPECT_TRUE(FPresetPool::runLoadProcedure());
    EXPECT_EQ(1, calls - before) << "the load callbacks run after loading";
    EXPECT_TRUE(temporary.exists(presets("RAMPresets.xml")));
    EXPECT_TRUE(temporary.exists(presets("Kits/k.xml")));
    // The copied files are loaded in the same run, and once only: a load from both folders would
    // leave two presets in the list.
    ASSERT_NE(nullptr, pool->findList(ConstString(u"Factory")));
    EXPECT_EQ(1, pool->findList(ConstString(u"Factory"))->countPresets());
}

// A pool of every kind of list, preset and flag, saved by the save procedure
// and read back by the load procedure in a fresh process.
void fillPool(FPresetPool& pool) {
    FPresetList* synth = pool.findOrCreateList(u"Synth", false);
    synth->addPreset(settings(1), u"Plain", true, -1);
    synth->addPreset(settings(2), u"Renamed", true, -1);
    // Sets the mark for a changed name, which has to survive storing, while "Plain" keeps it
    // unset.
    synth->renamePreset(1, u"Renamed Twice");
    synth->addPreset(settings(3), u"Factory", false, -1);
    FPresetList* drums = synth->addSubList(u"Drums");
    drums->addPreset(settings(4), u"Kick \u00e9", true, -1);
    // Two levels deep, to show that sub-lists are stored with their own sub-lists.
    drums->addSubList(u"Deep")->addPreset(settings(5), u"Sub", true, -1);
    pool.findOrCreateList(u"Other List", false)->addPreset(settings(6), u"O", true, -1);
    FPresetList* themes = pool.findOrCreateList(u"Themes", true);
    themes->addPreset(settings(7), u"Dark", true, -1);
    themes->addPreset(settings(8), u"Light", true, -1);
    themes->clearPresetNameChanged(0);
    themes->renamePreset(1, u"Bright");
}

// Checks exactly what fillPool made, less the fixed preset. Lists are looked up by ID, so their
// order in the pool does not matter, while the order of presets within a list does.
void expectFilled(FPresetPool& pool) {
    ASSERT_EQ(3, pool.getLists().getCount());
    FPresetList* synth = pool.findList(ConstString(u"Synth"));
    ASSERT_NE(nullptr, synth);
    EXPECT_EQ(FPresetList::kPoolList, synth->getKind());
    // The fixed preset is not stored.
    ASSERT_EQ(2, synth->countPresets());
    EXPECT_EQ(u"Plain", nameAt(*synth, 0));
    EXPECT_EQ(1, valueOf(synth->getPresetObject(0)));
    EXPECT_FALSE(synth->isPresetNameChanged(0));
    EXPECT_EQ(u"Renamed Twice", nameAt(*synth, 1));
    EXPECT_TRUE(synth->isPresetNameChanged(1));
    EXPECT_TRUE(synth->isPresetModifiable(1));
    FPresetList* drums = synth->findSubList(u"Drums");
    ASSERT_NE(nullptr, drums);
    EXPECT_EQ(u"Kick \u00e9", nameAt(*drums, 0));
    EXPECT_EQ(4, valueOf(drums->getPresetObject(0)));
    FPresetList* deep = drums->findSubList(u"Deep");
    ASSERT_NE(nullptr, deep);
    EXPECT_EQ(5, valueOf(deep->getPresetObject(0)));
    FPresetList* other = pool.findList(ConstString(u"Other List"));
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(6, valueOf(other->getPresetObject(0)));
    FPresetList* themes = pool.findList(ConstString(u"Themes"));
    ASSERT_NE(nullptr, themes);
    EXPECT_EQ(FPresetList::kOwnFileList, themes->getKind());
    ASSERT_EQ(2, themes->countPresets());
    // The two presets of this list differ in the mark, so it must be stored for each preset and
    // also in a .pxml file.
    EXPECT_FALSE(themes->isPresetNameChanged(0));
    EXPECT_EQ(u"Bright", nameAt(*themes, 1));
    EXPECT_TRUE(themes->isPresetNameChanged(1));
    EXPECT_EQ(8, valueOf(themes->getPresetObject(1)));
}

TEST_F(FPresetPoolTest, SavedPoolLoadsInAFreshProcess) {
    // The test runs itself a second time. The variable is set only for the child, which loads and
    // checks and then returns before it could start another one.
    if (const char* child = std::getenv("KESTROVAN_PRESETS_CHILD")) {
        // SetUp gave the child fresh folders of its own; this points it to the parent's
        // preferences, where the saved files are.
        KestrovanTest::preferencesFolder().setFromPosixPath(child);
        ASSERT_TRUE(FPresetPool::runLoadProcedure());
        expectFilled(*pool);
        return;
    }
    fillPool(*pool);
    ASSERT_TRUE(FPresetPool::runSaveProcedure());
    ASSERT_TRUE(temporary.exists(presets("RAMPresets.xml")));
    ASSERT_TRUE(temporary.exists(presets("Themes.pxml")));

    // /proc/<pid>/exe names the running test program on Linux. The number must be the parent's,
    // since the command runs in a shell of its own, and the filter limits the child to this one
    // test.
    std::string command = "KESTROVAN_PRESETS_CHILD='" + (temporary / "prefs") + "' /proc/" +
                          std::to_string(getpid()) +
                          "/exe --gtest_filter=FPresetPoolTest.SavedPoolLoadsInAFreshProcess"
                          " > /dev/null 2>&1";
    // A Google Test program ends with 0 only when its tests pass. The child's output is discarded,
    // so to see which check failed, run the command by hand without the redirection while the
    // folder still exists.
    EXPECT_EQ(0, std::system(command.c_str()));
}

}  // namespace
