#include "app/ppulsarbrickloadersetup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "devices/pportregistry.h"
#include "devices/ppulsarbrickloader.h"
#include "devices/pstudio.h"
#include "gui/app/upathselectorview.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/values/uvalue.h"
#include "gui/values/uvaluecontainer.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/firmwarefiles.h"

using namespace Kestrovan;
using KestrovanTest::FirmwareFile;

namespace {

std::vector<std::string> alerts;

int32 recordAlert(const char16* text, int32 kind, const char16*, const char16*, const char16*,
                  bool*) {
    String copy(text);
    alerts.push_back(std::string(copy.chars8()) + " " + std::to_string(kind));
    // As an alert's modal loop does, its idle passes deliver the values'
    // pending changes while it is up.
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    return 1;
}

// A studio with the loader, firmware files in a folder of their own, and
// the alerts recorded.
class LoaderSetupTest : public ::testing::Test {
protected:
    LoaderSetupTest() {
        studio->addDevice(new PPulsarbrickLoader, 0x80);
        char pattern[] = "/tmp/loadersetupXXXXXX";
        folder = mkdtemp(pattern);
        KestrovanTest::standInForAlertBox(&recordAlert);
        alerts.clear();
    }
    ~LoaderSetupTest() override {
        KestrovanTest::restoreAlertBox();
        studio->shutdown();
        studio->removeAllDevices();
        studio->dropReference();
        std::system(("rm -rf " + folder).c_str());
    }

    std::string file(const char* name, const FirmwareFile& contents) {
        std::string path = folder + "/" + name;
        EXPECT_TRUE(contents.write(path));
        return path;
    }

    void choose(PPulsarbrickLoaderSetup& setup, const std::string& path) {
        String text(path.c_str());
        text.widen(0);
        setup.getValues()->setTextOf(PPulsarbrickLoaderSetup::kPathTag, text.chars16(), true);
    }

    PPortRegistry registry;
    PStudio* studio{new PStudio};
    std::string folder;
};

TEST_F(LoaderSetupTest, UploadWaitsForAValidFileWhoseImagesChooseTheParts) {
    auto* setup = new PPulsarbrickLoaderSetup;
    ASSERT_NE(nullptr, setup->getLoader());
    UValueContainer* values = setup->getValues();
    EXPECT_FALSE(values->isEnabledOf(PPulsarbrickLoaderSetup::kUploadTag));
    EXPECT_EQ(0u, setup->getLoader()->getLoaderFlags() & 0xC);
    EXPECT_TRUE(setup->testCondition(ConstString("hasOwnButtons")));
    EXPECT_FALSE(setup->testCondition(ConstString("other")));
    EXPECT_EQ(nullptr, setup->clone());

    // An empty path changes nothing.
    choose(*setup, "");
    EXPECT_EQ(nullptr, setup->getLoader()->getFirmware());

    choose(*setup, file("both.chf", FirmwareFile::complete(FirmwareFile::pattern(15, 1),
                                                           FirmwareFile::pattern(4, 2))));
    EXPECT_NE(nullptr, setup->getLoader()->getFirmware());
    EXPECT_TRUE(values->isEnabledOf(PPulsarbrickLoaderSetup::kUploadTag));
    EXPECT_EQ(0xCu, setup->getLoader()->getLoaderFlags() & 0xC);
    EXPECT_TRUE(values->isEnabledOf(PPulsarbrickLoaderSetup::kCombinedTag));

    FirmwareFile bin;
    bin.raw(FirmwareFile::softwareImage(256, 1, 2, 0x61, 0x15));
    choose(*setup, file("soft.bin", bin));
    EXPECT_EQ(uint32(PPulsarbrickLoader::kUploadSoftware),
              setup->getLoader()->getLoaderFlags() & 0xC);
    EXPECT_FALSE(values->isEnabledOf(PPulsarbrickLoaderSetup::kSoftwareTag));

    FirmwareFile broken;
    broken.raw({1, 2, 3});
    choose(*setup, file("broken.chf", broken));
    EXPECT_EQ(std::vector<std::string>{"Invalid firmware file. 0"}, alerts);
    EXPECT_EQ(nullptr, setup->getLoader()->getFirmware());
    EXPECT_FALSE(values->isEnabledOf(PPulsarbrickLoaderSetup::kUploadTag));
    setup->dropReference();
}

// A typed path that names no file is refused by the path selector, which
// puts its last accepted path back; that path's file is loaded again. The
// user hears of the refusal once, and Upload is enabled exactly when the
// restored file is a usable one.
TEST_F(LoaderSetupTest, ATypedPathThatNamesNoFileBringsThePreviousFileBackWithOneAlert) {
    auto* setup = new PPulsarbrickLoaderSetup;
    FViewNode element;
    element.name = String("pathSelector");
    UView* selector = setup->createView(&element);
    ASSERT_NE(nullptr, selector);
    UValueContainer* values = setup->getValues();
    UpdateHandler* updates = UpdateHandler::instance();
    // As the text field does with what was typed: the value told at once,
    // the selector at the idle pass.
    auto type = [&](const std::string& path) {
        choose(*setup, path);
        updates->deliverDeferredChanges(nullptr);
    };
    auto shown = [&] {
        String text;
        values->getValueByTag(PPulsarbrickLoaderSetup::kPathTag)->toString(text);
        return std::string(text.chars8());
    };
    const std::string good = file("good.chf", FirmwareFile::complete(FirmwareFile::pattern(15, 1),
                                                                     FirmwareFile::pattern(4, 2)));
    FirmwareFile garbage;
    garbage.raw({1, 2, 3});
    const std::string broken = file("broken.chf", garbage);

    // A folder and a link to nothing name no file either.
    ASSERT_EQ(symlink((folder + "/gone.chf").c_str(), (folder + "/dangling.chf").c_str()), 0);
    type(good);
    ASSERT_TRUE(values->isEnabledOf(PPulsarbrickLoaderSetup::kUploadTag));
    for (const std::string& refused :
         {folder + "/missing.chf", std::string("good.chf"), std::string("~/good.chf"), folder,
          folder + "/dangling.chf"}) {
        SCOPED_TRACE(refused);
        alerts.clear();
        type(refused);
        EXPECT_EQ(std::vector<std::string>{"Invalid firmware file. 0"}, alerts);
        EXPECT_EQ(good, shown());
        EXPECT_NE(nullptr, setup->getLoader()->getFirmware());
        EXPECT_TRUE(values->isEnabledOf(PPulsarbrickLoaderSetup::kUploadTag));
    }

    // Right after an unusable file the restored one is unusable too: one
    // alert all the same, and Upload stays disabled.
    type(broken);
    alerts.clear();
    type(folder + "/missing.chf");
    EXPECT_EQ(std::vector<std::string>{"Invalid firmware file. 0"}, alerts);
    EXPECT_EQ(broken, shown());
    EXPECT_EQ(nullptr, setup->getLoader()->getFirmware());
    EXPECT_FALSE(values->isEnabledOf(PPulsarbrickLoaderSetup::kUploadTag));

    // Choosing the unusable file once more is the user's own choice, and is
    // answered again.
    alerts.clear();
    type(broken);
    EXPECT_EQ(std::vector<std::string>{"Invalid firmware file. 0"}, alerts);
    selector->dropReference();
    setup->dropReference();
}

TEST_F(LoaderSetupTest, MessagesAndTheSetupViewOfThePortChooser) {
    auto* setup = new PPulsarbrickLoaderSetup;
    FMessage close("MsgCloseRequest");
    EXPECT_EQ(0, setup->handleMessage(close));
    FMessage apply("modal apply");
    EXPECT_EQ(1, setup->handleMessage(apply));
    FMessage other("other");
    EXPECT_EQ(0, setup->handleMessage(other));
    EXPECT_EQ(setup->getLoader()->findValue("qortaCoreVersion"),
              setup->getValue("qortaCoreVersion"));
    EXPECT_EQ(setup->getValues()->getValueByTag(PPulsarbrickLoaderSetup::kQuitTag),
              setup->getValue("quit"));

    // Idle: Quit stays enabled.
    setup->updateEnabling();
    EXPECT_TRUE(setup->getValues()->isEnabledOf(PPulsarbrickLoaderSetup::kQuitTag));
    setup->dropReference();
}

TEST(LoaderSetupWithoutLoader, DoesNothingAndLetsTheWindowClose) {
    PPortRegistry registry;
    auto* setup = new PPulsarbrickLoaderSetup;
    EXPECT_EQ(nullptr, setup->getLoader());
    FMessage close("MsgCloseRequest");
    EXPECT_EQ(0, setup->handleMessage(close));
    FMessage apply("modal apply");
    EXPECT_EQ(0, setup->handleMessage(apply));
    setup->dropReference();
}

}  // namespace
