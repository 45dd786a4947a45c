// Popup selectors over a matrix list: placement on the screen, the
// highlight following the mouse, choosing by release and by keys,
// cancelling, the listener's messages, one open selector, and the list
// scrolling while the mouse is held beyond its edge.
#include "gui/popups/upopupselector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/core/ukeycode.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/uscheme.h"
#include "popupfixture.h"
#include "storage/imessenger.h"
#include "support/virtualkeys.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

class Listener : public IMessageReceiver {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    int32 receiveMessage(IMessage* message) override {
        auto* received = static_cast<FMessage*>(message);
        heard.push_back(received->getMessageID());
        hadOwner.push_back(received->getObject("Owner") != nullptr);
        return 1;
    }
    std::vector<std::string> heard;
    std::vector<bool> hadOwner;
};

class PopupSelectorTest : public KestrovanTest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        scheme.initColors();
        scheme.initFonts();
        previous = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        ownerView = new UView(URect(10, 10, 110, 30), "owner");
        owner.addView(ownerView);
        list = new UMatrixView(URect(0, 0, 100, 60), UMatrixView::kSelect | UMatrixView::kExclusive,
                               new UMatrixDef, nullptr, 0);
        list->setRowCount(20);
        rowHeight = list->getRowHeight();
        ASSERT_GT(rowHeight, 0);
        ASSERT_LT(3 * rowHeight, 60);
    }
    void TearDown() override {
        platform.onDispatch = nullptr;
        platform.onTrack = nullptr;
        list->dropReference();
        UScheme::mainScheme = previous;
        PopupFixture::TearDown();
    }
    UPopupSelectorWindow* open() { return UPopupSelector::getOpenWindow(); }
    // A point of row r in the list (the open popup's window coordinates).
    Point rowPoint(int32 r) { return Point(20, r * rowHeight + rowHeight / 2); }
    // The scripted pointer over a point of the popup's window.
    void pointerAt(const Point& inWindow) {
        const URect& frame = open()->getFrame();
        platform.mouse = Point(frame.left + inWindow.h, frame.top + inWindow.v);
    }

    USystemScheme scheme;
    UScheme* previous = nullptr;
    UView* ownerView = nullptr;
    UMatrixView* list = nullptr;
    int32 rowHeight = 0;
};

TEST_F(PopupSelectorTest, TheHighlightFollowsTheMouseAndAReleaseOnARowChoosesIt) {
    UMatrixPopupSelector selector(list, ownerView);
    int32 row = -1, column = -1;
    URect frame;
    std::vector<std::vector<bool>> highlighted;
    bool childOfOwner = false;
    eachPass([&] {
        UPopupSelectorWindow* window = open();
        ASSERT_NE(window, nullptr);
        frame = window->getFrame();
        childOfOwner = window->getParentWindow() == &owner;
        auto snapshot = [&] {
            highlighted.push_back({list->isRowSelected(0), list->isRowSelected(1)});
        };
        window->onMouseMove(rowPoint(0));
        snapshot();
        window->onMouseEnter(rowPoint(1));
        snapshot();
        // Off the list: nothing highlighted, no current cell.
        window->onMouseMove(Point(20, 500));
        snapshot();
        EXPECT_EQ(row, -1);
        // A click on row 1, held while the mouse moves to row 2, released
        // there.
        pointerAt(rowPoint(2));
        platform.buttons = 1;
        platform.onTrack = [&] { platform.buttons = 0; };
        window->onMouseDown(rowPoint(1));
    });
    // Near the screen's bottom-right corner: moved 8 pixels inside.
    EXPECT_EQ(selector.popup(UPoint(990, 790), &row, &column, 0), 1);
    EXPECT_EQ(frame, URect(1000 - 8 - 100, 800 - 8 - 60, 1000 - 8, 800 - 8));
    EXPECT_TRUE(childOfOwner);
    EXPECT_EQ(highlighted,
              (std::vector<std::vector<bool>>{{true, false}, {false, true}, {false, false}}));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 0);
    EXPECT_TRUE(list->isRowSelected(2));
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(list->getParent(), nullptr);
    EXPECT_TRUE(owner.getChildWindows().empty());
}

TEST_F(PopupSelectorTest, KeysChooseTheSelectionOrCancel) {
    struct Case {
        const char* name;
        int32 selected;  // the list's selection at the start, -1 none
        std::vector<uint8> keys;
        int32 answer;
        int32 row;
    } cases[] = {
        {"Return with a selection", 3, {kReturn}, 1, 3},
        {"Enter with a selection", 7, {kEnter}, 1, 7},
        // Nothing selected: Return does nothing, Escape ends it.
        {"Return without one", -1, {kReturn, kEscape}, 0, -1},
        {"Escape", 3, {kEscape}, 0, 3},
    };
    for (const Case& c : cases) {
        list->deselectAll();
        if (c.selected >= 0)
            list->selectRow(c.selected);
        UMatrixPopupSelector selector(list, ownerView);
        int32 row = 99, column = -1;
        size_t next = 0;
        int32 openAfterFirst = -1;
        eachPass([&] {
            ASSERT_LT(next, c.keys.size()) << c.name;
            open()->onKeyDown(UKeyCode(0, c.keys[next++]));
            if (next == 1)
                openAfterFirst = open() && !(open()->getWindowState() & UWindow::kClosed);
        });
        EXPECT_EQ(selector.popup(UPoint(300, 300), &row, &column, 0), c.answer) << c.name;
        EXPECT_EQ(row, c.row) << c.name;
        EXPECT_EQ(next, c.keys.size()) << c.name;
        EXPECT_EQ(openAfterFirst, c.keys.size() > 1 ? 1 : 0) << c.name;
    }
}

TEST_F(PopupSelectorTest, AClickOutsideCancelsAndTheListenerHearsBeforeTheUserActs) {
    Listener listener;
    // The plain selector over the list with a listener.
    struct Listening : UPopupSelector {
        Listening(UMatrixView* list, UView* owner, IMessageReceiver* listener)
            : UPopupSelector(list, owner, listener), matrix(list, owner) {}
        bool findCell(const Point& p, int32* r, int32* c) override {
            return matrix.findCell(p, r, c);
        }
        bool highlightCell(int32 r, int32 c, bool on) override {
            return matrix.highlightCell(r, c, on);
        }
        bool getSelectedCell(int32* r, int32* c) override { return matrix.getSelectedCell(r, c); }
        UMatrixPopupSelector matrix;
    } selector(list, ownerView, &listener);
    list->selectRow(2);
    int32 row = -1, column = -1;
    std::vector<std::string> heardInLoop;
    int32 nested = -1;
    eachPass([&] {
        heardInLoop = listener.heard;
        // Another selector meanwhile answers 0 at once.
        UMatrixPopupSelector other(list, ownerView);
        int32 r = -1, c = -1;
        nested = other.popup(UPoint(0, 0), &r, &c, 0);
        open()->onMouseMove(rowPoint(6));
        EXPECT_TRUE(open()->onMouseDown(Point(-30, -30)));
    });
    EXPECT_EQ(selector.popup(UPoint(300, 300), &row, &column, 0), 0);
    EXPECT_EQ(heardInLoop, (std::vector<std::string>{"Before Open", "Before Close"}));
    EXPECT_EQ(listener.hadOwner, (std::vector<bool>{true, false}));
    EXPECT_EQ(nested, 0);
}

TEST_F(PopupSelectorTest, TheMouseHeldBelowTheListScrollsItFasterTheFartherItIs) {
    struct Case {
        int32 distance;
        uint32 delay;  // a step comes only when more than this has passed
    } cases[] = {{25, 75}, {65, 15}, {70, 5}, {200, 5}};
    for (const Case& c : cases) {
        list->setVerticalPosition(0);
        UMatrixPopupSelector selector(list, ownerView);
        int32 row = -1, column = -1;
        std::vector<int32> positions;
        eachPass([&] {
            UPopupSelectorWindow* window = open();
            ASSERT_EQ(window->getScrollView(), list);
            // Held below the list; each pass of the tracking moves the
            // clock: at once, just at the delay, just after it.
            pointerAt(Point(20, 60 + c.distance));
            platform.buttons = 1;
            const uint32 start = clocked->now;
            const uint32 times[] = {start, start + c.delay, start + c.delay + 1,
                                    start + 2 * c.delay + 1, start + 2 * c.delay + 2};
            size_t pass = 0;
            platform.onTrack = [&] {
                positions.push_back(list->getVerticalPosition());
                if (pass + 1 < std::size(times))
                    clocked->now = times[++pass];
                else
                    platform.buttons = 0;
            };
            clocked->now = times[0];
            window->onMouseDown(rowPoint(1));
            platform.onTrack = nullptr;
            // Released below the list: the popup stays open.
            EXPECT_FALSE(window->getWindowState() & UWindow::kClosed);
            window->onKeyDown(UKeyCode(0, kEscape));
        });
        EXPECT_EQ(selector.popup(UPoint(300, 100), &row, &column, 0), 0);
        ASSERT_EQ(positions.size(), 5u) << c.distance;
        // Steps at the start, after the delay and after it again.
        EXPECT_GT(positions[0], 0) << c.distance;
        EXPECT_EQ(positions[1], positions[0]) << c.distance;
        EXPECT_GT(positions[2], positions[1]) << c.distance;
        EXPECT_EQ(positions[3], positions[2]) << c.distance;
        EXPECT_GT(positions[4], positions[3]) << c.distance;
    }
    EXPECT_EQ(UPopupSelectorWindow::scrollDelay(25), 75);
    EXPECT_EQ(UPopupSelectorWindow::scrollDelay(65), 15);
    EXPECT_EQ(UPopupSelectorWindow::scrollDelay(70), 5);
}

}  // namespace
