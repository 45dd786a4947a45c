// BIN files by bare name in the application's standard folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "containers/cmstring.h"
#include "containers/fstream.h"
#include "storage/fnewarchive.h"
#include "support/standardfolders.h"

using namespace Kestrovan;

namespace {

// Whether a temporary file of a save ("state.bin.saving-<process>") is left
// in the folder.
bool temporaryLeft(const KestrovanTest::TemporaryFolder& temporary, const char* folder) {
    // A missing folder does not throw here: the error_code overload then yields an iterator equal
    // to the end, the loop body is skipped and the answer is false.
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(temporary / folder, failed))
        if (entry.path().filename().string().find(".saving") != std::string::npos)
            return true;
    return false;
}

// Its data: an int32 and a tracked text object. A save can be told to fail
// half-way, after it has written something.
class Settings : public CmObject {
    CMCLASS(Settings, CmObject)

public:
    // Releases the reference held on label, which is still null in an object that was never given
    // a text or loaded.
    ~Settings() override {
        if (label)
            label->dropReference();
    }
    // Writes the int32 first and the text object second, the order in which load reads them. With
    // failHalfWay set it returns false after the int32 has gone out, so the caller faces a failure
    // with output already produced.
    bool save(FArchive& archive) override {
        if (!archive.getStream()->writeInt32(value))
            return false;
        if (failHalfWay)
            return false;
        return archive.writeObject(label);
    }
    // Fills the existing object in place. A short read of the int32 returns before label is
    // touched. Otherwise the old label is released before the new one is stored, so load can run
    // on an object that already holds a text. The result comes from the archive's error state, not
    // from whether label is null.
    bool load(FArchive& archive) override {
        if (!archive.getStream()->readInt32(value))
            return false;
        if (label)
            label->dropReference();
        // The cast is unchecked, so it relies on the archive giving back a CmString or null for
        // the class name passed in.
        label = static_cast<CmString*>(archive.readObject("CmString"));
        return archive.getError() == 0;
    }
    static FObject* create() { return new Settings; }

    int32 value = 0;
    CmString* label = nullptr;
    bool failHalfWay = false;
};
// The name given here is "BinFileSettings", not the C++ class name. The factory makes a blank
// object with value 0 and no label.
MetaClass Settings::metaClass("BinFileSettings", &Settings::create, nullptr, &CmObject::metaClass);

class FNewArchiveFiles : public KestrovanTest::StandardFolders {
protected:
    // The caller owns the returned object and ends its use with dropReference. The new text's
    // first reference passes to label and is released by the destructor.
    static Settings* settings(int32 value, const char* label) {
        auto* object = new Settings;
        object->value = value;
        object->label = new CmString(label);
        return object;
    }
    // A null label reads as empty text, so a failed load shows up as an unequal comparison instead
    // of a null access.
    static std::string labelOf(Settings& object) {
        return object.label ? std::string(object.label->chars8()) : "";
    }
};

}  // namespace

TEST_F(FNewArchiveFiles, SavedObjectLoadsBackFromTheBinFileInThePreferencesFolder) {
    Settings* saved = settings(42, "fader");
    ASSERT_TRUE(FNewArchive::saveToFile("state", saved));
    // The original is released before the load, so the values compared below have to come from the
    // file.
    saved->dropReference();

    // The folder is made, the name gets the type's extension, and no
    // temporary file is left beside it.
    EXPECT_TRUE(temporary.exists("prefs/state.bin"));
    EXPECT_FALSE(temporaryLeft(temporary, "prefs"));
    EXPECT_TRUE(FNewArchive::fileExists("state"));
    // The name works as 8-bit or 16-bit text and with or without its extension; "state.bin" is not
    // turned into "state.bin.bin".
    EXPECT_TRUE(FNewArchive::fileExists(u"state.bin"));

    Settings loaded;
    ASSERT_TRUE(FNewArchive::loadFromFile("state", &loaded));
    EXPECT_EQ(42, loaded.value);
    EXPECT_EQ("fader", labelOf(loaded));
}

TEST_F(FNewArchiveFiles, LoadFallsBackToTheApplicationFolder) {
    Settings* saved = settings(7, "shipped");
    ASSERT_TRUE(FNewArchive::saveToFile("defaults", saved));
    saved->dropReference();
    ASSERT_TRUE(temporary.makeFolder("app"));
    // The save put the file in prefs, so it is moved, not copied, to app. With nothing left in
    // prefs, the load below can succeed only through the second folder.
    ASSERT_EQ(0, std::rename((temporary / "prefs/defaults.bin").c_str(),
                             (temporary / "app/defaults.bin").c_str()));

    EXPECT_FALSE(FNewArchive::fileExists("defaults"));  // existence asks folder 1 only
    Settings loaded;
    ASSERT_TRUE(FNewArchive::loadFromFile("defaults", &loaded));
    EXPECT_EQ(7, loaded.value);
    EXPECT_FALSE(FNewArchive::loadFromFile("missing", &loaded));
}

TEST_F(FNewArchiveFiles, FailedSaveKeepsTheOldFile) {
    Settings* first = settings(1, "old");
    ASSERT_TRUE(FNewArchive::saveToFile("state", first));
    first->dropReference();
    // The whole file is kept as a string, so the later comparison covers its bytes and not just
    // the loaded value.
    std::string before = temporary.read("prefs/state.bin");

    Settings* second = settings(2, "new");
    // The second save writes its int32 and then reports failure. Those first bytes must not end up
    // in state.bin, which has to go on holding value 1.
    second->failHalfWay = true;
    EXPECT_FALSE(FNewArchive::saveToFile("state", second));
    second->dropReference();

    EXPECT_EQ(before, temporary.read("prefs/state.bin"));
    EXPECT_FALSE(temporaryLeft(temporary, "prefs"));
    Settings loaded;
    ASSERT_TRUE(FNewArchive::loadFromFile("state", &loaded));
    EXPECT_EQ(1, loaded.value);
}

// A later save replaces the file it saved before.
TEST_F(FNewArchiveFiles, ASaveReplacesTheEarlierFile) {
    // Both rounds use the same file name but a different value and label, so the final load shows
    // which round the file came from.
    for (int32 value : {1, 2}) {
        Settings* object = settings(value, value == 1 ? "first" : "second");
        ASSERT_TRUE(FNewArchive::saveToFile("state", object)) << value;
        object->dropReference();
    }
    Settings loaded;
    ASSERT_TRUE(FNewArchive::loadFromFile("state", &loaded));
    EXPECT_EQ(2, loaded.value);
    EXPECT_EQ("second", labelOf(loaded));
    EXPECT_FALSE(temporaryLeft(temporary, "prefs"));
}

TEST_F(FNewArchiveFiles, LoadOfDamagedDataFails) {
    // No save has run in this test, so the folder must be made by hand before the damaged file can
    // be written into it.
    ASSERT_TRUE(temporary.makeFolder("prefs"));
    // The int32 is there, the text object's record is cut short.
    ASSERT_TRUE(temporary.write("prefs/state.bin", std::string("\0\0\0\5\xFF\xFF\xFF", 7)));
    // The file has seven bytes and the int32 takes four, which leaves three for the text object.
    // The failure therefore has to come from reading that object, through the archive's error
    // state.
    Settings loaded;
    EXPECT_FALSE(FNewArchive::loadFromFile("state", &loaded));
}

TEST_F(FNewArchiveFiles, RenamesAndRemovesButNeverOverwrites) {
    for (const char* name : {"a", "b"}) {
        // The first letter serves as the value, 97 for "a" and 98 for "b", and the name itself as
        // the label, so a file's content tells which save made it.
        Settings* object = settings(name[0], name);
        ASSERT_TRUE(FNewArchive::saveToFile(name, object));
        object->dropReference();
    }
    EXPECT_FALSE(FNewArchive::renameFile("a", "b"));
    // A fresh object is loaded here. The load's own result can be ignored because an object
    // without a label gives empty text, which differs from "b".
    EXPECT_EQ("b", [&] {
        Settings loaded;
        FNewArchive::loadFromFile("b", &loaded);
        return labelOf(loaded);
    }());

    EXPECT_TRUE(FNewArchive::renameFile("a", "c"));
    EXPECT_FALSE(FNewArchive::fileExists("a"));
    EXPECT_TRUE(temporary.exists("prefs/c.bin"));
    EXPECT_FALSE(FNewArchive::renameFile("a", "d"));  // gone

    EXPECT_TRUE(FNewArchive::removeFile("c"));
    EXPECT_FALSE(FNewArchive::fileExists("c"));
    // A second removal reports false, so the result tells whether a file was really there to
    // remove.
    EXPECT_FALSE(FNewArchive::removeFile("c"));
}

TEST_F(FNewArchiveFiles, NamesThatLeaveTheFolderAreRefused) {
    ASSERT_TRUE(temporary.makeFolder("prefs"));
    // This file lies one level above prefs, where "../outside" would lead once the extension is
    // added. It must still be there after the loop.
    ASSERT_TRUE(temporary.write("outside.bin", "x"));
    Settings* object = settings(3, "x");
    for (const char16* name : {u"", u".", u"..", u"../outside", u"sub/state", u"/tmp/state"}) {
        // The trace shows the length of the name: 0, 1, 2, 10, 9 and 10 in list order, so a 10 can
        // mean either of two names.
        SCOPED_TRACE(std::u16string(name).size());
        EXPECT_FALSE(FNewArchive::saveToFile(name, object));
        EXPECT_FALSE(FNewArchive::fileExists(name));
        EXPECT_FALSE(FNewArchive::removeFile(name));
        EXPECT_FALSE(FNewArchive::renameFile(u"state", name));
    }
    object->dropReference();
    EXPECT_TRUE(temporary.exists("outside.bin"));
}

TEST_F(FNewArchiveFiles, NothingHappensBeforeTheApplicationExists) {
    // Without an application there are no standard folders to resolve a bare name against. The
    // calls must report failure, and the save must not create prefs on the way.
    setApplication(nullptr);
    Settings* object = settings(3, "x");
    EXPECT_FALSE(FNewArchive::saveToFile("state", object));
    object->dropReference();
    EXPECT_FALSE(temporary.exists("prefs"));
    Settings loaded;
    EXPECT_FALSE(FNewArchive::loadFromFile("state", &loaded));
    EXPECT_FALSE(FNewArchive::fileExists("state"));
}
