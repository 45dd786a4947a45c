// The uploader's window made by its own controller, with the loader device in
// the studio, shown in a framework window on X: the two port menus show "Not
// Connected" left in their fields, Upload is disabled until a valid firmware
// file is chosen and enabled afterwards. Screenshots before and after the
// choice are kept as "x11_uploader_window_before.png" and
// "x11_uploader_window_after.png" in the build folder; the Upload button's
// pixels differ between the two.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/ppulsarbrickloadersetup.h"
#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "devices/pportregistry.h"
#include "devices/ppulsarbrickloader.h"
#include "devices/pstudio.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/ucheckbox.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextbutton.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/popups/uoptionmenu.h"
#include "gui/values/uvaluecontainer.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/firmwarefiles.h"
#include "support/viewtree.h"
#include "x11display.h"
#include "x11pixels.h"

namespace Kestrovan {
namespace {

using KestrovanTest::collect;
using KestrovanTest::inWindow;

using KestrovanTest::FirmwareFile;

class UploaderWindowX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
    }
    void TearDown() override {
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }
    cairo_surface_t* shoot(UWindow* window, const char* name) {
        // The values' changes reach the controls as the main thread's idle
        // pass delivers them.
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        window->updateNow();
        pump();
        backend->sync();
        cairo_surface_t* shot =
            backend->screenshot(static_cast<NSWindow*>(window->getNativeWindow()));
        if (shot)
            cairo_surface_write_to_png(shot, (std::string(SCREENSHOT_FOLDER) + "/" + name).c_str());
        return shot;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
};

TEST_F(UploaderWindowX11Test, UploadIsEnabledOnlyOnceAValidFileIsChosen) {
    // With its colours and fonts, as the application's start activates it:
    // without them the labels draw in the bare scheme's near-white.
    auto* scheme = new USystemScheme;
    scheme->initColors();
    scheme->initFonts();
    UScheme* savedScheme = UScheme::mainScheme;
    UScheme::mainScheme = scheme;
    UCheckBoxBase::registerSchemeControls();
    {
        PPortRegistry registry;
        auto* studio = new PStudio;
        studio->addDevice(new PPulsarbrickLoader, 0x80);
        auto* controller = new PPulsarbrickLoaderSetup;
        auto* wizard = new UIWizard;
        wizard->addDescription(kPulsarbrickLoaderSetupText);
        UView* view = wizard->createView("PulsarbrickLoaderSetup", controller, nullptr);
        ASSERT_NE(view, nullptr);
        const URect& size = view->getFrame();
        auto* window = new UWindow(URect(60, 60, 60 + size.getWidth(), 60 + size.getHeight()),
                                   "uploader", UWindow::kPanelStyle);
        window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
        window->addView(view);
        ASSERT_TRUE(window->open());

        std::vector<UView*> all;
        collect(view, all);
        std::vector<UOptionMenu*> menus;
        UTextButton* upload = nullptr;
        UValue* uploadValue = controller->getValue("uploadPulsarbrickFirmware");
        for (UView* each : all) {
            if (auto* menu = dynamic_cast<UOptionMenu*>(each))
                menus.push_back(menu);
            if (auto* button = dynamic_cast<UTextButton*>(each);
                button && button->getValue() == uploadValue)
                upload = button;
        }
        ASSERT_EQ(menus.size(), 2u);
        for (UOptionMenu* menu : menus) {
            String shown;
            menu->getValue()->toString(shown);
            EXPECT_EQ(std::string(shown.chars8()), "Not Connected");
        }
        ASSERT_NE(upload, nullptr);
        EXPECT_FALSE(uploadValue->isEnabled());
        // Each port menu's title lies beside its field and arrow, never
        // under them, inside the menu's frame and wide enough for its text.
        for (UOptionMenu* menu : menus) {
            String title(menu->getTitle());
            SCOPED_TRACE(title.chars8());
            URect titleRect = menu->getTitleRect();
            URect arrow = menu->getArrowRect();
            ASSERT_FALSE(arrow.isEmpty());
            EXPECT_GE(titleRect.left, arrow.right);
            EXPECT_GE(titleRect.left, menu->getBounds().right);
            EXPECT_LE(titleRect.right, menu->getFrame().getWidth());
            EXPECT_GE(
                titleRect.getWidth(),
                measureStringWidth(UFont(UScheme::mainScheme->getFont(UScheme::findFont("label"))),
                                   menu->getTitle()));
        }
        // Every label's text fits its frame, so it never runs into the field
        // beside it.
        for (UView* each : all)
            if (auto* label = dynamic_cast<ULabel*>(each); label && label->getTitle()) {
                String title(label->getTitle());
                EXPECT_LE(measureStringWidth(label->getFont(), label->getTitle()),
                          label->getFrame().getWidth())
                    << title.chars8();
            }
        cairo_surface_t* before = shoot(window, "x11_uploader_window_before.png");
        ASSERT_NE(before, nullptr);
        // The menus' texts are dark on their light fields, and stand left
        // in them, 5 pixels in.
        for (UOptionMenu* menu : menus) {
            Point corner(0, 0);
            menu->localToWindow(corner);
            int inked = 0;
            for (int32 v = 0; v < menu->getHeight(); v++)
                for (int32 h = 0; h < menu->getWidth(); h++)
                    inked += dark(pixelAt(before, corner.h + h, corner.v + v));
            EXPECT_GT(inked, 20);
            const URect field = menu->getBounds();
            int32 firstInk = -1;
            for (int32 h = field.left; h < field.right && firstInk < 0; h++)
                for (int32 v = field.top; v < field.bottom; v++)
                    if (dark(pixelAt(before, corner.h + h, corner.v + v))) {
                        firstInk = h - field.left;
                        break;
                    }
            // The glyphs' smoothing may darken the pixel before the inset.
            EXPECT_GE(firstInk, 4);
            EXPECT_LE(firstInk, 8) << "the text starts at the field's left, not centred";
        }

        char pattern[] = "/tmp/uploaderwindowXXXXXX";
        std::string folder = mkdtemp(pattern);
        std::string path = folder + "/both.chf";
        ASSERT_TRUE(
            FirmwareFile::complete(FirmwareFile::pattern(15, 1), FirmwareFile::pattern(4, 2))
                .write(path));
        String text(path.c_str());
        text.widen(0);
        controller->getValues()->setTextOf(PPulsarbrickLoaderSetup::kPathTag, text.chars16(), true);
        EXPECT_TRUE(uploadValue->isEnabled());
        cairo_surface_t* after = shoot(window, "x11_uploader_window_after.png");
        ASSERT_NE(after, nullptr);

        // The button's look changed with its enabling.
        Point at(0, 0);
        upload->localToWindow(at);
        int changed = 0;
        for (int32 v = 0; v < upload->getHeight(); v++)
            for (int32 h = 0; h < upload->getWidth(); h++)
                if (pixelAt(before, at.h + h, at.v + v) != pixelAt(after, at.h + h, at.v + v))
                    changed++;
        EXPECT_GT(changed, 10);
        EXPECT_EQ(pixelAt(after, 2, 2), 0xffffffu);

        cairo_surface_destroy(before);
        cairo_surface_destroy(after);
        window->closeWindow();
        wizard->dropReference();
        controller->dropReference();
        studio->shutdown();
        studio->removeAllDevices();
        studio->dropReference();
        std::system(("rm -rf " + folder).c_str());
    }
    UScheme::mainScheme = savedScheme;
    scheme->dropReference();
}

}  // namespace
}  // namespace Kestrovan
