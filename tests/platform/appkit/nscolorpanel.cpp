// The colour panel of the window-system stand-in offscreen, operated through
// its window's events: it starts from the colour given; its sliders (by
// clicks and keys) and fields (typed levels) change the edited colour and
// the preview; OK keeps it, and every way of ending without OK (the Cancel
// button, Escape on a control or in a field, the close box) puts the
// starting colour back.
#include "appkit/nscolorpanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsbutton.h"
#include "appkit/nscolor.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nsslider.h"

namespace {

class ColorPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend.setScreens({NSOffscreenBackend::screenOfSize(0, 0, 1024, 768, 0)});
        NSSetWindowBackend(&backend);
        panel->setColor(NSColor::colorWithCalibratedRed(0.2, 0.4, 0.6, 1));
        panel->makeKeyAndOrderFront();
    }
    void TearDown() override {
        panel->orderOut();
        NSSetWindowBackend(nullptr);
    }
    // A click at a point of a control (its own coordinates).
    void clickIn(NSView* view, NSPoint at) {
        NSPoint base = view->convertPointToBase(at);
        for (NSEventType type : {NSLeftMouseDown, NSLeftMouseUp})
            panel->sendEvent(
                NSEvent::mouseEventWithType(type, base, 0, 0, panel->windowNumber(), 1));
    }
    void clickMiddleOf(NSView* view) {
        NSRect b = view->bounds();
        clickIn(view, NSPoint{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2});
    }
    void key(unsigned short code, const std::u16string& characters = u"", NSUInteger flags = 0) {
        panel->sendEvent(NSEvent::keyEventWithType(NSKeyDown, {0, 0}, flags, 0,
                                                   panel->windowNumber(), characters, characters,
                                                   false, code));
    }
    void type(const std::u16string& text) {
        for (char16_t c : text) key(0, std::u16string(1, c));
    }
    std::vector<int> levels() const { return {panel->level(0), panel->level(1), panel->level(2)}; }
    static std::vector<int> levelsOf(NSColor* colour) {
        return {NSColorPanel::levelOf(colour->redComponent()),
                NSColorPanel::levelOf(colour->greenComponent()),
                NSColorPanel::levelOf(colour->blueComponent())};
    }
    // The preview's edited part and starting part, as the display pass
    // draws them (0xRRGGBB).
    std::pair<uint32_t, uint32_t> previewPixels() {
        panel->display();
        NSRect frame = panel->preview()->frame();
        const int v = int(frame.origin.y + frame.size.height / 2);
        return {panel->pixelAt(int(frame.origin.x + 10), v) & 0xFFFFFF,
                panel->pixelAt(int(frame.origin.x + frame.size.width - 10), v) & 0xFFFFFF};
    }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    NSColorPanel* panel = NSColorPanel::sharedColorPanel();
};

TEST_F(ColorPanelTest, SlidersAndFieldsChangeTheColourAndOkKeepsIt) {
    EXPECT_EQ(levels(), (std::vector<int>{51, 102, 153}));
    EXPECT_EQ(panel->field(1)->stringValue(), u"102");
    EXPECT_EQ(panel->slider(2)->intValue(), 153);
    EXPECT_EQ(panel->firstResponder(), panel->slider(0)) << "the red slider has the keyboard";

    // A click at the red slider's right end; the keys move green by steps.
    NSSlider* red = panel->slider(0);
    clickIn(red, NSPoint{red->bounds().size.width - 1, red->bounds().size.height / 2});
    clickMiddleOf(panel->slider(1));
    const int middle = panel->level(1);
    EXPECT_NEAR(middle, 128, 1);
    key(kVK_RightArrow);
    key(kVK_RightArrow);
    key(kVK_PageDown);
    // A level typed into the blue field is taken as the keyboard moves on.
    clickMiddleOf(panel->field(2));
    type(u"40");
    key(kVK_Tab, u"\t");
    EXPECT_EQ(levels(), (std::vector<int>{255, middle + 2 - 10, 40}));
    EXPECT_EQ(panel->firstResponder(), panel->cancelButton());
    EXPECT_EQ(panel->field(0)->stringValue(), u"255");
    EXPECT_EQ(previewPixels(),
              std::make_pair(uint32_t(0xFF0000 | (middle - 8) << 8 | 40), uint32_t(0x336699)));

    // A field that holds no number keeps the level it had.
    clickMiddleOf(panel->field(0));
    type(u"x");
    clickMiddleOf(panel->okButton());
    EXPECT_TRUE(panel->isAccepted());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(levelsOf(panel->color()), (std::vector<int>{255, middle - 8, 40}));
}

TEST_F(ColorPanelTest, EveryEndWithoutOkPutsTheStartingColourBack) {
    const struct Case {
        const char* end;
        std::function<void()> act;
    } cases[] = {
        {"Cancel", [this] { clickMiddleOf(panel->cancelButton()); }},
        {"Escape", [this] { key(kVK_Escape, u"\x1b"); }},
        {"Escape in a field",
         [this] {
             clickMiddleOf(panel->field(2));
             type(u"9");
             key(kVK_Escape, u"\x1b");
         }},
        {"the close box", [this] { panel->performClose(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        panel->setColor(NSColor::colorWithCalibratedRed(0.2, 0.4, 0.6, 1));
        panel->makeKeyAndOrderFront();
        key(kVK_End);
        ASSERT_EQ(panel->level(0), 255) << "End took red to the top";
        c.act();
        EXPECT_FALSE(panel->isAccepted());
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(levelsOf(panel->color()), (std::vector<int>{51, 102, 153}));
        EXPECT_EQ(levels(), (std::vector<int>{51, 102, 153}));
    }
}

}  // namespace
