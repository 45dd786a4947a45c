// Image views: the kinds UImage::create makes from styles, the bitmap list
// and the value that selects from it, the messages to the receiver, and the
// animated image's start and stop.
#include "gui/views/uimage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/graphics/uanimation.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/graphics/uiconbitmap.h"
#include "gui/values/unumericvalue.h"
#include "support/bundlepictures.h"
#include "support/manualanimationtimers.h"

using namespace Kestrovan;
using KestrovanTest::ManualAnimationTimers;

namespace {

// Answers each message with 1 and notes what it carried, so tests can compare the order of ids and
// the last point. The "Where" pointer is stored without taking a reference, so the tests read the
// copy in lastWhere instead.
class Receiver : public CmObject {
public:
    int32 handleMessage(FMessage& message) override {
        ids.push_back(message.getMessageID());
        where = static_cast<UPoint*>(message.getObject("Where"));
        // A message without a "Where" leaves lastWhere at its former value, so lastWhere may be
        // older than the last id.
        if (where)
            lastWhere = *where;
        view = message.getObject("View");
        return 1;
    }
    std::vector<std::string> ids;
    UPoint* where = nullptr;
    Point lastWhere;
    CmObject* view = nullptr;
};

// The caller owns the returned reference and must drop it. An image that shows the bitmap adds its
// own reference on top, so the count then reads 2.
UBitmap* bitmapOf(int32 w, int32 h) {
    auto* bitmap = new UBitmap(Point(w, h));
    bitmap->fill(UColor(uint32(0x203040)));
    return bitmap;
}

TEST(UImage, CreateMakesTheKindOfTheStyle) {
    UBitmap* bitmap = bitmapOf(10, 10);
    // One kind bit picks its special class. Only the repeat bits 2 and 4 may be joined; other
    // mixes, such as 3, 0x28 (0x20 and 8) or 0x41, fall back to the plain UImage. 0x100 picks no
    // kind, so 0x101 still scales.
    const struct {
        uint32 style;
        const char* kind;
    } table[] = {{0, "UImage"},
                 {1, "UScaledImage"},
                 {2, "URepeatedImage"},
                 {4, "URepeatedImage"},
                 {6, "URepeatedImage"},
                 {3, "UImage"},
                 {8, "UAnimatedImage"},
                 {0x20, "UTiledMarginImage"},
                 {0x40, "UTiledBorderImage"},
                 {0x28, "UImage"},
                 {0x41, "UImage"},
                 {0x101, "UScaledImage"},
                 {0x80, "UImage"}};
    for (auto entry : table) {
        SCOPED_TRACE(entry.style);
        UImage* image = UImage::create(URect(), bitmap, entry.style, URect());
        ASSERT_NE(image, nullptr);
        EXPECT_STREQ(image->getClassName(), entry.kind);
        // With true the question covers base classes as well: the entry for style 1 is named
        // "UScaledImage" and still answers to "UImage" and "UView".
        EXPECT_TRUE(image->isOfClass("UImage", true));
        EXPECT_TRUE(image->isOfClass("UView", true));
        image->dropReference();
    }
    // The bit that chose the class is taken out of the style the image keeps: 0x101 leaves 0x100.
    auto* scaled = static_cast<UScaledImage*>(UImage::create(URect(), bitmap, 0x101, URect()));
    EXPECT_EQ(scaled->getStyle(), 0x100u);
    scaled->dropReference();

    // The customisable kind comes from its registered factory (the
    // application library registers one; none here), and never without a
    // bitmap.
    UImage::CustomFactory previous = UImage::customFactory;
    // The factory is one static slot shared by the whole process, hence the saved value put back
    // below. With the slot empty, style 0x10 yields null and not a plain image.
    UImage::customFactory = nullptr;
    EXPECT_EQ(UImage::create(URect(), bitmap, 0x10, URect()), nullptr);
    // Static because the lambda captures nothing and so could not reach an ordinary local
    // variable.
    static uint32 asked = 0;
    UImage::customFactory = [](const URect& frame, UBitmap* b, uint32 mode) -> UImage* {
        asked = mode;
        return new UImage(frame, b);
    };
    EXPECT_EQ(UImage::create(URect(), nullptr, 0x11, URect()), nullptr);
    UImage* custom = UImage::create(URect(), bitmap, 0x11, URect());
    ASSERT_NE(custom, nullptr);
    // The factory is handed the whole style, scale bit included, and not just the 0x10 that led to
    // it.
    EXPECT_EQ(asked, 0x11u);
    custom->dropReference();
    UImage::customFactory = previous;

    // Tiled margins that sum to 0 become 18 each.
    const struct {
        // The sum decides, not the single margins: 5 + 0 - 5 + 0 is 0 and is replaced although two
        // sides are set, while 1 + 2 + 3 + 4 is 10 and stays.
        URect given, taken;
    } margins[] = {{URect(0, 0, 0, 0), URect(18, 18, 18, 18)},
                   {URect(5, 0, -5, 0), URect(18, 18, 18, 18)},
                   {URect(1, 2, 3, 4), URect(1, 2, 3, 4)}};
    for (auto m : margins) {
        for (uint32 style : {0x20u, 0x40u}) {
            // For style 0x40 this cast relies on UTiledBorderImage deriving from
            // UTiledMarginImage.
            auto* tiled =
                static_cast<UTiledMarginImage*>(UImage::create(URect(), bitmap, style, m.given));
            EXPECT_EQ(tiled->getMargins(), m.taken);
            tiled->dropReference();
        }
    }
    bitmap->dropReference();
}

TEST(UImage, FramesWithoutSizeTakeTheBitmapsAndWordsGiveStyles) {
    UBitmap* bitmap = bitmapOf(30, 20);
    // Both sides of this frame are empty, so the 30 by 20 bitmap sets them from the left top
    // corner: 5 + 30 = 35 and 5 + 20 = 25.
    UImage empty(URect(5, 5, 5, 5), bitmap);
    EXPECT_EQ(empty.getFrame(), URect(5, 5, 35, 25));
    // Width and height are filled in separately: the given 50 stays, and only the missing height
    // becomes the bitmap's 20.
    UImage widthOnly(URect(0, 0, 50, 0), bitmap);
    EXPECT_EQ(widthOnly.getFrame(), URect(0, 0, 50, 20));
    EXPECT_EQ(widthOnly.getBitmap(), bitmap);
    EXPECT_EQ(widthOnly.getBitmapMode(), 4);
    bitmap->dropReference();

    // Each known word adds its bit: 1 for scale and 0x100 for keepaspect.
    EXPECT_EQ(UImage::parseStyle("scale keepaspect"), 0x101u);
    // A word that is not known adds nothing and does not spoil the rest: 2 + 4 = 6.
    EXPECT_EQ(UImage::parseStyle("hrepeat vrepeat unknown"), 0x6u);
    // Commas separate words just as spaces do: 0x20 + 0x40 + 8 + 0x10 = 0x78.
    EXPECT_EQ(UImage::parseStyle("tiledmargin,tiledborder animate custom"), 0x78u);
    EXPECT_EQ(UImage::parseStyle(nullptr), 0u);
    EXPECT_EQ(UAnimatedImage::parseAnimationMode("repeat forward backward interrupt"), 0x71);
    EXPECT_EQ(UAnimatedImage::parseAnimationMode("once done-draw-disable done-draw-nothing"),
              0x300);
}

TEST(UImage, TheValueSelectsASixteenBitIndexOfTheList) {
    UBitmap* first = bitmapOf(4, 4);
    UBitmap* second = bitmapOf(4, 4);
    UImage image(URect(0, 0, 4, 4), first);
    EXPECT_TRUE(image.addBitmap(second));
    // A null bitmap is refused and takes up no index, so the count below stays 2.
    EXPECT_FALSE(image.addBitmap(nullptr));
    EXPECT_EQ(image.getBitmapCount(), 2);
    EXPECT_EQ(image.getBitmap(), first);
    // The maximum lies above 65535 so that 65537 is within the value's range and the wrap seen
    // below comes from the image.
    auto* value = new UIntValue(0, 100000);
    image.setValue(value);
    // The cases run in order on one image. Index 2 is past the end and shows nothing; the next
    // case proves that a valid index brings a picture back. 65537 keeps only its low 16 bits,
    // 65537 - 65536 = 1, and selects the second bitmap.
    const struct {
        int32 number;
        UBitmap* shown;
    } cases[] = {{1, second}, {2, nullptr}, {0, first}, {65537, second}};
    for (auto c : cases) {
        SCOPED_TRACE(c.number);
        value->setValue(c.number);
        // The change is delivered by hand, as the value was not set to notify at once.
        image.objectUpdated(value, 1);
        EXPECT_EQ(image.getBitmap(), c.shown);
    }
    image.selectBitmap(0);
    EXPECT_EQ(image.getBitmap(), first);
    // A direct selection past the end clears the picture too, the same as through the value.
    image.selectBitmap(7);
    EXPECT_EQ(image.getBitmap(), nullptr);
    image.setValue(nullptr);
    value->dropReference();
    first->dropReference();
    second->dropReference();
}

TEST(UImage, SetBitmapAfterClearBitmapsReleasesNothingTwice) {
    UBitmap* shown = bitmapOf(4, 4);
    UBitmap* next = bitmapOf(4, 4);
    UBitmap* later = bitmapOf(4, 4);
    {
        // The inner block ends the image's life before the last counts are checked.
        UImage image(URect(0, 0, 4, 4), shown);
        // One reference is the test's, the other the image's.
        EXPECT_EQ(shown->getReferenceCount(), 2);
        image.clearBitmaps();
        // Clearing the list gives back the image's reference, so from here on the test's own one
        // keeps the bitmap alive while it is still shown.
        EXPECT_EQ(shown->getReferenceCount(), 1);
        EXPECT_EQ(image.getBitmap(), shown);  // still shown
        EXPECT_TRUE(image.addBitmap(next));
        EXPECT_EQ(image.getBitmap(), shown);  // something is shown: stays
        // The shown bitmap is no longer in the list, so replacing it must not release it; its
        // count stays at the test's 1. The new one joins the list behind "next", which makes two.
        EXPECT_TRUE(image.setBitmap(later));
        EXPECT_EQ(shown->getReferenceCount(), 1);  // not released a second time
        EXPECT_EQ(image.getBitmap(), later);
        EXPECT_EQ(image.getBitmapCount(), 2);
        // Here the shown bitmap is in the list, so it is removed and released, and "next" does not
        // step in to be shown.
        EXPECT_TRUE(image.setBitmap(nullptr));  // "later" leaves the list
        EXPECT_EQ(later->getReferenceCount(), 1);
        EXPECT_EQ(image.getBitmap(), nullptr);
        // A copy takes its own reference to each listed bitmap: the test, the image and the copy
        // make 3 for "next".
        auto* copy = static_cast<UImage*>(image.clone());
        EXPECT_EQ(next->getReferenceCount(), 3);
        copy->dropReference();
    }
    EXPECT_EQ(next->getReferenceCount(), 1);
    shown->dropReference();
    next->dropReference();
    later->dropReference();
}

// An image of numbered resources shows the pictures of the bundle's
// "bmp%05d" files, the first at once.
TEST(UImage, AnImageOfResourceNumbersShowsTheBundlesPictures) {
    KestrovanTest::BundlePictureFiles bundle;
    bundle.writeBmp(31100, 6, 4, 0xFF0000);
    bundle.writeBmp(31101, 3, 2, 0x00FF00);
    UImage image(URect(0, 0, 10, 10), 31100, 3, 0);
    // A number without a file still gets its entry, so the indexes keep matching the numbers; that
    // entry is a bitmap of width 0.
    ASSERT_EQ(image.getBitmapCount(), 3);
    EXPECT_EQ(image.getBitmap(), image.getBitmapAt(0));
    const int32 widths[] = {6, 3, 0};  // 31102 has no file
    for (int32 i = 0; i < 3; i++) {
        UBitmap* bitmap = image.getBitmapAt(i);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_TRUE(bitmap->isOfClass("UBitmapResource", false));
        EXPECT_EQ(bitmap->getWidth(), widths[i]) << i;
    }
    // Row 1 is the lower of the two rows of picture 31101, and byte 2 of its first pixel holds the
    // green part of 0x00FF00.
    EXPECT_EQ(image.getBitmapAt(1)->getRow(1)[2], 255);  // green
}

TEST(UImage, AnAlertIconIsAPlainImageOfTheIcon) {
    // The icon gets its size from the frame: 74 - 10 = 64.
    UImage* image = UImage::createIconImage(URect(10, 10, 74, 74), UIconBitmap::kStop);
    EXPECT_STREQ(image->getClassName(), "UImage");
    ASSERT_TRUE(image->getBitmap()->isOfClass("UIconBitmap", true));
    auto* icon = static_cast<UIconBitmap*>(image->getBitmap());
    EXPECT_EQ(GetIconRefType(icon->getIcon()), kAlertStopIcon);
    EXPECT_EQ(icon->getWidth(), 64);
    // The maker keeps no reference of its own, so the icon pointer is good only until the image is
    // dropped.
    EXPECT_EQ(icon->getReferenceCount(), 1);  // the image's
    image->dropReference();
}

TEST(UImage, MouseMessagesGoToTheReceiver) {
    UImage image(URect(0, 0, 10, 10), nullptr);
    // Without a receiver the mouse is not taken; the same call returns true once one is set.
    EXPECT_FALSE(image.onMouseEnter(Point(1, 1)));
    EXPECT_FALSE(image.drawBackground(URect(0, 0, 10, 10)));  // nothing shown
    Receiver receiver;
    image.setMessageReceiver(&receiver);
    EXPECT_TRUE(image.onMouseEnter(Point(1, 1)));
    image.onMouseDown(Point(3, 4));
    EXPECT_EQ(receiver.lastWhere, Point(3, 4));
    EXPECT_EQ(receiver.view, &image);
    image.onMouseMove(Point(5, 6));
    image.onMouseUp(Point(7, 8));
    // The earlier onMouseEnter was accepted but sent no message, so the list starts with the
    // press.
    EXPECT_EQ(receiver.ids, (std::vector<std::string>{"MouseDown", "MouseMove", "MouseUp"}));
    EXPECT_EQ(receiver.lastWhere, Point(7, 8));
}

TEST(UAnimatedImage, AnimatesFilmStripsOnlyAndFollowsItsValue) {
    ManualAnimationTimers timers;
    UBitmap* plain = bitmapOf(8, 8);
    // The auto start flag has no effect here: a plain bitmap is no film strip, so there is no
    // animation, and opening the view makes no timer.
    UAnimatedImage still(URect(), plain, UAnimatedImage::kAutoStart, nullptr, 0x11);
    EXPECT_EQ(still.getAnimation(), nullptr);
    still.open();
    EXPECT_EQ(timers.made, 0);

    UBitmap* frames = bitmapOf(8, 32);
    // Four frames stacked in a bitmap 32 high give 8 by 8 each.
    auto* strip = new UFilmStrip(frames, 4, UFilmStrip::kVertical, 50, 0);
    // Made through create, the image repeats and starts by itself, though the caller asked for
    // neither.
    auto* image = static_cast<UAnimatedImage*>(UImage::create(URect(), strip, 0x8, URect()));
    ASSERT_NE(image->getAnimation(), nullptr);
    EXPECT_EQ(image->getAnimation()->getFlags() & UAnimation::kRepeatMask, 1);
    EXPECT_EQ(image->getAnimationFlags(), uint32(UAnimatedImage::kAutoStart));
    image->open();
    EXPECT_TRUE(image->getAnimation()->isRunning());
    image->close();
    EXPECT_FALSE(image->getAnimation()->isRunning());

    // A bound value runs it: non-zero starts, zero stops.
    auto* value = new UIntValue(0, 1);
    image->setAnimationValue(value);
    // With auto start off, opening leaves the animation still, so the starts and stops that follow
    // can only come from the value.
    image->setAutoStart(false);
    image->attached(nullptr);
    image->open();
    EXPECT_FALSE(image->getAnimation()->isRunning());
    value->setValue(1);
    image->objectUpdated(value, 1);
    EXPECT_TRUE(image->getAnimation()->isRunning());
    value->setValue(0);
    image->objectUpdated(value, 1);
    EXPECT_FALSE(image->getAnimation()->isRunning());

    // "AnimationDone" reaches the receiver.
    Receiver receiver;
    image->setMessageReceiver(&receiver);
    FMessage done("AnimationDone");
    EXPECT_EQ(image->handleMessage(done), 1);
    EXPECT_EQ(receiver.ids, (std::vector<std::string>{"AnimationDone"}));
    // Balances the attached call above before the image is released.
    image->removed(nullptr);
    image->dropReference();
    value->dropReference();
    strip->dropReference();
    frames->dropReference();
    plain->dropReference();
}

}  // namespace
