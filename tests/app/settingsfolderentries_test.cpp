// Files the framework reads by itself from the uploader's settings folder,
// each found there as what is no file: a named pipe, a socket or a folder.
// The start (or the reader's own load, for a file the start does not read)
// ends at once without it, the program tells what it refused as it tells of
// a settings file that cannot be read, and the entry stays as it was. Each
// case runs the application object in a fresh child, which fails within
// seconds, saying what it waited for, where a read would wait.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>

#include "app/pulsarbrickapp.h"
#include "components/ffilepresetlist.h"
#include "containers/iptr.h"
#include "gui/core/utranslator.h"
#include "gui/descriptions/fcompiledskin.h"
#include "storage/fdefaults.h"
#include "storage/fnewarchive.h"
#include "storage/fnpath.h"
#include "support/deadline.h"
#include "support/freshprocess.h"
#include "support/notafile.h"
#include "support/recordedalerts.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using KestrovanTest::gAlerts8;
using KestrovanTest::NotAFile;
using KestrovanTest::TemporaryFolder;

namespace settingsfolderentries {
namespace {

constexpr const char* kSettingsFolder = "Pulsarbrick Firmware Uploader";

// Starts the application object as the program does up to its window, runs
// the load given, and lets the application go as it does at quit.
void startLoadAndQuit(const std::function<void()>& load) {
    KestrovanTest::recordAlerts();
    auto* application = new PulsarbrickApp;
    application->initApplication();
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->applyLoadedData();
    load();
    application->dropReference();
}

// Makes the entry that is no file at the path given.
using Make = std::function<void(const std::string& path)>;

void makeFolder(const std::string& path) {
    ASSERT_EQ(0, mkdir(path.c_str(), 0700)) << path;
}

bool writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return static_cast<bool>(out);
}

// A reader of a file of the settings folder: the entry made where the start
// reads it, or the reader's own load once the application has started,
// which makes the entry where it reads first. settings: the folder's path.
struct Reader {
    const char* name;
    std::function<void(const std::string& settings, const Make& make)> beforeStart;
    std::function<void(const std::string& settings, const Make& make)> load;
};

const Reader kReaders[] = {
    {"the preset pool at start",
     [](const std::string& settings, const Make& make) {
         makeFolder(settings + "/Presets");
         make(settings + "/Presets/RAMPresets.xml");
     },
     nullptr},
    {"the language choice", nullptr,
     [](const std::string& settings, const Make& make) {
         make(settings + "/lang.cfg");
         UTranslator translator;
         translator.setup(false);
     }},
    // The preset is listed as a file, then changed under the list.
    {"a preset of a preset folder", nullptr,
     [](const std::string& settings, const Make& make) {
         const std::string folderText = settings + "/Presets/List";
         makeFolder(settings + "/Presets");
         makeFolder(folderText);
         ASSERT_TRUE(writeFile(folderText + "/Preset.xml", "<x/>"));
         auto* folder = new FNPath(FPath::kFolder);
         folder->setFromPosixPath(folderText.c_str());
         Held<FFilePresetList> list(new FFilePresetList(folder, nullptr));
         ASSERT_EQ(1, list->countPresets());
         ASSERT_EQ(0, unlink((folderText + "/Preset.xml").c_str()));
         make(folderText + "/Preset.xml");
         EXPECT_EQ(nullptr, list->getPresetObject(0));
     }},
    {"the compiled-skin cache", nullptr,
     [](const std::string& settings, const Make& make) {
         const std::string skinText = settings + "/skin.xml";
         ASSERT_TRUE(writeFile(skinText, "<skin/>"));
         FNPath skin(FPath::kFile);
         skin.setFromPosixPath(skinText.c_str());
         makeFolder(settings + "/Compiled Skins");
         Held<FNPath> cache(CompiledSkin::getCompiledSkinPath(skin));
         char cacheText[FNPath::kPosixBufferSize];
         ASSERT_TRUE(cache->getPosixPath(cacheText));
         make(cacheText);
         EXPECT_EQ(nullptr, CompiledSkin::loadCompiledSkin(skin, false));
     }},
    {"a binary archive", nullptr,
     [](const std::string& settings, const Make& make) {
         make(settings + "/Key Commands.bin");
         Held<FNPath> any(new FNPath(FPath::kFile));
         EXPECT_FALSE(FNewArchive::loadFromFile(ConstString(u"Key Commands"), any.get()));
     }},
};

// In the child: makes the entry, starts the application and runs the load,
// within a deadline; then checks the notice and the entry.
void startWithEntry(const Reader& reader, const NotAFile& entry, const TemporaryFolder& home) {
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    const std::string settings = home / kSettingsFolder;
    KestrovanTest::Deadline deadline(10, std::string(reader.name) + " with its file " + entry.kind);
    std::string made;
    ino_t inode = 0;
    const Make make = [&](const std::string& path) {
        ASSERT_TRUE(KestrovanTest::makeNotAFile(entry, path)) << path;
        made = path;
        inode = KestrovanTest::inodeAt(path);
    };
    if (reader.beforeStart)
        reader.beforeStart(settings, make);
    startLoadAndQuit([&] {
        if (reader.load)
            reader.load(settings, make);
    });
    ASSERT_FALSE(made.empty());
    const std::string told = "\"" + made + "\" could not be read (" + entry.reason + ")";
    int times = 0;
    std::string all;
    for (const std::string& alert : gAlerts8) {
        times += alert.find(told) != std::string::npos;
        all += alert + "\n";
    }
    EXPECT_EQ(1, times) << "told: " << told << "\nalerts:\n" << all;
    EXPECT_TRUE(KestrovanTest::isStillThere(entry, made, inode)) << made;
}

}  // namespace
}  // namespace settingsfolderentries

using namespace settingsfolderentries;

TEST(SettingsFolderEntries, WhatIsNoFileIsRefusedWithoutWaitingToldOnceAndLeftAsItWas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Reader& reader : kReaders) {
        for (const NotAFile& entry : KestrovanTest::kNotAFile) {
            SCOPED_TRACE(std::string(reader.name) + ", its file " + entry.kind);
            TemporaryFolder home;
            ASSERT_EQ(0, mkdir((home / kSettingsFolder).c_str(), 0700));
            EXPECT_EXIT(
                {
                    startWithEntry(reader, entry, home);
                    KestrovanTest::exitWithTheFailures();
                },
                testing::ExitedWithCode(0), "");
        }
    }
}
