// The colour theme editor: its rows and their drawing, renaming, deleting
// and adding items through the common dialogs, live colour editing through
// the colour selector, and the panel closing itself.
#include "gui/app/ucolorthemeeditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/app/dialogfixture.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/ucolorselectorface.h"
#include "gui/graphics/ucolorselector.h"
#include "gui/lists/umatrixview.h"
#include "gui/menus/ucolortheme.h"
#include "gui/menus/ucolorthememanager.h"
#include "gui/menus/umenuitem.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "storage/fdefaults.h"
#include "storage/ucommondialog.h"
#include "support/recordingdrawport.h"

using namespace Kestrovan;
using KestrovanTest::RecordingDrawPort;

namespace {

// What the scripted dialogs answer and what they were offered.
struct Script {
    // What the fake runners return. Only 1 counts as confirmed: then the input and combo runners
    // copy text into the result, and with another value they leave the result alone.
    int32 answer = 1;
    const char16* text = u"";
    // Grows with each run of the combo runner, confirmed or not, and is emptied only when SetUp
    // assigns a fresh Script. A test that counts the offers has to do so after its first run.
    std::vector<std::string> offered;
    std::string initial;
    int32 selectorRuns = 0;
    UColor pick;
    bool apply = false;
    // Set by makeView. The selector hook dereferences it without a check, so a test must make its
    // view before it edits a swatch.
    UThemeMatrixDef* definition = nullptr;
    // The edit item is null again once editCell returns, so the hook notes it here while the
    // selector is still running.
    UColorThemeItem* editedDuringRun = nullptr;
};
// At namespace scope because the runner hooks are plain function pointers: the lambdas assigned to
// them may not capture, but can still reach a variable of static duration.
Script script;

std::string utf8(const char16* text) {
    return RecordingDrawPort::utf8(text);
}

// Replaces three process-wide hooks and the default pool for one test each time, and builds a
// theme of three items. Whatever SetUp swaps, TearDown has to put back, or later tests in the same
// program would run against this script.
class ColorThemeEditorTest : public KestrovanTest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // The fixture's own pool goes in before the theme manager is first used here, so defaults
        // read or written through the pool during the test stay in this member.
        previousPool = FDefaultPool::instance();
        FDefaultPool::setInstance(&pool);
        script = Script();
        savedInput = CommonDialogGlobals::inputRunner;
        savedCombo = CommonDialogGlobals::comboRunner;
        savedSelector = ColorSelectorFace::runDialog;
        CommonDialogGlobals::inputRunner = [](const char16*, const char16*, const char16* initial,
                                              String& result, bool) {
            script.initial = utf8(initial);
            if (script.answer == 1)
                result.assignText16(script.text);
            return script.answer;
        };
        // Casts the choices without a check, so it works only for a caller that passes a non-null
        // UStringListValue. The names are recorded before the answer is looked at.
        CommonDialogGlobals::comboRunner = [](const char16*, const char16*, const char16*,
                                              String& result, UValue* choices) {
            auto* names = static_cast<UStringListValue*>(choices);
            for (int32 i = 0; i < names->getCount(); i++)
                script.offered.push_back(utf8(names->getString(i)));
            if (script.answer == 1)
                result.assignText16(script.text);
            return script.answer;
        };
        // Runs inside editCell, in place of the modal selector. The order matters: the edit item
        // is noted first, then the colour is set while the definition still regards that item as
        // being edited.
        ColorSelectorFace::runDialog = [](UColorSelector& selector) {
            script.selectorRuns++;
            script.editedDuringRun = script.definition->getEditItem();
            // "Apply": the selector takes the colour and tells its dependents.
            if (script.apply)
                selector.setColor(script.pick);
        };
        manager = UColorThemeManager::instance();
        manager->setTheme(nullptr);
        theme = manager->getCurrentTheme();
        // The order fixes the rows used below: 0 is "scheme.buttonface", which also names a scheme
        // colour, 1 is "b", 2 is "c", and the add row follows as 3. Passing true creates an id
        // that is missing.
        for (const char* id : {"scheme.buttonface", "b", "c"}) theme->getItem(id, true);
        // Full red, which the drawing test expects back as #FF0000.
        theme->getItem("b", false)->setComponents(1, 0, 0);
    }
    // Undoes SetUp roughly backwards. The view goes first, while the theme it shows still exists,
    // and the theme is removed while the test's own pool is still installed. Removing it also
    // keeps this test's items out of the next one.
    void TearDown() override {
        // Null in the tests that work with the manager or the panel and don't call makeView.
        if (view)
            view->dropReference();
        CommonDialogGlobals::inputRunner = savedInput;
        CommonDialogGlobals::comboRunner = savedCombo;
        ColorSelectorFace::runDialog = savedSelector;
        manager->removeTheme(UColorThemeManager::kDefaultTheme);
        FDefaultPool::setInstance(previousPool);
        DialogFixture::TearDown();
    }
    // Call it once per test at most: the fixture holds a single view reference and TearDown drops
    // just that one. It also hands the definition to the selector hook.
    UThemeMatrixDef* makeView() {
        view = new UColorThemeView(URect(0, 0, 380, 250), theme);
        script.definition = view->getDefinition();
        return view->getDefinition();
    }
    // Counts the add row too, so the result is the number of theme items plus one.
    int32 rows() { return view->getDefinition()->getMatrixView()->getRowCount(); }

    FDefaultPool pool;
    FDefaultPool* previousPool = nullptr;
    CommonDialogGlobals::InputRunner savedInput = nullptr;
    CommonDialogGlobals::ComboRunner savedCombo = nullptr;
    void (*savedSelector)(UColorSelector&) = nullptr;
    UColorThemeManager* manager = nullptr;
    UColorTheme* theme = nullptr;
    UColorThemeView* view = nullptr;
};

TEST_F(ColorThemeEditorTest, RowsShowSwatchAndIdAndTheLastRowAddsInGrey) {
    UThemeMatrixDef* definition = makeView();
    EXPECT_EQ(rows(), 4);
    RecordingDrawPort port(view);
    const URect swatch(0, 16, 20, 32), id(20, 16, 360, 32);
    // Column 0 gets the swatch rectangle and column 1 the id rectangle, both in row 1, the red
    // item "b".
    for (int32 column : {0, 1}) EXPECT_TRUE(definition->drawCell(port, column ? id : swatch, column, 1));
    // Row 3 is the add row. Its column 0 reports success yet draws nothing, which is why four
    // calls leave five records: brush, paint and text for "b", then font and text here.
    for (int32 column : {0, 1}) EXPECT_TRUE(definition->drawCell(port, column ? id : swatch, column, 3));
    const std::vector<std::string> drawn = port.take();
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0], "brush #FF0000");
    EXPECT_EQ(drawn[1], "paint 0,16,20,32");
    EXPECT_EQ(drawn[2], "text b 20,16,360,32 align 1 inset 2");
    // The add row: no swatch, the list font in Gray 50.
    EXPECT_EQ(drawn[3].substr(drawn[3].size() - 7), RecordingDrawPort::colourText(UColor(int32(7))));
    EXPECT_EQ(drawn[4], "text <Add Item...> 20,16,360,32 align 1 inset 2");
}

TEST_F(ColorThemeEditorTest, RenamingAnIdRenamesAndAnEmptyNameDeletes) {
    UThemeMatrixDef* definition = makeView();
    script.text = u"c";
    // The arguments after the rectangle are column, then row: column 1 is the id and row 1 is "b".
    EXPECT_TRUE(definition->editCell(URect(), 1, 1, false));
    EXPECT_EQ(script.initial, "b");
    // Two items may share an id; lookups find the first.
    EXPECT_STREQ(theme->getItemAt(1)->getId(), "c");
    EXPECT_EQ(theme->getItem("c", false), theme->getItemAt(1));

    // An empty text would delete the item if it were confirmed. With the answer 0 the count must
    // stay at four rows, so the answer has to be tested before the text.
    script.answer = 0;
    script.text = u"";
    EXPECT_TRUE(definition->editCell(URect(), 1, 1, false));
    EXPECT_EQ(rows(), 4) << "cancelled";

    script.answer = 1;
    EXPECT_TRUE(definition->editCell(URect(), 1, 1, false));
    // Only the edited item goes, although the other one has the same id "c": three items become
    // two, and with the add row that makes three rows.
    EXPECT_EQ(theme->getItems().size(), 2);
    EXPECT_EQ(rows(), 3);
}

TEST_F(ColorThemeEditorTest, TheAddRowOffersTheSchemeColoursAndAddsANewIdOnce) {
    UThemeMatrixDef* definition = makeView();
    script.text = u"scheme.text";
    EXPECT_TRUE(definition->editCell(URect(), 1, 3, false));
    // Checked with ASSERT because the next lines index entries 0 and 38 directly.
    ASSERT_EQ(script.offered.size(), 39u);
    EXPECT_EQ(script.offered[0], std::string("scheme.") + UScheme::getColorName(0));
    EXPECT_EQ(script.offered[38], std::string("scheme.") + UScheme::getColorName(38));
    // Four items and the add row, which has moved from row 3 to row 4; the calls below use the new
    // position.
    EXPECT_EQ(rows(), 5);
    // The new item starts out black, and getColor returning true shows that the id is now found.
    UColor black;
    EXPECT_TRUE(theme->getColor("scheme.text", black));
    EXPECT_EQ(black.getRGB(), 0u);

    // An id already in the theme and an empty text are both accepted as handled but add nothing.
    // Renaming differs: there a duplicate id is allowed.
    for (const char16* again : {u"scheme.text", u""}) {
        script.text = again;
        EXPECT_TRUE(definition->editCell(URect(), 1, 4, false));
        EXPECT_EQ(rows(), 5);
    }
    // The swatch of the add row does nothing.
    EXPECT_TRUE(definition->editCell(URect(), 0, 4, false));
    EXPECT_EQ(script.selectorRuns, 0);
}

TEST_F(ColorThemeEditorTest, AColourTakenByTheSelectorReachesTheSchemeWhileItRuns) {
    UThemeMatrixDef* definition = makeView();
    // The scheme knows the colour without the "scheme." prefix that the theme item carries. The
    // result is used as an index below, so a negative one ends the test.
    const int32 face = UScheme::findColor("buttonface");
    ASSERT_GE(face, 0);
    script.apply = true;
    script.pick = UColor(uint32(0x336699));
    // By the time this returns, the hook has set the colour and the change has gone through the
    // theme item to mainScheme, with no further step by the caller.
    EXPECT_TRUE(definition->editCell(URect(), 0, 0, false));
    EXPECT_EQ(script.selectorRuns, 1);
    EXPECT_EQ(script.editedDuringRun, theme->getItemAt(0));
    EXPECT_EQ(definition->getEditItem(), nullptr);
    EXPECT_EQ(theme->getItemAt(0)->getColor().getRGB(), 0x336699u);
    EXPECT_EQ(mainScheme.getColor(face).getRGB(), 0x336699u);

    // The colour the item already has applies nothing.
    mainScheme.initColors();
    // The item still holds 0x336699 while the scheme was just reset. The hook picks the same
    // colour again, so there is no change to pass on and the scheme keeps its initial value.
    EXPECT_TRUE(definition->editCell(URect(), 0, 0, false));
    EXPECT_EQ(script.selectorRuns, 2);
    EXPECT_NE(mainScheme.getColor(face).getRGB(), 0x336699u);
}

TEST_F(ColorThemeEditorTest, TheMenusEditEntryOpensTheEditorOnceAndAnotherThemeClosesIt) {
    FMessage select(kMenuSelect);
    select.setInt(kTagAttribute, UColorThemeManager::kEditTag);
    // The editor opens once; asked again, the open one comes to the front.
    UDesktop* desktop = UDesktop::instance();
    EXPECT_EQ(manager->handleMessage(select), 1);
    UWindow* editor = desktop->findWindowByModel(UColorThemeManager::kEditorClass, nullptr);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(manager->handleMessage(select), 1);
    // The same pointer as before, so the second request did not put a new window in place of the
    // first.
    EXPECT_EQ(desktop->findWindowByModel(UColorThemeManager::kEditorClass, nullptr), editor);
    // Another theme closes it.
    manager->setTheme("B");
    EXPECT_EQ(desktop->findWindowByModel(UColorThemeManager::kEditorClass, nullptr), nullptr);
    // Leaves "B" before removing it, so that it isn't the current theme at that moment, then
    // fetches the fixture's theme pointer again.
    manager->setTheme(nullptr);
    manager->removeTheme("B");
    theme = manager->getCurrentTheme();
}

TEST_F(ColorThemeEditorTest, ThePanelClosesAfterCloseOrASkinChange) {
    for (int round = 0; round < 2; round++) {
        // The test holds no reference to drop: the panel goes away by itself. After the messages
        // are dispatched it is therefore only looked up by class, and this pointer is not used
        // again.
        auto* panel = new UColorThemePanel;
        ASSERT_TRUE(panel->open());
        EXPECT_EQ(panel->getThemeView()->getDefinition()->getTheme(), theme);
        EXPECT_EQ(UDesktop::instance()->findWindowByModel(UColorThemePanel::kClassName, nullptr),
                  panel);
        if (round == 0) {
            // The button follows the theme view.
            ASSERT_EQ(panel->getChildCount(), 2);
            auto* close = static_cast<UControl*>(panel->getChildList().at(1));
            // Confirms that the child really is a control before its value is used; the cast above
            // checks nothing.
            ASSERT_TRUE(close->isOfClass(UControl::kClassName, true));
            EXPECT_EQ(close->getValueTag(), UColorThemePanel::kCloseTag);
            close->getValue()->setValueAndPerform(1);
        } else {
            ISkinDependent::notifySkinChanged();
        }
        EXPECT_TRUE(panel->isOpen()) << "closes after the current event";
        // Closing is posted, so the button's own handler can finish while its panel still exists.
        // No event loop runs here, so the test delivers the posted messages by hand.
        FMessenger::instance()->dispatchPosted();
        EXPECT_EQ(UDesktop::instance()->findWindowByModel(UColorThemePanel::kClassName, nullptr),
                  nullptr)
            << round;
    }
}

}  // namespace
