// The path selector view: its children laid out by the scheme's metrics,
// the first text, typed paths checked against the disk, the file dialog of
// each style through the scripted dialog, enabling, the builder's maker;
// and the path and path list controllers.
#include "gui/app/upathselectorview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/updatehandler.h"
#include "containers/ffiletype.h"
#include "gui/app/controllerfixture.h"
#include "gui/app/upathcontroller.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextedit.h"
#include "gui/core/uelementmakers.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uscheme.h"
#include "support/nativepaths.h"
#include "support/scriptedfileselector.h"

using namespace Kestrovan;
using KestrovanTest::ScriptedFileSelector;

namespace {

// Runs the path selector view and the path controllers against real files in a temporary folder,
// with a scripted selector in place of the system's file dialog. The fixture installs its own
// scheme, so expected frames are worked out from the same metrics the view reads. RecordingTarget
// plays the host and counts the edits it hears of, and tests clear it before the step they
// measure. Text typed into the view's field is checked when deferred changes are delivered, so
// those tests run the delivery before they read the result.
template <class T>
using Owned = Held<T>;

// The host controller: counts the edits of its values it is told of.
class RecordingTarget : public CmObject {
public:
    // The message number is ignored, so each update that comes from a value counts as one edit,
    // whatever its kind.
    void objectUpdated(CmObject* changed, int32) override {
        if (changed && changed->isOfClass("UValue", true))
            calls.push_back("edit");
    }
    int edits() const { return int(calls.size()); }
    std::vector<std::string> calls;
};

// Brings the value's text to 8 bits, so it compares directly with the std::string paths of the
// test folder.
std::string textOf(UValue* value) {
    String text;
    value->toString(text);
    return KestrovanTest::text8(text);
}

class PathSelectorTest : public KestrovanTest::ControllerFixture {
protected:
    // The scheme gets its colors and fonts before it becomes the current one, and the previous
    // scheme is kept for TearDown. The metrics are read once here. Two files are written;
    // missing.chf is left out on purpose, so the tests have a path that does not exist.
    void SetUp() override {
        ControllerFixture::SetUp();
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        margin = scheme.getMetric(0);
        buttonHeight = scheme.getMetric(1);
        buttonWidth = scheme.getMetric(2);
        fieldHeight = scheme.getMetric(3);
        ASSERT_TRUE(folder.write("tmp/old.chf", "x") && folder.write("tmp/new.chf", "x"));
    }
    // The global pointer must not outlast the scheme, which is a member of this fixture and dies
    // with it.
    void TearDown() override {
        UScheme::mainScheme = saved;
        ControllerFixture::TearDown();
    }
    // A host's string value, its target cleared while the view is made, as
    // the uploader does it; then the target with tag 102.
    UPathSelectorView* makeHosted(int32 style, const std::string& text) {
        // The value has no target while the view is built, so the update for the first text
        // reaches nobody and edits() starts at 0.
        value = new UStringValue(String(text.c_str()).chars16());
        auto* view = new UPathSelectorView(URect(0, 0, 400, 30), style, nullptr, nullptr,
                                           browseButtonTitle(), value);
        value->setTarget(&host, 102, false);
        // The view holds its own reference by now. From here on the value member is borrowed and
        // is good just as long as the view lives.
        value->dropReference();
        return view;
    }
    // Returns the first text edit among the direct children, or null if there is none. The pointer
    // is borrowed from the view.
    UTextEdit* fieldOf(UPathSelectorView* view) {
        for (int32 i = 0; i < view->getChildCount(); i++) {
            UView* child = static_cast<UView*>(view->getChildList().at(i));
            if (child->isOfClass("UTextEdit", true))
                return static_cast<UTextEdit*>(child);
        }
        return nullptr;
    }

    // Must stay alive while UScheme::mainScheme points at it, that is from SetUp to TearDown.
    USystemScheme scheme;
    UScheme* saved = nullptr;
    int32 margin = 0, buttonHeight = 0, buttonWidth = 0, fieldHeight = 0;
    RecordingTarget host;
    UStringValue* value = nullptr;
    FFileType chunk{"Firmware chunk file", nullptr, "chf"};
};

TEST_F(PathSelectorTest, ChildrenAreLaidOutByTheSchemeMetricsAtLeastTwoButtonsWide) {
    // Of the style bits used here, 0x01 puts the label above the field instead of beside it, and
    // 0x02 adds 0x08 to the field's own style.
    struct Case {
        int32 width, style;
        const char16* label;
        const char16* button;
    } cases[] = {
        {400, 0x10, nullptr, u"Browse..."},
        {400, 0x12, u"Firmware", u"Browse..."},
        {400, 0x11, u"Firmware", u"Browse..."},
        // Narrower than two buttons: laid out as if it were that wide.
        {20, 0x10, nullptr, u"Browse..."},
        // No button: the field reaches the right edge.
        {400, 0x20, nullptr, nullptr},
        {20, 0x20, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Owned<UPathSelectorView> view(new UPathSelectorView(URect(0, 0, c.width, 40), c.style,
                                                            nullptr, c.label, c.button, nullptr));
        // With a button width of 80, a view asked to be 20 wide is laid out as 160, while one of
        // 400 keeps its width.
        int32 width = std::max(c.width, 2 * buttonWidth);
        std::vector<std::string> classes;
        for (int32 i = 0; i < view->getChildCount(); i++)
            classes.push_back(static_cast<UView*>(view->getChildList().at(i))->getClassName());
        // The order is label, field, button, leaving out what was not asked for. The label is
        // fetched as child 0 further down, which relies on it.
        std::vector<std::string> expected;
        if (c.label)
            expected.push_back("ULabel");
        expected.push_back("UTextEdit");
        if (c.button)
            expected.push_back("UTextButton");
        EXPECT_EQ(classes, expected);

        UTextEdit* field = fieldOf(view.get());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getStyle(), c.style & 0x02 ? 0x89 : 0x81);
        // This joins the label's 0x100 and the button's 0x400, so the field is attached on both
        // sides.
        EXPECT_EQ(field->getAttachFlags(), 0x500u);
        // Field and view share one value object, even though no value was passed in and the view
        // had to supply one.
        EXPECT_EQ(field->getValue(), view->getValue());
        URect fieldFrame = field->getFrame();
        Point origin(0, 0);
        if (c.label) {
            auto* label = static_cast<UView*>(view->getChildList().at(0));
            EXPECT_EQ(label->getAttachFlags(), 0x100u);
            // For a label ending at 60 across and 20 down and a margin of 10, the field starts at
            // 0,25 when the label is above and at 70,0 when it is beside.
            origin = c.style & 0x01 ? Point(0, label->getFrame().bottom + margin / 2)
                                    : Point(label->getFrame().right + margin, 0);
        }
        EXPECT_EQ(fieldFrame.left, origin.h);
        if (c.button) {
            UControl* button = view->getButton();
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getFrame().right, width);
            EXPECT_EQ(button->getFrame().top, origin.v);
            EXPECT_EQ(button->getAttachFlags(), 0x400u);
            EXPECT_EQ(fieldFrame.right, button->getFrame().left - margin);
            // A lower field is centred on the button: 18 against 24 moves it down by 3. A field as
            // high as the button or higher stays at the top.
            int32 shift = fieldHeight < buttonHeight ? (buttonHeight - fieldHeight) / 2 : 0;
            EXPECT_EQ(fieldFrame.top, origin.v + shift);
        } else {
            EXPECT_EQ(view->getButton(), nullptr);
            EXPECT_EQ(fieldFrame.right, width);
            EXPECT_EQ(fieldFrame.top, origin.v);
        }
    }
}

TEST_F(PathSelectorTest, TheValueStartsWithThePathTextAndTheHostIsToldUnlessItsTargetWasCleared) {
    // The target set before: told of the first text.
    auto* told = new UStringValue(u"abc");
    told->setTarget(&host, 102, false);
    Owned<UPathSelectorView> view(
        new UPathSelectorView(URect(0, 0, 300, 30), 0x10, nullptr, nullptr, nullptr, told));
    told->dropReference();
    // The expected text goes through FNPath as well, because the value ends up with the full path
    // text that class makes of "abc".
    std::string expected = KestrovanTest::text8([] {
        String text;
        FNPath(String("abc"), FPath::kFile).getFullPath(text);
        return text;
    }());
    EXPECT_EQ(textOf(told), expected);
    EXPECT_EQ(host.edits(), 1);

    // Cleared first (as the uploader does): nothing reaches the host.
    host.calls.clear();
    // An empty text counts as having no path.
    Owned<UPathSelectorView> hosted(makeHosted(0x14, ""));
    EXPECT_EQ(host.edits(), 0);
    EXPECT_FALSE(hosted->hasPath());
    // A null type is refused and leaves the list of types empty.
    EXPECT_FALSE(hosted->addFileType(nullptr));
    EXPECT_EQ(hosted->getFileTypes().getCount(), 0);
    EXPECT_TRUE(hosted->addFileType(&chunk));
    EXPECT_EQ(hosted->getFileTypes().getCount(), 1);
}

TEST_F(PathSelectorTest, AMissingFileTypedWithMustExistBringsThePreviousTextBack) {
    const std::string old = folder / "tmp/old.chf";
    Owned<UPathSelectorView> view(makeHosted(0x14, old));
    UTextEdit* field = fieldOf(view.get());
    ASSERT_NE(field, nullptr);
    // The cases build on each other: the refusal puts old.chf back, and the second case starts
    // from there.
    struct Case {
        std::string typed;
        std::string shown;
        int edits;
    } cases[] = {
        // Refused: the text goes back and the host hears of both.
        {folder / "tmp/missing.chf", old, 2},
        // An existing file is taken.
        {folder / "tmp/new.chf", folder / "tmp/new.chf", 1},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count covers the typed text and, after a refusal, the one
        // put back.
        host.calls.clear();
        field->setText(String(c.typed.c_str()).chars16());
        // The view hears of the value's change at the delivery.
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        EXPECT_EQ(textOf(view->getValue()), c.shown) << c.typed;
        EXPECT_EQ(KestrovanTest::posixOf(view->getPath()), c.shown) << c.typed;
        EXPECT_EQ(host.edits(), c.edits) << c.typed;
    }
    // Without the check a missing file is taken as typed.
    Owned<UPathSelectorView> unchecked(makeHosted(0x10, old));
    // Style 0x10 differs from 0x14 in bit 0x04 alone, so that bit is what asks for the file to
    // exist.
    fieldOf(unchecked.get())->setText(String((folder / "tmp/missing.chf").c_str()).chars16());
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_EQ(KestrovanTest::posixOf(unchecked->getPath()), folder / "tmp/missing.chf");
}

TEST_F(PathSelectorTest, BrowseOpensTheDialogOfTheStyleAndAChosenPathReachesTheHost) {
    // In these styles 0x10 asks for a file. Adding 0x04 opens an existing one instead of saving,
    // and 0x08 makes the dialog treat packages as folders. Without 0x10 a folder is chosen, even
    // with 0x04 set, as 0x24 shows.
    struct Case {
        int32 style;
        int32 mode;
        uint32 packages;
        std::string choice;
    } cases[] = {
        {0x10, UFileSelector::kSave, 0, folder / "tmp/saved.chf"},
        {0x14, UFileSelector::kOpenFile, 0, folder / "tmp/new.chf"},
        {0x18, UFileSelector::kSave, UFileSelector::kPackagesAsFolders, folder / "tmp/x.chf"},
        {0x00, UFileSelector::kChooseFolder, 0, folder / "tmp"},
        {0x24, UFileSelector::kChooseFolder, 0, folder / "tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // A new scripted dialog for each case, so shown holds just this case's call.
        ScriptedFileSelector dialog;
        dialog.choices = {c.choice};
        Owned<UPathSelectorView> view(makeHosted(c.style, folder / "tmp/old.chf"));
        view->addFileType(&chunk);
        host.calls.clear();
        // Setting the button's value to 1 with notification stands for a click.
        view->getButton()->getValue()->setValue(1, true);
        ASSERT_EQ(dialog.shown.size(), 1u);
        EXPECT_EQ(dialog.shown[0].mode, c.mode);
        // The file type is handed over for folder dialogs too.
        EXPECT_EQ(dialog.shown[0].typeCount, 1);
        // Masked, so other flags the view may pass do not matter here.
        EXPECT_EQ(dialog.shown[0].flags & UFileSelector::kPackagesAsFolders, c.packages);
        EXPECT_EQ(textOf(view->getValue()), c.choice);
        EXPECT_GE(host.edits(), 1);
    }
    // Cancelled: nothing changes.
    ScriptedFileSelector dialog;
    Owned<UPathSelectorView> view(makeHosted(0x14, folder / "tmp/old.chf"));
    host.calls.clear();
    // No choice was queued, which the scripted dialog answers as a cancel.
    view->getButton()->getValue()->setValue(1, true);
    EXPECT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(textOf(view->getValue()), folder / "tmp/old.chf");
    EXPECT_EQ(host.edits(), 0);
}

TEST_F(PathSelectorTest, EnablingReachesTheValueAndTheButton) {
    Owned<UPathSelectorView> view(makeHosted(0x14, ""));
    // Going through the view changes the button at once, without a delivery.
    view->setPathEnabled(false);
    EXPECT_FALSE(view->isPathEnabled());
    EXPECT_FALSE(view->getButton()->isEnabled());
    view->setPathEnabled(true);
    EXPECT_TRUE(view->getButton()->isEnabled());
    // The value alone: the button follows at the change's delivery.
    view->getValue()->setEnabled(false);
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_FALSE(view->getButton()->isEnabled());
}

TEST_F(PathSelectorTest, TheBuilderMakerMakesAPathSelector) {
    // The maker is a function pointer; a null one must end the test before the call below.
    ASSERT_NE(UElementMakers::pathSelectorView, nullptr);
    auto* shared = new UStringValue(u"");
    Owned<UView> made(UElementMakers::pathSelectorView(URect(0, 0, 300, 24), 0x14, u"Firmware",
                                                       browseButtonTitle(), shared));
    shared->dropReference();
    // The exact class is checked first because the cast below does no check of its own.
    ASSERT_TRUE(made->isExactClass("UPathSelectorView"));
    auto* view = static_cast<UPathSelectorView*>(made.get());
    EXPECT_EQ(view->getStyle(), 0x14);
    // The view uses the very value it was given, not a copy, so a template's binding reaches the
    // controller.
    EXPECT_EQ(view->getValue(), shared);
    ASSERT_NE(view->getButton(), nullptr);
    EXPECT_EQ(KestrovanTest::text8(view->getButton()->getTitle()), "Browse...");
    EXPECT_TRUE(static_cast<UView*>(view->getChildList().at(0))->isOfClass("ULabel", true));
}

TEST_F(PathSelectorTest, ThePathControllerChecksTypedPathsAndBrowsesByKind) {
    Owned<UPathController> files(new UPathController(0));
    files->setOptions(UPathController::kMustExist);
    UValue* text = files->getValue("pathString");
    ASSERT_NE(text, nullptr);
    // Unlike the view, the controller has checked the text by the time the call returns, so no
    // delivery is needed.
    text->fromString(String((folder / "tmp/old.chf").c_str()).chars16());
    EXPECT_EQ(KestrovanTest::posixOf(files->getPath()), folder / "tmp/old.chf");
    text->fromString(String((folder / "tmp/missing.chf").c_str()).chars16());
    EXPECT_EQ(textOf(text), folder / "tmp/old.chf");
    EXPECT_EQ(KestrovanTest::posixOf(files->getPath()), folder / "tmp/old.chf");

    // Kind 0 browses for an existing file, kind 1 for a folder.
    struct Case {
        int32 kind, mode;
        std::string choice;
    } cases[] = {{0, UFileSelector::kOpenFile, folder / "tmp/new.chf"},
                 {1, UFileSelector::kChooseFolder, folder / "tmp"}};
    for (const Case& c : cases) {
        ScriptedFileSelector dialog;
        dialog.choices = {c.choice};
        Owned<UPathController> controller(new UPathController(c.kind));
        controller->getValue("browse")->setValue(1, true);
        ASSERT_EQ(dialog.shown.size(), 1u);
        EXPECT_EQ(dialog.shown[0].mode, c.mode);
        EXPECT_EQ(dialog.shown[0].typeCount, 0);
        EXPECT_EQ(textOf(controller->getValue("pathString")), c.choice);
    }
}

// A list of paths as a host would keep it.
class PathList final : public IPathList {
public:
    // The list owns one reference to each path it still holds and drops them here.
    virtual ~PathList() {
        for (FNPath* path : paths) path->dropReference();
    }
    // Offers no interfaces, and clears the result so the caller is not left with a stale pointer.
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return ++references; }
    // Once deleted, the object must not be read again, so the last drop returns a plain 0 instead
    // of the member.
    int32 dropReference() override {
        if (--references == 0) {
            delete this;
            return 0;
        }
        return references;
    }
    int32 countPaths() override { return int32(paths.size()); }
    // The index is checked for being negative before it becomes a size_t. The pointer returned is
    // borrowed, without a reference added.
    FUnknown* getPathAt(int32 index) override {
        return index >= 0 && index < countPaths() ? static_cast<CmObject*>(paths[size_t(index)])
                                                  : nullptr;
    }
    // Anything that is not an FObject is refused. The cast to FNPath is unchecked, so callers must
    // pass nothing but paths.
    bool addPath(FUnknown* path) override {
        FObject* object = FObject::unknownToObject(path);
        if (!object)
            return false;
        paths.push_back(static_cast<FNPath*>(object));
        return true;
    }
    // Looks for the same object, not for an equal path, so it needs a pointer that getPathAt()
    // gave out.
    bool removePath(FUnknown* path) override {
        for (size_t i = 0; i < paths.size(); i++)
            if (static_cast<CmObject*>(paths[i]) == path) {
                // Dropped while the pointer is still at hand, then erased. The return follows at
                // once because the erase shifts the later entries.
                paths[i]->dropReference();
                paths.erase(paths.begin() + long(i));
                return true;
            }
        return false;
    }
    std::vector<FNPath*> paths;
    int32 references = 1;
};

TEST_F(PathSelectorTest, ThePathListAddsChosenFoldersOnceAndRemovesTheSelectedOne) {
    auto* list = new PathList;
    list->addPath(
        static_cast<CmObject*>(KestrovanTest::nativePath(folder / "home", FPath::kFolder).get()));
    Owned<UPathListController> controller(new UPathListController);
    controller->setPathList(list);
    // The controller keeps the list alive from here, so the raw pointer can still be used for the
    // checks below.
    list->dropReference();
    auto* strings = static_cast<UStringListValue*>(controller->getValue("pathList"));
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->getCount(), 1);

    ScriptedFileSelector dialog;
    dialog.choices = {folder / "tmp"};
    for (int round = 0; round < 2; round++) controller->getValue("addPath")->setValue(1, true);
    ASSERT_EQ(dialog.shown.size(), 2u);
    EXPECT_EQ(dialog.shown[0].mode, UFileSelector::kChooseFolder);
    // Chosen twice, listed once.
    EXPECT_EQ(strings->getCount(), 2);
    EXPECT_EQ(list->countPaths(), 2);
    // The path passed in is a new object, so this has to match by path and not by pointer.
    EXPECT_TRUE(
        controller->containsPath(KestrovanTest::nativePath(folder / "tmp", FPath::kFolder).get()));

    // The selection is a value counted from the minimum, so row 0, the "home" folder, is the
    // minimum itself.
    strings->setValue(strings->getMin() + 0, false);
    controller->getValue("removePath")->setValue(1, true);
    EXPECT_EQ(strings->getCount(), 1);
    ASSERT_EQ(list->countPaths(), 1);
    EXPECT_EQ(KestrovanTest::posixOf(list->paths[0]), folder / "tmp");
    // A selection the list does not have removes the string only.
    strings->addString(u"extra");
    // Row 1 now exists among the strings, while the list has a single path and answers null for
    // index 1.
    strings->setValue(strings->getMin() + 1, false);
    controller->getValue("removePath")->setValue(1, true);
    EXPECT_EQ(strings->getCount(), 1);
    EXPECT_EQ(list->countPaths(), 1);
}

}  // namespace
