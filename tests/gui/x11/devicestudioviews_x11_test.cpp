// The device and studio views on X: the services list with a switched-on
// service's check mark and its link, and the "Devices" panel strip at the
// right edge of the screen, whose button, pressed through XTest, opens its
// panel. The screenshots are kept as "x11_services_list.png" and
// "x11_panel_strip.png" in the build folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "components/fcomponentdescription.h"
#include "components/fcomponentregistry.h"
#include "components/fservicemanager.h"
#include "devices/pstudio.h"
#include "frame/mac/cocoawindow.h"
#include "gui/graphics/ubrush.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

// Last: Xlib defines names that the headers above use.
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

// Checks two views in real X windows by reading back their pixels. The fixture installs the X
// backend, the native window maker and a colour scheme as process-wide settings, and takes them
// out again afterwards. A test builds its view, lets pump() carry events and redraws through, then
// takes a picture with shoot() and counts dark or coloured pixels in it. The panel test also sends
// a fake mouse press and learns from the counter in makePanelView() whether a panel was built.
class Described : public FComponentDescription {
public:
    Described(const char* name, uint32 id, std::u16string url) : url(std::move(url)) {
        setName(name);
        category = "Service";
        classID = FUID{0x5E42, 0, 0, id};
        cardinality = 1;
    }
    std::u16string getUrl() const override { return url; }
    std::u16string url;
};

// Counts the calls of makePanelView. It is file-wide and outlives a test, so the panel test zeroes
// it before adding its panels.
int panelsMade = 0;
UView* makePanelView(CmObject*) {
    panelsMade++;
    return new UView(URect(0, 0, 160, 120), nullptr);
}

class StudioViewsX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        // The application object is shared by the tests, so events left over from an earlier
        // window are dropped before this one starts.
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        // The scheme is a member of the fixture: the global pointer has to leave it before the
        // fixture is destroyed.
        UScheme::mainScheme = saved;
        setPlatformWindowMaker(nullptr);
        // TearDown runs even when SetUp ended early, so there may be no backend to detach.
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // Returns once no event has come for 0.3 seconds; the wait starts afresh after each event. The
    // order matters: handlers may queue deferred changes, those may mark views for redrawing, and
    // the last sync comes after the drawing so that a screenshot finds it done.
    void pump(NSWindow* ns) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(0.3), NSDefaultRunLoopMode,
                   true))
            app->sendEvent(event);
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        ns->displayIfNeeded();
        backend->sync();
    }
    // The caller owns the returned surface and must destroy it. A failed write of the file marks
    // the test as failed but still returns the picture. The null check is needed because EXPECT_NE
    // does not leave the function.
    cairo_surface_t* shoot(NSWindow* ns, const char* file) {
        cairo_surface_t* shot = backend->screenshot(ns);
        EXPECT_NE(shot, nullptr);
        if (!shot)
            return nullptr;
        const std::string name = std::string(SCREENSHOT_FOLDER) + "/" + file;
        EXPECT_EQ(cairo_surface_write_to_png(shot, name.c_str()), CAIRO_STATUS_SUCCESS);
        return shot;
    }
    // The dark pixels of a rectangle of the shot.
    static int inkIn(cairo_surface_t* shot, int left, int top, int right, int bottom) {
        int ink = 0;
        // The right and bottom edges are excluded, and an empty rectangle gives 0. Nothing is
        // clipped here, so the rectangle must lie within the shot.
        for (int y = top; y < bottom; y++)
            for (int x = left; x < right; x++) ink += dark(pixelAt(shot, x, y));
        return ink;
    }

    // Declared first and therefore destroyed last, after the scheme and the backend.
    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UScheme* saved = nullptr;
};

TEST_F(StudioViewsX11Test, TheServicesListShowsItsSwitchesAndLinks) {
    FComponentRegistry registry;
    FComponentRegistry* previous = FComponentRegistry::instance();
    FComponentRegistry::setInstance(&registry);
    // The pixel checks below expect this component in row 0 and "Tempo Tap" in row 1.
    auto* on = new Described("Clock Sync", 1, u"http://example.com/sync");
    on->active = 1;
    registry.addComponent(on);
    auto* off = new Described("Tempo Tap", 2, u"local only");
    registry.addComponent(off);
    on->active = 1;
    off->active = 0;
    FServiceManager manager;

    auto* view = static_cast<UMatrixView*>(
        FServiceManager::createServicesView(&manager, Rect(0, 0, 520, 160)));
    ASSERT_NE(view, nullptr);
    UColumnList* columns = view->getColumnList();
    int32 left = 0;
    // The sum of the first five widths is the x position where the link column, index 5, begins.
    for (int32 i = 0; i < 5; i++) left += columns->getColumnAt(i)->getWidth();
    const int32 linkWidth = columns->getColumnAt(5)->getWidth();
    // The columns take the width of their texts: the window shows them up
    // to the link column whole.
    const int32 width = std::max(520, left + linkWidth);
    view->setFrame(URect(0, 0, width, 160), false);
    auto* window = new UWindow(URect(100, 100, 100 + width, 260), "services", UWindow::kPanelStyle);
    // Window and list share one plain background, so that an empty cell counts as no ink at all.
    window->setBackgroundColor(UBrush(UColor(kBack)));
    window->addView(view);
    ASSERT_TRUE(window->open());
    view->setBackgroundBrush(UBrush(UColor(kBack)));
    window->updateNow();
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    pump(ns);

    cairo_surface_t* shot = shoot(ns, "x11_services_list.png");
    ASSERT_NE(shot, nullptr);
    // The loops below read up to x = left + linkWidth - 1, so a narrower shot must stop the test
    // here.
    ASSERT_GE(cairo_image_surface_get_width(shot), left + linkWidth);
    const int32 header = view->getHeaderHeight();
    const int32 rowHeight = view->getRowHeight();
    const int32 activeWidth = columns->getColumnAt(0)->getWidth();
    // The list sits at the window's origin, so its coordinates are those of the shot. With a
    // header of 20 and rows of 18, row 1 would start at 38, which is also where row 0 ends.
    auto rowTop = [&](int32 row) { return header + row * rowHeight; };
    // The check mark of the active service; none for the other.
    EXPECT_GT(inkIn(shot, 2, rowTop(0) + 2, activeWidth - 2, rowTop(1) - 2), 3);
    EXPECT_EQ(inkIn(shot, 2, rowTop(1) + 2, activeWidth - 2, rowTop(2) - 2), 0);
    // The link is drawn, the text that is no address too; the link in the
    // link colour, not black.
    int coloured = 0;
    for (int y = rowTop(0); y < rowTop(1); y++)
        for (int x = left; x < left + linkWidth; x++) {
            uint32_t rgb = pixelAt(shot, x, y);
            int r = rgb >> 16 & 0xff, g = rgb >> 8 & 0xff, b = rgb & 0xff;
            // The spread between the strongest and weakest channel tells colour from grey:
            // 0x333333 gives 0, while pure blue 0x0000FF gives 255. Smoothed edges of black text
            // on grey stay near 0 as well.
            coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60;
        }
    EXPECT_GT(coloured, 3) << "the link in colour";
    EXPECT_GT(inkIn(shot, left, rowTop(1), left + linkWidth, rowTop(2)), 3);
    cairo_surface_destroy(shot);
    window->closeWindow();
    // The registry is a local of this test, so the shared instance goes back to the earlier one.
    FComponentRegistry::setInstance(previous);
}

TEST_F(StudioViewsX11Test, ThePanelStripHangsAtTheRightEdgeAndItsButtonOpensThePanel) {
    Display* display = backend->display();
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));
    // The virtual screen, as the platform layer reports it to the program.
    UDesktop::instance()->setDesktopFrame(0, 0, 1440, 900);
    auto* studio = new PStudio;
    // Handed to both panels as their owner; it stays alive until the studio has been released at
    // the end of the test.
    CmObject owner;
    panelsMade = 0;
    studio->addPanel("Mixer", u"Mixer", &owner, makePanelView);
    studio->addPanel("Sequencer", u"Step Sequencer", &owner, makePanelView);
    studio->showPanelStrip();
    UWindow* strip = studio->getPanelStrip();
    ASSERT_NE(strip, nullptr);
    auto* ns = static_cast<NSWindow*>(strip->getNativeWindow());
    ASSERT_NE(ns, nullptr);
    strip->updateNow();
    pump(ns);

    const Rect& desktop = UDesktop::instance()->getDesktopFrame();
    UPoint topLeft, size;
    strip->getPosition(topLeft);
    strip->getSize(size);
    // Here size.h is the width: on the 1440 by 900 desktop set above, left edge plus width must
    // give 1440, and the top must be at 100.
    EXPECT_EQ(topLeft.h + size.h, desktop.right);
    EXPECT_EQ(topLeft.v, desktop.top + 100);

    cairo_surface_t* shot = shoot(ns, "x11_panel_strip.png");
    ASSERT_NE(shot, nullptr);
    UView* column = strip->getLastChild();
    ASSERT_NE(column, nullptr);
    UView* first = column->getFirstChild();
    UView* second = column->getChildAfter(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getWidth(), second->getWidth());
    // Starts as the button's centre in its own coordinates and is converted in place to window
    // coordinates, ready for the click.
    Point firstAt(first->getWidth() / 2, first->getHeight() / 2);
    first->localToWindowPoint(firstAt);
    const URect firstFrame = first->getFrame();
    EXPECT_GT(inkIn(shot, firstFrame.left + 2, firstFrame.top + 2, firstFrame.right - 2,
                    firstFrame.bottom - 2),
              3)
        << "the title of the first button";
    cairo_surface_destroy(shot);

    // Pressing the first button ("Mixer") opens its panel.
    ::Window child;
    int left = 0, top = 0;
    // XTest takes positions on the whole screen, so the window's origin is looked up there and
    // added to the button's centre.
    XTranslateCoordinates(display, backend->xwindow(ns), DefaultRootWindow(display), 0, 0, &left,
                          &top, &child);
    // The pointer moves first because a fake button event carries no position. The last argument
    // is a delay, and CurrentTime is 0, so the events go out at once.
    XTestFakeMotionEvent(display, DefaultScreen(display), left + firstAt.h, top + firstAt.v,
                         CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    pump(ns);
    // The counter was zeroed before the panels were added, so exactly 1 also shows that adding
    // them and showing the strip built no view, and that the second panel was left alone.
    EXPECT_EQ(panelsMade, 1);
    UWindow* panel = studio->getPanelWindow("Mixer");
    EXPECT_NE(panel, nullptr);
    if (panel)
        panel->closeWindow();
    studio->removeAllDevices();
    studio->dropReference();
    // The desktop object is shared, so the made-up screen size is cleared for whatever runs next.
    UDesktop::instance()->setDesktopFrame(0, 0, 0, 0);
}

}  // namespace
}  // namespace Kestrovan
