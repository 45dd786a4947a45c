// What the overlay, rubber band, sprite and drag tests share: windows on
// the offscreen window system, each an NSWindow with a buffer whose pixels
// the tests read, the update handler for dependents, and views that count
// their drawing.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "base/updatehandler.h"
#include "components/fmessenger.h"
#include "gui/core/udesktop.h"
#include "gui/values/unumericvalue.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscroller.h"
#include "gui/views/uwindow.h"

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
    void SetUp() override {
        UpdateHandler::instance();
        NSSetWindowBackend(&backend);
        setPlatformWindowMaker(createCocoaPlatformWindow);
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
        setPlatformWindowMaker(nullptr);
        NSSetWindowBackend(nullptr);
    }
    static NSWindow* nsWindowOf(UWindow* w) { return static_cast<NSWindow*>(w->getNativeWindow()); }
    // The alpha of an overlay pixel (window coordinates).
    static uint32 alphaAt(UWindow* overlay, int x, int v) {
        return nsWindowOf(overlay)->pixelAt(x, v) >> 24;
    }
    static URect screenRectOf(UView* view) {
        URect visible;
        view->getVisibleRect(visible);
        Point origin;
        view->localToScreenPoint(origin);
        visible.offset(origin.h, origin.v);
        return visible;
    }

    NSOffscreenBackend backend;
    UWindow* window = nullptr;
    PaintedView* panel = nullptr;
};

inline std::string text(const Rect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

}  // namespace KestrovanTest
