// The text file controller: the title of its window ("Untitled", the file
// name), opening through the file dialog, the viewer asked for by its exact
// name, and saving: a byte-identical copy, also onto the file shown, and a
// failed save that keeps the old file and the title and tells the user.
#include "gui/app/utexteditcontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/app/controllerfixture.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/views/utextstreamviewer.h"
#include "gui/views/uwindow.h"
#include "storage/ffilesystem.h"
#include "support/alertboxstandin.h"
#include "support/memorystream.h"
#include "support/nativepaths.h"
#include "support/recordingplatformwindow.h"
#include "support/scriptedfileselector.h"

using namespace Kestrovan;

namespace {

std::vector<std::u16string> editAlerts;

// A stream whose reads fail after the first block.
class BrokenStream : public KestrovanTest::MemoryStream {
public:
    explicit BrokenStream(std::vector<uint8> bytes) : MemoryStream(std::move(bytes)) {}
    int64 readRaw(void* buffer, int64 size) override {
        if (reads++ > 0)
            return -1;
        return MemoryStream::readRaw(buffer, size);
    }
    int reads = 0;
};

class TextEditControllerTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        editAlerts.clear();
        KestrovanTest::standInForAlertBox([](const char16* text, int32, const char16*,
                                             const char16*, const char16*, bool*) -> int32 {
            editAlerts.push_back(text);
            return 1;
        });
        ASSERT_TRUE(folder.makeFolder("docs"));
    }
    // A window of the controller, opened ("Before Open" reaches it); closing
    // it releases it.
    void show(UTextEditController* controller) {
        window = new UWindow(URect(0, 0, 300, 200));
        window->setController(controller);
        ASSERT_TRUE(window->open());
    }
    std::u16string title() { return std::u16string(window->getTitle()); }
    FStream* openFile(const std::string& posix) {
        KestrovanTest::PathPtr path = KestrovanTest::nativePath(posix);
        return gFileSystem->openRead(path.get(), 5, nullptr);
    }

    // The windows open on recording platform windows.
    KestrovanTest::ScopedRecordingWindows windows;
    UWindow* window = nullptr;
    KestrovanTest::ScriptedFileSelector dialog;
};

// Text with the UTF-8 mark, CR LF line ends, a zero byte and more than a
// copy block.
const std::string kBytes =
    "\xEF\xBB\xBFline one\r\nline two\r\n" + std::string(1, '\0') + std::string(3000, 'z') + "\n";

TEST_F(TextEditControllerTest, TitleFollowsTheFileOpened) {
    auto* controller = new UTextEditController(nullptr);
    show(controller);
    EXPECT_EQ(title(), u"Untitled");
    ASSERT_TRUE(folder.write("docs/notes.txt", kBytes));
    dialog.choices = {folder / "docs/notes.txt"};
    controller->getValue("openFile")->setValueAndPerform(1);
    ASSERT_NE(controller->getStream(), nullptr);
    EXPECT_EQ(title(), u"notes.txt");
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].title, u"Open File");
    EXPECT_EQ(dialog.shown[0].typeCount, 1);
    // Cancelling keeps the file.
    dialog.choices.clear();
    FStream* shown = controller->getStream();
    controller->getValue("openFile")->setValueAndPerform(1);
    EXPECT_EQ(controller->getStream(), shown);
    window->closeWindow();
    controller->dropReference();
}

TEST_F(TextEditControllerTest, TheViewerIsMadeOnlyForItsExactName) {
    ASSERT_TRUE(folder.write("docs/a.txt", "a\nb\nc"));
    FStream* stream = openFile(folder / "docs/a.txt");
    ASSERT_NE(stream, nullptr);
    auto* controller = new UTextEditController(stream);
    stream->dropReference();
    FViewNode wrong, right;
    wrong.name = String("EditView");
    right.name = String("editView");
    EXPECT_EQ(controller->createView(&wrong), nullptr);
    UView* made = controller->createView(&right);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isOfClass("UScrollView", true));
    ASSERT_NE(controller->getViewer(), nullptr);
    EXPECT_EQ(controller->getViewer()->getLineCount(), 3);
    made->dropReference();
    controller->dropReference();
}

TEST_F(TextEditControllerTest, SavingKeepsEveryByteAlsoOntoTheFileShown) {
    ASSERT_TRUE(folder.write("docs/shown.txt", kBytes));
    FStream* stream = openFile(folder / "docs/shown.txt");
    ASSERT_NE(stream, nullptr);
    auto* controller = new UTextEditController(stream);
    stream->dropReference();
    show(controller);
    EXPECT_EQ(title(), u"shown.txt");

    dialog.choices = {folder / "docs/shown.txt"};
    controller->getValue("saveFile")->setValueAndPerform(1);
    EXPECT_EQ(folder.read("docs/shown.txt"), kBytes) << "onto itself";
    dialog.choices = {folder / "docs/copy.txt"};
    controller->getValue("saveFile")->setValueAndPerform(1);
    EXPECT_EQ(folder.read("docs/copy.txt"), kBytes);
    EXPECT_EQ(title(), u"copy.txt");
    EXPECT_FALSE(folder.exists("docs/copy.txt.saving"));
    EXPECT_TRUE(editAlerts.empty());
    EXPECT_EQ(dialog.shown.back().title, u"Save File");
    window->closeWindow();
    controller->dropReference();
}

TEST_F(TextEditControllerTest, AFailedSaveKeepsTheOldFileAndTheTitle) {
    ASSERT_TRUE(folder.write("docs/old.txt", "the old text"));
    auto* broken = new BrokenStream(std::vector<uint8>(kBytes.begin(), kBytes.end()));
    auto* controller = new UTextEditController(broken);
    broken->dropReference();
    show(controller);
    ASSERT_EQ(title(), u"Untitled");
    dialog.choices = {folder / "docs/old.txt"};
    controller->getValue("saveFile")->setValueAndPerform(1);
    EXPECT_EQ(folder.read("docs/old.txt"), "the old text");
    EXPECT_FALSE(folder.exists("docs/old.txt.saving"));
    EXPECT_EQ(title(), u"Untitled");
    EXPECT_EQ(editAlerts.size(), 1u);
    // A new file: none is left behind.
    dialog.choices = {folder / "docs/new.txt"};
    controller->getValue("saveFile")->setValueAndPerform(1);
    EXPECT_FALSE(folder.exists("docs/new.txt"));
    EXPECT_FALSE(folder.exists("docs/new.txt.saving"));
    EXPECT_EQ(editAlerts.size(), 2u);
    window->closeWindow();
    controller->dropReference();

    // Without a stream Save does nothing.
    auto* empty = new UTextEditController(nullptr);
    size_t asked = dialog.shown.size();
    empty->getValue("saveFile")->setValueAndPerform(1);
    EXPECT_EQ(dialog.shown.size(), asked);
    empty->dropReference();
}

}  // namespace
