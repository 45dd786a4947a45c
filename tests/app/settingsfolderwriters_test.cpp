// Files the framework writes by itself beside the uploader's settings, each
// through its own writer once the program has started: where the settings
// folder cannot be used any more (others may write to it, so another user
// may have placed what it holds), none of them writes into it, and each
// answers that it did not write. Each case runs the application object in a
// fresh child, as the process's defaults pool is made once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/pulsarbrickapp.h"
#include "components/fpresetpool.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/keycommands/gcommandeditcontroller.h"
#include "gui/descriptions/fcompiledskin.h"
#include "gui/descriptions/uidescription.h"
#include "storage/fdefaults.h"
#include "storage/fnewarchive.h"
#include "storage/fnpath.h"
#include "support/deadline.h"
#include "support/freshprocess.h"
#include "support/recordedalerts.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using KestrovanTest::TemporaryFolder;

namespace settingsfolderwriters {
namespace {

constexpr const char* kSettingsFolder = "Pulsarbrick Firmware Uploader";

// A writer: what it needs made while the settings folder can be used, and
// its write, which answers whether it wrote.
struct Writer {
    const char* name;
    std::function<std::function<bool()>(const TemporaryFolder& home)> prepare;
};

const Writer kWriters[] = {
    {"the compiled-skin cache",
     [](const TemporaryFolder& home) -> std::function<bool()> {
         const std::string skinText = home / "skin.xml";
         EXPECT_TRUE(home.write("skin.xml", "<skin/>"));
         return [skinText] {
             FNPath skin(FPath::kFile);
             skin.setFromPosixPath(skinText.c_str());
             UIDescription description;
             return CompiledSkin::saveCompiledSkin(&description, skin);
         };
     }},
    // The pool's list of presets of a kind, made in the settings folder
    // while it could be used.
    {"a preset file",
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
    {"a binary archive",
     [](const TemporaryFolder&) -> std::function<bool()> {
         return [] {
             Held<FNPath> object(new FNPath(FPath::kFile));
             return FNewArchive::saveToFile(ConstString(u"Key Commands"), object.get());
         };
     }},
    {"a key command set",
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

// In the child: starts the application, prepares the writer, takes the
// settings folder out of use and writes.
void writeIntoARefusedFolder(const Writer& writer, const TemporaryFolder& home) {
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    const std::string settings = home / kSettingsFolder;
    KestrovanTest::Deadline deadline(20, writer.name);
    KestrovanTest::recordAlerts();
    auto* application = new PulsarbrickApp;
    application->initApplication();
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->applyLoadedData();
    const std::function<bool()> write = writer.prepare(home);
    const std::vector<std::string> before = everything(settings);
    ASSERT_EQ(0, chmod(settings.c_str(), 0777));
    EXPECT_FALSE(write());
    EXPECT_EQ(before, everything(settings)) << "nothing is written into the folder";
    ASSERT_EQ(0, chmod(settings.c_str(), 0700));
    application->dropReference();
}

}  // namespace
}  // namespace settingsfolderwriters

using namespace settingsfolderwriters;

TEST(SettingsFolderWriters, NoneWritesIntoASettingsFolderThatCannotBeUsed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        TemporaryFolder home;
        EXPECT_EXIT(
            {
                writeIntoARefusedFolder(writer, home);
                KestrovanTest::exitWithTheFailures();
            },
            testing::ExitedWithCode(0), "");
    }
}
