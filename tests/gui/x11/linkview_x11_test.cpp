// A link view in an X window: its text drawn in the scheme's link colour
// with an underline, kept as "x11_linkview.png" in the build folder, and a
// click on it posting "openURL" to the process's browser, which opens the
// link.
#include <gtest/gtest.h>

#include <algorithm>

#include "components/fmessenger.h"
#include "clickedwindowfixture.h"
#include "gui/controls/ghtmlbrowser.h"
#include "gui/controls/ulinkview.h"
#include "gui/views/uframe.h"
#include "support/recordingbrowser.h"
#include "support/recordingurlopener.h"

namespace Kestrovan {
namespace {

// The scheme colour index of links.
constexpr int32 kLinkColour = 35;

class LinkViewX11Test : public ClickedWindowX11Test {
protected:
    void TearDown() override {
        ClickedWindowX11Test::TearDown();
        GHTMLBrowser::instance = nullptr;
        browser->dropReference();
    }

    KestrovanTest::RecordingUrlOpener opener;
    KestrovanTest::RecordingBrowser* browser = new KestrovanTest::RecordingBrowser;
};

TEST_F(LinkViewX11Test, TheLinkIsUnderlinedInTheLinkColourAndAClickOpensIt) {
    GHTMLBrowser::instance = browser;
    const uint32_t linkColour = scheme.getColor(kLinkColour).getRGB();
    XTestFakeMotionEvent(backend->display(), -1, 5, 5, CurrentTime);
    pump(0.1);
    window = new UWindow(URect(160, 160, 400, 240), "link", UWindow::kPanelStyle);
    window->addView(new UFrame(URect(0, 0, 240, 80), UFrame::kSolidRect, nullptr));
    ULinkView* link =
        ULinkView::create(URect(20, 20, 220, 44), u"Visit the site", u"http://example.org/a");
    window->addView(link);
    ASSERT_TRUE(window->open());
    pump();

    const Rect at = inWindow(link->getLabelView());
    cairo_surface_t* shot = shoot("x11_linkview.png");
    ASSERT_NE(shot, nullptr);
    // Every pixel of ink is a blend of the background and the link colour
    // (the glyphs' edges are smoothed), their cores are the link colour,
    // and one row of ink runs across the text: the underline.
    const uint32_t background = pixelAt(shot, at.left, at.top);
    auto between = [&](uint32_t rgb) {
        for (int shift : {0, 8, 16}) {
            const int c = int(rgb >> shift & 0xff), b = int(background >> shift & 0xff),
                      l = int(linkColour >> shift & 0xff);
            if (c < std::min(b, l) - 12 || c > std::max(b, l) + 12)
                return false;
        }
        return true;
    };
    int inked = 0, cores = 0, foreign = 0, longestRun = 0, first = at.right, last = at.left;
    for (int y = at.top; y < at.bottom; y++) {
        int run = 0;
        for (int x = at.left; x < at.right; x++) {
            const uint32_t rgb = pixelAt(shot, x, y);
            const bool ink = !near(rgb, background, 8);
            inked += ink;
            cores += near(rgb, linkColour, 40);
            foreign += ink && !between(rgb);
            run = ink ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
            if (ink) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    EXPECT_GT(cores, 20) << "link colour " << std::hex << linkColour;
    EXPECT_EQ(foreign, 0) << "ink of another colour among " << inked;
    EXPECT_GT(last - first, 40) << "the text's width";
    EXPECT_GE(longestRun, last - first) << "an underline across the text";
    EXPECT_FALSE(near(pixelAt(shot, at.left + 1, at.top - 4), linkColour, 40))
        << "the frame above stays plain";
    cairo_surface_destroy(shot);

    clickAt(Point((first + last) / 2, (at.top + at.bottom) / 2));
    for (int i = 0; i < 5; i++) FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(browser->requests, std::vector<std::string>{"openURL"});
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.last(), "http://example.org/a");
}

}  // namespace
}  // namespace Kestrovan
