/*
 * Runs the pool of named, versioned default groups at three levels: in memory, through an
 * attribute tree, and through XML files under a temporary preferences folder. A pool setter
 * creates the group it names, and groups keep typed values that can be read back as another type.
 * Loading and saving hinge on applyLoadedData: it hands stored state to the auto savers, runs the
 * load hooks and marks the pool loaded, and a save before it is refused. The file tests therefore
 * fill or load a pool, apply, and only then save. Hooks and the alert callback belong to the
 * process, so their tests record calls in static storage.
 */
#include "storage/fdefaults.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "components/fmessenger.h"
#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "storage/fxmlarchive.h"
#include "support/standardfolders.h"

using namespace Kestrovan;

namespace {

// A pool of the test's own, so that the process's pool stays untouched.
class FDefaultPoolTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so no group, saver or loaded mark
    // carries over from one test to the next.
    FDefaultPool pool;
};

// --- Groups -----------------------------------------------------------------------

TEST_F(FDefaultPoolTest, GettingFromAMissingGroupMakesItEmpty) {
    // The 7 is there to show that a failed get leaves the caller's variable alone, so callers can
    // preset their fallback value.
    int32 value = 7;
    EXPECT_FALSE(pool.getInt("Window Manager", "Left", &value));
    EXPECT_EQ(7, value);
    // The lookup passes false for create, so it can find the group only because the failed get
    // above has made it, with version 0 and no values.
    FDefaults* group = pool.getGroup("Window Manager", 0, false);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(0, group->getVersion());
    EXPECT_FALSE(group->hasValues());
}

TEST_F(FDefaultPoolTest, AnotherVersionDropsTheStoredGroup) {
    // The group is first made with version 2. The pool's plain setter below works on version 0, so
    // it drops this group with its "Old" value and starts a new one. The pointer old must not be
    // used after that.
    FDefaults* old = pool.getGroup("GApplication", 2, true);
    old->setInt("Old", 1);
    EXPECT_EQ(1, pool.setInt("GApplication", "New", 5));
    FDefaults* group = pool.getGroup("GApplication", 0, false);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(0, group->getVersion());
    // For a missing key the result pointer may be null; the return value alone tells that there is
    // nothing.
    EXPECT_FALSE(group->getInt("Old", nullptr));
    EXPECT_EQ(5, group->getIntValue("New"));
    // The count stays at one because the new version takes the place of the old one; two versions
    // of a name do not exist side by side.
    EXPECT_EQ(1, pool.getGroups().getCount());

    // Also a lookup without create discards it.
    pool.getGroup("Other", 3, true);
    // Asking for version 0 finds version 3, answers null and still removes the group. The count
    // below is back to one, for GApplication.
    EXPECT_EQ(nullptr, pool.getGroup("Other", 0, false));
    EXPECT_EQ(1, pool.getGroups().getCount());
}

TEST_F(FDefaultPoolTest, NamesMatchWithCaseAndSortWithout) {
    pool.getGroup("beta", 0, true);
    pool.getGroup("Alpha", 0, true);
    pool.getGroup("BETA", 0, true);
    ASSERT_EQ(3, pool.getGroups().getCount());
    // "Alpha" was added second and is found at index 0, so the list is kept sorted and not in the
    // order of adding.
    EXPECT_STREQ("Alpha", static_cast<FDefaults*>(pool.getGroups().at(0))->getName().chars8());
    EXPECT_NE(pool.getGroup("beta", 0, false), pool.getGroup("BETA", 0, false));
    // An empty or null name gets no group, even though create is true here.
    EXPECT_EQ(nullptr, pool.getGroup("", 0, true));
    EXPECT_EQ(nullptr, pool.getGroup(nullptr, 0, true));
}

TEST_F(FDefaultPoolTest, RemovesOnlyTheGroupOfThatVersion) {
    pool.getGroup("Default Paths", 1, true);
    // Removing with the wrong version leaves the group alone, whereas getGroup with the wrong
    // version discards it.
    pool.removeGroup("Default Paths", 0);
    EXPECT_EQ(1, pool.getGroups().getCount());
    pool.removeGroup("Default Paths", 1);
    EXPECT_EQ(0, pool.getGroups().getCount());
}

TEST(FDefaults, TypedValues) {
    FDefaults group("UCrossHairCursor");
    // The value is 4294967297. Read as 32 bits it keeps just its low half, which is 1; the 64-bit
    // getter returns it whole.
    group.setInt64("Big", (int64(1) << 32) + 1);
    EXPECT_EQ(1, group.getIntValue("Big"));
    EXPECT_EQ((int64(1) << 32) + 1, group.getInt64Value("Big"));
    // Stored as 32 bits and read as 64, so the sign must be extended: -3 may not turn into
    // 4294967293.
    group.setInt("Negative", -3);
    EXPECT_EQ(-3, group.getInt64Value("Negative"));
    // 1.5 has an exact binary form, so the comparison below needs no tolerance.
    group.setFloat("Scale", 1.5);
    double scale = 0;
    EXPECT_TRUE(group.getFloat("Scale", &scale));
    EXPECT_EQ(1.5, scale);
    EXPECT_EQ(0.0, group.getFloatValue("Missing"));
    // The two text widths are interchangeable: what was stored with 8 bits is converted when read
    // with 16.
    group.setString8("Name", "eight");
    EXPECT_EQ(std::u16string(u"eight"), group.getString16("Name"));
    group.setText("Wide", u"w\u00e9");
    EXPECT_EQ(std::u16string(u"w\u00e9"), group.getText("Wide"));
    // A missing text is null and not an empty string, while a missing number reads as zero.
    // Callers must check texts before using them.
    EXPECT_EQ(nullptr, group.getString8("Missing"));
    EXPECT_EQ(nullptr, group.getString16("Missing"));

    // Numbers stored as text read as numbers.
    group.setText("Count", u"42");
    EXPECT_EQ(42, group.getIntValue("Count"));

    // The answer is the number of values removed, so a second call for the same key gives 0 and is
    // no error.
    EXPECT_EQ(1, group.removeKey("Count"));
    EXPECT_EQ(0, group.removeKey("Count"));
}

TEST(FDefaults, IfMissingSettersKeepWhatIsThere) {
    FDefaults group("G");
    group.setText("Key", u"text");
    // The IfMissing setters look only at whether the key is there, not at the kind of its value. A
    // text under "Key" therefore also holds off the integer and float setters. They answer 0 when
    // they leave the value alone and 1 when they store.
    EXPECT_EQ(0, group.setIntIfMissing("Key", 5));
    EXPECT_EQ(0, group.setInt64IfMissing("Key", 5));
    EXPECT_EQ(0, group.setFloatIfMissing("Key", 5));
    EXPECT_EQ(0, group.setString8IfMissing("Key", "x"));
    EXPECT_EQ(0, group.setTextIfMissing("Key", u"x"));
    EXPECT_EQ(std::u16string(u"text"), group.getString16("Key"));
    EXPECT_EQ(1, group.setIntIfMissing("Other", 5));
    EXPECT_EQ(5, group.getIntValue("Other"));
}

TEST(FDefaults, ObjectsAreOwnedAndCloned) {
    FDefaults group("Objects");
    // The group takes over the new string, so the test does not release it. The pointer read back
    // below is borrowed from the group and ends with the value.
    EXPECT_EQ(1, group.setObject("Name", new CmString("held")));
    CmObject* held = group.getObject("Name", CmString::kClassName);
    ASSERT_NE(nullptr, held);
    // The class name acts as a filter: the object exists, but it is no FAttributes, so the answer
    // is null.
    EXPECT_EQ(nullptr, group.getObject("Name", FAttributes::kClassName));

    group.setInt("Int", 3);
    Held<FDefaults> copy(group.clone());
    EXPECT_EQ(3, copy->getIntValue("Int"));
    EXPECT_TRUE(copy->isEqual(&group));
    // This group has no values at all and still equals the filled one: comparison goes by the name
    // alone and ignores case. Pool lookup is stricter and keeps "beta" and "BETA" apart.
    FDefaults upper("OBJECTS");
    EXPECT_TRUE(upper.isEqual(&group));
    EXPECT_EQ(0, upper.compare(&group));

    // Storing null removes the value under that name.
    group.setObject("Name", nullptr);
    EXPECT_EQ(nullptr, group.getObject("Name", nullptr));
}

TEST_F(FDefaultPoolTest, UnknownValues) {
    EXPECT_EQ(1, pool.setUnknown("G", "Object", static_cast<CmObject*>(new CmString("x"))));
    EXPECT_NE(nullptr, pool.getUnknown("G", "Object"));
    // Null removes the value, and the answer is 0 because nothing was stored.
    EXPECT_EQ(0, pool.setUnknown("G", "Object", nullptr));
    EXPECT_EQ(nullptr, pool.getUnknown("G", "Object"));
}

TEST_F(FDefaultPoolTest, AClosedPoolHandsOutNothing) {
    pool.setInt("G", "Key", 1);
    // Closing drops the groups for good. Setters, which would otherwise create their group again,
    // now answer 0, and getters answer false or null, so late callers need no check of their own.
    // The output variables below exist only to be passed in.
    pool.close();
    int32 value = 0;
    int64 wide = 0;
    double number = 0;
    EXPECT_EQ(0, pool.getGroups().getCount());
    EXPECT_EQ(0, pool.setInt("G", "Key", 1));
    EXPECT_FALSE(pool.getInt("G", "Key", &value));
    EXPECT_EQ(0, pool.setInt64("G", "Key", 1));
    EXPECT_FALSE(pool.getInt64("G", "Key", &wide));
    EXPECT_EQ(0, pool.setFloat("G", "Key", 1));
    EXPECT_FALSE(pool.getFloat("G", "Key", &number));
    EXPECT_EQ(0, pool.setString8("G", "Key", "x"));
    EXPECT_EQ(nullptr, pool.getString8("G", "Key"));
    EXPECT_EQ(0, pool.setString16("G", "Key", u"x"));
    EXPECT_EQ(nullptr, pool.getString16("G", "Key"));
    EXPECT_EQ(0, pool.setText("G", "Key", u"x"));
    EXPECT_EQ(nullptr, pool.getText("G", "Key"));
    EXPECT_EQ(0, pool.setUnknown("G", "Key", nullptr));
    EXPECT_EQ(nullptr, pool.getUnknown("G", "Key"));
    EXPECT_EQ(0, pool.setObject("G", "Key", nullptr, 0));
    EXPECT_EQ(nullptr, pool.getObject("G", "Key", nullptr, 0));
}

// --- Stored layout ----------------------------------------------------------------

// An auto saver that keeps one number.
class CounterSaver : public CmObject {
    FCLASS(CounterSaver, CmObject)

public:
    bool saveAttributes(FAttributes& attributes) override {
        // Written with 64 bits but read back by loadAttributes with getInt32, so the tree has to
        // serve both widths.
        attributes.setInt64("Count", count);
        return true;
    }
    bool loadAttributes(FAttributes& attributes) override {
        return attributes.getInt32("Count", count);
    }
    // Zero stands for "nothing loaded yet" in the round trip test, which therefore saves a
    // different number.
    int32 count = 0;
};

TEST_F(FDefaultPoolTest, EmptyGroupsAndNoSaversWriteAnEmptyTree) {
    pool.getGroup("Empty", 0, true);
    Held<FAttributes> tree(new FAttributes);
    EXPECT_TRUE(pool.saveAttributes(*tree));
    // A group without values is not written, and with nothing to list the list itself is left out
    // of the tree, not stored empty. The save still counts as a success.
    EXPECT_FALSE(tree->contains("Entries"));
    EXPECT_FALSE(tree->contains("AutoSavers"));
}

TEST_F(FDefaultPoolTest, TreeRoundTripKeepsGroupsVersionsAndSaverState) {
    pool.setInt("A", "Int", -4);
    pool.getGroup("Versioned", 3, true)->setText("Text", u"t\u00fcr");
    CounterSaver saver;
    saver.count = 11;
    pool.addAutoSaver(&saver);
    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(pool.saveAttributes(*tree));
    // Two groups give two entries; the saver's state is not counted among them.
    EXPECT_EQ(2, tree->getListCount("Entries"));

    FDefaultPool other;
    CounterSaver restored;
    // The saver is registered before the load. Loading only keeps its state in the pool, and
    // applyLoadedData passes it on, so the count goes from 0 to 11 there.
    other.addAutoSaver(&restored);
    ASSERT_TRUE(other.loadAttributes(*tree));
    EXPECT_EQ(0, restored.count);  // only once the data is applied
    EXPECT_TRUE(other.applyLoadedData());
    EXPECT_EQ(11, restored.count);
    // The version must be 3 here as well; any other would discard the loaded group instead of
    // finding it.
    FDefaults* versioned = other.getGroup("Versioned", 3, false);
    ASSERT_NE(nullptr, versioned);
    EXPECT_EQ(std::u16string(u"t\u00fcr"), versioned->getString16("Text"));
    int32 value = 0;
    EXPECT_TRUE(other.getInt("A", "Int", &value));
    EXPECT_EQ(-4, value);
}

std::vector<int>& hookCalls() {
    // The hooks capture nothing, so they need a place they can reach without a context. A static
    // inside the function is built at its first use and lives on for hooks run by later tests.
    static std::vector<int> calls;
    return calls;
}

TEST_F(FDefaultPoolTest, ApplyingRunsTheLoadHooksAndMarksLoaded) {
    // The hook lists are the process's; each test adds its own hooks once.
    static bool added = false;
    // Without this flag a repeated run in one process would add the hooks again, and each would be
    // called twice.
    if (!added) {
        FDefaultPool::addLoadHook([] { hookCalls().push_back(1); });
        FDefaultPool::addLoadHook([] { hookCalls().push_back(2); });
        added = true;
    }
    // Once added, the hooks run for other tests' pools too, so earlier calls are cleared away
    // first.
    hookCalls().clear();
    EXPECT_FALSE(pool.isLoaded());
    EXPECT_TRUE(pool.applyLoadedData());
    EXPECT_TRUE(pool.isLoaded());
    // Stops the test before the two index reads below if the hooks did not both run.
    ASSERT_GE(hookCalls().size(), 2u);
    // Hooks run in the order in which they were added.
    EXPECT_EQ(1, hookCalls()[0]);
    EXPECT_EQ(2, hookCalls()[1]);
}

// --- Interfaces -----------------------------------------------------------------

TEST(FDefaultPoolInterfaces, TheProcessPoolAnswersItsThreeIds) {
    FDefaultPool* global = FDefaultPool::instance();
    ASSERT_NE(nullptr, global);
    // The process's pool is not counted: adding and dropping a reference both answer 1. That is
    // why the loop below releases neither the interface nor the object it gets.
    EXPECT_EQ(1, global->addReference());
    EXPECT_EQ(1, global->dropReference());
    for (const FUID* id : {&IDefaultPool::iid, &IDefaultPool2::iid, &IDefaultPool3::iid}) {
        void* face = nullptr;
        ASSERT_EQ(kResultOk, global->getInterface(*id, &face));
        // One address serves all three ids, that of the IDefaultPool3 base, so the void pointer
        // can be compared with it directly.
        EXPECT_EQ(static_cast<IDefaultPool3*>(global), face);
        // For these ids the factory does not build anything; it hands out the one pool of the
        // process.
        FObject* made = ClassFactory::instance()->createByCID(id->bytes());
        EXPECT_EQ(static_cast<FObject*>(global), made);
    }
    IPlugDefaults* plug = nullptr;
    // The process's pool must not pass for a plug-in's pool, so this id is refused.
    EXPECT_NE(kResultOk, global->getInterface(IPlugDefaults::iid, reinterpret_cast<void**>(&plug)));
}

TEST(FDefaultPoolInterfaces, APlugInPoolIsCounted) {
    // With this id the factory makes a new, counted object. It holds three references by the end:
    // one from its making and one from each of the two interface queries, hence the three drops.
    FObject* made = ClassFactory::instance()->createByCID(IPlugDefaults::iid.bytes());
    ASSERT_NE(nullptr, made);
    IPlugDefaults* plug = nullptr;
    ASSERT_EQ(kResultOk, made->getInterface(IPlugDefaults::iid, reinterpret_cast<void**>(&plug)));
    IDefaultPool3* pool = nullptr;
    ASSERT_EQ(kResultOk, made->getInterface(IDefaultPool3::iid, reinterpret_cast<void**>(&pool)));
    EXPECT_EQ(1, pool->setInt("G", "K", 2));
    pool->dropReference();
    plug->dropReference();
    made->dropReference();
}

// --- Files ------------------------------------------------------------------------

class FDefaultPoolFiles : public KestrovanTest::StandardFolders {
protected:
    // Saving tells the file system's listeners through the messenger; those
    // notes are delivered before the next test.
    void TearDown() override {
        // Repeats until nothing is waiting, so notes posted while others are delivered go out as
        // well.
        while (FMessenger::instance()->hasPosted(nullptr, nullptr))
            FMessenger::instance()->dispatchPosted();
        // The base class cleans up last, so the notes are delivered while its folders are still
        // set up.
        StandardFolders::TearDown();
    }
    std::string defaultsFile() { return temporary / "prefs/Defaults.xml"; }
    static bool exists(const std::string& path) {
        // Any kind of entry counts as existing, a folder as well as a file.
        struct stat status;
        return stat(path.c_str(), &status) == 0;
    }
};

TEST_F(FDefaultPoolFiles, SavingBeforeApplyingWritesNothing) {
    FDefaultPool pool;
    pool.setInt("G", "K", 1);
    // The refusal keeps a pool that was never loaded from overwriting the user's stored defaults.
    EXPECT_FALSE(pool.save(true));
    EXPECT_FALSE(exists(defaultsFile()));
}

TEST_F(FDefaultPoolFiles, SavingAnswersFalseWhenTheFileWasNotWritten) {
    // A file where the preferences folder should be: no folder can be made.
    std::ofstream(temporary / "prefs") << "in the way";
    FDefaultPool pool;
    pool.setInt("G", "K", 1);
    // Applied first, so that the false below comes from the failed write and not from the refusal
    // to save an unapplied pool.
    ASSERT_TRUE(pool.applyLoadedData());
    EXPECT_FALSE(pool.save(false));
    EXPECT_FALSE(exists(defaultsFile()));
    // The file in the way must survive unchanged; the save may not delete it to make room for a
    // folder.
    std::ifstream kept(temporary / "prefs");
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "in the way");
}

// Writes a pool of every kind of value; a fresh process reads it back.
void fillPool(FDefaultPool& pool) {
    pool.setInt("Ports", "In", 3);
    // 2^40 + 9 needs more than 32 bits; a file form that cut it to 32 would bring back 9.
    pool.setInt64("Ports", "Big", (int64(1) << 40) + 9);
    // 0.25 is exact in binary, so it can be compared for equality after the trip through text.
    pool.setFloat("Window Manager", "Scale", 0.25);
    pool.setString8("Default Paths", "Eight", "/tmp/a b");
    pool.setText("Default Paths", "Global Default", u"/home/\u00e9t\u00e9/");
    pool.getGroup("Versioned", 4, true)->setInt("V", 40);
}

void expectFilled(FDefaultPool& pool) {
    int32 in = 0;
    EXPECT_TRUE(pool.getInt("Ports", "In", &in));
    EXPECT_EQ(3, in);
    int64 big = 0;
    EXPECT_TRUE(pool.getInt64("Ports", "Big", &big));
    EXPECT_EQ((int64(1) << 40) + 9, big);
    double scale = 0;
    EXPECT_TRUE(pool.getFloat("Window Manager", "Scale", &scale));
    EXPECT_EQ(0.25, scale);
    EXPECT_STREQ("/tmp/a b", pool.getString8("Default Paths", "Eight"));
    EXPECT_EQ(std::u16string(u"/home/\u00e9t\u00e9/"),
              pool.getString16("Default Paths", "Global Default"));
    // Version 4 must have been stored with the group: had it come back as 0, this lookup would
    // discard it and answer null.
    FDefaults* versioned = pool.getGroup("Versioned", 4, false);
    ASSERT_NE(nullptr, versioned);
    EXPECT_EQ(40, versioned->getIntValue("V"));
}

TEST_F(FDefaultPoolFiles, SavedPoolLoadsInAFreshProcess) {
    // The test runs in two processes. The parent finds no such variable, writes the file and
    // starts its own program again with the variable set; the child takes the branch below and
    // only reads. Nothing left in the parent's memory can thus stand in for the file.
    const char* child = std::getenv("KESTROVAN_DEFAULTS_CHILD");
    if (child) {
        // The child: the preferences folder of the parent holds the file.
        KestrovanTest::preferencesFolder().setFromPosixPath(child);
        FDefaultPool pool;
        ASSERT_TRUE(pool.load());
        ASSERT_TRUE(pool.applyLoadedData());
        expectFilled(pool);
        return;
    }
    FDefaultPool pool;
    fillPool(pool);
    // Adds a group without values, which must not disturb the file for the reader.
    pool.getGroup("Empty", 0, true);
    ASSERT_TRUE(pool.applyLoadedData());
    ASSERT_TRUE(pool.save(false));
    ASSERT_TRUE(exists(defaultsFile()));
    struct stat status;
    ASSERT_EQ(0, stat(defaultsFile().c_str(), &status));
    // Only the owner may read and write the file.
    EXPECT_EQ(0600u, status.st_mode & 0777);

    // The program is found through the parent's process number, since "self" in that path would
    // mean the shell or the child. The quotes keep a folder name with spaces in one piece, and the
    // filter limits the child to this test.
    std::string command = "KESTROVAN_DEFAULTS_CHILD='" + (temporary / "prefs") + "' /proc/" +
                          std::to_string(getpid()) +
                          "/exe --gtest_filter=FDefaultPoolFiles.SavedPoolLoadsInAFreshProcess"
                          " > /dev/null 2>&1";
    // The child's status is 0 only if its checks passed. Its output is thrown away, so a failure
    // there shows here as a bare number.
    EXPECT_EQ(0, std::system(command.c_str()));
}

TEST_F(FDefaultPoolFiles, LongWideEscapedAndNonUtf8DefaultsReadBack) {
    // Each of these is written longer than a token of the XML reader: 2,100
    // letters, 700 CJK characters, 450 "&", a key of 342 bytes 0xFF and 8-bit
    // values that are no UTF-8.
    const std::u16string letters(2100, u'a');
    // This letter takes three bytes in UTF-8, so 700 of them make 2,100. Each "&" below grows to
    // the five characters of "&amp;" when escaped, so 450 make 2,250.
    const std::u16string cjk(700, u'\u6f22');
    const std::u16string ampersands(450, u'&');
    const std::string highKey(342, '\xff');
    const std::string highValue(2100, '\xe9');
    {
        // The writing pool ends with this block, so what is read below can come only from the
        // file.
        FDefaultPool pool;
        pool.setText("Texts", "Letters", letters.c_str());
        pool.setText("Texts", "CJK", cjk.c_str());
        pool.setText("Texts", "Amps", ampersands.c_str());
        pool.setString8("Texts", highKey.c_str(), "caf\xe9");
        pool.setString8("Texts", "High", highValue.c_str());
        pool.setText(highKey.c_str(), "Group named by high bytes", cjk.c_str());
        ASSERT_TRUE(pool.applyLoadedData());
        ASSERT_TRUE(pool.save(false));
    }
    FDefaultPool pool;
    ASSERT_TRUE(pool.load());
    ASSERT_TRUE(pool.applyLoadedData());
    const char16* text = pool.getString16("Texts", "Letters");
    // A lost text comes back as null, which a string cannot be compared with. The substitute turns
    // that into an ordinary mismatch report instead of a crash.
    EXPECT_EQ(letters, text ? text : u"<none>");
    text = pool.getString16("Texts", "CJK");
    EXPECT_EQ(cjk, text ? text : u"<none>");
    text = pool.getString16("Texts", "Amps");
    EXPECT_EQ(ampersands, text ? text : u"<none>");
    const char* narrow = pool.getString8("Texts", highKey.c_str());
    EXPECT_EQ("caf\xe9", std::string(narrow ? narrow : "<none>"));
    narrow = pool.getString8("Texts", "High");
    EXPECT_EQ(highValue, std::string(narrow ? narrow : "<none>"));
    text = pool.getString16(highKey.c_str(), "Group named by high bytes");
    EXPECT_EQ(cjk, text ? text : u"<none>");
}

TEST_F(FDefaultPoolFiles, SaveHooksRunWhenAsked) {
    // Hooks outlive the test that adds them, so the counter and the flag are static too.
    static int saved = 0;
    static bool added = false;
    if (!added) {
        FDefaultPool::addSaveHook([] { saved++; });
        added = true;
    }
    FDefaultPool pool;
    pool.applyLoadedData();
    // Other saves may have moved the counter already, so only the difference across each call is
    // checked.
    int before = saved;
    pool.save(false);
    EXPECT_EQ(before, saved);
    pool.save(true);
    EXPECT_EQ(before + 1, saved);
}

TEST_F(FDefaultPoolFiles, APlugInPoolUsesItsOwnFile) {
    Held<FPlugDefaults> plug(new FPlugDefaults);
    plug->setInt("G", "K", 12);
    // The first name picks the file, with ".xml" added, and the second the root element. A
    // plug-in's pool saves at once, without applyLoadedData.
    ASSERT_TRUE(plug->save(u"PlugSettings", "PlugRoot"));
    EXPECT_TRUE(exists(temporary / "prefs/PlugSettings.xml"));
    Held<FPlugDefaults> other(new FPlugDefaults);
    // The root's name must match, or the load fails. The same object can then load again with the
    // right name.
    EXPECT_FALSE(other->load(u"PlugSettings", "WrongRoot"));
    ASSERT_TRUE(other->load(u"PlugSettings", "PlugRoot"));
    EXPECT_EQ(12, other->getGroup("G", 0, false)->getIntValue("K"));
}

// The notice is a plain function pointer that carries no state, so recordAlert leaves the texts
// here for the test.
std::vector<std::string> shownAlerts;

void recordAlert(const char16* text) {
    shownAlerts.push_back(String(text).chars8());
}

TEST_F(FDefaultPoolFiles, ADamagedFileIsKeptByTheNextSaveAndTheUserToldOnce) {
    ASSERT_TRUE(std::filesystem::create_directories(temporary / "prefs"));
    // The text breaks off inside a quoted attribute, so no XML reader can finish it.
    const std::string damaged = "<?xml version=\"1.0\"?>\r<Defaults>\r<list name=\"Gr";
    std::ofstream(defaultsFile()) << damaged;
    shownAlerts.clear();
    gSettingsFileNotice = &recordAlert;
    FDefaultPool pool;
    EXPECT_FALSE(pool.load());
    // A failed load does not block applying, and applying is what allows the saves below.
    ASSERT_TRUE(pool.applyLoadedData());
    pool.setInt("G", "K", 5);
    // The first save puts the damaged file aside under another name and writes a new one. The
    // second finds a sound file, so it neither sets anything aside nor alerts the user again.
    ASSERT_TRUE(pool.save(false));
    ASSERT_TRUE(pool.save(false));
    gSettingsFileNotice = nullptr;

    std::ifstream kept(temporary / "prefs/Defaults.damaged");
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    // The kept copy must match the damaged file byte for byte.
    EXPECT_EQ(damaged, text);
    ASSERT_EQ(1u, shownAlerts.size());
    EXPECT_NE(std::string::npos, shownAlerts[0].find("\"Defaults.damaged\""));
    FDefaultPool reread;
    ASSERT_TRUE(reread.load());
}

TEST_F(FDefaultPoolFiles, AFailedLoadLeavesThePoolAsItWas) {
    FDefaultPool pool;
    pool.setInt("Kept", "K", 1);
    ASSERT_TRUE(std::filesystem::create_directories(temporary / "prefs"));
    // This file is well formed but its root is "Other" and not "Defaults", so the load is refused
    // for its content, not its syntax.
    std::ofstream(defaultsFile()) << "<?xml version=\"1.0\"?>\r<Other>\r</Other>\r";
    EXPECT_FALSE(pool.load());
    // The earlier value is still there, so a load may not clear the pool before it knows that the
    // file is good.
    EXPECT_EQ(1, pool.getGroup("Kept", 0, false)->getIntValue("K"));
}

}  // namespace
