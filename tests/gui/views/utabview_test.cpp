// The tab view: tab widths from the titles or fixed, clicks by tab rect,
// the bound value both ways, drawing with shortened titles, attachment and
// copies.
#include "gui/views/utabview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/core/uelementmakers.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uscheme.h"
#include "panetabsupport.h"

using namespace Kestrovan;

namespace {

using Host = KestrovanTest::OpenHost;
using KestrovanTest::MeasuringPort;
using Pane = KestrovanTest::RecordingPane;

// Titles measure 10 pixels per character; invalidations are counted.
class MeasuredTabView : public KestrovanTest::MeasuredTitles<UTabView> {
public:
    using MeasuredTitles::MeasuredTitles;
    // Counts the call and passes it on, so the view still behaves as usual. Tests set the counter
    // to 0 just before the step they measure, since setting up may invalidate as well.
    bool invalidRect(const URect& r) override {
        invalidations++;
        return UTabView::invalidRect(r);
    }
    int32 invalidations = 0;
};

// Counts the performed edits of the value it is the target of.
class Target : public CmObject {
public:
    void objectUpdated(CmObject*, int32) override { performed++; }
    int32 performed = 0;
};

class TabViewTest : public ::testing::Test {
protected:
    void TearDown() override { host->dropReference(); }
    // Puts a tab view with one small pane per title into the host. The pane size plays no part in
    // the tab widths, which come from the titles. Tests leave the view in the host, or take it out
    // before dropping it themselves.
    MeasuredTabView* make(int32 width, std::vector<const char*> titles, uint32 style = 0) {
        auto* tabs = new MeasuredTabView(URect(0, 0, width, 30), style);
        host->addView(tabs);
        for (const char* title : titles) tabs->addView(new UView(URect(0, 0, 5, 5), title));
        return tabs;
    }
    Host* host = new Host;
};

// Ten characters measure 100, plus 18 gives 118 for every tab. Three such tabs need 354, which
// just fits the second case; at 300 they share the width, 100 each. Titles that are all empty give
// 0, without the 18. A fixed width of 0 means that the titles decide.
TEST_F(TabViewTest, TabsAreAsWideAsTheWidestBoldTitlePlus18OrShareTheWidth) {
    struct Case {
        int32 width, fixed;
        std::vector<const char*> titles;
        int32 tabWidth;
    } cases[] = {
        {400, 0, {"0123456789", "0123", "012345"}, 118},
        {354, 0, {"0123456789", "0123", "012345"}, 118},
        {300, 0, {"0123456789", "0123", "012345"}, 100},
        {300, 0, {}, 0},
        {300, 0, {"", ""}, 0},
        {300, 50, {"0123456789", "0123"}, 50},
        {60, 50, {"0123456789", "0123"}, 50},  // a fixed width is never shared out
    };
    for (const Case& c : cases) {
        auto* tabs = new MeasuredTabView(URect(0, 0, c.width, 30), 0);
        host->addView(tabs);
        tabs->setTabWidth(c.fixed);
        for (const char* title : c.titles) tabs->addView(new UView(URect(0, 0, 5, 5), title));
        tabs->attached(host);
        EXPECT_EQ(tabs->getTabWidth(), c.tabWidth) << c.width << " " << c.titles.size();
        EXPECT_EQ(tabs->getTabArea(),
                  URect(0, 0, c.width, host->scheme.getMetric(UScheme::findMetric("tabheight"))));
        // Tab 1 is asked for even in the case without panes: its rect is placed by index times tab
        // width, so there it is empty at the left edge.
        URect second;
        tabs->getTabRect(1, second);
        EXPECT_EQ(second, URect(c.tabWidth, 0, 2 * c.tabWidth, tabs->getTabArea().bottom));
    }
}

// The tabs span 0 to 118, 118 to 236 and 236 to 354, with right and bottom edges excluded. A click
// outside is not taken and leaves the active index alone, which is why the last two cases still
// expect 2. The cases build on each other, so their order matters.
TEST_F(TabViewTest, AClickSelectsTheTabWhoseLeftAndTopEdgesHoldThePoint) {
    MeasuredTabView* tabs = make(400, {"0123456789", "0123", "012345"});
    const int32 bottom = tabs->getTabArea().bottom;
    struct Case {
        Point where;
        bool taken;
        int32 active;
    } cases[] = {
        {Point(0, 0), true, 0},        {Point(118, 0), true, 1},  {Point(117, bottom - 1), true, 0},
        {Point(236, 1), true, 2},      {Point(354, 1), false, 2},  // right of the last tab
        {Point(10, bottom), false, 2},                             // below the tab area
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tabs->onMouseDown(c.where), c.taken) << c.where.h << "," << c.where.v;
        EXPECT_EQ(tabs->getActiveIndex(), c.active) << c.where.h << "," << c.where.v;
    }
    // The point at 130 lies in tab 1, yet the disabled value keeps the selection at 2.
    auto* value = new UIntValue(0, 5);
    tabs->setValue(value);
    value->setEnabled(false);
    EXPECT_TRUE(tabs->onMouseDown(Point(130, 2))) << "a disabled value still takes the click";
    EXPECT_EQ(tabs->getActiveIndex(), 2);
    value->dropReference();

    MeasuredTabView* empty = make(400, {});
    EXPECT_FALSE(empty->onMouseDown(Point(1, 1)));
}

// Binding goes from the tabs to the value here: the value takes over the active index and its
// maximum grows to fit the panes. Later changes run both ways, and a click performs the value's
// edit while binding does not.
TEST_F(TabViewTest, TheValueFollowsTheTabsAndTheTabsFollowTheValue) {
    MeasuredTabView* tabs = make(400, {"a", "b", "c", "d"});
    auto* value = new UIntValue(0, 1);
    Target target;
    value->setTarget(&target, 0, false);
    value->setImmediateNotification(true);
    // Selects tab 2 before there is a value. That index lies above the value's maximum of 1, so
    // binding has to raise the maximum before it can set the value.
    tabs->onMouseDown(Point(tabs->getTabWidth() * 2 + 1, 1));
    tabs->setValue(value);
    EXPECT_EQ(value->getMax(), 3) << "raised to the pane count - 1";
    EXPECT_EQ(value->getValue(), 2) << "set to the active index";
    EXPECT_EQ(target.performed, 0) << "binding does not perform";

    tabs->onMouseDown(Point(1, 1));
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_EQ(target.performed, 1);

    tabs->invalidations = 0;
    value->setValue(0);
    EXPECT_EQ(tabs->invalidations, 0) << "the same index redraws nothing";
    value->setValue(3);
    EXPECT_EQ(tabs->getActiveIndex(), 3);
    EXPECT_EQ(tabs->invalidations, 1);

    // Without children and without "respectValue" every new pane selects 0.
    tabs->addView(new UView(URect(0, 0, 5, 5), "e"));
    EXPECT_EQ(tabs->getActiveIndex(), 0);
    EXPECT_EQ(value->getMax(), 4);
    // Unbinds the value while the tab view lives on in the host, before the test gives up its own
    // reference.
    tabs->setValue(nullptr);
    value->dropReference();

    // With "respectValue" the value chooses, also when attached.
    auto* chosen = new UIntValue(0, 9);
    // Set before binding, so that the test can tell the directions apart: here the tabs must take
    // the 2, not the value the tabs' index.
    chosen->setValue(2);
    MeasuredTabView* follows = make(400, {"a", "b", "c"}, UTabView::kRespectValue | 0x10);
    EXPECT_EQ(follows->getTabFlags(), UTabView::kFollowValue | UTabView::kSkipResizeFlag);
    follows->setValue(chosen);
    EXPECT_EQ(follows->getActiveIndex(), 2);
    follows->addView(new UView(URect(0, 0, 5, 5), "d"));
    EXPECT_EQ(follows->getActiveIndex(), 2);
    chosen->setValue(1);
    follows->attached(host);
    EXPECT_EQ(follows->getActiveIndex(), 1);
    chosen->dropReference();
}

// At 10 pixels per character "Short" takes 50 and fits the 60 wide tab, so it is centred over the
// full tab. The second title needs 190, so it is shortened with "..." and drawn left-aligned in 62
// to 118, which leaves 2 pixels free on each side of its tab.
TEST_F(TabViewTest, DrawsEveryTabWithTitlesCentredOrShortenedLeftAligned) {
    MeasuredTabView* tabs = make(400, {"Short", "A much longer title"});
    tabs->setTabWidth(60);
    tabs->attached(host);
    MeasuringPort port(tabs);
    tabs->drawTabs(port);
    std::vector<std::string> texts;
    for (const std::string& line : port.take())
        if (line.rfind("text ", 0) == 0)
            texts.push_back(line);
    const std::string bottom = std::to_string(tabs->getTabArea().bottom);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "text Short 0,0,60," + bottom + " align 0 inset 0");
    // Compares just the end of the line, with rect and alignment, so the test does not depend on
    // how many characters survive the shortening.
    EXPECT_EQ(texts[1].substr(texts[1].size() -
                              (std::string("62,0,118,") + bottom + " align 1 inset 0").size()),
              "62,0,118," + bottom + " align 1 inset 0");
    EXPECT_NE(texts[1].find("..."), std::string::npos) << texts[1];
}

// The child is added through UView's own addView, which makes it a plain child and not a third
// pane; the copy's pane count of 2 confirms that.
TEST_F(TabViewTest, AttachingTellsTheFirstChildAndCopiesHoldTheirOwnReferences) {
    MeasuredTabView* tabs = make(400, {"a", "b"});
    auto* child = new Pane("child");
    tabs->UView::addView(child);
    auto* value = new UIntValue(0, 5);
    value->setImmediateNotification(true);
    tabs->setValue(value);
    tabs->onMouseDown(Point(tabs->getTabWidth() + 1, 1));
    // Attaching passes the active index, 1 after the click, to the child. The list holds this one
    // entry, so the click before it told the child nothing.
    tabs->attached(host);
    EXPECT_EQ(child->heard, (std::vector<std::string>{"SetActivePane 1 1"}));

    // The original is removed and dropped before the copy is looked at, so the panes must be held
    // by the copy itself. The value is shared, not cloned: both views point to the same object.
    auto* copy = static_cast<UTabView*>(tabs->clone());
    host->removeView(tabs);
    tabs->dropReference();
    ASSERT_EQ(copy->getPaneCount(), 2);
    EXPECT_STREQ(String(copy->getPane(1)->getTitle()).chars8(), "b");
    EXPECT_EQ(copy->getActiveIndex(), 1);
    EXPECT_EQ(copy->getValue(), value);
    // With the original gone, the index can change only if the copy registered itself with the
    // value.
    value->setValue(0);
    EXPECT_EQ(copy->getActiveIndex(), 0) << "the copy observes the value";
    copy->dropReference();
    value->dropReference();
}

// Calls the maker through its pointer, as a builder would, and checks that value and style reach
// the new view.
TEST(TabViewMaker, TheBuilderGetsABoundTabViewWithItsWidth) {
    ASSERT_NE(UElementMakers::tabView, nullptr);
    auto* value = new UIntValue(0, 0);
    UView* view = UElementMakers::tabView(URect(0, 0, 100, 20), 0x28, value, 40);
    ASSERT_NE(view, nullptr);
    // Has to pass before the downcast below, which does no check of its own; ASSERT ends the test
    // on a mismatch.
    ASSERT_STREQ(view->getClassName(), "UTabView");
    EXPECT_TRUE(view->isOfClass("UView", true));
    auto* tabs = static_cast<UTabView*>(view);
    EXPECT_EQ(tabs->getValue(), value);
    EXPECT_EQ(tabs->getStyle(), 0x28u);
    view->dropReference();
    value->dropReference();
}

}  // namespace
