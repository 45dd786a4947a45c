// Image views of every kind and the alert icons in an X window: a plain
// image, a stretched and an aspect-keeping scaled image, a repeated image,
// the two tiled images, an animated film strip at its first frame, and the
// caution, stop and note icons; kept as "x11_images.png" in the build folder
// and checked on a few pixels of the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsx11backend.h"
#include "gui/graphics/uanimation.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/graphics/uiconbitmap.h"
#include "gui/standinwindow.h"
#include "gui/views/uimage.h"
#include "gui/views/uwindow.h"
#include "support/manualanimationtimers.h"
#include "x11display.h"
#include "x11pixels.h"

namespace Kestrovan {
namespace {

// A bitmap of one colour with a frame of another, two pixels wide.
UBitmap* framedBitmap(int32 w, int32 h, uint32 fill, uint32 frame) {
    auto* bitmap = new UBitmap(Point(w, h));
    bitmap->fill(UColor(frame));
    for (int32 y = 2; y < h - 2; y++)
        for (int32 x = 2; x < w - 2; x++) {
            uint8* p = bitmap->getRow(y) + x * 4;
            p[1] = uint8(fill >> 16), p[2] = uint8(fill >> 8), p[3] = uint8(fill);
        }
    bitmap->setChanged();
    return bitmap;
}

class ImageX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
    }
    void TearDown() override {
        if (backend)
            NSSetWindowBackend(nullptr);
    }
    // The window's list takes the new view's reference.
    UImage* add(UImage* image) {
        window.addView(image);
        return image;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UWindow window{URect(0, 0, 640, 300)};
};

TEST_F(ImageX11Test, ShowsEveryKindOfImageAndTheAlertIcons) {
    KestrovanTest::ManualAnimationTimers timers;
    StandInNativeWindow native(CGRectMake(100, 200, 640, 300));
    window.setNativeObject(&native);
    window.attachHeadless();

    const uint32 kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00C000, kBlack = 0x000000;
    UBitmap* red = framedBitmap(40, 40, kRed, kBlack);
    UBitmap* blue = framedBitmap(20, 10, kBlue, kBlue);
    UBitmap* wide = framedBitmap(40, 20, kGreen, kGreen);
    UBitmap* tile = framedBitmap(30, 20, kRed, kBlue);
    UBitmap* nine = framedBitmap(30, 30, kGreen, kBlack);
    UBitmap* frames = new UBitmap(Point(20, 40));
    frames->fill(UColor(kBlue));
    for (int32 y = 0; y < 20; y++)
        for (int32 x = 0; x < 20; x++) {
            uint8* p = frames->getRow(y) + x * 4;
            p[1] = 255, p[2] = 0, p[3] = 0;  // frame 0 red, frame 1 blue
        }
    frames->setChanged();
    auto* strip = new UFilmStrip(frames, 2, UFilmStrip::kVertical, 100, 0);

    UImage* images[] = {
        add(UImage::create(URect(10, 10, 0, 0), red, 0, URect())),
        add(UImage::create(URect(60, 10, 140, 50), blue, UImage::kScale, URect())),
        add(UImage::create(URect(150, 10, 230, 90), wide, UImage::kScale | UImage::kKeepAspect,
                           URect())),
        add(UImage::create(URect(240, 10, 340, 30), tile, UImage::kHRepeat, URect())),
        add(UImage::create(URect(350, 10, 450, 90), nine, UImage::kTiledMargin, URect(8, 8, 8, 8))),
        add(UImage::create(URect(460, 10, 560, 90), nine, UImage::kTiledBorder, URect(8, 8, 8, 8))),
        add(UImage::create(URect(10, 110, 40, 140), strip, UImage::kAnimate, URect())),
    };
    // The alert icons as alert boxes show them.
    UImage* icons[] = {
        add(UImage::createIconImage(URect(200, 110, 328, 238), UIconBitmap::kCaution)),
        add(UImage::createIconImage(URect(340, 110, 468, 238), UIconBitmap::kStop)),
        add(UImage::createIconImage(URect(480, 110, 608, 238), UIconBitmap::kNote))};
    auto* animated = static_cast<UAnimatedImage*>(images[6]);
    ASSERT_NE(animated->getAnimation(), nullptr);
    animated->getAnimation()->start();  // at its first frame
    app->updateWindows();
    for (UImage* image : images) EXPECT_TRUE(image->drawBackground(image->getLocalRect()));
    for (UImage* image : icons) EXPECT_TRUE(image->drawBackground(image->getLocalRect()));
    backend->sync();

    cairo_surface_t* shot = backend->screenshot(native.window);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_images.png";
    ASSERT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);

    // Plain: at natural size from the top-left, framed in black.
    EXPECT_EQ(pixelAt(png, 11, 11), kBlack);
    EXPECT_EQ(pixelAt(png, 30, 30), kRed);
    // Stretched over 80 x 40.
    EXPECT_EQ(pixelAt(png, 139, 49), kBlue);
    // Keeping the aspect: 80 x 40 in the middle of 80 x 80.
    EXPECT_NE(pixelAt(png, 190, 20), kGreen);
    EXPECT_EQ(pixelAt(png, 190, 50), kGreen);
    // Repeated: the copy at 270 starts with its frame, the last is cut at 340.
    EXPECT_EQ(pixelAt(png, 270, 20), kBlue);
    EXPECT_EQ(pixelAt(png, 285, 20), kRed);
    EXPECT_EQ(pixelAt(png, 339, 20), kRed);
    // Tiled: the corners keep their frame; the middle is filled only in the
    // margin kind.
    EXPECT_EQ(pixelAt(png, 350, 10), kBlack);
    EXPECT_EQ(pixelAt(png, 449, 89), kBlack);
    EXPECT_EQ(pixelAt(png, 400, 50), kGreen);
    EXPECT_EQ(pixelAt(png, 460, 10), kBlack);
    EXPECT_NE(pixelAt(png, 510, 50), kGreen);
    EXPECT_EQ(pixelAt(png, 465, 50), kGreen);
    // The film strip's first frame, centred.
    EXPECT_EQ(pixelAt(png, 25, 125), kRed);
    // The icons: yellow caution, red stop, blue note.
    uint32_t caut = pixelAt(png, 264, 200), stopColour = pixelAt(png, 404, 150),
             noteColour = pixelAt(png, 544, 130);
    EXPECT_GT(caut >> 16 & 0xff, 200u);
    EXPECT_GT(caut >> 8 & 0xff, 150u);
    EXPECT_LT(caut & 0xff, 60u);
    EXPECT_GT(stopColour >> 16 & 0xff, 180u);
    EXPECT_LT(stopColour >> 8 & 0xff, 60u);
    EXPECT_GT(noteColour & 0xff, 180u);
    EXPECT_LT(noteColour >> 16 & 0xff, 80u);
    cairo_surface_destroy(png);

    // Its timer is one of this test's: ended while they are there.
    animated->getAnimation()->stop();
    window.removeAllViews();
    for (UBitmap* b : {red, blue, wide, tile, nine, frames}) b->dropReference();
    strip->dropReference();
}

}  // namespace
}  // namespace Kestrovan
