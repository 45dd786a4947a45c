// The frame view: its content area by style and title, what it hands the
// scheme to draw (through a window on the window-system stand-in, so that
// the port carries its brush and pen), and the presses and wheel turns it
// swallows.
#include "gui/views/uframe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appkit/nsoffscreenbackend.h"
#include "components/fmessage.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/standinwindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/recttext.h"

namespace Kestrovan {
namespace {

using KestrovanTest::bracketedRect;

// A scheme that writes down each element it is asked to draw, with the
// port's brush and pen at that moment.
class RecordingScheme : public UScheme {
public:
    struct Call {
        int32 code;
        Rect rect;
        std::u16string title;
        bool titleGiven;
        uint32 brush;
        uint32 pen;
        bool offsetIgnored;
    };
    int32 drawElement(UDrawPort& port, const URect& rect, int32 code,
                      const char16* extra) override {
        calls.push_back({code, rect, extra ? std::u16string(extra) : std::u16string(),
                         extra != nullptr, port.getBrush().getColor().getRGB(),
                         port.getPen().color.getRGB(),
                         (port.getOptions() & UDrawPort::kIgnoringContentOffset) != 0});
        return UScheme::drawElement(port, rect, code, extra);
    }
    std::vector<Call> calls;
};

class UFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        NSSetWindowBackend(&backend);
        window.setNativeObject(&native);
        window.attachHeadless();
    }
    void TearDown() override {
        window.removeAllViews();
        NSSetWindowBackend(nullptr);
        UScheme::mainScheme = saved;
    }
    UFrame* add(UFrame* frame) {
        window.addView(frame);
        return frame;
    }
    int32 labelHeight(const char16* title) {
        URect measured;
        measureStringRect(scheme.getFont(1), title, measured);
        return measured.getHeight();
    }

    RecordingScheme scheme;
    UScheme* saved = nullptr;
    NSOffscreenBackend backend;
    StandInNativeWindow native{CGRectMake(0, 0, 300, 200)};
    UWindow window{URect(0, 0, 300, 200)};
};

TEST_F(UFrameTest, InsetsItsContentByStyleAndTitle) {
    int32 th = labelHeight(u"Options");
    ASSERT_GT(th, 0);
    struct Case {
        const char* name;
        int32 style;
        const char* title;
        Rect bounds;
    } cases[] = {
        {"groupframe with a title", UFrame::kGroupFrame, "Options", {2, th + 4, 198, 98}},
        {"dialogframe with a title", UFrame::kDialogFrame, "Options", {2, th + 4, 198, 98}},
        {"groupframe without a title", UFrame::kGroupFrame, "", {2, 2, 198, 98}},
        {"solidrect", UFrame::kSolidRect, "Options", {0, 0, 200, 100}},
        {"framerect", UFrame::kFrameRect, nullptr, {0, 0, 200, 100}},
        {"invisible", UFrame::kInvisible, nullptr, {2, 2, 198, 98}},
        {"separator with a title", UFrame::kSeparator, "Options", {2, 2, 198, 98}},
        {"a style without a word", 42, nullptr, {2, 2, 198, 98}},
    };
    for (const Case& c : cases) {
        auto* frame = add(new UFrame(URect(10, 10, 210, 110), c.style, c.title));
        EXPECT_EQ(bracketedRect(frame->getBounds()), bracketedRect(c.bounds)) << c.name;
        // Children at (0, 0) sit at the inset corner.
        auto* child = new UView(URect(0, 0, 5, 5), "child");
        frame->addView(child);
        Point p;
        child->localToWindowPoint(p);
        EXPECT_EQ(p.h, 10 + c.bounds.left) << c.name;
        EXPECT_EQ(p.v, 10 + c.bounds.top) << c.name;
    }

    // The content of the 200 x 100 group frame: 196 wide, 100 - 2 - top high.
    UFrame group(URect(0, 0, 200, 100), UFrame::kGroupFrame, "Options");
    EXPECT_EQ(group.getWidth(), 196);
    EXPECT_EQ(group.getHeight(), 98 - (th + 4));

    // A title given or taken later changes the content area.
    group.setTitle(u"");
    EXPECT_EQ(bracketedRect(group.getBounds()), bracketedRect(Rect(2, 2, 198, 98)));
    group.setTitle(u"Options");
    EXPECT_EQ(group.getBounds().top, th + 4);
}

TEST_F(UFrameTest, HandsTheSchemeItsElementBrushPenAndTitle) {
    const uint32 red = 0xff0000;
    struct Case {
        const char* name;
        int32 style;
        const char* title;
        bool drawn;
        bool penFromBrush;
    } cases[] = {
        {"groupframe", UFrame::kGroupFrame, "Ports", true, false},
        {"groupframe without a title", UFrame::kGroupFrame, "", true, false},
        {"solidrect", UFrame::kSolidRect, nullptr, true, false},
        {"framerect: the pen in the brush colour", UFrame::kFrameRect, nullptr, true, true},
        {"separator: the pen in the brush colour", UFrame::kSeparator, nullptr, true, true},
        {"invisible draws nothing", UFrame::kInvisible, nullptr, false, false},
        {"mousedowntrue goes to the scheme", UFrame::kMouseDownTrue, nullptr, true, false},
    };
    for (const Case& c : cases) {
        auto* frame = add(new UFrame(URect(20, 30, 120, 80), c.style, c.title));
        frame->setBrush(UBrush(UColor(red)));
        scheme.calls.clear();
        EXPECT_TRUE(frame->drawBackground(URect(0, 0, 10, 10)));
        if (!c.drawn) {
            EXPECT_TRUE(scheme.calls.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(scheme.calls.size(), 1u) << c.name;
        const RecordingScheme::Call& call = scheme.calls[0];
        EXPECT_EQ(call.code, c.style) << c.name;
        EXPECT_EQ(bracketedRect(call.rect), bracketedRect(Rect(0, 0, 100, 50)))
            << c.name << ": the whole frame";
        EXPECT_TRUE(call.offsetIgnored) << c.name;
        EXPECT_EQ(call.brush, red) << c.name;
        EXPECT_EQ(call.pen == red, c.penFromBrush) << c.name;
        bool titled = c.title && *c.title;
        EXPECT_EQ(call.titleGiven, titled) << c.name;
        EXPECT_TRUE(call.title == (titled ? u"Ports" : u"")) << c.name;
    }
}

TEST_F(UFrameTest, TakesItsBrushFromTheSchemeAndGivesItToItsChildren) {
    scheme.getBrush(UFrame::kDefaultBrush) = UBrush(UColor(uint32(0x123456)));
    scheme.getBrush(5) = UBrush(UColor(uint32(0x654321)));
    auto* plain = add(new UFrame(URect(0, 0, 50, 50), UFrame::kGroupFrame, "Group"));
    auto* indexed = add(new UFrame(URect(0, 0, 50, 50), UFrame::kSolidRect, 5, nullptr));
    EXPECT_EQ(plain->getBrush().getColor().getRGB(), 0x123456u);
    EXPECT_EQ(indexed->getBrush().getColor().getRGB(), 0x654321u);

    // A negative style is its children's background; any other frame shows
    // its parent's.
    auto* inner = new UFrame(URect(0, 0, 20, 20), UFrame::kGroupFrame, nullptr);
    indexed->addView(inner);
    EXPECT_EQ(indexed->getBackgroundColor(), &indexed->getBrush());
    EXPECT_EQ(inner->getBackgroundColor(), &indexed->getBrush());
    EXPECT_EQ(plain->getBackgroundColor(), window.getBackgroundColor());
    UFrame lone(URect(0, 0, 10, 10), UFrame::kGroupFrame, nullptr);
    EXPECT_EQ(lone.getBackgroundColor(), &lone.getBrush());
}

// A button that counts the clicks that reach it.
class Button : public UView {
public:
    Button() : UView(URect(5, 5, 25, 15), "button") {}
    bool onMouseDown(const Point&) override {
        clicks++;
        return true;
    }
    int clicks = 0;
};

TEST_F(UFrameTest, SwallowsPressesAndWheelTurnsOnlyByStyle) {
    struct Case {
        int32 style;
        bool reachesButton;
    } cases[] = {{UFrame::kMouseDownTrue, false},
                 {UFrame::kGroupFrame, true},
                 {UFrame::kWheelMoveTrue, true}};
    for (const Case& c : cases) {
        auto* frame = add(new UFrame(URect(100, 100, 150, 150), c.style, nullptr));
        auto* button = new Button;
        frame->addView(button);
        // A click on the button: window point = frame + inset 2 + button.
        EXPECT_TRUE(window.onMouseDown(Point(100 + 2 + 10, 100 + 2 + 8))) << c.style;
        EXPECT_EQ(button->clicks, c.reachesButton ? 1 : 0) << c.style;
        // Beside the button only the swallowing frame answers.
        EXPECT_EQ(window.onMouseDown(Point(100 + 40, 100 + 40)), !c.reachesButton) << c.style;
        window.removeView(frame);
        frame->dropReference();
    }

    UFrame presses(URect(0, 0, 50, 50), UFrame::kMouseDownTrue, nullptr);
    UFrame wheel(URect(0, 0, 50, 50), UFrame::kWheelMoveTrue, nullptr);
    UFrame group(URect(0, 0, 50, 50), UFrame::kGroupFrame, nullptr);
    FMessage turn("Wheel");
    FMessage other("Idle");
    EXPECT_EQ(wheel.handleMessage(turn), 1);
    EXPECT_EQ(wheel.handleMessage(other), 0);
    EXPECT_EQ(group.handleMessage(turn), 0);
    EXPECT_EQ(presses.handleMessage(turn), 0);
    // Both still inset their content by 2.
    EXPECT_EQ(bracketedRect(presses.getBounds()), bracketedRect(Rect(2, 2, 48, 48)));
    EXPECT_EQ(bracketedRect(wheel.getBounds()), bracketedRect(Rect(2, 2, 48, 48)));
}

TEST_F(UFrameTest, SetContentSizeResizesTheFrameAroundIt) {
    int32 th = labelHeight(u"Group");
    auto* frame = add(new UFrame(URect(10, 10, 110, 60), UFrame::kGroupFrame, "Group"));
    URect content(frame->getLocalRect());
    frame->setContentSize(content, true);
    EXPECT_EQ(bracketedRect(frame->getFrame()), bracketedRect(Rect(10, 10, 110, 60)));

    frame->setContentSize(URect(0, 0, 150, 80), true);
    EXPECT_EQ(frame->getWidth(), 150);
    EXPECT_EQ(frame->getHeight(), 80);
    EXPECT_EQ(bracketedRect(frame->getFrame()),
              bracketedRect(Rect(10, 10, 10 + 154, 10 + 80 + th + 4 + 2)));
}

TEST_F(UFrameTest, ClonesStyleBrushAndTitle) {
    UFrame frame(URect(1, 2, 80, 90), UFrame::kSeparator, "Line");
    frame.setBrush(UBrush(UColor(uint32(0x00ff00))));
    std::unique_ptr<CmObject, void (*)(CmObject*)> copy(frame.clone(),
                                                        [](CmObject* o) { o->dropReference(); });
    auto* clone = static_cast<UFrame*>(copy.get());
    EXPECT_TRUE(clone->isExactClass("UFrame"));
    EXPECT_TRUE(clone->isOfClass("UView", true));
    EXPECT_EQ(clone->getStyle(), UFrame::kSeparator);
    EXPECT_EQ(clone->getBrush().getColor().getRGB(), 0x00ff00u);
    EXPECT_EQ(std::u16string(clone->getTitle()), u"Line");
    EXPECT_EQ(bracketedRect(clone->getFrame()), bracketedRect(frame.getFrame()));
    EXPECT_EQ(bracketedRect(clone->getBounds()), bracketedRect(frame.getBounds()));
}

}  // namespace
}  // namespace Kestrovan
