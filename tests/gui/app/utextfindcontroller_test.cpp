// The find dialog's controller over an editor whose native side keeps its
// text in memory: the search with its options and history, the history cut
// to 31 and stored at Close with the options per group name, the prefill
// from a short selection, the focus moved to Find Next after a match, and
// the buffer as the dialog's model.
#include "gui/app/utextfindcontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"
#include "gui/app/controllerfixture.h"
#include "gui/controls/utexteditorview.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/utexteditorbuffer.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/recordingplatformwindow.h"
#include "support/recordingtexteditorcontrol.h"

using namespace Kestrovan;

namespace {

std::vector<std::u16string> findAlerts;

// The value may deliver 8-bit text, so it is widened before the 16-bit characters are read. An
// empty text may have no characters at all, and building a string from a null pointer is
// undefined, hence the check.
std::u16string valueText16(UValue* value) {
    String text;
    value->toString(text);
    text.widen(0);
    return text.chars16() ? std::u16string(text.chars16()) : std::u16string();
}

class TextFindTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        findAlerts.clear();
        KestrovanTest::standInForAlertBox([](const char16* text, int32, const char16*,
                                             const char16*, const char16*, bool*) -> int32 {
            // Records the text and answers at once, so a search that misses does not wait for a
            // user.
            findAlerts.push_back(text);
            return 1;
        });
        ASSERT_NE(FDefaultPool::instance(), nullptr);
        buffer = new UTextEditorBuffer(1);
        // Attached before the view is added, so that the view makes its native control on being
        // added, without a platform window; the check of maker.made below depends on this order.
        window.attachHeadless();
        view = new UTextEditorView(URect(0, 0, 200, 100), buffer, 0);
        window.addView(view);
        ASSERT_NE(maker.made, nullptr);
        // The offsets used below come from this text: "alpha" at 0 to 5, "beta" at 6 to 10,
        // "Alpha" at 11 to 16, "gamma" at 17 to 22 and the last "alpha" at 23 to 28.
        maker.made->text = u"alpha beta Alpha gamma alpha";
    }
    void TearDown() override {
        // The view goes first, while its buffer and the scheme are still in place.
        window.removeAllViews();
        buffer->dropReference();
        UScheme::mainScheme = saved;
        UScheme::overrideScheme = nullptr;
        ControllerFixture::TearDown();
    }
    // A group of its own for each test.
    static std::string group(const char* name) {
        // The defaults pool is shared by the tests, so the running test's name goes in front of
        // the group's. Without it, a history stored by one test could fill the dialog of another.
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + name;
    }
    // Works on the controller's value, not on a control, so it also serves tests that never open
    // the dialog.
    static void press(UTextFindConroller& find, const char* name) {
        find.getValue(name)->setValueAndPerform(1);
    }
    // Setting the text and performing it acts like confirming the text field: this alone starts a
    // search, without a press of Find Next.
    static void enter(UTextFindConroller& find, const char16* text) {
        static_cast<UStringValue*>(find.getValue("findText"))->setStringAndPerform(text);
    }
    static UStringListValue* history(UTextFindConroller& find) {
        return static_cast<UStringListValue*>(find.getValue("history"));
    }

    // The windows open on recording platform windows.
    KestrovanTest::ScopedRecordingWindows windows;
    KestrovanTest::RecordingTextEditorMaker maker;
    UScheme scheme;
    UScheme* saved = nullptr;
    UWindow window{URect(0, 0, 300, 200)};
    UTextEditorBuffer* buffer = nullptr;
    UTextEditorView* view = nullptr;
};

TEST_F(TextFindTest, SearchingKeepsOneHistoryEntryPerTextAndPassesTheOptions) {
    auto* find = new UTextFindConroller(buffer, group("Editor").c_str());
    enter(*find, u"alpha");
    int32 start = 0, end = 0;
    view->getSelection(start, end);
    EXPECT_EQ(start, 0);
    press(*find, "findNext");
    press(*find, "findNext");
    EXPECT_EQ(history(*find)->getCount(), 1) << "the same text once";
    // The options are set without performing, so no search starts here; the next one, for "beta",
    // picks them up.
    find->getValue("matchCase")->setValue(1);
    find->getValue("matchWholeWord")->setValue(1);
    enter(*find, u"beta");
    // The latest record belongs to the search that entering "beta" started, with both options on.
    EXPECT_EQ(maker.made->finds.back(), "3 -1");
    EXPECT_EQ(history(*find)->getCount(), 2);
    EXPECT_EQ(std::u16string(history(*find)->getString(0)), u"beta") << "latest first";
    EXPECT_TRUE(findAlerts.empty());
    enter(*find, u"delta");
    // Comparing the whole list also shows that the miss raised a single alert.
    EXPECT_EQ(findAlerts, std::vector<std::u16string>{u"Text not found."});
    // An empty text searches nothing.
    size_t searches = maker.made->finds.size();
    enter(*find, u"");
    EXPECT_EQ(maker.made->finds.size(), searches);
    find->dropReference();
}

TEST_F(TextFindTest, TheHistoryShowsThirtyOneAndCloseStoresItWithTheOptionsPerGroup) {
    const std::string name = group("Editor");
    FDefaults* defaults = FDefaultPool::instance()->getGroup(name.c_str(), 0, true);
    auto* stored = new CmLinkedList;
    // The list owns its strings and passes to the defaults with setObject, so neither is released
    // here. It must be stored before the controller is made, as the controller reads it while
    // being constructed.
    stored->setOwnership(CmContainer::kOwns);
    for (int i = 0; i < 40; i++) stored->add(new CmString(("old " + std::to_string(i)).c_str()));
    defaults->setObject("FindHistory", stored);

    auto* find = new UTextFindConroller(buffer, name.c_str());
    // Of the 40 stored entries, "old 0" to "old 30" are taken over.
    EXPECT_EQ(history(*find)->getCount(), 31);
    EXPECT_EQ(valueText16(find->getValue("findText")), u"old 0") << "the latest search";
    UWindow* dialog = find->open(&window, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getController(), static_cast<IController*>(find));
    EXPECT_STREQ(dialog->getIdentifier(), name.c_str());
    enter(*find, u"gamma");
    find->getValue("matchCase")->setValue(1);
    dialog->addReference();  // closing drops the window's own
    // Close posts the closing instead of doing it, so the window outlasts the handling of the
    // press and goes when the messenger dispatches.
    press(*find, "close");
    EXPECT_TRUE(dialog->isOpen());
    FMessenger::instance()->dispatchPosted();
    EXPECT_FALSE(dialog->isOpen()) << "closed after the event";
    dialog->dropReference();
    auto* list = static_cast<CmLinkedList*>(defaults->getObject("FindHistory", "CmLinkedList"));
    ASSERT_NE(list, nullptr);
    // The limit of 31 applies on loading, not on storing: the 31 entries taken over and "gamma" in
    // front of them make 32.
    ASSERT_EQ(list->getCount(), 32);
    EXPECT_STREQ(static_cast<CmString*>(list->at(0))->chars8(), "gamma");
    EXPECT_EQ(defaults->getIntValue("Match Case"), 1);
    find->dropReference();

    auto* again = new UTextFindConroller(buffer, name.c_str());
    EXPECT_EQ(again->getValue("matchCase")->getValue(), 1);
    EXPECT_EQ(valueText16(again->getValue("findText")), u"gamma");
    auto* other = new UTextFindConroller(buffer, group("Other").c_str());
    // The option was saved as 1 under the first name; a group that was never stored starts with 0
    // and an empty history.
    EXPECT_EQ(other->getValue("matchCase")->getValue(), 0);
    EXPECT_EQ(history(*other)->getCount(), 0);
    again->dropReference();
    other->dropReference();
}

TEST_F(TextFindTest, OnlyASelectionUnderTwentyFiveCharactersPrefillsTheText) {
    const std::string name = group("Editor");
    FDefaults* defaults = FDefaultPool::instance()->getGroup(name.c_str(), 0, true);
    auto* stored = new CmLinkedList;
    stored->setOwnership(CmContainer::kOwns);
    // The single stored entry is the fallback, so finding "recent" in the field means that the
    // selection was not used.
    stored->add(new CmString("recent"));
    defaults->setObject("FindHistory", stored);
    // The lengths are 4, 24, 25 and 0: 24 is the longest selection taken over, 25 is one too many,
    // and an empty selection counts as none.
    struct Case {
        int32 start, end;
        const char16* expected;
    } cases[] = {{6, 10, u"beta"},
                 {0, 24, u"alpha beta Alpha gamma a"},
                 {0, 25, u"recent"},
                 {3, 3, u"recent"}};
    for (const Case& c : cases) {
        // The selection has to be set before the controller is made, since the text is filled in
        // during construction. Each case therefore gets a new controller.
        view->setSelection(c.start, c.end);
        auto* find = new UTextFindConroller(buffer, name.c_str());
        EXPECT_EQ(valueText16(find->getValue("findText")), c.expected) << c.end;
        find->dropReference();
    }
    // Without a view the history decides.
    auto* alone = new UTextEditorBuffer(1);
    auto* find = new UTextFindConroller(alone, name.c_str());
    EXPECT_EQ(valueText16(find->getValue("findText")), u"recent");
    FMessage compare("ModelCompare");
    compare.setObject("Model", alone, FMessage::kBorrow);
    EXPECT_EQ(find->handleMessage(compare), 1);
    // Setting "Model" again replaces the first one, so the same message now asks about a buffer
    // that the controller does not search.
    compare.setObject("Model", buffer, FMessage::kBorrow);
    EXPECT_EQ(find->handleMessage(compare), 0);
    find->dropReference();
    alone->dropReference();
}

TEST_F(TextFindTest, AMatchFoundFromTheTextMovesTheFocusToFindNext) {
    auto* find = new UTextFindConroller(buffer, group("Editor").c_str());
    UWindow* dialog = find->open(nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    UControl* next = nullptr;
    // This text does not occur, so the focus read next is the one after a miss. It has to differ
    // from the later one to prove that the match moved it.
    enter(*find, u"nowhere");
    UView* focused = dialog->getFocusView();
    enter(*find, u"gamma");
    UView* now = dialog->getFocusView();
    ASSERT_NE(now, nullptr);
    ASSERT_TRUE(now->isOfClass("UControl", true));
    next = static_cast<UControl*>(now);
    // The control is recognised by the value it is bound to, which the controller hands out by
    // name.
    EXPECT_EQ(next->getValue(), find->getValue("findNext"));
    EXPECT_NE(focused, now) << "after the miss the focus stayed";
    // Searching from the button itself leaves the focus there, so the user can press it
    // repeatedly.
    press(*find, "findNext");
    EXPECT_EQ(dialog->getFocusView(), now);
    // Closed directly, so no posted message has to be dispatched first, as it would after the
    // Close button.
    dialog->closeWindow();
    find->dropReference();
}

}  // namespace
