// The offscreen context with fake outside code: creation by class ID, its
// interfaces, the one bitmap it makes or attaches, the sizes it refuses,
// drawing into the pixels, the alpha floor, and the references it holds.
#include "gui/views/uoffscreencontext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/classfactory.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uoffscreen.h"
#include "support/createdface.h"

using namespace Kestrovan;

namespace {

// The context as outside code gets it from the class factory: made for its
// IOffscreenContext face.
struct Made {
    Made() {
        offscreen = KestrovanTest::createdFace<IOffscreenContext>(IOffscreenContext::iid.bytes());
        EXPECT_NE(offscreen, nullptr);
        if (!offscreen)  // one failure, not a crash in every test
            offscreen = new UOffscreenContext;
        object = static_cast<UOffscreenContext*>(offscreen);
        draw = object;
    }
    ~Made() { offscreen->dropReference(); }
    IOffscreenContext* offscreen;
    UOffscreenContext* object;
    IDrawContext* draw;
};

// Pixel (x, y) of a 32-bit bitmap as 0xAARRGGBB.
uint32 pixel(UBitmap* bitmap, int32 x, int32 y) {
    const uint8* p = bitmap->getRow(y) + 4 * x;
    return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3];
}

}  // namespace

TEST(UOffscreenContext, ClassFactoryMakesItByIdWithBothInterfaces) {
    Made made;
    EXPECT_EQ(ClassFactory::instance()->findByName("UOffscreenContext"), nullptr);
    EXPECT_EQ(made.object->getReferenceCount(), 1);
    EXPECT_TRUE(made.object->isOfClass("UDrawContext", true));
    void* asked = nullptr;
    ASSERT_EQ(made.offscreen->getInterface(IDrawContext::iid, &asked), kResultOk);
    EXPECT_EQ(asked, static_cast<IDrawContext*>(made.object));
    ASSERT_EQ(made.draw->getInterface(IOffscreenContext::iid, &asked), kResultOk);
    EXPECT_EQ(asked, made.offscreen);
    EXPECT_EQ(made.object->getReferenceCount(), 3);
    made.object->dropReference();
    made.object->dropReference();

    // Empty: nothing to hand back, every drawing call does nothing.
    void* out = &asked;
    EXPECT_EQ(made.offscreen->getBitmap(&out, 0), 1);
    EXPECT_EQ(out, &asked);
    Rect r{0, 0, 5, 5};
    made.draw->drawRect(&r, 2);
    int32 width = 3;
    EXPECT_EQ(made.draw->getStringWidth(u"abc", &width), 0);
    EXPECT_EQ(width, 3);
}

TEST(UOffscreenContext, MakesOneBitmapOfASaneSizeOnly) {
    Made made;
    struct Size {
        int32 width, height;
    } refused[] = {
        {0, 10}, {10, 0}, {-1, 10}, {10, -5}, {16385, 1}, {1, 16385}, {INT32_MAX, INT32_MAX}};
    for (const Size& s : refused) {
        EXPECT_EQ(made.offscreen->createBitmap(s.width, s.height), 1) << s.width << "x" << s.height;
        EXPECT_EQ(made.object->getDrawnBitmap(), nullptr);
        EXPECT_EQ(made.object->getPort(), nullptr);
    }
    ASSERT_EQ(made.offscreen->createBitmap(30, 20), 0);
    UBitmap* first = made.object->getDrawnBitmap();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isOfClass("UDIBitmap", false));
    EXPECT_EQ(first->getWidth(), 30);
    EXPECT_EQ(first->getHeight(), 20);
    EXPECT_EQ(first->getDepth(), 32);
    EXPECT_TRUE(made.object->getPort()->isOfClass("UOffscreen", false));
    // The context and its offscreen hold it; the offscreen only the context.
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(made.object->getPort()->getReferenceCount(), 1);

    auto* other = new UDIBitmap(Point(4, 4), 32);
    EXPECT_EQ(made.offscreen->createBitmap(8, 8), 1);
    EXPECT_EQ(made.offscreen->attachBitmap(static_cast<FObject*>(other)), 1);
    EXPECT_EQ(made.object->getDrawnBitmap(), first);
    EXPECT_EQ(other->getReferenceCount(), 1);
    other->dropReference();

    // A side at the limit is made.
    Made large;
    EXPECT_EQ(large.offscreen->createBitmap(UOffscreenContext::kMaxSide, 1), 0);
}

TEST(UOffscreenContext, AttachesOnlyAFrameworkBitmapAndHoldsIt) {
    auto* bitmap = new UDIBitmap(Point(6, 6), 32);
    auto* font = new UFont;
    {
        Made made;
        EXPECT_EQ(made.offscreen->attachBitmap(nullptr), 1);
        EXPECT_EQ(made.offscreen->attachBitmap(font), 1);
        EXPECT_EQ(font->getReferenceCount(), 1);
        EXPECT_EQ(made.object->getDrawnBitmap(), nullptr);
        ASSERT_EQ(made.offscreen->attachBitmap(static_cast<FObject*>(bitmap)), 0);
        EXPECT_EQ(made.object->getDrawnBitmap(), bitmap);
        EXPECT_EQ(bitmap->getReferenceCount(), 3);  // caller, context, offscreen
        void* out = nullptr;
        EXPECT_EQ(made.offscreen->getBitmap(&out, 0), 0);
        EXPECT_EQ(out, static_cast<FUnknown*>(static_cast<FObject*>(bitmap)));
        EXPECT_EQ(bitmap->getReferenceCount(), 3);
    }
    EXPECT_EQ(bitmap->getReferenceCount(), 1);
    bitmap->dropReference();
    font->dropReference();

    // Refused first, made afterwards.
    Made made;
    EXPECT_EQ(made.offscreen->attachBitmap(made.draw), 1);
    EXPECT_EQ(made.offscreen->createBitmap(2, 2), 0);
}

TEST(UOffscreenContext, DrawingReachesThePixelsAndTheAlphaFloorLiftsTheRest) {
    Made made;
    ASSERT_EQ(made.offscreen->createBitmap(20, 10), 0);
    made.draw->setFillColor(0xFF0000, 1.0f);
    Rect left{0, 0, 10, 10};
    made.draw->drawRect(&left, 1);

    void* out = nullptr;
    ASSERT_EQ(made.offscreen->getBitmap(&out, 0), 0);
    auto* bitmap = static_cast<UBitmap*>(static_cast<FObject*>(static_cast<FUnknown*>(out)));
    EXPECT_EQ(pixel(bitmap, 2, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(bitmap, 15, 5), 0x00000000u);
    // A floor of 0 changes no pixel.
    std::vector<uint8> before(bitmap->getRow(0), bitmap->getRow(0) + 20 * 4 * 10);
    ASSERT_EQ(made.offscreen->getBitmap(&out, 0), 0);
    EXPECT_EQ(std::memcmp(before.data(), bitmap->getRow(0), before.size()), 0);

    ASSERT_EQ(made.offscreen->getBitmap(&out, 128), 0);
    EXPECT_EQ(pixel(bitmap, 15, 5) >> 24, 128u);
    EXPECT_EQ(pixel(bitmap, 2, 5), 0xFFFF0000u);

    // Drawing goes on over what the bitmap holds, floor included.
    made.draw->setFillColor(0x0000FF, 1.0f);
    Rect corner{18, 8, 20, 10};
    made.draw->drawRect(&corner, 1);
    ASSERT_EQ(made.offscreen->getBitmap(&out, 0), 0);
    EXPECT_EQ(pixel(bitmap, 19, 9), 0xFF0000FFu);
    EXPECT_EQ(pixel(bitmap, 15, 5) >> 24, 128u);
    EXPECT_EQ(pixel(bitmap, 2, 5), 0xFFFF0000u);
    // Floors above 255 count as 255.
    ASSERT_EQ(made.offscreen->getBitmap(&out, 1000), 0);
    EXPECT_EQ(pixel(bitmap, 15, 5) >> 24, 255u);
    EXPECT_TRUE(made.object->getPort()->isOfClass("UOffscreen", false));
    EXPECT_EQ(made.object->getPort()->getReferenceCount(), 1);
}

// Handing the bitmap out keeps what the caller set through the context: the
// pen and brush draw on in their colours, the font measures as before, the
// clip still holds.
TEST(UOffscreenContext, PenBrushFontAndClipStayAfterTheBitmapIsHandedOut) {
    Made made;
    ASSERT_EQ(made.offscreen->createBitmap(20, 10), 0);
    made.draw->setFrameColor(0x00FF00, 1, 1.0f);
    made.draw->setFillColor(0xFF0000, 1.0f);
    made.draw->setFont(u"", 30, 0, 1.0f);
    Rect clip{0, 0, 10, 10};
    made.draw->setClipRect(&clip);
    int32 wide = 0;
    ASSERT_EQ(made.draw->getStringWidth(u"MMMM", &wide), 0);

    void* out = nullptr;
    ASSERT_EQ(made.offscreen->getBitmap(&out, 0), 0);
    Rect kept{};
    made.draw->getClipRect(&kept);
    EXPECT_EQ(URect(kept), URect(clip));
    int32 width = 0;
    ASSERT_EQ(made.draw->getStringWidth(u"MMMM", &width), 0);
    EXPECT_EQ(width, wide);
    Rect all{0, 0, 20, 10};
    made.draw->drawRect(&all, IDrawContext::kFillAndFrame);
    ASSERT_EQ(made.offscreen->getBitmap(&out, 0), 0);
    auto* bitmap = static_cast<UBitmap*>(static_cast<FObject*>(static_cast<FUnknown*>(out)));
    EXPECT_EQ(pixel(bitmap, 5, 5), 0xFFFF0000u) << "the brush";
    EXPECT_EQ(pixel(bitmap, 0, 5), 0xFF00FF00u) << "the pen";
    EXPECT_EQ(pixel(bitmap, 15, 5), 0x00000000u) << "the clip";
}
