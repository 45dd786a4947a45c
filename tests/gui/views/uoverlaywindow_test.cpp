// Overlay windows and overlay drawings: an overlay lies over its view's
// visible part and follows it (at once and after the posted size check);
// the modes of drawing and erasing; the recorded area and its erasing in
// the overlay's pixels; a drawing whose overlay goes away forgets it.
#include "gui/views/uoverlaywindow.h"

#include "components/fmessage.h"
#include "overlaytesting.h"

namespace Kestrovan {
namespace {

using KestrovanTest::OverlayTest;
using KestrovanTest::text;

TEST_F(OverlayTest, AnOverlayFollowsItsViewAndItsWindow) {
    auto* overlay = new UOverlayWindow(panel, 0);
    EXPECT_EQ(text(overlay->getFrame()), text(screenRectOf(panel)));
    ASSERT_TRUE(overlay->open());
    EXPECT_EQ(overlay->getWindowType(), UWindow::kOverlayWindow);
    EXPECT_EQ(nsWindowOf(overlay)->parentWindow(), nsWindowOf(window));
    EXPECT_FALSE(nsWindowOf(overlay)->isOpaque());
    EXPECT_TRUE(nsWindowOf(overlay)->ignoresMouseEvents());

    panel->setFrame(URect(20, 30, 170, 110), true);
    EXPECT_EQ(text(overlay->getFrame()), "(120, 130, 270, 210)") << "fitted at once";
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(text(overlay->getFrame()), "(120, 130, 270, 210)") << "and after the size check";

    window->setPosition(UPoint(150, 120));
    EXPECT_EQ(text(overlay->getFrame()), text(screenRectOf(panel))) << "moves with its window";

    FMessage sizeCheck(UOverlayWindow::kSizeCheck);
    FMessage close("closeWindow");
    EXPECT_EQ(overlay->handleMessage(sizeCheck), 1);
    EXPECT_EQ(overlay->handleMessage(close), 0) << "an overlay handles nothing else";
    EXPECT_TRUE(overlay->isOpen());
    overlay->closeWindow();
}

TEST_F(OverlayTest, ACopyLiesInThePlaceWithoutFollowingTheView) {
    auto* view = new UView(URect(5, 5, 60, 40), "covered");
    window->addView(view);
    auto* overlay = new UOverlayWindow(view, 0);
    ASSERT_TRUE(overlay->open());
    auto* copy = static_cast<UOverlayWindow*>(static_cast<UView*>(overlay->clone()));
    EXPECT_EQ(text(copy->getFrame()), text(overlay->getFrame()));
    EXPECT_EQ(copy->getCoveredView(), nullptr);
    // The view goes; only the overlay hears of it, and the copy never
    // reaches for it.
    window->removeView(view);
    view->dropReference();
    EXPECT_EQ(overlay->getCoveredView(), nullptr);
    URect before = copy->getFrame();
    copy->fitToView(true);
    ASSERT_TRUE(copy->open());
    EXPECT_EQ(text(copy->getFrame()), text(before));
    copy->closeWindow();
    overlay->closeWindow();
}

TEST_F(OverlayTest, AMarkerIsRecordedThroughThePortAndErasedExactly) {
    UOverlayDrawing drawing;
    drawing.eraseAll(panel, true);
    EXPECT_EQ(drawing.getOverlayWindow(), nullptr) << "nothing drawn: nothing made";

    UDrawPort* port = drawing.createPort(panel);
    ASSERT_NE(port, nullptr);
    UOverlayWindow* overlay = drawing.getOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isOpen());
    EXPECT_FLOAT_EQ(overlay->getOpacity(), 0.8f);
    drawing.paintMarker(*port, URect(10, 10, 12, 50));
    port->dropReference();
    // The panel lies at (20, 30) in its window, and so on the overlay.
    EXPECT_EQ(text(drawing.getDrawnArea()), "(29, 40, 33, 80)");
    EXPECT_GT(alphaAt(overlay, 29, 60), 0u) << "the white edge";
    EXPECT_GT(alphaAt(overlay, 31, 60), 0u) << "the black marker";
    EXPECT_EQ(alphaAt(overlay, 34, 60), 0u);

    drawing.eraseAll(panel, true);
    EXPECT_TRUE(drawing.getDrawnArea().isEmpty());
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
    UDrawPort* port = drawing.createPort(panel);
    EXPECT_EQ(port->getView(), panel) << "a port on the view itself";
    port->dropReference();
    EXPECT_EQ(drawing.createPort(nullptr), nullptr);
}

TEST_F(OverlayTest, ADrawingForgetsAnOverlayClosedByAnotherAndMakesANewOne) {
    UOverlayDrawing drawing;
    drawing.createPort(panel)->dropReference();
    UOverlayWindow* first = drawing.getOverlayWindow();
    ASSERT_NE(first, nullptr);
    first->closeWindow();  // drops the drawing's reference: the overlay goes
    EXPECT_EQ(drawing.getOverlayWindow(), nullptr);
    drawing.eraseAll(panel, true);
    drawing.createPort(panel)->dropReference();
    EXPECT_NE(drawing.getOverlayWindow(), nullptr);
}

TEST_F(OverlayTest, SetOverlayWindowKeepsASharedOverlayOpen) {
    auto* shared = new UOverlayWindow(window, 0);
    shared->open();
    {
        UOverlayDrawing drawing;
        drawing.setOverlayWindow(shared);
        EXPECT_EQ(shared->getReferenceCount(), 2);
    }
    EXPECT_EQ(shared->getReferenceCount(), 1) << "the drawing dropped its reference only";
    EXPECT_TRUE(shared->isOpen());
    shared->closeWindow();
}

}  // namespace
}  // namespace Kestrovan
