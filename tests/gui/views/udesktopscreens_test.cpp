// The desktop's screens: with the platform's two screens and without the
// service (the desktop frame as the one screen).
#include <gtest/gtest.h>

#include <vector>

#include "base/fobject.h"
#include "gui/views/udesktop.h"

using namespace Kestrovan;

namespace {

// Stands in for the platform's screen service, with two screens side by side: 1920 by 1080 at the
// origin and 1080 by 1200 to its right. The fixture hooks it into UDesktop::platformInfo, and the
// tests then compare what the desktop works out from it with what it does once the hook is null.
// The reference methods forward to FObject, so one count serves both bases.
class TwoScreens : public FObject, public IPlatformInfo {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        return FObject::getInterface(iid, obj);
    }
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }
    int32 getScreenCount() override { return int32(screens.size()); }
    int32 getMainScreenIndex() override { return 0; }
    // The unnamed flag is ignored, so a screen's work area equals its full rectangle here.
    bool getScreenRect(int32 index, bool, Rect& rect) override {
        if (index < 0 || index >= int32(screens.size()) || index == missing)
            return false;
        rect = screens[size_t(index)];
        return true;
    }
    bool getDesktopRect(Rect& rect) override {
        rect = Rect(0, 0, 3000, 1200);
        return true;
    }
    bool getMainScreenWorkArea(Rect& rect) override { return getScreenRect(0, true, rect); }
    int32 getBitsPerPixel(int32) override { return 32; }
    bool getUserName(String&) override { return false; }
    bool getComputerName(String&) override { return false; }
    bool getMachineName(String&) override { return false; }
    bool getOSName(String&) override { return false; }
    bool getOSVersion(int32&, int32&, int32&) override { return false; }
    void reserved() override {}

    std::vector<Rect> screens{Rect(0, 0, 1920, 1080), Rect(1920, 0, 3000, 1200)};
    // -1 matches no index. Another value makes that screen's rectangle fail while getScreenCount()
    // still counts it.
    int32 missing = -1;
};

// At namespace scope so that the lambda in SetUp can return it without a capture.
TwoScreens* screens = nullptr;

class DesktopScreens : public ::testing::Test {
protected:
    void SetUp() override {
        screens = new TwoScreens;
        UDesktop::platformInfo = []() -> IPlatformInfo* { return screens; };
    }
    void TearDown() override {
        // The hook goes before the object, or the desktop could still be handed a deleted service.
        UDesktop::platformInfo = nullptr;
        screens->dropReference();
    }
    UDesktop* desktop = UDesktop::instance();
};

}  // namespace

TEST_F(DesktopScreens, PointsFindTheirScreensAndRectsAreMovedOntoThem) {
    EXPECT_EQ(desktop->getScreenCount(), 2);
    EXPECT_EQ(desktop->getDesktopFrame(), Rect(0, 0, 3000, 1200));
    EXPECT_EQ(desktop->findScreenIndex(Point(2000, 100)), 1);
    EXPECT_EQ(desktop->findScreenIndex(Point(10, 10)), 0);
    EXPECT_EQ(desktop->findScreenIndex(Point(-50, -50)), 0);  // outside all: 0 as well

    Rect window(2900, 1100, 3100, 1250);  // hanging off the second screen
    ASSERT_TRUE(desktop->moveRectOntoScreen(Point(2950, 1150), window, 10));
    // The 200 by 150 window keeps its size and ends 10 inside the screen's right and bottom edges:
    // 3000 - 10 = 2990 and 1200 - 10 = 1190, a shift of -110 and -60.
    EXPECT_EQ(window, Rect(2790, 1040, 2990, 1190));
    Rect untouched(5, 5, 50, 50);
    // No screen holds this point. findScreenIndex would answer 0 for it, but here the call fails
    // and the rectangle stays as it was.
    EXPECT_FALSE(desktop->moveRectOntoScreen(Point(-5, -5), untouched, 0));
    EXPECT_EQ(untouched, Rect(5, 5, 50, 50));
    // A screen the platform does not deliver is skipped.
    screens->missing = 1;
    EXPECT_FALSE(desktop->moveRectOntoScreen(Point(2950, 1150), window, 0));
}

TEST_F(DesktopScreens, TheMainScreenAreaAndCentring) {
    // More than a check: the frame taken here is the one the desktop falls back on below, once the
    // service is gone.
    EXPECT_EQ(desktop->getDesktopFrame(), Rect(0, 0, 3000, 1200));
    EXPECT_EQ(desktop->getMainScreenRect(), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(desktop->getMainScreenArea(), Rect(0, 0, 1920, 1080));
    Rect box(0, 0, 200, 100);
    desktop->centerRectOnScreen(box);
    // (1920 - 200) / 2 = 860 and (1080 - 100) / 2 = 490, with the size unchanged.
    EXPECT_EQ(box, Rect(860, 490, 1060, 590));

    // Without the service: the desktop frame (last taken) is the one screen.
    UDesktop::platformInfo = nullptr;
    EXPECT_EQ(desktop->getScreenCount(), 1);
    EXPECT_EQ(desktop->getMainScreenIndex(), 0);
    EXPECT_EQ(desktop->getMainScreenRect(), Rect(0, 0, 3000, 1200));
    EXPECT_EQ(desktop->findScreenIndex(Point(5000, 5000)), 0);
    Rect r;
    // Without the service an index past the one screen is not refused; 3 gives the desktop frame
    // as well.
    EXPECT_TRUE(desktop->getScreenRect(3, r, false));
    EXPECT_EQ(r, Rect(0, 0, 3000, 1200));
}
