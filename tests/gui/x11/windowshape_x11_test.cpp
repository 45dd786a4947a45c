// A template whose background picture has a mask colour opens as a shaped
// window on X: over a plain X window of a known colour, the screen shows
// the picture where it is not of the mask colour and the window beneath
// everywhere else. The screenshot is kept as "x11_shaped_window.png" in the
// build folder.
#include <chrono>
#include <string>

#include "cocoawindowfixture.h"
#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/udibitmap.h"
#include "gui/values/fcontroller.h"
#include "x11pixels.h"
#include "x11screen.h"

namespace Kestrovan {
namespace {

constexpr uint32_t kBeneath = 0x20c040;  // the plain X window underneath
constexpr uint32_t kInside = 0x2040c0;   // the picture's own colour
constexpr int32 kWidth = 80, kHeight = 60;

class NoValues : public FController {
public:
    UValue* getValue(const char*) override { return nullptr; }
};

// The mask colour (magenta) around a disc of radius 25 in the middle.
UDIBitmap* discPicture() {
    auto* picture = new UDIBitmap(Point(kWidth, kHeight), 32);
    for (int32 v = 0; v < kHeight; v++)
        for (int32 h = 0; h < kWidth; h++) {
            const int32 dx = h - kWidth / 2, dy = v - kHeight / 2;
            const bool inside = dx * dx + dy * dy <= 25 * 25;
            uint8* p = picture->getRow(v) + h * 4;
            p[0] = 255;
            p[1] = inside ? uint8(kInside >> 16) : 0xFF;
            p[2] = inside ? uint8(kInside >> 8) : 0x00;
            p[3] = inside ? uint8(kInside) : 0xFF;
        }
    picture->setChanged();
    return picture;
}

class WindowShapeX11Test : public CocoaWindowX11Test {
protected:
    WindowShapeX11Test()
        : CocoaWindowX11Test(URect(200, 150, 200 + kWidth, 150 + kHeight), "shaped") {}
    void SetUp() override {
        CocoaWindowX11Test::SetUp();
        previousWizard = UIWizard::setCurrentWizard(&wizard);
    }
    void TearDown() override {
        CocoaWindowX11Test::TearDown();
        UIWizard::setCurrentWizard(previousWizard);
    }

    NoValues values;
    UIWizard wizard;
    UIWizard* previousWizard = nullptr;
};

TEST_F(WindowShapeX11Test, AMaskedBackgroundShowsWhatLiesBeneathOutsideItsPicture) {
    Display* display = backend->display();
    const int x = frame.left, y = frame.top;
    // The plain window beneath, larger than the shaped one.
    XSetWindowAttributes plain{};
    plain.override_redirect = True;
    plain.background_pixel = kBeneath;
    ::Window beneath = XCreateWindow(display, DefaultRootWindow(display), x - 20, y - 20,
                                     kWidth + 40, kHeight + 40, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &plain);
    XMapWindow(display, beneath);
    XSync(display, False);

    wizard.addDescription(
        "<skin><resources><bitmap name=\"disc\" path=\"disc.png\" mask=\"#FF00FF\"/>"
        "</resources><templates><template name=\"Shaped\" background=\"disc\"/>"
        "</templates></skin>");
    UDIBitmap* picture = discPicture();
    static_cast<FBitmapNode*>(wizard.getDescription()->findBitmapNode("disc"))
        ->setBitmapObject(picture);
    picture->dropReference();
    UView* view = wizard.createView("Shaped", &values, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getFrame(), URect(0, 0, kWidth, kHeight));

    window->addView(view);
    ASSERT_TRUE(window->open());
    NSWindow* ns = nativeWindow();
    ASSERT_NE(ns, nullptr);
    EXPECT_FALSE(ns->shape().empty()) << "the template's outline reached the window";
    int rootX = 0, rootY = 0;
    ::Window child;
    XTranslateCoordinates(display, backend->xwindow(ns), DefaultRootWindow(display), 0, 0, &rootX,
                          &rootY, &child);

    // Waits until the picture has reached the screen (or a bound only a
    // fault reaches).
    cairo_surface_t* shot = nullptr;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        window->updateNow();
        pump(ns, 0.05);
        if (shot)
            cairo_surface_destroy(shot);
        shot = grabScreen(display, rootX, rootY, kWidth, kHeight);
        ASSERT_NE(shot, nullptr);
    } while (!near(pixelAt(shot, kWidth / 2, kHeight / 2), kInside, 8) &&
             std::chrono::steady_clock::now() < until);
    save(shot, "x11_shaped_window.png");

    struct Probe {
        int x, y;
        uint32_t colour;
    } probes[] = {
        {kWidth / 2, kHeight / 2, kInside},      {kWidth / 2 - 20, kHeight / 2, kInside},
        {kWidth / 2, kHeight / 2 + 20, kInside}, {2, 2, kBeneath},
        {kWidth - 3, kHeight - 3, kBeneath},     {kWidth / 2 + 22, kHeight / 2 - 18, kBeneath}};
    for (const Probe& p : probes)
        EXPECT_TRUE(near(pixelAt(shot, p.x, p.y), p.colour, 8))
            << p.x << "," << p.y << ": " << std::hex << pixelAt(shot, p.x, p.y) << " not "
            << p.colour;
    cairo_surface_destroy(shot);
    XDestroyWindow(display, beneath);
    XSync(display, False);
}

}  // namespace
}  // namespace Kestrovan
