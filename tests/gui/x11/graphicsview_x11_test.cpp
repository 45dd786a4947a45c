// A script-drawn view in an X window: its description script, run by the
// recording script engine, draws red lines through "port" each time the view
// draws, and the children of the view draw on top. Kept as
// "x11_graphicsview.png" in the build folder.
#include <gtest/gtest.h>

#include "clickedwindowfixture.h"
#include "gui/descriptions/ugraphicsview.h"
#include "gui/descriptions/uiscript.h"
#include "gui/descriptions/uiscriptcontext.h"
#include "gui/descriptions/usdrawobjects.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/udrawport.h"
#include "gui/views/uframe.h"
#include "support/recordingscriptengine.h"

namespace Kestrovan {
namespace {

// A child that fills itself blue.
class BlueChild : public UView {
public:
    // The constructor passes no second argument value to UView, so the child is only a frame
    // rectangle and the drawing below.
    explicit BlueChild(const URect& frame) : UView(frame, nullptr) {}
    void drawContent(const URect& region) override {
        {
            // The inner block ends this port before UView::drawContent runs, so its brush and
            // drawing state are finished with by then.
            UDrawPort port(this);
            port.setBrush(UBrush(UColor(0x3030d0u)));
            // Fills the whole view whatever region was asked for.
            port.paintRect(getLocalRect());
        }
        UView::drawContent(region);
    }
};

class GraphicsViewX11Test : public ClickedWindowX11Test {
protected:
    // The fixture's own teardown comes first and the context's reference goes last. The context is
    // still null if the test body never ran.
    void TearDown() override {
        ClickedWindowX11Test::TearDown();
        if (context)
            context->dropReference();
    }
    UIScriptContext* context = nullptr;
};

TEST_F(GraphicsViewX11Test, TheScriptDrawsUnderTheChildren) {
    auto* engine = new KestrovanTest::RecordingScriptEngine;
    context = new UIScriptContext(engine);
    ASSERT_TRUE(context->defineGlobals());
    int32 runs = 0;
    // The "script": red lines filling rows 0-39 of the view, 0-199 wide.
    engine->body = [this, &runs] {
        runs++;
        USDrawDevice* port = context->getPortObject();
        // The argument object lives only for this one call, so each call builds its own.
        auto call = [port](int32 method, std::vector<VariantValue> values) {
            KestrovanTest::ScriptCall arguments(std::move(values));
            VariantValue result;
            port->invokeMethod(method, &arguments.args, &result);
        };
        // The low byte is red here: 0x0000FF gives the 0xff0000 that is looked for on the screen.
        call(2, {KestrovanTest::scriptInt(0x0000FF)});
        for (int32 y = 0; y < 40; y++) {
            call(1, {KestrovanTest::scriptInt(0), KestrovanTest::scriptInt(y)});
            call(0, {KestrovanTest::scriptInt(199), KestrovanTest::scriptInt(y)});
        }
    };
    auto* script = new UIScript(context->run("paint()", -1, "@paint"));
    ASSERT_TRUE(script->isCompiled());

    XTestFakeMotionEvent(backend->display(), -1, 5, 5, CurrentTime);
    pump(0.1);
    window = new UWindow(URect(160, 160, 400, 320), "graphics", UWindow::kPanelStyle);
    auto* back = new UFrame(URect(0, 0, 240, 160), UFrame::kSolidRect, nullptr);
    window->addView(back);
    auto* graphics = new UGraphicsView(URect(20, 20, 220, 140), u"Graph", script);
    // The view runs the script at draws after this line, so it has to hold a reference of its own.
    script->dropReference();
    // The child covers columns 150-199 of rows 0-19, all of them also crossed by the red lines, so
    // the order of drawing shows there.
    graphics->addView(new BlueChild(URect(150, 0, 200, 20)));
    back->addView(graphics);
    ASSERT_TRUE(window->open());
    pump();
    EXPECT_GT(runs, 0);
    EXPECT_EQ(context->getViewObject()->getView(), nullptr) << "unbound after the draw";

    const Rect at = inWindow(graphics);
    cairo_surface_t* shot = shoot("x11_graphicsview.png");
    ASSERT_NE(shot, nullptr);
    // Row 30 is among the 40 drawn, and column 30 is left of the child.
    EXPECT_TRUE(near(pixelAt(shot, at.left + 30, at.top + 30), 0xff0000, 40))
        << std::hex << pixelAt(shot, at.left + 30, at.top + 30);
    // Column 170, row 10 lies in both the lines and the child: red here would mean the script drew
    // last.
    EXPECT_TRUE(near(pixelAt(shot, at.left + 170, at.top + 10), 0x3030d0, 8))
        << "the child on top: " << std::hex << pixelAt(shot, at.left + 170, at.top + 10);
    // Row 80 is still inside the view, which is 120 high, but past the last line at row 39.
    EXPECT_FALSE(near(pixelAt(shot, at.left + 30, at.top + 80), 0xff0000, 40))
        << "below the lines";
    cairo_surface_destroy(shot);
}

}  // namespace
}  // namespace Kestrovan
