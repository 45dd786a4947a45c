// A list box, a string list panel and a selecting string list on X, each
// clicked through XTest from a second connection while this thread
// dispatches (the grid's tracking loop runs inside the press). The
// screenshots are kept as "x11_list_box.png", "x11_string_list_panel.png"
// and "x11_string_list.png" in the build folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/app/ustringlistpanel.h"
#include "gui/graphics/ubrush.h"
#include "gui/lists/ulistbox.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixview.h"
#include "gui/lists/ustringlist.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// Last: Xlib defines names that the headers above use.
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

// Keeps the value of the sender of every notification, in the order they arrive. A test that
// compares heard with {2} therefore checks the number of notifications too: a click reported twice
// would give {2, 2}. The cast is unchecked, so this target may only be attached to senders that
// are UValue objects.
class ChoiceTarget : public CmObject {
public:
    void objectUpdated(CmObject* changed, int32) override {
        heard.push_back(static_cast<UValue*>(changed)->getValue());
    }
    std::vector<int32> heard;
};

// Each test builds its view in a window, calls pump() until the window is drawn, clicks a row,
// checks the value and its target, then reads the pixels of a screenshot. The backend, window
// maker and schemes are process-wide settings that SetUp puts in place and TearDown takes back, so
// one test leaves none of this fixture's objects behind in them.
class ListsX11Threaded : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        // The macro can end SetUp early. GoogleTest still runs TearDown then, which is why handler
        // and backend are tested for null there.
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        // The application object is shared by all tests in the process, so its queue may still
        // hold events of an earlier one.
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        handler = new CocoaEventHandler;
        scheme.initColors();
        scheme.initFonts();
        // Both pointers must be read before they are replaced. The new scheme is a member and dies
        // with the fixture, so the static pointers may not keep its address.
        saved = UScheme::mainScheme;
        savedOverride = UScheme::overrideScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        // The panel's document window makes the main scheme the override.
        UScheme::overrideScheme = savedOverride;
        UScheme::mainScheme = saved;
        if (handler)
            handler->dropReference();
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            // The backend is unregistered while it still exists; the unique_ptr deletes it only
            // after TearDown, when the fixture is destroyed.
            NSSetWindowBackend(nullptr);
        }
    }
    // Handles everything the server has sent (drainX11Events), then the
    // values' deferred changes and the drawing they bring.
    void pump(NSWindow* ns) { settleX11Window(app, backend.get(), ns); }
    // A click at the point of the window, played by a second connection
    // while this thread dispatches.
    void click(NSWindow* ns, int x, int y) {
        ::Window child;
        int left = 0, top = 0;
        // XTest moves the pointer in screen coordinates, so the window's origin is looked up
        // first. This is done before the thread starts, which leaves the backend's connection to
        // this thread alone.
        XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                              DefaultRootWindow(backend->display()), 0, 0, &left, &top, &child);
        std::string name = DisplayString(backend->display());
        std::atomic<bool> played{false};
        // The thread refers to played on this stack frame, which holds because join() comes before
        // the return. Everything else is copied.
        std::thread player([&played, name, x, y, left, top] {
            Display* own = XOpenDisplay(name.c_str());
            if (!own) {
                // Set here as well, or the dispatching thread would go on waiting for a click that
                // never comes. The test then fails on the values it checks.
                played = true;
                return;
            }
            // The pace of a user's hand, so that the press, moves and release
            // come at distinct moments; nothing is checked until all are handled.
            auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(120)); };
            XTestFakeMotionEvent(own, -1, left + x, top + y, CurrentTime);
            // XSync returns once the server has processed the request, so the pause is counted
            // from the event itself and not from a buffered request.
            XSync(own, False);
            pause();
            XTestFakeButtonEvent(own, 1, True, CurrentTime);
            XSync(own, False);
            pause();
            XTestFakeButtonEvent(own, 1, False, CurrentTime);
            XSync(own, False);
            XCloseDisplay(own);
            // Set last, when the release has already been processed by the server.
            played = true;
        });
        // Handled as they come, until the last of them has been handled.
        EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&played] { return played.load(); }));
        player.join();
        pump(ns);
    }
    // The caller owns the returned surface and must destroy it. A failed screenshot gives null,
    // which callers have to test for; a failed PNG write is recorded as a failure but still
    // returns the picture.
    cairo_surface_t* shoot(NSWindow* ns, const char* file) {
        cairo_surface_t* shot = backend->screenshot(ns);
        EXPECT_NE(shot, nullptr);
        if (!shot)
            return nullptr;
        const std::string name = std::string(SCREENSHOT_FOLDER) + "/" + file;
        EXPECT_EQ(cairo_surface_write_to_png(shot, name.c_str()), CAIRO_STATUS_SUCCESS);
        return shot;
    }
    // Dark text on white rows, a blue selection with white text.
    static void colour(UMatrixView* list) {
        // The position in the array is the grid's colour index. Index 2 is the background of a
        // selected row and index 3 its text, so a test can read index 2 back to know what to look
        // for.
        const uint32_t colours[UMatrixClient::kColorCount] = {
            kBack, 0x000000, kSelected, 0xffffff, 0x000000, kLine, kBack, 0xffe000, kBack};
        for (int32 i = 0; i < UMatrixClient::kColorCount; i++)
            list->getGrid()->setColor(i, UColor(colours[i]));
    }
    // Adds up dark() over the rectangle, with right and bottom excluded. From x 12 to 80 and ten
    // lines high, that is 680 pixels.
    static int inkIn(cairo_surface_t* shot, int left, int top, int right, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; y++)
            for (int x = left; x < right; x++) ink += dark(pixelAt(shot, x, y));
        return ink;
    }

    // Declared first and so destroyed last, after the backend and the scheme.
    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    CocoaEventHandler* handler = nullptr;
    USystemScheme scheme;
    UScheme* saved = nullptr;
    UScheme* savedOverride = nullptr;
};

TEST_F(ListsX11Threaded, AClickInAListBoxChoosesItsRowForTheValue) {
    int event, error, major, minor;
    // All input of the test is played through XTest, so without the extension it stops before it
    // builds anything.
    ASSERT_TRUE(XTestQueryExtension(backend->display(), &event, &error, &major, &minor));
    const char16* texts[] = {u"Red", u"Green", u"Blue", u"Cyan", nullptr};
    auto* value = new UStringListValue(texts);
    // Starting at row 0 makes the click on row 2 a real change, and gives the screenshot an old
    // row that must have lost its selection colour.
    value->setValue(0);
    ChoiceTarget target;
    value->setTarget(&target, 0, false);
    // The scroll and matrix view flags are joined in 64 bits and then narrowed to int32; the list
    // box's own flag is added after that.
    const int32 style = int32(uint64(UScrollView::kTitle) | UMatrixView::kHLines |
                              UMatrixView::kSelect | UMatrixView::kExclusive) |
                        UListBox::kTakeSelection;
    auto* box = new UListBox(URect(10, 10, 210, 150), style, u"Colours", value);
    colour(box->getMatrixView());
    auto* window = new UWindow(URect(100, 100, 320, 260), "list box", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(kBack)));
    window->addView(box);
    ASSERT_TRUE(window->open());
    UDesktop::instance()->setFocusView(nullptr);
    window->updateNow();
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    pump(ns);

    UMatrixView* list = box->getMatrixView();
    const int32 header = list->getHeaderHeight();
    const int32 rowHeight = list->getRowHeight();
    ASSERT_GT(rowHeight, 0);
    // The middle of a row in window coordinates: 10 is the top of the box. With a header of 20 and
    // rows of 16, row 2 gives 10 + 20 + 32 + 8 = 70.
    auto rowY = [&](int32 row) { return 10 + header + row * rowHeight + rowHeight / 2; };
    click(ns, 60, rowY(2));
    EXPECT_EQ(value->getValue(), 2);
    EXPECT_EQ(target.heard, std::vector<int32>{2});
    EXPECT_EQ(list->getFirstSelectedRow(), 2);

    window->updateNow();
    pump(ns);
    cairo_surface_t* shot = shoot(ns, "x11_list_box.png");
    ASSERT_NE(shot, nullptr);
    const uint32_t selection = list->getGrid()->getColor(2).getRGB();
    // x 190 is inside the box, which ends at 210, but well to the right of the short texts, so the
    // pixel shows the row's background.
    const uint32_t plain = pixelAt(shot, 190, rowY(1));
    EXPECT_TRUE(near(pixelAt(shot, 190, rowY(2)), selection, 8))
        << std::hex << pixelAt(shot, 190, rowY(2));
    EXPECT_FALSE(near(plain, selection, 8)) << "the row above is not selected";
    EXPECT_FALSE(near(pixelAt(shot, 190, rowY(0)), selection, 8)) << "the old row was cleared";
    EXPECT_GT(inkIn(shot, 12, rowY(0) - 5, 80, rowY(0) + 5), 5) << "the first row's text";
    EXPECT_GT(inkIn(shot, 12, 10, 120, 10 + header), 5) << "the title in the header";
    cairo_surface_destroy(shot);
    // The target is a local object, so the value must let go of it before the test returns.
    value->setTarget(nullptr, 0, false);
    value->dropReference();
    window->closeWindow();
}

TEST_F(ListsX11Threaded, AStringListPanelShowsItsRowsAndAClickInItSelectsNone) {
    auto* panel = new UStringListPanel;
    ASSERT_EQ(panel->create("Names"), 0);
    for (const char16* text : {u"Alpha", u"Beta", u"Gamma", u"Delta"})
        ASSERT_EQ(panel->addString(text), 0);
    UStringList* list = panel->getList();
    colour(list);
    ChoiceTarget target;
    // A target is attached although none should be called, so that a selection reported by mistake
    // would show up in heard.
    list->setSelectionTarget(&target, 0);
    ASSERT_EQ(panel->show(true), 0);
    UWindow* window = panel->getWindow();
    window->setBackgroundColor(UBrush(UColor(kBack)));
    UDesktop::instance()->setFocusView(nullptr);
    window->updateNow();
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    ASSERT_NE(ns, nullptr);
    pump(ns);

    const int32 rowHeight = list->getRowHeight();
    // The left edge of the list's frame is used as its top edge too, so rowY holds only while both
    // margins are equal. No header is added here.
    const int32 m = list->getFrame().left;
    auto rowY = [&](int32 row) { return m + row * rowHeight + rowHeight / 2; };
    // The panel's list only shows its rows: a click selects nothing.
    click(ns, m + 40, rowY(1));
    EXPECT_EQ(list->getSelection(), -1);
    EXPECT_TRUE(target.heard.empty());

    window->updateNow();
    pump(ns);
    cairo_surface_t* shot = shoot(ns, "x11_string_list_panel.png");
    ASSERT_NE(shot, nullptr);
    for (int32 row = 0; row < 4; row++)
        EXPECT_GT(inkIn(shot, m + 2, rowY(row) - 5, m + 80, rowY(row) + 5), 5) << "row " << row;
    // The four rows are 0 to 3, so the place of row 6 lies clear of the last text and must hold no
    // dark pixel at all.
    EXPECT_EQ(inkIn(shot, m + 2, rowY(6) - 5, m + 80, rowY(6) + 5), 0) << "no row there";
    // Row 1 is the one that was clicked; its background must not have turned to the selection
    // colour.
    EXPECT_FALSE(near(pixelAt(shot, m + 200, rowY(1)), kSelected, 8));
    cairo_surface_destroy(shot);
    list->setSelectionTarget(nullptr, 0);
    ASSERT_EQ(panel->show(false), 0);
    panel->dropReference();
}

TEST_F(ListsX11Threaded, AClickInASelectingStringListChoosesARowForItsTarget) {
    auto* list = new UStringList(URect(10, 10, 210, 150), 0,
                                 int32(uint64(UScrollView::kVScroll | UScrollView::kBorder) |
                                       UMatrixView::kSelect | UMatrixView::kExclusive),
                                 0, u"Presets");
    for (const char16* text : {u"Init", u"Bass", u"Lead", u"Pad", u"~-~", u"User"})
        list->addString(text);
    // The mark is set on a different row from the one clicked, so marking and selection are
    // checked apart.
    list->setMarkedRow(0);
    colour(list);
    ChoiceTarget target;
    // The target ignores the tag 7 and records only the value, which is the row number.
    list->setSelectionTarget(&target, 7);
    auto* window = new UWindow(URect(100, 100, 320, 260), "string list", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(kBack)));
    window->addView(list);
    ASSERT_TRUE(window->open());
    UDesktop::instance()->setFocusView(nullptr);
    window->updateNow();
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    pump(ns);

    const int32 header = list->getHeaderHeight();
    const int32 rowHeight = list->getRowHeight();
    auto rowY = [&](int32 row) { return 10 + header + row * rowHeight + rowHeight / 2; };
    click(ns, 60, rowY(2));
    EXPECT_EQ(list->getSelection(), 2);
    EXPECT_EQ(target.heard, std::vector<int32>{2});

    window->updateNow();
    pump(ns);
    cairo_surface_t* shot = shoot(ns, "x11_string_list.png");
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(near(pixelAt(shot, 150, rowY(2)), kSelected, 8))
        << std::hex << pixelAt(shot, 150, rowY(2));
    EXPECT_TRUE(near(pixelAt(shot, 150, rowY(1)), kBack, 8));
    EXPECT_GT(inkIn(shot, 12, 10, 120, 10 + header), 5) << "the title in the header";
    // The marked row's text, and the separator: a line across its row.
    EXPECT_GT(inkIn(shot, 12, rowY(0) - 5, 80, rowY(0) + 5), 5);
    // The area is 100 pixels wide, so an unbroken dark line one pixel high counts 100, well over
    // the limit of 50.
    EXPECT_GT(inkIn(shot, 20, rowY(4) - 3, 120, rowY(4) + 3), 50) << "the separator line";
    cairo_surface_destroy(shot);
    // The list lives on until its window is closed, so it is detached from the local target first.
    list->setSelectionTarget(nullptr, 0);
    window->closeWindow();
}

}  // namespace
}  // namespace Kestrovan
