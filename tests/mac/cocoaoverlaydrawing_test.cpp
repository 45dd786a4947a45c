// Overlays, sprites, rubber bands and the standard drag feedback drawn on
// the platform windows over the offscreen window system: an overlay is a
// transparent child window that lets the mouse through and follows its view;
// what is drawn on it shows in its pixels and is erased exactly, leaving the
// window's content untouched.
#include <gtest/gtest.h>

#include "appkit/nswindow.h"
#include "components/fmessage.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/dragpacktesting.h"
#include "gui/views/overlaytesting.h"
#include "gui/views/uoverlaywindow.h"
#include "gui/views/urubberband.h"
#include "gui/views/usprite.h"
#include "gui/views/ustandarddragfeedback.h"

namespace Kestrovan {
namespace {

using KestrovanTest::text;

// The shared overlay fixture on Cocoa windows, whose pixels are read.
class CocoaOverlayTest : public KestrovanTest::OverlayTest {
protected:
    // Handing createCocoaPlatformWindow to the shared fixture is what makes getNativeWindow()
    // return an NSWindow; nsWindowOf depends on it, because its static_cast checks nothing at run
    // time.
    CocoaOverlayTest() : OverlayTest(createCocoaPlatformWindow) {}
    static NSWindow* nsWindowOf(UWindow* w) { return static_cast<NSWindow*>(w->getNativeWindow()); }
    // The alpha of an overlay pixel (window coordinates).
    static uint32 alphaAt(UWindow* overlay, int x, int v) {
        // The alpha is the top byte of the 32-bit pixel, so the shift leaves 0 to 255: 0xffc02020
        // gives 255, and 0 means that nothing is drawn there.
        return nsWindowOf(overlay)->pixelAt(x, v) >> 24;
    }
};

using OverlayTest = CocoaOverlayTest;
using SpriteTest = CocoaOverlayTest;
using RubberBandTest = CocoaOverlayTest;

// Shared by drawSquare and the sprite test, which sets it to 0 first because a global keeps its
// count from one test to the next.
int draws = 0;

void drawSquare(UDrawPort* port, USprite* sprite) {
    draws++;
    port->setBrush(UBrush(UColor(uint32(0xc02020))));
    port->paintRect(sprite->getRect());
}

TEST_F(OverlayTest, AnOverlayFollowsItsViewAndItsWindow) {
    auto* overlay = new UOverlayWindow(panel, 0);
    EXPECT_EQ(text(overlay->getFrame()), text(screenRectOf(panel)));
    ASSERT_TRUE(overlay->open());
    EXPECT_EQ(overlay->getWindowType(), UWindow::kOverlayWindow);
    EXPECT_EQ(nsWindowOf(overlay)->parentWindow(), nsWindowOf(window));
    EXPECT_FALSE(nsWindowOf(overlay)->isOpaque());
    EXPECT_TRUE(nsWindowOf(overlay)->ignoresMouseEvents());

    // The expected rectangles are in screen coordinates: the new frame (20, 30, 170, 110) in a
    // window at (100, 100) gives (120, 130, 270, 210).
    panel->setFrame(URect(20, 30, 170, 110), true);
    EXPECT_EQ(text(overlay->getFrame()), "(120, 130, 270, 210)") << "fitted at once";
    // The check above runs before this dispatch and so proves that setFrame fits the overlay
    // itself; the one below shows that a posted size check does not shift it again.
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(text(overlay->getFrame()), "(120, 130, 270, 210)") << "and after the size check";

    window->setPosition(UPoint(150, 120));
    EXPECT_EQ(text(overlay->getFrame()), text(screenRectOf(panel))) << "moves with its window";

    FMessage sizeCheck(UOverlayWindow::kSizeCheck);
    FMessage close("closeWindow");
    // Messages are handed over directly instead of posted: 1 means handled, 0 not. The refused
    // closeWindow message must also leave the overlay open, which is why isOpen is asked before
    // the real closeWindow call.
    EXPECT_EQ(overlay->handleMessage(sizeCheck), 1);
    EXPECT_EQ(overlay->handleMessage(close), 0) << "an overlay handles nothing else";
    EXPECT_TRUE(overlay->isOpen());
    overlay->closeWindow();
}

TEST_F(OverlayTest, AMarkerIsRecordedThroughThePortAndErasedExactly) {
    UOverlayDrawing drawing;
    // Erasing before anything was drawn makes no window; the overlay comes into being with
    // createPort.
    drawing.eraseAll(panel, true);
    EXPECT_EQ(drawing.getOverlayWindow(), nullptr) << "nothing drawn: nothing made";

    UDrawPort* port = drawing.createPort(panel);
    ASSERT_NE(port, nullptr);
    UOverlayWindow* overlay = drawing.getOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isOpen());
    EXPECT_FLOAT_EQ(overlay->getOpacity(), 0.8f);
    // The marker (10, 10, 12, 50) moved by the panel's (20, 30) covers (30, 40, 32, 80); the white
    // edge adds one pixel on the left and one on the right and none above or below, which gives
    // the drawn area checked below.
    drawing.paintMarker(*port, URect(10, 10, 12, 50));
    port->dropReference();
    // The panel lies at (20, 30) in its window, and so on the overlay.
    EXPECT_EQ(text(drawing.getDrawnArea()), "(29, 40, 33, 80)");
    EXPECT_GT(alphaAt(overlay, 29, 60), 0u) << "the white edge";
    EXPECT_GT(alphaAt(overlay, 31, 60), 0u) << "the black marker";
    EXPECT_EQ(alphaAt(overlay, 34, 60), 0u);

    drawing.eraseAll(panel, true);
    EXPECT_TRUE(drawing.getDrawnArea().isEmpty());
    // With the right edge 33 exclusive, columns 29 to 32 are the full width of the drawn area, so
    // a forgotten edge column would show.
    for (int x : {29, 30, 31, 32}) EXPECT_EQ(alphaAt(overlay, x, 60), 0u) << x;
    EXPECT_EQ(nsWindowOf(window)->pixelAt(50, 80) & 0xffffff, 0x2040c0u)
        << "the window's content untouched";
}

TEST_F(OverlayTest, RedrawModeInvalidatesOrRedrawsAtOnce) {
    UOverlayDrawing drawing;
    drawing.setMode(UOverlayDrawing::kRedraw);
    panel->drawn.clear();
    drawing.draw(URect(0, 0, 10, 10), panel, false);
    EXPECT_TRUE(panel->drawn.empty()) << "only invalidated";
    EXPECT_TRUE(nsWindowOf(window)->viewsNeedDisplay());
    drawing.draw(URect(0, 0, 10, 10), panel, true);
    EXPECT_FALSE(panel->drawn.empty()) << "redrawn before draw returned";
    EXPECT_EQ(drawing.getOverlayWindow(), nullptr);
    // In this mode a port needs no overlay; it belongs to the view itself, and a null view gives a
    // null port.
    UDrawPort* port = drawing.createPort(panel);
    EXPECT_EQ(port->getView(), panel) << "a port on the view itself";
    port->dropReference();
    EXPECT_EQ(drawing.createPort(nullptr), nullptr);
}

TEST_F(SpriteTest, ASpriteMovesOverItsViewOnItsOverlay) {
    draws = 0;
    auto* sprite = new USprite(panel, URect(10, 10, 30, 30), 2, drawSquare, UPoint(15, 15), 1);
    UOverlayWindow* overlay = sprite->getOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isOpen());
    sprite->show(nullptr, nullptr);
    EXPECT_EQ(draws, 1);
    // The panel lies at (20, 30): the sprite covers (30, 40) to (50, 60).
    EXPECT_GT(alphaAt(overlay, 40, 50), 0u);

    // The sprite keeps its distance to the mouse: from (15, 15) to (75, 55) is a step of (60, 40),
    // which takes (10, 10, 30, 30) to (70, 50, 90, 70). On the overlay that is (90, 80) to (110,
    // 100), with (100, 90) at its middle.
    sprite->moveTo(nullptr, UPoint(75, 55));
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(text(sprite->getRect()), "(70, 50, 90, 70)");
    EXPECT_EQ(alphaAt(overlay, 40, 50), 0u) << "the old place cleared";
    EXPECT_GT(alphaAt(overlay, 100, 90), 0u);
    sprite->moveTo(nullptr, UPoint(75, 55));
    EXPECT_EQ(draws, 2) << "the same position draws nothing";

    sprite->hide(nullptr);
    sprite->moveTo(nullptr, UPoint(5, 5));
    EXPECT_EQ(draws, 2) << "a hidden sprite moves without drawing";
    EXPECT_EQ(nsWindowOf(window)->pixelAt(60, 60) & 0xffffff, 0x2040c0u);

    overlay->closeWindow();  // goes before the sprite
    // The sprite has to forget a window that closed before it. A later show still sets the shown
    // state but calls no drawing function, so the count stays at 2.
    EXPECT_EQ(sprite->getOverlayWindow(), nullptr);
    sprite->show(nullptr, nullptr);
    EXPECT_TRUE(sprite->isShown());
    EXPECT_EQ(draws, 2);
    sprite->dropReference();
}

TEST_F(RubberBandTest, ABandIsDrawnOnceItIsMoreThanAPointAndOnlyOnTheOverlay) {
    // The rectangle starts empty at the anchor (20, 20); track spans it from there to the mouse,
    // so (80, 60) gives (20, 20, 80, 60).
    URubberBand band(panel, URect(20, 20, 20, 20), UPoint(20, 20), URubberBand::kSelection);
    band.show();
    EXPECT_FALSE(band.isShown()) << "a single point stays undrawn";
    UOverlayWindow* overlay = band.getOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    band.track(UPoint(80, 60));
    ASSERT_TRUE(band.isShown());
    ASSERT_TRUE(overlay->isOpen());
    // The panel lies at (20, 30) in its window: the band covers (40, 50) to
    // (100, 90) of the overlay.
    uint32 inside = alphaAt(overlay, 70, 70);
    EXPECT_GE(inside, 30u);
    EXPECT_LE(inside, 45u) << "a translucent fill";
    EXPECT_GT(alphaAt(overlay, 40, 70), 90u) << "the black edge";
    EXPECT_LT(nsWindowOf(overlay)->pixelAt(40, 70) & 0xff, 0x20u);
    EXPECT_EQ(alphaAt(overlay, 120, 70), 0u);
    EXPECT_EQ(nsWindowOf(window)->pixelAt(70, 70) & 0xffffff, 0x2040c0u) << "content untouched";

    // The same point again draws nothing; after a hide it shows again.
    overlay->drawBackground(overlay->getLocalRect());
    // The overlay was wiped just before, so an alpha still at 0 proves that track skipped the
    // unchanged point; had it drawn, the fill would be back.
    band.track(UPoint(80, 60));
    EXPECT_EQ(alphaAt(overlay, 70, 70), 0u);
    band.hide();
    EXPECT_FALSE(band.isShown());
    band.track(UPoint(80, 60));
    EXPECT_TRUE(band.isShown());
    EXPECT_GE(alphaAt(overlay, 70, 70), 30u);
    band.hide();
    EXPECT_EQ(alphaAt(overlay, 70, 70), 0u) << "hiding erases";
    EXPECT_EQ(alphaAt(overlay, 40, 70), 0u);
}

TEST_F(RubberBandTest, AfterTheScrollViewScrolledTheWholeOverlayIsCleared) {
    auto* scroll = new KestrovanTest::UScrollView(URect(0, 140, 280, 200));
    window->addView(scroll);
    auto* inner = new KestrovanTest::PaintedView(URect(0, 0, 200, 50), 0x20a020);
    scroll->addView(inner);
    URubberBand band(inner, URect(5, 5, 5, 5), UPoint(5, 5), URubberBand::kSelection);
    band.track(UPoint(40, 30));
    EXPECT_FALSE(band.willEraseAll());
    UOverlayWindow* overlay = band.getOverlayWindow();
    // Something else left on the overlay, far from the band.
    {
        // The port lives in its own block so that it is gone before the pixels are read. The
        // square it paints is a witness: it survives an erase of the band's area and disappears
        // with a clear of the whole overlay.
        UDrawPort port(static_cast<UView*>(overlay));
        port.setBrush(UBrush(UColor(uint32(0xff0000))));
        port.paintRect(URect(250, 10, 260, 20));
    }
    EXPECT_GT(alphaAt(overlay, 255, 15), 0u);
    band.track(UPoint(45, 35));
    EXPECT_GT(alphaAt(overlay, 255, 15), 0u) << "only the band's area is erased";

    scroll->vertical.setValue(20);
    // The scroll value's change reaches the band with this delivery; the band then marks itself to
    // erase everything, and the next track does so and takes the mark back.
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_TRUE(band.willEraseAll());
    band.track(UPoint(50, 35));
    EXPECT_FALSE(band.willEraseAll());
    EXPECT_EQ(alphaAt(overlay, 255, 15), 0u) << "the whole overlay was cleared";
    EXPECT_GT(alphaAt(overlay, 30, 165), 0u) << "and the band drawn again";
}

class DragPackTest : public KestrovanTest::DragPackFixture {
protected:
    DragPackTest() : DragPackFixture(createCocoaPlatformWindow) {}
};

TEST_F(DragPackTest, TheStandardFeedbackWritesItsTextBesideTheMouseAndErasesIt) {
    outer->colour = 0x2040c0;
    window->updateNow();
    class Feedback : public UStandardDragFeedback {
    public:
        void updateContent(UDragPack*, UView*, const Point&) override {
            setText(String(u"  Copy\n\n  two items "));
            updates++;
        }
        int updates = 0;
    };
    auto* feedback = new Feedback;
    UDragPack* pack = startFrom(outer, 5, 5, 0x8);
    UDragPack::startDrag(nullptr, window);
    pack->setViewFeedback(feedback);
    // Two moves are needed: the first one over the view asks for the content, and the box is drawn
    // with the second.
    pack->dragMove(at(outer, 60, 100), 0, false);
    EXPECT_EQ(feedback->updates, 1) << "shown: the content is asked, nothing drawn";
    EXPECT_TRUE(feedback->getDrawnRect().isEmpty());
    pack->dragMove(at(outer, 70, 100), 0, false);
    URect box = feedback->getDrawnRect();
    ASSERT_FALSE(box.isEmpty());
    // Measured from the second move at (70, 100): 70 + 2 is the left edge and 100 - 2 the bottom,
    // so the box stands to the upper right of the mouse.
    EXPECT_EQ(box.left, 72) << "two pixels right of the mouse";
    EXPECT_EQ(box.bottom, 98) << "two pixels above it";
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    Point inside(box.left + 3, box.top + 3);
    // The box is in the view's coordinates and pixelAt wants the window's, so the point is
    // converted in place. It is kept to read the same pixel again after leaveWindow.
    outer->localToWindowPoint(inside);
    EXPECT_NE(ns->pixelAt(inside.h, inside.v) & 0xffffff, 0x2040c0u) << "the box is drawn";
    pack->leaveWindow(Point());
    EXPECT_EQ(ns->pixelAt(inside.h, inside.v) & 0xffffff, 0x2040c0u) << "and erased";
    pack->dropReference();
}

}  // namespace
}  // namespace Kestrovan
