// The file selector: a scripted dialog chooses and cancels; the folder of
// the last file opened is remembered per type (its Mac type code, else its
// extension); the "FileSelector" messages; the bounds of the lookups.
#include "storage/ufileselector.h"

#include <gtest/gtest.h>

#include "components/fmessage.h"
#include "containers/cmstring.h"
#include "gui/app/controllerfixture.h"
#include "support/memorydefaults.h"
#include "support/nativepaths.h"
#include "support/scriptedfileselector.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Records the "FileSelector" messages it is sent, as "Type attribute=text".
struct MessageTarget : CmObject {
    int32 handleMessage(FMessage& message) override {
        std::string line = message.getID();
        if (CmObject* type = message.getObject("Type"))
            line += " " + text8(*static_cast<CmString*>(type));
        for (const char* name : {"SelectedPath", "FolderPath"})
            if (CmObject* path = message.getObject(name))
                line += std::string(" ") + name + "=" + posixOf(static_cast<FNPath*>(path));
        if (CmObject* type = message.getObject("FileType"))
            line += " FileType=" + text8(static_cast<FFileType*>(type)->getExtension());
        heard.push_back(line);
        return 1;
    }
    std::vector<std::string> heard;
};

class FileSelectorTest : public ControllerFixture {
protected:
    ScriptedFileSelector dialog;
    MemoryDefaultPool defaults;
    FFileType firmware{"Firmware", "PbFw", "chf"};
    FFileType image{"Image", nullptr, "bin"};
};

TEST_F(FileSelectorTest, ChoosingTellsTheTargetAndCancellingChoosesNothing) {
    MessageTarget target;
    dialog.folder = "/music";
    dialog.choices = {"/music/a.chf", "/music/b.chf"};
    UFileSelector selector(UFileSelector::kOpenFiles, u"Open", &firmware, nullptr);
    selector.target = &target;
    EXPECT_EQ(selector.run(), 2);
    EXPECT_EQ(KestrovanTest::posixOf(selector.getPath(1)), "/music/b.chf");
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].title, u"Open");
    EXPECT_EQ(dialog.shown[0].typeCount, 1);
    EXPECT_TRUE(dialog.shown[0].selectorIsCallback);
    EXPECT_EQ(dialog.shown[0].flags, uint32(UFileSelector::kResolveAliases));
    EXPECT_EQ(target.heard,
              (std::vector<std::string>{"FileSelector NewSelectedFolder FolderPath=/music",
                                        "FileSelector NewSelectedPath SelectedPath=/music/a.chf",
                                        "FileSelector NewSelectedPath SelectedPath=/music/b.chf",
                                        "FileSelector NewFileType FileType=chf",
                                        "FileSelector OkClicked SelectedPath=/music/a.chf"}));

    target.heard.clear();
    dialog.choices.clear();
    dialog.folder.clear();
    UFileSelector cancelled(UFileSelector::kOpenFile, u"Open", &firmware, nullptr);
    cancelled.target = &target;
    EXPECT_EQ(cancelled.run(), 0);
    EXPECT_EQ(cancelled.getPath(0), nullptr);
    EXPECT_EQ(target.heard.back(), "FileSelector kCancelClicked");

    // Without a target nothing is sent.
    UFileSelector silent(UFileSelector::kOpenFile, u"Open", nullptr);
    silent.run();
    EXPECT_EQ(target.heard.size(), 2u);
}

TEST_F(FileSelectorTest, TheFolderOfAnOpenedFileIsRememberedPerType) {
    dialog.choices = {"/data/firmware/new.chf"};
    UFileSelector first(UFileSelector::kOpenFile, u"Open", &firmware, nullptr);
    EXPECT_EQ(first.run(), 1);
    EXPECT_EQ(dialog.shown[0].startPath, "");
    EXPECT_NE(defaults.group.texts.count("PbFw"), 0u) << "under the Mac type code";

    // The next open of the type starts there; a save does not change it.
    dialog.choices = {"/elsewhere/saved.chf"};
    UFileSelector save(UFileSelector::kSave, u"Save", &firmware, nullptr);
    EXPECT_EQ(save.run(), 1);
    EXPECT_EQ(dialog.shown[1].startPath, "/data/firmware");
    UFileSelector again(UFileSelector::kOpenFile, u"Open", &firmware, nullptr);
    again.run();
    EXPECT_EQ(dialog.shown[2].startPath, "/data/firmware");

    // A type without a code goes by its extension; a caller's path wins
    // over the remembered one, and a successful open still stores.
    dialog.choices = {"/images/raw.bin"};
    auto given = nativePath("/given", FPath::kFolder);
    UFileSelector raw(UFileSelector::kOpenFile, u"Open", &image, given.get());
    raw.run();
    EXPECT_EQ(dialog.shown[3].startPath, "/given");
    EXPECT_NE(defaults.group.texts.count("bin"), 0u);
}

TEST_F(FileSelectorTest, TypesFromAContainerAndTheBoundsOfTheLookups) {
    CmArray types(0, 10);
    types.setOwnership(CmContainer::kPointsOnly);
    types.add(&firmware);
    types.add(&image);
    dialog.choices = {"/x/y.bin"};
    UFileSelector selector(UFileSelector::kOpenFile, u"Open", &types, 1, nullptr);
    EXPECT_EQ(selector.getFileType(1), &image) << "the caller's types, not copies";
    EXPECT_EQ(selector.getFileType(2), nullptr);
    EXPECT_EQ(selector.getFileType(-1), nullptr);
    selector.run();
    EXPECT_NE(defaults.group.texts.count("bin"), 0u) << "the default type's key";
    EXPECT_NE(selector.getPath(0), nullptr);
    EXPECT_EQ(selector.getPath(-1), nullptr);
    EXPECT_EQ(selector.getPath(1), nullptr);

    // A type index outside the list: no key, nothing loaded or stored.
    defaults.group.texts.clear();
    UFileSelector outside(UFileSelector::kOpenFile, u"Open", &types, 5, nullptr);
    outside.run();
    EXPECT_TRUE(defaults.group.texts.empty());
    types.removeAll();
}

}  // namespace
