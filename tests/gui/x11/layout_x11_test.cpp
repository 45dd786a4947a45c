// A group frame holding a column of rows, as the uploader's window has them:
// a label and a field per row, a separator line between the groups of rows,
// laid out by row and column views on a "solidrect" background, drawn in an
// X window, kept as "x11_layout_group.png" in the build folder and checked on
// a few pixels of the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsx11backend.h"
#include "gui/graphics/ufont.h"
#include "gui/standinwindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uframe.h"
#include "gui/views/urowcolumn.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

namespace Kestrovan {
namespace {

// Within one step a channel: 16-bit channels land on 8 bits either way.

// The label of a row: its title in the scheme's label font, left aligned.
class LabelView : public UView {
public:
    LabelView(const URect& frame, const char* text, UScheme& scheme)
        : UView(frame, text), scheme(scheme) {}
    bool drawBackground(const URect&) override {
        UDrawPort port(this);
        port.setFont(UFont(scheme.getFont(1)));
        port.drawStringInRect(getTitle(), getLocalRect(), 1, 0);
        return true;
    }
    UScheme& scheme;
};

// The field of a row: a white text field with the scheme's frame and text.
class FieldView : public UView {
public:
    FieldView(const URect& frame, const char* text, UScheme& scheme)
        : UView(frame, text), scheme(scheme) {}
    bool drawBackground(const URect&) override {
        UDrawPort port(this);
        URect inside(getLocalRect());
        inside.inset(2);
        port.setBrush(UBrush(UColor(uint32(0xffffff))));
        port.paintRect(inside);
        scheme.drawElement(port, getLocalRect(), 7, nullptr);
        port.setFont(UFont(scheme.getFont(4)));
        port.drawStringInRect(getTitle(), getLocalRect(), 1, 6);
        return true;
    }
    UScheme& scheme;
};

class LayoutX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        window.removeAllViews();
        UScheme::mainScheme = saved;
        if (backend)
            NSSetWindowBackend(nullptr);
    }
    URowColumn* row(const char* label, const char* field) {
        auto* r = new URowColumn(URect(), UViewLayouter::kHorizontal);
        r->setMarginsAndLayout(0, 0, 10, 0);
        r->addView(new LabelView(URect(0, 0, 96, 22), label, scheme));
        r->addView(new FieldView(URect(0, 0, 220, 22), field, scheme));
        return r;
    }
    static Rect inWindow(UView* view) {
        Point p;
        view->viewToWindowPoint(p);
        const URect& f = view->getFrame();
        return Rect(p.h, p.v, p.h + f.getWidth(), p.v + f.getHeight());
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UScheme* saved = nullptr;
    UWindow window{URect(0, 0, 380, 240)};
};

TEST_F(LayoutX11Test, DrawsAGroupFrameWithAColumnOfRowsAsTheScreenshotShows) {
    StandInNativeWindow native(CGRectMake(120, 200, 380, 240));
    window.setNativeObject(&native);
    window.attachHeadless();

    auto* back = new UFrame(URect(0, 0, 380, 240), UFrame::kSolidRect, nullptr);
    window.addView(back);
    auto* group = new UFrame(URect(12, 10, 300, 100), UFrame::kGroupFrame, "Pulsarbrick");
    back->addView(group);
    auto* column = new URowColumn(URect(), 0);
    column->setMarginsAndLayout(8, 6, 0, 6);
    group->addView(column);
    URowColumn* input = row("MIDI Input", "Pulsarbrick In");
    URowColumn* output = row("MIDI Output", "Pulsarbrick Out");
    column->addView(input);
    column->addView(output);
    auto* separator = new UFrame(URect(0, 0, 326, 4), UFrame::kSeparator, nullptr);
    separator->setBrush(scheme.getBrush(8));
    column->addView(separator);
    URowColumn* file = row("Firmware", "pulsar-2.1.chf");
    column->addView(file);
    // The frame wraps the column with the margin once more below and right.
    const URect& c = column->getFrame();
    group->setContentSize(URect(0, 0, c.right + 8, c.bottom + 6), false);

    // The layout: rows 22 high, 6 apart, below a margin of 6; the field 10
    // after its label.
    EXPECT_EQ(input->getFrame().top, 6);
    EXPECT_EQ(output->getFrame().top, 34);
    EXPECT_EQ(separator->getFrame().top, 62);
    EXPECT_EQ(file->getFrame().top, 72);
    EXPECT_EQ(input->getLastChild()->getFrame().left, 106);
    EXPECT_EQ(c.getHeight(), 6 + 94);
    EXPECT_EQ(group->getHeight(), 6 + 94 + 6);

    app->updateWindows();
    window.drawRect(window.getLocalRect());
    backend->sync();

    cairo_surface_t* shot = backend->screenshot(native.window);
    ASSERT_NE(shot, nullptr);
    const std::string name = std::string(SCREENSHOT_FOLDER) + "/x11_layout_group.png";
    ASSERT_EQ(cairo_surface_write_to_png(shot, name.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    cairo_surface_t* png = cairo_image_surface_create_from_png(name.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);

    // The background is the scheme's window back, outside the group too.
    const uint32_t backColour = scheme.getColor(17).getRGB();
    EXPECT_TRUE(near(pixelAt(png, 4, 4), backColour, 1));
    EXPECT_TRUE(near(pixelAt(png, 370, 230), backColour, 1));

    // The group frame's edge runs down its left side, between the title and
    // the bottom.
    Rect g = inWindow(group);
    int edge = 0;
    for (int y = g.top + 30; y < g.bottom - 10; y++)
        for (int x = g.left; x < g.left + 4; x++)
            if (!near(pixelAt(png, x, y), backColour, 1)) {
                edge++;
                break;
            }
    EXPECT_GT(edge, (g.bottom - 10 - g.top - 30) * 9 / 10) << "the frame's left edge";
    EXPECT_TRUE(near(pixelAt(png, g.left - 2, g.top + 40), backColour, 1)) << "left of the frame";
    EXPECT_TRUE(near(pixelAt(png, g.left + 40, g.bottom + 2), backColour, 1)) << "below the frame";

    // Each label shows dark text; each field is white inside, its frame not.
    for (URowColumn* r : {input, output, file}) {
        Rect label = inWindow(r->getFirstChild());
        int inked = 0;
        for (int y = label.top; y < label.bottom; y++)
            for (int x = label.left; x < label.right; x++) inked += dark(pixelAt(png, x, y));
        EXPECT_GT(inked, 20) << "label text";
        Rect field = inWindow(r->getLastChild());
        EXPECT_EQ(pixelAt(png, field.right - 8, field.top + 5), 0xffffffu) << "field inside";
        EXPECT_NE(pixelAt(png, field.right - 8, field.top + 2), 0xffffffu) << "field frame";
    }

    // The separator draws a line across the column between the second and
    // the third row; above and below it the group's well shows alone.
    Rect s = inWindow(separator);
    const uint32_t well = pixelAt(png, s.left + 40, s.top - 3);
    EXPECT_FALSE(near(well, backColour, 1)) << "the well is the group's";
    EXPECT_TRUE(near(pixelAt(png, s.left + 40, s.bottom + 3), well, 1));
    int drawn = 0;
    for (int x = s.left + 2; x < s.right - 2; x++)
        for (int y = s.top; y < s.bottom; y++)
            if (!near(pixelAt(png, x, y), well, 1)) {
                drawn++;
                break;
            }
    EXPECT_GT(drawn, (s.right - s.left - 4) * 9 / 10) << "the separator line";
    cairo_surface_destroy(png);
}

}  // namespace
}  // namespace Kestrovan
