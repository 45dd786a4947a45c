// The child window: its type and sizes, the platform window made once with
// the parent handle, its place in the desktop's window order, copies, and
// what its destruction tells.
#include "gui/views/uchildwindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/views/udesktop.h"
#include "support/recordingplatformwindow.h"
#include "support/scopeddesktop.h"

using namespace Kestrovan;

namespace {

// Records the parent handles the platform layer is asked to make windows in.
struct ParentRecordingWindows {
    // The handle list is static and outlives the recorder, so it is emptied here. The maker in use
    // is saved for the destructor to put back.
    ParentRecordingWindows() : previous(getPlatformWindowMaker()) {
        parents().clear();
        // The lambda captures nothing and writes to the static list. It hands out a recording
        // window, so opening a child window here needs no real parent window.
        setPlatformWindowMaker([](UWindow* window, void* parent) -> IPlatformWindow* {
            parents().push_back(parent);
            return new KestrovanTest::RecordingPlatformWindow(window);
        });
    }
    ~ParentRecordingWindows() { setPlatformWindowMaker(previous); }
    static std::vector<void*>& parents() {
        static std::vector<void*> list;
        return list;
    }
    PlatformWindowMaker previous;
};

struct Listener : ICloseWindowNotification {
    void windowClosed(IWindow* window) override { told.push_back(window); }
    std::vector<IWindow*> told;
};

// A view that writes down leaving the open window.
struct LeavingView : UView {
    explicit LeavingView(std::vector<std::string>& log)
        : UView(URect(0, 0, 10, 10), "leaving"), log(log) {}
    // The entry is logged first, then the base class does its own part of the removal. The log is
    // held by reference and must outlive the view.
    void removed(UView* parent) override {
        log.push_back("removed");
        UView::removed(parent);
    }
    std::vector<std::string>& log;
};

}  // namespace

TEST(UChildWindow, IsAChildWindowOfItsContentSizeAtTheHeadOfTheOrder) {
    KestrovanTest::ScopedDesktop desktop;
    auto* plain = new UChildWindow;
    EXPECT_EQ(plain->getWindowType(), UWindow::kChildWindow);
    EXPECT_EQ(plain->getContentSize(), UPoint(800, 600));
    EXPECT_EQ(plain->getParentHandle(), nullptr);
    EXPECT_TRUE(plain->isOfClass("UWindow", true));
    EXPECT_FALSE(plain->isOfClass("UWindow", false));
    // The address of this int stands in as the parent handle; the tests only compare it.
    int host = 0;
    auto* framed = new UChildWindow(&host, URect(10, 20, 210, 170), 0x100000, nullptr);
    EXPECT_EQ(framed->getContentSize(), UPoint(200, 150));
    EXPECT_EQ(framed->getStyle(), 0x100000u);
    ASSERT_EQ(desktop->getWindows().size(), 2u);
    // A new window goes to the front of the order, so the one made last comes first.
    EXPECT_EQ(desktop->getWindows()[0], framed);
    EXPECT_EQ(desktop->getWindows()[1], plain);

    // The same size touches nothing; another keeps the top-left.
    framed->setFrame(URect(10, 20, 90, 70), false);
    // The content size is kept apart from the frame: the frame is now 80 x 50, yet the content
    // size is still 200 x 150. Asking for that same size succeeds and leaves the frame as it is.
    EXPECT_EQ(framed->setContentSize(200, 150), 1);
    EXPECT_EQ(framed->getFrame(), URect(10, 20, 90, 70));
    EXPECT_EQ(framed->setContentSize(300, 40), 1);
    // The right and bottom edges come from the kept corner: 10 + 300 = 310 and 20 + 40 = 60.
    EXPECT_EQ(framed->getFrame(), URect(10, 20, 310, 60));
    EXPECT_EQ(framed->getContentSize(), UPoint(300, 40));

    // A copy: the same content size and parent, and not in the order.
    auto* copy = static_cast<UChildWindow*>(framed->clone());
    EXPECT_EQ(copy->getContentSize(), UPoint(300, 40));
    EXPECT_EQ(copy->getParentHandle(), &host);
    EXPECT_EQ(copy->getStyle(), 0x100000u);
    EXPECT_EQ(desktop->getWindows().size(), 2u);
    copy->dropReference();

    plain->dropReference();
    framed->dropReference();
    // Both windows were dropped without having been opened, and their destruction alone takes them
    // out of the desktop's order.
    EXPECT_TRUE(desktop->getWindows().empty());
}

TEST(UChildWindow, MakesItsPlatformWindowOnceWithTheParentHandle) {
    KestrovanTest::ScopedDesktop desktop;
    ParentRecordingWindows windows;
    int host = 0;
    auto* child = new UChildWindow(&host, URect(0, 0, 120, 80));
    ASSERT_TRUE(child->open());
    IPlatformWindow* first = child->getPlatformWindow();
    ASSERT_TRUE(child->open());
    EXPECT_EQ(child->getPlatformWindow(), first);
    // One entry after two calls of open shows that the second call reused the platform window, and
    // that the handle was passed on unchanged.
    EXPECT_EQ(ParentRecordingWindows::parents(), std::vector<void*>{&host});
    EXPECT_TRUE(child->isOpen());
    child->closeWindow();
}

TEST(UChildWindow, GoingTellsItsViewsItsListenersAndTheDesktop) {
    KestrovanTest::ScopedDesktop desktop;
    ParentRecordingWindows windows;
    std::vector<std::string> log;
    Listener listener;
    auto* child = new UChildWindow(nullptr, URect(0, 0, 50, 50));
    child->addView(new LeavingView(log));
    child->addCloseListener(&listener);
    ASSERT_TRUE(child->open());
    // The interface pointer is fetched while the window is alive, since the listener is checked
    // after its destruction. From then on it is only compared.
    IWindow* face = child->asIWindow();
    // This drops the last reference of a window that is still open, so destruction itself has to
    // tell the view, the listener and the desktop.
    child->dropReference();
    EXPECT_EQ(log, std::vector<std::string>{"removed"});
    EXPECT_EQ(listener.told, std::vector<IWindow*>{face});
    EXPECT_TRUE(desktop->getWindows().empty());

    // A closed child window tells nothing twice.
    log.clear();
    listener.told.clear();
    auto* closed = new UChildWindow(nullptr, URect(0, 0, 50, 50));
    closed->addView(new LeavingView(log));
    closed->addCloseListener(&listener);
    ASSERT_TRUE(closed->open());
    // closeWindow gives up a reference. The extra one keeps the window alive past it, so that
    // closing and destruction can be checked apart: the counts reach 1 on closing and must stay
    // there after the final drop.
    closed->addReference();
    closed->closeWindow();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(listener.told.size(), 1u);
    closed->dropReference();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(listener.told.size(), 1u);
}
