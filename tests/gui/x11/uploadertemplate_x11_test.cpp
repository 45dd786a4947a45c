// The uploader window's template built by the view builder and shown in a
// framework window on X: the separator lines in their grey, the labels'
// texts, the window's background around them. A click through XTest on the
// "Quit" button's place reaches the window. The screenshot is kept as
// "x11_uploader_template.png" in the build folder.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/ucheckbox.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextbutton.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/nodesupport.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/fcontroller.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/viewtree.h"
#include "x11display.h"
#include "x11pixels.h"

// Xlib after the test framework: its macros (None, Bool) would break it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

using KestrovanTest::collect;
using KestrovanTest::inWindow;

// Stands in for the uploader's real controller: the builder asks it by name for the values to bind
// and for the views it cannot make itself. It keeps one reference to each value in the map until
// it is destroyed.
class UploaderController : public FController {
    FCLASS(UploaderController, FController)

public:
    UploaderController() {
        for (const char* name : {"qortaCoreVersion", "qortaSoftwareVersion", "qortaHardwareVersion",
                                 "firmwareFileDate", "firmwareSoftwareVersion",
                                 "firmwareHardwareVersion", "firmwareUploadStatus"})
            values[name] = new UStringValue(u"1.00");
        // Each of these runs from 0 to 1, so it works as an on/off switch.
        for (const char* name : {"firmwareUploadStatusVisible", "verifyPulsarbrick",
                                 "uploadPulsarbrickFirmware", "quit"})
            values[name] = new UIntValue(0, 1);
    }
    ~UploaderController() override {
        for (auto& [name, value] : values) value->dropReference();
    }
    // A null name is replaced before the lookup, since a std::string key cannot be made from a
    // null pointer. Unknown names give null.
    UValue* getValue(const char* name) override {
        auto found = values.find(name ? name : "");
        return found == values.end() ? nullptr : found->second;
    }
    // Only the two selector elements get a view here, a plain one of 350 by 20 that takes up their
    // place. Null for the rest leaves them to the builder.
    UView* createView(FTagNode* element) override {
        std::string name = KestrovanTest::text8(element->name);
        if (name != "midiPortSelector" && name != "pathSelector")
            return nullptr;
        return new UView(URect(0, 0, 350, 20), nullptr);
    }
    std::map<std::string, UValue*> values;
};

// Turns a point in the view's own coordinates into window coordinates; localToWindow changes the
// point in place. The click and the screenshot's pixels both use the result.
Point inWindow(UView* view, int32 h, int32 v) {
    Point p(h, v);
    view->localToWindow(p);
    return p;
}

class UploaderTemplateX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        // Events left in the queue by an earlier test would otherwise be handled by this one's
        // pump.
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
    }
    // The backend may still be null here if no display was opened. Otherwise it is unhooked before
    // the fixture's unique_ptr destroys it, so no dangling pointer stays installed.
    void TearDown() override {
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // The deadline is taken anew for each event, so this returns only after a whole quiet period:
    // with 0.3, three quick events are sent on and then 0.3 seconds pass without a fourth.
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }

    // Declared first so that it is destroyed last, after the backend.
    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
};

TEST_F(UploaderTemplateX11Test, TheBuiltTemplateIsDrawnInAWindow) {
    // The system scheme, as the program draws with it.
    auto* scheme = new USystemScheme;
    // The main scheme is global, so the old one is kept and put back at the end.
    UScheme* savedScheme = UScheme::mainScheme;
    UScheme::mainScheme = scheme;
    UCheckBoxBase::registerSchemeControls();
    std::string xml = KestrovanTest::checkoutFile("app/resources/pulsarbrickloadersetup.xml");
    ASSERT_FALSE(xml.empty());
    UploaderController controller;
    UIWizard wizard;
    wizard.addDescription(xml.c_str());
    UView* view = wizard.createView("PulsarbrickLoaderSetup", &controller, nullptr);
    ASSERT_NE(view, nullptr);
    const URect& size = view->getFrame();

    // The rectangle takes edges, not a size: a view of 400 by 300 gives 60, 60, 460, 360.
    auto* window = new UWindow(URect(60, 60, 60 + size.getWidth(), 60 + size.getHeight()),
                               "uploader", UWindow::kPanelStyle);
    window->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
    window->addView(view);
    ASSERT_TRUE(window->open());
    window->updateNow();
    pump();

    std::vector<UView*> all;
    collect(view, all);
    std::vector<UFrame*> lines;
    std::vector<ULabel*> labels;
    UTextButton* quit = nullptr;
    for (UView* each : all) {
        if (auto* frame = dynamic_cast<UFrame*>(each); frame && frame->getStyle() == -1)
            lines.push_back(frame);
        if (auto* label = dynamic_cast<ULabel*>(each))
            labels.push_back(label);
        // The button is recognised by the value it is bound to, the very pointer the controller
        // handed out, so its title does not matter.
        if (auto* button = dynamic_cast<UTextButton*>(each);
            button && button->getValue() == controller.values["quit"])
            quit = button;
    }
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(labels.size(), 6u);
    ASSERT_NE(quit, nullptr);

    // A click on the Quit button's place reaches the window through X.
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    ::Window child;
    int x = 0, y = 0;
    // XTest moves the pointer in screen coordinates, so the window's actual origin on the root
    // window is asked for instead of assuming 60, 60.
    XTranslateCoordinates(backend->display(), backend->xwindow(ns),
                          DefaultRootWindow(backend->display()), 0, 0, &x, &y, &child);
    Point button = inWindow(quit, quit->getWidth() / 2, quit->getHeight() / 2);
    XTestFakeMotionEvent(backend->display(), -1, x + button.h, y + button.v, CurrentTime);
    XTestFakeButtonEvent(backend->display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(backend->display(), 1, False, CurrentTime);
    pump();
    window->updateNow();
    pump();

    backend->sync();
    cairo_surface_t* shot = backend->screenshot(ns);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_uploader_template.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);

    for (UFrame* line : lines) {
        // Samples the middle of the line's top row.
        Point middle = inWindow(line, line->getWidth() / 2, 0);
        EXPECT_TRUE(near(pixelAt(shot, middle.h, middle.v), 0x808080))
            << std::hex << pixelAt(shot, middle.h, middle.v);
    }
    // Every label inside the 'font' elements drew dark text inside its
    // frame (the font's colour).
    int fonted = 0;
    for (ULabel* label : labels) {
        // Labels with font style 0 are passed over; of the six found, four must remain.
        if (label->getFont().getStyle() == 0)
            continue;
        fonted++;
        Point at = inWindow(label, 0, 0);
        int darkPixels = 0;
        for (int32 v = 0; v < label->getHeight(); v++)
            for (int32 h = 0; h < label->getWidth(); h++)
                if (dark(pixelAt(shot, at.h + h, at.v + v)))
                    darkPixels++;
        EXPECT_GT(darkPixels, 10) << KestrovanTest::text8(String(label->getTitle()));
    }
    // Without this count the loop would pass even if it had skipped every label.
    EXPECT_EQ(fonted, 4);
    EXPECT_EQ(pixelAt(shot, 2, 2), 0xffffffu);
    cairo_surface_destroy(shot);
    // Closed while the controller still lives, because the built view is bound to its values.
    window->closeWindow();
    // Restored before the reference is dropped, so the global never points to a released scheme.
    UScheme::mainScheme = savedScheme;
    scheme->dropReference();
}

}  // namespace
}  // namespace Kestrovan
