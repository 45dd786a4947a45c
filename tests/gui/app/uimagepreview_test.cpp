// The image preview beside a file selector, the "Image Options" dialog that
// saving shows for a format with options (OK saves, Cancel writes nothing, a
// failed save is shown in an alert) and the two selectors of picture files.
#include "gui/app/uimagepreview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/ffiletype.h"
#include "containers/fmemorystream.h"
#include "gui/app/dialogfixture.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ugraphicfilehandler.h"
#include "gui/views/uimage.h"
#include "storage/ualert.h"
#include "support/nativepaths.h"
#include "support/recordedalerts.h"
#include "support/scriptedfileselector.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A writable format with an options view, whose save answers as told.
class OptionsHandler : public UGraphicFileHandler {
public:
    // Overriding one overload hides the base class's others of that name, which the using lines
    // bring back. Nothing is read in this format, so loading is refused.
    bool load(UDIBitmap*, FStream*, int32, int32, FIntAttributeList*) override { return false; }
    using UGraphicFileHandler::load;
    using UGraphicFileHandler::save;
    // This puts the type among those a save selector offers.
    bool canSave() override { return true; }
    // Counts failed attempts too, and writes its four bytes only on success, so the counter and
    // the stream size together tell a cancelled save from a failed one.
    bool save(UBitmap*, FStream* stream, CmObject*) override {
        saves++;
        if (answer)
            stream->writeRaw("TPIC", 4);
        return answer;
    }
    // Makes a new view for each dialog. lastView is only a note of it, to be used while that
    // dialog is open.
    CmObject* getOptionsView() override {
        auto* view = new UView(URect(0, 0, 120, 40), nullptr);
        view->setTitle(u"Quality");
        lastView = view;
        return view;
    }
    const char16* getErrorText() override { return u"The disk is full."; }

    // The handler is shared by the tests of the process, so a test that sets this to false must
    // set it back.
    bool answer = true;
    int saves = 0;
    UView* lastView = nullptr;
};

// The registry is given this object's address, so it has to be one object that lasts; a local
// static is built at first use and then kept.
FFileType& optionsType() {
    static FFileType type("Test Picture", "TPIC", "tpic");
    return type;
}

OptionsHandler* optionsHandler() {
    // The initialiser runs once, however many tests ask for the handler, so the type is not
    // registered twice. The order gives BMP index 0 and this type index 1, which the save selector
    // test relies on.
    static OptionsHandler* handler = [] {
        UGraphicFileHandler::registerBitmapFileHandler();  // BMP first, then this type
        auto* made = new OptionsHandler;
        made->addReference();  // one for the registry, one kept here
        FFileType::registerType(&optionsType());
        UGraphicFileHandler::registerHandler(optionsType(), made);
        return made;
    }();
    return handler;
}

class ImagePreviewTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // The presenter is global. It is kept before recordAlerts replaces it, and TearDown puts
        // it back.
        saved = AlertGlobals::alertBox;
        recordAlerts();
    }
    void TearDown() override {
        AlertGlobals::alertBox = saved;
        DialogFixture::TearDown();
    }
    // A BMP file of one colour.
    PathPtr pictureFile(const std::string& name, uint32 rgb, int32 w = 8, int32 h = 4) {
        UDIBitmap bitmap(Point(w, h), 24);
        bitmap.fill(UColor(rgb));
        PathPtr path = nativePath(folder / name);
        // The false keeps the options dialog away. EXPECT is used because an ASSERT cannot return
        // from a function that has a result.
        EXPECT_TRUE(UDIBitmap::saveToFile(&bitmap, path.get(), false, nullptr));
        return path;
    }
    // A null type or path leaves its attribute out of the message. The objects are lent, since the
    // text lives on the stack and the path belongs to the caller.
    static int32 selected(UImagePreview& preview, const char* type, CmObject* path) {
        FMessage message("FileSelector");
        CmString name(type);
        if (type)
            message.setObject("Type", &name, FMessage::kBorrow);
        if (path)
            message.setObject("SelectedPath", path, FMessage::kBorrow);
        return preview.handleMessage(message);
    }

    TemporaryFolder folder;
    AlertPresenter saved = nullptr;
};

TEST_F(ImagePreviewTest, PreviewShowsEachReadableSelectionAndKeepsTheLastOtherwise) {
    auto* preview = new UImagePreview(URect(0, 0, 200, 150));
    UScaledImage* image = preview->getImageView();
    // Made before it has a parent, it reads the margin of the application's
    // scheme.
    ASSERT_EQ(preview->getScheme(), UScheme::mainScheme);
    // The image is set in by two margins on each side. With a margin of 10 the inset would be 20
    // and the frame (20, 20, 180, 130).
    const int32 inset = 2 * UScheme::mainScheme->getMetric(0);
    // A margin of zero would let the frame check pass without any inset.
    ASSERT_GT(inset, 0);
    EXPECT_EQ(image->getFrame(), URect(inset, inset, 200 - inset, 150 - inset));
    EXPECT_EQ(image->getStyle(), uint32(UImage::kKeepAspect));
    EXPECT_EQ(image->getBitmap(), nullptr);

    PathPtr red = pictureFile("red.bmp", 0xFF0000);
    // A selection without a path is still handled, but it shows nothing.
    EXPECT_EQ(selected(*preview, "NewSelectedPath", nullptr), 1);
    EXPECT_EQ(image->getBitmap(), nullptr);
    EXPECT_EQ(selected(*preview, "NewSelectedPath", red.get()), 1);
    UBitmap* shown = image->getBitmap();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getWidth(), 8);
    // The picture is pure red, so a full second byte in the first pixel shows that the pixels were
    // read and not just the size.
    EXPECT_EQ(shown->getRow(0)[1], 255);
    EXPECT_EQ(static_cast<UDIBitmap*>(shown)->getOpacity(), 255);
    EXPECT_FALSE(shown->hasTransparency());

    // Not a picture, another type of event, no type, another message.
    ASSERT_TRUE(folder.write("notes.txt", "just text"));
    PathPtr text = nativePath(folder / "notes.txt");
    EXPECT_EQ(selected(*preview, "NewSelectedPath", text.get()), 1);
    // The file is readable, but this event does not announce a chosen file, so the picture stays.
    EXPECT_EQ(selected(*preview, "NewSelectedFolder", red.get()), 1);
    EXPECT_EQ(image->getBitmap(), shown);
    // The three answers differ: 1 for a selector event, -1 for one without a type, 0 for a message
    // of another kind.
    EXPECT_EQ(selected(*preview, nullptr, nullptr), -1);
    FMessage other("Something");
    EXPECT_EQ(preview->handleMessage(other), 0);
    preview->dropReference();
}

TEST_F(ImagePreviewTest, OptionsDialogConfirmsOrCancelsTheSave) {
    OptionsHandler* handler = optionsHandler();
    UDIBitmap bitmap(Point(2, 2), 32);
    struct Case {
        int32 tag;
        bool saved;
    } cases[] = {{1, true}, {-1, false}};
    for (const Case& c : cases) {
        // Filled in by the script and checked after the save, when the window and its options view
        // may be gone.
        std::u16string title;
        Rect optionsFrame;
        runs.script = [&](UWindow* window) {
            ASSERT_TRUE(window->isOfClass("UGraphicSettingsDialog", true));
            title = window->getTitle();
            UView* options = handler->lastView;
            ASSERT_NE(options, nullptr);
            EXPECT_EQ(options->getWindow(), window);
            optionsFrame = options->getFrame();
            UControl* button = UModalDialog::findControlByTag(window, c.tag);
            ASSERT_NE(button, nullptr);
            // Setting the button's value to its maximum and performing it acts as a click, which
            // ends the dialog with that button's tag.
            button->getValue()->setValueAndPerform(button->getValue()->getMax());
        };
        FMemoryStream stream;
        // The stream's file type decides which handler saves, and so whether there are options to
        // show.
        stream.setFileType(optionsType());
        // The count runs on from earlier cases, so only the difference means anything.
        const int before = handler->saves;
        EXPECT_EQ(UDIBitmap::saveToStream(&bitmap, &stream, true, nullptr), c.saved) << c.tag;
        EXPECT_EQ(handler->saves - before, c.saved ? 1 : 0);
        EXPECT_EQ(stream.getSize(), c.saved ? 4 : 0);
        EXPECT_EQ(title, u"Image Options");
        const int32 margin = dialogScheme.getMetric(0);
        // The view keeps its size of 120 by 40 and moves in by one margin: with a margin of 10 it
        // would be (10, 10, 130, 50).
        EXPECT_EQ(optionsFrame, Rect(margin, margin, margin + 120, margin + 40));
    }

    // Without asking, no dialog; a failure is shown only when asking.
    const int before = runs.runs;
    handler->answer = false;
    FMemoryStream quiet;
    quiet.setFileType(optionsType());
    EXPECT_FALSE(UDIBitmap::saveToStream(&bitmap, &quiet, false, nullptr));
    EXPECT_EQ(runs.runs, before);
    EXPECT_TRUE(gAlerts.empty());
    // OK has to be pressed here, because the failure arises only once the save is attempted.
    runs.script = [&](UWindow* window) {
        UControl* ok = UModalDialog::findControlByTag(window, 1);
        ASSERT_NE(ok, nullptr);
        ok->getValue()->setValueAndPerform(ok->getValue()->getMax());
    };
    EXPECT_FALSE(UDIBitmap::saveToStream(&bitmap, &quiet, true, nullptr));
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0], u"The disk is full.");
    handler->answer = true;

    // The BMP handler has no options: no dialog at all.
    FMemoryStream bmp;
    const int runsBefore = runs.runs;
    EXPECT_TRUE(UDIBitmap::saveToStream(&bitmap, &bmp, true, nullptr));
    EXPECT_EQ(runs.runs, runsBefore);
    // A header of 54 bytes, then 2 by 2 pixels of 4 bytes each: 54 + 16 = 70.
    EXPECT_EQ(bmp.getSize(), 54 + 16);
}

TEST_F(ImagePreviewTest, SelectorsOfferPictureTypesShowThePreviewAndRememberTheSaveType) {
    // Called for its registration alone; without it the counts below would depend on which tests
    // ran before.
    optionsHandler();
    PathPtr blue = pictureFile("blue.bmp", 0x0000FF);
    ScriptedFileSelector dialog;
    dialog.choices = {KestrovanTest::posixOf(blue.get())};
    FNPath chosen;
    ASSERT_TRUE(UDIBitmap::selectImageFile(chosen, true));
    EXPECT_EQ(KestrovanTest::posixOf(&chosen), KestrovanTest::posixOf(blue.get()));
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].mode, UFileSelector::kOpenFile);
    EXPECT_EQ(dialog.shown[0].typeCount, 2);  // BMP and the test type

    // Saving: both types can be written; the type of the chosen file is
    // where the next save selector starts.
    dialog.choices = {folder / "copy.tpic"};
    FNPath target;
    ASSERT_TRUE(UDIBitmap::selectSaveFile(target, nullptr, nullptr));
    EXPECT_EQ(dialog.shown[1].mode, UFileSelector::kSave);
    EXPECT_EQ(dialog.shown[1].typeCount, 2);
    // Index 1 is the test type, taken from the ending of "copy.tpic".
    EXPECT_EQ(UDIBitmap::getRememberedSaveType(), 1);
    dialog.choices = {};
    // With no choices the dialog counts as cancelled, which must leave the remembered type alone.
    EXPECT_FALSE(UDIBitmap::selectSaveFile(target, blue.get(), nullptr));
    // The path passed in is a BMP, index 0, yet the remembered type decides.
    EXPECT_EQ(dialog.shown[2].typeIndex, 1);
    EXPECT_EQ(dialog.shown[2].startPath, KestrovanTest::posixOf(blue.get()));
    EXPECT_EQ(UDIBitmap::getRememberedSaveType(), 1);
}

}  // namespace
