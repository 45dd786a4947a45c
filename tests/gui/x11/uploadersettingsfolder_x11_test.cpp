// Files the framework reads and writes by itself in the uploader's settings
// folder, met through the program's own start and quit: the application
// starts as the program starts it (startApplication) in a fresh child of
// this test program on the X server, a notice is answered by an XTest click
// on its OK, and the program ends by a click on the window's Quit.
//
// Where a file is read stands what is no file (a named pipe, a socket, a
// folder). The files the start reads itself (the language choice
// "lang.cfg", read before the schemes, and the preset pool) are made before
// the start; for a reader's own load once the program runs (a preset of a
// preset folder, the compiled-skin cache, a binary archive) the entry is
// made and loaded while the window is up. Each is refused without waiting,
// told once in a notice shown whole (kept as
// "x11_uploader_settings_<case>.png" in the build folder), and left as it
// was after the quit.
//
// The writers beside the settings (the skin cache, a preset file, a binary
// archive, a key command set) write while the window is up, the settings
// folder made one others may write to, so that it cannot be used any more:
// none writes into it, each answers that it did not write, and nothing is
// told.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/ppulsarbrickloadersetup.h"
#include "components/ffilepresetlist.h"
#include "components/fpresetpool.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/keycommands/gcommandeditcontroller.h"
#include "gui/descriptions/fcompiledskin.h"
#include "gui/descriptions/uidescription.h"
#include "storage/fnewarchive.h"
#include "storage/fnpath.h"
#include "support/freshprocess.h"
#include "support/notafile.h"
#include "support/temporaryfolder.h"
#include "uploadernotices.h"
#include "uploaderscript.h"

namespace Kestrovan {
// Named: the test sources that use the script compile together in one unit.
namespace UploaderSettingsFolder {

using namespace UploaderScript;
using namespace UploaderNotices;
using KestrovanTest::NotAFile;
using KestrovanTest::TemporaryFolder;

// The settings folder, below the run's folder (the harness's
// $XDG_CONFIG_HOME is its "config").
const std::string kSettings = "config/Pulsarbrick Firmware Uploader";

// Clicks the window's Quit.
void clickQuit() {
    clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag)));
}

// --- Entries that are no file ----------------------------------------------------------

// Makes the entry that is no file at the path given.
using Make = std::function<void(const std::string& path)>;

void makeFolder(const std::string& path) {
    ASSERT_EQ(0, mkdir(path.c_str(), 0700)) << path;
}

// A reader of a file of the settings folder: the entry made where the start
// reads it, or the reader's own load once the program runs, which makes the
// entry where it reads first.
struct Reader {
    const char* name;
    std::function<void(const TemporaryFolder& folder, const Make& make)> beforeStart;
    std::function<void(const TemporaryFolder& folder, const Make& make)> load;
};

const Reader kReaders[] = {
    {"ThePresetPoolAtStart",
     [](const TemporaryFolder& folder, const Make& make) {
         makeFolder(folder / kSettings + "/Presets");
         make(folder / kSettings + "/Presets/RAMPresets.xml");
     },
     nullptr},
    // Read by the translator's setup, before the schemes an alert is built
    // with.
    {"TheLanguageChoiceAtStart",
     [](const TemporaryFolder& folder, const Make& make) {
         make(folder / kSettings + "/lang.cfg");
     },
     nullptr},
    // The preset is listed as a file, then changed under the list.
    {"APresetOfAPresetFolder", nullptr,
     [](const TemporaryFolder& folder, const Make& make) {
         const std::string list = kSettings + "/Presets/List";
         makeFolder(folder / kSettings + "/Presets");
         makeFolder(folder / list);
         ASSERT_TRUE(folder.write(list + "/Preset.xml", "<x/>"));
         auto* path = new FNPath(FPath::kFolder);
         path->setFromPosixPath((folder / list).c_str());
         Held<FFilePresetList> presets(new FFilePresetList(path, nullptr));
         ASSERT_EQ(1, presets->countPresets());
         ASSERT_EQ(0, unlink((folder / list + "/Preset.xml").c_str()));
         make(folder / list + "/Preset.xml");
         EXPECT_EQ(nullptr, presets->getPresetObject(0));
     }},
    {"TheCompiledSkinCache", nullptr,
     [](const TemporaryFolder& folder, const Make& make) {
         ASSERT_TRUE(folder.write(kSettings + "/skin.xml", "<skin/>"));
         FNPath skin(FPath::kFile);
         skin.setFromPosixPath((folder / kSettings + "/skin.xml").c_str());
         makeFolder(folder / kSettings + "/Compiled Skins");
         Held<FNPath> cache(CompiledSkin::getCompiledSkinPath(skin));
         char cacheText[FNPath::kPosixBufferSize];
         ASSERT_TRUE(cache->getPosixPath(cacheText));
         make(cacheText);
         EXPECT_EQ(nullptr, CompiledSkin::loadCompiledSkin(skin, false));
     }},
    {"ABinaryArchive", nullptr,
     [](const TemporaryFolder& folder, const Make& make) {
         make(folder / kSettings + "/Key Commands.bin");
         Held<FNPath> any(new FNPath(FPath::kFile));
         EXPECT_FALSE(FNewArchive::loadFromFile(ConstString(u"Key Commands"), any.get()));
     }},
};

// A reader with one kind of entry.
struct EntryCase {
    Reader reader;
    NotAFile entry;
};

// The entry's kind as a name: "a named pipe" as "ANamedPipe".
std::string kindName(const NotAFile& entry) {
    std::string name;
    bool wordStart = true;
    for (const char* c = entry.kind; *c; c++) {
        if (*c == ' ') {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        wordStart = false;
    }
    return name;
}

std::string caseName(const EntryCase& entryCase) {
    return std::string(entryCase.reader.name) + "_" + kindName(entryCase.entry);
}

// A case is named by its name in the test's messages.
void PrintTo(const EntryCase& entryCase, std::ostream* out) {
    *out << caseName(entryCase);
}

std::vector<EntryCase> entryCases() {
    std::vector<EntryCase> cases;
    for (const Reader& reader : kReaders)
        for (const NotAFile& entry : KestrovanTest::kNotAFile) cases.push_back({reader, entry});
    return cases;
}

// What the case made, and whether the load of a reader's own has returned.
struct Made {
    std::string path;
    ino_t inode = 0;
    bool returned = false;
};

// The step of the notice that tells of the entry; `cameWithout` answers
// when what follows the notice has come without it (a failure).
Step noticeOfTheEntry(const std::string& what, std::function<bool()> cameWithout,
                      const EntryCase& entryCase, const std::shared_ptr<Made>& made) {
    return {what, [cameWithout] { return alertWindow() != nullptr || cameWithout(); },
            [what, entryCase, made] {
                UWindow* alert = alertWindow();
                if (!alert) {
                    ADD_FAILURE() << what << " never came";
                    return;
                }
                const std::string told =
                    "\"" + made->path + "\" could not be read (" + entryCase.entry.reason + ")";
                const std::string said = messageText(alert);
                int times = 0;
                for (size_t at = said.find(told); at != std::string::npos;
                     at = said.find(told, at + 1))
                    times++;
                EXPECT_EQ(1, times) << "told: " << told << "\nthe notice: " << said;
                // What the start reads it never writes: the notice promises
                // no kept copy.
                if (entryCase.reader.beforeStart) {
                    EXPECT_EQ(said, "The settings file " + told +
                                        "; the program goes on without it and leaves it as it "
                                        "is.");
                }
                closeWhole(alert, "x11_uploader_settings_" + caseName(entryCase) + ".png");
            }};
}

// In the child: the entry made before the start, or by the load while the
// window is up; its notice closed by its OK, the window, Quit; the entry
// checked once the program has ended.
void startWithEntry(const EntryCase& entryCase) {
    auto made = std::make_shared<Made>();
    const NotAFile entry = entryCase.entry;
    const Make make = [made, entry](const std::string& path) {
        ASSERT_TRUE(KestrovanTest::makeNotAFile(entry, path)) << path;
        made->path = path;
        made->inode = KestrovanTest::inodeAt(path);
    };
    const Reader& reader = entryCase.reader;
    std::vector<Step> steps;
    if (reader.beforeStart) {
        // The start tells its notices before the window comes.
        steps.push_back(noticeOfTheEntry("the start's notice", windowIdle, entryCase, made));
        steps.push_back(withoutANotice("the window", windowIdle, clickQuit));
    } else {
        // The load on the main thread, where its notice waits for its OK.
        steps.push_back(withoutANotice("the window", windowIdle, [reader, make, made] {
            runOnTheNextTurn([reader, make] { reader.load(*run.folder, make); }, &made->returned);
        }));
        steps.push_back(noticeOfTheEntry(
            "the load's notice", [made] { return made->returned; }, entryCase, made));
        steps.push_back(withoutANotice(
            "the load's end", [made] { return made->returned && windowIdle(); }, clickQuit));
    }
    steps.push_back(endsWithoutANotice("the uploader ended by its Quit"));
    runTheUploader(
        [reader, make, made, entry](const TemporaryFolder& folder) {
            makeFolder(folder / kSettings);
            if (reader.beforeStart)
                reader.beforeStart(folder, make);
            atTheEnd([made, entry] {
                ASSERT_FALSE(made->path.empty()) << "no entry was made";
                EXPECT_TRUE(KestrovanTest::isStillThere(entry, made->path, made->inode))
                    << made->path;
            });
        },
        std::move(steps));
}

class SettingsFolderEntriesX11Threaded : public ChildTest,
                                         public testing::WithParamInterface<EntryCase> {};

TEST_P(SettingsFolderEntriesX11Threaded,
       WhatIsNoFileIsRefusedWithoutWaitingToldOnceAndLeftAsItWas) {
    EXPECT_EXIT(
        {
            startWithEntry(GetParam());
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), testing::HasSubstr("the uploader quit"));
}

INSTANTIATE_TEST_SUITE_P(Uploader, SettingsFolderEntriesX11Threaded,
                         testing::ValuesIn(entryCases()),
                         [](const testing::TestParamInfo<EntryCase>& info) {
                             return caseName(info.param);
                         });

// --- Writers into a folder that cannot be used ------------------------------------------

// A writer: what it needs made while the settings folder can be used, and
// its write, which answers whether it wrote.
struct Writer {
    const char* name;
    std::function<std::function<bool()>(const TemporaryFolder& folder)> prepare;
};

const Writer kWriters[] = {
    {"TheCompiledSkinCache",
     [](const TemporaryFolder& folder) -> std::function<bool()> {
         const std::string skinText = folder / "config/skin.xml";
         EXPECT_TRUE(folder.write("config/skin.xml", "<skin/>"));
         return [skinText] {
             FNPath skin(FPath::kFile);
             skin.setFromPosixPath(skinText.c_str());
             UIDescription description;
             return CompiledSkin::saveCompiledSkin(&description, skin);
         };
     }},
    // The pool's list of presets of a kind, made in the settings folder
    // while it could be used.
    {"APresetFile",
     [](const TemporaryFolder&) -> std::function<bool()> {
         FPresetList* list = FPresetPool::instance()->getPresetList(u"Device", 2, nullptr);
         EXPECT_NE(nullptr, list);
         return [list] {
             const bool added = list && list->addPreset(new FAttributes, u"Mine", true, -1) >= 0;
             if (list)
                 list->release();
             return added;
         };
     }},
    {"ABinaryArchive",
     [](const TemporaryFolder&) -> std::function<bool()> {
         return [] {
             Held<FNPath> object(new FNPath(FPath::kFile));
             return FNewArchive::saveToFile(ConstString(u"Key Commands"), object.get());
         };
     }},
    {"AKeyCommandSet",
     [](const TemporaryFolder&) -> std::function<bool()> {
         return [] {
             GCommandManager manager;
             Held<GCommandEditController> controller(new GCommandEditController(&manager));
             return controller->storeAltKeySetAs(String(u"Mine"));
         };
     }},
};

// Every entry below the folder, by its path.
std::vector<std::string> everything(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// In the child: once the window is up, the writer is prepared, the settings
// folder taken out of use (others may write to it) and the write made; the
// folder is given back before Quit.
void writeIntoARefusedFolder(const Writer& writer) {
    auto returned = std::make_shared<bool>(false);
    std::vector<Step> steps{
        withoutANotice("the window", windowIdle,
                       [writer, returned] {
                           const std::function<bool()> write = writer.prepare(*run.folder);
                           runOnTheNextTurn(
                               [write] {
                                   const std::string settings = *run.folder / kSettings;
                                   const std::vector<std::string> before = everything(settings);
                                   ASSERT_EQ(0, chmod(settings.c_str(), 0777));
                                   EXPECT_FALSE(write());
                                   EXPECT_EQ(before, everything(settings))
                                       << "nothing is written into the folder";
                                   ASSERT_EQ(0, chmod(settings.c_str(), 0700));
                               },
                               returned.get());
                       }),
        withoutANotice(
            "the write's end", [returned] { return *returned && windowIdle(); }, clickQuit),
        endsWithoutANotice("the uploader ended by its Quit")};
    runTheUploader([](const TemporaryFolder&) {}, std::move(steps));
}

class SettingsFolderWritersX11Threaded : public ChildTest,
                                         public testing::WithParamInterface<Writer> {};

// A writer is named by its name in the test's messages.
void PrintTo(const Writer& writer, std::ostream* out) {
    *out << writer.name;
}

TEST_P(SettingsFolderWritersX11Threaded, NoneWritesIntoASettingsFolderThatCannotBeUsed) {
    EXPECT_EXIT(
        {
            writeIntoARefusedFolder(GetParam());
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), testing::HasSubstr("the uploader quit"));
}

INSTANTIATE_TEST_SUITE_P(Uploader, SettingsFolderWritersX11Threaded, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<Writer>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace UploaderSettingsFolder
}  // namespace Kestrovan
