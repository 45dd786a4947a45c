// A window whose background brush is a picture shows the picture tiled over
// its whole content on X: each 8 x 8 tile a red quarter in blue. A click in
// the window leaves the tiles as they were (the background is laid again in
// every drawing pass). The screenshot is kept as
// "x11_pattern_background.png" in the build folder.
#include "cocoawindowfixture.h"
#include "gui/graphics/ubitmap.h"
#include "x11pixels.h"

namespace Kestrovan {
namespace {

constexpr int32 kTile = 8;

// 8 x 8: the top-left 4 x 4 red, the rest blue.
UBitmap* tilePicture() {
    auto* tile = new UBitmap(Point(kTile, kTile));
    tile->fill(UColor(Rgb::kBlue));
    for (int32 v = 0; v < kTile / 2; v++)
        for (int32 h = 0; h < kTile / 2; h++) {
            uint8* p = tile->getRow(v) + h * 4;
            p[1] = 0xFF, p[2] = 0, p[3] = 0;
        }
    tile->setChanged();
    return tile;
}

class WindowBackgroundX11Test : public CocoaWindowX11Test {
protected:
    WindowBackgroundX11Test() : CocoaWindowX11Test(URect(240, 180, 400, 300), "pattern") {}

    // The red and the blue pixels of a 32 x 32 square of the screenshot.
    void count(cairo_surface_t* shot, int left, int top, int& red, int& blue) {
        red = blue = 0;
        for (int y = top; y < top + 32; y++)
            for (int x = left; x < left + 32; x++) {
                const uint32_t pixel = pixelAt(shot, x, y);
                red += near(pixel, Rgb::kRed);
                blue += near(pixel, Rgb::kBlue);
            }
    }
};

TEST_F(WindowBackgroundX11Test, APictureBrushTilesTheWholeBackground) {
    UBitmap* tile = tilePicture();
    window->setBackgroundColor(UBrush(tile));
    tile->dropReference();
    ASSERT_TRUE(window->open());
    cairo_surface_t* shot = shoot("x11_pattern_background.png");
    ASSERT_NE(shot, nullptr);
    // Anywhere in the window a quarter of each tile is red; the tiles repeat
    // along both axes.
    int red = 0, blue = 0;
    for (const auto& at : {std::pair{8, 8}, std::pair{100, 60}}) {
        count(shot, at.first, at.second, red, blue);
        EXPECT_EQ(red, 256) << at.first << "," << at.second;
        EXPECT_EQ(blue, 768) << at.first << "," << at.second;
    }
    for (int x = 8; x < 40; x++)
        EXPECT_EQ(pixelAt(shot, x, 20), pixelAt(shot, x + kTile, 20 + kTile)) << x;
    cairo_surface_destroy(shot);

    // A click through XTest, then a full drawing pass: the same tiles.
    ::Window child;
    int ox = 0, oy = 0;
    XTranslateCoordinates(backend->display(), backend->xwindow(nativeWindow()),
                          DefaultRootWindow(backend->display()), 0, 0, &ox, &oy, &child);
    click(backend->display(), ox + 50, oy + 50);
    pump(nativeWindow());
    nativeWindow()->display();
    cairo_surface_t* again = shoot("x11_pattern_background_again.png");
    ASSERT_NE(again, nullptr);
    count(again, 100, 60, red, blue);
    EXPECT_EQ(red, 256);
    EXPECT_EQ(blue, 768);
    cairo_surface_destroy(again);
}

}  // namespace
}  // namespace Kestrovan
