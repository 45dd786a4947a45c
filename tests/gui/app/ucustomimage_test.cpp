// The customisable image: what a drag offers and a drop loads, refusing
// drags over foreign views; the scaled copy kept per size; the key of its
// place, the remembered file brought back and forgotten on a skin reset;
// and its making by UImage::create.
#include "gui/app/ucustomimage.h"

#include <gtest/gtest.h>

#include "containers/iptr.h"
#include "gui/app/dialogfixture.h"
#include "gui/app/ubaseview.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uscaledbitmap.h"
#include "gui/values/ustddatapackage.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "gui/views/uframe.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"
#include "storage/fnpath.h"
#include "support/nativepaths.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

class CustomImageTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        skin = new UDIBitmap(Point(50, 50), 24);
        skin->fill(UColor(0x00FF00u));
    }
    void TearDown() override {
        skin->dropReference();
        DialogFixture::TearDown();
    }
    PathPtr pictureFile(const std::string& name, uint32 rgb, int32 w, int32 h) {
        UDIBitmap bitmap(Point(w, h), 24);
        bitmap.fill(UColor(rgb));
        PathPtr path = nativePath(folder / name);
        EXPECT_TRUE(UDIBitmap::saveToFile(&bitmap, path.get(), false, nullptr));
        return path;
    }
    // A drag of the files, in order.
    static Held<UDragPack> dragOf(std::initializer_list<FNPath*> files) {
        auto* data = new UStdDataPackage;
        for (FNPath* file : files) data->addPath(static_cast<FNPath*>(file->clone()));
        return Held<UDragPack>(new UDragPack(static_cast<IDataSource*>(data), nullptr, 0));
    }
    static uint8 redOf(UBitmap* bitmap) { return bitmap->getRow(0)[1]; }

    UDIBitmap* skin = nullptr;
};

TEST_F(CustomImageTest, DropsLoadTheFirstPictureFileOfTheDrag) {
    UCustomImage image(URect(0, 0, 100, 100), skin, 0x10, "UCustomImage\\Test");
    ASSERT_TRUE(folder.write("notes.txt", "text"));
    ASSERT_TRUE(folder.write("broken.bmp", "BMxx"));
    PathPtr text = nativePath(folder / "notes.txt");
    PathPtr broken = nativePath(folder / "broken.bmp");
    PathPtr red = pictureFile("red.bmp", 0xFF0000, 30, 20);
    Point where(10, 10);

    Held<UDragPack> onlyText = dragOf({text.get()});
    EXPECT_FALSE(image.onDragEnter(where, onlyText.get()));
    EXPECT_EQ(image.onDrop(where, onlyText.get()), 0);

    // A file that does not read is still taken (2) but changes nothing.
    Held<UDragPack> damaged = dragOf({broken.get()});
    EXPECT_TRUE(image.onDragEnter(where, damaged.get()));
    EXPECT_EQ(image.onDrop(where, damaged.get()), 2);
    EXPECT_EQ(image.getCustomPath(), nullptr);
    EXPECT_EQ(image.getScaler()->getSource(), skin);

    Held<UDragPack> mixed = dragOf({text.get(), red.get()});
    EXPECT_TRUE(image.onDragEnter(where, mixed.get()));
    EXPECT_TRUE(image.onDragOver(where, mixed.get()));
    EXPECT_EQ(image.onDrop(where, mixed.get()), 2);
    ASSERT_NE(image.getCustomPath(), nullptr);
    EXPECT_EQ(KestrovanTest::posixOf(image.getCustomPath()), KestrovanTest::posixOf(red.get()));
    UBitmap* shown = image.getScaler()->getSource();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getWidth(), 30);
    EXPECT_EQ(redOf(shown), 255);
    EXPECT_EQ(image.getBitmap(), skin);  // the skin's bitmap stays the image's own

    // A copy shows the same picture, with the same key and mode.
    Held<UCustomImage> copy(static_cast<UCustomImage*>(image.clone()));
    EXPECT_EQ(copy->getScaler()->getSource(), shown);
    EXPECT_EQ(copy->getCustomPath(), image.getCustomPath());
    EXPECT_EQ(copy->getBitmap(), skin);
    EXPECT_EQ(text8(copy->getKey()), "UCustomImage\\Test");
    EXPECT_EQ(copy->getMode(), 0x10u);
}

TEST_F(CustomImageTest, RefusesDragsOverForeignViewsOnly) {
    UDesktop::instance();
    auto* window = new UWindow(URect(100, 100, 400, 300));
    auto* image = new UCustomImage(URect(0, 0, 300, 200), skin, 0x10, "UCustomImage\\Foreign");
    window->addView(image);
    auto* foreign = new UView(URect(10, 10, 40, 40), nullptr);
    auto* sibling = new UImage(URect(50, 10, 80, 40), skin);
    auto* frameView = new UFrame(URect(90, 10, 120, 40), 0);
    for (UView* child : {foreign, static_cast<UView*>(sibling), static_cast<UView*>(frameView)})
        image->addView(child);
    window->open();
    PathPtr red = pictureFile("red.bmp", 0xFF0000, 4, 4);
    Held<UDragPack> drag = dragOf({red.get()});
    struct Case {
        Point mouse;  // in the window
        bool accepted;
    } cases[] = {{Point(20, 20), false},
                 {Point(60, 20), true},
                 {Point(100, 20), true},
                 {Point(200, 150), true}};
    for (const Case& c : cases) {
        Point screen = c.mouse;
        window->localToScreenPoint(screen);
        platform.mouse = screen;
        EXPECT_EQ(image->onDragOver(c.mouse, drag.get()), c.accepted) << c.mouse.h;
        EXPECT_EQ(image->onDragEnter(c.mouse, drag.get()), c.accepted) << c.mouse.h;
    }
    window->closeWindow();  // drops the window
}

TEST_F(CustomImageTest, ScaledCopiesAreMadeOncePerSizeAndNotForTheNaturalSize) {
    UScaledBitmap scaler(skin, UPoint(50, 50));
    EXPECT_EQ(scaler.getScaledCopy(), skin);  // the natural size: no copy
    UBitmap* big = scaler.getScaled(UPoint(100, 100));
    ASSERT_NE(big, skin);
    EXPECT_EQ(big->getWidth(), 100);
    EXPECT_EQ(big->getRow(99)[2], 255);  // green, all over
    EXPECT_EQ(scaler.getScaled(UPoint(100, 100)), big);
    EXPECT_EQ(scaler.getScaled(UPoint(50, 50)), skin);

    // In the view: mode 0x11 draws the copy at the view's size, again the
    // same one on the next draw; mode 0x10 never makes one.
    UCustomImage scaled(URect(0, 0, 100, 100), skin, 0x11, "k");
    scaled.drawBackground(URect(0, 0, 100, 100));
    UBitmap* copy = scaled.getScaler()->getScaledCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWidth(), 100);
    scaled.drawBackground(URect(0, 0, 100, 100));
    EXPECT_EQ(scaled.getScaler()->getScaledCopy(), copy);
    UCustomImage natural(URect(0, 0, 100, 100), skin, 0x10, "k");
    natural.drawBackground(URect(0, 0, 100, 100));
    EXPECT_EQ(natural.getScaler()->getScaledCopy(), skin);
}

TEST_F(CustomImageTest, RemembersTheDroppedFileForItsPlaceAndForgetsItOnReset) {
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    PathPtr red = pictureFile("red.bmp", 0xFF0000, 10, 10);

    // The key: the class, then the base view's name (no skin is loaded).
    // Keys are built and files remembered as views come and go in an open
    // window.
    auto* window = new UWindow(URect(0, 0, 300, 300));
    auto* base = new UBaseView(URect(0, 0, 200, 200), 0, nullptr);
    base->setName("Main");
    window->addView(base);
    window->open();
    auto* image = new UCustomImage(URect(0, 0, 100, 100), skin, 0x10, nullptr);
    base->addView(image);  // a view taken out is the remover's again
    EXPECT_EQ(text8(image->getKey()), "UCustomImage\\Main");
    EXPECT_EQ(pool->getObject("UCustomImage\\Main", "Path", "FNPath", 0), nullptr);

    // Removing a view that shows the skin writes nothing; one that shows a
    // dropped picture writes its path.
    base->removeView(image);
    EXPECT_EQ(pool->getObject("UCustomImage\\Main", "Path", "FNPath", 0), nullptr);
    base->addView(image);
    Held<UDragPack> drag = dragOf({red.get()});
    ASSERT_EQ(image->onDrop(Point(1, 1), drag.get()), 2);
    base->removeView(image);
    auto* stored =
        static_cast<FNPath*>(pool->getObject("UCustomImage\\Main", "Path", "FNPath", 0));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(KestrovanTest::posixOf(stored), KestrovanTest::posixOf(red.get()));
    image->dropReference();

    // A new view in the same place shows the picture again.
    auto* again = new UCustomImage(URect(0, 0, 100, 100), skin, 0x10, nullptr);
    base->addView(again);
    ASSERT_NE(again->getCustomPath(), nullptr);
    EXPECT_EQ(redOf(again->getScaler()->getSource()), 255);

    // The skin's reset (its second notification) forgets it and shows the
    // skin's bitmap.
    EXPECT_TRUE(ISkinDependent::isRegistered(again));
    static_cast<ISkinDependent*>(again)->skinEvent();
    EXPECT_EQ(again->getCustomPath(), nullptr);
    EXPECT_EQ(again->getScaler()->getSource(), skin);
    EXPECT_EQ(pool->getObject("UCustomImage\\Main", "Path", "FNPath", 0), nullptr);

    // A key given at construction is kept.
    auto* keyed = new UCustomImage(URect(0, 0, 10, 10), skin, 0x10, "Own\\Key");
    base->addView(keyed);
    EXPECT_EQ(text8(keyed->getKey()), "Own\\Key");
    window->closeWindow();
}

TEST_F(CustomImageTest, ImageCreateMakesTheCustomisableKind) {
    Held<UImage> made(UImage::create(URect(0, 0, 20, 20), skin, 0x11, URect()));
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isOfClass("UCustomImage", false));
    EXPECT_TRUE(made->isOfClass("UImage", true));
    EXPECT_EQ(static_cast<UCustomImage*>(made.get())->getMode(), 0x11u);
    EXPECT_TRUE(ISkinDependent::isRegistered(static_cast<UCustomImage*>(made.get())));
    EXPECT_EQ(UImage::create(URect(0, 0, 20, 20), nullptr, 0x10, URect()), nullptr);
}

}  // namespace
