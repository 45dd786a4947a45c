// Overlay windows and overlay drawings on recording platform windows: a
// copy of an overlay lies where it was made, a drawing whose overlay goes
// away forgets it, and a shared overlay stays open. How an overlay follows
// its view, and the drawing modes and erasing in the overlay's pixels, are
// tested with the platform layer's windows (mac).
#include "gui/views/uoverlaywindow.h"

#include "gui/views/uscreen.h"
#include "overlaytesting.h"

namespace Kestrovan {
namespace {

using KestrovanTest::OverlayTest;
using KestrovanTest::text;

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

// A view of the covered window that draws on the overlay's screen draws
// in the overlay's coordinates: its place in its window less the place of
// the covered view's parent, where the overlay's origin lies.
TEST_F(OverlayTest, APortOnAnOverlaysScreenIsPlacedFromTheAnchorsParent) {
    auto* covered = new UView(URect(5, 6, 105, 86), "covered");
    panel->addView(covered);
    auto* feedback = new UView(URect(50, 60, 70, 80), "feedback");
    panel->addView(feedback);
    auto* overlay = new UOverlayWindow(covered, 0);
    ASSERT_TRUE(overlay->open());
    auto* screen = new UScreen(overlay, nullptr);
    feedback->setScreen(screen);
    {
        UDrawPort port(feedback);
        ASSERT_EQ(port.getDevice(), screen);
        EXPECT_EQ(port.getTransform().offsetH, 50);  // (20 + 50) less the panel's 20
        EXPECT_EQ(port.getTransform().offsetV, 60);  // (30 + 60) less the panel's 30
    }
    feedback->setScreen(nullptr);
    screen->dropReference();
    overlay->closeWindow();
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
