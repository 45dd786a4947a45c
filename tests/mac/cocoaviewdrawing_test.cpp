// The content view's drawing and drop target, offscreen: merging of the
// dirty rectangles, drawing each merged one, drop answers over views that
// refuse and take a drop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit/nsdragginginfo.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nspasteboard.h"
#include "appkit/nswindow.h"
#include "frame/mac/cocoaview.h"
#include "frame/mac/macpasteboard.h"
#include "gui/core/ucontroller.h"
#include "gui/core/udesktop.h"
#include "gui/views/udragpack.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

std::string textOf(const String& text) {
    String narrow(text);
    narrow.narrow(65001);
    return std::string(narrow.chars8(), size_t(narrow.length()));
}

std::string show(const std::vector<Rect>& rects) {
    std::string text;
    for (const Rect& r : rects)
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
    return text;
}

NSRect cocoa(double l, double t, double r, double b) {
    return CGRectMake(l, t, r - l, b - t);
}

TEST(CocoaViewDrawing, DirtyRectanglesMergeIntoAShortList) {
    const struct {
        std::vector<NSRect> in;
        const char* expected;
    } cases[] = {
        // Strips of one extent within 9 join; further apart they stay.
        {{cocoa(0, 0, 100, 10), cocoa(0, 15, 100, 30)}, "(0,0,100,30)"},
        {{cocoa(0, 0, 100, 10), cocoa(0, 25, 100, 30)}, "(0,0,100,10)(0,25,100,30)"},
        {{cocoa(0, 0, 10, 50), cocoa(19, 0, 40, 50)}, "(0,0,40,50)"},
        {{cocoa(0, 0, 10, 50), cocoa(20, 0, 40, 50)}, "(0,0,10,50)(20,0,40,50)"},
        // An overlapping pair becomes three pieces side by side.
        {{cocoa(0, 0, 10, 10), cocoa(5, 5, 20, 20)}, "(0,0,5,10)(5,0,10,20)(10,5,20,20)"},
        // Fractions are truncated: left 10, right 10 + the truncated width.
        {{CGRectMake(10.7, 3.2, 5.9, 4.5)}, "(10,3,15,7)"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(DWQLCocoa1250611512_CocoaView::mergeDirtyRects(c.in)), c.expected);
}

// Many overlapping rectangles (a spine and 63 teeth across it) are drawn as
// few disjoint ones covering the same pixels: each costs a walk of the view
// tree.
TEST(CocoaViewDrawing, AnOverlappingCombIsDrawnAsFewDisjointRectangles) {
    constexpr int kWidth = 1280, kHeight = 200;
    std::vector<NSRect> comb{cocoa(0, 0, kWidth, 10)};
    for (int tooth = 1; tooth < 64; tooth++)
        comb.push_back(cocoa(tooth * 20, 0, tooth * 20 + 4, kHeight));
    std::vector<int> wanted(kWidth * kHeight, 0), drawn(kWidth * kHeight, 0);
    for (const NSRect& r : comb)
        for (int y = int(r.origin.y); y < int(r.origin.y + r.size.height); y++)
            for (int x = int(r.origin.x); x < int(r.origin.x + r.size.width); x++)
                wanted[y * kWidth + x] = 1;
    const std::vector<Rect> merged = DWQLCocoa1250611512_CocoaView::mergeDirtyRects(comb);
    EXPECT_LE(merged.size(), comb.size());
    for (const Rect& r : merged)
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++) drawn[y * kWidth + x]++;
    EXPECT_EQ(drawn, wanted) << "a pixel drawn twice, left out, or not dirty";
}

// A window that notes the regions it is asked to draw.
class NotingWindow : public UWindow {
public:
    NotingWindow() : UWindow(URect(100, 100, 300, 300), "drawn", UWindow::kFrame) {}
    void drawRect(const URect& region) override {
        drawn.push_back(region);
        UWindow::drawRect(region);
    }
    std::vector<Rect> drawn;
};

// A view that refuses or takes drops, noting the drops.
class DropTarget : public UView {
public:
    DropTarget(const URect& frame, bool takes) : UView(frame, "target"), takes(takes) {}
    bool onDragEnter(const Point&, UDragPack*) override { return true; }
    bool onDragOver(const Point&, UDragPack*) override { return takes; }
    int32 onDrop(const Point&, UDragPack* pack) override {
        String text;
        if (pack->getData() && pack->getData()->getText(text))
            dropped = text;
        return takes ? 1 : 0;
    }
    bool takes;
    String dropped;
};

class CocoaViewDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        window = new NotingWindow;
        refusing = new DropTarget(URect(0, 0, 100, 200), false);
        taking = new DropTarget(URect(100, 0, 200, 200), true);
        window->addView(refusing);
        window->addView(taking);
        ASSERT_TRUE(window->open());
        native = static_cast<NSWindow*>(window->getNativeWindow());
        view = static_cast<DWQLCocoa1250611512_CocoaView*>(native->contentView());
        native->displayIfNeeded();
        board = NSPasteboard::pasteboardWithUniqueName();
        board->declareTypes({NSStringPboardType}, nullptr);
        board->setString("from elsewhere", NSStringPboardType);
    }
    void TearDown() override {
        window->closeWindow();
        NSSetWindowBackend(nullptr);
    }
    // The drag at a window point (v down).
    NSDraggingInfo at(double x, double v) { return NSDraggingInfo(native, {x, 200 - v}, board); }

    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    NotingWindow* window = nullptr;
    DropTarget* refusing = nullptr;
    DropTarget* taking = nullptr;
    NSWindow* native = nullptr;
    DWQLCocoa1250611512_CocoaView* view = nullptr;
    NSPasteboard* board = nullptr;
};

TEST_F(CocoaViewDropTest, EachMergedRectangleIsDrawnOnceInTheDisplayPass) {
    window->drawn.clear();
    native->invalidate(cocoa(0, 190, 100, 200));  // window base space: y up
    native->invalidate(cocoa(0, 175, 100, 185));
    native->invalidate(cocoa(150, 0, 200, 20));
    native->displayIfNeeded();
    EXPECT_EQ(show(window->drawn), "(0,0,100,25)(150,180,200,200)");
    // Closed windows are not drawn.
    window->drawn.clear();
    view->setFrameworkView(nullptr);
    view->drawRect(cocoa(0, 0, 10, 10));
    view->setFrameworkView(window);
    EXPECT_TRUE(window->drawn.empty());
}

TEST_F(CocoaViewDropTest, DropAnswersFollowTheViewUnderTheDrag) {
    NSDraggingInfo over = at(50, 50);
    EXPECT_EQ(view->draggingEntered(&over), NSDragOperationGeneric);
    EXPECT_EQ(view->draggingUpdated(&over), NSDragOperationGeneric) << "a refusing view";
    NSDraggingInfo there = at(150, 50);
    EXPECT_EQ(view->draggingUpdated(&there), NSDragOperationCopy)
        << "data from elsewhere is copied";
    EXPECT_TRUE(view->performDragOperation(&there));
    EXPECT_EQ(textOf(taking->dropped), "from elsewhere");
    EXPECT_EQ(UDragPack::getCurrent(), nullptr) << "the drop ends the drag";

    // A drop over the refusing view is answered NO; without a drag pack too.
    EXPECT_EQ(view->draggingEntered(&over), NSDragOperationGeneric);
    EXPECT_EQ(view->draggingUpdated(&over), NSDragOperationGeneric);
    EXPECT_FALSE(view->performDragOperation(&over));
    EXPECT_EQ(view->draggingUpdated(&over), NSDragOperationNone);
    EXPECT_FALSE(view->performDragOperation(&over));

    // Leaving ends the drag too.
    view->draggingEntered(&there);
    EXPECT_EQ(view->draggingUpdated(&there), NSDragOperationCopy);
    view->draggingExited(&there);
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
}

TEST_F(CocoaViewDropTest, TheContentViewTakesTheStandardAndPrivateTypes) {
    EXPECT_EQ(view->registeredDraggedTypes(),
              (std::vector<std::string>{NSFilenamesPboardType, NSStringPboardType, NSRTFPboardType,
                                        NSTIFFPboardType, getPasteboardTypeName()}));
}

}  // namespace
