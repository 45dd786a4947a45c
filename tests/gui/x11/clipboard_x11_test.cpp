// The clipboard as the X CLIPBOARD selection, against a second X client:
// text copied in the framework is pasted by the other client, and text and
// a file list that the other client holds are read by the framework.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "appkit/nspasteboard.h"
#include "appkit/nsx11backend.h"
#include "appkit/nsx11clipboard.h"
#include "gui/controls/uplatformcheckbox.h"
#include "gui/controls/utextview.h"
#include "storage/fnpath.h"
#include "storage/fpath.h"
#include "x11display.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace Kestrovan;

namespace {

std::string utf8(const String& text) {
    String narrow(text);
    narrow.narrow(65001);
    return std::string(narrow.chars8(), size_t(narrow.length()));
}

// The other program: its own connection and window.
struct OtherClient {
    OtherClient() {
        display = XOpenDisplay(nullptr);
        if (display)
            window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    }
    ~OtherClient() {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    Display* display = nullptr;
    Window window = 0;
};

class ClipboardX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
    }
    void TearDown() override {
        if (backend)
            NSSetWindowBackend(nullptr);
    }
    std::unique_ptr<NSX11Backend> backend;
};

TEST_F(ClipboardX11Test, TextCopiedHereIsPastedByAnotherClient) {
    ASSERT_TRUE(UTextViewServices::copyText(u"Grüße from the framework"));
    OtherClient other;
    ASSERT_NE(other.display, nullptr);
    auto ask = [&](const char* target) -> std::string {
        Atom into = other.atom("PASTED");
        XConvertSelection(other.display, other.atom("CLIPBOARD"), other.atom(target), into,
                          other.window, CurrentTime);
        XFlush(other.display);
        XEvent event;
        for (int i = 0; i < 400; i++) {
            backend->pollEvents();  // the framework answers the request
            if (XCheckTypedWindowEvent(other.display, other.window, SelectionNotify, &event)) {
                if (event.xselection.property == None)
                    return "<refused>";
                Atom type;
                int format;
                unsigned long count, after;
                unsigned char* bytes = nullptr;
                XGetWindowProperty(other.display, other.window, into, 0, 1 << 20, True,
                                   AnyPropertyType, &type, &format, &count, &after, &bytes);
                std::string result;
                if (format == 32) {
                    for (unsigned long k = 0; k < count; k++) {
                        char* name = XGetAtomName(other.display, reinterpret_cast<Atom*>(bytes)[k]);
                        result += std::string(result.empty() ? "" : " ") + name;
                        XFree(name);
                    }
                } else {
                    result.assign(reinterpret_cast<char*>(bytes), count);
                }
                if (bytes)
                    XFree(bytes);
                return result;
            }
            usleep(5000);
        }
        return "<no answer>";
    };
    EXPECT_EQ(ask("TARGETS"), "TARGETS UTF8_STRING text/plain;charset=utf-8");
    EXPECT_EQ(ask("UTF8_STRING"), "Grüße from the framework");
    EXPECT_EQ(ask("image/tiff"), "<refused>") << "a type that was not declared";
}

TEST_F(ClipboardX11Test, TextAndFilesHeldByAnotherClientAreReadHere) {
    std::atomic<bool> owning{false}, done{false};
    std::thread holder([&] {
        OtherClient other;
        if (!other.display)
            return;
        Atom clipboard = other.atom("CLIPBOARD");
        XSetSelectionOwner(other.display, clipboard, other.window, CurrentTime);
        XSync(other.display, False);
        owning = true;
        const std::string text = "from the other client";
        const std::string files =
            "file:///tmp/a%20b\r\nhttp://elsewhere/x\r\nfile://localhost/etc\r\n";
        while (!done) {
            while (XPending(other.display)) {
                XEvent event;
                XNextEvent(other.display, &event);
                if (event.type != SelectionRequest)
                    continue;
                XSelectionRequestEvent& request = event.xselectionrequest;
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = request.requestor;
                reply.selection = request.selection;
                reply.target = request.target;
                reply.time = request.time;
                reply.property = request.property;
                if (request.target == other.atom("TARGETS")) {
                    Atom targets[] = {other.atom("TARGETS"), other.atom("UTF8_STRING"),
                                      other.atom("text/uri-list")};
                    XChangeProperty(other.display, request.requestor, request.property, XA_ATOM, 32,
                                    PropModeReplace, reinterpret_cast<unsigned char*>(targets), 3);
                } else if (request.target == other.atom("UTF8_STRING") ||
                           request.target == other.atom("text/uri-list")) {
                    const std::string& bytes =
                        request.target == other.atom("UTF8_STRING") ? text : files;
                    XChangeProperty(other.display, request.requestor, request.property,
                                    request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(bytes.data()),
                                    int(bytes.size()));
                } else {
                    reply.property = None;
                }
                XSendEvent(other.display, request.requestor, False, 0,
                           reinterpret_cast<XEvent*>(&reply));
                XFlush(other.display);
            }
            pollfd fd{ConnectionNumber(other.display), POLLIN, 0};
            poll(&fd, 1, 10);
        }
    });
    for (int i = 0; i < 400 && !owning; i++) usleep(5000);
    ASSERT_TRUE(owning);
    backend->pollEvents();

    IDataSource* data = getClipboardData();
    ASSERT_NE(data, nullptr);
    String text;
    EXPECT_TRUE(data->hasText());
    ASSERT_TRUE(data->getText(text));
    EXPECT_EQ(utf8(text), "from the other client");
    EXPECT_FALSE(data->hasBitmap());
    ASSERT_EQ(data->countPaths(), 2) << "only local file URIs are taken";
    String full;
    ASSERT_TRUE(data->getPath(0)->getFullPath(full));
    EXPECT_EQ(utf8(full), "/tmp/a b");
    done = true;
    holder.join();
}

TEST(ClipboardUriList, FileNamesRoundTripAndForeignLinesAreLeftOut) {
    std::vector<std::string> names = {"/tmp/plain", "/tmp/with space/and%", "/tmp/\xC3\xA9\xFF"};
    EXPECT_EQ(NSX11Clipboard::namesOfUriList(NSX11Clipboard::uriListOf(names)), names);
    EXPECT_EQ(
        NSX11Clipboard::namesOfUriList("# comment\nfile://host/x\nfile:///bad%2\nfile:///nul%00\n"
                                       "file:///ok\n"),
        std::vector<std::string>{"/ok"});
}

}  // namespace
