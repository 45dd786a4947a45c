// The multi-pane view: panes shown one at a time, the content area and the
// tab row, tab widths, clicks on tabs, Command-Tab both ways (and without
// panes), the bound value both ways, size changes of hidden panes, titles
// shortened in their tabs, attachment, copies and the builder's maker.
#include "gui/views/umultipane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/core/uelementmakers.h"
#include "gui/core/ukeycode.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uscheme.h"
#include "panetabsupport.h"

using namespace Kestrovan;

namespace {

using Host = KestrovanTest::OpenHost;
using MeasuredPane = KestrovanTest::MeasuredTitles<UMultiPane>;
using KestrovanTest::MeasuringPort;

// A pane of 50 by 40 that keeps what it hears; the resize test counts on this size.
class TitledPane : public KestrovanTest::RecordingPane {
public:
    explicit TitledPane(const char* title) : RecordingPane(title, 50, 40) {}
};

class MultiPaneTest : public ::testing::Test {
protected:
    // The host owns the views added to it, so tests drop only what they took out of it or never
    // added.
    void TearDown() override { host->dropReference(); }
    // The order matters: attaching comes last because it is what brings a pane on show, and it
    // needs the panes and the host's scheme in place by then.
    MeasuredPane* make(int32 width, std::vector<const char*> titles, int32 style = 1) {
        auto* view = new MeasuredPane(URect(0, 0, width, 200), style);
        host->addView(view);
        for (const char* title : titles) view->addView(new TitledPane(title));
        view->attached(host);
        return view;
    }
    // The tab height is read from the host's scheme, so the expected rectangles follow it and hold
    // no fixed number.
    int32 th() { return host->scheme.getMetric(UScheme::findMetric("tabheight")); }
    Host* host = new Host;
};

TEST_F(MultiPaneTest, TheFirstPaneShowsAndTheContentLiesInsideTheFrame) {
    MeasuredPane* view = make(400, {"One", "Two"});
    EXPECT_EQ(view->getActiveIndex(), 0);
    // Both panes belong to the view, but only the one on show is its child.
    ASSERT_EQ(view->getChildCount(), 1);
    EXPECT_EQ(view->getFirstChild(), view->getPane(0));
    const int32 t = th();
    // The sides and the bottom are inset by 8; the top gives room to the tab row. With a tab
    // height of 20 it would be 20 + 4 + 10 = 34.
    EXPECT_EQ(view->getBounds(), URect(8, t + 4 + t / 2, 392, 192));

    MeasuredPane* bottom = make(300, {}, UMultiPane::kTabsBottom);
    // Bottom tabs take their height off the lower edge instead: for a height of 20, from 14 down
    // to 172.
    EXPECT_EQ(bottom->getBounds(), URect(8, 4 + t / 2, 292, 192 - t));
    MeasuredPane* plain = make(300, {}, 0);
    // Without tabs the full tab height is not taken off, yet the half at the top remains.
    EXPECT_EQ(plain->getBounds(), URect(8, 4 + t / 2, 292, 192));
    EXPECT_EQ(plain->getPaneFlags(), 0);
    EXPECT_TRUE(plain->wantsFocus());
}

TEST_F(MultiPaneTest, TabsTakeTheWidestBoldTitleOrShareTheWidthAndSitCentred) {
    struct Case {
        int32 width, fixed;
        std::vector<const char*> titles;
        // A fixed width of 0 means measured. The widest title needs 118: three make 354, which
        // fits in 400, but in 300 each gets 300 / 3 = 100. Empty titles give 0. A fixed 50 is also
        // cut when the row is too wide: 2 * 50 exceeds 60, so each gets 30.
        int32 tabWidth;
    } cases[] = {
        {400, 0, {"0123456789", "0123", "012345"}, 118},
        {300, 0, {"0123456789", "0123", "012345"}, 100},
        {300, 0, {"", ""}, 0},
        {300, 50, {"0123456789", "0123"}, 50},
        {60, 50, {"0123456789", "0123"}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.fixed));
        auto* view = new MeasuredPane(URect(0, 0, c.width, 100), UMultiPane::kTabsTop);
        host->addView(view);
        view->setTabWidth(c.fixed);
        for (const char* title : c.titles) view->addView(new TitledPane(title));
        view->attached(host);
        EXPECT_EQ(view->getTabWidth(), c.tabWidth);
        const int32 rowWidth = c.tabWidth * int32(c.titles.size());
        // In the first case the row is 354 wide and starts at (400 - 354) / 2 = 23, which puts the
        // second tab at 23 + 118 = 141.
        const int32 left = (c.width - rowWidth) / 2;
        EXPECT_EQ(view->getTabRow(), URect(left, th() / 2, left + rowWidth, th() + th() / 2));
        URect second;
        view->getTabRect(1, second);
        EXPECT_EQ(second.left, left + c.tabWidth);
    }
    // Bottom tabs straddle the pane's lower edge, inside the view.
    MeasuredPane* bottom = make(400, {"a", "b"}, UMultiPane::kTabsBottom);
    EXPECT_EQ(bottom->getTabRow().top, 200 - th() - th() / 2);
    EXPECT_LE(bottom->getTabRow().bottom, 200);
}

TEST_F(MultiPaneTest, ClicksOnTabsAndCommandTabSwitchPanes) {
    MeasuredPane* view = make(400, {"a", "b", "c"});
    URect tab;
    view->getTabRect(2, tab);
    EXPECT_TRUE(view->onMouseDownOutsideShape(Point(tab.left + 1, tab.top + 1)));
    EXPECT_EQ(view->getActiveIndex(), 2);
    // One past the right edge of the last tab hits no tab, so the click is left to others.
    EXPECT_FALSE(view->onMouseDownOutsideShape(Point(tab.right + 1, tab.top + 1)));

    // Key 2 is Tab; Shift turns the direction round.
    const UKeyCode next(0, 2, UKeyCode::kCommand);
    const UKeyCode previous(0, 2, UKeyCode::kCommand | UKeyCode::kShift);
    // Going on from the last pane, 2, wraps to 0, and going back from 0 wraps to 2.
    EXPECT_TRUE(view->onKeyDown(next));
    EXPECT_EQ(view->getActiveIndex(), 0);
    EXPECT_TRUE(view->onKeyDown(previous));
    EXPECT_EQ(view->getActiveIndex(), 2);
    // Tab without Command is not taken and stays free for other uses.
    EXPECT_FALSE(view->onKeyDown(UKeyCode(0, 2, 0)));
    EXPECT_EQ(view->getActiveIndex(), 2);

    // Without panes Command-Tab is left alone (no division by zero).
    MeasuredPane* empty = make(400, {});
    EXPECT_FALSE(empty->onKeyDown(next));
    EXPECT_FALSE(empty->onKeyDown(previous));
    EXPECT_EQ(empty->getActiveIndex(), -1);
    EXPECT_FALSE(empty->onMouseDownOutsideShape(Point(1, 1)));

    // An index from the value's far end still turns round.
    view->setActivePane(2147483647);
    EXPECT_TRUE(view->onKeyDown(next));
    EXPECT_EQ(view->getActiveIndex(), int32((2147483647ll + 1) % 3));

    // A disabled value swallows the click and changes nothing.
    auto* value = new UIntValue(0, 5);
    view->setValue(value);
    value->setEnabled(false);
    view->getTabRect(0, tab);
    // The click counts as handled, which keeps it from going elsewhere, but pane 2 stays.
    EXPECT_TRUE(view->onMouseDownOutsideShape(Point(tab.left + 1, tab.top + 1)));
    EXPECT_EQ(view->getActiveIndex(), 2);
    view->setValue(nullptr);
    value->dropReference();
}

TEST_F(MultiPaneTest, TheValueFollowsThePanesAndThePanesFollowTheValue) {
    MeasuredPane* view = make(400, {"a", "b", "c", "d"});
    auto* value = new UIntValue(0, 1);
    // Needed so that a setValue reaches the view within the call and the next line can check it.
    value->setImmediateNotification(true);
    // Binding fits the value to the view and not the reverse: the maximum goes from 1 to 3, the
    // last index of four panes, and the number becomes the active index.
    view->setValue(value);
    EXPECT_EQ(value->getMax(), 3);
    EXPECT_EQ(value->getValue(), 0);
    value->setValue(2);
    EXPECT_EQ(view->getActiveIndex(), 2);
    EXPECT_EQ(view->getFirstChild(), view->getPane(2));
    // The other direction: the key moves from pane 2 to 3 and the view writes that into the value.
    view->onKeyDown(UKeyCode(0, 2, UKeyCode::kCommand));
    EXPECT_EQ(value->getValue(), 3);
    // A pane added while bound raises the maximum to the new last index.
    view->addView(new TitledPane("e"));
    EXPECT_EQ(value->getMax(), 4);
    view->setValue(nullptr);
    value->dropReference();

    // With "respectValue" attaching shows the pane the value names.
    auto* chosen = new UIntValue(0, 9);
    chosen->setImmediateNotification(true);
    chosen->setValue(1);
    auto* follows = new MeasuredPane(URect(0, 0, 300, 100), UMultiPane::kRespectValue);
    // Bound before there are panes, the value must keep its 1 while they are added; no pane is on
    // show until the view is attached.
    follows->setValue(chosen);
    for (const char* title : {"a", "b", "c"}) follows->addView(new TitledPane(title));
    EXPECT_EQ(follows->getChildCount(), 0);
    host->addView(follows);
    follows->attached(host);
    EXPECT_EQ(follows->getActiveIndex(), 1);
    auto* shown = static_cast<TitledPane*>(follows->getPane(1));
    // The whole list is compared, so one more activation of this pane during attaching would fail
    // here.
    EXPECT_EQ(shown->heard,
              (std::vector<std::string>{"SetActivePane 1 0 view", "SetActivePane 1 1"}));
    chosen->dropReference();
}

TEST_F(MultiPaneTest, RemovingTheShownPaneShowsTheFirstAndHiddenPanesFollowTheSize) {
    MeasuredPane* view = make(400, {"a", "b", "c"});
    view->setActivePane(1);
    // Fetched before the removal, since index 1 names pane "c" afterwards.
    UView* removed = view->getPane(1);
    // The result is false although the pane does leave the view, as the count shows. Its reference
    // passes to the test, which drops it below.
    EXPECT_FALSE(view->removeView(removed));
    EXPECT_EQ(view->getPaneCount(), 2);
    EXPECT_EQ(view->getActiveIndex(), 0);
    EXPECT_EQ(view->getFirstChild(), view->getPane(0));
    removed->dropReference();

    UView* hidden = view->getPane(1);
    hidden->setAttachFlags(UView::kAttachAll);
    view->getPane(0)->setAttachFlags(UView::kAttachAll);
    // The view grows by 100 and 50, so a pane attached on all sides goes from 50 by 40 to 150 by
    // 90. The hidden one must grow as well, or it would appear in its old size when selected.
    view->setFrame(URect(0, 0, 500, 250), false);
    EXPECT_EQ(hidden->getFrame().getWidth(), 150);
    EXPECT_EQ(hidden->getFrame().getHeight(), 90);
    EXPECT_EQ(view->getPane(0)->getFrame().getWidth(), 150);
    EXPECT_EQ(view->getChildCount(), 1);
}

TEST_F(MultiPaneTest, TitlesAreCentredOrShortenedInTheirTabs) {
    MeasuredPane* view = make(400, {"Short", "A much longer title"});
    view->setTabWidth(60);
    // make() has already attached the view, so it is attached again after the width was changed.
    view->attached(host);
    MeasuringPort port(view);
    view->drawTabs(port);
    std::vector<std::string> texts;
    // The port hands over its drawing calls as lines of text; just those that draw text matter
    // here.
    for (const std::string& line : port.take())
        if (line.rfind("text ", 0) == 0)
            texts.push_back(line);
    ASSERT_EQ(texts.size(), 2u);
    // The space after the title shows that nothing was appended to it. A title that fits is drawn
    // with align 0, a shortened one with align 1.
    EXPECT_NE(texts[0].find("text Short "), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("align 0"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("..."), std::string::npos) << texts[1];
    EXPECT_NE(texts[1].find("align 1"), std::string::npos) << texts[1];
}

TEST_F(MultiPaneTest, ACopyHoldsItsOwnReferencesAndTheBuilderGetsABoundView) {
    MeasuredPane* view = make(400, {"a", "b"});
    auto* value = new UIntValue(0, 5);
    value->setImmediateNotification(true);
    view->setValue(value);
    auto* copy = static_cast<UMultiPane*>(view->clone());
    // The original goes first, so what follows works only if the copy holds its own references to
    // the panes and the value.
    host->removeView(view);
    view->dropReference();
    ASSERT_EQ(copy->getPaneCount(), 2);
    EXPECT_EQ(copy->getValue(), value);
    // The copy must listen to the value itself, as the original can no longer pass the change on.
    value->setValue(1);
    EXPECT_EQ(copy->getActiveIndex(), 1);
    copy->dropReference();

    ASSERT_NE(UElementMakers::multiPane, nullptr);
    UView* made = UElementMakers::multiPane(URect(0, 0, 100, 50), 0x21, value, 40);
    ASSERT_NE(made, nullptr);
    // Checked before the cast below, which does no checking of its own.
    ASSERT_STREQ(made->getClassName(), "UMultiPane");
    EXPECT_EQ(static_cast<UMultiPane*>(made)->getValue(), value);
    made->dropReference();
    value->dropReference();
}

}  // namespace
