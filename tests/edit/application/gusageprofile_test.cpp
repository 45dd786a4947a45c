// The usage profile: counting (also from two threads at once), the stored
// texts and their older form, and sending with its refusals and failures.
#include "edit/application/gusageprofile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "containers/fattributes.h"
#include "editingapplication.h"
#include "gui/controls/ghtmlbrowser.h"
#include "support/recordingurlopener.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The tests record uses through the application, which keeps one count for each pair of group and
// name, and follow the counts into stored text, into the profile file and into a mail link.
// Sending is refused below a minimum of entries and actions; when it succeeds, the file takes its
// sent name and the counts are cleared, and when it fails, they stay. Entries returned by
// copyUsageEntries carry references that the caller has to drop. Profiling is switched on for
// every test, because nothing is counted while it is off.
class UsageProfileTest : public EditingApplicationFixture {
protected:
    void SetUp() override {
        EditingApplicationFixture::SetUp();
        application->setUsageProfiling(true);
        GApplication::setUsageProfileAddress(u"");
    }
    void TearDown() override {
        if (GHTMLBrowser::instance) {
            GHTMLBrowser::instance->dropReference();
            GHTMLBrowser::instance = nullptr;
        }
        EditingApplicationFixture::TearDown();
    }
    // The entries as "group/name=count".
    std::vector<std::string> entries() {
        std::vector<std::string> out;
        for (UsageProfile* entry : application->copyUsageEntries()) {
            out.push_back(entry->group + "/" + entry->name + "=" + std::to_string(entry->count));
            // Each copied entry is released once its text has been built.
            entry->dropReference();
        }
        return out;
    }
    // A file in the settings folder.
    std::string settings(const std::string& file) {
        std::string base = posixOf(UController::getPreferencesFolder());
        // Adds a slash only where the folder does not end with one. The test for empty comes
        // first, because back() must not be called on an empty string.
        return base + (base.empty() || base.back() != '/' ? "/" : "") + file;
    }
    // Splits the total over five entries: four get 1 use each and n0 the rest, so 19 gives 15, 1,
    // 1, 1 and 1. The total must be at least 5, or n0 gets no use and is not recorded.
    void recordFiveEntries(int32 total) {
        for (int32 i = 0; i < 5; i++)
            application->recordUsage("Group", ("n" + std::to_string(i)).c_str(),
                                     i == 0 ? total - 4 : 1);
    }
};

TEST_F(UsageProfileTest, UsesAreCountedByGroupAndNameOnlyWhileProfilingAndSaturateOnPurpose) {
    for (int i = 0; i < 3; i++) application->recordUsage("GCommandFire-Edit", "Undo", 1);
    // A count of 0 and a null name are both ignored, so neither this call nor the next leaves a
    // trace in the result.
    application->recordUsage("GCommandFire-Edit", "Undo", 0);
    application->recordUsage("GCommandFire-Edit", nullptr, 1);
    // The same name in another group is an entry of its own.
    application->recordUsage("GCommandFire-File", "Undo", 2);
    // An overflowing sum saturates instead of keeping the old count.
    application->recordUsage("GCommandFire-Edit", "Undo", INT32_MAX);
    EXPECT_EQ(entries(), (std::vector<std::string>{"GCommandFire-Edit/Undo=2147483647",
                                                   "GCommandFire-File/Undo=2"}))
        << "a sum past the largest count stays at the largest";
    // Switching off stops the counting but keeps the two entries made so far.
    application->setUsageProfiling(false);
    application->recordUsage("Other", "x", 1);
    EXPECT_EQ(entries().size(), 2u);
}

// A suite name of its own lets the threaded test be selected or left out by a filter.
class UsageProfileThreaded : public UsageProfileTest {};

TEST_F(UsageProfileThreaded, TwoThreadsCountEveryUse) {
    // Both threads add to one common entry, where a lost update would show as less than 4000, and
    // each to an entry of its own, so that entries are also created side by side.
    auto count = [this](const char* name) {
        for (int i = 0; i < 2000; i++) {
            application->recordUsage("Shared", "both", 1);
            application->recordUsage("Own", name, 1);
        }
    };
    std::thread first(count, "first"), second(count, "second");
    // Both threads must have ended before the counts are read.
    first.join();
    second.join();
    std::vector<std::string> counted = entries();
    // Which thread makes its entry first is left to chance, so the texts are sorted before
    // comparing.
    std::sort(counted.begin(), counted.end());
    EXPECT_EQ(counted,
              (std::vector<std::string>{"Own/first=2000", "Own/second=2000", "Shared/both=4000"}));
}

TEST_F(UsageProfileTest, TheStoredTextsReadBackAndTheOlderFormIsAccepted) {
    application->recordUsage("GCommandFire-Edit", "Undo", 3);
    Held<FAttributes> attributes(new FAttributes);
    {
        // The profiler is given a pointer to this list, so the list and its entries have to
        // outlive the saving; the references are dropped only after that.
        std::vector<UsageProfile*> list = application->copyUsageEntries();
        UsageProfiler profiler(&list);
        ASSERT_TRUE(profiler.saveAttributes(*attributes));
        for (UsageProfile* entry : list) entry->dropReference();
    }
    String stored;
    ASSERT_TRUE(attributes->getNextString("Profiles", stored));
    EXPECT_EQ(text8(stored), "GCommandFire-Edit-//A//-Undo-//B//-3");
    EXPECT_EQ(attributes->getIntValue("Total Actions"), 3);

    // A stored text and what parse must make of it. Both separators have an older form, "///", and
    // the two may be mixed. An empty group or name is refused, a count that is no number reads as
    // 0, and 4294967297, which is 2 to the power of 32 plus 1, keeps its low 32 bits and reads as
    // 1.
    struct Case {
        const char* text;
        bool read;
        const char *group, *name;
        int32 count;
    } cases[] = {
        {"GCommandFire-Edit-//A//-Undo-//B//-3", true, "GCommandFire-Edit", "Undo", 3},
        {"Group///Name///7", true, "Group", "Name", 7},
        {"Group-//A//-Name///x", true, "Group", "Name", 0},
        {"-//A//-x-//B//-1", false, "", "", 0},
        {"Group-//A//--//B//-1", false, "", "", 0},
        {"no separators", false, "", "", 0},
        {"G-//A//-N-//B//-4294967297", true, "G", "N", 1},
    };
    for (const Case& c : cases) {
        std::string group, name;
        // Starting at -1 shows that an expected 0 was really written by parse.
        int32 count = -1;
        EXPECT_EQ(UsageProfiler::parse(String(c.text), group, name, count), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(group, c.group);
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(count, c.count) << c.text;
        }
    }
}

TEST_F(UsageProfileTest, TheProfileFileRoundTrips) {
    application->recordUsage("G", "a", 5);
    application->recordUsage("G", "b", 1);
    ASSERT_TRUE(application->saveUsageProfile());
    Held<EditingApplication> second(new EditingApplication);
    // Profiling is a setting of each application object, so the second one has to be switched on
    // as well.
    second->setUsageProfiling(true);
    ASSERT_TRUE(second->loadUsageProfile());
    std::vector<UsageProfile*> read = second->copyUsageEntries();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->name + std::to_string(read[0]->count), "a5");
    for (UsageProfile* entry : read) entry->dropReference();
    second.reset();
    // With the second application released, the fixture's own is made the current one again before
    // TearDown runs.
    Kestrovan::setApplication(application);
}

TEST_F(UsageProfileTest, SendingNeedsFiveEntriesAndTwentyActions) {
    RecordingUrlOpener opener;
    GHTMLBrowser::instance = new GHTMLBrowser(0);
    // Five entries satisfy the first minimum, so the refusal can only come from the 19 actions,
    // one short of 20.
    recordFiveEntries(19);
    EXPECT_FALSE(application->sendUsageProfile());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].find("less than 20"), std::string::npos);
    EXPECT_EQ(entries().size(), 5u);
    EXPECT_TRUE(opener.opened.empty());

    // One more use makes exactly 20, which is enough.
    application->recordUsage("Group", "n0", 1);
    EXPECT_TRUE(application->sendUsageProfile());
    EXPECT_TRUE(entries().empty());
    struct stat info;
    // stat returns 0 for a file that exists: the profile is now found under its sent name and no
    // longer under the old one.
    EXPECT_EQ(stat((settings("Sent Usage Profile.xml")).c_str(), &info), 0);
    EXPECT_NE(stat((settings("Usage Profile.xml")).c_str(), &info), 0);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.last(),
              "mailto:?subject=" + text8(UApplication::applicationName()) + "&body=");
}

TEST_F(UsageProfileTest, AFailedRenameKeepsTheCountsAndSendsNothing) {
    RecordingUrlOpener opener;
    GHTMLBrowser::instance = new GHTMLBrowser(0);
    // 30 actions in five entries pass both minimums, so the failure below comes from the rename.
    recordFiveEntries(30);
    // A folder of the sent name cannot be removed as a file: the rename
    // cannot take its place.
    ASSERT_TRUE(application->saveUsageProfile());
    // mkdir creates no parent folders, so this has to follow the save, which writes into the
    // settings folder.
    ASSERT_EQ(mkdir(settings("Sent Usage Profile.xml").c_str(), 0700), 0);
    // The file inside keeps the folder from being removed, as an empty one could be.
    FILE* inside = std::fopen(settings("Sent Usage Profile.xml/inside").c_str(), "w");
    ASSERT_NE(inside, nullptr);
    std::fclose(inside);
    EXPECT_FALSE(application->sendUsageProfile());
    // Nothing is lost by the failure: all five entries stay for a later attempt, and the user gets
    // one alert.
    EXPECT_EQ(entries().size(), 5u);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_EQ(alerts().size(), 1u);
}

}  // namespace
