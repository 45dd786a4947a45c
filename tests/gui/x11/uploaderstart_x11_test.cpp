// The uploader's start and quit as its user meets them, with settings files
// it refuses: the program's own start (startApplication, whose first read is
// the language choice "lang.cfg", before the alerts can be built whole) runs
// in a fresh child of this test program on the X server, and its notices
// are answered by XTest clicks on their OK. Every file refused during the
// start is told once the window can be shown, in one notice for each
// reason naming its files, each notice whole with its OK (kept as a
// screenshot, "x11_uploader_start_<case>_<n>.png" in the build folder);
// the notice says of each file whether the save at quit keeps it as
// "<name>.damaged" or leaves it as it is, and the quit does what it says.
// A quit request while the first notice waits tells the others on the
// standard error output, and nothing is kept as damaged untold. A second
// Ctrl+C during the save at quit lets the file being saved finish.
//
// The settings folder of a run is the parent's: it fills it before the run
// and looks into it after, and the child finds it through the environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/ppulsarbrickloadersetup.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "storage/fxmlarchive.h"
#include "support/forwardingfilesystem.h"
#include "support/freshprocess.h"
#include "support/privilegedsetup.h"
#include "support/temporaryfolder.h"
#include "support/unprivilegeduser.h"
#include "uploadernotices.h"
#include "uploaderscript.h"

namespace Kestrovan {
// Named: the test sources that use the script compile together in one unit.
namespace UploaderStart {

using namespace UploaderScript;
using namespace UploaderNotices;
using KestrovanTest::TemporaryFolder;

constexpr const char* kFolder = "Pulsarbrick Firmware Uploader";

// --- The settings folder ---------------------------------------------------------------

// Every settings file in the folder reads back whole; their number.
int expectSettingsFilesWhole(const std::string& folder) {
    int readBack = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xml" || !entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const size_t open = text.find("\r<") + 2;
        const std::string root = text.substr(open, text.find('>', open) - open);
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

// The names in the folder, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool isFifo(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The file's contents; a mark for what is no file (a named pipe left
// would hold the reader up).
std::string readFile(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return "(no file)";
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return static_cast<bool>(out);
}

// A file of the Defaults pool stored by an earlier run, with one byte of its
// indentation turned into a letter.
const std::string kDamagedDefaults =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<Defaults>\r"
    "   <list name=\"Entries\" type=\"obj\">\r"
    "     a<obj class=\"FDefaults\" ID=\"1\">\r"
    "         <string name=\"Name\" value=\"Loader\"/>\r"
    "         <int name=\"Delay\" value=\"777\"/>\r"
    "      </obj>\r   </list>\r</Defaults>\r";

// The runs share the parent's settings folder ($XDG_CONFIG_HOME): the
// children run the test's body again, find the folder through the
// environment and leave it to the parent, the only one to fill it, look
// into it and remove it.
class UploaderStartX11Threaded : public ChildTest {
protected:
    void SetUp() override {
        ChildTest::SetUp();
        if (!std::getenv(kSettingsVariable)) {
            made = std::make_unique<TemporaryFolder>();
            ASSERT_TRUE(made->isValid());
            setenv(kSettingsVariable, made->path().c_str(), 1);
        }
        config = std::getenv(kSettingsVariable);
        folder = config + "/" + kFolder;
    }
    void TearDown() override {
        if (made)
            unsetenv(kSettingsVariable);
    }
    bool isParent() const { return made != nullptr; }

    std::unique_ptr<TemporaryFolder> made;
    std::string config;
    std::string folder;
};

// --- The start's notices ---------------------------------------------------------------

// What a start meets in the settings folder, the notices it shows (each
// closed by its OK) and those of its quit, and what the folder holds after
// the quit.
struct StartCase {
    const char* name;
    std::function<void(const std::string& folder)> prepare;
    std::function<std::vector<std::string>(const std::string& folder)> atStart;
    std::function<std::vector<std::string>(const std::string& folder)> atQuit;
    std::function<void(const std::string& folder)> after;
    // $XDG_CONFIG_HOME below the test's folder (made first); the folder
    // itself where null.
    std::string config = std::string();
    // Whether the set-up needs root (another user's files are made).
    bool asRoot = false;
};

// A path of six names of 200 bytes: the settings below it are over the
// 1,023 bytes the program handles.
std::string longPath() {
    std::string path;
    for (int i = 0; i < 6; i++) path += (path.empty() ? "" : "/") + std::string(200, 'a' + i);
    return path;
}

// A case is named by its name in the test's messages.
void PrintTo(const StartCase& entry, std::ostream* out) {
    *out << entry.name;
}

std::string refused(const std::string& folder, const std::string& file) {
    return "\"" + folder + "/" + file + "\"";
}

// The words of a link another user may have placed, after the link.
const std::string kOthersLink =
    " is a symbolic link another user may have placed: it belongs to another user, or lies in a "
    "folder others may write to, so it is not followed";
// The Defaults of another user, which a link of theirs leads to.
const std::string kTheirDefaults =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<Defaults>\r</Defaults>\r";

// The notice of the three settings files the start reads, refused for the
// same reason, none kept.
std::string threeFilesRefused(const std::string& folder, const std::string& reason) {
    return "The settings files " + refused(folder, "Defaults.xml") + ", " +
           refused(folder, "Port Setup.xml") + " and " + refused(folder, "Key Commands.xml") +
           " could not be read (" + reason +
           "); the program goes on without them and leaves them as they are.";
}

// The notice of the save at quit of the three settings files, each refused
// for the reason.
std::string threeFilesNotSaved(const std::string& folder, const std::string& reason) {
    std::string notice;
    for (const char* file : {"Key Commands.xml", "Port Setup.xml", "Defaults.xml"})
        notice += std::string(notice.empty() ? "" : "\n") + "The settings file " +
                  refused(folder, file) + " could not be saved (" + reason +
                  "); it is left as it was, without this session's changes.";
    return notice;
}

const StartCase kStartCases[] = {
    {"LanguageAndKeyCommandsNamedPipes",
     [](const std::string& folder) {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         ASSERT_EQ(mkfifo((folder + "/lang.cfg").c_str(), 0600), 0);
         ASSERT_EQ(mkfifo((folder + "/Key Commands.xml").c_str(), 0600), 0);
     },
     [](const std::string& folder) {
         return std::vector<std::string>{
             "The settings files " + refused(folder, "lang.cfg") + " and " +
             refused(folder, "Key Commands.xml") +
             " could not be read (they are named pipes, not files); the program goes on "
             "without them. A save of the settings keeps " +
             refused(folder, "Key Commands.xml") + " as \"Key Commands.damaged\" and leaves " +
             refused(folder, "lang.cfg") + " as it is."};
     },
     nullptr,
     [](const std::string& folder) {
         EXPECT_TRUE(isFifo(folder + "/lang.cfg")) << "the language choice left as it was";
         EXPECT_TRUE(isFifo(folder + "/Key Commands.damaged"));
         EXPECT_NE(readFile(folder + "/Key Commands.xml").find("<KeyCommands>"), std::string::npos);
     }},
    {"LanguageAndPresetsFolders",
     [](const std::string& folder) {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         ASSERT_EQ(mkdir((folder + "/lang.cfg").c_str(), 0700), 0);
         ASSERT_EQ(mkdir((folder + "/Presets").c_str(), 0700), 0);
         ASSERT_EQ(mkdir((folder + "/Presets/RAMPresets.xml").c_str(), 0700), 0);
     },
     [](const std::string& folder) {
         return std::vector<std::string>{
             "The settings files " + refused(folder, "lang.cfg") + " and " +
             refused(folder, "Presets/RAMPresets.xml") +
             " could not be read (they are folders); the program goes on without them and "
             "leaves them as they are."};
     },
     nullptr,
     [](const std::string& folder) {
         EXPECT_TRUE(isFolder(folder + "/lang.cfg"));
         EXPECT_TRUE(isFolder(folder + "/Presets/RAMPresets.xml"));
     }},
    // One notice for each reason, in the order the start met them.
    {"ALanguageFolderBesideANamedPipe",
     [](const std::string& folder) {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         ASSERT_EQ(mkdir((folder + "/lang.cfg").c_str(), 0700), 0);
         ASSERT_EQ(mkfifo((folder + "/Key Commands.xml").c_str(), 0600), 0);
     },
     [](const std::string& folder) {
         return std::vector<std::string>{
             "The settings file " + refused(folder, "lang.cfg") +
                 " could not be read (it is a folder); the program goes on without it and "
                 "leaves it as it is.",
             "The settings file " + refused(folder, "Key Commands.xml") +
                 " could not be read (it is a named pipe, not a file); the program goes on "
                 "without it. A save of the settings keeps it as \"Key Commands.damaged\"."};
     },
     nullptr,
     [](const std::string& folder) {
         EXPECT_TRUE(isFolder(folder + "/lang.cfg"));
         EXPECT_TRUE(isFifo(folder + "/Key Commands.damaged"));
     }},
    // Two damaged files, which the quit saves (the port setup holds the
    // settings of the machine's MIDI ports, the simulated device's here); a
    // folder in the place of a third, which no save can replace.
    {"DamagedFilesAndAFolder",
     [](const std::string& folder) {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         ASSERT_TRUE(writeFile(folder + "/Defaults.xml", "damaged"));
         ASSERT_TRUE(writeFile(folder + "/Port Setup.xml", "damaged too"));
         ASSERT_EQ(mkdir((folder + "/Key Commands.xml").c_str(), 0700), 0);
     },
     [](const std::string& folder) {
         return std::vector<std::string>{
             "The settings files " + refused(folder, "Defaults.xml") + " and " +
                 refused(folder, "Port Setup.xml") +
                 " could not be read (their contents are damaged); the program goes on without "
                 "them. A save of the settings keeps them as \"Defaults.damaged\" and \"Port "
                 "Setup.damaged\".",
             "The settings file " + refused(folder, "Key Commands.xml") +
                 " could not be read (it is a folder); the program goes on without it and "
                 "leaves it as it is."};
     },
     [](const std::string& folder) {
         return std::vector<std::string>{"The settings file " +
                                         refused(folder, "Key Commands.xml") +
                                         " could not be saved (it is a folder); it is left as it "
                                         "was, without this session's changes."};
     },
     [](const std::string& folder) {
         EXPECT_EQ(readFile(folder + "/Defaults.damaged"), "damaged");
         EXPECT_EQ(readFile(folder + "/Port Setup.damaged"), "damaged too");
         EXPECT_TRUE(isFolder(folder + "/Key Commands.xml"));
     }},
    // Files the uploader's quit never writes, the presets' pool among them
    // (the uploader has no presets): they are told as left, and left.
    {"FilesTheQuitDoesNotWrite",
     [](const std::string& folder) {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         ASSERT_EQ(mkdir((folder + "/Presets").c_str(), 0700), 0);
         ASSERT_EQ(mkfifo((folder + "/lang.cfg").c_str(), 0600), 0);
         ASSERT_EQ(mkfifo((folder + "/Presets/RAMPresets.xml").c_str(), 0600), 0);
     },
     [](const std::string& folder) {
         return std::vector<std::string>{
             "The settings files " + refused(folder, "lang.cfg") + " and " +
             refused(folder, "Presets/RAMPresets.xml") +
             " could not be read (they are named pipes, not files); the program goes on "
             "without them and leaves them as they are."};
     },
     nullptr,
     [](const std::string& folder) {
         EXPECT_TRUE(isFifo(folder + "/lang.cfg"));
         EXPECT_EQ(namesIn(folder + "/Presets"), std::vector<std::string>{"RAMPresets.xml"});
         EXPECT_TRUE(isFifo(folder + "/Presets/RAMPresets.xml"));
         for (const std::string& name : namesIn(folder))
             EXPECT_EQ(name.find(".damaged"), std::string::npos) << name;
     }},
    // In a sticky settings folder (root's, as a shared one is), another
    // user's link at the language file's name: refused, told, and left.
    {"AnotherUsersLinkAtTheLanguageFile",
     [](const std::string& folder) {
         ASSERT_EQ(mkdir(folder.c_str(), 01777), 0);
         ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
         ASSERT_TRUE(writeFile(folder + "/../theirs.cfg", "de"));
         ASSERT_EQ(symlink((folder + "/../theirs.cfg").c_str(), (folder + "/lang.cfg").c_str()), 0);
         ASSERT_EQ(lchown((folder + "/lang.cfg").c_str(), KestrovanTest::kUnprivilegedID,
                          KestrovanTest::kUnprivilegedID),
                   0);
     },
     [](const std::string& folder) {
         return std::vector<std::string>{
             "The settings file " + refused(folder, "lang.cfg") +
             " could not be read (it is a symbolic link another user may have placed: it "
             "belongs to another user, or lies in a folder others may write to, so it is not "
             "followed); the program goes on without it and leaves it as it is."};
     },
     nullptr,
     [](const std::string& folder) {
         struct stat status;
         ASSERT_EQ(lstat((folder + "/lang.cfg").c_str(), &status), 0);
         EXPECT_TRUE(S_ISLNK(status.st_mode));
         EXPECT_EQ(readFile(folder + "/../theirs.cfg"), "de");
     },
     std::string(), true},
    // A settings path longer than the program handles: told at the start
    // and at the quit.
    {"ASettingsPathTooLong",
     [](const std::string& folder) { ASSERT_TRUE(std::filesystem::create_directories(folder)); },
     [](const std::string& folder) {
         return std::vector<std::string>{threeFilesRefused(
             folder, "their paths are too long: the program handles paths of up to 1023 bytes")};
     },
     [](const std::string& folder) {
         return std::vector<std::string>{threeFilesNotSaved(
             folder, "its path is too long: the program handles paths of up to 1023 bytes")};
     },
     [](const std::string& folder) { EXPECT_TRUE(namesIn(folder).empty()); }, longPath()},
    // As root with XDG_CONFIG_HOME a shared sticky folder, another user's
    // link there named as the settings folder is not followed: the three
    // settings files are told at start in one notice, naming the link, the
    // save at quit is refused and told, and the folder the link names keeps
    // its file as it was.
    {"AnotherUsersLinkAsTheSettingsFolder",
     [](const std::string& folder) {
         const std::string shared = folder.substr(0, folder.rfind('/'));
         const std::string theirs = shared.substr(0, shared.rfind('/')) + "/theirs";
         ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
         ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
         ASSERT_TRUE(writeFile(theirs + "/Defaults.xml", kTheirDefaults));
         ASSERT_EQ(chmod((theirs + "/Defaults.xml").c_str(), 0644), 0);
         for (const std::string& path : {theirs + "/Defaults.xml", theirs})
             ASSERT_EQ(lchown(path.c_str(), KestrovanTest::kUnprivilegedID,
                              KestrovanTest::kUnprivilegedID),
                       0);
         ASSERT_EQ(symlink(theirs.c_str(), folder.c_str()), 0);
         ASSERT_EQ(
             lchown(folder.c_str(), KestrovanTest::kUnprivilegedID, KestrovanTest::kUnprivilegedID),
             0);
     },
     [](const std::string& folder) {
         return std::vector<std::string>{
             threeFilesRefused(folder, "the folder \"" + folder + "\" on their way" + kOthersLink)};
     },
     [](const std::string& folder) {
         return std::vector<std::string>{
             threeFilesNotSaved(folder, "the folder \"" + folder + "\" on its way" + kOthersLink)};
     },
     [](const std::string& folder) {
         const std::string shared = folder.substr(0, folder.rfind('/'));
         const std::string theirs = shared.substr(0, shared.rfind('/')) + "/theirs";
         EXPECT_EQ(readFile(theirs + "/Defaults.xml"), kTheirDefaults);
         struct stat status;
         ASSERT_EQ(stat((theirs + "/Defaults.xml").c_str(), &status), 0);
         EXPECT_EQ(status.st_mode & 07777, 0644u);
         EXPECT_EQ(namesIn(theirs), std::vector<std::string>{"Defaults.xml"});
     },
     "shared", true},
    // A named pipe is told without waiting for a writer, and kept once the
    // new file is written.
    {"ADefaultsNamedPipe",
     [](const std::string& folder) {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         ASSERT_EQ(mkfifo((folder + "/Defaults.xml").c_str(), 0600), 0);
     },
     [](const std::string& folder) {
         return std::vector<std::string>{
             "The settings file " + refused(folder, "Defaults.xml") +
             " could not be read (it is a named pipe, not a file); the program goes on without "
             "it. A save of the settings keeps it as \"Defaults.damaged\"."};
     },
     nullptr,
     [](const std::string& folder) {
         EXPECT_TRUE(isFifo(folder + "/Defaults.damaged"));
         EXPECT_NE(readFile(folder + "/Defaults.xml").find("<Defaults>"), std::string::npos);
     }},
    {"ADamagedDefaultsFile",
     [](const std::string& folder) {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         ASSERT_TRUE(writeFile(folder + "/Defaults.xml", kDamagedDefaults));
     },
     [](const std::string& folder) {
         return std::vector<std::string>{
             "The settings file " + refused(folder, "Defaults.xml") +
             " could not be read (its contents are damaged); the program goes on without it. A "
             "save of the settings keeps it as \"Defaults.damaged\"."};
     },
     nullptr,
     [](const std::string& folder) {
         EXPECT_EQ(readFile(folder + "/Defaults.damaged"), kDamagedDefaults);
         EXPECT_NE(readFile(folder + "/Defaults.xml").find("<Defaults>"), std::string::npos);
         // Every settings file the program wrote reads back whole.
         EXPECT_GE(expectSettingsFilesWhole(folder), 2);
     }},
    // Where the settings folder would be stands a file: nothing to tell at
    // the start, and the save at quit fails, told with the files and the
    // system's reason.
    {"ASaveAtQuitThatFails",
     [](const std::string& folder) { ASSERT_TRUE(writeFile(folder, "a file")); },
     [](const std::string&) { return std::vector<std::string>{}; },
     [](const std::string& folder) {
         return std::vector<std::string>{threeFilesNotSaved(folder, "Not a directory")};
     },
     [](const std::string& folder) { EXPECT_EQ(readFile(folder), "a file"); }},
};

class StartNotices : public UploaderStartX11Threaded,
                     public testing::WithParamInterface<StartCase> {};

// The start with the case's settings folder: its notices, each closed by its
// OK, the window, Quit, the notices of the quit, and the uploader's end.
void startAndQuit(const StartCase& entry, const std::string& folder) {
    std::vector<Step> steps;
    const std::vector<std::string> atStart = entry.atStart(folder);
    for (size_t at = 0; at < atStart.size(); at++)
        steps.push_back(notice("the start's notice " + std::to_string(at + 1), atStart[at],
                               std::string("x11_uploader_start_") + entry.name + "_" +
                                   std::to_string(at + 1) + ".png"));
    steps.push_back({"the window", windowIdle,
                     [] { clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag))); }});
    const std::vector<std::string> atQuit =
        entry.atQuit ? entry.atQuit(folder) : std::vector<std::string>{};
    for (size_t at = 0; at < atQuit.size(); at++)
        steps.push_back(notice("the quit's notice " + std::to_string(at + 1), atQuit[at],
                               std::string("x11_uploader_quit_") + entry.name + "_" +
                                   std::to_string(at + 1) + ".png"));
    steps.push_back(endedBy("the uploader ended by its Quit"));
    runTheUploader([](const TemporaryFolder&) {}, std::move(steps));
}

TEST_P(StartNotices, AreToldOnceTheWindowCanShowThemEachClosedByItsOkThenTheWindowComes) {
    const StartCase& entry = GetParam();
    if (entry.asRoot && geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "another user's link is made as root (lchown); run as root to test it");
    if (isParent() && !entry.config.empty()) {
        config += "/" + entry.config;
        ASSERT_TRUE(std::filesystem::create_directories(config));
        setenv(kSettingsVariable, config.c_str(), 1);
        folder = config + "/" + kFolder;
    }
    if (isParent()) {
        ASSERT_NO_FATAL_FAILURE(entry.prepare(folder));
    }
    // Nothing at quit but what the case names.
    const auto quitTells = testing::HasSubstr("could not be saved");
    EXPECT_EXIT(
        {
            startAndQuit(entry, folder);
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0),
        testing::AllOf(testing::HasSubstr("the uploader quit"),
                       entry.atQuit
                           ? testing::Matcher<const std::string&>(quitTells)
                           : testing::Matcher<const std::string&>(testing::Not(quitTells))));
    if (isParent())
        entry.after(folder);
}

INSTANTIATE_TEST_SUITE_P(Settings, StartNotices, testing::ValuesIn(kStartCases),
                         [](const testing::TestParamInfo<StartCase>& info) {
                             return std::string(info.param.name);
                         });

// --- A quit request during the start's notices ------------------------------------------

// The first notice up, then a termination request (a logout's): the
// uploader ends, the notices it had not shown are on the standard error
// output, and each file kept as damaged is one of those told.
TEST_F(UploaderStartX11Threaded, AQuitRequestDuringTheFirstNoticeTellsTheOthersOnStandardError) {
    takeQuitSignalsByDefault();
    if (isParent()) {
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_TRUE(writeFile(folder + "/Defaults.xml", kDamagedDefaults));
        ASSERT_EQ(mkfifo((folder + "/Key Commands.xml").c_str(), 0600), 0);
    }
    const std::string defaults =
        "The settings file " + refused(folder, "Defaults.xml") +
        " could not be read (its contents are damaged); the program goes on without it. A save "
        "of the settings keeps it as \"Defaults.damaged\".";
    const std::string keyCommands =
        "The settings file " + refused(folder, "Key Commands.xml") +
        " could not be read (it is a named pipe, not a file); the program goes on without it. A "
        "save of the settings keeps it as \"Key Commands.damaged\".";
    EXPECT_EXIT(
        {
            runTheUploader([](const TemporaryFolder&) {},
                           {{"the first notice", [] { return alertWindow() != nullptr; },
                             [defaults] {
                                 EXPECT_EQ(messageText(alertWindow()), defaults);
                                 ASSERT_EQ(kill(getpid(), SIGTERM), 0);
                             }},
                            endedBy("the uploader ended by the request")});
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0),
        testing::AllOf(testing::HasSubstr(defaults), testing::HasSubstr(keyCommands),
                       testing::HasSubstr("the uploader quit")));
    if (!isParent())
        return;
    // Both told, both kept.
    EXPECT_EQ(readFile(folder + "/Defaults.damaged"), kDamagedDefaults);
    EXPECT_TRUE(isFifo(folder + "/Key Commands.damaged"));
    for (const std::string& name : namesIn(folder)) {
        if (name.find(".damaged") != std::string::npos) {
            EXPECT_TRUE(name == "Defaults.damaged" || name == "Key Commands.damaged") << name;
        }
    }
}

// --- A second Ctrl+C during the save at quit ----------------------------------------------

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
// program ends by the signal before it saves another.
TEST_F(UploaderStartX11Threaded, ASecondCtrlCDuringTheSaveAtQuitLetsTheFileBeingSavedFinish) {
    takeQuitSignalsByDefault();
    if (isParent()) {
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
    EXPECT_EXIT(
        {
            runTheUploader([](const TemporaryFolder&) {},
                           {{"the window", windowIdle,
                             [] {
                                 static InterruptingFileSystem* interrupting =
                                     new InterruptingFileSystem;
                                 (void)interrupting;
                                 clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag)));
                             }},
                            endedBy("the uploader ended by the second Ctrl+C")});
            std::fprintf(stderr, "the program went on after the second Ctrl+C\n");
            std::exit(1);
        },
        testing::KilledBySignal(SIGINT), "");
    if (!isParent())
        return;
    const std::vector<std::string> names = namesIn(folder);
    ASSERT_EQ(names.size(), 1u) << "one file saved, nothing left of another";
    EXPECT_EQ(std::filesystem::path(names[0]).extension().string(), ".xml") << names[0];
    EXPECT_EQ(expectSettingsFilesWhole(folder), 1);
}

}  // namespace UploaderStart
}  // namespace Kestrovan
