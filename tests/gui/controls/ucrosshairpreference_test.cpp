// The cross-hair preference: the mask width's odd pixel texts, the command
// that toggles the cross-hair, the defaults group and attribute lists as
// round trips, reset against apply, the page and its colour cells, and
// copies that hold their own references to the values.
#include "gui/controls/ucrosshairpreference.h"

#include <gtest/gtest.h>

#include <string>

#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/ucolorselectorface.h"
#include "gui/core/utemplateviewbuilder.h"
#include "gui/graphics/ucolorselector.h"
#include "gui/values/ufurthervalues.h"
#include "gui/views/ucrosshaircursor.h"
#include "support/crosshairpreferencefixture.h"
#include "support/memorydefaults.h"

using namespace Kestrovan;
using KestrovanTest::CrossHairPreferenceTest;

namespace {

// chars8() may return null, and building a std::string from null is undefined, so null becomes an
// empty string here.
std::string textOf(UValue* value) {
    String text;
    value->toString(text);
    return text.chars8() ? text.chars8() : "";
}

TEST(CursorWidthValue, ReadsAsOddPixelsAndParsesBackClamped) {
    CCursorWidthValue value;
    // The text is the full odd width in pixels, 2 * v - 1: 1 reads as 1, 2 as 3 and 3 as 5.
    for (auto [v, text] : {std::pair{1, "1"}, {2, "3"}, {3, "5"}}) {
        value.setValue(v);
        EXPECT_EQ(textOf(&value), text);
    }
    // Reading back matches (n + 1) / 2 in whole numbers, held to 1 to 3: 4 gives 2, 9 would give 5
    // and becomes 3, and -3 becomes 1. Text without a number gives 1, and a number after other
    // text is still found, as in "w 5".
    struct Case {
        const char16* text;
        int32 value;
    } cases[] = {{u"5", 3},  {u"4", 2},  {u"3", 2}, {u"9", 3},   {u"0", 1},
                 {u"-3", 1}, {u"px", 1}, {u"", 1},  {u"w 5", 3}, {u"1", 1}};
    for (const Case& c : cases) {
        // Each case starts from 2, so a result of 1 or 3 can only come from the text.
        value.setValue(2);
        value.fromString(c.text);
        EXPECT_EQ(value.getValue(), c.value) << String(c.text).chars8();
    }
}

TEST_F(CrossHairPreferenceTest, TheCommandTogglesTheCrossHairAndTellsTheEnabledValue) {
    const char* category = UCrossHairPreference::kCommandCategory;
    const char* name = UCrossHairPreference::kCommandName;
    EXPECT_EQ(send("CanInterpret", category, name), 1);
    EXPECT_TRUE(UCrossHairCursor::isEnabled());
    UValue* enabled = preference->getValue("enabled");
    // The value is brought in line with the setting first, so that the toggle below has to change
    // both of them.
    enabled->setValue(1);
    EXPECT_EQ(send("Interpret", category, name), 1);
    EXPECT_FALSE(UCrossHairCursor::isEnabled());
    EXPECT_EQ(enabled->getValue(), 0);
    EXPECT_EQ(send("Interpret", category, name), 1);
    EXPECT_TRUE(UCrossHairCursor::isEnabled());
    EXPECT_EQ(enabled->getValue(), 1);

    // A wrong category, a name that does not match exactly and a message without either are all
    // refused with 0, which leaves them to other handlers.
    EXPECT_EQ(send("Interpret", "Tools", name), 0);
    EXPECT_EQ(send("Interpret", category, "tools - use cross hair cursor"), 0);
    FMessage bare("Interpret");
    EXPECT_EQ(preference->handleMessage(bare), 0);
    FMessage other("Something");
    EXPECT_EQ(preference->notify(other), 0);
    EXPECT_TRUE(UCrossHairCursor::isEnabled());
}

TEST_F(CrossHairPreferenceTest, DefaultsKeepTheAppliedSettingsAndShowCursorNeedsAPositiveNumber) {
    KestrovanTest::MemoryDefaultPool pool;
    UIntValue* width = static_cast<UIntValue*>(preference->getValue("maskWidth"));
    width->setValue(3);  // pending on the page, not applied
    UCrossHairCursor::settings().lineColor = 0x123456;
    UCrossHairCursor::settings().lineStyle = 1;
    // Storing takes the applied settings, not the page: the width is written as 2 although the
    // page's value already says 3.
    preference->storeToDefaults();
    EXPECT_EQ(pool.asked.front(), "UCrossHairCursor/0+");
    EXPECT_EQ(pool.group.getIntValue("Mask Width"), 2);
    EXPECT_EQ(pool.group.getIntValue("Line Color"), 0x123456);
    EXPECT_EQ(pool.group.getIntValue("Show Cursor"), 1);

    // The settings go back to their defaults so that the colour and style checked next can only
    // have come from the stored group.
    UCrossHairCursor::settings() = UCrossHairCursor::defaultSettings();
    preference->loadFromDefaults();
    EXPECT_EQ(UCrossHairCursor::getLineColor(), 0x123456u);
    EXPECT_EQ(UCrossHairCursor::getLineStyle(), 1);
    // Loading also refreshes the values, so the pending 3 is lost and the page shows the stored 2.
    EXPECT_EQ(width->getValue(), 2) << "the values follow what was loaded";

    // The stored number counts as on only when it is greater than zero; -4 is off, not merely
    // non-zero.
    for (auto [stored, on] : {std::pair{0, false}, {-4, false}, {7, true}}) {
        pool.group.setInt("Show Cursor", stored);
        preference->loadFromDefaults();
        EXPECT_EQ(UCrossHairCursor::isEnabled(), on) << stored;
    }
    // A missing key keeps its setting.
    KestrovanTest::MemoryDefaultPool empty;
    UCrossHairCursor::settings().maskWidth = 3;
    preference->loadFromDefaults();
    EXPECT_EQ(UCrossHairCursor::getMaskWidth(), 3);
}

TEST_F(CrossHairPreferenceTest, AttributesSaveThePendingPageAndLoadBackIntoTheSettings) {
    FAttributes saved;
    // No value has been requested yet, so there is nothing pending and the settings themselves are
    // saved.
    EXPECT_TRUE(preference->saveAttributes(saved));  // no page: the settings
    int64 number = 0;
    ASSERT_TRUE(saved.getInt64("UserMaskColor", number));
    EXPECT_EQ(number, int64(UCrossHairCursor::getMaskColor()));

    auto* mask = static_cast<UColorValue*>(preference->getValue("maskColor"));
    mask->setColor(UColor(uint32(0xFFEE01)));
    preference->getValue("lineStyle")->setValue(1);
    preference->getValue("enabled")->setValue(0);
    FAttributes pending;
    // Unlike storeToDefaults(), saving attributes takes what the page's values hold at the moment.
    // The settings stay as they were, which the last check of this group confirms.
    preference->saveAttributes(pending);
    ASSERT_TRUE(pending.getInt64("UserMaskColor", number));
    EXPECT_EQ(number, 0xFFEE01) << "zero-extended";
    EXPECT_EQ(UCrossHairCursor::getMaskColor(), UCrossHairCursor::defaultSettings().maskColor);

    // Loading writes straight into the settings; no apply() is needed for the colour, the style
    // and the on/off state to take effect.
    EXPECT_TRUE(preference->loadAttributes(pending));
    EXPECT_EQ(UCrossHairCursor::getMaskColor(), 0xFFEE01u);
    EXPECT_EQ(UCrossHairCursor::getLineStyle(), 1);
    EXPECT_FALSE(UCrossHairCursor::isEnabled());
    UValue* width = preference->getValue("maskWidth");
    // Only one key is present. Its setting changes and the value on the page follows, while the
    // colour loaded before remains.
    FAttributes partial;
    partial.setInt64("MaskWidth", 3);
    preference->loadAttributes(partial);
    EXPECT_EQ(UCrossHairCursor::getMaskWidth(), 3);
    EXPECT_EQ(UCrossHairCursor::getMaskColor(), 0xFFEE01u) << "a missing key keeps its setting";
    EXPECT_EQ(width->getValue(), 3);
}

TEST_F(CrossHairPreferenceTest, AStoredMaskWidthIsHeldToAPixelRange) {
    const int32 limit = UCrossHairCursor::kMaxMaskWidth;
    for (auto [stored, expected] :
         {std::pair{INT32_MAX, limit}, {1000, limit}, {-7, 0}, {INT32_MIN, 0}, {3, 3}}) {
        // The pool lives for one pass of the loop, so each stored number starts with an empty
        // group.
        KestrovanTest::MemoryDefaultPool pool;
        pool.group.setInt("Mask Width", stored);
        preference->loadFromDefaults();
        EXPECT_EQ(UCrossHairCursor::getMaskWidth(), expected) << "defaults " << stored;
        // 2 is not among the expected results, so the check after loadAttributes() cannot pass on
        // what the defaults left behind.
        UCrossHairCursor::settings().maskWidth = 2;
        FAttributes attributes;
        attributes.setInt64("MaskWidth", stored);
        preference->loadAttributes(attributes);
        EXPECT_EQ(UCrossHairCursor::getMaskWidth(), expected) << "attributes " << stored;
        UCrossHairCursor cursor(nullptr, 0);
        cursor.applySettings();
        UCrossHairCursor::LineRects rects;
        cursor.getLineRects(rects);
        // The cursor's line reaches twice the mask width, so 3 gives 6 and 0 gives 0. Without the
        // upper limit, doubling INT32_MAX would overflow an int32.
        EXPECT_EQ(rects.vertical.right, 2 * expected) << stored;
    }
}

TEST_F(CrossHairPreferenceTest, ResetTouchesOnlyTheValuesAndApplyReachesCursorsAtTheirNextCopy) {
    UCrossHairCursor::settings().maskWidth = 3;
    UCrossHairCursor::settings().enabled = false;
    UCrossHairCursor cursor(nullptr, 0);
    // The cursor copies the settings here and keeps that copy, width 3, until applySettings() is
    // called again.
    cursor.applySettings();
    preference->getValue("maskWidth")->setValue(3);
    preference->getValue("enabled")->setValue(0);
    // Three places hold a width: the value on the page, the shared settings and the cursor's copy.
    // The reset moves only the first back to 2, apply() carries it to the second, and the cursor
    // still has 3 until its next applySettings().
    preference->resetToDefault();
    EXPECT_EQ(preference->getValue("maskWidth")->getValue(), 2);
    EXPECT_EQ(preference->getValue("enabled")->getValue(), 1);
    EXPECT_EQ(UCrossHairCursor::getMaskWidth(), 3);
    preference->apply();
    EXPECT_EQ(UCrossHairCursor::getMaskWidth(), 2);
    EXPECT_TRUE(UCrossHairCursor::isEnabled());
    EXPECT_EQ(cursor.getCursorMaskWidth(), 3);
    cursor.applySettings();
    EXPECT_EQ(cursor.getCursorMaskWidth(), 2);
}

TEST_F(CrossHairPreferenceTest, ValuesAreMadeOnRequestWithThePreferenceAsTarget) {
    for (const char* name : {"enabled", "maskWidth", "maskColor", "lineColor", "lineStyle"}) {
        UValue* value = preference->getValue(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(value->getTarget(), preference) << name;
        // A second request has to return the same object, since controls bound to it would
        // otherwise drift apart from the preference.
        EXPECT_EQ(preference->getValue(name), value) << name;
    }
    EXPECT_STREQ(preference->getValue("maskWidth")->getClassName(), "CCursorWidthValue");
    EXPECT_EQ(preference->getValue("lineStyle")->getMax(), 1);
    EXPECT_EQ(preference->getValue("color"), nullptr);
    IController* controller = nullptr;
    // getInterface() returns 0 on success and hands out a reference, which is dropped after use.
    ASSERT_EQ(preference->getInterface(IController::iid, reinterpret_cast<void**>(&controller)), 0);
    EXPECT_EQ(controller->getValue("enabled"), preference->getValue("enabled"));
    controller->dropReference();
}

TEST_F(CrossHairPreferenceTest, ACopyHoldsItsOwnReferencesToTheValuesItShares) {
    UValue* width = preference->getValue("maskWidth");
    UValue* colour = preference->getValue("lineColor");
    // The extra reference keeps the value alive for the counting, whatever the two preferences do
    // with theirs.
    width->addReference();
    const int32 before = width->getReferenceCount();
    auto* copy = static_cast<UCrossHairPreference*>(preference->clone());
    EXPECT_EQ(width->getReferenceCount(), before + 1);
    preference->dropReference();
    // The fixture's pointer now names the copy, since the original has just been released.
    preference = copy;
    // The original is gone; the copy's values live on and are its own.
    EXPECT_EQ(width->getReferenceCount(), before);
    EXPECT_EQ(copy->getValue("maskWidth"), width);
    EXPECT_EQ(copy->getValue("lineColor"), colour);
    // The values are shared, so their target has to move to the copy; otherwise they would go on
    // pointing at the destroyed original.
    EXPECT_EQ(width->getTarget(), copy);
    copy->getValue("maskWidth")->setValueAndPerform(3);
    copy->apply();
    EXPECT_EQ(UCrossHairCursor::getMaskWidth(), 3);
    EXPECT_EQ(copy->getValue("enabled"), copy->getValue("enabled"));
    width->dropReference();
}

// A colour cell edits its colour value in the platform's colour panel:
// without an editor nothing is chosen; a colour chosen with OK reaches the
// value, while the cross-hair's setting waits for apply; a panel ended
// without OK changes nothing. A cell bound to another kind of value, or to
// none, picks nothing.
TEST_F(CrossHairPreferenceTest, AColourCellPicksItsColourInThePlatformPanel) {
    auto* colour = static_cast<UColorValue*>(preference->getValue("lineColor"));
    colour->setColor(UColor(uint32(0x102030)));
    auto* cell = new UControl(URect(0, 0, 10, 10), nullptr, colour, 0);
    FMessage message("ColorCell Selected");
    // The message only borrows the cell, so the test keeps its reference and drops it at the end,
    // after the last use of the message.
    message.setObject("ColorCell", cell, FMessage::kBorrow);
    auto* savedPanel = ColorSelectorFace::pickColor;
    auto* savedDialog = ColorSelectorFace::runDialog;
    // Picking has to go through pickColor alone; falling back to the dialog fails the test.
    ColorSelectorFace::runDialog = [](UColorSelector&) { ADD_FAILURE() << "the dialog ran"; };

    // Without an editor nothing is chosen.
    ColorSelectorFace::pickColor = nullptr;
    // The result 1 means that the message was handled, not that a colour was picked.
    EXPECT_EQ(preference->handleMessage(message), 1);
    EXPECT_EQ(colour->getValue(), 0x102030);

    // The lambda is stored in a plain function pointer and so cannot capture anything; a static is
    // how it passes the colour out.
    static uint32 offered = 0;
    ColorSelectorFace::pickColor = [](UColor& picked) {
        offered = picked.getRGB();
        picked = UColor(uint32(0xA0B0C0));
        return true;
    };
    EXPECT_EQ(preference->handleMessage(message), 1);
    EXPECT_EQ(offered, 0x102030u);
    EXPECT_EQ(colour->getValue(), 0xA0B0C0);
    EXPECT_EQ(UCrossHairCursor::getLineColor(), 0u) << "the setting waits for apply";

    // The picker changes its argument and still returns false. The result decides, so 0x010203
    // must not reach the value.
    ColorSelectorFace::pickColor = [](UColor& picked) {
        picked = UColor(uint32(0x010203));
        return false;
    };
    EXPECT_EQ(preference->handleMessage(message), 1);
    EXPECT_EQ(colour->getValue(), 0xA0B0C0) << "ended without OK";
    ColorSelectorFace::pickColor = savedPanel;
    ColorSelectorFace::runDialog = savedDialog;

    // A control created without a value makes its own, which is not a colour value. The message is
    // still answered with 1 and nothing is picked, just as when the cell is missing from the
    // message.
    auto* plain = new UControl(URect(0, 0, 10, 10), nullptr, nullptr, 0);
    FMessage other("ColorCell Selected");
    other.setObject("ColorCell", plain, FMessage::kBorrow);
    EXPECT_EQ(preference->handleMessage(other), 1);
    FMessage empty("ColorCell Selected");
    EXPECT_EQ(preference->handleMessage(empty), 1);
    EXPECT_EQ(colour->getValue(), 0xA0B0C0);
    plain->dropReference();
    cell->dropReference();
}

TEST_F(CrossHairPreferenceTest, ThePageIsTheTemplateMovedToThePointWithValuesFromTheSettings) {
    // Without a builder there is no page, and the caller has to cope with null.
    UTemplateViewBuilder::createView = nullptr;
    EXPECT_EQ(preference->createView(URect(5, 5, 5, 5)), nullptr);

    static std::string asked;
    UTemplateViewBuilder::createView = [](const char* name, IController* controller) -> UView* {
        asked = name;
        // The builder asks the controller for a value, as a template with bound controls would,
        // and the value has to show the applied width of 1.
        controller->getValue("maskWidth");
        return new UView(URect(40, 40, 240, 140), nullptr);
    };
    UCrossHairCursor::settings().maskWidth = 1;
    UView* page = preference->createView(URect(10, 20, 10, 20));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(asked, "CrossHairCursorPreference");
    // Only the left top point of the rect passed in counts. The template's 200 x 100 size is kept,
    // so 40,40,240,140 moves to 10,20,210,120.
    EXPECT_EQ(page->getFrame(), URect(10, 20, 210, 120));
    EXPECT_EQ(preference->getValue("maskWidth")->getValue(), 1);
    page->dropReference();
}

}  // namespace
