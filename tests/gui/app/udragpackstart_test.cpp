// Where a drag starts: at the press that began it, as the window hands the
// press to the platform-services controller, however far the mouse has
// moved before the drag is detected.
#include <gtest/gtest.h>

#include "containers/cmstring.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "gui/views/uwindow.h"
#include "support/mousewindow.h"
#include "support/offscreenwindows.h"
#include "tests/gui/app/controllerfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

class DragStartTest : public ControllerFixture {
protected:
    OffscreenWindows windows;
};

TEST_F(DragStartTest, ADragStartsWherePressedNotWhereTheMouseIsNow) {
    auto* window = new MouseWindow;
    auto* source = new UView(URect(20, 20, 220, 170), "source");
    window->addView(source);
    ASSERT_TRUE(window->open());
    UDesktop::instance()->setMouseWindow(window);

    Point pressed(30, 40);
    source->localToWindowPoint(pressed);
    window->handleMouseEvent(UWindow::kMouseDown, pressed, 1, 0);
    window->putMouseAt(source, 90, 100);  // dragged on before the drag is made

    auto* object = new CmString("dragged");
    auto* pack = new UDragPack(static_cast<FObject*>(object), source, 0);
    object->dropReference();
    EXPECT_EQ(pack->getStartLocal(), Point(30, 40));
    UPoint position;
    pack->getPosition(position);
    Point screen(30, 40);
    source->localToScreenPoint(screen);
    EXPECT_EQ(Point(position.h, position.v), screen);
    pack->dropReference();

    window->handleMouseEvent(UWindow::kMouseUp, pressed, 0, 0);
    UDesktop::instance()->setMouseWindow(nullptr);
    window->closeWindow();
}

}  // namespace
