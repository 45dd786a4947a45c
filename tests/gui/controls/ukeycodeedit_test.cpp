// The key input field: which keys it takes and which pass on to the dialog,
// the text it shows, what its dependents hear, and the colours it swaps
// while it has the focus.
#include "gui/controls/ukeycodeedit.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/values/valuetesting.h"
#include "gui/views/uscheme.h"

using namespace Kestrovan;
using KestrovanTest::Owned;

namespace {

class ChangeCounter : public CmObject {
public:
    // Only message 1 is counted, so other notifications leave the count alone and one accepted key
    // can be checked as exactly one.
    void objectUpdated(CmObject*, int32 message) override { heard += message == 1 ? 1 : 0; }
    int heard = 0;
};

// The field's brush is what the display paints, own or the scheme's.
struct FieldBrush : UKeyCodeEdit {
    // Naming the member through the derived class meets the rule for protected access. The
    // function is inherited, so the pointer has the type of the class that declares it and can be
    // applied to a plain UKeyCodeEdit that is no FieldBrush.
    static UColor of(UKeyCodeEdit& edit) { return (edit.*&FieldBrush::getFieldBrush)().getColor(); }
};

// The field is a member, so it is constructed before SetUp puts the local scheme in place. Members
// go in reverse order after TearDown: the counter first, then the field, the scheme last.
class KeyCodeEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        edit.get()->attachDependent(&counter);
    }
    void TearDown() override {
        // The counter is destroyed before the field, which would otherwise be left with a
        // dependent that no longer exists.
        edit.get()->detachDependent(&counter);
        // mainScheme is shared by the whole process and points at a member here, so it must be put
        // back before the fixture goes.
        UScheme::mainScheme = saved;
    }
    std::u16string shown() {
        String text;
        edit->getText(text);
        // The text is widened before its 16-bit characters are read, and copied out because the
        // local String ends with the function.
        text.widen(0);
        return std::u16string(text.chars16());
    }

    UScheme scheme;
    UScheme* saved = nullptr;
    Owned<UKeyCodeEdit> edit{new UKeyCodeEdit(URect(0, 0, 120, 20), UTextDisplay::kBorder)};
    ChangeCounter counter;
};

TEST_F(KeyCodeEditTest, TakesAKeyUpperCasedShowsItsTextAndTellsItsDependents) {
    EXPECT_TRUE(edit->canTakeFocus());
    EXPECT_TRUE(edit->getKey().isEmpty());
    EXPECT_TRUE(edit->onKeyDown(UKeyCode(u's', 0, UKeyCode::kCommand)));
    EXPECT_EQ(edit->getKey().character, u'S');
    EXPECT_EQ(edit->getKey().modifiers, UKeyCode::kCommand);
    String expected;
    // The expected text comes from the key's own conversion, so the test holds however the
    // modifier is spelled.
    UKeyCode(u'S', 0, UKeyCode::kCommand).toString(expected, true, false);
    expected.widen(0);
    EXPECT_EQ(shown(), std::u16string(expected.chars16()));
    EXPECT_EQ(counter.heard, 1);

    edit->clearKey();
    EXPECT_TRUE(edit->getKey().isEmpty());
    EXPECT_EQ(shown(), u"");
}

struct KeyCase {
    const char* what;
    UKeyCode key;
    bool taken;
};

// The same key can go either way by its modifier: Shift-Tab passes on like Tab, but Option-Tab is
// taken, and F1 is taken only with Shift here.
TEST_F(KeyCodeEditTest, NavigationHelpAndBareModifiersPassOnTheirVariantsAreTaken) {
    const KeyCase cases[] = {
        {"Tab", UKeyCode(0, UKeyCodeEdit::kTabKey, 0), false},
        {"Shift-Tab", UKeyCode(0, UKeyCodeEdit::kTabKey, UKeyCode::kShift), false},
        {"Option-Tab", UKeyCode(0, UKeyCodeEdit::kTabKey, UKeyCode::kOption), true},
        {"PgUp", UKeyCode(0, UKeyCodeEdit::kPageUpKey, 0), false},
        {"Command-PgUp", UKeyCode(0, UKeyCodeEdit::kPageUpKey, UKeyCode::kCommand), true},
        {"PgDown", UKeyCode(0, UKeyCodeEdit::kPageDownKey, 0), false},
        {"F1", UKeyCode(0, UKeyCodeEdit::kF1Key, 0), false},
        {"Shift-F1", UKeyCode(0, UKeyCodeEdit::kF1Key, UKeyCode::kShift), true},
        {"Shift alone", UKeyCode(0, UKeyCodeEdit::kShiftKey, UKeyCode::kShift), false},
        {"Command alone", UKeyCode(0, UKeyCodeEdit::kCommandKey, UKeyCode::kCommand), false},
        {"Option alone", UKeyCode(0, UKeyCodeEdit::kOptionKey, UKeyCode::kOption), false},
        {"F5", UKeyCode(0, 44, 0), true},
    };
    for (const KeyCase& c : cases) {
        edit->clearKey();
        // Read after clearKey, so a notification from the clearing itself could not be mistaken
        // for one from the key.
        int before = counter.heard;
        EXPECT_EQ(edit->onKeyDown(c.key), c.taken) << c.what;
        EXPECT_EQ(!edit->getKey().isEmpty(), c.taken) << c.what << ": the stored key";
        EXPECT_EQ(counter.heard - before, c.taken ? 1 : 0) << c.what;
    }
}

TEST_F(KeyCodeEditTest, FocusSwapsTextAndBackgroundColoursAndLosingItSwapsThemBack) {
    UColor text = edit->getTextFont().getColor();
    UColor background = FieldBrush::of(*edit.get());
    // With equal colours every later comparison would hold even without a swap, so the test stops
    // here.
    ASSERT_FALSE(text == background) << "the swap must be visible";
    edit->onFocus();
    EXPECT_TRUE(edit->getTextFont().getColor() == background);
    EXPECT_TRUE(FieldBrush::of(*edit.get()) == text);
    edit->onLooseFocus();
    EXPECT_TRUE(edit->getTextFont().getColor() == text);
    EXPECT_TRUE(FieldBrush::of(*edit.get()) == background);
}

TEST_F(KeyCodeEditTest, ACopyKeepsTheKey) {
    edit->onKeyDown(UKeyCode(0, 44, UKeyCode::kShift));
    Owned<UKeyCodeEdit> copy(static_cast<UKeyCodeEdit*>(edit->clone()));
    EXPECT_EQ(copy->getKey().toInt(), edit->getKey().toInt());
    EXPECT_TRUE(copy->isOfClass("UTextDisplay", true));
}

}  // namespace
