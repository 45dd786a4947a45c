// Scroll views of the stand-in: the clip view's origin stays within the
// document, and scrollers, wheel and document growth keep origin and
// scrollers in step; an arrow held down scrolls on until its press ends,
// by its release or whatever else ends the window's tracking of it.
#include "appkit/nsscrollview.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>

#include "appkit/nsapplication.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nsrunloop.h"
#include "appkit/nsscroller.h"
#include "appkit/nswindow.h"
#include "support/clockscale.h"

namespace {

class NSScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        NSSetWindowBackend(&backend);
        window = new NSWindow(CGRectMake(100, 200, 300, 200), NSTitledWindowMask);
        scroll = new NSScrollView(CGRectMake(10, 10, 200, 150));
        scroll->setBorderType(NSLineBorder);
        scroll->setHasVerticalScroller(true);
        scroll->setHasHorizontalScroller(true);
        window->contentView()->addSubview(scroll);
        scroll->release();
        document = new NSView(CGRectMake(0, 0, 400, 600));
        scroll->setDocumentView(document);
        document->release();
    }
    void TearDown() override {
        window->release();
        NSSetWindowBackend(nullptr);
    }
    // A click on a part of a scroller, through the window: the press and
    // the release, or only the one given.
    void press(NSScroller* scroller, NSScrollerPart part,
               std::initializer_list<NSEventType> types = {NSLeftMouseDown, NSLeftMouseUp}) {
        NSRect r = scroller->rectForPart(part);
        NSPoint at = scroller->convertPointToBase(
            {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
        for (NSEventType type : types)
            window->sendEvent(
                NSEvent::mouseEventWithType(type, at, 0, 0, window->windowNumber(), 1));
    }
    // The button pressed or released at a point of the scroller.
    void button(NSScroller* scroller, NSPoint point, NSEventType type) {
        window->sendEvent(NSEvent::mouseEventWithType(type, scroller->convertPointToBase(point), 0,
                                                      0, window->windowNumber(), 1));
    }
    // Turns the run loop until the condition holds; false when it does not
    // within 10 s of real time.
    static bool turnUntil(const std::function<bool()>& condition) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition() && std::chrono::steady_clock::now() < limit)
            NSRunLoop::currentRunLoop()->runModeBeforeDate(
                NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.01));
        return condition();
    }
    NSPoint origin() const { return scroll->documentVisibleRect().origin; }
    // Turns the run loop through four repeat intervals on the clock, told by
    // a timer of the test's own; false when that timer never fired.
    static bool turnThroughFourRepeatIntervals() {
        bool passed = false;
        NSTimer::scheduledTimerWithTimeInterval(4 * NSScroller::kRepeatInterval, false,
                                                [&](NSTimer*) { passed = true; });
        return turnUntil([&] { return passed; });
    }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    NSWindow* window = nullptr;
    NSScrollView* scroll = nullptr;
    NSView* document = nullptr;
};

TEST_F(NSScrollViewTest, TilingLeavesRoomForBorderAndScrollers) {
    const CGFloat bar = NSScroller::scrollerWidthForControlSize(0);
    EXPECT_TRUE(
        NSEqualRects(scroll->contentView()->frame(), CGRectMake(1, 1, 198 - bar, 148 - bar)));
    scroll->verticalScroller()->setControlSize(1);
    scroll->setHasHorizontalScroller(false);
    EXPECT_EQ(scroll->contentSize().height, 148);
    EXPECT_EQ(scroll->contentSize().width, 198 - NSScroller::scrollerWidthForControlSize(1));
    EXPECT_EQ(scroll->horizontalScroller(), nullptr);
}

TEST_F(NSScrollViewTest, ScrollersAndTheWheelMoveTheOriginWithinTheDocument) {
    NSScroller* vertical = scroll->verticalScroller();
    const CGFloat shown = scroll->contentSize().height;
    EXPECT_FLOAT_EQ(vertical->knobProportion(), shown / 600);
    press(vertical, NSScrollerIncrementLine);
    EXPECT_EQ(origin().y, NSScrollView::kLineScroll);
    press(vertical, NSScrollerIncrementPage);
    EXPECT_EQ(origin().y, NSScrollView::kLineScroll + shown - NSScrollView::kLineScroll);
    EXPECT_GT(vertical->floatValue(), 0);
    // The wheel turned down a lot: stops at the document's end.
    for (int i = 0; i < 40; i++)
        scroll->scrollWheel(NSEvent::scrollWheelEvent({50, 50}, 0, 0, 0, 0, -1));
    EXPECT_EQ(origin().y, 600 - shown);
    EXPECT_FLOAT_EQ(vertical->floatValue(), 1);
    scroll->contentView()->scrollToPoint({-50, -50});
    EXPECT_EQ(origin().x, 0);
    EXPECT_EQ(origin().y, 0);
    // A document that shrinks below the clip view: back to the top-left,
    // nothing to scroll.
    scroll->contentView()->scrollToPoint({100, 300});
    document->setFrameSize({50, 50});
    EXPECT_EQ(origin().x, 0);
    EXPECT_EQ(origin().y, 0);
    EXPECT_FALSE(vertical->isEnabled());
}

// The arrow held down scrolls a line at the press, again after 300 ms and
// then every 50 ms, and no more once it is released.
TEST_F(NSScrollViewTest, AnArrowHeldDownRepeatsUntilItIsReleased) {
    ClockScale faster(4.0);
    NSScroller* vertical = scroll->verticalScroller();
    const CGFloat line = NSScrollView::kLineScroll;
    ClockStopwatch held;
    press(vertical, NSScrollerIncrementLine, {NSLeftMouseDown});
    EXPECT_EQ(origin().y, line);
    ASSERT_TRUE(turnUntil([&] { return origin().y >= 4 * line; }))
        << "waited in vain for three repeats of the held arrow; at " << origin().y;
    EXPECT_GE(held.milliseconds(), 300 + 2 * 50);
    press(vertical, NSScrollerIncrementLine, {NSLeftMouseUp});
    const CGFloat released = origin().y;
    ASSERT_TRUE(turnThroughFourRepeatIntervals()) << "the test's timer never fired";
    EXPECT_EQ(origin().y, released);
}

// The slot held below the knob pages on until the knob has come to the
// pointer, and no further while the button stays down.
TEST_F(NSScrollViewTest, TheSlotHeldDownPagesUntilTheKnobReachesThePointer) {
    ClockScale faster(4.0);
    NSScroller* vertical = scroll->verticalScroller();
    const NSRect slot = vertical->rectForPart(NSScrollerKnobSlot);
    const NSPoint pointer{slot.origin.x + slot.size.width / 2,
                          slot.origin.y + slot.size.height - 20};
    button(vertical, pointer, NSLeftMouseDown);
    ASSERT_TRUE(turnUntil([&] {
        return NSPointInRect(pointer, vertical->rectForPart(NSScrollerKnob));
    })) << "waited in vain for the knob to come to the pointer; at "
        << origin().y;
    const CGFloat reached = origin().y;
    ASSERT_TRUE(turnThroughFourRepeatIntervals()) << "the test's timer never fired";
    EXPECT_EQ(origin().y, reached);
    EXPECT_LT(reached, 600 - scroll->contentSize().height) << "paged to the end";
    button(vertical, pointer, NSLeftMouseUp);
}

// A held arrow's repeat ends with the window's tracking of its press, by
// each route that ends it without the press's own release reaching the
// scroller: another button pressed and released, the pointer lost to a grab
// elsewhere, the scroll view taken out of the window (and put back), the
// window ordered out (and shown again). The left button's release comes
// last, where it still can.
TEST_F(NSScrollViewTest, AHeldArrowsRepeatEndsWithItsPressWhateverEndsIt) {
    NSScroller* vertical = scroll->verticalScroller();
    struct Route {
        const char* what;
        std::function<void()> end;
    } routes[] = {
        {"the right button pressed and released",
         [&] {
             press(vertical, NSScrollerIncrementLine, {NSRightMouseDown, NSRightMouseUp});
         }},
        {"the right button pressed on another part and released",
         [&] {
             press(vertical, NSScrollerDecrementLine, {NSRightMouseDown, NSRightMouseUp});
         }},
        {"the pointer lost to a grab",
         [&] {
             window->sendEvent(NSEvent::otherEventWithType(NSAppKitDefined, {0, 0}, 0, 0,
                                                           window->windowNumber(),
                                                           NSWindowLostMouseEventType, 0, 0));
         }},
        {"the scroll view taken out of the window and put back",
         [&] {
             scroll->retain();
             scroll->removeFromSuperview();
             window->contentView()->addSubview(scroll);
             scroll->release();
         }},
        {"the window ordered out and shown again",
         [&] {
             window->orderOut();
             window->orderFront();
         }},
    };
    ClockScale faster(4.0);
    window->orderFront();
    const CGFloat line = NSScrollView::kLineScroll;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        scroll->contentView()->scrollToPoint({0, 0});
        press(vertical, NSScrollerIncrementLine, {NSLeftMouseDown});
        ASSERT_TRUE(turnUntil([&] { return origin().y >= 2 * line; }))
            << "waited in vain for the held arrow's first repeat; at " << origin().y;
        route.end();
        const CGFloat ended = origin().y;
        ASSERT_TRUE(turnThroughFourRepeatIntervals()) << "the test's timer never fired";
        EXPECT_EQ(origin().y, ended);
        press(vertical, NSScrollerIncrementLine, {NSLeftMouseUp});
        EXPECT_EQ(origin().y, ended);
    }
}

TEST_F(NSScrollViewTest, ADocumentThatOutlivesItsScrollViewCallsNothingBack) {
    document->retain();
    scroll->removeFromSuperview();  // the window's reference was the last
    document->setFrameSize({800, 800});
    EXPECT_EQ(document->frame().size.width, 800);
    document->release();
}

}  // namespace
