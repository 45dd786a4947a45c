// Overlay windows and overlay drawings on recording platform windows: a
// copy of an overlay lies where it was made, a drawing whose overlay goes
// away forgets it, and a shared overlay stays open. How an overlay follows
// its view, and the drawing modes and erasing in the overlay's pixels, are
// tested with the platform layer's windows (mac).
#include "gui/views/uoverlaywindow.h"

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
