// A text editor window on a real X server, driven through XTest: a click
// gives the editor the focus, typed keys become two lines of text, a drag
// selects a word, a search selects the next match and the key bound to
// "Edit"/"Undo" takes the typing back. Kept as "x11_text_editor.png" in the
// build folder and checked on a few pixels of the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsscrollview.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "edit/commands/gcommandmanager.h"
#include "frame/mac/cocoatexteditor.h"
#include "frame/mac/cocoawindow.h"
#include "gui/app/utexteditorwindows.h"
#include "gui/controls/utexteditorview.h"
#include "gui/views/uscheme.h"
#include "storage/ualert.h"
#include "x11display.h"
#include "x11pixels.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Kestrovan {
namespace {

class TextEditorX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(display(), &event, &error, &major, &minor));
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        UpdateHandler::instance(true);
        setPlatformWindowMaker(createCocoaPlatformWindow);
    }
    void TearDown() override {
        setPlatformWindowMaker(nullptr);
        UScheme::mainScheme = saved;
        UScheme::overrideScheme = nullptr;
        if (backend)
            NSSetWindowBackend(nullptr);
    }
    Display* display() { return backend->display(); }
    void pump() {
        backend->sync();
        while (NSEvent* e = app->nextEventMatchingMask(NSAnyEventMask,
                                                       NSDate::dateWithTimeIntervalSinceNow(0.15),
                                                       NSDefaultRunLoopMode, true))
            app->sendEvent(e);
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        if (nsWindow)
            nsWindow->displayIfNeeded();
        backend->sync();
    }
    void key(KeySym symbol, bool down) {
        XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), symbol), down, CurrentTime);
    }
    void tap(KeySym symbol, KeySym modifier = NoSymbol) {
        if (modifier != NoSymbol)
            key(modifier, true);
        key(symbol, true);
        key(symbol, false);
        if (modifier != NoSymbol)
            key(modifier, false);
    }
    void typeText(const char* text) {
        for (const char* c = text; *c; c++) {
            if (*c == ' ')
                tap(XK_space);
            else if (*c == '\n')
                tap(XK_Return);
            else
                tap(XStringToKeysym(std::string(1, *c).c_str()));
        }
        pump();
    }
    // Window coordinates to the X screen.
    void pointerTo(double x, double y) {
        ::Window child;
        int left = 0, top = 0;
        XTranslateCoordinates(display(), backend->xwindow(nsWindow), DefaultRootWindow(display()),
                              0, 0, &left, &top, &child);
        XTestFakeMotionEvent(display(), DefaultScreen(display()), left + int(x), top + int(y),
                             CurrentTime);
    }
    // A point of the text view (own coordinates) in window coordinates.
    NSPoint inWindow(NSView* view, NSPoint p) {
        NSPoint base = view->convertPointToBase(p);
        return {base.x, nsWindow->contentView()->frame().size.height - base.y};
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    USystemScheme scheme;
    UScheme* saved = nullptr;
    NSWindow* nsWindow = nullptr;
};

TEST_F(TextEditorX11Test, TypesSelectsFindsAndUndoesAsTheScreenshotShows) {
    GCommandManager* commands = GCommandManager::instance();
    ASSERT_NE(commands, nullptr);
    commands->setClosed(false);
    commands->registerCommand("Edit", "Undo");
    const UKeyCode undoKey(u'z', 0, UKeyCode::kCommand);
    commands->removeKeyCommand(undoKey);
    ASSERT_TRUE(commands->addKeyCommand("Edit", "Undo", undoKey));

    auto* buffer = new UTextEditorBuffer(1);
    auto* window =
        new UTextEditorWindow(URect(120, 140, 520, 400), u"Notes", buffer,
                              UTextEditorView::kBorder | UTextEditorView::kWordWrap, nullptr);
    ASSERT_TRUE(window->open());
    nsWindow = static_cast<NSWindow*>(window->getNativeWindow());
    ASSERT_NE(nsWindow, nullptr);
    UTextEditorView* view = window->getEditor();
    IPlatformControl* made = view->getNativeControl();
    FObject* object = made ? FObject::unknownToObject(made) : nullptr;
    ASSERT_NE(object, nullptr);
    object->dropReference();
    auto* editor = dynamic_cast<CocoaTextEditor*>(object);
    ASSERT_NE(editor, nullptr);
    NSTextView* text = editor->getTextView();
    pump();

    // A click into the editor, then typing.
    NSPoint inside = inWindow(text, {60, 10});
    pointerTo(inside.x, inside.y);
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    pump();
    EXPECT_TRUE(view->hasFocus());
    ASSERT_EQ(nsWindow->firstResponder(), text);
    typeText("hello world\nsecond line with world");
    EXPECT_EQ(text->string(), u"hello world\nsecond line with world");

    // A drag from the start over the first word selects it.
    NSRect first = text->lineRectForCharacterIndex(0);
    NSRect fifth = text->lineRectForCharacterIndex(5);
    NSPoint from = inWindow(text, {first.origin.x, first.origin.y + first.size.height / 2});
    NSPoint to = inWindow(text, {fifth.origin.x, fifth.origin.y + fifth.size.height / 2});
    pointerTo(from.x, from.y);
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    pump();
    pointerTo((from.x + to.x) / 2, to.y);
    pointerTo(to.x, to.y);
    pump();
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    pump();
    int32 start = -1, end = -1;
    view->getSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5) << "hello";

    // Find goes on from the selection to the next "world", then to the one
    // on the second line.
    view->find(u"WORLD", 0);
    view->getSelection(start, end);
    EXPECT_EQ(start, 6);
    EXPECT_TRUE(view->findNext());
    view->getSelection(start, end);
    EXPECT_EQ(start, 29);
    EXPECT_EQ(end, 34);
    pump();

    cairo_surface_t* shot = backend->screenshot(nsWindow);
    ASSERT_NE(shot, nullptr);
    const std::string name = std::string(SCREENSHOT_FOLDER) + "/x11_text_editor.png";
    ASSERT_EQ(cairo_surface_write_to_png(shot, name.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    cairo_surface_t* png = cairo_image_surface_create_from_png(name.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    // The match on the second line is highlighted, the first line is inked
    // on white, and the border is drawn.
    NSRect match = text->lineRectForCharacterIndex(31);
    NSPoint lit = inWindow(text, {match.origin.x, match.origin.y + 2});
    int highlighted = 0, inked = 0, white = 0;
    for (int dx = -6; dx <= 6; dx++)
        highlighted += near(pixelAt(png, int(lit.x) + dx, int(lit.y)), 0xB3D1FF);
    EXPECT_GT(highlighted, 6) << "selection highlight";
    NSPoint line = inWindow(text, {0, first.origin.y});
    for (int y = int(line.y); y < int(line.y + first.size.height); y++)
        for (int x = int(line.x); x < int(line.x) + 80; x++) {
            inked += dark(pixelAt(png, x, y));
            white += near(pixelAt(png, x, y), 0xFFFFFF);
        }
    EXPECT_GT(inked, 20) << "typed text";
    EXPECT_GT(white, 200) << "the editor's white background";
    NSPoint corner = inWindow(editor->getScrollView(), {0, 0});
    EXPECT_TRUE(dark(pixelAt(png, int(corner.x), int(corner.y) + 20))) << "the line border";
    cairo_surface_destroy(png);

    // The undo key takes the whole run of typing back.
    tap(XK_z, XK_Control_L);
    pump();
    EXPECT_EQ(text->string(), u"");
    view->updateValue();
    EXPECT_EQ(buffer->getUsedSize(), 0u);

    commands->removeKeyCommand(undoKey);
    window->closeWindow();
    buffer->dropReference();
}

}  // namespace
}  // namespace Kestrovan
