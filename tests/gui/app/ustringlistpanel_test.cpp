// The string list panel behind its interface: answers without a window,
// the window and list it makes, opening, hiding and closing for good, and
// creation through the class factory by its class ID.
#include "gui/app/ustringlistpanel.h"

#include <gtest/gtest.h>

#include "base/classfactory.h"
#include "gui/app/controllerfixture.h"
#include "gui/lists/ustringlist.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/createdface.h"
#include "support/recordingplatformwindow.h"

using namespace Kestrovan;

namespace {

class StringListPanelTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        previous = UScheme::mainScheme;
        previousOverride = UScheme::overrideScheme;
        scheme.initColors();
        scheme.initFonts();
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        // Document windows make the main scheme the override.
        UScheme::overrideScheme = previousOverride;
        UScheme::mainScheme = previous;
        ControllerFixture::TearDown();
    }
    // The panel made by the class factory for its interface.
    IStringListPanel* made() {
        return KestrovanTest::createdFace<IStringListPanel>(&IStringListPanel::iid);
    }

    UScheme scheme;
    UScheme* previous = nullptr;
    UScheme* previousOverride = nullptr;
    KestrovanTest::ScopedRecordingWindows platform;
};

TEST_F(StringListPanelTest, WithoutAWindowEveryOperationAnswersFive) {
    IStringListPanel* panel = made();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->addString(u"early"), 5);
    EXPECT_EQ(panel->removeAll(), 5);
    EXPECT_EQ(panel->show(true), 5);
    EXPECT_EQ(panel->getCount(), 0);
    panel->dropReference();
}

TEST_F(StringListPanelTest, CreateMakesAWindowWithAListThatFillsItAndKeepsItsRows) {
    IStringListPanel* panel = made();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->create("Names"), 0);
    EXPECT_EQ(panel->create("Again"), 1);
    auto* own = static_cast<UStringListPanel*>(panel);
    UWindow* window = own->getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOfClass("UDocWindow", true));
    EXPECT_EQ(window->getWidth(), 500);
    EXPECT_EQ(window->getHeight(), 500);
    EXPECT_EQ(window->getStyle(), UStringListPanel::kWindowStyle);
    UStringList* list = own->getList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getParent(), window);
    const int32 m = scheme.getMetric(0);
    EXPECT_EQ(list->getFrame().left, m);
    EXPECT_EQ(list->getFrame().top, m);
    EXPECT_EQ(list->getFrame().right, 500 - m);
    EXPECT_EQ(list->getAttachFlags(), uint32(UView::kAttachAll));
    EXPECT_TRUE(list->hasStyle(UScrollView::kVScroll | UScrollView::kBorder));
    for (const char16* text : {u"one", u"two", u"three"}) EXPECT_EQ(panel->addString(text), 0);
    EXPECT_EQ(panel->getCount(), 3);
    EXPECT_EQ(panel->removeAll(), 0);
    EXPECT_EQ(panel->getCount(), 0);
    // Never opened: the panel closes the window as it goes.
    panel->dropReference();
}

TEST_F(StringListPanelTest, ShowOpensAndClosesOneWindowThatThePanelClosesForGoodAsItGoes) {
    IStringListPanel* panel = made();
    ASSERT_EQ(panel->create("Shown"), 0);
    UWindow* window = static_cast<UStringListPanel*>(panel)->getWindow();
    window->addReference();
    EXPECT_EQ(panel->show(true), 0);
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(panel->addString(u"early"), 0);

    // Closed, the window and its rows stay for the next showing.
    EXPECT_EQ(panel->show(false), 0);
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(panel->addString(u"late"), 0);
    EXPECT_EQ(panel->getCount(), 2);
    EXPECT_EQ(panel->create("New"), 1);
    EXPECT_EQ(panel->show(true), 0);
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(static_cast<UStringListPanel*>(panel)->getWindow(), window);
    EXPECT_EQ(platform.made, 1);

    // Hidden when the panel goes: it closes the window for good.
    EXPECT_EQ(panel->show(false), 0);
    EXPECT_EQ(window->getWindowState() & UWindow::kClosed, 0u);
    panel->dropReference();
    EXPECT_NE(window->getWindowState() & UWindow::kClosed, 0u);
    window->dropReference();
}

}  // namespace
