// The draw context lent to outside code: what each call becomes on the
// port, the shape styles, colours, fonts by name and object, the objects it
// refuses, a context without port, scrolling through the window, and the
// reference it holds to its port.
#include "gui/views/udrawcontext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/ufonttable.h"
#include "gui/views/uhostview.h"
#include "gui/views/uscreen.h"
#include "gui/views/uwindow.h"
#include "support/recordingplatformwindow.h"
#include "support/scopeddesktop.h"
#include "support/shaperecordingport.h"

using namespace Kestrovan;
using KestrovanTest::ShapeRecordingPort;
using Lines = std::vector<std::string>;

namespace {

// An interface that belongs to no framework object.
struct Stranger : FUnknown {
    // Answers every query with null and a refusal, the case where a caller holds an interface but
    // can get no framework object from it.
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The counts are constants because the object lives on the stack and must never delete itself.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
};

// The object's own interface, as outside code holds it.
FUnknown* unknown(FObject* object) {
    return object;
}

// Sends each call through the IDrawContext interface to a port that notes it as a line of text, so
// a test can compare what the context made of it. The member initialisers build view, bitmap and
// offscreen; the constructor body then adds the pixels, a screen on the offscreen's context, the
// port on the view and the context on the port, each step needing the one before. take() returns
// the noted lines and empties the list, so every comparison covers only the calls since the last
// one.
class DrawContext : public ::testing::Test {
protected:
    DrawContext() {
        // The view draws on a screen lent the offscreen's context, so that
        // the port has a device that keeps pens, brushes and fonts.
        bitmap->createPixels();
        screen = new UScreen(view, offscreen->getContext());
        port = new ShapeRecordingPort(view);
        context = new UDrawContext(port);
        polygon->addPoint(&corner1), polygon->addPoint(&corner2);
    }
    // Goes roughly backwards through the construction: the context gives up its reference to the
    // port before the fixture does, and the view that the port and screen were made on goes last.
    ~DrawContext() override {
        context->dropReference();
        port->dropReference();
        screen->dropReference();
        offscreen->dropReference();
        bitmap->dropReference();
        polygon->dropReference();
        view->dropReference();
    }
    // Calls go through the interface, as outside code makes them.
    IDrawContext* face() { return context; }

    UView* view = new UView(URect(0, 0, 200, 100), "client");
    UDIBitmap* bitmap = new UDIBitmap(Point(200, 100), 32);
    // Must be declared after view and bitmap: members are initialised in order and this one uses
    // both.
    UOffscreen* offscreen = new UOffscreen(bitmap, view);
    UScreen* screen = nullptr;
    ShapeRecordingPort* port = nullptr;
    UDrawContext* context = nullptr;
    UHostPolygon* polygon = new UHostPolygon;
    Point corner1{1, 2}, corner2{30, 40};
};

}  // namespace

// Style 0 frames, 1 fills, and 2 does both with the fill first, since a fill drawn second would
// cover the inner part of the frame. Values outside these, such as 3 and -1, draw nothing. The
// ellipse's angles from 0.00 to 6.28 are a full turn in radians.
TEST_F(DrawContext, ShapesDrawInTheirStyleAndFillBeneathTheFrame) {
    Rect r{5, 6, 50, 30};
    struct Case {
        int32 style;
        Lines rect, ellipse, polygon;
    } cases[] = {
        {0, {"frame 5,6,50,30"}, {"frameEllipse 5,6,50,30 0.00..6.28"}, {"framePolygon 1,2 30,40"}},
        {1, {"paint 5,6,50,30"}, {"fillEllipse 5,6,50,30 0.00..6.28"}, {"fillPolygon 1,2 30,40"}},
        {2,
         {"paint 5,6,50,30", "frame 5,6,50,30"},
         {"fillEllipse 5,6,50,30 0.00..6.28", "frameEllipse 5,6,50,30 0.00..6.28"},
         {"fillPolygon 1,2 30,40", "framePolygon 1,2 30,40"}},
        {3, {}, {}, {}},
        {-1, {}, {}, {}},
    };
    for (const Case& c : cases) {
        face()->drawRect(&r, c.style);
        EXPECT_EQ(port->take(), c.rect) << c.style;
        face()->drawEllipse(&r, c.style);
        EXPECT_EQ(port->take(), c.ellipse) << c.style;
        face()->drawPolygon(static_cast<IPolygon*>(polygon), c.style);
        EXPECT_EQ(port->take(), c.polygon) << c.style;
    }
    Point from{3, 4}, to{9, 12};
    face()->drawLine(&from, &to);
    face()->drawPolyline(static_cast<IPolygon*>(polygon));
    EXPECT_EQ(port->take(), (Lines{"move 3,4", "line 9,12", "polyline 1,2 30,40"}));
}

TEST_F(DrawContext, ColoursBecomePensAndBrushesOfTheirAlpha) {
    face()->setFrameColor(0x12AB34, 3, 0.5f);
    face()->setFillColor(0xFF8000, 0.25f);
    EXPECT_EQ(port->take(), (Lines{"pen #12AB34 w3", "brush #FF8000 a0.25"}));
    // The noted pen line carries colour and width but no alpha, so the alpha is read from the port
    // itself.
    EXPECT_FLOAT_EQ(port->getPen().alpha, 0.5f);
    EXPECT_EQ(port->getBrush().mode, 0);
    EXPECT_EQ(port->getBrush().antialias, 1);
    EXPECT_EQ(port->getBrush().getPattern(), nullptr);
}

TEST_F(DrawContext, FontsByNameKeepOrReplaceTheFamilyAsTheNameSays) {
    UFontTable* table = UFontTable::instance();
    ASSERT_NE(table, nullptr);
    // Two families are needed so that the last one in the table differs from the first, which is
    // the current font below.
    ASSERT_GE(table->getCount(), 2);
    UFontDesc* other = table->getFont(table->getCount() - 1);
    UFont current(*table->getFont(0));
    current.setColor(UColor(uint32(0x336699)));
    port->setFont(current);
    // Throws away the line noted for the setup call above.
    port->take();

    // No name: the current family (and colour); only size, style, factor.
    face()->setFont(u"", 17, UFont::kBold, 1.5f);
    const UFont& kept = port->getFont();
    EXPECT_EQ(std::u16string(kept.getName()), std::u16string(current.getName()));
    // The colour set on the current font outlives the call, which names no colour.
    EXPECT_EQ(kept.getColor().getRGB(), 0x336699u);
    EXPECT_EQ(kept.getStyle(), UFont::kBold);
    EXPECT_FLOAT_EQ(kept.getFactor(), 1.5f);

    // A family the table holds.
    face()->setFont(other->getName(), 9, 0, 1.0f);
    EXPECT_EQ(std::u16string(port->getFont().getName()), std::u16string(other->getName()));

    // An unknown family: the default font, not the current one.
    face()->setFont(u"No Such Family Anywhere 1234", 11, UFont::kItalic, 1.0f);
    UFont fallback;
    // The port held the other family just before this, so a name left unchanged would show up
    // here, unless that family is itself the default. The size asked for is still honoured.
    EXPECT_EQ(std::u16string(port->getFont().getName()), std::u16string(fallback.getName()));
    EXPECT_EQ(port->getFont().getSize(), 11);

    // The colour alone changes.
    face()->setFont(other->getName(), 21, UFont::kUnderline, 2.0f);
    // Must leave family, size, style and factor alone, hence the unusual values set just before.
    face()->setFontColor(0xABCDEF);
    const UFont& coloured = port->getFont();
    EXPECT_EQ(coloured.getColor().getRGB(), 0xABCDEFu);
    EXPECT_EQ(coloured.getSize(), 21);
    EXPECT_EQ(coloured.getStyle(), UFont::kUnderline);
    EXPECT_FLOAT_EQ(coloured.getFactor(), 2.0f);
    EXPECT_EQ(std::u16string(coloured.getName()), std::u16string(other->getName()));
}

TEST_F(DrawContext, ObjectsOfAnotherClassAreIgnored) {
    auto* font = new UFont;
    font->setSize(23);
    // Hides the fixture's bitmap within this test; this one is 4 by 4 and is dropped at the end.
    auto* bitmap = new UDIBitmap(Point(4, 4), 32);
    Point at{7, 8};
    Rect src{0, 0, 4, 4}, dst{10, 10, 30, 30};

    // The right classes.
    face()->setFontObject(font);
    face()->drawBitmap(unknown(bitmap), &at);
    face()->drawBitmapRect(unknown(bitmap), &src, &dst);
    face()->drawImage(unknown(bitmap), &src, &dst, 128);
    Lines drawn = port->take();
    // Stops the test here if a line is missing, because the next checks index into the list.
    ASSERT_EQ(drawn.size(), 4u);
    // Only the start is compared, so the test does not depend on how the port describes a font.
    EXPECT_EQ(drawn[0].substr(0, 5), "font ");
    EXPECT_EQ(
        Lines(drawn.begin() + 1, drawn.end()),
        (Lines{"bitmap UDIBitmap 7,8 mode 0", "bitmapRect UDIBitmap 0,0,4,4 -> 10,10,30,30 mode 3",
               "image UDIBitmap 0,0,4,4 -> 10,10,30,30 alpha 128 mode 6"}));

    // Swapped, null, or not a framework object at all.
    Stranger stranger;
    // The polygon and the font are framework objects of the wrong class, the stranger is none at
    // all, and the last is null. All must be turned away before anything reaches the port.
    for (FUnknown* wrong :
         {static_cast<FUnknown*>(static_cast<IPolygon*>(polygon)), static_cast<FUnknown*>(font),
          static_cast<FUnknown*>(&stranger), static_cast<FUnknown*>(nullptr)}) {
        face()->drawBitmap(wrong, &at);
        face()->drawBitmapRect(wrong, &src, &dst);
        face()->drawImage(wrong, &src, &dst, 255);
    }
    // Now the other way round: a bitmap and a stranger where a font is wanted, then a bitmap, a
    // font and null where a polygon is.
    face()->setFontObject(unknown(bitmap));
    face()->setFontObject(&stranger);
    face()->drawPolygon(unknown(bitmap), 2);
    face()->drawPolyline(font);
    face()->drawPolygon(nullptr, 0);
    EXPECT_EQ(port->take(), Lines{});
    // Every query's reference went again.
    EXPECT_EQ(font->getReferenceCount(), 1);
    EXPECT_EQ(bitmap->getReferenceCount(), 1);
    EXPECT_EQ(polygon->getReferenceCount(), 1);
    font->dropReference();
    bitmap->dropReference();
}

TEST_F(DrawContext, TextClipAndWidthPassThrough) {
    Rect r{0, 0, 80, 20}, clip{2, 3, 40, 50};
    face()->drawString(u"Hello", &r, 0x11, 4);
    face()->setClipRect(&clip);
    // The port notes the alignment in decimal, so 0x11 appears as 17.
    EXPECT_EQ(port->take(), (Lines{"text Hello 0,0,80,20 align 17 inset 4", "clip 2,3,40,50"}));
    Rect out{};
    face()->getClipRect(&out);
    EXPECT_EQ(URect(out), URect(clip));
    int32 width = -1;
    // The width comes back through the pointer, while 0 is the call's return value.
    EXPECT_EQ(face()->getStringWidth(u"Hello", &width), 0);
    EXPECT_EQ(width, 30);
}

// Found by fuzzing: a rectangle spanning the whole 32-bit range overflowed
// the centring of its text. Outside coordinates stay within 2^16 pixels.
TEST_F(DrawContext, OutsideCoordinatesAreKeptWithinReach) {
    // The width of this rectangle would be 4294967295, which does not fit in 32 bits. Held to
    // 65536 on each side it is 131072, which leaves room for the arithmetic of centring.
    Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    Point from{INT32_MIN, 5}, to{INT32_MAX, -70000};
    face()->drawString(u"x", &huge, 0, 0);
    face()->setClipRect(&huge);
    face()->drawLine(&from, &to);
    Lines drawn = port->take();
    // Only the text and clip lines are compared by value; the far line just has to be accepted.
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], "text x -65536,-65536,65536,65536 align 0 inset 0");
    EXPECT_EQ(drawn[1], "clip -65536,-65536,65536,65536");
}

// Each pointer argument is null in turn, alone where possible, so that every one needs its own
// check. None of the calls may reach the port.
TEST_F(DrawContext, NullRectsPointsAndTextsFromOutsideCodeAreIgnored) {
    Rect r{0, 0, 10, 10};
    Point p{1, 1};
    face()->drawRect(nullptr, 1);
    face()->drawEllipse(nullptr, 2);
    face()->drawLine(nullptr, &p);
    face()->drawLine(&p, nullptr);
    face()->drawString(nullptr, &r, 0, 0);
    face()->drawString(u"x", nullptr, 0, 0);
    face()->drawBitmapRect(nullptr, nullptr, &r);
    face()->drawImage(nullptr, &r, nullptr, 255);
    face()->setClipRect(nullptr);
    face()->getClipRect(nullptr);
    face()->scrollRect(nullptr, &p);
    EXPECT_EQ(face()->getStringWidth(u"x", nullptr), 0);
    int32 width = 5;
    EXPECT_EQ(face()->getStringWidth(nullptr, &width), 0);
    // A null text still sets the width, from 5 to 0, so a caller never reads an old value in this
    // case.
    EXPECT_EQ(width, 0);
    EXPECT_EQ(port->take(), Lines{});
}

TEST_F(DrawContext, WithoutAPortEveryCallDoesNothing) {
    // Lives on the stack and has no port, so it is never given a dropReference() call.
    UDrawContext empty;
    IDrawContext* lent = &empty;
    Rect r{0, 0, 10, 10};
    Point p{1, 1};
    lent->setFrameColor(0xFF0000, 1, 1.0f);
    lent->setFillColor(0xFF0000, 1.0f);
    lent->setFont(u"", 12, 0, 1.0f);
    lent->setFontColor(0);
    lent->drawRect(&r, 2);
    lent->drawEllipse(&r, 2);
    lent->drawLine(&p, &p);
    lent->drawPolygon(static_cast<IPolygon*>(polygon), 2);
    lent->drawString(u"x", &r, 0, 0);
    lent->scrollRect(&r, &p);
    lent->setClipRect(&r);
    Rect clip{9, 9, 9, 9};
    lent->getClipRect(&clip);
    // Without a port the output is left untouched, so callers must set their rectangle beforehand.
    // The width of 77 below stays for the same reason.
    EXPECT_EQ(URect(clip), URect(9, 9, 9, 9));
    int32 width = 77;
    EXPECT_EQ(lent->getStringWidth(u"abc", &width), 0);
    EXPECT_EQ(width, 77);
    EXPECT_EQ(empty.getPort(), nullptr);
    // The fixture's port is a different one and must not have heard these calls either.
    EXPECT_EQ(port->take(), Lines{});
}

TEST_F(DrawContext, HoldsItsPortAndLetsASetOneGo) {
    // One reference is the fixture's and one the context's.
    EXPECT_EQ(port->getReferenceCount(), 2);
    auto* second = new ShapeRecordingPort(view);
    EXPECT_EQ(context->setPort(second), 0);
    // Setting another port releases the former one. The fixture's own reference keeps it alive
    // until the destructor.
    EXPECT_EQ(port->getReferenceCount(), 1);
    EXPECT_EQ(second->getReferenceCount(), 2);
    // Null lets the port go without putting another in its place; the return value is then 1
    // instead of 0.
    EXPECT_EQ(context->setPort(nullptr), 1);
    EXPECT_EQ(second->getReferenceCount(), 1);
    second->dropReference();

    void* asked = nullptr;
    EXPECT_EQ(context->getInterface(IDrawContext::iid, &asked), kResultOk);
    EXPECT_EQ(asked, static_cast<IDrawContext*>(context));
    EXPECT_EQ(context->getReferenceCount(), 2);
    // A successful getInterface adds a reference that the caller has to give back.
    context->dropReference();
    EXPECT_NE(context->getInterface(IHostView::iid, &asked), kResultOk);
}

TEST(DrawContextScrolling, MovesThePixelsThroughThePlatformWindowAtTheViewsOrigin) {
    KestrovanTest::ScopedDesktop desktop;
    KestrovanTest::ScopedRecordingWindows windows;
    auto* window = new UWindow(URect(0, 0, 300, 200));
    auto* inner = new UView(URect(20, 30, 220, 130), "inner");
    window->addView(inner);
    ASSERT_TRUE(window->open());
    ASSERT_NE(windows.last, nullptr);
    {
        auto* port = new UDrawPort(inner);
        UDrawContext context(port);
        // The context has taken its own reference, so it is now the port's only holder and the
        // port goes with it at the end of the block, before the window is closed.
        port->dropReference();
        Rect r{0, 0, 50, 40};
        Point delta{0, -10};
        context.scrollRect(&r, &delta);
        ASSERT_EQ(windows.last->scrolls.size(), 1u);
        // The rectangle is in the view's coordinates and the window wants its own: with inner at
        // 20,30, the corners 0,0 and 50,40 become 20,30 and 70,70. The delta is a distance and is
        // passed on unchanged.
        EXPECT_EQ(URect(windows.last->scrolls[0].first), URect(20, 30, 70, 70));
        EXPECT_EQ(windows.last->scrolls[0].second, delta);
    }
    // Not a view's port: nothing scrolls.
    auto* bitmap = new UDIBitmap(Point(10, 10), 32);
    auto* offscreen = new UOffscreen(bitmap);
    {
        UDrawContext context(offscreen);
        Rect r{0, 0, 5, 5};
        Point delta{1, 1};
        context.scrollRect(&r, &delta);
    }
    offscreen->dropReference();
    bitmap->dropReference();
    // Still the one scroll from the first block.
    EXPECT_EQ(windows.last->scrolls.size(), 1u);
    window->closeWindow();
}
