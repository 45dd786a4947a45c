// The host view with fake clients: creation by class ID, the client's
// reference and size, keys on the 8- and 16-bit paths, the wheel, focus,
// idle, size, attach and removal, clicks with the active window, drawing
// through a draw context, the scheme lookups, redrawing and copies; and the
// host polygon.
#include "gui/views/uhostview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/classfactory.h"
#include "components/fmessage.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ufont.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawcontext.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/createdface.h"
#include "support/fakehostclient.h"
#include "support/recordingplatformwindow.h"
#include "support/scopeddesktop.h"

using namespace Kestrovan;
using KestrovanTest::FakeHostClient;
using Lines = std::vector<std::string>;

namespace {

class HostView : public ::testing::Test {
protected:
    ~HostView() override {
        if (view)
            view->dropReference();
    }
    // The view with the client set; the client's log starts empty.
    void attach(FakeHostClient& client) {
        view->setClient(&client);
        client.take();
    }

    KestrovanTest::ScopedDesktop desktop;
    UHostView* view = new UHostView;
};

// A child that writes down that it was drawn.
struct DrawnChild : UView {
    DrawnChild(FakeHostClient& log) : UView(URect(0, 0, 10, 10), "child"), log(log) {}
    void drawContent(const URect&) override { log.note("child drawn"); }
    FakeHostClient& log;
};

}  // namespace

TEST(HostViewCreation, ClassFactoryMakesBothByClassIdOnly) {
    KestrovanTest::ScopedDesktop desktop;
    EXPECT_EQ(ClassFactory::instance()->findByName("UHostView"), nullptr);
    EXPECT_EQ(ClassFactory::instance()->findByName("UHostPolygon"), nullptr);

    IHostView* host = KestrovanTest::createdFace<IHostView>(IHostView::iid.bytes());
    ASSERT_NE(host, nullptr);
    auto* object = static_cast<UHostView*>(host);
    EXPECT_EQ(object->getReferenceCount(), 1);
    EXPECT_TRUE(object->isOfClass("UView", true));
    EXPECT_FALSE(object->isOfClass("UView", false));
    EXPECT_TRUE(object->wantsFocus());
    EXPECT_TRUE(object->getFlags() & UView::kWantsRightClicks);
    IScheme* scheme = nullptr;
    EXPECT_EQ(host->getScheme(&scheme), 0);
    EXPECT_EQ(scheme, static_cast<IScheme*>(object));
    auto* second = queryInterface<IHostView2>(host);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(object->getReferenceCount(), 2);
    second->dropReference();
    EXPECT_EQ(host->dropReference(), 0);

    IPolygon* polygon = KestrovanTest::createdFace<IPolygon>(IPolygon::iid.bytes());
    ASSERT_NE(polygon, nullptr);
    auto* points = static_cast<UHostPolygon*>(polygon);
    EXPECT_EQ(points->getReferenceCount(), 1);
    EXPECT_EQ(points->getPolygon().getPointCount(), 0);
    for (int32 i = 0; i < 30; i++) {  // past the first room of 24 points
        Point p{i, 2 * i};
        polygon->addPoint(&p);
    }
    EXPECT_EQ(points->getPolygon().getPointCount(), 30);
    EXPECT_EQ(points->getPolygon().getBounds(), URect(0, 0, 29, 58));
    auto* copy = static_cast<UHostPolygon*>(points->clone());
    EXPECT_EQ(polygon->clear(), 0);
    EXPECT_EQ(points->getPolygon().getPointCount(), 0);
    EXPECT_EQ(copy->getPolygon().getPointCount(), 30);
    copy->dropReference();
    polygon->dropReference();
}

TEST_F(HostView, HoldsItsClientAndTakesTheSizeItReports) {
    FakeHostClient client(FakeHostClient::kObsolete2 | FakeHostClient::kPlugView);
    client.oldSize = Rect{1, 2, 101, 52};
    client.plugSize = Rect{5, 6, 305, 206};
    view->setClient(&client);
    EXPECT_EQ(client.take(), (Lines{"old getSize", "plug getSize"}));
    EXPECT_EQ(client.outstanding(), 1);
    EXPECT_EQ(view->getFrame(), URect(5, 6, 305, 206));
    EXPECT_EQ(view->getBounds(), URect(0, 0, 300, 200));
    EXPECT_TRUE(desktop->wantsIdle(view));

    // The same client again asks nothing.
    view->setClient(&client);
    EXPECT_EQ(client.take(), Lines{});
    EXPECT_EQ(client.outstanding(), 1);

    // Another client takes the place; the idle list is kept.
    FakeHostClient plain;
    view->setClient(&plain);
    EXPECT_EQ(client.outstanding(), 0);
    EXPECT_EQ(plain.outstanding(), 1);
    EXPECT_EQ(plain.take(), Lines{});
    view->setClient(nullptr);
    EXPECT_EQ(plain.outstanding(), 0);
    EXPECT_TRUE(desktop->wantsIdle(view));

    // The view lets its client go when it goes; a copy holds its own.
    view->setClient(&plain);
    auto* copy = static_cast<UHostView*>(view->clone());
    EXPECT_EQ(copy->getClient(), &plain);
    EXPECT_EQ(plain.outstanding(), 2);
    EXPECT_EQ(copy->getFrame(), view->getFrame());
    copy->dropReference();
    view->dropReference();
    view = nullptr;
    EXPECT_EQ(plain.outstanding(), 0);
}

TEST_F(HostView, KeysGoTheEightBitWayFirstThenTheSixteenBitWay) {
    struct Case {
        unsigned answers;
        int32 oldAnswer, plugAnswer;
        char16 character;
        bool down;
        Lines calls;
        bool handled;
    } cases[] = {
        // The old interface handles: the new one is not asked.
        {FakeHostClient::kObsolete | FakeHostClient::kPlugView,
         0,
         0,
         u'A',
         true,
         {"old key 65 v3 m1"},
         true},
        // Not handled there: the full character goes on.
        {FakeHostClient::kObsolete | FakeHostClient::kPlugView,
         1,
         0,
         0xE9,
         true,
         {"old key -23 v3 m1", "plug key 233 v3 m1"},
         true},
        {FakeHostClient::kPlugView, 1, 0, 0x20AC, true, {"plug key 8364 v3 m1"}, true},
        {FakeHostClient::kPlugView, 1, 1, u'A', true, {"plug key 65 v3 m1"}, false},
        // Key up: only the second old interface has it.
        {FakeHostClient::kObsolete | FakeHostClient::kPlugView,
         0,
         1,
         u'A',
         false,
         {"plug keyup 65 v3 m1"},
         false},
        {FakeHostClient::kObsolete2 | FakeHostClient::kPlugView,
         0,
         1,
         0xE9,
         false,
         {"old keyup -23 v3 m1"},
         true},
        {FakeHostClient::kNone, 0, 0, u'A', true, {}, false},
        {FakeHostClient::kNone, 0, 0, u'A', false, {}, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        FakeHostClient client(c.answers);
        client.oldKeyAnswer = c.oldAnswer;
        client.plugKeyAnswer = c.plugAnswer;
        attach(client);
        UKeyCode key(c.character, 3, UKeyCode::kShift);
        bool handled = c.down ? view->onKeyDown(key) : view->onKeyUp(key);
        EXPECT_EQ(handled, c.handled) << index;
        EXPECT_EQ(client.take(), c.calls) << index;
        EXPECT_EQ(client.outstanding(), 1) << index;
        view->setClient(nullptr);
        index++;
    }
}

TEST_F(HostView, WheelAndClientMessages) {
    FakeHostClient client(FakeHostClient::kObsolete | FakeHostClient::kPlugView |
                          FakeHostClient::kClient2);
    attach(client);
    FMessage wheel("Wheel");
    wheel.setInt("Distance", int64(0x1FFFFFFFDll));  // the low 32 bits: -3
    client.oldWheelAnswer = 0;
    EXPECT_EQ(view->handleMessage(wheel), 1);
    EXPECT_EQ(client.take(), Lines{"old wheel -3"});
    client.oldWheelAnswer = 1;
    client.plugWheelAnswer = 0;
    EXPECT_EQ(view->handleMessage(wheel), 1);
    EXPECT_EQ(client.take(), (Lines{"old wheel -3", "plug wheel -3"}));
    client.plugWheelAnswer = 1;
    EXPECT_EQ(view->handleMessage(wheel), 0);
    EXPECT_EQ(client.outstanding(), 1);

    FMessage ask("GetIHostViewClient2");
    EXPECT_EQ(view->handleMessage(ask), 1);
    EXPECT_NE(ask.getUnknown("Client"), nullptr);
    EXPECT_EQ(client.outstanding(), 2);  // the message holds its own

    FakeHostClient plain;
    view->setClient(&plain);
    FMessage again("GetIHostViewClient2");
    EXPECT_EQ(view->handleMessage(again), 0);
    EXPECT_FALSE(again.hasAttribute("Client"));
    EXPECT_EQ(view->handleMessage(wheel), 0);
    EXPECT_EQ(plain.take(), Lines{});
    view->setClient(nullptr);  // before the clients go
}

TEST_F(HostView, FocusIdleAndSizeReachTheInterfacesThatHaveThem) {
    FakeHostClient client(FakeHostClient::kObsolete2 | FakeHostClient::kPlugView);
    attach(client);
    view->onFocus();
    view->onLooseFocus();
    view->onIdle();
    view->setFrame(URect(10, 20, 110, 70), false);
    EXPECT_EQ(client.take(),
              (Lines{"old focus 1", "plug focus 1", "old focus 0", "plug focus 0", "old idle",
                     "old size 10,20,110,70", "plug size 10,20,110,70"}));
    EXPECT_EQ(client.outstanding(), 1);

    // Only what the client answers hears of them.
    FakeHostClient old(FakeHostClient::kObsolete);
    attach(old);
    view->onFocus();
    view->onIdle();
    view->setFrame(URect(0, 0, 50, 50), false);
    EXPECT_EQ(old.take(), (Lines{"old idle", "old size 0,0,50,50"}));
    view->setClient(nullptr);
}

TEST_F(HostView, EnteringAndLeavingAnOpenWindowTellTheClient) {
    KestrovanTest::ScopedRecordingWindows windows;
    FakeHostClient client(FakeHostClient::kObsolete | FakeHostClient::kPlugView);
    auto* window = new UWindow(URect(0, 0, 200, 100));
    view->setFrame(URect(0, 0, 200, 100), false);
    view->addReference();  // the fixture's own, the window holds the other
    window->addView(view);
    attach(client);
    ASSERT_TRUE(window->open());
    EXPECT_EQ(client.take(), (Lines{"old attached", "plug attached HIView"}));
    window->closeWindow();
    EXPECT_EQ(client.take(), (Lines{"old removed", "plug removed"}));
    EXPECT_EQ(client.outstanding(), 1);
    view->setClient(nullptr);
}

TEST_F(HostView, ClicksGoToChildrenFirstThenToTheClientInAnActiveWindow) {
    KestrovanTest::ScopedRecordingWindows windows;
    FakeHostClient client;
    auto* window = new UWindow(URect(0, 0, 200, 100));
    auto* other = new UWindow(URect(0, 0, 50, 50));
    view->setFrame(URect(0, 0, 200, 100), false);
    view->addReference();
    window->addView(view);
    attach(client);
    desktop->setActiveWindow(other);
    UWindow* activeDuring = nullptr;
    client.duringClick = [&] { activeDuring = desktop->getActiveWindow(); };
    UController::setKeyModifiers(UKeyCode::kCommand);
    EXPECT_TRUE(view->onMouseDown(Point(12, 34)));
    EXPECT_EQ(client.take(), Lines{"client mouse 12,34 m4"});
    EXPECT_EQ(activeDuring, window);
    EXPECT_EQ(desktop->getActiveWindow(), other);
    client.mouseAnswer = 1;
    EXPECT_FALSE(view->onMouseDown(Point(1, 1)));
    UController::setKeyModifiers(0);

    // A child that takes the click keeps it from the client.
    struct Taker : UView {
        Taker() : UView(URect(0, 0, 20, 20), "taker") {}
        bool onMouseDown(const Point&) override { return true; }
    };
    view->addView(new Taker);
    window->attachHeadless();  // children take clicks in an open window only
    EXPECT_TRUE(view->onMouseDown(Point(5, 5)));
    client.take();
    EXPECT_TRUE(view->onMouseDown(Point(5, 5)));
    EXPECT_EQ(client.take(), Lines{});

    // Without a client, a click nothing takes is not handled.
    view->setClient(nullptr);
    EXPECT_FALSE(view->onMouseDown(Point(100, 50)));
    desktop->setActiveWindow(nullptr);
    other->dropReference();
    window->closeWindow();
}

TEST_F(HostView, TheClientPaintsThroughAContextThenTheChildrenDraw) {
    FakeHostClient client;
    view->setFrame(URect(0, 0, 100, 60), false);
    view->addView(new DrawnChild(client));
    attach(client);
    UDrawContext* kept = nullptr;
    client.painter = [&](IDrawContext* context, const Rect&) {
        kept = static_cast<UDrawContext*>(context);
        kept->addReference();
        EXPECT_TRUE(kept->getPort()->isOfClass("UDrawPort", true));
    };
    view->drawContent(URect(5, 6, 70, 40));
    EXPECT_EQ(client.take(), (Lines{"client draw 5,6,70,40", "child drawn"}));
    ASSERT_NE(kept, nullptr);
    // The host let go of both: the port lives while the context does.
    EXPECT_EQ(kept->getReferenceCount(), 1);
    EXPECT_EQ(kept->getPort()->getReferenceCount(), 1);
    kept->dropReference();
    EXPECT_EQ(client.outstanding(), 1);

    // Without a client only the children draw.
    view->setClient(nullptr);
    view->drawContent(URect(0, 0, 100, 60));
    EXPECT_EQ(client.take(), Lines{"child drawn"});
}

TEST_F(HostView, SchemeLookupsAnswerByNameFromTheWindowsScheme) {
    auto* scheme = new UScheme;
    scheme->initColors();
    scheme->initFonts();
    scheme->setSkinColor("plugin.back", UColor(uint32(0x204060)));
    auto* window = new UWindow(URect(0, 0, 100, 100));
    window->setScheme(scheme);
    window->addView(view);
    view->addReference();  // the fixture's own, the window holds the other
    IScheme* lent = view;

    uint32 rgb = 7;
    EXPECT_EQ(lent->getColor("plugin.back", &rgb), 0);
    EXPECT_EQ(rgb, 0x204060u);
    rgb = 7;
    EXPECT_EQ(lent->getColor("plugin.missing", &rgb), 1);
    EXPECT_EQ(rgb, 7u);

    int32 metric = -5;
    EXPECT_EQ(lent->getMetric("margin", &metric), 0);
    EXPECT_EQ(metric, scheme->getMetric(0));
    metric = -5;
    EXPECT_EQ(lent->getMetric("Margin", &metric), 1);
    EXPECT_EQ(metric, -5);

    void* font = reinterpret_cast<void*>(1);
    EXPECT_EQ(lent->getFont("data", &font), 0);
    EXPECT_EQ(font, &scheme->getFont(4));
    EXPECT_EQ(lent->getFont("nofont", &font), 1);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(lent->getColor(nullptr, &rgb), 1);
    EXPECT_EQ(lent->getMetric("margin", nullptr), 1);

    window->dropReference();
    scheme->dropReference();
}

TEST_F(HostView, RedrawsPointsAndButtonsThroughTheView) {
    KestrovanTest::ScopedRecordingWindows windows;
    auto* window = new UWindow(URect(100, 100, 300, 200));
    view->setFrame(URect(10, 20, 110, 70), false);
    window->addView(view);
    view->addReference();
    IHostView* host = view;

    // No window yet: the mouse is at (0, 0).
    int32 h = -1, v = -1;
    EXPECT_EQ(host->getMousePosition(&h, &v), 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);

    ASSERT_TRUE(window->open());
    KestrovanTest::RecordingPlatformWindow* platform = windows.last;
    platform->invalid.clear();
    Rect part{1, 2, 30, 40};
    host->invalidRect(&part);
    host->invalidRect(nullptr);
    ASSERT_EQ(platform->invalid.size(), 2u);
    EXPECT_EQ(URect(platform->invalid[0]), URect(11, 22, 40, 60));
    EXPECT_EQ(URect(platform->invalid[1]), URect(10, 20, 110, 70));
    int updates = platform->updates;
    host->redrawRect(nullptr);
    EXPECT_EQ(platform->updates, updates + 1);
    EXPECT_EQ(URect(platform->invalid.back()), URect(10, 20, 110, 70));

    window->handleMouseEvent(UWindow::kMouseMove, Point(15, 27), 0, 0);
    EXPECT_EQ(host->getMousePosition(&h, &v), 0);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(v, 7);
    int32 buttons = -1;
    EXPECT_EQ(host->getMouseButtons(&buttons), buttons);

    auto* second = static_cast<IHostView2*>(view);
    Point p{1, 1};
    EXPECT_EQ(second->localToWindow(&p), 0);
    EXPECT_EQ(p, Point(11, 21));
    Point s{1, 1};
    second->localToScreen(&s);
    Point expected{1, 1};
    view->localToScreenPoint(expected);
    EXPECT_EQ(s, expected);
    window->closeWindow();
}
