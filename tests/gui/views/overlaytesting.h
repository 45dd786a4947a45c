// What the overlay, rubber band, sprite and drag tests share: a window with
// a painted panel, on recording platform windows (or, given another maker,
// on the platform layer's windows over the offscreen window system, whose
// pixels a test can read), the update handler for dependents, and views
// that count their drawing.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "base/updatehandler.h"
#include "components/fmessenger.h"
#include "gui/core/udesktop.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscroller.h"
#include "gui/views/uwindow.h"
#include "support/offscreenwindows.h"

namespace KestrovanTest {

using namespace Kestrovan;

// Fills itself with its colour and counts the regions it drew.
class PaintedView : public UView {
public:
    PaintedView(const URect& frame, uint32 colour) : UView(frame, "painted"), colour(colour) {}
    void drawContent(const URect& region) override {
        drawn.push_back(region);
        {
            UDrawPort port(this);
            port.setBrush(UBrush(UColor(colour)));
            port.paintRect(getLocalRect());
        }
        UView::drawContent(region);
    }
    uint32 colour;
    std::vector<URect> drawn;
};

// A scroll view as the bands and drags see it: two scroll values and an
// automatic scroll that is asked for a number of steps.
class UScrollView : public UView, public IScrollViewValues {
    FCLASS(UScrollView, UView)

public:
    explicit UScrollView(const URect& frame) : UView(frame, "scroll") {
        horizontal.setMax(1000);
        vertical.setMax(1000);
    }
    int32 getInterface(const FUID& iid, void** obj) override {
        if (supplyInterface<IScrollViewValues>(this, iid, obj))
            return kResultOk;
        return UView::getInterface(iid, obj);
    }
    int32 addReference() override { return UView::addReference(); }
    int32 dropReference() override { return UView::dropReference(); }
    UValue* getHorizontalValue() override { return &horizontal; }
    UValue* getVerticalValue() override { return &vertical; }
    bool autoScroll(UScroller& scroller, UView*) override {
        if (stepsWanted <= 0)
            return false;
        stepsWanted--;
        scroller.setPending(this, 0, 5);
        return true;
    }
    UIntValue horizontal{0, 1000};
    UIntValue vertical{0, 1000};
    int32 stepsWanted = 0;
};

class OverlayTest : public ::testing::Test {
protected:
    explicit OverlayTest(PlatformWindowMaker maker = &makeRecordingPlatformWindow)
        : windows(maker) {}
    void SetUp() override {
        UpdateHandler::instance();
        window = new UWindow(URect(100, 100, 400, 300), "content", UWindow::kPanelStyle);
        window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
        panel = new PaintedView(URect(20, 30, 220, 130), 0x2040c0);
        window->addView(panel);
        ASSERT_TRUE(window->open());
        window->updateNow();
    }
    void TearDown() override {
        if (window)
            window->closeWindow();
        FMessenger::instance()->dispatchPosted();
    }
    static URect screenRectOf(UView* view) {
        URect visible;
        view->getVisibleRect(visible);
        Point origin;
        view->localToScreenPoint(origin);
        visible.offset(origin.h, origin.v);
        return visible;
    }

    OffscreenWindows windows;
    UWindow* window = nullptr;
    PaintedView* panel = nullptr;
};

inline std::string text(const Rect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

}  // namespace KestrovanTest
