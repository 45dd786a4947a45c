// The uploader's settings files as its user meets them: one that cannot be
// read (or is no file, or lies behind another user's link) is told when the
// program starts, once, by its path, and kept as "Defaults.damaged" when the
// program quits (never what another user's link names); a save at quit that fails is
// told with the file and the system's reason; a second Ctrl+C during the
// save at quit lets the file being saved finish and skips the rest. Each run of the application
// object is a fresh child of this program, as the process's defaults pool
// and studio are made once; the child checks what it left on the disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/pulsarbrickapp.h"
#include "app/quitsignals.h"
#include "base/onetimeprocedure.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "storage/fdefaults.h"
#include "storage/fxmlarchive.h"
#include "support/childdeadline.h"
#include "support/deadline.h"
#include "support/forwardingfilesystem.h"
#include "support/freshprocess.h"
#include "support/privilegedsetup.h"
#include "support/recordedalerts.h"
#include "support/temporaryfolder.h"
#include "support/unprivilegeduser.h"

using namespace Kestrovan;
using KestrovanTest::gAlerts8;
using KestrovanTest::TemporaryFolder;

namespace {

constexpr const char* kFolder = "Pulsarbrick Firmware Uploader";
// The levels of the start procedures the program's start runs.
constexpr uint32 kAllStartLevels = 100;

// Starts the application object as the program does up to its window (its
// start procedures run between), then lets it go as it does at quit; the
// alerts are recorded.
void startAndQuit(const std::function<void()>& afterStart) {
    // A start or quit that hangs (a read or write that waits) fails the
    // child in a minute.
    KestrovanTest::armChildDeadline("the application to start and quit", 60);
    KestrovanTest::recordAlerts();
    auto* application = new PulsarbrickApp;
    application->initApplication();
    OneTimeProcedure::initializeAll(kAllStartLevels);
    application->applyStoredSettings();
    afterStart();
    application->dropReference();
    KestrovanTest::disarmChildDeadline();
}

// Every settings file in the folder reads back whole; their number.
int expectSettingsFilesWhole(const TemporaryFolder& home) {
    int readBack = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home / kFolder)) {
        if (entry.path().extension() != ".xml")
            continue;
        SCOPED_TRACE(entry.path().string());
        std::string text = home.read(kFolder + ("/" + entry.path().filename().string()));
        size_t open = text.find("\r<") + 2;
        std::string root = text.substr(open, text.find('>', open) - open);
        FMemoryStream stream;
        stream.writeRaw(text.data(), static_cast<int64>(text.size()));
        stream.rewind();
        FXmlArchive reader(&stream, FXmlArchive::kReading);
        Held<FAttributes> tree(new FAttributes);
        EXPECT_TRUE(text.find("<rootObjects>") != std::string::npos
                        ? reader.readRootObjects(root.c_str(), nullptr, false)
                        : reader.read(root.c_str(), tree.get()));
        readBack++;
    }
    return readBack;
}

TEST(PulsarbrickAppSettings, ADamagedDefaultsFileIsToldAtStartOnceAndKeptAtQuit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TemporaryFolder home;
    ASSERT_EQ(0, mkdir((home / kFolder).c_str(), 0700));
    const std::string file = home / kFolder + "/Defaults.xml";
    // A value stored by an earlier run, with one byte of its indentation
    // turned into a letter.
    const std::string damaged =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<Defaults>\r"
        "   <list name=\"Entries\" type=\"obj\">\r"
        "     a<obj class=\"FDefaults\" ID=\"1\">\r"
        "         <string name=\"Name\" value=\"Loader\"/>\r"
        "         <int name=\"Delay\" value=\"777\"/>\r"
        "      </obj>\r   </list>\r</Defaults>\r";
    ASSERT_TRUE(home.write(kFolder + std::string("/Defaults.xml"), damaged));
    EXPECT_EXIT(
        {
            setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
            startAndQuit([&] {
                ASSERT_EQ(1u, gAlerts8.size());
                EXPECT_NE(std::string::npos, gAlerts8[0].find("\"" + file + "\" could not be read"))
                    << gAlerts8[0];
            });
            EXPECT_EQ(1u, gAlerts8.size()) << "nothing more at quit";
            EXPECT_EQ(damaged, home.read(kFolder + std::string("/Defaults.damaged")));
            EXPECT_NE(std::string::npos,
                      home.read(kFolder + std::string("/Defaults.xml")).find("<Defaults>"));
            // Every settings file the program wrote reads back whole.
            EXPECT_GE(expectSettingsFilesWhole(home), 2);
            std::filesystem::remove_all(home.path());
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

TEST(PulsarbrickAppSettings, ASaveAtQuitThatFailsIsToldWithTheFileAndTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TemporaryFolder home;
    // Where the settings folder's parent would be stands a file: no user,
    // root neither, can make the folder.
    ASSERT_TRUE(home.write("config", "a file"));
    const std::string file = home / "config/" + kFolder + "/Defaults.xml";
    EXPECT_EXIT(
        {
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            startAndQuit([] { EXPECT_TRUE(gAlerts8.empty()); });
            ASSERT_EQ(1u, gAlerts8.size());
            EXPECT_NE(std::string::npos,
                      gAlerts8[0].find("\"" + file + "\" could not be saved (Not a directory)"))
                << gAlerts8[0];
            std::filesystem::remove_all(home.path());
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// A settings file that is no file, a named pipe, is told at start as what it
// is, without waiting for a writer, and kept at quit as "Defaults.damaged"
// once the new file is written.
TEST(PulsarbrickAppSettings, ADefaultsFileThatIsANamedPipeIsToldAtStartWithoutWaiting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TemporaryFolder home;
    ASSERT_EQ(0, mkdir((home / kFolder).c_str(), 0700));
    const std::string file = home / kFolder + "/Defaults.xml";
    ASSERT_EQ(0, mkfifo(file.c_str(), 0600));
    EXPECT_EXIT(
        {
            setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
            KestrovanTest::Deadline deadline(
                10, "the start and quit with \"Defaults.xml\", a named pipe");
            startAndQuit([&] {
                ASSERT_EQ(1u, gAlerts8.size());
                EXPECT_NE(std::string::npos,
                          gAlerts8[0].find("\"" + file +
                                           "\" could not be read (it is a named pipe, not a file)"))
                    << gAlerts8[0];
            });
            EXPECT_EQ(1u, gAlerts8.size()) << "nothing more at quit";
            struct stat kept;
            ASSERT_EQ(0, lstat((home / kFolder + "/Defaults.damaged").c_str(), &kept));
            EXPECT_TRUE(S_ISFIFO(kept.st_mode));
            EXPECT_NE(std::string::npos,
                      home.read(kFolder + std::string("/Defaults.xml")).find("<Defaults>"));
            std::filesystem::remove_all(home.path());
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// As root with XDG_CONFIG_HOME a shared sticky folder, another user's link
// there named as the settings folder is not followed: the loads of the three
// settings files are told at start in one notice, naming each file and the
// link, the save at quit is refused and told, and the folder the link names
// keeps its file as it was.
TEST(PulsarbrickAppSettings, AnotherUsersLinkAsTheSettingsFolderIsNotFollowedAndTold) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "a link of another user is made as root (lchown); run as root to test it");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr uid_t kOther = KestrovanTest::kUnprivilegedID;
    TemporaryFolder home;
    ASSERT_EQ(0, mkdir((home / "shared").c_str(), 01777));
    ASSERT_EQ(0, chmod((home / "shared").c_str(), 01777));
    ASSERT_EQ(0, mkdir((home / "theirs").c_str(), 0755));
    const std::string theirs = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<Defaults>\r</Defaults>\r";
    ASSERT_TRUE(home.write("theirs/Defaults.xml", theirs));
    ASSERT_EQ(0, chmod((home / "theirs/Defaults.xml").c_str(), 0644));
    ASSERT_EQ(0, lchown((home / "theirs/Defaults.xml").c_str(), kOther, kOther));
    ASSERT_EQ(0, lchown((home / "theirs").c_str(), kOther, kOther));
    const std::string link = home / "shared/" + kFolder;
    ASSERT_EQ(0, symlink((home / "theirs").c_str(), link.c_str()));
    ASSERT_EQ(0, lchown(link.c_str(), kOther, kOther));
    const std::string reason = "the folder \"" + link +
                               "\" on its way is a symbolic link another user may have placed: "
                               "it belongs to another user, or lies in a folder others may write "
                               "to, so it is not followed";
    EXPECT_EXIT(
        {
            setenv("XDG_CONFIG_HOME", (home / "shared").c_str(), 1);
            size_t atStart = 0;
            startAndQuit([&] {
                atStart = gAlerts8.size();
                ASSERT_EQ(1u, atStart);
                EXPECT_EQ("The settings files \"" + link + "/Defaults.xml\", \"" + link +
                              "/Port Setup.xml\" and \"" + link +
                              "/Key Commands.xml\" could not be read (" + reason +
                              "); the program goes on without them and leaves them as they are.",
                          gAlerts8[0]);
            });
            ASSERT_EQ(atStart + 1, gAlerts8.size()) << "the save at quit, told once";
            EXPECT_NE(std::string::npos,
                      gAlerts8.back().find("\"" + link + "/Defaults.xml\" could not be saved (" +
                                           reason))
                << gAlerts8.back();
            EXPECT_EQ(theirs, home.read("theirs/Defaults.xml"));
            struct stat status;
            ASSERT_EQ(0, stat((home / "theirs/Defaults.xml").c_str(), &status));
            EXPECT_EQ(0644u, status.st_mode & 07777);
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(home / "theirs"))
                names.push_back(entry.path().filename().string());
            EXPECT_EQ(std::vector<std::string>{"Defaults.xml"}, names);
            std::filesystem::remove_all(home.path());
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// Files refused at start for different reasons are told in one notice for
// each reason, naming its files: two damaged files together, with the names
// a save keeps them under, and a folder in a file's place alone.
TEST(PulsarbrickAppSettings, FilesRefusedAtStartAreToldInOneNoticeForEachReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TemporaryFolder home;
    const std::string folder = home / kFolder;
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    ASSERT_TRUE(home.write(kFolder + std::string("/Defaults.xml"), "damaged"));
    ASSERT_TRUE(home.write(kFolder + std::string("/Port Setup.xml"), "damaged too"));
    ASSERT_EQ(0, mkdir((folder + "/Key Commands.xml").c_str(), 0700));
    EXPECT_EXIT(
        {
            setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
            startAndQuit([&] {
                EXPECT_EQ((std::vector<std::string>{
                              "The settings files \"" + folder + "/Defaults.xml\" and \"" + folder +
                                  "/Port Setup.xml\" could not be read (its contents are "
                                  "damaged); the program goes on without them. A save of the "
                                  "settings keeps them as \"Defaults.damaged\" and \"Port "
                                  "Setup.damaged\".",
                              "The settings file \"" + folder +
                                  "/Key Commands.xml\" could not be read (it is a folder); the "
                                  "program goes on without it and leaves it as it is."}),
                          gAlerts8);
            });
            std::filesystem::remove_all(home.path());
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// The native file system that takes two Ctrl+C as the first file of the
// save at quit is made: the second insists that the program end at once.
class InterruptingFileSystem : public KestrovanTest::ForwardingFileSystem {
public:
    FStream* createFile(FPath* path, int32 mode, int32* error) override {
        FStream* stream = native->createFile(path, mode, error);
        if (!interrupted) {
            interrupted = true;
            raise(SIGINT);
            raise(SIGINT);
        }
        return stream;
    }
    bool interrupted = false;
};

// A forced end never cuts a save: the settings file being saved is
// finished, whole and in place, with no temporary file left, and the
// program ends by the signal before it saves another. The child that the
// program runs in is started afresh and ends by the signal: it saves into
// the parent's folder, named to it in the environment, for the parent to
// look into.
TEST(PulsarbrickAppSettings, ASecondCtrlCDuringTheSaveAtQuitLetsTheFileBeingSavedFinish) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* kHomeVariable = "KESTROVAN_TEST_INTERRUPTED_HOME";
    std::unique_ptr<TemporaryFolder> made;
    if (!std::getenv(kHomeVariable)) {
        made = std::make_unique<TemporaryFolder>();
        ASSERT_EQ(0, mkdir((*made / kFolder).c_str(), 0700));
        setenv(kHomeVariable, made->path().c_str(), 1);
    }
    const std::string home = std::getenv(kHomeVariable);
    EXPECT_EXIT(
        {
            setenv("XDG_CONFIG_HOME", home.c_str(), 1);
            signal(SIGINT, SIG_DFL);
            ASSERT_TRUE(QuitSignals::install());
            static std::unique_ptr<InterruptingFileSystem> interrupting;
            startAndQuit([] { interrupting = std::make_unique<InterruptingFileSystem>(); });
            std::fprintf(stderr, "the program went on after the second Ctrl+C\n");
            std::exit(1);
        },
        testing::KilledBySignal(SIGINT), "");
    unsetenv(kHomeVariable);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(*made / kFolder))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(1u, names.size()) << "one file saved, nothing left of another";
    EXPECT_EQ(".xml", std::filesystem::path(names[0]).extension().string()) << names[0];
    EXPECT_EQ(1, expectSettingsFilesWhole(*made));
}

}  // namespace
